// The default cores inside the engine: every switch between two default
// slots (NQ and HQ of all five engines) is free of clicks, and each slot
// runs clean and allocation-free through the whole wet path.

#include "DSP/DspTestKit.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;

void selectSlot (dsptest::EngineRenderer& r, int slot)
{
    r.setEngine (slot / 2, (slot % 2) == 1);
}

dsptest::EngineRenderer makeRenderer()
{
    dsptest::EngineRenderer r (sampleRate, 64);
    r.params.mix = 1.0f;     // wet only: the core switch is all there is to hear
    r.params.depth = 0.6f;
    r.params.rate = 0.8f;
    r.params.color = 0.5f;
    r.applyParams();
    return r;
}

const char* slotName (int slot)
{
    static const char* names[] { "Green NQ", "Green HQ", "Blue NQ", "Blue HQ", "Red NQ", "Red HQ",
                                 "Purple NQ", "Purple HQ", "Black NQ", "Black HQ" };
    return names[slot];
}
} // namespace

TEST (DefaultCoresInEngine, SwitchingBetweenAnyTwoDefaultSlotsDoesNotClick)
{
    const int steady = (int) (0.4 * sampleRate);      // lets every core fill its line
    const int switchSpan = (int) (0.3 * sampleRate);  // longest fade class is 180 ms
    const int total = steady + 2 * switchSpan + steady / 2;
    const auto input = dsptest::sine (sampleRate, 110.0, total, 0.4f);

    for (int from = 0; from < 10; ++from)
        for (int to = 0; to < 10; ++to)
        {
            if (from == to)
                continue;
            SCOPED_TRACE (std::string (slotName (from)) + " -> " + slotName (to));
            auto r = makeRenderer();
            selectSlot (r, from);
            r.settle();
            const int switchAt = steady;
            auto out = r.render (input, [&] (int, int start, ChorusDspEngine&)
            {
                if (start == switchAt)
                    selectSlot (r, to);
            });
            ASSERT_EQ (r.engine().getSwitcher().getActiveCoreId(), to);
            EXPECT_TRUE (dsptest::allFinite (out));
            EXPECT_EQ (r.lastAllocations(), 0);
            EXPECT_EQ (r.lastLocks(), 0);

            // The switch window against the louder of the steady stretches
            // before and after it. Two differently delayed sines crossfaded
            // may add up to sqrt 2 of either, so a step up to 1.5 times the
            // steady one is no click. The crossfade law ends with about 0.4 %
            // of the old core still in, dropped at the next sample: a kink
            // far below a click, so curvature gets a looser bound.
            const int eventEnd = switchAt + switchSpan;
            double steadyStep = 0, eventStep = 0, steadyCurve = 0, eventCurve = 0;
            for (int ch = 0; ch < 2; ++ch)
            {
                steadyStep = std::max ({ steadyStep, dsptest::maxAbsStep (out, ch, steady / 2, switchAt),
                                         dsptest::maxAbsStep (out, ch, eventEnd + switchSpan / 2, total) });
                steadyCurve = std::max ({ steadyCurve, dsptest::maxAbsSecondDifference (out, ch, steady / 2, switchAt),
                                          dsptest::maxAbsSecondDifference (out, ch, eventEnd + switchSpan / 2, total) });
                eventStep = std::max (eventStep, dsptest::maxAbsStep (out, ch, switchAt, eventEnd));
                eventCurve = std::max (eventCurve, dsptest::maxAbsSecondDifference (out, ch, switchAt, eventEnd));
            }
            EXPECT_LT (eventStep, 1.5 * steadyStep);
            EXPECT_LT (eventCurve, 15.0 * steadyCurve);
        }
}

TEST (DefaultCoresInEngine, EachSlotRunsCleanThroughTheWetPath)
{
    for (int slot = 0; slot < 10; ++slot)
    {
        SCOPED_TRACE (slotName (slot));
        auto r = makeRenderer();
        selectSlot (r, slot);
        r.settle();
        auto loud = r.render (dsptest::noise ((int) sampleRate / 2, 1.0f, 2, (uint32_t) slot + 1));
        EXPECT_TRUE (dsptest::allFinite (loud));
        EXPECT_GT (dsptest::rms (loud, 0), 0.05);
        EXPECT_EQ (r.lastAllocations(), 0);
        EXPECT_EQ (r.lastLocks(), 0);

        auto quiet = r.renderSilence ((int) sampleRate);
        bool clean = true;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < quiet.getNumSamples(); ++i)
            {
                const float v = quiet.getSample (ch, i);
                clean = clean && std::isfinite (v) && std::fpclassify (v) != FP_SUBNORMAL;
            }
        EXPECT_TRUE (clean);
        EXPECT_LT (dsptest::peak (quiet, 0, (int) (0.5 * sampleRate)), 1.0e-5);
    }
}
