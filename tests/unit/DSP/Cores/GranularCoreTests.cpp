#include "FacelessTestUtil.h"
#include "DSP/Cores/ChorusCoreGranular.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace facelesstest;

namespace
{
/** A granular core with plain grains: no pitch or time scatter, centred pan,
    one grain every `interval` samples of `grainMs`. */
struct PlainGranular
{
    PlainGranular (float density, float grainMs, int numChannels = 2)
        : host (48000.0, numChannels)
    {
        host.set (Field::facelessGranularDensityBase, density);
        host.set (Field::facelessGranularDensityHigh, density);
        host.set (Field::facelessGranularGrainSizeMs, grainMs);
        host.set (Field::facelessGranularTimeScatterMs, 0.0f);
        host.set (Field::facelessGranularPitchScatterBase, 0.0f);
        host.set (Field::facelessGranularPitchScatterHigh, 0.0f);
        host.set (Field::facelessGranularStereoSpread, 0.0f);
        prepareCore (core, host);
    }

    EngineHost host;
    ChorusCoreGranular core;
};
} // namespace

TEST (GranularCore, RingCoversFourHundredMsPlusTheGrainReach)
{
    struct Case { double rate; float grainMs, scatterMs; int ring; };
    const Case cases[] = {
        { 48000.0, 28.0f, 12.0f, 21128 },  // defaults: reach 40 ms
        { 48000.0, 10.0f, 5.0f, 21128 },   // reach held at 40 ms or more
        { 48000.0, 60.0f, 20.0f, 23048 },  // 19200 + 3840 + 8
        { 44100.0, 28.0f, 12.0f, 19412 },  // 17640 + 1764 + 8
    };
    for (const auto& c : cases)
    {
        EngineHost host (c.rate);
        host.set (Field::facelessGranularGrainSizeMs, c.grainMs);
        host.set (Field::facelessGranularTimeScatterMs, c.scatterMs);
        ChorusCoreGranular core;
        core.prepare (host.spec, host.tuning());
        EXPECT_EQ (core.getRingSize(), c.ring) << c.rate << " " << c.grainMs << " " << c.scatterMs;
    }

    ChorusCoreGranular withoutEngine;
    withoutEngine.prepare ({ 48000.0, 512, 2 }, TuningView());
    EXPECT_EQ (withoutEngine.getRingSize(), 21128);
    EXPECT_EQ (withoutEngine.getCapacity(), 5284);
}

TEST (GranularCore, SpawnsAtTheDensityInterval)
{
    struct Case { float densityBase, densityHigh; int interval; };
    // Without a colour buffer the colour is 0.45.
    const Case cases[] = {
        { 20.0f, 20.0f, 2400 },
        { 10.0f, 30.0f, 2526 },   // 19 grains per second
        { 0.0f, 0.0f, 479999 },   // held at 0.1 (as a float) grains per second
    };
    for (const auto& c : cases)
    {
        EngineHost host;
        host.set (Field::facelessGranularDensityBase, c.densityBase);
        host.set (Field::facelessGranularDensityHigh, c.densityHigh);
        host.set (Field::facelessGranularGrainSizeMs, 5.0f);
        ChorusCoreGranular core;
        prepareCore (core, host);

        auto before = makeNoise (2, c.interval - 1);
        run (core, host, before, 512, 0.0f);
        EXPECT_EQ (core.getActiveGrainCount(), 0) << c.interval;
        auto one = makeNoise (2, 1);
        run (core, host, one, 1, 0.0f);
        EXPECT_EQ (core.getActiveGrainCount(), 1) << c.interval;
    }
}

TEST (GranularCore, PlainGrainPlaysTheInputOneGrainLengthLateUnderItsWindow)
{
    // One grain every 2400 samples, 480 samples long. The grain spawned at
    // sample 2399 reads the input from 1920 on: each input sample comes out
    // 479 samples later, shaped by the Hann window and the centre pan.
    PlainGranular g (20.0f, 10.0f);
    const int impulseAt = 2100;
    auto buffer = makeImpulse (2, 4800, impulseAt);
    run (g.core, g.host, buffer, 64, 0.0f);

    const int k = impulseAt - 1920; // position inside the grain
    const double window = (1.0 - std::cos (juce::MathConstants<double>::twoPi * k / 480.0)) * 0.5;
    const double expected = window * std::cos (juce::MathConstants<double>::pi / 4.0);
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_NEAR (buffer.getSample (ch, impulseAt + 479), expected, 1e-5);
        float elsewhere = 0.0f;
        for (int i = 0; i < 4800; ++i)
            if (i != impulseAt + 479)
                elsewhere = std::max (elsewhere, std::abs (buffer.getSample (ch, i)));
        EXPECT_EQ (elsewhere, 0.0f);
    }

    const auto& grain = g.core.getGrain (0);
    EXPECT_EQ (grain.leftIncrement, 1.0f);
    EXPECT_EQ (grain.rightIncrement, 1.0f);
    EXPECT_FLOAT_EQ (grain.leftGain, std::sqrt (0.5f));
    EXPECT_FLOAT_EQ (grain.rightGain, std::sqrt (0.5f));
}

