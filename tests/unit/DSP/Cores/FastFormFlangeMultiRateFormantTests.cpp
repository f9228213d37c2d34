// The flange and multi-rate cores take their sines from a vectorised pass
// over double phases (and the flange its tanh from a polynomial form); the
// formant core searches its lags coarse to fine and lays its grains in
// straight runs. Each against its exact form (fastmath::ScopedExactForms):
// the renders within -90 dB, the pitch search picking the same lag as the
// full search.

#include "FacelessTestUtil.h"
#include "DSP/Cores/ChorusCoreFlangeHybrid.h"
#include "DSP/Cores/ChorusCoreFormant.h"
#include "DSP/Cores/ChorusCoreMultiRate.h"
#include "DSP/FastMath.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace facelesstest;

namespace
{
constexpr double twoPiDouble = juce::MathConstants<double>::twoPi;

/** Speech-like: a glottal pulse train whose pitch glides and jitters
    between 85 and 190 Hz through three moving formant resonators, in
    syllables with pauses and hiss between them. */
std::vector<float> speechLike (double sampleRate, int length, uint32_t seed)
{
    std::mt19937 gen (seed);
    std::uniform_real_distribution<double> u (-1.0, 1.0);
    std::vector<float> out ((size_t) length);
    double phase = 0.0;
    double s[3][2] {};
    for (int i = 0; i < length; ++i)
    {
        const double t = i / sampleRate;
        const double f0 = 135.0 + 50.0 * std::sin (twoPiDouble * 0.7 * t) + 3.0 * u (gen);
        phase += f0 / sampleRate;
        phase -= std::floor (phase);
        const double pulse = phase < 0.4 ? std::sin (juce::MathConstants<double>::pi * phase / 0.4) : 0.0;
        const double syllable = std::fmod (t, 0.3) < 0.22 ? 1.0 : 0.0;
        double x = syllable * (pulse - 0.25) + (1.0 - syllable) * 0.05 * u (gen);
        const double formants[3] { 500.0 + 300.0 * std::sin (twoPiDouble * 1.3 * t), 1500.0 + 500.0 * std::sin (twoPiDouble * 0.9 * t), 2600.0 };
        double y = 0.0;
        for (int k = 0; k < 3; ++k)
        {
            const double r = 0.97, w = twoPiDouble * formants[k] / sampleRate;
            const double v = x + 2.0 * r * std::cos (w) * s[k][0] - r * r * s[k][1];
            s[k][1] = s[k][0];
            s[k][0] = v;
            y += v * (1.0 - r);
        }
        out[(size_t) i] = (float) (0.5 * y);
    }
    return out;
}

/** Sung: notes of a bright harmonic tone from 110 to 660 Hz with a 5.5 Hz
    vibrato of half a semitone, a new note every 0.4 s. */
std::vector<float> sung (double sampleRate, int length)
{
    const double notes[] { 220.0, 330.0, 146.8, 440.0, 110.0, 660.0, 261.6, 196.0 };
    std::vector<float> out ((size_t) length);
    double phase = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const double t = i / sampleRate;
        const double note = notes[(size_t) (t / 0.4) % std::size (notes)];
        const double f0 = note * std::pow (2.0, (0.5 / 12.0) * std::sin (twoPiDouble * 5.5 * t));
        phase += twoPiDouble * f0 / sampleRate;
        double v = 0.0;
        for (int h = 1; h * f0 < 9000.0 && h <= 30; ++h)
            v += std::sin (h * phase) / (1.0 + 0.3 * h) * (h == 3 || h == 4 ? 1.8 : 1.0);
        out[(size_t) i] = (float) (0.25 * v);
    }
    return out;
}

/** Plucked: plucked strings (a noise burst through a damped delay loop)
    from 82 to 660 Hz, a new string every 0.35 s. */
std::vector<float> plucked (double sampleRate, int length, uint32_t seed)
{
    const double notes[] { 82.4, 110.0, 146.8, 196.0, 246.9, 329.6, 440.0, 659.3 };
    std::mt19937 gen (seed);
    std::uniform_real_distribution<float> u (-1.0f, 1.0f);
    std::vector<float> out ((size_t) length);
    std::vector<float> loop;
    size_t at = 0;
    const int every = (int) (0.35 * sampleRate);
    for (int i = 0; i < length; ++i)
    {
        if (i % every == 0)
        {
            const double f = notes[(size_t) (i / every) % std::size (notes)];
            loop.assign ((size_t) std::lround (sampleRate / f), 0.0f);
            for (auto& v : loop)
                v = 0.6f * u (gen);
            at = 0;
        }
        const size_t next = (at + 1) % loop.size();
        const float v = loop[at];
        loop[at] = 0.996f * 0.5f * (v + loop[next]);
        at = next;
        out[(size_t) i] = v;
    }
    return out;
}

struct LagCount
{
    int hops = 0, differing = 0, pitched = 0;
    std::string firstDifference;
};

