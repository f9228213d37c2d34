/*
 * Checks what the engine panel tells a guided tour: the text that holds a step back, the action
 * that brings the panel to the step's place, and the rectangle to highlight. The tests write page,
 * setup and core-choice state straight into the panel through CreateEnginePanelTourAccess, then
 * ask getTourRequirement, performTourAction or getTourTargetBounds about a step kind. An empty
 * text lets the step pass; an empty rectangle gives nothing to highlight. A session notice
 * refreshes the panel, so state that matters to a check is written after the session calls before
 * it. The last test needs no panel and checks the stage card geometry alone.
 */
#include "Create/Model/CreateTutorialStep.h"
#include "Create/Workspace/CreateEnginePanel.h"
#include "Create/Workspace/CoreDetailLayout.h"
#include "Create/Workspace/EnginePanelFixture.h"
#include "Create/Workspace/EnginePanelTourAccess.h"

#include <gtest/gtest.h>


using namespace marivolute::create;
using Kind = CreateTutorialStep::Kind;
using R = juce::Rectangle<int>;

namespace
{
/** A real panel over a real session, refreshed after every notice as the
    dock does it. */
class EnginePanelTourTest : public EnginePanelTest
{
protected:
    void SetUp() override
    {
        // The base runs first because makePanel dereferences the session. The refresh below is
        // explicit because makePanel only installs the notice handler and does not call it.
        EnginePanelTest::SetUp();
        makePanel (600, 500);
        panel->refreshFromSession();
    }

    // The accessor holds references into the current panel, so it must not be used after makePanel
    // or dropPanel has replaced that panel.
    CreateEnginePanelTourAccess state() { return { *panel }; }

    /** Shows a control at a place, as the workspace's layout would. */
    static void place (juce::Component& c, R bounds, bool visible = true)
    {
        c.setBounds (bounds);
        c.setVisible (visible);
    }
};
} // namespace

TEST_F (EnginePanelTourTest, SetupRequirementsHoldOnlyOnTheirSubStep)
{
    struct Case
    {
        const char* what;
        // A plain int, so that rows can also pass numbers outside the known kinds, such as 12 and
        // -1.
        int kind;
        bool draft;
        int step, subStep;
        const char* expected;
    };
    const Case cases[] {
        { "core count pending", Kind::coreCount, true, 0, 0, "Pick One Core or Two Cores first." },
        { "core count past its sub-step", Kind::coreCount, true, 0, 1, "" },
        { "core count on another step", Kind::coreCount, true, 1, 0, "" },
        { "core count without a draft", Kind::coreCount, false, 0, 0, "" },
        { "canvas not chosen", Kind::panelSize, true, 0, 4, "Choose a supported canvas size first." },
        { "canvas elsewhere", Kind::panelSize, true, 0, 3, "" },
        { "cores not chosen", Kind::coreChoice, true, 0, 1, "Choose the required core recipe from the dropdown first." },
        { "cores elsewhere", Kind::coreChoice, true, 0, 2, "" },
        { "never: new engine", Kind::newEngine, true, 0, 0, "" },
        { "never: visual parts", Kind::visualParts, true, 1, 0, "" },
        { "never: sound chain", Kind::soundChain, true, 0, 0, "" },
        { "never: details", Kind::details, true, 2, 0, "" },
        { "never: saved engine", Kind::savedEngine, true, 0, 0, "" },
        { "unknown kind", 12, true, 0, 0, "" },
        { "negative kind", -1, true, 0, 0, "" },
    };
    // The draft has to exist before the loop, which only suspends and resumes it. The loop leaves
    // the canvas and core choices as the new draft has them.
    session->newEngineDraft();
    auto s = state();
    for (const auto& c : cases)
    {
        // Switches only when the row wants the other state: the fourth row suspends the draft and
        // the fifth resumes it. The steps are written afterwards, so a refresh caused by the
        // switch cannot change what the row checks.
        if (c.draft != (session->getActiveDraft() != nullptr))
            c.draft ? session->resumeSuspendedDraft() : session->suspendActiveDraft();
        s.setupStep() = c.step;
        s.setupSubStep() = c.subStep;
        EXPECT_EQ (panel->getTourRequirement (c.kind), c.expected) << c.what;
    }
}

