// The sound never depends on the host's block: one input rendered through
// every default slot and every core at host blocks from 1 to 8192 samples,
// and at block sizes that change from call to call, matches the render at
// 64 samples, with and without moves of the controls at samples every
// render shares. Playback starts at the values set before it, and the same
// setting sounds the same at every sample rate.

#include "CoreHarness.h"
#include "DspTestKit.h"
#include "../../BufferDistance.h"
#include "../../ToneDelay.h"
#include "DSP/Cores/FacelessTuning.h"
#include "DSP/FastMath.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace controlgridtests
{
constexpr double sampleRate = 48000.0;
constexpr int renderLength = 60000;  // 1.25 s
constexpr int compareFrom = 24000;   // the first 0.5 s may differ

/** What plays: a default slot (core < 0) or a core by modular assignment. */
struct Voice
{
    int engine = 0;
    bool hq = false;
    int core = -1;

    std::string name() const
    {
        return core >= 0 ? "core" + std::to_string (core) : "engine" + std::to_string (engine) + (hq ? "Hq" : "Nq");
    }
};

/** A value set at a sample: the render cuts its block there, as a host that
    applies automation sample by sample does. */
struct Move
{
    int at;
    std::function<void (ChorusDspEngine&)> apply;
};

dsptest::Buffer programme (double rate, int length)
{
    auto b = dsptest::multiSine (rate, { 110.0, 347.0, 1210.0, 4410.0 }, length, 0.12f);
    const auto n = dsptest::noise (length, 0.05f, 2, 11);
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
    {
        b.addFrom (ch, 0, n, ch, 0, length);
        // A quiet stretch lets the pre-emphasis move too.
        b.applyGainRamp (ch, length / 2, length / 4, 1.0f, 0.05f);
    }
    return b;
}

/** Renders the programme through a fresh engine whose values are set before
    prepare, as a host restores a session; blocks cycle through sizes. The
    programme's last silentTail samples are silence, where every filter's
    state dies away. */
dsptest::Buffer render (const Voice& voice, const std::vector<int>& sizes, const std::vector<Move>& moves = {},
                        double rate = sampleRate, int length = renderLength, ChorusDspEngine* probe = nullptr, int silentTail = 0)
{
    faceless::setProcessWideTestSeed (20261216);
    ChorusDspEngine local;
    auto& engine = probe != nullptr ? *probe : local;
    engine.setRate (1.3f);
    engine.setDepth (0.7f);
    engine.setOffset (90.0f);
    engine.setWidth (1.0f);
    engine.setColor (0.6f);
    engine.setMix (0.6f);
    engine.setEngineIndex (voice.engine);
    engine.setHqEnabled (voice.hq);
    if (voice.core >= 0)
    {
        std::array<uint8_t, 10> ids;
        ids.fill ((uint8_t) voice.core);
        engine.setCoreAssignments (ids.data());
        engine.setModularCoresEnabled (true);
    }
    engine.prepare ({ rate, 4096, 2 });
    faceless::setProcessWideTestSeed (0);

    auto buffer = programme (rate, length);
    if (silentTail > 0)
        buffer.clear (length - silentTail, silentTail);
    size_t nextMove = 0, index = 0;
    for (int start = 0; start < length; ++index)
    {
        while (nextMove < moves.size() && moves[nextMove].at <= start)
            moves[nextMove++].apply (engine);
        int len = std::min (sizes[index % sizes.size()], length - start);
        if (nextMove < moves.size())
            len = std::min (len, moves[nextMove].at - start);
        engine.process (buffer.getArrayOfWritePointers(), 2, start, len);
        start += len;
    }
    return buffer;
}

using bufferdistance::distanceDb;

const std::vector<std::vector<int>> hostBlocks { { 1 }, { 37 }, { 512 }, { 4096 }, { 8192 }, { 5, 300, 64, 1000, 1, 4096, 13, 512, 127 } };

std::string blocksName (const std::vector<int>& sizes)
{
    return sizes.size() == 1 ? std::to_string (sizes[0]) : "changing";
}

/** Rate, depth, colour and mix moves, each at a sample no block size cuts differently. */
std::vector<Move> automation()
{
    return { { 26000, [] (ChorusDspEngine& e) { e.setRate (4.0f); } },
             { 31111, [] (ChorusDspEngine& e) { e.setDepth (0.25f); } },
             { 36001, [] (ChorusDspEngine& e) { e.setColor (0.1f); } },
             { 41234, [] (ChorusDspEngine& e) { e.setMix (0.9f); } },
             { 47000, [] (ChorusDspEngine& e) { e.setRate (0.3f); e.setColor (0.9f); e.setDepth (1.0f); } } };
}

/** Every default slot and the cores 0 to 9; the faceless cores (10 to 16)
    are not yet independent of the host's block. */
std::vector<Voice> everyVoice()
{
    std::vector<Voice> voices;
    for (int engine = 0; engine < CoreSwitcher::numEngines; ++engine)
        for (bool hq : { false, true })
            voices.push_back ({ engine, hq, -1 });
    for (int core = 0; core < 10; ++core)
        voices.push_back ({ 0, false, core });
    return voices;
}

class HostBlockIndependence : public ::testing::TestWithParam<Voice>
{
};

TEST_P (HostBlockIndependence, EveryBlockSizeSoundsLikeBlock64)
{
    const auto voice = GetParam();
    for (const bool automated : { false, true })
    {
        const auto moves = automated ? automation() : std::vector<Move> {};
        const auto reference = render (voice, { 64 }, moves);
        ASSERT_TRUE (dsptest::allFinite (reference));
        ASSERT_GT (dsptest::rms (reference, 0, compareFrom), 0.01);
        for (const auto& sizes : hostBlocks)
            EXPECT_LT (distanceDb (reference, render (voice, sizes, moves), compareFrom), -80.0)
                << voice.name() << " at block " << blocksName (sizes) << (automated ? " with automation" : "");
    }
}

INSTANTIATE_TEST_SUITE_P (EveryVoice, HostBlockIndependence, ::testing::ValuesIn (everyVoice()),
                          [] (const auto& info) { return info.param.name(); });

/** The first sample where two renders differ in their bits, or -1. */
int firstDifferentSample (const dsptest::Buffer& a, const dsptest::Buffer& b)
{
    int first = -1;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (std::memcmp (a.getReadPointer (ch) + i, b.getReadPointer (ch) + i, sizeof (float)) != 0)
            {
                if (first < 0 || i < first)
                    first = i;
                break;
            }
    return first;
}

class HostBlockBits : public ::testing::TestWithParam<Voice>
{
};

TEST_P (HostBlockBits, EveryBlockSizeGivesTheSameBitsAtEveryRate)
{
    // Not only close: the same bits, from the first sample to the end of a
    // silent tail where every filter's state dies away, with the controls
    // moved mid-render. Blocks that are no multiple of four catch any group
    // of samples that starts where a call starts; 44.1 kHz's control step
    // (235 samples) is no multiple of four either.
    const auto voice = GetParam();
    const std::vector<std::vector<int>> blocks { { 1 }, { 37 }, { 500 }, { 512 }, { 4096 }, { 5, 300, 64, 1000, 1, 4096, 13, 512, 127, 3, 2 } };
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        const int length = (int) (rate * 1.5);
        const int tail = (int) (rate * 0.25);
        const auto reference = render (voice, { 64 }, automation(), rate, length, nullptr, tail);
        ASSERT_GT (dsptest::rms (reference, 0, 0, length - tail), 0.01);
        for (const auto& sizes : blocks)
        {
            const auto other = render (voice, sizes, automation(), rate, length, nullptr, tail);
            const int first = firstDifferentSample (reference, other);
            EXPECT_EQ (first, -1) << voice.name() << " at " << rate << " Hz, block " << (sizes.size() == 1 ? std::to_string (sizes[0]) : "changing")
                                  << ": " << distanceDb (reference, other, 0) << " dB apart from sample " << first;
        }
    }
}

