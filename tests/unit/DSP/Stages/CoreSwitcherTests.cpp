// The core switcher on its own, driven sub-block by sub-block as the engine
// drives it: pre-roll and promotion, deferral during a crossfade, what the
// audible core keeps, and the dry tap across a latency change.

#include "../../../../Source/DSP/Stages/CoreSwitcher.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace
{
constexpr double switcherRate = 48000.0;
constexpr int maxBlock = 256;

/** A prepared switcher, its fade-time mailbox and a tuning to keep. */
struct SwitcherRig
{
    SnapshotMailbox<InternalsSnapshot> fadeTimes;
    std::array<float, InternalsSnapshot::numValues> tuning {};
    CoreSwitcher switcher;

    explicit SwitcherRig (bool prepared = true)
    {
        if (prepared)
        {
            switcher.prepare ({ switcherRate, (juce::uint32) maxBlock, 2 }, TuningView());
            switcher.reset();
        }
    }

    /** Asks for modular core id on engine 0 NQ (every assignment = id). */
    bool requestCore (int id, HeldModulation held = makeHeld (1.0f))
    {
        std::array<uint8_t, CoreSwitcher::numSlots> ids;
        ids.fill ((uint8_t) id);
        switcher.prepareAssignedCores (ids.data(), TuningView());
        switcher.setCoreAssignments (ids.data());
        return switcher.request ({ 0, false, true }, { held, tuning.data() }, fadeTimes);
    }

    /** One sub-block of n samples; true when it promoted the pending core. */
    bool runSubBlock (int n)
    {
        if (const auto waiting = switcher.takeWaitingRequest())
            switcher.request (*waiting, { makeHeld (2.0f), tuning.data() }, fadeTimes);
        switcher.beginSubBlock (n);
        return switcher.endSubBlock (n);
    }

    static HeldModulation makeHeld (float rate)
    {
        HeldModulation h;
        h.saved = true;
        h.rate = rate;
        return h;
    }
};
} // namespace

TEST (CoreSwitcher, PromotesWhereThePreRollEndsThenCrossfadesItsLength)
{
    // Core 0 -> 8 is fade class 1: 40 ms, 60 % pre-roll and 40 % crossfade.
    SwitcherRig rig;
    EXPECT_EQ (rig.switcher.samplesToNextChange(), INT_MAX) << "no switch runs";
    ASSERT_TRUE (rig.requestCore (8));
    const int preRoll = rig.switcher.getPreRollLength();
    ASSERT_EQ (preRoll, 1152);
    ASSERT_EQ (rig.switcher.getCrossfadeSamples(), 768);

    // Uneven host-like sub-blocks, each cut where the switch changes as the
    // engine cuts them: promotion comes exactly at the pre-roll's end.
    const int sizes[] = { 100, 256, 37, 256, 256, 256, 47, 256 };
    int done = 0, promotedAfter = -1;
    for (int size : sizes)
    {
        const int n = std::min (size, rig.switcher.samplesToNextChange());
        const bool promoted = rig.runSubBlock (n);
        done += n;
        EXPECT_EQ (promoted, done == preRoll) << "after " << done;
        if (promoted)
        {
            promotedAfter = done;
            break;
        }
        EXPECT_EQ (rig.switcher.getActive().id, 0);
        EXPECT_EQ (rig.switcher.samplesToNextChange(), preRoll - done);
    }
    ASSERT_EQ (promotedAfter, 1152); // 100 + 256 + 37 + 256 + 256 + the 247 left of 256
    EXPECT_EQ (rig.switcher.getActive().id, 8);
    EXPECT_EQ (rig.switcher.getPrevious().id, 0);
    EXPECT_FALSE (rig.switcher.hasPendingCore());

    // The crossfade runs its 768 samples, then the old core is let go; both
    // cores have no latency, so the dry tap stays a single delay.
    EXPECT_TRUE (rig.switcher.isCrossfading());
    EXPECT_EQ (rig.switcher.dryTap().newWeights, nullptr);
    EXPECT_EQ (rig.switcher.samplesToNextChange(), 768);
    rig.runSubBlock (256);
    rig.runSubBlock (256);
    rig.runSubBlock (255);
    EXPECT_TRUE (rig.switcher.isCrossfading());
    EXPECT_EQ (rig.switcher.samplesToNextChange(), 1);
    rig.runSubBlock (1);
    EXPECT_FALSE (rig.switcher.isCrossfading());
    EXPECT_EQ (rig.switcher.getPrevious().core, nullptr);
    EXPECT_FALSE (rig.switcher.getKeptModulation().saved);
    EXPECT_EQ (rig.switcher.samplesToNextChange(), INT_MAX);
}

