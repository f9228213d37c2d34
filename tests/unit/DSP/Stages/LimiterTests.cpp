// The output limiter on its own: the ceiling, the latency it declares, the
// release, a steady gain on steady tones, and the same output whatever the
// blocks it is given.

#include "../../../../Source/DSP/Stages/Limiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace
{
constexpr double pi = 3.14159265358979323846;
const float ceilingGain = std::pow (10.0f, -0.1f / 20.0f); // what the plug-in promises

using Signal = std::vector<float>;
using Stereo = std::array<Signal, 2>;

Stereo make (int length, const std::function<std::pair<float, float> (int)>& f)
{
    Stereo s { Signal ((size_t) length), Signal ((size_t) length) };
    for (int i = 0; i < length; ++i)
        std::tie (s[0][(size_t) i], s[1][(size_t) i]) = f (i);
    return s;
}

float saw (double phase) { return (float) (2.0 * (phase - std::floor (phase)) - 1.0); }

/** Runs the limiter over a copy of the signal in blocks of the given sizes, taken in turn. */
Stereo run (Limiter& limiter, Stereo s, const std::vector<int>& blocks)
{
    const int length = (int) s[0].size();
    size_t which = 0;
    for (int start = 0; start < length;)
    {
        const int n = std::min (blocks[which++ % blocks.size()], length - start);
        float* channels[] = { s[0].data() + start, s[1].data() + start };
        limiter.process (juce::dsp::AudioBlock<float> (channels, 2, (size_t) n));
        start += n;
    }
    return s;
}

Stereo run (double rate, const Stereo& s, const std::vector<int>& blocks = { 64 }, bool fastPath = true)
{
    Limiter limiter;
    limiter.prepare (rate, 2);
    limiter.setFastPathEnabled (fastPath);
    return run (limiter, s, blocks);
}

/** Some of everything: quiet passages, loud tones and bursts, spikes, a step
    from silence to far over full scale, and noise. */
Stereo programme (double rate)
{
    std::mt19937 gen (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    const int second = (int) rate;
    return make (3 * second, [&] (int i)
    {
        const double t = (double) i / rate;
        const float n = noise (gen);
        if (i < second / 2)
            return std::pair { 0.3f * (float) std::sin (2 * pi * 220 * t), 0.3f * n };
        if (i < second)
            return std::pair { 2.5f * saw (110 * t), 1.8f * saw (110.7 * t) };
        if (i < 3 * second / 2)
            return std::pair { i % 997 == 0 ? 4.0f : 0.1f * n, i % 1499 == 0 ? -6.0f : 0.1f * n };
        if (i < 2 * second)
            return std::pair { 0.0f, 0.0f };
        return std::pair { 3.0f * n * (float) std::sin (2 * pi * 3 * t), 0.5f * (float) std::sin (2 * pi * 440 * t) };
    });
}

double maxDifference (const Stereo& a, const Stereo& b)
{
    double worst = 0.0;
    for (size_t ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < a[ch].size(); ++i)
            worst = std::max (worst, (double) std::abs (a[ch][i] - b[ch][i]));
    return worst;
}
} // namespace

TEST (Limiter, NeverPassesTheCeilingAndOnlyScalesTheDelayedInput)
{
    struct Case { const char* name; std::function<std::pair<float, float> (int, double)> f; };
    const Case cases[] = {
        { "+12 dBFS sine", [] (int i, double r) { const float v = 4.0f * (float) std::sin (2 * pi * 1000 * i / r); return std::pair { v, v }; } },
        { "saw pad +5 dBFS", [] (int i, double r) { return std::pair { 1.8f * saw (55 * i / r) + 0.3f * saw (82.4 * i / r), 1.7f * saw (55.3 * i / r) }; } },
        { "single-sample spikes", [] (int i, double) { return std::pair { i % 300 == 0 ? 8.0f : 0.0f, i % 301 == 0 ? -8.0f : 0.0f }; } },
        { "step from silence", [] (int i, double r) { return std::pair { i < (int) r / 4 ? 0.0f : 2.0f, i < (int) r / 4 ? 0.0f : -2.0f }; } },
        { "one loud channel", [] (int i, double r) { return std::pair { 3.0f * (float) std::sin (2 * pi * 300 * i / r), 0.2f * (float) std::sin (2 * pi * 500 * i / r) }; } },
        { "full scale", [] (int i, double r) { const float v = (float) std::sin (2 * pi * 997 * i / r); return std::pair { v, -v }; } },
    };
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        const int delay = Limiter::lookaheadSamplesFor (rate);
        for (const auto& c : cases)
        {
            const auto in = make ((int) rate / 2, [&] (int i) { return c.f (i, rate); });
            const auto out = run (rate, in, { 100 });
            for (size_t i = 0; i < out[0].size(); ++i)
            {
                const float x0 = i >= (size_t) delay ? in[0][i - (size_t) delay] : 0.0f;
                const float x1 = i >= (size_t) delay ? in[1][i - (size_t) delay] : 0.0f;
                ASSERT_LE (std::max (std::abs (out[0][i]), std::abs (out[1][i])), ceilingGain) << c.name << " " << rate << " " << i;
                // The same gain, at most 1, on both channels: no clipping, no image shift.
                const float g = std::abs (x0) >= std::abs (x1) ? (x0 != 0.0f ? out[0][i] / x0 : 1.0f) : out[1][i] / x1;
                ASSERT_GE (g, 0.0f) << c.name << " " << i;
                ASSERT_LE (g, 1.0f + 1e-6f) << c.name << " " << i;
                ASSERT_NEAR (out[0][i], g * x0, 1e-6f) << c.name << " " << i;
                ASSERT_NEAR (out[1][i], g * x1, 1e-6f) << c.name << " " << i;
            }
        }
    }
}

