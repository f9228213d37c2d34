#include "DSP/Cores/ChorusCoreCubic.h"
#include "DSP/Cores/ChorusCoreLagrange3rd.h"
#include "../CoreHarness.h"

#include <gtest/gtest.h>
#include <cstring>
#include <random>

namespace
{
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

/** The cubic core's read as it runs one sample at a time: write, then read
    at the held delay behind the next write position. */
struct SampleBySampleCubic
{
    std::vector<float> ring;
    int w = 0, capacity = 0;
    float sr = 48000.0f;

    SampleBySampleCubic (double sampleRate, int ringSize)
        : ring ((size_t) ringSize, 0.0f), capacity (computeChorusCoreCapacity (sampleRate)), sr ((float) sampleRate) {}

    float process (float x, float centreMs, float lfo)
    {
        const int mask = (int) ring.size() - 1;
        ring[(size_t) w] = x;
        w = (w + 1) & mask;
        float d = coresupport::modulatedDelay (sr, centreMs, sr * 20.0f / 1000.0f, lfo);
        d = d < 2.0f ? 2.0f : std::min ((float) capacity - 2.0f, d);
        float p = (float) w - d;
        if (p < 0.0f)
            p += (float) ring.size();
        return coresupport::catmullRom (ring.data(), mask, p);
    }
};

/** Blocks of every length with the centre sometimes at 0 (every read at the
    shortest delay) and a signal of signed zeros there: a read at the
    shortest delay gives its newest point a zero weight, and only the sign of
    a zero result shows which sample that point held. */
TEST (SingleTapRingCore, ChunkedCubicReadsAreTheSampleBySampleOnes)
{
    coreharness::CoreHarness h (48000.0, 1, 512);
    ChorusCoreCubic core;
    h.prepare (core);
    SampleBySampleCubic reference (48000.0, core.getRingSize());

    std::mt19937 gen (5);
    std::uniform_real_distribution<float> any (-1.0f, 1.0f);
    std::uniform_int_distribution<int> length (1, 512), coin (0, 3);
    std::vector<float> block (512);
    int checked = 0;
    for (int b = 0; b < 300; ++b)
    {
        const int n = length (gen);
        const bool shortest = coin (gen) == 0;
        const float centreMs = shortest ? 0.0f : 2.0f + 30.0f * (any (gen) + 1.0f);
        for (int i = 0; i < n; ++i)
        {
            h.leftLfo[(size_t) i] = shortest ? 0.0f : 0.4f * any (gen);
            block[(size_t) i] = shortest ? (coin (gen) == 0 ? 0.0f : -0.0f) : any (gen);
        }
        std::vector<float> expected (block.begin(), block.begin() + n);
        for (int i = 0; i < n; ++i)
            expected[(size_t) i] = reference.process (expected[(size_t) i], centreMs, h.leftLfo[(size_t) i]);

        float* channels[] = { block.data() };
        h.process (core, juce::dsp::AudioBlock<float> (channels, 1, (size_t) n), centreMs);
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE (sameBits (block[(size_t) i], expected[(size_t) i])) << "block " << b << " sample " << i << ": "
                                                                            << block[(size_t) i] << " vs " << expected[(size_t) i];
        checked += n;
    }
    EXPECT_GT (checked, 10000);
}
} // namespace
