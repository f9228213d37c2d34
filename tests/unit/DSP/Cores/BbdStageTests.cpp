// The stages of the bucket-brigade core on their own: the delay glide, the
// corner tracker, the clock law, the bucket ring, and the two forms of the
// four-lane filter bank against each other.

#include "../CoreHarness.h"
#include "DSP/Cores/ChorusCoreBBD.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using namespace bbdstages;
using F = EngineInternals;

namespace
{
/** Bits of a render, so equal means identical to the last bit. */
bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

/** A stereo (or mono) render through the core with a moving LFO, so the
    corner is redesigned along the way, in blocks of 96 samples. */
juce::AudioBuffer<float> render (LanePath path, int numChannels, int poisonAt = -1)
{
    coreharness::CoreHarness harness (48000.0, numChannels, 96);
    ChorusCoreBBD core;
    core.setLanePath (path);
    harness.prepare (core);

    constexpr int length = 4800;
    juce::AudioBuffer<float> buffer (numChannels, length);
    std::mt19937 gen (11);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < length; ++i)
            buffer.setSample (ch, i, dist (gen));
    if (poisonAt >= 0)
        buffer.setSample (1, poisonAt, std::numeric_limits<float>::quiet_NaN());

    for (int start = 0; start < length; start += 96)
    {
        for (int i = 0; i < 96; ++i)
        {
            const double t = (double) (start + i) / 48000.0;
            harness.leftLfo[(size_t) i] = (float) (0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * 3.0 * t));
            harness.rightLfo[(size_t) i] = (float) (0.4 * std::cos (2.0 * juce::MathConstants<double>::pi * 3.0 * t));
        }
        juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), (size_t) numChannels, (size_t) start, 96);
        harness.process (core, block, 8.0f + (float) start / (float) length);
    }
    return buffer;
}
} // namespace

TEST (BbdStages, BothFilterLanePathsRenderTheSameBits)
{
    // The second case feeds one channel a NaN: its lanes start again from
    // silence exactly as a lone filter does, the other channel carries on.
    for (int poisonAt : { -1, 1000 })
    {
        const auto vector = render (defaultLanePath(), 2, poisonAt);
        const auto portable = render (LanePath::portable, 2, poisonAt);
        EXPECT_TRUE (sameBits (vector, portable)) << "NaN at " << poisonAt;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < vector.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (vector.getSample (ch, i))) << ch << " " << i;
    }
}

TEST (BbdStages, GlideRampsLinearlyOverItsLengthAndJumpsWithoutOne)
{
    DelayGlide glide;
    glide.settle (10.0f);
    glide.length = 4;
    float delay = 0.0f;
    for (float expected : { 11.0f, 12.0f, 13.0f, 14.0f, 14.0f })
    {
        delay = glide.follow (14.0f);
        EXPECT_FLOAT_EQ (delay, expected);
    }

    // A new length holds the delay where it stands and only times later ramps.
    glide.hold (0);
    EXPECT_FLOAT_EQ (glide.follow (14.0f), 14.0f);
    EXPECT_FLOAT_EQ (glide.follow (20.0f), 20.0f);

    // A ramp that went non-finite lands on the target at once.
    glide.length = 2;
    glide.current = std::numeric_limits<float>::infinity();
    EXPECT_FLOAT_EQ (glide.follow (30.0f), 30.0f);
    EXPECT_FLOAT_EQ (glide.follow (30.0f), 30.0f);
}

TEST (BbdStages, CornerIsLookedAtEveryPeriodAndMovesOnlyByTenHertz)
{
    struct Row { float designed; float asked; bool redesigns; };
    for (const Row& row : { Row { 4000.0f, 4009.9f, false }, Row { 4000.0f, 4010.0f, true }, Row { 4000.0f, 3990.0f, true },
                            Row { 4000.0f, std::numeric_limits<float>::quiet_NaN(), false } })
    {
        CornerTracker tracker;
        tracker.designed = row.designed;
        int due = 0;
        for (int i = 0; i < 3 * CornerTracker::period; ++i)
            due += tracker.count() ? 1 : 0;
        EXPECT_EQ (due, 3);
        EXPECT_EQ (tracker.retarget (row.asked), row.redesigns) << row.asked;
        EXPECT_FLOAT_EQ (tracker.designed, row.redesigns ? row.asked : row.designed);
    }

    CornerTracker fresh;
    EXPECT_TRUE (fresh.needsDesign());
    fresh.designed = 2000.0f;
    EXPECT_FALSE (fresh.needsDesign());
    fresh.target = std::numeric_limits<float>::infinity();
    EXPECT_TRUE (fresh.needsDesign());
}

TEST (BbdStages, ClockLawHoldsTheDelayToWhatTheBucketsCanGive)
{
    coreharness::CoreHarness harness (48000.0, 2, 64);
    harness.setDerived (F::bbdStages, 1024.0f);
    harness.setDerived (F::bbdClockMaxRatio, 1.0f);
    harness.setDerived (F::bbdDelayMinMs, 0.0f);
    const auto law = ClockLaw::fromTuning (harness.context, 48000.0f);

    // 1024 stages at a clock of at most 48 kHz: never shorter than 10.67 ms.
    EXPECT_NEAR (law.delayMin, 1024.0f / 96000.0f * 1000.0f, 1.0e-4f);
    EXPECT_FLOAT_EQ (law.clockFor (20.0f), 25600.0f);
    EXPECT_FLOAT_EQ (law.clockFor (law.delayMin), 48000.0f);
    // A centre of 8 ms and no LFO asks for the base delay.
    EXPECT_FLOAT_EQ (law.targetDelay (8.0f, 0.0f), std::min (law.delayMax, std::max (law.centreBase, law.delayMin)));
    EXPECT_FLOAT_EQ (law.targetDelay (8.0f, 1.0e6f), law.delayMax);
    EXPECT_GE (law.cornerFor (1.0e9f), law.cornerFor (25600.0f));
    EXPECT_EQ (law.cornerFor (1.0e9f), law.cutMax);
}

TEST (BbdStages, BucketsDelayByHalfTheStagesInTicks)
{
    constexpr int stages = 256, half = stages / 2;
    struct Row { double ticksPerSample; int delaySamples; };
    for (const Row& row : { Row { 1.0, half }, Row { 0.5, 2 * half } })
    {
        BucketRing ring;
        ring.prepare();
        auto run = ring.start();
        int firstOut = -1;
        for (int i = 0; i < 3 * stages && firstOut < 0; ++i)
        {
            const float y = run.tick (1.0f, row.ticksPerSample, stages, half);
            if (y != 0.0f)
                firstOut = i;
        }
        ring.finish (run);
        // A step is read once the write index has gone half a ring on; at half
        // the clock the reads blend in over the sample before.
        EXPECT_NEAR (firstOut, row.delaySamples, 2) << row.ticksPerSample;
    }
}