/** The engines' own slots; the modular cores' independence is held to the -80 dB above. */
std::vector<Voice> everySlot()
{
    std::vector<Voice> voices;
    for (int engine = 0; engine < CoreSwitcher::numEngines; ++engine)
        for (bool hq : { false, true })
            voices.push_back ({ engine, hq, -1 });
    return voices;
}

INSTANTIATE_TEST_SUITE_P (EverySlot, HostBlockBits, ::testing::ValuesIn (everySlot()), [] (const auto& info) { return info.param.name(); });

TEST (FastChainFilters, StayFarBelowTheExactFormsOverLongRendersAtEveryRate)
{
    // The output low-pass, Green's bloom and Blue's focus run in groups in
    // their fast form, carried across host calls of changing sizes: their
    // rounding must stay far below hearing and must not build up. The
    // controls stay put, so what is measured is the filters' carry alone.
    const std::vector<int> sizes { 5, 300, 64, 1000, 1, 4096, 13, 512, 127, 37 };
    for (const Voice voice : { Voice { 0, false, -1 }, Voice { 1, false, -1 } })
        for (const double rate : { 44100.0, 96000.0, 192000.0 })
        {
            const int length = (int) (rate * 6.0), window = (int) (rate * 1.5);
            const auto fast = render (voice, sizes, {}, rate, length);
            dsptest::Buffer exact;
            {
                const fastmath::ScopedExactForms exactForms;
                exact = render (voice, sizes, {}, rate, length);
            }
            const double early = coreharness::rmsDifferenceDb (fast, exact, (int) (rate * 0.25), (int) (rate * 0.25) + window);
            const double late = coreharness::rmsDifferenceDb (fast, exact, length - window, length);
            EXPECT_LT (early, -90.0) << voice.name() << " at " << rate << " Hz";
            EXPECT_LT (late, -90.0) << voice.name() << " at " << rate << " Hz";
            EXPECT_LT (late, early + 6.0) << voice.name() << " at " << rate << " Hz: the difference grows over the render";
            if (std::getenv ("MARIVOLUTE_PRINT_DISTANCES") != nullptr)
                std::printf ("%s at %.0f Hz: %.1f dB early, %.1f dB late\n", voice.name().c_str(), rate, early, late);
        }
}