TEST_F (EnginePanelTourTest, CanvasSizeMustBeChosenAndSupported)
{
    session->newEngineDraft();
    auto s = state();
    // Step 0, sub-step 4 is where the canvas requirement applies; anywhere else each row would
    // pass whatever its size.
    s.setupStep() = 0;
    s.setupSubStep() = 4;
    struct Case
    {
        int w, h;
        bool chosen, passes;
    };
    // 2400 x 1200 is aspect 2 exactly; 800 x 1100 is 0.727, 800 x 1066 0.7505.
    for (const auto& c : { Case { 2400, 1200, true, true }, Case { 2401, 1200, true, false },
                           Case { 800, 1100, true, false }, Case { 800, 1066, true, true },
                           Case { 1400, 725, false, false }, Case { 1400, 725, true, true },
                           Case { 1400, 559, true, false } })
    {
        // Plain field writes send no notice, so the requirement must read the draft at the moment
        // it is asked. The upper limit is inclusive: 2400 / 1200 = 2 passes, while 2401 / 1200 =
        // 2.0008 does not. 1400 x 725 (1.93) appears twice to show that a supported size still
        // fails until it is chosen.
        session->getActiveDraft()->visual.canvas_width = c.w;
        session->getActiveDraft()->visual.canvas_height = c.h;
        s.canvasChosen() = c.chosen;
        EXPECT_EQ (panel->getTourRequirement (Kind::panelSize).isEmpty(), c.passes) << c.w << " x " << c.h;
    }
}

TEST_F (EnginePanelTourTest, PanelArtRequirementFollowsTheReview)
{
    session->newEngineDraft();
    auto s = state();
    s.setupStep() = 0;
    s.setupSubStep() = 2;
    EXPECT_EQ (panel->getTourRequirement (Kind::panelImport), "") << "the supplied factory panels pass";

    // Without any panel art the review blocks, and so does the step.
    auto& assets = session->getActiveDraft()->assets;
    // remove_if only moves the kept assets forward, and erase then cuts off the tail. The prefix
    // test takes out each role that begins with "background", so none of them is left for the
    // review to accept.
    assets.erase (std::remove_if (assets.begin(), assets.end(),
                                  [] (const auto& a) { return a.role.startsWith ("background"); }),
                  assets.end());
    EXPECT_EQ (panel->getTourRequirement (Kind::panelImport),
               "Choose valid supplied artwork or import a matching panel PNG.");

    // Once the user has gone on to the visuals, the step counts as done.
    s.setupStep() = 1;
    // The draft still has no panel art here, so it is the move to step 1 alone that lifts the
    // requirement.
    EXPECT_EQ (panel->getTourRequirement (Kind::panelImport), "");
}

TEST_F (EnginePanelTourTest, CoreChoiceWantsEveryUsedSlot)
{
    session->newEngineDraft();
    auto s = state();
    s.setupStep() = 0;
    s.setupSubStep() = 1;
    session->setTwoCoreEngine (true);
    // Set again because the session call above can refresh the panel, and a refresh may move the
    // setup. The requirement holds only on sub-step 1.
    s.setupSubStep() = 1;
    s.slotCoreChosen()[0] = true;
    s.slotCoreChosen()[1] = false;
    EXPECT_FALSE (panel->getTourRequirement (Kind::coreChoice).isEmpty()) << "two cores, one chosen";
    s.slotCoreChosen()[1] = true;
    EXPECT_TRUE (panel->getTourRequirement (Kind::coreChoice).isEmpty());

    session->setTwoCoreEngine (false);
    // Without this the last check could pass for the wrong reason, since the requirement is also
    // empty away from sub-step 1. The second slot is left unchosen on purpose.
    s.setupSubStep() = 1;
    s.slotCoreChosen()[0] = true;
    s.slotCoreChosen()[1] = false;
    EXPECT_TRUE (panel->getTourRequirement (Kind::coreChoice).isEmpty()) << "one core needs only Core 1";
}

TEST_F (EnginePanelTourTest, CorePickRequiresACardOfTheOpenFamily)
{
    auto s = state();
    struct Case
    {
        const char* what;
        int page, family;
        uint8_t core;
        bool userCore;
        bool blocks;
    };
    // Page 2 is the Cores page, family -1 means none is open and core 17 means no factory core is
    // picked. The user core row keeps 17, so only the user core's id can lift the block there.
    for (const auto& c : { Case { "family open, nothing picked", 2, 1, 17, false, true },
                           Case { "factory core picked", 2, 1, 3, false, false },
                           Case { "user core picked", 2, 5, 17, true, false },
                           Case { "no family", 2, -1, 17, false, false },
                           Case { "engines page", 0, 1, 17, false, false } })
    {
        s.page() = c.page;
        s.coreFamily() = c.family;
        s.factoryCoreId() = c.core;
        // A default-constructed juce::Uuid is a fresh random id, so it is not null and counts as a
        // pick; Uuid::null() is the unpicked state.
        s.selectedUserCoreId() = c.userCore ? juce::Uuid() : juce::Uuid::null();
        EXPECT_EQ (panel->getTourRequirement (Kind::coreLibraryPick),
                   c.blocks ? "Select a core recipe first." : "")
            << c.what;
        // Both core steps block under the same condition and differ only in their text.
        EXPECT_EQ (panel->getTourRequirement (Kind::coreStages),
                   c.blocks ? "Select a core recipe before inspecting its sound stages." : "")
            << c.what;
    }
}

