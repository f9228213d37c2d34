#include "FacelessTestUtil.h"
#include "DSP/Cores/ChorusCoreFlangeHybrid.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace facelesstest;

TEST (FlangeHybridCore, LoopFilterCoefficientFollowsTheColourCutoff)
{
    EngineHost host;
    host.set (Field::facelessFlangeLpCutoffMax, 4200.0f);
    host.set (Field::facelessFlangeLpCutoffMin, 1400.0f);
    ChorusCoreFlangeHybrid core;
    prepareCore (core, host);
    EXPECT_FLOAT_EQ (core.getLoopCoefficient(), ChorusCoreFlangeHybrid::loopCoefficient (4200.0f, 48000.0));

    // Without a colour buffer the colour is 0.5: half-way, 2800 Hz; the
    // cutoff never goes below 20 Hz.
    struct Case { float maxHz, minHz, actingHz; };
    const Case cases[] = { { 4200.0f, 1400.0f, 2800.0f }, { 10.0f, 10.0f, 20.0f }, { 0.0f, 0.0f, 20.0f } };
    for (const auto& c : cases)
    {
        host.set (Field::facelessFlangeLpCutoffMax, c.maxHz);
        host.set (Field::facelessFlangeLpCutoffMin, c.minHz);
        auto buffer = makeNoise (2, 64);
        run (core, host, buffer, 64, 5.0f);
        const float expected = 1.0f - std::exp (-juce::MathConstants<float>::twoPi * c.actingHz / 48000.0f);
        EXPECT_FLOAT_EQ (core.getLoopCoefficient(), expected) << c.maxHz;
    }
}

TEST (FlangeHybridCore, OtherChannelsAreSweptAQuarterTurnAhead)
{
    // Rate 0 holds the phase at 0: channel 0 reads at the centre, channels
    // 1 and 2 at centre + depth (sin(pi/2) = 1).
    EngineHost host (48000.0, 3);
    host.set (Field::facelessFlangeRateHz, 0.0f);
    host.set (Field::facelessFlangeModDepthMs, 2.0f);
    host.set (Field::facelessFlangeFeedbackBase, 0.0f);
    host.set (Field::facelessFlangeFeedbackMax, 0.0f);
    ChorusCoreFlangeHybrid core;
    prepareCore (core, host);

    auto impulse = makeImpulse (3, 1024, 10, 0.5f);
    run (core, host, impulse, 64, 5.0f);
    const float written = std::tanh (0.5f);
    EXPECT_NEAR (impulse.getSample (0, 10 + 240), written, 1e-5f);
    EXPECT_NEAR (impulse.getSample (1, 10 + 240 + 96), written, 1e-5f);
    EXPECT_NEAR (impulse.getSample (2, 10 + 240 + 96), written, 1e-5f);
}

TEST (FlangeHybridCore, StrongFeedbackDoesNotRunAway)
{
    // Tuning beyond the allowed feedback is held by the engine; the tanh in
    // the loop bounds every written sample in any case.
    EngineHost host;
    host.set (Field::facelessFlangeFeedbackBase, 5.0f);
    host.set (Field::facelessFlangeFeedbackMax, 10.0f);
    ChorusCoreFlangeHybrid core;
    prepareCore (core, host);
    auto buffer = makeNoise (2, 96000, 1.0f);
    run (core, host, buffer, 256, 2.0f);
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_LT (buffer.getMagnitude (ch, 0, 96000), 1.5f);
        EXPECT_GT (buffer.getRMSLevel (ch, 48000, 48000), 0.1f);
    }
}

TEST (FlangeHybridCore, ChannelsRunTogetherRenderWhatAChannelAloneRenders)
{
    // The first two channels run side by side (reads a stretch ahead, the
    // tanh four at a time), a third one on its own; given channel 1's input
    // and sweep, the third must render channel 1's bits. Delays that hug the
    // shortest read (stretches of one and two samples), short and long ones,
    // strong feedback, odd block sizes.
    struct Case { const char* name; float centreMs, depthMs, rateHz; int block; };
    const Case cases[] = {
        { "at the shortest delay", 0.01f, 0.02f, 3.0f, 61 },
        { "near the shortest delay", 0.08f, 0.05f, 7.0f, 37 },
        { "short", 1.0f, 0.8f, 1.5f, 256 },
        { "long", 8.0f, 8.0f, -2.0f, 500 },
    };
    for (const auto& c : cases)
    {
        EngineHost host (48000.0, 3);
        host.set (Field::facelessFlangeRateHz, c.rateHz);
        host.set (Field::facelessFlangeModDepthMs, c.depthMs);
        host.set (Field::facelessFlangeFeedbackBase, 0.9f);
        host.set (Field::facelessFlangeFeedbackMax, 0.95f);
        ChorusCoreFlangeHybrid core;
        prepareCore (core, host);

        auto buffer = makeNoise (3, 24000, 0.8f, 23);
        buffer.copyFrom (2, 0, buffer, 1, 0, 24000);
        const auto counts = run (core, host, buffer, c.block, c.centreMs);
        EXPECT_EQ (counts.allocations + counts.locks, 0) << c.name;
        EXPECT_GT (buffer.getRMSLevel (1, 0, 24000), 0.05f) << c.name;
        for (int i = 0; i < 24000; ++i)
            ASSERT_EQ (buffer.getSample (1, i), buffer.getSample (2, i)) << c.name << ", sample " << i;
    }
}
