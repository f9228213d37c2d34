// Core switching: lengths per fade class, deferral, cancel and restart,
// clicks, dry/wet alignment across latency changes, and the audio-thread rules.

#include "DspTestKit.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace dsptest;

namespace
{
std::unique_ptr<EngineRenderer> rendererOn (int coreId, double sr = 48000.0, float mix = 0.5f, int block = 64)
{
    auto r = std::make_unique<EngineRenderer> (sr, block);
    r->params.mix = mix;
    r->applyParams();
    r->selectModularCore (coreId);
    r->settle (1.0);
    return r;
}

struct SwitchTimes
{
    int promotedAt = -1;  // first sample of the first crossfade sub-block
    int finishedAt = -1;  // first sample after the crossfade
};

/** Requests `to` before the first block and records when the pre-roll and
    the crossfade end. */
SwitchTimes runSwitch (EngineRenderer& r, int to, int maxSamples)
{
    SwitchTimes t;
    r.renderSilence (maxSamples, [&] (int, int start, ChorusDspEngine& e)
    {
        if (start == 0)
        {
            std::array<uint8_t, 10> ids;
            ids.fill ((uint8_t) to);
            e.setCoreAssignments (ids.data());
            return;
        }
        if (t.promotedAt < 0 && e.getSwitcher().isCrossfadeActive())
            t.promotedAt = start;
        if (t.promotedAt >= 0 && t.finishedAt < 0 && ! e.getSwitcher().isCrossfadeActive() && ! e.getSwitcher().hasPendingCore())
            t.finishedAt = start;
    });
    return t;
}
} // namespace

TEST (DspSwitch, LengthsPerFadeClassAndSampleRate)
{
    struct Case { double sr; int from, to; int preRoll, crossfade; };
    const Case cases[] = {
        { 48000.0, 0, 8, 1152, 768 },    // class 1, 40 ms
        { 48000.0, 2, 7, 2304, 1536 },   // class 2, 80 ms
        { 48000.0, 3, 8, 4032, 2688 },   // classes 3 and 1: 140 ms
        { 48000.0, 0, 4, 5184, 3456 },   // class 4, 180 ms
        { 48000.0, 1, 16, 5184, 3456 },
        { 44100.0, 0, 8, 1058, 706 },
        { 44100.0, 0, 16, 4763, 3175 },
        { 96000.0, 0, 1, 2304, 1536 },
        { 96000.0, 2, 4, 10368, 6912 },
    };
    for (const auto& c : cases)
    {
        auto r = rendererOn (c.from, c.sr);
        ASSERT_EQ (r->engine().getSwitcher().getActiveCoreId(), c.from);
        std::array<uint8_t, 10> ids;
        ids.fill ((uint8_t) c.to);
        r->engine().setCoreAssignments (ids.data());
        EXPECT_EQ (r->engine().getSwitcher().getPreRollLength(), c.preRoll) << c.sr << " " << c.from << "->" << c.to;
        EXPECT_EQ (r->engine().getSwitcher().getCrossfadeSamples(), c.crossfade) << c.sr << " " << c.from << "->" << c.to;

        // One-sample host blocks show every sample: the hook starts the
        // switch before sample 0, and the pre-roll and the crossfade each
        // last exactly their length.
        auto fresh = rendererOn (c.from, c.sr, 0.5f, 1);
        const auto t = runSwitch (*fresh, c.to, (int) c.sr);
        EXPECT_EQ (t.promotedAt, c.preRoll) << c.sr << " " << c.from << "->" << c.to;
        EXPECT_EQ (t.finishedAt - t.promotedAt, c.crossfade) << c.sr;
        EXPECT_EQ (fresh->engine().getSwitcher().getActiveCoreId(), c.to);
    }
}

TEST (DspSwitch, BeforePrepareTakesEffectAtOnce)
{
    ChorusDspEngine e;
    std::array<uint8_t, 10> ids;
    ids.fill (2);
    e.setCoreAssignments (ids.data());
    e.setModularCoresEnabled (true);
    EXPECT_EQ (e.getSwitcher().getActiveCoreId(), 2);
    EXPECT_FALSE (e.getSwitcher().hasPendingCore());
    EXPECT_FALSE (e.getSwitcher().isCrossfadeActive());
    EXPECT_EQ (e.getSwitcher().getActiveCore(), e.getSwitcher().getModularCore (0, 0, 2));
}

