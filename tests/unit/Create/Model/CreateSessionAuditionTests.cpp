/*
 * Renders a real processor while a draft engine is edited, and compares the samples before, during
 * and after. Typically a test opens a draft, keeps a reference render, edits the draft or
 * auditions a core through the session, and renders again. An edit must move the sound by more
 * than a fixed threshold, whereas a restored or untouched core must match its reference sample for
 * sample. Lane 0 pairs with Core 1 (hq off) and lane 1 with Core 2 (hq on), and a render plays the
 * core that hq selects at that moment.
 */
#include "CreateSessionFixture.h"

#include "Create/Model/TuningBlockNames.h"
#include "DSP/ChorusDspEngine.h"

#include <functional>

namespace
{
// Smallest difference between two renders that counts as a heard edit. Unchanged sound is held to
// a difference of exactly 0 instead, so a drift of 0.0005 would fail both kinds of check.
constexpr float audible = 1.0e-3f;

// The tuning key as text, for the calls that look a value up by name; EngineInternals::hpfCutoffHz
// reads the same value straight from a block.
const char* const hpf = "hpfCutoffHz";
} // namespace

/** Edits made in Create are heard at once through the real processor, on a
    factory and on a custom engine, in both core qualities; leaving without
    saving gives back exactly the engine that ran. */
class CreateSessionAudition : public CreateSessionTest
{
protected:
    enum class Engine { factory, custom };

    /** Makes the engine current and opens a draft of it. */
    void openDraftOf (Engine engine)
    {
        if (engine == Engine::custom)
        {
            customId = makeUserEngine ("Mine", 6, 8);
            processor->activateCustomEngine (customId);
            session->startDraft ((int) EngineDraftOrigin::copyOfCurrent, {});
        }
        else
        {
            setParam ("engineColor", 1.0f);
            session->startDraft ((int) EngineDraftOrigin::factoryEngine, {});
        }
        // A fatal assertion in a helper leaves just the helper, so the calling test still runs on
        // after a failure here.
        ASSERT_NE (session->getActiveDraft(), nullptr);
    }

    // Selects the core through the hq parameter and leaves it selected, so a plain render()
    // straight after it plays the same core.
    std::vector<float> renderHq (bool hq)
    {
        setParam ("hq", hq ? 1.0f : 0.0f);
        return render();
    }

    // A default-constructed juce::Uuid is a fresh random id, not a null one; it names a real
    // engine only after openDraftOf (Engine::custom).
    juce::Uuid customId;
};

TEST_F (CreateSessionAudition, RendersAreRepeatable)
{
    EXPECT_EQ (maxDifference (render(), render()), 0.0f) << "the comparisons below rely on it";
}

TEST_F (CreateSessionAudition, TuningEditsAreHeardAndLeavingGivesTheEngineBack)
{
    for (auto engine : { Engine::factory, Engine::custom })
        for (int lane : { 0, 1 })
        {
            SCOPED_TRACE (juce::String (engine == Engine::factory ? "factory" : "custom") + " lane " + juce::String (lane));
            // Rebuilds the fixture for each combination, so no edit reaches the next one. The test
            // framework has already called SetUp once and calls TearDown at the end, so the pair
            // has to run in this order to stay balanced.
            TearDown();
            SetUp();
            openDraftOf (engine);
            const auto before = renderHq (lane == 1);
            const auto otherBefore = renderHq (lane != 1);

            const auto component = componentWithKey (lane, hpf);
            ASSERT_TRUE (component.isNotEmpty());
            session->setHqAudition (lane == 1);
            session->setLaneTuningValue (lane, component, hpf, 1500.0f);
            // Reads the running engine's own block in the processor, so a value that reached just
            // the draft would fail here.
            EXPECT_FLOAT_EQ (getTuningBlockValue (*processor->getEngineInternals (processor->getActiveEngineIndex(), lane), hpf, 0.0f), 1500.0f);
            EXPECT_GT (maxDifference (renderHq (lane == 1), before), audible) << "the edit is heard";
            EXPECT_EQ (maxDifference (renderHq (lane != 1), otherBefore), 0.0f) << "the other core is untouched";

            session->closeAllDrafts();
            EXPECT_EQ (maxDifference (renderHq (lane == 1), before), 0.0f) << "closing gives the engine back";
            EXPECT_EQ (maxDifference (renderHq (lane != 1), otherBefore), 0.0f);

            if (engine == Engine::custom)
            {
                // Leaving the custom engine writes its running tuning back:
                // nothing auditioned is in it.
                processor->clearCustomEngine();
                // Both lanes are checked whichever one was edited: 45 and 60 are the values this
                // engine is expected to hold for its two cores, and 1500 in either place would
                // mean that the audition leaked into the library.
                EXPECT_FLOAT_EQ (library().findEngine (customId)->nqTuning->get (EngineInternals::hpfCutoffHz), 45.0f);
                EXPECT_FLOAT_EQ (library().findEngine (customId)->hqTuning->get (EngineInternals::hpfCutoffHz), 60.0f);
            }
            else
            {
                EXPECT_NE (processor->getEngineInternals (1, lane)->get (EngineInternals::hpfCutoffHz), 1500.0f)
                    << "the factory record never holds an auditioned value";
            }
        }
}

