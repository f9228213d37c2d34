// Switching into and out of each faceless core through the whole engine:
// the pre-roll and crossfade must hide the change.

#include "DSP/DspTestKit.h"
#include "DSP/Cores/FacelessTuning.h"

#include <gtest/gtest.h>
#include <algorithm>

using namespace dsptest;

namespace
{
struct Edges
{
    double step = 0, curvature = 0;
};

Edges edgesOf (const Buffer& b, int start, int end)
{
    Edges e;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
    {
        e.step = std::max (e.step, maxAbsStep (b, ch, start, end));
        e.curvature = std::max (e.curvature, maxAbsSecondDifference (b, ch, start, end));
    }
    return e;
}

/** Renders a tone through `from`, switches to `to` at one second and
    compares the switch stretch with the steady output of both cores. */
void expectCleanSwitch (int from, int to, float mix)
{
    SCOPED_TRACE (testing::Message() << from << " -> " << to << " at mix " << mix);
    EngineRenderer r (48000.0, 64);
    r.params.mix = mix;
    r.params.depth = 0.5f;
    r.params.rate = 0.8f;
    r.applyParams();
    r.selectModularCore (from);
    r.settle (1.0);

    // As the processor does: the core an assignment will name is prepared
    // ahead, and the setters on the audio thread only switch.
    std::array<uint8_t, 10> next;
    next.fill ((uint8_t) to);
    r.engine().prepareAssignedCores (next.data());
    r.engine().setRealtimeSettersOnly (true);

    const int switchAt = 48000;
    const int total = switchAt + 48000;
    const auto in = sine (48000.0, 220.0, total, 0.3f);
    const auto out = r.render (in, [&] (int, int start, ChorusDspEngine& e)
    {
        if (start == switchAt)
        {
            std::array<uint8_t, 10> ids;
            ids.fill ((uint8_t) to);
            e.setCoreAssignments (ids.data());
        }
    });

    EXPECT_EQ (r.engine().getSwitcher().getActiveCoreId(), to);
    EXPECT_EQ (r.lastAllocations(), 0);
    EXPECT_EQ (r.lastLocks(), 0);
    ASSERT_TRUE (allFinite (out));

    // The longest switch (class 4, 180 ms) is over 8640 samples after the
    // request; the second steady stretch starts well after it.
    const auto before = edgesOf (out, 12000, switchAt);
    const auto after = edgesOf (out, switchAt + 24000, total);
    const auto during = edgesOf (out, switchAt, switchAt + 12000);
    const double steadyStep = std::max (before.step, after.step);
    const double steadyCurvature = std::max (before.curvature, after.curvature);
    // The wandering cores change their Doppler shift over time, and two
    // cores at their own wet gains sum under the crossfade to more than
    // either alone where they line up, so the steady stretches bound the
    // switch only within a factor; a click or a stepped delay shows up
    // several times larger.
    EXPECT_LT (during.step, 2.5 * steadyStep) << "steady " << steadyStep;
    EXPECT_LT (during.curvature, 2.5 * steadyCurvature) << "steady " << steadyCurvature;
}
} // namespace

TEST (FacelessSwitch, IntoAndOutOfEachFacelessCoreWithoutAClick)
{
    faceless::setProcessWideTestSeed (1234); // granular and stochastic repeat exactly
    for (int core = 10; core <= 16; ++core)
        for (float mix : { 1.0f, 0.5f })
        {
            expectCleanSwitch (0, core, mix);
            expectCleanSwitch (core, 0, mix);
        }
    faceless::setProcessWideTestSeed (0);
}

TEST (FacelessSwitch, BetweenFacelessCoresWithoutAClick)
{
    faceless::setProcessWideTestSeed (77);
    const std::pair<int, int> pairs[] = { { 10, 11 }, { 12, 13 }, { 14, 15 }, { 15, 16 }, { 16, 12 } };
    for (auto [from, to] : pairs)
        expectCleanSwitch (from, to, 1.0f);
    faceless::setProcessWideTestSeed (0);
}