TEST (DspSwitch, ModularDefaultsStillSwitchAndOutOfRangeAssignmentFallsBack)
{
    auto r = rendererOn (0);
    r->setModular (false);
    r->settle();
    ASSERT_EQ (r->engine().getSwitcher().getActiveCore(), r->engine().getSwitcher().getDefaultCore (0));

    r->setCoreAssignments ({ 0, 1, 2, 200, 4, 5, 6, 7, 8, 9 });
    r->setModular (true);
    EXPECT_TRUE (r->engine().getSwitcher().hasPendingCore()); // the modular id-0 instance is another object
    r->settle();
    EXPECT_EQ (r->engine().getSwitcher().getActiveCore(), r->engine().getSwitcher().getModularCore (0, 0, 0));

    r->setEngine (1, true);
    r->settle();
    EXPECT_EQ (r->engine().getSwitcher().getActiveCoreId(), 3);
    EXPECT_EQ (r->engine().getSwitcher().getActiveCore(), r->engine().getSwitcher().getModularCore (1, 1, 3));
}

TEST (DspSwitch, RepeatRequestKeepsPreRollAndThirdCoreRestartsIt)
{
    auto r = rendererOn (0);
    auto& e = r->engine();
    r->selectModularCore (1);
    r->renderSilence (256);
    const int remaining = e.getSwitcher().getPreRollRemaining();
    EXPECT_EQ (remaining, 1152 - 256);

    r->selectModularCore (1); // the pending core again
    EXPECT_EQ (e.getSwitcher().getPreRollRemaining(), remaining);

    r->selectModularCore (4); // a third core: restart with class-4 lengths
    EXPECT_EQ (e.getSwitcher().getPendingCoreId(), 4);
    EXPECT_EQ (e.getSwitcher().getPreRollRemaining(), 5184);
    EXPECT_EQ (e.getSwitcher().getActiveCoreId(), 0);
}

TEST (DspSwitch, CancelReturnsToActiveAndRestoresLatency)
{
    auto r = rendererOn (0);
    auto& e = r->engine();
    r->selectModularCore (16);
    EXPECT_EQ (e.getSwitcher().getWetLatencySamples(), 1024);
    EXPECT_EQ (e.getSwitcher().getDryLatencySamples(), 0); // the audible core has none yet
    r->renderSilence (640);
    r->selectModularCore (0);
    EXPECT_FALSE (e.getSwitcher().hasPendingCore());
    EXPECT_EQ (e.getSwitcher().getWetLatencySamples(), 0);
    EXPECT_EQ (e.getSwitcher().getActiveCoreId(), 0);
    r->renderSilence (6000);
    EXPECT_FALSE (e.getSwitcher().isCrossfadeActive());
    EXPECT_EQ (e.getSwitcher().getDryLatencySamples(), 0);
}

TEST (DspSwitch, OnlyTheNewestRequestDuringACrossfadeSurvives)
{
    auto r = rendererOn (0);
    auto& e = r->engine();
    r->selectModularCore (1);
    while (! e.getSwitcher().isCrossfadeActive())
        r->renderSilence (64);

    r->selectModularCore (2);
    EXPECT_TRUE (e.getSwitcher().hasDeferredRequest());
    EXPECT_FALSE (e.getSwitcher().hasPendingCore());
    r->selectModularCore (6);
    EXPECT_TRUE (e.getSwitcher().hasDeferredRequest());
    EXPECT_EQ (e.getSwitcher().getActiveCoreId(), 1);

    while (e.getSwitcher().isCrossfadeActive())
        r->renderSilence (64);
    r->renderSilence (64);
    EXPECT_EQ (e.getSwitcher().getPendingCoreId(), 6);
    EXPECT_TRUE (e.getSwitcher().hasPendingCore());
    r->settle();
    EXPECT_EQ (e.getSwitcher().getActiveCoreId(), 6);

    // A request for the active core during a crossfade clears the deferred one.
    r->selectModularCore (2);
    while (! e.getSwitcher().isCrossfadeActive())
        r->renderSilence (64);
    r->selectModularCore (0);
    EXPECT_TRUE (e.getSwitcher().hasDeferredRequest());
    r->selectModularCore (2);
    EXPECT_FALSE (e.getSwitcher().hasDeferredRequest());
    r->settle();
    EXPECT_EQ (e.getSwitcher().getActiveCoreId(), 2);
}