TEST_F (CreateSessionAudition, CoreChangeAndUserCoreAreHeardUntilTheDraftCloses)
{
    for (auto engine : { Engine::factory, Engine::custom })
    {
        SCOPED_TRACE (engine == Engine::factory ? "factory" : "custom");
        TearDown();
        SetUp();
        openDraftOf (engine);
        const auto coresBefore = processor->getCoreAssignments();
        const bool modularBefore = processor->getModularCoresEnabled();
        const auto nq = renderHq (false);
        const auto hq = renderHq (true);

        session->setHqAudition (false);
        session->setLaneCore (0, 9);
        EXPECT_GT (maxDifference (renderHq (false), nq), audible) << "a new Core 1 is heard";

        // A user core auditions on Core 2 without touching the draft.
        const auto lanesBefore = writeLanesJson (session->getActiveDraft()->lanes[0], session->getActiveDraft()->lanes[1]);
        session->auditionUserCore (UserCoreLibrary::makeRecipeFromFactoryCore (13), 1);
        // Auditioning on lane 1 switches hq on by itself, so the render below needs no core
        // choice.
        EXPECT_TRUE (processor->isHqEnabled());
        EXPECT_GT (maxDifference (render(), hq), audible) << "the recipe is heard on Core 2";
        // Text compares the contents; two juce::var objects written separately are unequal even
        // when their contents match.
        EXPECT_EQ (juce::JSON::toString (writeLanesJson (session->getActiveDraft()->lanes[0], session->getActiveDraft()->lanes[1])),
                   juce::JSON::toString (lanesBefore));

        session->closeAllDrafts();
        EXPECT_EQ (processor->getCoreAssignments(), coresBefore);
        EXPECT_EQ (processor->getModularCoresEnabled(), modularBefore);
        EXPECT_EQ (maxDifference (renderHq (false), nq), 0.0f);
        EXPECT_EQ (maxDifference (renderHq (true), hq), 0.0f);
    }
}

TEST_F (CreateSessionAudition, DestroyingTheSessionGivesTheEngineBack)
{
    openDraftOf (Engine::factory);
    const auto before = renderHq (false);
    session->setLaneCore (0, 5);
    session->setLaneTuningValue (0, componentWithKey (0, hpf), hpf, 900.0f);
    // Runs the session's destructor while the draft is still open and edited, with no
    // closeAllDrafts before it; the processor lives on and is rendered afterwards.
    session.reset();
    EXPECT_EQ (maxDifference (renderHq (false), before), 0.0f);
}

TEST_F (CreateSessionAudition, RevertAndResumePushTheTuningToo)
{
    openDraftOf (Engine::factory);
    const auto component = componentWithKey (1, hpf);
    session->setLaneTuningValue (1, component, hpf, 1800.0f);
    session->setHqAudition (true);
    const auto edited = render();

    // Resume puts back the parked draft's tuning even after something else
    // played on that core meanwhile.
    session->suspendActiveDraft();
    // Puts another recipe on Core 2 while the draft is parked. Without this step the resumed sound
    // could match simply because nothing had replaced it.
    session->auditionUserCore (UserCoreLibrary::makeRecipeFromFactoryCore (1), 1);
    session->resumeSuspendedDraft();
    EXPECT_EQ (maxDifference (renderHq (true), edited), 0.0f);

    // Revert plays the baseline's tuning: the discarded value is gone.
    session->revertDraft();
    const auto reverted = renderHq (session->getHqAudition());
    EXPECT_NE (getTuningBlockValue (*processor->getEngineInternals (1, 1), hpf, 0.0f), 1800.0f);
    session->setLaneTuningValue (1, component, hpf, 1800.0f);
    session->revertDraft();
    EXPECT_EQ (maxDifference (renderHq (session->getHqAudition()), reverted), 0.0f);
}

