// The output limiter on its own: the soft knee's curve, an exact identity
// below the knee, 2:1 above it, and the same output whatever the blocks.

#include "../../../../Source/DSP/Stages/Limiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double rate = 48000.0;

using Stereo = std::array<std::vector<float>, 2>;

Stereo make (int length, const std::function<std::pair<float, float> (int)>& f)
{
    Stereo s { std::vector<float> ((size_t) length), std::vector<float> ((size_t) length) };
    for (int i = 0; i < length; ++i)
        std::tie (s[0][(size_t) i], s[1][(size_t) i]) = f (i);
    return s;
}

/** Runs a fresh limiter over a copy of the signal in blocks of the given sizes, taken in turn. */
Stereo run (Stereo s, const std::vector<int>& blocks, float* peakReductionDb = nullptr)
{
    Limiter limiter;
    limiter.prepare (rate, 2);
    const int length = (int) s[0].size();
    size_t which = 0;
    for (int start = 0; start < length;)
    {
        const int n = std::min (blocks[which++ % blocks.size()], length - start);
        float* channels[] = { s[0].data() + start, s[1].data() + start };
        limiter.process (juce::dsp::AudioBlock<float> (channels, 2, (size_t) n));
        start += n;
    }
    if (peakReductionDb != nullptr)
        *peakReductionDb = limiter.getPeakReductionDb();
    return s;
}

/** A tone and noise, both channels, peaking near the given level. */
Stereo material (float peakDb, int length = (int) rate)
{
    std::mt19937 gen (11);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    const float a = std::pow (10.0f, peakDb / 20.0f);
    return make (length, [&] (int i)
    {
        const float t = (float) i / (float) rate;
        return std::pair { a * (0.8f * std::sin (2.0f * (float) pi * 220.0f * t) + 0.2f * noise (gen)),
                           a * (0.7f * std::sin (2.0f * (float) pi * 331.0f * t) + 0.3f * noise (gen)) };
    });
}

double steadyRmsDb (const std::vector<float>& x)
{
    double s = 0.0;
    for (size_t i = x.size() / 2; i < x.size(); ++i)
        s += (double) x[i] * x[i];
    return 10.0 * std::log10 (s / (double) (x.size() - x.size() / 2));
}
} // namespace

TEST (Limiter, SoftKneeCurve)
{
    // 2:1 above a knee from -4 to 0 dBFS: 1 dB at 0 dBFS, nothing at -4 and below.
    struct Point { float envelopeDb, reductionDb; };
    for (const auto p : { Point { -20.0f, 0.0f }, Point { -4.0f, 0.0f }, Point { -2.0f, 0.25f }, Point { 0.0f, 1.0f },
                          Point { 2.0f, 2.0f }, Point { 6.0f, 4.0f }, Point { 12.0f, 7.0f } })
        EXPECT_NEAR (Limiter::gainReductionDb (std::pow (10.0f, p.envelopeDb / 20.0f)), p.reductionDb, 1e-4f) << p.envelopeDb;
    EXPECT_EQ (Limiter::gainReductionDb (0.0f), 0.0f);
    EXPECT_EQ (Limiter::gainReductionDb (std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST (Limiter, BelowTheKneeEverySampleIsLeftAsItIs)
{
    const auto in = material (-4.5f);
    float reduction = -1.0f;
    const auto out = run (in, { 64, 37, 512 }, &reduction);
    EXPECT_EQ (out[0], in[0]);
    EXPECT_EQ (out[1], in[1]);
    EXPECT_EQ (reduction, 0.0f);
}

TEST (Limiter, AboveTheKneeSixDecibelsMoreInGiveThreeMoreOut)
{
    const auto level = [] (float peakDb)
    {
        const auto out = run (material (peakDb), { 256 });
        return steadyRmsDb (out[0]);
    };
    float reduction = 0.0f;
    run (material (6.0f), { 256 }, &reduction);
    EXPECT_GT (reduction, 3.0f);
    EXPECT_NEAR (level (12.0f) - level (6.0f), 3.0, 0.3);
}

TEST (Limiter, TheOutputDoesNotDependOnTheBlocks)
{
    // Bursts over the knee and quiet passages between them.
    const auto in = make ((int) rate, [] (int i)
    {
        const float burst = (i / 4000) % 2 == 0 ? 2.5f : 0.1f;
        return std::pair { burst * std::sin (0.03f * (float) i), burst * std::cos (0.021f * (float) i) };
    });
    const auto whole = run (in, { (int) rate });
    for (const auto& blocks : { std::vector<int> { 1 }, std::vector<int> { 64 }, std::vector<int> { 37, 512, 3, 2048 } })
    {
        const auto cut = run (in, blocks);
        EXPECT_EQ (cut[0], whole[0]);
        EXPECT_EQ (cut[1], whole[1]);
    }
}
