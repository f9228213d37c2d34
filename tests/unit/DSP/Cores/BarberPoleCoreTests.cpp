#include "FacelessTestUtil.h"
#include "DSP/Cores/ChorusCoreBarberPole.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace facelesstest;

namespace
{
/** A barber pole frozen at ramp position 0 (rate 0): both taps read one
    fixed delay, so the impulse response shows delay and feedback directly. */
struct FrozenBarberPole
{
    FrozenBarberPole (float baseMs, float feedback)
    {
        host.set (Field::facelessBarberRateHz, 0.0f);
        host.set (Field::facelessBarberDepthMs, 0.0f);
        host.set (Field::facelessBarberBaseDelayMs, baseMs);
        host.set (Field::facelessBarberFeedback, feedback);
        prepareCore (core, host);
    }

    EngineHost host;
    ChorusCoreBarberPole core;
};
} // namespace

TEST (BarberPoleCore, BaseDelayTakesFourPercentOfTheCentreUpToFiveMs)
{
    struct Case { float centreMs, baseMs; int delay; };
    const Case cases[] = {
        { 100.0f, 0.0f, 192 },  // 4 ms
        { 200.0f, 0.0f, 240 },  // saturates at 5 ms
        { 50.0f, 2.0f, 192 },   // 2 ms + 2 ms
        { 0.0f, 0.0f, 2 },      // held at the minimum delay
    };
    for (const auto& c : cases)
    {
        FrozenBarberPole b (c.baseMs, 0.0f);
        auto impulse = makeImpulse (2, 1024, 0);
        run (b.core, b.host, impulse, 64, c.centreMs);
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_NEAR (impulse.getSample (ch, c.delay), 1.0f, 1e-6f) << c.centreMs << " ms";
            EXPECT_NEAR (impulse.getMagnitude (ch, 0, 1024), 1.0f, 1e-6f);
        }
    }
}

TEST (BarberPoleCore, FeedbackIsHeldWithinItsCeiling)
{
    // Each tap's last output returns into its line, so the echoes come one
    // sample later than the delay: 240, 481, 722.
    struct Case { float tuning, acting; };
    const Case cases[] = { { 1.2f, 0.95f }, { -0.3f, 0.0f }, { 0.5f, 0.5f } };
    for (const auto& c : cases)
    {
        FrozenBarberPole b (5.0f, c.tuning);
        auto impulse = makeImpulse (2, 2048, 0);
        run (b.core, b.host, impulse, 64, 0.0f);
        EXPECT_NEAR (impulse.getSample (0, 240), 1.0f, 1e-6f);
        EXPECT_NEAR (impulse.getSample (0, 481), c.acting, 1e-6f) << c.tuning;
        EXPECT_NEAR (impulse.getSample (0, 722), c.acting * c.acting, 1e-6f) << c.tuning;
    }
}

TEST (BarberPoleCore, TapGainsAreSilentAtTheirOwnWrap)
{
    EXPECT_EQ (ChorusCoreBarberPole::tapGain (0.0), 0.0f);
    EXPECT_NEAR (ChorusCoreBarberPole::tapGain (0.5), 1.0f, 1e-7f);
    EXPECT_NEAR (ChorusCoreBarberPole::tapGain (0.999999), 0.0f, 1e-6f);
    for (double t : { 0.1, 0.3, 0.77 })
        EXPECT_NEAR (ChorusCoreBarberPole::tapGain (t) + ChorusCoreBarberPole::tapGain (std::fmod (t + 0.5, 1.0)), 1.0f, 1e-6f);
}

TEST (BarberPoleCore, RampWrapsAreNotHeard)
{
    // A 2 Hz sweep over +-3.5 ms wraps tap A every 24000 samples and tap B
    // half-way between. A 440 Hz tone through two slowly cross-faded delays
    // has a tiny third difference everywhere; a delay jump heard at the wrap
    // would stand out by orders of magnitude.
    for (float feedback : { 0.0f, 0.22f, 0.9f })
    {
        SCOPED_TRACE (feedback);
        EngineHost host;
        host.set (Field::facelessBarberRateHz, 2.0f);
        host.set (Field::facelessBarberDepthMs, 3.5f);
        host.set (Field::facelessBarberBaseDelayMs, 2.0f);
        host.set (Field::facelessBarberFeedback, feedback);
        host.set (Field::facelessBarberStereoOffset, 0.25f);
        ChorusCoreBarberPole core;
        prepareCore (core, host);

        auto buffer = makeSine (2, 96000, 440.0, 48000.0, 0.5f);
        run (core, host, buffer, 64, 8.0f);

        // Largest third difference of the input tone: 0.5 x (2 pi 440 / 48000)^3.
        const double toneBound = 0.5 * std::pow (juce::MathConstants<double>::twoPi * 440.0 / 48000.0, 3.0);
        const double loopGain = 1.0 / (1.0 - feedback);
        for (int ch = 0; ch < 2; ++ch)
        {
            double worst = 0.0;
            for (int i = 4800; i < 96000; ++i)
            {
                const double d3 = (double) buffer.getSample (ch, i) - 3.0 * buffer.getSample (ch, i - 1)
                                  + 3.0 * buffer.getSample (ch, i - 2) - buffer.getSample (ch, i - 3);
                worst = std::max (worst, std::abs (d3));
            }
            EXPECT_LT (worst, 1.5 * toneBound * loopGain) << "channel " << ch;
        }
    }
}

TEST (BarberPoleCore, HalfCycleStereoOffsetSwapsTheTapRoles)
{
    // Offset 0.5: channel 1's first ramp runs with channel 0's second-ramp
    // timing and vice versa, so identical inputs give identical outputs;
    // any other offset makes them differ.
    for (float offset : { 0.5f, 0.25f })
    {
        EngineHost host;
        host.set (Field::facelessBarberRateHz, 0.7f);
        host.set (Field::facelessBarberStereoOffset, offset);
        ChorusCoreBarberPole core;
        prepareCore (core, host);
        auto buffer = makeNoise (1, 48000);
        buffer.setSize (2, 48000, true);
        buffer.copyFrom (1, 0, buffer, 0, 0, 48000);
        run (core, host, buffer, 100, 8.0f);

        float diff = 0.0f;
        for (int i = 0; i < 48000; ++i)
            diff = std::max (diff, std::abs (buffer.getSample (0, i) - buffer.getSample (1, i)));
        if (offset == 0.5f)
            EXPECT_LT (diff, 1e-4f);
        else
            EXPECT_GT (diff, 0.05f);
    }
}

TEST (BarberPoleCore, RateSignChoosesTheSweepDirection)
{
    // Without a colour buffer the direction is +1; a negative rate sweeps
    // the other way.
    struct Case { float rateHz; double phase; };
    const Case cases[] = { { 2.0f, 0.25 }, { -2.0f, 0.75 }, { 0.0f, 0.0 } };
    for (const auto& c : cases)
    {
        EngineHost host;
        host.set (Field::facelessBarberRateHz, c.rateHz);
        ChorusCoreBarberPole core;
        prepareCore (core, host);
        juce::AudioBuffer<float> silence (2, 6000);
        silence.clear();
        run (core, host, silence, 64, 8.0f);
        EXPECT_NEAR (core.getPhase (0), c.phase, 1e-9) << c.rateHz;
        EXPECT_NEAR (core.getPhase (1), c.phase, 1e-9) << c.rateHz; // stored without the offset
    }
}