/** Both searches at every hop of signal. */
LagCount compareSearches (const std::vector<float>& signal, double sampleRate)
{
    EngineHost host (sampleRate, 1);
    ChorusCoreFormant core;
    prepareCore (core, host);
    LagCount count;
    const int hop = ChorusCoreFormant::hopSize;
    for (int start = 0; start + hop <= (int) signal.size(); start += hop)
    {
        core.feedAnalysisForTesting (signal.data() + start, hop);
        const int full = core.findBestLag (true);
        const int fast = core.findBestLag (false);
        ++count.hops;
        count.pitched += full >= 0 ? 1 : 0;
        if (full != fast)
        {
            if (count.differing++ == 0)
                count.firstDifference = "at sample " + std::to_string (start + hop) + ": " + std::to_string (full) + " against " + std::to_string (fast);
        }
    }
    return count;
}

/** RMS of the difference over the exact render's RMS, and the largest
    difference, both in dB. */
struct Difference
{
    double rmsDb, peakDb;
};

Difference differenceOf (const juce::AudioBuffer<float>& fast, const juce::AudioBuffer<float>& exact)
{
    double ref = 0.0, diff = 0.0, worst = 0.0;
    for (int ch = 0; ch < exact.getNumChannels(); ++ch)
        for (int i = 0; i < exact.getNumSamples(); ++i)
        {
            const double e = exact.getSample (ch, i), d = (double) fast.getSample (ch, i) - e;
            ref += e * e;
            diff += d * d;
            worst = std::max (worst, std::abs (d));
        }
    const auto db = [] (double v) { return v > 0.0 ? 20.0 * std::log10 (v) : -400.0; };
    return { db (std::sqrt (diff / std::max (ref, 1e-30))), db (worst) };
}
} // namespace

//==============================================================================
TEST (FastFormSine, WithinOneFloatStepOfTheLibrarySine)
{
    // Dense over the turns the cores' phases live in, sparse far out (a
    // negative rate lets a phase fall without wrapping), and round every
    // quarter turn where the reduction changes branch.
    std::vector<double> xs;
    for (int i = -200000; i <= 200000; ++i)
        xs.push_back (i * (2.0 * twoPiDouble / 200000.0));
    for (int i = 0; i <= 20000; ++i)
        for (double sign : { 1.0, -1.0 })
            xs.push_back (sign * std::pow (10.0, 6.0 * i / 20000.0));
    for (int q = -40; q <= 40; ++q)
        for (double e : { -1e-9, 0.0, 1e-9 })
            xs.push_back (q * juce::MathConstants<double>::halfPi + e);

    std::vector<float> fast (xs.size());
    fastmath::sinOfPhases (xs.data(), fast.data(), (int) xs.size());
    double worstSteps = 0.0, worstAt = 0.0;
    for (size_t i = 0; i < xs.size(); ++i)
    {
        const float exact = (float) std::sin (xs[i]);
        const float step = std::max (std::nextafter (std::abs (exact), 2.0f) - std::abs (exact), 1.0e-30f);
        const double steps = std::abs ((double) fast[i] - (double) exact) / step;
        if (steps > worstSteps)
        {
            worstSteps = steps;
            worstAt = xs[i];
        }
    }
    EXPECT_LE (worstSteps, 1.0) << "at x = " << worstAt;
    EXPECT_EQ (fastmath::sinOfPhase (0.0), 0.0f);
    EXPECT_EQ (fastmath::sinOfPhase (juce::MathConstants<double>::halfPi), 1.0f);
    EXPECT_EQ (fastmath::sinOfPhase (-juce::MathConstants<double>::halfPi), -1.0f);
}

TEST (FastFormCores, FlangeAndMultiRateRenderWithinNinetyDecibelsOfTheExactForm)
{
    // Settings that lean on the fast parts: strong feedback through the
    // tanh, fast and negative sweeps, odd block sizes, a lone third channel.
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<ChorusCore>()> make;
        std::vector<std::pair<Field, float>> tuning;
        int block;
    };
    const Case cases[] = {
        { "flange, default", [] { return std::make_unique<ChorusCoreFlangeHybrid>(); }, {}, 64 },
        { "flange, strong feedback, fast sweep", [] { return std::make_unique<ChorusCoreFlangeHybrid>(); },
          { { Field::facelessFlangeFeedbackBase, 0.9f }, { Field::facelessFlangeFeedbackMax, 0.95f }, { Field::facelessFlangeRateHz, 7.0f } }, 37 },
        { "flange, backwards sweep", [] { return std::make_unique<ChorusCoreFlangeHybrid>(); }, { { Field::facelessFlangeRateHz, -3.0f } }, 500 },
        { "multi-rate, default", [] { return std::make_unique<ChorusCoreMultiRate>(); }, {}, 64 },
        { "multi-rate, deep fast sweep", [] { return std::make_unique<ChorusCoreMultiRate>(); },
          { { Field::facelessMultiRateRateHz, 9.0f }, { Field::facelessMultiRateDepthMs, 12.0f } }, 300 },
        { "multi-rate, backwards sweep", [] { return std::make_unique<ChorusCoreMultiRate>(); }, { { Field::facelessMultiRateRateHz, -2.0f } }, 1000 },
    };

    const auto input = makeNoise (3, 96000, 0.5f, 19);
    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> renders[2];
        for (int exactForms = 0; exactForms < 2; ++exactForms)
        {
            const fastmath::ScopedExactForms forms (exactForms == 1);
            EngineHost host (48000.0, 3);
            for (const auto& [field, value] : c.tuning)
                host.set (field, value);
            auto core = c.make();
            prepareCore (*core, host);
            renders[exactForms].makeCopyOf (input);
            const auto counts = run (*core, host, renders[exactForms], c.block, 6.0f);
            EXPECT_EQ (counts.allocations + counts.locks, 0) << c.name;
        }
        const auto d = differenceOf (renders[0], renders[1]);
        EXPECT_LE (d.rmsDb, -90.0) << c.name;
        EXPECT_LE (d.peakDb, -80.0) << c.name;
        EXPECT_GT (renders[1].getRMSLevel (0, 0, 96000), 0.05f) << c.name << ": the exact render is silent";
    }
}