TEST (CoreSwitcher, ARequestDuringACrossfadeWaitsAndOnlyTheNewestRuns)
{
    SwitcherRig rig;
    rig.requestCore (6);
    while (! rig.runSubBlock (64)) {}
    ASSERT_TRUE (rig.switcher.isCrossfading());

    EXPECT_FALSE (rig.requestCore (2));
    EXPECT_FALSE (rig.requestCore (7));
    EXPECT_TRUE (rig.switcher.hasDeferredRequest());
    EXPECT_FALSE (rig.switcher.hasPendingCore());
    EXPECT_EQ (rig.switcher.getActive().id, 6);

    // Nothing is handed back while the crossfade runs.
    EXPECT_FALSE (rig.switcher.takeWaitingRequest().has_value());
    rig.switcher.beginSubBlock (64);
    rig.switcher.endSubBlock (64);

    int subBlocks = 0;
    while (rig.switcher.isCrossfading() && ++subBlocks < 100)
        rig.runSubBlock (64);
    ASSERT_FALSE (rig.switcher.isCrossfading());

    // The newest request is handed back; running it starts the pre-roll.
    const auto waiting = rig.switcher.takeWaitingRequest();
    ASSERT_TRUE (waiting.has_value());
    EXPECT_TRUE (waiting->modular);
    EXPECT_TRUE (rig.switcher.request (*waiting, { SwitcherRig::makeHeld (3.0f), rig.tuning.data() }, rig.fadeTimes));
    EXPECT_FALSE (rig.switcher.hasDeferredRequest());
    EXPECT_EQ (rig.switcher.getPending().id, 7);
    EXPECT_EQ (rig.switcher.getKeptModulation().rate, 3.0f);
}

TEST (CoreSwitcher, TheAudibleCoreKeepsWhatItHadAtTheFirstRequest)
{
    SwitcherRig rig;
    rig.tuning.fill (1.0f);
    rig.requestCore (6, SwitcherRig::makeHeld (0.25f));
    rig.runSubBlock (64);

    // A third core restarts the pre-roll but keeps the first request's state.
    rig.tuning.fill (9.0f);
    EXPECT_TRUE (rig.requestCore (4, SwitcherRig::makeHeld (5.0f)));
    EXPECT_EQ (rig.switcher.getPending().id, 4);
    EXPECT_EQ (rig.switcher.getPreRollRemaining(), 5184); // class 4: 180 ms
    EXPECT_EQ (rig.switcher.getKeptModulation().rate, 0.25f);
    EXPECT_EQ (rig.switcher.getKeptTuning()[0], 1.0f);

    // Asking for the audible core (engine 0's default) again cancels the
    // switch and what was kept.
    EXPECT_FALSE (rig.switcher.request ({ 0, false, false }, { SwitcherRig::makeHeld (7.0f), rig.tuning.data() }, rig.fadeTimes));
    EXPECT_FALSE (rig.switcher.hasPendingCore());
    EXPECT_FALSE (rig.switcher.getKeptModulation().saved);
    EXPECT_FALSE (rig.runSubBlock (maxBlock));
    EXPECT_EQ (rig.switcher.getActive().id, 0);
}

TEST (CoreSwitcher, TheDryTapMovesToTheNewLatencyOverTheCrossfade)
{
    // Core 16 delays its wet signal by 1024 samples; core 0 by none.
    SwitcherRig rig;
    rig.requestCore (16);
    EXPECT_EQ (rig.switcher.getWetLatencySamples(), 1024); // the host hears of it at once
    while (! rig.runSubBlock (maxBlock))
    {
        const auto tap = rig.switcher.dryTap();
        EXPECT_EQ (tap.delay, 0); // the audible core still has none
        EXPECT_EQ (tap.newWeights, nullptr);
    }

    float lastNew = -1.0f;
    while (rig.switcher.isCrossfading())
    {
        rig.switcher.beginSubBlock (maxBlock);
        const auto tap = rig.switcher.dryTap();
        ASSERT_NE (tap.newWeights, nullptr);
        EXPECT_EQ (tap.delay, 1024);
        EXPECT_EQ (tap.delayOld, 0);
        for (int i = 0; i < maxBlock; ++i)
        {
            // The new delay's weight rises, the old one's falls, with a shallow dip in their power sum.
            EXPECT_GE (tap.newWeights[i], lastNew);
            lastNew = tap.newWeights[i];
            const float power = tap.newWeights[i] * tap.newWeights[i] + tap.oldWeights[i] * tap.oldWeights[i];
            EXPECT_GT (power, 0.88f);
            EXPECT_LE (power, 1.0f + 1e-6f);
        }
        rig.switcher.endSubBlock (maxBlock);
    }
    EXPECT_NEAR (lastNew, 1.0f, 1e-3f);

    const auto tap = rig.switcher.dryTap();
    EXPECT_EQ (tap.delay, 1024);
    EXPECT_EQ (tap.newWeights, nullptr);
    EXPECT_EQ (rig.switcher.getDryLatencySamples(), 1024);

    // And back: the tap fades from 1024 to none.
    rig.requestCore (0);
    while (! rig.runSubBlock (maxBlock)) {}
    rig.switcher.beginSubBlock (maxBlock);
    const auto back = rig.switcher.dryTap();
    EXPECT_EQ (back.delay, 0);
    EXPECT_EQ (back.delayOld, 1024);
    EXPECT_NE (back.newWeights, nullptr);
}