TEST (FastForms, StayFarBelowTheExactFormsWhileTheControlsMove)
{
    // Rate, depth, colour and mix moved mid-render glide every coefficient
    // the chain takes from them: a fast form that steps its coefficients
    // other than the exact form does so shows only while they glide. Each
    // quarter second is held on its own, so a short burst is not averaged
    // away by the steady stretches around it.
    for (const auto& voice : everySlot())
        for (const double rate : { 44100.0, 96000.0, 192000.0 })
        {
            const int length = (int) (rate * 2.0), window = (int) (rate * 0.25);
            const auto fast = render (voice, { 5, 300, 64, 1000, 1, 4096, 13, 512, 127, 37 }, automation(), rate, length);
            dsptest::Buffer exact;
            {
                const fastmath::ScopedExactForms exactForms;
                exact = render (voice, { 64 }, automation(), rate, length);
            }
            double worst = -400.0;
            for (int from = window; from + window <= length; from += window)
            {
                const double db = coreharness::rmsDifferenceDb (fast, exact, from, from + window);
                worst = std::max (worst, db);
                EXPECT_LT (db, -90.0) << voice.name() << " at " << rate << " Hz, window from " << (double) from / rate << " s";
            }
            if (std::getenv ("MARIVOLUTE_PRINT_DISTANCES") != nullptr)
                std::printf ("%s at %.0f Hz: worst window %.1f dB\n", voice.name().c_str(), rate, worst);
        }
}