TEST (Limiter, BelowTheCeilingItIsAnExactDelayOfTheDeclaredLatency)
{
    for (const double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
    {
        Limiter limiter;
        limiter.prepare (rate, 2);
        EXPECT_EQ (limiter.getLatencySamples(), (int) std::lround (rate * 0.0015)) << rate; // 1.5 ms
        const int delay = limiter.getLatencySamples();
        const auto in = make (4096, [] (int i) { return std::pair { 0.9f * (float) std::sin (0.05 * i), i == 100 ? 0.97f : 0.0f }; });
        const auto out = run (limiter, in, { 64 });
        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < in[ch].size(); ++i)
                ASSERT_EQ (out[ch][i], i >= (size_t) delay ? in[ch][i - (size_t) delay] : 0.0f) << rate << " " << ch << " " << i;
    }
}

TEST (Limiter, TheOutputDoesNotDependOnTheBlocksNorOnTheFastPath)
{
    const double rate = 48000.0;
    const auto in = programme (rate);
    const auto reference = run (rate, in, { 64 }, false);
    const std::vector<std::vector<int>> blockings = { { 1 }, { 37 }, { 64 }, { 512 }, { 4096 }, { 8192 }, { 1, 500, 63, 4096, 7, 130 } };
    for (const auto& blocks : blockings)
        for (const bool fastPath : { true, false })
            // -90 dB is the most a shortcut may move the output; it moves nothing.
            EXPECT_LE (maxDifference (run (rate, in, blocks, fastPath), reference), std::pow (10.0, -90.0 / 20.0))
                << blocks.size() << "x" << blocks.front() << (fastPath ? " fast" : " exact");
    EXPECT_EQ (maxDifference (run (rate, in, { 37 }, true), reference), 0.0);
}

TEST (Limiter, ReleasesWithItsTimeConstantAtEverySampleRate)
{
    for (const double rate : { 44100.0, 96000.0, 192000.0 })
    {
        Limiter limiter;
        limiter.prepare (rate, 2);
        // Half a second 6 dB over the ceiling, then a quiet tone.
        const int loud = (int) rate / 2;
        const auto in = make ((int) rate * 3, [&] (int i)
        {
            const float v = (float) std::sin (2 * pi * 1000 * i / rate) * (i < loud ? 2.0f : 0.1f);
            return std::pair { v, v };
        });
        std::vector<float> gain;
        Stereo s = in;
        for (size_t i = 0; i < s[0].size(); ++i)
        {
            float* channels[] = { s[0].data() + i, s[1].data() + i };
            limiter.process (juce::dsp::AudioBlock<float> (channels, 2, 1));
            gain.push_back (limiter.getCurrentGain());
        }
        const float reduction = 1.0f - gain[(size_t) loud - 1];
        ASSERT_GT (reduction, 0.4f);

        // Gain reduction falls by e from one point of the curve to the next,
        // whatever the hold and the look-ahead before it.
        auto whenBelow = [&] (float fraction)
        {
            for (size_t i = (size_t) loud; i < gain.size(); ++i)
                if (1.0f - gain[i] < fraction * reduction)
                    return (double) i / rate;
            return 1e9;
        };
        const double t1 = whenBelow (std::exp (-1.0f)), t2 = whenBelow (std::exp (-2.0f));
        EXPECT_NEAR (t2 - t1, Limiter::releaseMs * 0.001, 0.02 * Limiter::releaseMs * 0.001) << rate;
        // The hold keeps the full reduction a while, then it lets go.
        EXPECT_EQ (gain[(size_t) loud + (size_t) (0.015 * rate)], gain[(size_t) loud - 1]) << rate;
        EXPECT_EQ (gain.back(), 1.0f) << rate;
        EXPECT_TRUE (limiter.isIdle());
    }
}

TEST (Limiter, SteadyTonesOverTheCeilingGetASteadyGain)
{
    // No gain ripple at the tone's rate, down to a 55 Hz bass, and no
    // pumping: once settled, the gain of a steady tone does not move.
    const double rate = 48000.0;
    for (const double hz : { 55.0, 110.0, 1000.0 })
    {
        Limiter limiter;
        limiter.prepare (rate, 2);
        Stereo s = make ((int) rate, [&] (int i) { const float v = 1.6f * saw (hz * i / rate); return std::pair { v, v }; });
        float lo = 1.0f, hi = 0.0f;
        for (size_t i = 0; i < s[0].size(); ++i)
        {
            float* channels[] = { s[0].data() + i, s[1].data() + i };
            limiter.process (juce::dsp::AudioBlock<float> (channels, 2, 1));
            if (i > s[0].size() / 4)
            {
                lo = std::min (lo, limiter.getCurrentGain());
                hi = std::max (hi, limiter.getCurrentGain());
            }
        }
        EXPECT_LT (20.0 * std::log10 (hi / lo), 0.05) << hz; // the sampled peaks themselves move that much
        EXPECT_NEAR (hi, std::pow (10.0f, Limiter::ceilingDb / 20.0f) / 1.6f, 1e-3f) << hz;
    }
}