TEST (DspSwitch, NoClickBetweenInterpolatingCores)
{
    const int cores[] = { 0, 1, 2 };
    for (float mix : { 1.0f, 0.5f })
        for (int from : cores)
            for (int to : cores)
            {
                if (from == to)
                    continue;
                auto r = rendererOn (from, 48000.0, mix);
                r->params.depth = 0.6f;
                r->params.rate = 1.0f;
                r->applyParams();
                r->settle (0.2);

                const int switchAt = 48000;
                const auto in = sine (48000.0, 440.0, 48000 + 24000, 0.3f);
                const auto out = r->render (in, [&] (int, int start, ChorusDspEngine& e)
                {
                    if (start == switchAt)
                    {
                        std::array<uint8_t, 10> ids;
                        ids.fill ((uint8_t) to);
                        e.setCoreAssignments (ids.data());
                    }
                });
                EXPECT_EQ (r->engine().getSwitcher().getActiveCoreId(), to);
                const auto report = detectClick (out, switchAt, switchAt + 12000, 0, switchAt, 2.0);
                EXPECT_FALSE (report.click) << from << "->" << to << " mix " << mix << " ratio " << report.ratio;
            }
}

//==============================================================================
// Dry/wet alignment when the wet latency changes (phase vocoder, id 16).

namespace
{
struct DryTrace
{
    Buffer dry;       // output at mix 0.5 minus output at mix 1: the dry part alone
    Buffer input;
};

/** Renders the same input through two engines (mix 0.5 and 1) with the same
    switch schedule; the first less the second at the mix law's wet gain is
    the dry signal at its dry gain, which is taken off again. */
DryTrace traceDry (const std::vector<std::pair<int, int>>& schedule, int total, int startCore)
{
    auto a = rendererOn (startCore, 48000.0, 0.5f);
    auto b = rendererOn (startCore, 48000.0, 1.0f);
    DryTrace t;
    t.input = noise (total, 0.2f);
    auto hook = [&] (int, int start, ChorusDspEngine& e)
    {
        for (auto [at, core] : schedule)
            if (start == at)
            {
                std::array<uint8_t, 10> ids;
                ids.fill ((uint8_t) core);
                e.setCoreAssignments (ids.data());
            }
    };
    const auto outA = a->render (t.input, hook);
    const auto outB = b->render (t.input, hook);
    const auto half = mixLawGains (0.5f);
    t.dry = outA;
    for (int ch = 0; ch < 2; ++ch)
        t.dry.addFrom (ch, 0, outB, ch, 0, total, -half.wet);
    t.dry.applyGain (1.0f / half.dry);
    return t;
}

double minWindowLevelDb (const Buffer& b, int start, int end, int window)
{
    double m = 1000.0;
    for (int s = start; s + window <= end; s += window / 2)
        m = std::min (m, rmsDb (b, 0, s, s + window));
    return m;
}
} // namespace

TEST (DspSwitch, DryStaysAlignedAndContinuousAcrossLatencyChange)
{
    const int toPv = 24000, back = 72000, total = 120000;
    const auto t = traceDry ({ { toPv, 16 }, { back, 0 } }, total, 0);

    // Before: no latency; between the switches: 1024 samples; after: none.
    auto lagOf = [&] (int start)
    {
        return estimateDelay (slice (t.input, start, 4096), 0, slice (t.dry, start, 4096 + 1200), 0, 1200);
    };
    EXPECT_EQ (lagOf (8000), 0);
    EXPECT_EQ (lagOf (toPv + 1200), 0);   // pre-roll: the old core is still audible
    EXPECT_EQ (lagOf (toPv + 12000), 1024);
    EXPECT_EQ (lagOf (back + 1200), 1024);
    EXPECT_EQ (lagOf (back + 12000), 0);

    // The dry part never drops out (no cleared line): every 256-sample window
    // stays within 1.5 dB of its steady level.
    const double steady = rmsDb (t.dry, 0, 4000, toPv);
    EXPECT_GT (minWindowLevelDb (t.dry, 4000, total, 256), steady - 1.5);
}

TEST (DspSwitch, DryIsUntouchedBySwitchesWithoutLatencyChange)
{
    const int total = 48000;
    const auto withSwitches = traceDry ({ { 4800, 1 }, { 20000, 2 } }, total, 0);
    const auto without = traceDry ({}, total, 0);
    EXPECT_LT (maxAbsDifference (withSwitches.dry, 0, without.dry, 0), 1e-5);
    EXPECT_LT (maxAbsDifference (withSwitches.dry, 1, without.dry, 1), 1e-5);
}