TEST_F (CreateSessionAudition, AFactoryDraftPlaysOnItsOwnEngine)
{
    // Engine 1 runs; a draft of factory engine 3 pushes to engine 3.
    setParam ("engineColor", 1.0f);
    const auto running = renderHq (false);
    session->openLibraryEngineAsDraft (library().getFactoryEngine (3)->id);
    ASSERT_EQ (session->getActiveDraft()->factoryIndex, 3);
    session->setLaneTuningValue (0, componentWithKey (0, hpf), hpf, 1200.0f);
    EXPECT_FLOAT_EQ (processor->getEngineInternals (3, 0)->get (EngineInternals::hpfCutoffHz), 1200.0f);
    EXPECT_EQ (maxDifference (renderHq (false), running), 0.0f) << "engine 1 plays on unchanged";

    // A draft without a factory engine pushes to the engine that runs.
    session->startDraft ((int) EngineDraftOrigin::newEngine, {});
    session->setLaneTuningValue (0, componentWithKey (0, hpf), hpf, 1300.0f);
    EXPECT_FLOAT_EQ (processor->getEngineInternals (1, 0)->get (EngineInternals::hpfCutoffHz), 1300.0f);
}

TEST_F (CreateSessionAudition, TheLaneNotAuditionedWaitsForItsCore)
{
    openDraftOf (Engine::factory);
    const auto core2 = renderHq (true);
    setParam ("hq", 0.0f);
    ASSERT_FALSE (session->getHqAudition());

    // 99999 lies far above the upper limit of 2000, so one call tests the clamp in the three
    // places read below.
    session->setLaneTuningValue (1, componentWithKey (1, hpf), hpf, 99999.0f);
    const auto stored = getTuningBlockValue (*processor->getEngineInternals (1, 1), hpf, 0.0f);
    EXPECT_FLOAT_EQ (stored, 2000.0f) << "clamped to the module's range in lane, block and processor";
    EXPECT_FLOAT_EQ (getTuningBlockValue (*session->getActiveDraft()->hqTuning, hpf, 0.0f), 2000.0f);
    EXPECT_FLOAT_EQ (session->getLaneTuningValue (1, componentWithKey (1, hpf), hpf, 0.0f), 2000.0f);
    // The live tuning belongs to the core that plays, so an edit of lane 1 must stay out of it
    // while hq is off.
    EXPECT_NE (processor->getDspEngine().getTuning().getLive().get (EngineInternals::hpfCutoffHz), 2000.0f) << "Core 1 plays on";

    session->setHqAudition (true);
    EXPECT_GT (maxDifference (render(), core2), audible) << "switching to Core 2 makes it heard";
}

TEST_F (CreateSessionAudition, AnEditOfTheCoreThatPlaysIsHeardWhateverTheAuditionSays)
{
    // The faceplate's core switch turned Core 2 on behind Create's back.
    openDraftOf (Engine::factory);
    ASSERT_FALSE (session->getHqAudition());
    const auto core2 = renderHq (true);

    session->setLaneTuningValue (1, componentWithKey (1, hpf), hpf, 1700.0f);
    EXPECT_GT (maxDifference (render(), core2), audible);

    // Switching back and forth keeps the edit in the processor.
    const auto edited = render();
    setParam ("hq", 0.0f);
    EXPECT_EQ (maxDifference (renderHq (true), edited), 0.0f);
}

TEST_F (CreateSessionAudition, ExtremeRecipeValuesKeepTheOutputFinite)
{
    openDraftOf (Engine::factory);
    // 3.0e38 is just below the float maximum of about 3.4e38, so multiplying it by as little as
    // 1.2 overflows to infinity; 0 covers divisions. The three values run in one session, each
    // replacing the recipes of the one before.
    for (float extreme : { 3.0e38f, -3.0e38f, 0.0f })
    {
        SCOPED_TRACE (extreme);
        for (int lane : { 0, 1 })
        {
            // A recipe read from disk keeps its values as written; only a
            // value set in Create is clamped.
            auto entry = UserCoreLibrary::makeRecipeFromFactoryCore ((uint8_t) (lane == 0 ? 4 : 14));
            for (auto& component : entry.recipe.components)
                for (auto& p : component.tuning)
                    p.value = extreme;
            session->setLaneFromUserCore (lane, entry);
        }
        for (bool hq : { false, true })
            EXPECT_TRUE (allFinite (renderHq (hq))) << (hq ? "Core 2" : "Core 1");
    }
}