TEST_F (EnginePanelTourTest, ReviewStepWantsASavedEngine)
{
    EXPECT_EQ (panel->getTourRequirement (Kind::reviewSave), "Resolve blockers before finishing.") << "no draft";

    session->newEngineDraft();
    session->setDraftName ("");
    // The draft must have unsaved edits as well as blockers here, or the next check would say
    // nothing about which of the two is reported first.
    ASSERT_TRUE (session->hasUnsavedChanges());
    EXPECT_EQ (panel->getTourRequirement (Kind::reviewSave), "Resolve blockers before finishing.")
        << "blockers come before unsaved edits";

    session->setDraftName ("Tour Engine");
    // Shows that the new name has cleared the blockers, so the text below can only come from the
    // unsaved edits.
    ASSERT_TRUE (session->reviewDraft().canSave);
    EXPECT_EQ (panel->getTourRequirement (Kind::reviewSave), "Save the engine first.");

    ASSERT_EQ (session->saveDraft(), "");
    ASSERT_FALSE (session->hasUnsavedChanges());
    EXPECT_EQ (panel->getTourRequirement (Kind::reviewSave), "");
}

TEST_F (EnginePanelTourTest, ActionsMoveTheSetupToTheStepsPage)
{
    session->newEngineDraft();
    auto s = state();
    struct Case
    {
        int kind, step, subStep;
    };
    // From step 3, sub-step 3: each kind writes its step (and sub-step).
    for (const auto& c : { Case { Kind::coreCount, 0, 0 }, Case { Kind::panelSize, 0, 4 },
                           Case { Kind::panelImport, 0, 2 }, Case { Kind::visualParts, 1, 3 },
                           Case { Kind::coreChoice, 0, 1 }, Case { Kind::details, 2, 3 },
                           Case { Kind::reviewSave, 3, 3 }, Case { Kind::soundChain, 3, 3 }, Case { -4, 3, 3 },
                           Case { 99, 3, 3 } })
    {
        // Reset for each row, because the action writes into this same state and one row's result
        // would otherwise be the next row's start. Kinds that write no sub-step keep the 3, and
        // the unknown kinds -4 and 99 keep both values.
        s.setupStep() = 3;
        s.setupSubStep() = 3;
        panel->performTourAction (c.kind);
        EXPECT_EQ (s.setupStep(), c.step) << c.kind;
        EXPECT_EQ (s.setupSubStep(), c.subStep) << c.kind;
    }
}

TEST_F (EnginePanelTourTest, HomeActionsOpenTheEnginesPageAndTheCoreGrid)
{
    auto s = state();
    juce::StringArray sections;
    panel->onSectionChanged = [&sections] (const juce::String& section) { sections.add (section); };

    s.page() = 1;
    panel->performTourAction (Kind::newEngine);
    EXPECT_EQ (s.page(), 0);
    // Comparing the whole list also proves that the section was announced exactly once.
    EXPECT_EQ (sections, juce::StringArray ("engines"));

    // On the Cores page with a family open, the pick step clears the pick
    // and returns to the family's first page; the stages step keeps it.
    s.page() = 2;
    s.coreFamily() = 1;
    s.factoryCoreId() = 4;
    s.corePage() = 2;
    // The stages action goes first, while the pick still stands; the pick action after it wipes
    // what this one has to keep.
    panel->performTourAction (Kind::coreStages);
    EXPECT_EQ (s.factoryCoreId(), 4);
    EXPECT_EQ (s.corePage(), 2);
    // Adds a user core beside factory core 4, so the pick action has both kinds of pick to clear.
    s.selectedUserCoreId() = juce::Uuid();
    panel->performTourAction (Kind::coreLibraryPick);
    EXPECT_EQ (s.factoryCoreId(), 17);
    EXPECT_TRUE (s.selectedUserCoreId().isNull());
    EXPECT_EQ (s.corePage(), 0);
    EXPECT_EQ (s.coreFamily(), 1);
}