TEST (DspSwitch, MixZeroHasNoStepWhenLatencyChanges)
{
    auto r = rendererOn (0, 48000.0, 0.0f);
    const int switchAt = 24000, total = 72000;
    const auto in = sine (48000.0, 100.0, total, 0.5f);
    const auto out = r->render (in, [&] (int, int start, ChorusDspEngine& e)
    {
        if (start == switchAt)
        {
            std::array<uint8_t, 10> ids;
            ids.fill (16);
            e.setCoreAssignments (ids.data());
        }
    });
    EXPECT_EQ (r->engine().getSwitcher().getDryLatencySamples(), 1024);
    const auto report = detectClick (out, switchAt, switchAt + 12000, 0, switchAt, 1.5);
    EXPECT_FALSE (report.click) << report.ratio;
    // Before the promotion the output is the input itself, after the
    // crossfade the input 1024 samples later.
    double before = 0.0, err = 0.0;
    for (int i = switchAt; i < switchAt + 5000; ++i)
        before = std::max (before, (double) std::abs (out.getSample (0, i) - in.getSample (0, i)));
    EXPECT_LT (before, 1e-5);
    for (int i = switchAt + 12000; i < total; ++i)
        err = std::max (err, (double) std::abs (out.getSample (0, i) - in.getSample (0, i - 1024)));
    EXPECT_LT (err, 1e-5);
}

//==============================================================================
TEST (DspSwitch, NoAllocationsOrLocksAcrossSwitchesAndInternalsUpdates)
{
    auto r = rendererOn (0, 48000.0, 0.5f, 512);
    auto& e = r->engine();

    // Snapshots are made on the message thread, applied on the audio thread.
    std::vector<InternalsSnapshot> snapshots;
    for (float hpf : { 30.0f, 120.0f, 60.0f })
    {
        e.getTuning().getLive().set (EngineInternals::hpfCutoffHz, hpf);
        e.getTuning().getLive().set (EngineInternals::lpfCutoffHz, 20000.0f - hpf * 10.0f);
        e.getTuning().getLive().set (EngineInternals::preEmphasisFreqHz, 2000.0f + hpf);
        e.getTuning().getLive().set (EngineInternals::rateSmoothingMs, hpf);
        e.getTuning().getLive().set (EngineInternals::colorSmoothingMs, hpf);
        snapshots.push_back (e.getTuning().makeSnapshot());
    }

    // Every fade class, the latency change, a deferral, a cancel, engine and
    // quality changes, mix to 0 and back, all while parameters move.
    const std::vector<std::pair<int, int>> schedule = {
        { 0, 1 }, { 2, 2 }, { 3, 6 }, { 4, 16 }, { 5, 3 }, { 6, 4 }, { 7, 16 }, { 8, 0 }, { 9, 2 }, { 10, 7 },
    };

    // As the processor does: the setters run on the audio thread, and the
    // cores the assignments name are prepared before (here all of them).
    e.setRealtimeSettersOnly (true);
    for (int core = 0; core < 17; ++core)
    {
        std::array<uint8_t, 10> ids;
        ids.fill ((uint8_t) core);
        e.prepareAssignedCores (ids.data());
    }
    const int blocksPerStep = 40;
    const auto in = noise (512 * blocksPerStep * 12, 0.3f);
    r->render (in, [&] (int blockIndex, int, ChorusDspEngine& eng)
    {
        const int step = blockIndex / blocksPerStep, inStep = blockIndex % blocksPerStep;
        eng.setRate (0.5f + 0.1f * (float) (blockIndex % 7));
        eng.setColor ((float) (blockIndex % 10) / 10.0f);
        eng.setDepth ((float) (blockIndex % 5) / 5.0f);
        eng.setMix (step == 11 ? 0.0f : 0.5f);
        if (inStep == 0)
            for (auto [s, core] : schedule)
                if (s == step)
                {
                    std::array<uint8_t, 10> ids;
                    ids.fill ((uint8_t) core);
                    eng.setCoreAssignments (ids.data());
                }
        if (inStep == 3 && step < 10)
        {
            // requested mid-crossfade or mid-pre-roll: deferral and cancel
            std::array<uint8_t, 10> ids;
            ids.fill ((uint8_t) ((step * 3) % 17));
            eng.setCoreAssignments (ids.data());
        }
        if (inStep == 10)
            eng.getTuning().applySnapshot (snapshots[(size_t) (step % 3)]);
        if (step == 10 && inStep == 20)
        {
            eng.setModularCoresEnabled (false);
            eng.setEngineIndex (3);
            eng.setHqEnabled (true);
        }
    });
    EXPECT_EQ (r->lastAllocations(), 0);
    EXPECT_EQ (r->lastLocks(), 0);
}