TEST (FastFormCores, FormantRendersWithinNinetyDecibelsOfTheExactForm)
{
    // Grains laid in straight runs and the coarse-to-fine search against the
    // exact forms, on pitched material at both rates, in odd blocks.
    for (double rate : { 44100.0, 48000.0 })
        for (const auto& [name, signal] : { std::pair { "sung", sung (rate, (int) (3.0 * rate)) },
                                             std::pair { "plucked", plucked (rate, (int) (3.0 * rate), 4) } })
        {
            juce::AudioBuffer<float> renders[2];
            for (int exactForms = 0; exactForms < 2; ++exactForms)
            {
                const fastmath::ScopedExactForms forms (exactForms == 1);
                EngineHost host (rate, 2);
                host.set (Field::facelessFormantDetuneBaseCents, 14.0f);
                ChorusCoreFormant core;
                prepareCore (core, host);
                auto& b = renders[exactForms];
                b.setSize (2, (int) signal.size());
                for (int ch = 0; ch < 2; ++ch)
                    b.copyFrom (ch, 0, signal.data(), (int) signal.size());
                const auto counts = run (core, host, b, 333, 9.0f);
                EXPECT_EQ (counts.allocations + counts.locks, 0) << name;
            }
            const auto d = differenceOf (renders[0], renders[1]);
            EXPECT_LE (d.rmsDb, -90.0) << name << " at " << rate;
            EXPECT_LE (d.peakDb, -80.0) << name << " at " << rate;
            EXPECT_GT (renders[1].getRMSLevel (0, 0, renders[1].getNumSamples()), 0.02f) << name << ": the exact render is silent";
        }
}

TEST (FastFormCores, FormantCoarseSearchPicksTheFullSearchesLag)
{
    // Every hop of speech-like, sung and plucked material at both rates:
    // the coarse-to-fine search must land on the lag the full search picks.
    for (double rate : { 44100.0, 48000.0 })
    {
        const int length = (int) (6.0 * rate);
        const std::pair<const char*, std::vector<float>> signals[] = {
            { "speech", speechLike (rate, length, 5) },
            { "speech, other voice", speechLike (rate, length, 6) },
            { "sung", sung (rate, length) },
            { "plucked", plucked (rate, length, 8) },
        };
        for (const auto& [name, signal] : signals)
        {
            const auto count = compareSearches (signal, rate);
            EXPECT_EQ (count.differing, 0) << name << " at " << rate << " Hz: " << count.differing << " of " << count.hops
                                           << " hops differ, first " << count.firstDifference;
            EXPECT_GT (count.pitched, count.hops / 2) << name << ": too little of it has a pitch to test the search";
        }
    }
}

TEST (FastFormCores, FormantCoarseSearchKeepsTheEdgesAndTheThreshold)
{
    // A slow wave correlates best at the lowest lag (the search's edge); a
    // high one just above it; noise and silence find no lag at all.
    struct Case { const char* name; std::function<float (int)> signal; int expected; };
    std::mt19937 gen (3);
    std::normal_distribution<float> g (0.0f, 0.3f);
    std::vector<float> noise (4096);
    for (auto& v : noise)
        v = g (gen);
    const Case cases[] = {
        { "60 Hz", [] (int i) { return 0.5f * (float) std::sin (twoPiDouble * 60.0 * i / 48000.0); }, 48 },
        { "960 Hz", [] (int i) { return 0.5f * (float) std::sin (twoPiDouble * 960.0 * i / 48000.0); }, 50 },
        { "silence", [] (int) { return 0.0f; }, -1 },
        { "noise", [&noise] (int i) { return noise[(size_t) i]; }, -1 },
    };
    for (const auto& c : cases)
    {
        EngineHost host (48000.0, 1);
        ChorusCoreFormant core;
        prepareCore (core, host);
        std::vector<float> x (4096);
        for (int i = 0; i < 4096; ++i)
            x[(size_t) i] = c.signal (i);
        core.feedAnalysisForTesting (x.data(), 4096);
        EXPECT_EQ (core.findBestLag (true), c.expected) << c.name;
        EXPECT_EQ (core.findBestLag (false), core.findBestLag (true)) << c.name;
    }
}