TEST_F (EnginePanelTourTest, HighlightsUniteTheShownControlsOrFallBackToTheStepTab)
{
    auto s = state();
    // Tab i starts at x = 10 + 100 * i, so tab 0 is at 10 and tab 3 at 310. The distinct places
    // let a fallback result tell which tab it came from.
    for (int i = 0; i < 4; ++i)
        place (s.stepTab (i), { 10 + 100 * i, 5, 90, 24 }, false); // fallbacks count hidden too

    place (s.coreCountButton (0), { 20, 100, 80, 30 });
    place (s.coreCountButton (1), { 120, 140, 80, 30 });
    // The union runs from x 20 to 120 + 80 = 200 and from y 100 to 140 + 30 = 170, hence 180 x 70.
    EXPECT_EQ (panel->getTourTargetBounds (Kind::coreCount), R (20, 100, 180, 70));
    s.coreCountButton (1).setVisible (false);
    EXPECT_EQ (panel->getTourTargetBounds (Kind::coreCount), R (20, 100, 80, 30));
    // Button 0 is still visible but has no width, and button 1 is hidden, so neither counts and
    // the step's tab takes over.
    s.coreCountButton (0).setSize (0, 30);
    EXPECT_EQ (panel->getTourTargetBounds (Kind::coreCount), s.stepTab (0).getBounds()) << "empty size never counts";

    EXPECT_EQ (panel->getTourTargetBounds (Kind::panelSize), s.stepTab (0).getBounds());
    place (s.canvasButton (5), { 300, 300, 60, 20 });
    EXPECT_EQ (panel->getTourTargetBounds (Kind::panelSize), R (300, 300, 60, 20));
    place (s.importCore2Button(), { 40, 200, 100, 30 });
    EXPECT_EQ (panel->getTourTargetBounds (Kind::panelImport), R (40, 200, 100, 30));
    EXPECT_EQ (panel->getTourTargetBounds (Kind::visualParts), s.stepTab (1).getBounds());
    place (s.slotRecipeBox (1), { 10, 400, 200, 28 });
    place (s.slotModifyButton (1), { 220, 400, 60, 28 });
    // Controls of the second slot alone are enough: x 10 to 220 + 60 = 280 gives a width of 270.
    EXPECT_EQ (panel->getTourTargetBounds (Kind::coreChoice), R (10, 400, 270, 28));
    place (s.tagsEditor(), { 5, 60, 300, 40 });
    EXPECT_EQ (panel->getTourTargetBounds (Kind::details), R (5, 60, 300, 40));

    EXPECT_EQ (panel->getTourTargetBounds (Kind::reviewSave), s.stepTab (3).getBounds());
    place (s.saveEngineButton(), { 400, 440, 120, 30 });
    EXPECT_EQ (panel->getTourTargetBounds (Kind::reviewSave), R (400, 440, 120, 30));

    // Kinds without a target in the setup get an empty rectangle, not a fallback tab.
    EXPECT_TRUE (panel->getTourTargetBounds (Kind::soundChain).isEmpty());
    EXPECT_TRUE (panel->getTourTargetBounds (-1).isEmpty());
    EXPECT_TRUE (panel->getTourTargetBounds (12).isEmpty());
}

TEST_F (EnginePanelTourTest, HomeHighlightsNameOneButton)
{
    auto s = state();
    place (s.newEngineButton(), { 30, 40, 0, 0 }, false);
    EXPECT_TRUE (panel->getTourTargetBounds (Kind::newEngine).isEmpty()) << "hidden";
    s.newEngineButton().setVisible (true);
    // Unlike the setup controls, this button counts by visibility alone, so its zero size still
    // comes back with its position.
    EXPECT_EQ (panel->getTourTargetBounds (Kind::newEngine), R (30, 40, 0, 0)) << "shown, whatever its size";

    place (s.editButton(), { 10, 10, 50, 20 });
    place (s.moreActionsButton(), { 70, 10, 30, 20 }, false);
    EXPECT_EQ (panel->getTourTargetBounds (Kind::savedEngine), R (10, 10, 50, 20));
    s.moreActionsButton().setVisible (true);
    // The second button replaces the first rather than joining it; a union would have been (10,
    // 10, 90, 20).
    EXPECT_EQ (panel->getTourTargetBounds (Kind::savedEngine), R (70, 10, 30, 20));
}

