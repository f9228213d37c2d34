// Behaviour every faceless core shares: built by the factory, safe tuning,
// no allocation or lock on the audio thread, bounded output whatever the
// internals hold.

#include "FacelessTestUtil.h"

#include "DSP/Cores/ChorusCoreBarberPole.h"
#include "DSP/Cores/ChorusCoreFlangeHybrid.h"
#include "DSP/Cores/ChorusCoreFormant.h"
#include "DSP/Cores/ChorusCoreGranular.h"
#include "DSP/Cores/ChorusCoreMultiRate.h"
#include "DSP/Cores/ChorusCorePhaseVocoder.h"
#include "DSP/Cores/ChorusCoreStochastic.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace facelesstest;

namespace
{
// Runs core ids 10 to 16 through the same set of checks, outside an engine. Most tests build a
// core through the factory, prepare it against a host that holds the tuning, and push seeded noise
// through it in place. Preparing has to come before processing for a core to have its buffers, and
// one test leaves that step out on purpose. The ids here must stay in step with the class switch
// and the table of delay bounds below.
constexpr int firstFacelessId = 10;
constexpr int lastFacelessId = 16;

bool isExpectedClass (int id, ChorusCore* core)
{
    // A null core fails too, since dynamic_cast of a null pointer gives null.
    switch (id)
    {
        case 10: return dynamic_cast<ChorusCoreGranular*> (core) != nullptr;
        case 11: return dynamic_cast<ChorusCoreFormant*> (core) != nullptr;
        case 12: return dynamic_cast<ChorusCoreMultiRate*> (core) != nullptr;
        case 13: return dynamic_cast<ChorusCoreBarberPole*> (core) != nullptr;
        case 14: return dynamic_cast<ChorusCoreFlangeHybrid*> (core) != nullptr;
        case 15: return dynamic_cast<ChorusCoreStochastic*> (core) != nullptr;
        case 16: return dynamic_cast<ChorusCorePhaseVocoder*> (core) != nullptr;
        default: return false;
    }
}

void setAllFaceless (EngineHost& host, float value)
{
    // Relies on the enum's order: the faceless fields must run unbroken from the grain size to the
    // end. One placed earlier would be missed by the extreme-value test.
    for (int f = EngineInternals::facelessGranularGrainSizeMs; f < EngineInternals::numFields; ++f)
        host.set (f, value);
}
} // namespace

TEST (FacelessTuning, WrapIntoMatchesRepeatedAdditionWithoutLooping)
{
    EXPECT_FLOAT_EQ (faceless::wrapInto (-1.0f, 100.0f), 99.0f);
    EXPECT_FLOAT_EQ (faceless::wrapInto (250.0f, 100.0f), 50.0f);
    // Several periods below zero: -350 plus four times 100 is 50.
    EXPECT_FLOAT_EQ (faceless::wrapInto (-350.0f, 100.0f), 50.0f);
    // Repeated subtraction would need over 1.6 million steps here. Only the range is checked,
    // because floats this large are 256 apart and the exact remainder means little.
    const float far = faceless::wrapInto (3.0e9f, 1836.0f);
    EXPECT_GE (far, 0.0f);
    EXPECT_LT (far, 1836.0f);
    // NaN fails every ordered comparison, so a plain clamp could let it through; the lower bound
    // is expected instead.
    EXPECT_EQ (faceless::clampDelay (std::numeric_limits<float>::quiet_NaN(), 2.0f, 100.0f), 2.0f);
}

TEST (FacelessCores, FactoryBuildsEachFacelessClass)
{
    for (int id = firstFacelessId; id <= lastFacelessId; ++id)
    {
        auto core = createChorusCore ((uint8_t) id);
        ASSERT_NE (core, nullptr);
        EXPECT_TRUE (isExpectedClass (id, core.get())) << "core id " << id;
        EXPECT_EQ (core->getOutputGain(), 1.0f);
    }
}

TEST (FacelessCores, DelayBoundsFollowCapacity)
{
    struct Case { int id; float minDelay; };
    const Case cases[] = { { 10, 1.0f }, { 11, 2.0f }, { 12, 2.0f }, { 13, 2.0f }, { 14, 3.0f }, { 15, 2.0f }, { 16, 1.0f } };
    EngineHost host (48000.0);
    for (const auto& c : cases)
    {
        auto core = createChorusCore ((uint8_t) c.id);
        prepareCore (*core, host);
        EXPECT_EQ (core->getMinDelaySamples(), c.minDelay) << "core id " << c.id;
        // The upper bound gives up the same margin as the lower one: core 14, with a minimum of 3,
        // must stop at 5281.
        EXPECT_EQ (core->getMaxDelaySamples(), 5284.0f - c.minDelay) << "core id " << c.id;
    }
}