TEST (GranularCore, CentreDelayMovesTheSpawnPointBack)
{
    // 5 ms = 240 samples: the first grain now reads the input from 1680 on.
    PlainGranular g (20.0f, 10.0f);
    const int impulseAt = 1900;
    auto buffer = makeImpulse (2, 4800, impulseAt);
    run (g.core, g.host, buffer, 64, 5.0f);
    EXPECT_EQ (buffer.getSample (0, impulseAt + 479), 0.0f);
    EXPECT_GT (std::abs (buffer.getSample (0, impulseAt + 479 + 240)), 0.1f);
}

TEST (GranularCore, MonoBlockWritesOnlyItsChannelFromRingZero)
{
    EngineHost host (48000.0, 1);
    ChorusCoreGranular core;
    core.setRandomSeedForTesting (5);
    prepareCore (core, host);
    auto buffer = makeNoise (1, 48000);
    run (core, host, buffer, 128, 8.0f);
    EXPECT_GT (buffer.getMagnitude (0, 0, 48000), 0.0f);
    for (int s = 0; s < ChorusCoreGranular::maxGrains; ++s)
        EXPECT_EQ (core.getGrain (s).leftIncrement, core.getGrain (s).rightIncrement);
}

TEST (GranularCore, OutputScaleFollowsTheExpectedOverlap)
{
    // Plain grains all read the input G - 1 samples back, so they add in
    // phase: a sine comes out at amplitude x scale x (sum of the overlapping
    // windows) x cos(pi/4). Hann windows at 2 and 4 overlaps sum to 1 and 2;
    // the scale 1/sqrt(overlap) keeps the level from growing with density.
    struct Case { float density; double expectedPeak; };
    const double pan = std::sqrt (0.5);
    const Case cases[] = {
        { 40.0f, 0.5 * (1.0 / 2.0) * 2.0 * pan },            // 4 grains at once
        { 20.0f, 0.5 * (1.0 / std::sqrt (2.0)) * 1.0 * pan }, // 2 grains at once
        { 5.0f, 0.5 * 1.0 * 1.0 * pan },                       // below 1: scale 1, one window peak
    };
    for (const auto& c : cases)
    {
        PlainGranular g (c.density, 100.0f);
        auto buffer = makeSine (2, 96000, 200.0, 48000.0, 0.5f);
        run (g.core, g.host, buffer, 256, 0.0f);
        EXPECT_NEAR (buffer.getMagnitude (0, 48000, 48000), c.expectedPeak, 0.005) << c.density;
        EXPECT_NEAR (buffer.getMagnitude (1, 48000, 48000), c.expectedPeak, 0.005) << c.density;
    }
}

TEST (GranularCore, AllGrainsBusyTakesOverTheSlotAtTheCursor)
{
    // 500 grains per second (one every 96 samples), each 200 ms (9600
    // samples) long: after 32 spawns every slot is busy and the 33rd
    // restarts slot 0.
    PlainGranular g (500.0f, 200.0f);
    auto buffer = makeNoise (2, 32 * 96);
    run (g.core, g.host, buffer, 64, 0.0f);
    EXPECT_EQ (g.core.getActiveGrainCount(), 32);
    // Slot 0 was spawned at sample 95 and has played samples 95..3071.
    EXPECT_EQ (g.core.getGrain (0).remaining, 9600 - 2977);

    auto more = makeNoise (2, 96);
    run (g.core, g.host, more, 64, 0.0f);
    EXPECT_EQ (g.core.getActiveGrainCount(), 32);
    EXPECT_EQ (g.core.getGrain (0).remaining, 9600 - 1); // cut off, restarted on the last sample
    EXPECT_EQ (g.core.getGrain (1).remaining, 9600 - 2977); // spawned at 191, untouched
}

TEST (GranularCore, SeedMakesTheRandomGrainsRepeatable)
{
    auto render = [] (uint64_t seed)
    {
        EngineHost host;
        ChorusCoreGranular core;
        prepareCore (core, host);
        core.setRandomSeedForTesting (seed);
        auto buffer = makeNoise (2, 24000);
        run (core, host, buffer, 256, 8.0f);
        return buffer;
    };
    const auto a = render (11), b = render (11), c = render (12);
    double sameDiff = 0, otherDiff = 0;
    for (int i = 0; i < 24000; ++i)
    {
        sameDiff = std::max (sameDiff, (double) std::abs (a.getSample (1, i) - b.getSample (1, i)));
        otherDiff = std::max (otherDiff, (double) std::abs (a.getSample (1, i) - c.getSample (1, i)));
    }
    EXPECT_EQ (sameDiff, 0.0);
    EXPECT_GT (otherDiff, 0.01);
}

TEST (GranularCore, ProcessWideTestSeedAppliesAtPrepare)
{
    faceless::setProcessWideTestSeed (99);
    auto render = []
    {
        EngineHost host;
        ChorusCoreGranular core;
        prepareCore (core, host);
        auto buffer = makeNoise (2, 12000);
        run (core, host, buffer, 256, 8.0f);
        return buffer;
    };
    const auto a = render(), b = render();
    faceless::setProcessWideTestSeed (0);
    for (int i = 0; i < 12000; ++i)
        ASSERT_EQ (a.getSample (0, i), b.getSample (0, i)) << i;
}