TEST (CoreSwitcher, FadeTimesComeFromTheNewestSnapshotAndFallBackWhenUnusable)
{
    struct Case { float classOneMs; int preRoll, crossfade; };
    const Case cases[] = {
        { 10.0f, 288, 192 },
        { 0.0f, 1, 1 },                                       // never shorter than a sample
        { std::numeric_limits<float>::quiet_NaN(), 1152, 768 }, // the built-in 40 ms
        { -5.0f, 1152, 768 },
        { 1.0e9f, 288000, 192000 },                           // at most 10 s
    };
    for (const auto& c : cases)
    {
        SwitcherRig rig;
        InternalsSnapshot s;
        s.fadeMs[0] = c.classOneMs;
        rig.fadeTimes.publish (s);
        rig.requestCore (8);
        EXPECT_EQ (rig.switcher.getPreRollLength(), c.preRoll) << c.classOneMs;
        EXPECT_EQ (rig.switcher.getCrossfadeSamples(), c.crossfade) << c.classOneMs;
    }
}

TEST (CoreSwitcher, UnpreparedItSwitchesAtOnce)
{
    SwitcherRig rig (false);
    rig.requestCore (16);
    EXPECT_EQ (rig.switcher.getActive().id, 16);
    EXPECT_EQ (rig.switcher.getActiveCore(), rig.switcher.getModularCore (0, 0, 16));
    EXPECT_FALSE (rig.switcher.hasPendingCore());
    EXPECT_EQ (rig.switcher.getDryLatencySamples(), 1024);
    EXPECT_EQ (rig.switcher.dryTap().newWeights, nullptr);
}

//==============================================================================
// Which cores get buffers

namespace
{
int preparedModularCores (const CoreSwitcher& s)
{
    int n = 0;
    for (int e = 0; e < CoreSwitcher::numEngines; ++e)
        for (int q = 0; q < CoreSwitcher::numQualities; ++q)
            for (int id = 0; id < CoreSwitcher::numCoreIds; ++id)
                n += s.isModularCorePrepared (e, q, id) ? 1 : 0;
    return n;
}
} // namespace

TEST (CoreSwitcher, OnlyTheCoresASlotCanPlayArePreparedAndAnotherOnlyWhenAssigned)
{
    SwitcherRig rig;
    // The ten assigned modular cores (slot n runs core n) besides the defaults.
    EXPECT_EQ (preparedModularCores (rig.switcher), CoreSwitcher::numSlots);
    EXPECT_FALSE (rig.switcher.isModularCorePrepared (0, 0, 16));

    std::array<uint8_t, CoreSwitcher::numSlots> ids { 16, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    EXPECT_FALSE (rig.switcher.areAssignedCoresPrepared (ids.data()));

    // Assigned but not prepared: the slot's default core plays, nothing is built.
    rig.switcher.setCoreAssignments (ids.data());
    rig.switcher.request ({ 0, false, true }, { SwitcherRig::makeHeld (1.0f), rig.tuning.data() }, rig.fadeTimes);
    EXPECT_EQ (rig.switcher.findCore ({ 0, false, true }), rig.switcher.getDefaultCore (0));
    EXPECT_FALSE (rig.switcher.hasPendingCore());

    rig.switcher.prepareAssignedCores (ids.data(), TuningView());
    EXPECT_TRUE (rig.switcher.areAssignedCoresPrepared (ids.data()));
    EXPECT_EQ (preparedModularCores (rig.switcher), CoreSwitcher::numSlots + 1);
    EXPECT_EQ (rig.switcher.findCore ({ 0, false, true }), rig.switcher.getModularCore (0, 0, 16));

    // A new prepare (another rate) keeps every core prepared before ready.
    rig.switcher.prepare ({ 96000.0, (juce::uint32) maxBlock, 2 }, TuningView());
    EXPECT_TRUE (rig.switcher.isModularCorePrepared (0, 0, 16));
    EXPECT_EQ (preparedModularCores (rig.switcher), CoreSwitcher::numSlots + 1);
}
