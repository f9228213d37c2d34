#include "DSP/Cores/ChorusCoreCubic.h"
#include "DSP/Cores/ChorusCoreLagrange3rd.h"
#include "DSP/Cores/ChorusCoreLagrange5th.h"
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

/** The band-limited core's read as it runs one sample at a time. */
struct SampleBySampleSinc
{
    std::vector<float> ring;
    int w = 0, capacity = 0;
    float sr = 48000.0f;

    SampleBySampleSinc (double sampleRate, int ringSize)
        : ring ((size_t) ringSize, 0.0f), capacity (computeChorusCoreCapacity (sampleRate)), sr ((float) sampleRate) {}

    float process (float x, float centreMs, float lfo)
    {
        const int mask = (int) ring.size() - 1;
        ring[(size_t) w] = x;
        w = (w + 1) & mask;
        constexpr float reach = (float) coresupport::SincRead::reach;
        float d = coresupport::modulatedDelay (sr, centreMs, sr * 20.0f / 1000.0f, lfo);
        d = d < reach ? reach : std::min ((float) capacity - reach, d);
        int index = 0;
        float fraction = 0.0f;
        coresupport::splitRead (w, d, mask, index, fraction);
        return coresupport::sincRead (ring.data(), mask, index, fraction);
    }
};

/** Blocks of every length through the core and through its sample-by-sample
    reference, with the centre sometimes at 0 (every read at the shortest
    delay). At the shortest delay the slot after the newest sample (written
    ahead by the chunk) has weight 0; with `signedZeros` the signal there is
    made of signed zeros, so that only the sign of a zero result shows which
    sample that point held, and results are compared bit for bit. */
template <typename Core, typename Reference>
void expectChunkedReadsAreTheSampleBySampleOnes (uint32_t seed, bool signedZeros)
{
    coreharness::CoreHarness h (48000.0, 1, 512);
    Core core;
    h.prepare (core);
    Reference reference (48000.0, core.getRingSize());

    std::mt19937 gen (seed);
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
            block[(size_t) i] = shortest && signedZeros ? (coin (gen) == 0 ? 0.0f : -0.0f) : any (gen);
        }
        std::vector<float> expected (block.begin(), block.begin() + n);
        for (int i = 0; i < n; ++i)
            expected[(size_t) i] = reference.process (expected[(size_t) i], centreMs, h.leftLfo[(size_t) i]);

        float* channels[] = { block.data() };
        h.process (core, juce::dsp::AudioBlock<float> (channels, 1, (size_t) n), centreMs);
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE (signedZeros ? sameBits (block[(size_t) i], expected[(size_t) i]) : block[(size_t) i] == expected[(size_t) i])
                << "block " << b << " sample " << i << ": " << block[(size_t) i] << " vs " << expected[(size_t) i];
        checked += n;
    }
    EXPECT_GT (checked, 10000);
}

TEST (SingleTapRingCore, ChunkedCubicReadsAreTheSampleBySampleOnes)
{
    expectChunkedReadsAreTheSampleBySampleOnes<ChorusCoreCubic, SampleBySampleCubic> (5, true);
}

/** The band-limited core in whatever width the processor runs. */
TEST (SingleTapRingCore, ChunkedSincReadsAreTheSampleBySampleOnes)
{
    expectChunkedReadsAreTheSampleBySampleOnes<ChorusCoreLagrange5th, SampleBySampleSinc> (9, false);
}

