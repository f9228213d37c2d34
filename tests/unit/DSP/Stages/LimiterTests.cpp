// The output limiter on its own: the soft knee's curve, an exact identity
// below the knee, 2:1 above it, the same output whatever the blocks, and
// quiet blocks kept and caught up on with the per-sample form's output.

#include "../../../../Source/DSP/Stages/Limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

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

TEST (Limiter, QuietStretchesOfAnyLengthGiveThePerSampleFormsOutput)
{
    // Blocks that cannot reach the knee are only scanned and kept; the
    // followers catch up on them when a loud block comes. Quiet stretches
    // shorter and far longer than the kept history (18 release times), each
    // ended by a burst over the knee, against every sample followed in turn.
    std::vector<std::pair<int, float>> stretches { { 300, 0.5f }, { 3000, 1.6f }, { 20000, 0.6f }, { 4000, 1.2f },
                                                   { 200000, 0.55f }, { 5000, 1.8f }, { 96, 0.3f }, { 2000, 1.1f } };
    Stereo in;
    std::mt19937 gen (3);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (const auto& [length, peak] : stretches)
        for (int i = 0; i < length; ++i)
        {
            const float t = (float) in[0].size() / (float) rate;
            in[0].push_back (peak * (0.7f * std::sin (2.0f * (float) pi * 180.0f * t) + 0.3f * noise (gen)));
            in[1].push_back (peak * (0.6f * std::sin (2.0f * (float) pi * 277.0f * t) + 0.4f * noise (gen)));
        }

    // Every sample through the follower and the knee, as the limiter is defined.
    auto reference = in;
    for (auto& x : reference)
    {
        const float attack = std::exp (-1.0f / ((float) rate * 0.001f)), release = std::exp (-1.0f / ((float) rate * 0.1f));
        float env = 0.0f;
        for (auto& s : x)
        {
            const float a = std::abs (s);
            env = (a > env ? (1.0f - attack) * a + attack * env : (1.0f - release) * a + release * env);
            if (env > 0.63095734f)
                s *= std::pow (10.0f, -Limiter::gainReductionDb (env) / 20.0f);
        }
    }

    for (const auto& blocks : { std::vector<int> { 512 }, std::vector<int> { 37, 512, 3, 2048 } })
    {
        const auto out = run (in, blocks);
        double worst = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < out[(size_t) ch].size(); ++i)
                worst = std::max (worst, (double) std::abs (out[(size_t) ch][i] - reference[(size_t) ch][i]));
        EXPECT_LT (worst, 1.0e-6) << blocks.size() << " block sizes"; // -120 dB of full scale
    }

    // The quiet blocks were kept, not followed.
    Limiter limiter;
    limiter.prepare (rate, 2);
    float* channels[] = { in[0].data(), in[1].data() };
    limiter.process (juce::dsp::AudioBlock<float> (channels, 2, 300));
    EXPECT_EQ (limiter.getPendingSamples(), 300);
    limiter.process (juce::dsp::AudioBlock<float> (channels, 2, 300).getSubBlock (0, 300)); // quiet again
    EXPECT_EQ (limiter.getPendingSamples(), 600);
    float* loud[] = { in[0].data() + 300, in[1].data() + 300 };
    limiter.process (juce::dsp::AudioBlock<float> (loud, 2, 512));
    EXPECT_EQ (limiter.getPendingSamples(), 0);
}

TEST (Limiter, OneSampleOverTheKneeOrNotFiniteInEitherChannelIsFollowed)
{
    // A quiet stereo block is only kept; one sample that could reach the
    // knee, or is not finite, anywhere in either channel (in the scan's
    // groups of eight or sixteen or in the samples past them) sends it through the
    // followers, which leaves nothing pending.
    struct Case
    {
        int length, channel, at;
        float value;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::vector<Case> cases {
        { 64, 0, 5, 0.9f }, { 64, 1, 62, 0.9f }, { 13, 1, 12, 0.9f }, { 13, 0, 3, -0.9f },
        { 64, 1, 9, nan },  { 64, 0, 40, nan },  { 13, 1, 10, nan },  { 13, 0, 7, -inf },
        { 7, 1, 6, 0.9f },  { 7, 0, 0, nan },
        // Past a group of sixteen: in its second half, and in the samples after it.
        { 40, 1, 12, 0.9f }, { 40, 0, 33, -0.9f }, { 40, 1, 39, nan }, { 23, 0, 9, inf }, { 23, 1, 17, 0.9f },
    };
    for (const auto& c : cases)
    {
        auto block = make (c.length, [] (int i) { return std::make_pair (0.3f * std::sin (0.1f * (float) i), -0.25f); });
        Limiter limiter;
        limiter.prepare (rate, 2);
        float* channels[] = { block[0].data(), block[1].data() };
        limiter.process (juce::dsp::AudioBlock<float> (channels, 2, (size_t) c.length));
        ASSERT_EQ (limiter.getPendingSamples(), c.length) << "a quiet block is kept";

        block[(size_t) c.channel][(size_t) c.at] = c.value;
        limiter.process (juce::dsp::AudioBlock<float> (channels, 2, (size_t) c.length));
        EXPECT_EQ (limiter.getPendingSamples(), 0) << "length " << c.length << ", channel " << c.channel << ", sample " << c.at << ": " << c.value;
    }
}