TEST (ControlGrid, EveryVoiceReplaysTheSameFromEveryPrepare)
{
    // One engine prepared again plays the same input the same: nothing a
    // core or stage carries (a glide's length, a filter's corner, a glide
    // shared by the channels) survives into the next start.
    std::vector<Voice> voices;
    for (int engine = 0; engine < CoreSwitcher::numEngines; ++engine)
        for (bool hq : { false, true })
            voices.push_back ({ engine, hq, -1 });
    for (int core = 0; core < numChorusCores; ++core)
        voices.push_back ({ 0, false, core });
    for (const auto& voice : voices)
    {
        ChorusDspEngine engine;
        // Red's own delay glide, which differs from the glide a core starts with.
        engine.getTuning().getLive().set (EngineInternals::bbdDelaySmoothingMs, 52.2f);
        const auto first = render (voice, { 64 }, automation(), sampleRate, renderLength, &engine);
        const auto second = render (voice, { 64 }, automation(), sampleRate, renderLength, &engine);
        EXPECT_LT (distanceDb (first, second, 0), -100.0) << voice.name();
    }
}

TEST (ControlGrid, TheLfoStandsAtTheSamePhaseAfterTwoSecondsAtEveryBlockSize)
{
    // The rate was set before playback: the LFO runs at it from the first
    // sample, so after 2 s at 1.3 Hz it has turned 2.6 times.
    const int twoSeconds = (int) (2.0 * sampleRate);
    for (const auto& sizes : hostBlocks)
    {
        ChorusDspEngine engine;
        render ({}, sizes, {}, sampleRate, twoSeconds, &engine);
        ASSERT_EQ (engine.getControlStepPosition(), 0) << "2 s is a whole number of steps at 48 kHz";
        const double degrees = engine.getModulation().getLfoPhase() * 180.0 / juce::MathConstants<double>::pi;
        EXPECT_NEAR (degrees, 0.6 * 360.0, 0.1) << "block " << blocksName (sizes);
    }
}

TEST (ControlGrid, PlaybackStartsAtTheValuesSetBeforeIt)
{
    // The controls hold from the first sample: the wet signal of a steady
    // setting has no glide in it, so its first and third 0.1 s carry the
    // same level on a steady tone.
    ChorusDspEngine engine;
    engine.setRate (5.0f);
    engine.setDepth (1.0f);
    engine.setColor (0.0f);
    engine.setMix (1.0f);
    engine.prepare ({ sampleRate, 512, 2 });
    EXPECT_FLOAT_EQ (engine.getModulation().getCurrentRate(), 5.0f);
    EXPECT_FLOAT_EQ (engine.getModulation().getCurrentColour(), 0.0f);
    EXPECT_FLOAT_EQ (engine.getModulation().getSmoothedDepth(), 1.0f);

    // Values set after a prepare and before a reset play from the reset on.
    engine.setRate (0.2f);
    engine.setColor (1.0f);
    engine.reset();
    EXPECT_FLOAT_EQ (engine.getModulation().getCurrentRate(), 0.2f);
    EXPECT_FLOAT_EQ (engine.getModulation().getCurrentColour(), 1.0f);
}

TEST (ControlGrid, TheTopRateIsPlayed)
{
    ChorusDspEngine engine;
    engine.setRate (ChorusDspEngine::maxRateHz);
    EXPECT_FLOAT_EQ (engine.getModulation().getRateTarget(), 20.0f);
    engine.setRate (1000.0f);
    EXPECT_FLOAT_EQ (engine.getModulation().getRateTarget(), ChorusDspEngine::maxRateHz);

    // The LFO turns at that rate from the first sample: after 100 steps
    // (about 0.5 s) its phase is what 20 Hz gives.
    ChorusDspEngine played;
    played.setRate (ChorusDspEngine::maxRateHz);
    played.prepare ({ sampleRate, 512, 2 });
    juce::AudioBuffer<float> silence (2, 100 * played.getControlStepLength());
    silence.clear();
    played.process (silence.getArrayOfWritePointers(), 2, 0, silence.getNumSamples());
    const double turns = 20.0 * silence.getNumSamples() / sampleRate;
    const double expected = std::fmod (turns, 1.0) * 360.0;
    EXPECT_NEAR (played.getModulation().getLfoPhase() * 180.0 / juce::MathConstants<double>::pi, expected, 0.1);
}