TEST (FacelessCores, ProcessNeitherAllocatesNorLocks)
{
    EngineHost host (48000.0);
    for (int id = firstFacelessId; id <= lastFacelessId; ++id)
    {
        auto core = createChorusCore ((uint8_t) id);
        prepareCore (*core, host);
        auto buffer = makeNoise (2, 24000);
        // Odd block sizes put hops and grains at every position in a block.
        long allocations = 0, locks = 0;
        for (int blockSize : { 1, 37, 64, 500, 4096 })
        {
            // The run writes in place, so each block size gets fresh noise. The copy allocates,
            // but outside the guard that does the counting. The core is not prepared again, so its
            // state carries over from one size to the next.
            auto copy = buffer;
            const auto r = run (*core, host, copy, blockSize, 8.0f);
            allocations += r.allocations;
            locks += r.locks;
        }
        EXPECT_EQ (allocations, 0) << "core id " << id;
        EXPECT_EQ (locks, 0) << "core id " << id;
    }
}

TEST (FacelessCores, ExtremeInternalsGiveFiniteBoundedOutput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = { nan, inf, -inf, 1.0e30f, -1.0e30f, 0.0f, 1.0e-30f };
    // One core goes through these in order, so a bad centre also has to leave it fit for the next
    // one.
    const float centres[] = { 8.0f, 0.0f, -50.0f, 1.0e9f, nan };

    for (int id = firstFacelessId; id <= lastFacelessId; ++id)
    {
        for (float value : values)
        {
            EngineHost host (48000.0);
            // Must come before the core is prepared, so that the extreme values reach that step as
            // well.
            setAllFaceless (host, value);
            auto core = createChorusCore ((uint8_t) id);
            prepareCore (*core, host); // prepare reads tuning too (ring sizes, fallback pitch)

            for (float centre : centres)
            {
                auto buffer = makeNoise (2, 9600);
                const auto r = run (*core, host, buffer, 256, centre);
                EXPECT_EQ (r.allocations, 0);

                bool finite = true;
                float peak = 0.0f;
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                    {
                        const float x = buffer.getSample (ch, i);
                        // Kept apart from the peak because std::max (peak, NaN) returns peak, so a
                        // NaN sample would never show up there.
                        finite = finite && std::isfinite (x);
                        peak = std::max (peak, std::abs (x));
                    }
                EXPECT_TRUE (finite) << "core " << id << " value " << value << " centre " << centre;
                // A loose limit on input of at most 0.5: it catches runaway feedback or gain, not
                // a wrong level.
                EXPECT_LT (peak, 100.0f) << "core " << id << " value " << value << " centre " << centre;
            }
        }
    }
}

TEST (FacelessCores, EmptyBlocksAndUnpreparedCoresAreLeftAlone)
{
    EngineHost host (48000.0);
    for (int id = firstFacelessId; id <= lastFacelessId; ++id)
    {
        // An empty block changes nothing; a core that was never prepared has
        // no buffers yet and passes the block through.
        auto core = createChorusCore ((uint8_t) id);
        auto buffer = makeNoise (2, 64);
        const auto original = buffer;
        // Two channels with valid pointers but zero samples, so only the length is unusual.
        juce::dsp::AudioBlock<float> empty (buffer.getArrayOfWritePointers(), 2, 0, 0);
        host.process (*core, empty, 8.0f);
        juce::dsp::AudioBlock<float> whole (buffer);
        host.process (*core, whole, 8.0f);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ (buffer.getSample (ch, i), original.getSample (ch, i));
    }
}

TEST (FacelessCores, ChannelsBeyondThePreparedCountAreUntouched)
{
    // Prepared for two channels, handed three: the third keeps its input
    // (the granular core writes only the first two channels in any case).
    EngineHost host (48000.0, 2);
    for (int id = firstFacelessId; id <= lastFacelessId; ++id)
    {
        auto core = createChorusCore ((uint8_t) id);
        prepareCore (*core, host);
        // The block carries all three channels of this buffer, one more than the host was set up
        // for. A core that loops over the block's channel count would reach past its own
        // per-channel state.
        auto buffer = makeNoise (3, 4096);
        const auto original = buffer;
        run (*core, host, buffer, 512, 8.0f);
        // Index 2 is the extra channel; what happens to the first two is not checked here.
        for (int i = 0; i < 4096; ++i)
            ASSERT_EQ (buffer.getSample (2, i), original.getSample (2, i)) << "core " << id << " sample " << i;
    }
}