TEST_F (EnginePanelTourTest, CoreHighlightsNeedAnOpenFamily)
{
    auto s = state();
    // The family stays open while the page is 0, so the page alone has to suppress both
    // highlights.
    s.page() = 0;
    s.coreFamily() = 1;
    EXPECT_TRUE (panel->getTourTargetBounds (Kind::coreLibraryPick).isEmpty()) << "Engines page";
    EXPECT_TRUE (panel->getTourTargetBounds (Kind::coreStages).isEmpty()) << "Engines page";

    s.page() = 2;
    s.coreFamily() = -1;
    EXPECT_TRUE (panel->getTourTargetBounds (Kind::coreStages).isEmpty()) << "no family";

    // The stage strip of the open detail, where its painter puts it.
    s.coreFamily() = 1;
    s.factoryCoreId() = 3;
    const auto detail = panel->getCoreDetail().getScrolledCoreDetailBounds ();
    R strip;
    for (int i = 0; i < 5; ++i)
        strip = strip.isEmpty() ? getRecipeStageCardBounds (detail, i) : strip.getUnion (getRecipeStageCardBounds (detail, i));
    EXPECT_EQ (panel->getTourTargetBounds (Kind::coreStages), strip);
    // Keeps the comparison above from passing on two empty rectangles.
    EXPECT_FALSE (strip.isEmpty());
}

TEST_F (EnginePanelTourTest, CorePickHighlightsTheFirstCardsThenTheLoadButton)
{
    panel->showCoresPage();
    panel->getCoresPage().selectCoreFamily (0);
    const auto ids = panel->getCoresPage().getFamilyCoreIds ();
    // Stops the test here because ids.front() is read further down, which is undefined on an empty
    // list.
    ASSERT_FALSE (ids.empty());

    R cards;
    // At most three cards are united, fewer when the family is smaller.
    for (int i = 0; i < juce::jmin ((int) ids.size(), 3); ++i)
        cards = cards.isEmpty() ? panel->getCoresPage().computeCoreGridLayout (i) : cards.getUnion (panel->getCoresPage().computeCoreGridLayout (i));
    ASSERT_FALSE (cards.isEmpty());
    EXPECT_EQ (panel->getTourTargetBounds (Kind::coreLibraryPick), cards);

    // A picked core moves the highlight to the action that loads it, or to
    // the card area while that button is not shown.
    auto s = state();
    // The id comes from the open family's own list, so the pick matches a card that the grid
    // shows.
    s.factoryCoreId() = ids.front();
    auto& load = s.loadButton();
    load.setVisible (false);
    EXPECT_EQ (panel->getTourTargetBounds (Kind::coreLibraryPick), panel->getFrame().getGridCardArea());
    place (load, { 400, 20, 80, 28 });
    EXPECT_EQ (panel->getTourTargetBounds (Kind::coreLibraryPick), R (400, 20, 80, 28));
}

TEST (RecipeStageCards, FiveCardsCentredInTheStripUnderTheHeader)
{
    // A 400 x 440 detail: content (10, 10, 380, ...), header 68, gap 8, strip
    // at y 86; cards (380 - 16) / 5 = 72 apart by 4, drawn 70 wide.
    EXPECT_EQ (getRecipeStageCardBounds ({ 0, 0, 400, 440 }, 0), R (13, 86, 70, 34));
    // Five cards and four gaps take 5 * 72 + 4 * 4 = 376 of 380, so the row starts 2 in, at x 12.
    // Card 4 is at 12 + 4 * 76 = 316, and drawing it 1 px inside each side gives x 317 and width
    // 70.
    EXPECT_EQ (getRecipeStageCardBounds ({ 0, 0, 400, 440 }, 4), R (317, 86, 70, 34));
    // Wide details cap the card width (232 from a 1000 px strip).
    EXPECT_EQ (getRecipeStageCardBounds ({ 0, 0, 1400, 800 }, 0).getWidth(), 230);
    // Only indexes 0 to 4 name a card; others give an empty rectangle instead of a place outside
    // the strip.
    for (const int bad : { -1, 5, 1000 })
        EXPECT_TRUE (getRecipeStageCardBounds ({ 0, 0, 400, 440 }, bad).isEmpty()) << bad;
    // Too low for a strip: no card height.
    EXPECT_TRUE (getRecipeStageCardBounds ({ 0, 0, 400, 60 }, 2).isEmpty());
}