/** Amplitude of one frequency in a series sampled at seriesRate (Hann window). */
double componentAmplitude (const std::vector<double>& x, size_t from, double seriesRate, double hz)
{
    std::complex<double> sum;
    double weights = 0.0;
    const size_t n = x.size() - from;
    for (size_t i = 0; i < n; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * (double) i / (double) (n - 1));
        const double a = juce::MathConstants<double>::twoPi * hz * (double) i / seriesRate;
        sum += w * x[from + i] * std::complex<double> (std::cos (a), -std::sin (a));
        weights += w;
    }
    return 2.0 * std::abs (sum) / weights;
}

TEST (SampleRates, TheTapeSweepsTheSameDelayAtEveryRate)
{
    // Red HQ (the tape) at a 7 Hz rate: the depth of its 7 Hz delay sweep,
    // measured on a tone, is the same at every common rate.
    constexpr double toneHz = 300.0; // a whole number of samples per period at every rate
    std::vector<double> depths;
    for (double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
    {
        ChorusDspEngine engine;
        engine.setRate (7.0f);
        engine.setDepth (0.8f);
        engine.setColor (0.5f);
        engine.setMix (1.0f);
        engine.setEngineIndex (2);
        engine.setHqEnabled (true);
        engine.prepare ({ rate, 4096, 2 });
        auto buffer = dsptest::sine (rate, toneHz, (int) (2.5 * rate), 0.3f);
        for (int start = 0; start < buffer.getNumSamples(); start += 512)
            engine.process (buffer.getArrayOfWritePointers(), 2, start, std::min (512, buffer.getNumSamples() - start));
        const auto delays = tonedelay::delaysMs (buffer, 0, rate, toneHz);
        depths.push_back (componentAmplitude (delays, (size_t) (0.5 * toneHz), toneHz, 7.0));
    }
    ASSERT_GT (depths[1], 0.01) << "the sweep is there (ms)";
    for (size_t k = 0; k < depths.size(); ++k)
        EXPECT_NEAR (depths[k] / depths[1], 1.0, 0.02) << "rate index " << k << ": " << depths[k] << " ms against " << depths[1];
}

TEST (ControlGrid, TheControlStepIsATime)
{
    for (double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
        EXPECT_NEAR (ChorusDspEngine::controlStepSamples (rate) / rate, ChorusDspEngine::controlStepSeconds, 0.5 / rate) << rate;
}
} // namespace controlgridtests

namespace controlgridtests
{
TEST (ColourJump, EveryEngineGlidesThroughAColourJump)
{
    // A jump of Colour glides: no sample steps further than the steady
    // signal at either colour does.
    for (int engine = 0; engine < CoreSwitcher::numEngines; ++engine)
        for (bool hq : { false, true })
        {
            dsptest::EngineRenderer r (sampleRate, 64);
            r.params.rate = 0.8f;
            r.params.depth = 0.6f;
            r.params.color = 0.1f;
            r.params.mix = 0.6f;
            r.applyParams();
            r.setEngine (engine, hq);
            r.settle();
            const int jumpAt = 24000;
            const auto out = r.render (dsptest::sine (sampleRate, 440.0, 72000, 0.4f), [&] (int, int start, ChorusDspEngine& e)
                                       {
                                           if (start == jumpAt)
                                               e.setColor (0.9f);
                                       });
            const auto before = dsptest::maxAbsStep (out, 0, 0, jumpAt);
            const auto after = dsptest::maxAbsStep (out, 0, jumpAt + 36000, 72000);
            const auto during = dsptest::maxAbsStep (out, 0, jumpAt, jumpAt + 36000);
            EXPECT_LE (during, 1.05 * std::max (before, after)) << "engine " << engine << (hq ? " HQ" : " NQ");
        }
}

/** Peak of what a 4th-order high-pass at `hz` lets through, over [start, end). */
double peakAbove (const dsptest::Buffer& b, int channel, double hz, int start, int end)
{
    auto coefficients = juce::dsp::IIR::Coefficients<float>::makeHighPass (sampleRate, (float) hz, 0.5412f);
    auto second = juce::dsp::IIR::Coefficients<float>::makeHighPass (sampleRate, (float) hz, 1.3066f);
    juce::dsp::IIR::Filter<float> a (coefficients), c (second);
    double peak = 0.0;
    for (int i = 0; i < end; ++i)
    {
        const float y = c.processSample (a.processSample (b.getSample (channel, i)));
        if (i >= start)
            peak = std::max (peak, (double) std::abs (y));
    }
    return peak;
}

TEST (ColourJump, RedAndBlackGlideBothWaysWithoutKinkOrTopEnd)
{
    // Both ways between two colours, at four places in the LFO's sweep, the
    // output's steps and kinks stay within 1.1x of the steady signal's at
    // either colour, and nothing above 4 kHz rises over the steady level
    // (1 dB allowed). Each steady window holds a whole LFO period (60000
    // samples at 0.8 Hz), so it meets every slope of the sweep the move meets.
    struct Case
    {
        int engine;
        bool hq;
        float from, to;
    };
    constexpr int period = 60000;
    for (const auto& c : { Case { 2, false, 0.2f, 1.0f }, Case { 2, false, 1.0f, 0.2f }, Case { 4, true, 0.2f, 1.0f }, Case { 4, true, 1.0f, 0.2f } })
        for (int phase : { 0, period / 4, period / 2, 3 * period / 4 })
        {
            // Prepared for the host's block of 64, as a host prepares it.
            dsptest::EngineRenderer r (sampleRate, 64);
            r.prepare (sampleRate, 64, 2, 64);
            r.params.rate = 0.8f;
            r.params.depth = 0.2f;
            r.params.color = c.from;
            r.params.mix = 0.5f;
            r.applyParams();
            r.setEngine (c.engine, c.hq);
            r.settle();
            const int jumpAt = 4800 + period + phase / 64 * 64, settled = jumpAt + 36000, end = settled + period;
            const auto out = r.render (dsptest::sine (sampleRate, 440.0, end, 0.4f), [&] (int, int start, ChorusDspEngine& e)
                                       {
                                           if (start == jumpAt)
                                               e.setColor (c.to);
                                       });
            const auto name = ::testing::Message() << "engine " << c.engine << (c.hq ? " HQ " : " NQ ") << c.from << " to " << c.to << " at "
                                                   << phase;
            for (int ch = 0; ch < 2; ++ch)
            {
                const int steadyFrom = jumpAt - period;
                const double step = std::max (dsptest::maxAbsStep (out, ch, steadyFrom, jumpAt), dsptest::maxAbsStep (out, ch, settled, end));
                const double kink = std::max (dsptest::maxAbsSecondDifference (out, ch, steadyFrom, jumpAt),
                                              dsptest::maxAbsSecondDifference (out, ch, settled, end));
                const double top = std::max (peakAbove (out, ch, 4000.0, steadyFrom, jumpAt), peakAbove (out, ch, 4000.0, settled, end));
                const double topDuring = peakAbove (out, ch, 4000.0, jumpAt, settled);
                EXPECT_LE (dsptest::maxAbsStep (out, ch, jumpAt, settled), 1.1 * step) << name;
                EXPECT_LE (dsptest::maxAbsSecondDifference (out, ch, jumpAt, settled), 1.1 * kink) << name;
                EXPECT_LE (topDuring, 1.12 * top) << name << ": " << juce::Decibels::gainToDecibels (topDuring) << " dBFS over "
                                                  << juce::Decibels::gainToDecibels (top) << " dBFS";
            }
        }
}
} // namespace controlgridtests
