#include "FacelessTestUtil.h"
#include "DSP/Cores/ChorusCoreMultiRate.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace facelesstest;

namespace
{
float ringDistance (float a, float b, float size)
{
    return faceless::wrapInto (a - b, size);
}
} // namespace

TEST (MultiRateCore, RingHoldsCapacityPlusTwoHundredMs)
{
    struct Case { double rate; int ring; };
    const Case cases[] = { { 48000.0, 14888 }, { 44100.0, 4851 + 8820 + 8 } };
    for (const auto& c : cases)
    {
        EngineHost host (c.rate);
        ChorusCoreMultiRate core;
        prepareCore (core, host);
        EXPECT_EQ (core.getRingSize(), c.ring);
        EXPECT_DOUBLE_EQ (core.getVoice (1, 1).lfoPhase, juce::MathConstants<double>::twoPi / 3.0);
        EXPECT_DOUBLE_EQ (core.getVoice (1, 2).lfoPhase, juce::MathConstants<double>::twoPi * 2.0 / 3.0);
    }
}

TEST (MultiRateCore, SlowHeadsSettleBehindTheirTarget)
{
    // Depth 0 and spread x colour = 1: the heads of speed 0.75 and 0.5 trail
    // the full-speed head by (1 - speed) x 999 samples, where the pull makes
    // up their missing speed.
    EngineHost host;
    host.set (Field::facelessMultiRateDepthMs, 0.0f);
    host.set (Field::facelessMultiRateSpread, 1.0f / 0.7f); // colour falls back to 0.7
    ChorusCoreMultiRate core;
    prepareCore (core, host);
    juce::AudioBuffer<float> silence (2, 48000);
    silence.clear();
    run (core, host, silence, 512, 5.0f);

    const float S = (float) core.getRingSize();
    for (int ch = 0; ch < 2; ++ch)
    {
        const float head1 = core.getVoice (ch, 0).readPosition;
        // The full-speed head sits on its target: the newest write minus 240.
        EXPECT_NEAR (head1, faceless::wrapInto ((float) core.getWriteIndex (ch) - 1.0f - 240.0f, S), 0.02f);
        EXPECT_NEAR (ringDistance (head1, core.getVoice (ch, 1).readPosition, S), 249.75f, 0.05f);
        EXPECT_NEAR (ringDistance (head1, core.getVoice (ch, 2).readPosition, S), 499.5f, 0.05f);
    }
}

TEST (MultiRateCore, SteadyInputComesOutAtUnityGain)
{
    // The head gains sum to one, whatever the speeds.
    for (float spread : { 0.0f, 1.0f })
    {
        EngineHost host;
        host.set (Field::facelessMultiRateSpread, spread);
        ChorusCoreMultiRate core;
        prepareCore (core, host);
        juce::AudioBuffer<float> dc (2, 48000);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (dc.getWritePointer (ch), 0.25f, 48000);
        run (core, host, dc, 256, 8.0f);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 24000; i < 48000; i += 97)
                ASSERT_NEAR (dc.getSample (ch, i), 0.25f, 1e-5f) << "spread " << spread << " sample " << i;
    }
}

TEST (MultiRateCore, TargetDelayIsClampedToTheCoreBounds)
{
    // Spread 0 and depth 0: every head settles on the target, and an impulse
    // comes out target + 1 samples later (the head reads before the newest
    // write is counted).
    struct Case { float centreMs; int delay; };
    const Case cases[] = { { 0.0f, 3 }, { 1.0f, 49 }, { 200.0f, 5283 } };
    for (const auto& c : cases)
    {
        EngineHost host;
        host.set (Field::facelessMultiRateSpread, 0.0f);
        host.set (Field::facelessMultiRateDepthMs, 0.0f);
        ChorusCoreMultiRate core;
        prepareCore (core, host);
        juce::AudioBuffer<float> settle (2, 48000);
        settle.clear();
        run (core, host, settle, 512, c.centreMs);
        auto impulse = makeImpulse (2, 8192, 100);
        run (core, host, impulse, 512, c.centreMs);
        // Float positions settle within a few hundredths of a sample.
        EXPECT_NEAR (impulse.getSample (0, 100 + c.delay), 1.0f, 0.03f) << c.centreMs;
        EXPECT_NEAR (impulse.getSample (1, 100 + c.delay), 1.0f, 0.03f) << c.centreMs;
    }
}

TEST (MultiRateCore, NegativeRateTurnsThePhasesBackwards)
{
    EngineHost host;
    host.set (Field::facelessMultiRateRateHz, -1.0f);
    ChorusCoreMultiRate core;
    prepareCore (core, host);
    juce::AudioBuffer<float> silence (2, 12000);
    silence.clear();
    run (core, host, silence, 500, 8.0f);
    // A quarter second at -1 Hz: a quarter turn back from the start.
    EXPECT_NEAR (core.getVoice (0, 0).lfoPhase, -juce::MathConstants<double>::halfPi, 1e-6);
    EXPECT_NEAR (core.getVoice (0, 1).lfoPhase, juce::MathConstants<double>::twoPi / 3.0 - 1.07 * juce::MathConstants<double>::halfPi, 1e-6);
}

TEST (MultiRateCore, EachChannelFollowsItsOwnPhasesWhenTheyPartWays)
{
    // A mono block moves channel 0's phases alone; from then on the two
    // channels' sines differ, and each channel must come out as a mono core
    // with its history would give it.
    EngineHost host;
    ChorusCoreMultiRate stereo, first, second;
    prepareCore (stereo, host);
    prepareCore (first, host);
    prepareCore (second, host);

    const auto x = makeSine (1, 3000, 220.0, 48000.0);
    const auto y = makeSine (1, 2000, 330.0, 48000.0, 0.3f);

    juce::AudioBuffer<float> lead (1, 1000), both (2, 2000), firstRef (1, 3000), secondRef (1, 2000);
    lead.copyFrom (0, 0, x, 0, 0, 1000);
    both.copyFrom (0, 0, x, 0, 1000, 2000);
    both.copyFrom (1, 0, y, 0, 0, 2000);
    firstRef.copyFrom (0, 0, x, 0, 0, 3000);
    secondRef.copyFrom (0, 0, y, 0, 0, 2000);

    run (stereo, host, lead, 1000, 6.0f);
    run (stereo, host, both, 500, 6.0f);
    run (first, host, firstRef, 1000, 6.0f);
    run (second, host, secondRef, 500, 6.0f);

    for (int i = 0; i < 2000; ++i)
    {
        ASSERT_EQ (both.getSample (0, i), firstRef.getSample (0, 1000 + i)) << i;
        ASSERT_EQ (both.getSample (1, i), secondRef.getSample (0, i)) << i;
    }
    EXPECT_NE (stereo.getVoice (0, 0).lfoPhase, stereo.getVoice (1, 0).lfoPhase);
}