TEST (SincRead, EveryBuildGivesTheSameBitsAndWrapsRoundTheRing)
{
    // Reads everywhere in a small ring, the ends included, at fractions
    // from 0 to 1: the baseline and the widest build agree with the
    // one-read form bit for bit.
    std::vector<float> ring (64);
    std::mt19937 gen (3);
    std::uniform_real_distribution<float> any (-1.0f, 1.0f);
    for (auto& v : ring)
        v = any (gen);
    std::vector<int> index;
    std::vector<float> fraction;
    for (int i = 0; i < 64; ++i)
        for (const float f : { 0.0f, 1.0e-7f, 0.25f, 0.5f, 0.9999f, 1.0f })
        {
            index.push_back (i);
            fraction.push_back (f);
        }
    const int n = (int) index.size();
    for (const auto width : { coresupport::LoopWidth::baseline, coresupport::widestLoops() })
    {
        std::vector<float> out ((size_t) n);
        coresupport::sincReads (ring.data(), 63, index.data(), fraction.data(), out.data(), n, width);
        for (int k = 0; k < n; ++k)
            ASSERT_TRUE (sameBits (out[(size_t) k], coresupport::sincRead (ring.data(), 63, index[(size_t) k], fraction[(size_t) k])))
                << index[(size_t) k] << " " << fraction[(size_t) k];
    }

    // The fused reads of the fast forms round differently, but only in the
    // last few float steps of a read, also where a group meets the ring's end;
    // and a read gives the same bits alone as in a group, so where a run of
    // reads starts never shows.
    std::vector<float> fused ((size_t) n);
    coresupport::sincReads (ring.data(), 63, index.data(), fraction.data(), fused.data(), n, coresupport::widestLoops(), true);
    for (int k = 0; k < n; ++k)
    {
        ASSERT_NEAR (fused[(size_t) k], coresupport::sincRead (ring.data(), 63, index[(size_t) k], fraction[(size_t) k]), 1.0e-6f)
            << index[(size_t) k] << " " << fraction[(size_t) k];
        float alone = 0.0f;
        coresupport::sincReads (ring.data(), 63, &index[(size_t) k], &fraction[(size_t) k], &alone, 1, coresupport::widestLoops(), true);
        ASSERT_TRUE (sameBits (alone, fused[(size_t) k])) << index[(size_t) k] << " " << fraction[(size_t) k];
    }
}

TEST (SincRead, SplitsOfARunMatchTheOneReadSplit)
{
    // Delays on whole samples (no fraction, one slot nearer), just off them,
    // and long enough to wrap the positions round the ring, over a run whose
    // length leaves a remainder after the groups of four and of eight.
    const std::vector<float> delays { 8.0f, 8.0f + 1.0e-6f, 9.5f, 63.0f, 62.999f, 100.25f, 8.75f, 31.0f, 12.5f, 40.0f, 8.0001f };
    for (const int first : { 0, 60, 250 })
    {
        const int n = (int) delays.size();
        std::vector<int> index ((size_t) n);
        std::vector<float> fraction ((size_t) n);
        for (const auto width : { coresupport::LoopWidth::baseline, coresupport::widestLoops() })
        {
            coresupport::splitReads (first, delays.data(), 127, index.data(), fraction.data(), n, width);
            for (int k = 0; k < n; ++k)
            {
                int oneIndex = -1;
                float oneFraction = -1.0f;
                coresupport::splitRead (first + k, delays[(size_t) k], 127, oneIndex, oneFraction);
                EXPECT_EQ (index[(size_t) k], oneIndex) << first << " " << delays[(size_t) k];
                EXPECT_TRUE (sameBits (fraction[(size_t) k], oneFraction)) << first << " " << delays[(size_t) k];
            }
        }
    }
}

TEST (SincRead, PassesTheBandFlatAndDcAtUnity)
{
    // A tone read at any fraction comes back at its level (to 0.1 dB up to
    // 0.62 of the Nyquist frequency), and a constant ring reads as that
    // constant at every fraction.
    std::vector<float> ring (256, 0.7f);
    for (const float f : { 0.0f, 0.3f, 0.5f, 1.0f })
        EXPECT_NEAR (coresupport::sincRead (ring.data(), 255, 100, f), 0.7f, 2e-6f) << f;

    for (const double cycles : { 11.0 / 216.0, 43.0 / 216.0, 67.0 / 216.0 }) // whole periods over the reads, up to 14.9 kHz at 48 kHz
        for (const float f : { 0.0f, 0.37f, 0.5f })
        {
            // The amplitude of the read tone from reads at every index.
            double sumSin = 0.0, sumCos = 0.0;
            const double w = juce::MathConstants<double>::twoPi * cycles;
            for (int i = 0; i < 256; ++i)
                ring[(size_t) i] = (float) std::sin (w * i);
            for (int i = 20; i < 236; ++i)
            {
                const double v = coresupport::sincRead (ring.data(), 255, i, f);
                sumSin += v * std::sin (w * (i + f));
                sumCos += v * std::cos (w * (i + f));
            }
            const double amplitude = 2.0 * std::sqrt (sumSin * sumSin + sumCos * sumCos) / 216.0;
            EXPECT_NEAR (juce::Decibels::gainToDecibels (amplitude), 0.0, 0.1) << cycles << " " << f;
        }
}
} // namespace
