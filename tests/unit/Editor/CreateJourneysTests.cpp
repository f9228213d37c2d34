// The journeys a new user takes through Create, by clicks in the docked
// editor at the scales it shows its library at: each ends where the user
// meant, with no dead end left behind.

#include "DockedEditorFixture.h"

#include "Create/Dock/CreateDockPanel.h"
#include "Create/Model/CreateSession.h"
#include "Create/Model/DraftReview.h"
#include "Create/Model/EngineDraftJson.h"
#include "Create/Workspace/CreateEnginePanel.h"
#include "Create/Workspace/CoreFamilies.h"
#include "Create/Workspace/CoreRecipes.h"
#include "Create/Model/UserCoreLibrary.h"
#include "Create/Dock/CreateTutorialOverlay.h"
#include "Create/Model/CreateTutorialStep.h"
#include "Create/Workspace/SetupFlow.h"
#include "Create/Workspace/SlotCoreChooser.h"
#include "Create/Workspace/WorkspaceControls.h"
#include "Create/Workspace/WorkspaceFileChooser.h"
#include "Engines/AssetSets.h"
#include "ImageFixtures.h"

#include <optional>
#include "Create/Workspace/WorkspaceMessageBoxes.h"
#include "Editor/EngineSelectorMenu.h"
#include "Engines/CustomEngineManager.h"
#include "UI/UiTestKit.h"
#include "UI/WindowTestKit.h"

using marivolute::create::CreateEnginePanel;
using Probe = MarivolutePluginEditorProbe;

namespace
{
class CreateJourneys : public editortest::DockedEditorTest
{
protected:
    CreateEnginePanel& openLibrary()
    {
        auto& panel = openDocked().getEnginePanel();
        // The pointer stays off the pages (a card under it retitles the header).
        panel.mousePosition = [] { return juce::Point<int> { -100, -100 }; };
        return panel;
    }

    /** The card's hit id of a library engine on the Engines page. */
    static juce::String engineCard (CreateEnginePanel& panel, const juce::Uuid& id)
    {
        const auto visible = panel.getEnginesPage().getVisibleEngineIndices();
        for (size_t i = 0; i < visible.size(); ++i)
            if (panel.getContext().engineItems[(size_t) visible[i]].id == id)
                return "engine-card:" + juce::String ((int) i);
        return {};
    }

    /** Presses the button of the box the panel shows, as the user's click. */
    static void answerBox (CreateEnginePanel& panel, const juce::String& buttonText)
    {
        auto* box = panel.getContext().boxes.getCurrentBox();
        ASSERT_NE (box, nullptr);
        auto* button = marivolute::create::findAlertButton (*box, buttonText);
        ASSERT_NE (button, nullptr) << buttonText;
        button->triggerClick();
        uitest::pumpPending();
    }

    static juce::StringArray selectorItems (EngineSelectorComboBox& combo)
    {
        juce::StringArray texts;
        for (int i = 0; i < combo.getNumItems(); ++i)
            texts.add (combo.getItemText (i));
        return texts;
    }
};

TEST_P (CreateJourneys, DeletingThePlayingEngineHandsTheFaceplateToTheFactoryEngineItNames)
{
    auto* library = processor->getCustomEngineManager();
    const auto doomed = library->createEngine ("Doomed Engine");
    ASSERT_TRUE (library->saveEngine (doomed));
    processor->setActiveEngine (1);

    auto& panel = openLibrary();
    if (! shownInEditor (panel))
        GTEST_SKIP() << "the dock shows its compact card at this scale";
    editor->onLibraryEngines();
    uitest::pumpPending();
    const auto card = engineCard (panel, doomed);
    ASSERT_TRUE (card.isNotEmpty());
    click (panel, card); // loads it: it plays
    ASSERT_EQ (processor->getCustomEngineId(), doomed);
    const auto fallback = library->getFactoryEngine (processor->getActiveEngineIndex())->name;

    // The profile's actions menu: "Delete Engine...".
    panel.handleActionsMenuResult (18);
    uitest::pumpPending();
    auto* box = panel.getContext().boxes.getCurrentBox();
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (box->getDescription().contains (fallback)) << box->getDescription();
    answerBox (panel, "Delete");

    EXPECT_EQ (library->findEngine (doomed), nullptr);
    EXPECT_TRUE (processor->getCustomEngineId().isNull());
    // The faceplate names what plays, and no list offers the deleted engine.
    auto& selector = Probe::selector (*editor);
    EXPECT_EQ (selector.getSelectedId(), factoryEngineSelectorId (library, processor->getActiveEngineIndex()));
    EXPECT_EQ (selector.getText(), fallback);
    EXPECT_FALSE (selectorItems (selector).contains ("Doomed Engine"));
    EXPECT_TRUE (engineCard (panel, doomed).isEmpty());
    for (const auto& item : panel.getContext().engineItems)
        EXPECT_NE (item.name, "Doomed Engine");
}

TEST_P (CreateJourneys, EveryOfferedCanvasIsSavableAndTheReviewSaysWhatOfThePanelIsCut)
{
    auto& panel = openLibrary();
    auto& session = *editor->getCreateSession();
    session.newEngineDraft();
    uitest::pumpPending();

    for (int i = 0; i < marivolute::create::canvasProfileCount; ++i)
    {
        const auto& profile = *marivolute::create::getCanvasProfile (i);
        if (profile.custom)
            continue;
        SCOPED_TRACE (profile.label);
        panel.getContext().canvasProfileButtons[i].triggerClick();
        uitest::pumpPending();
        ASSERT_EQ (session.getActiveDraft()->visual.canvas_width, profile.width);

        const auto review = reviewEngineDraft (session.getActiveDraft());
        for (const auto& row : review.items)
            if (row.key == "backpanels")
                EXPECT_EQ (row.detail.contains ("cut to fill"), profile.width * 725 != profile.height * 1400) << row.detail;
        EXPECT_TRUE (review.canSave);
    }
}

TEST_P (CreateJourneys, ADraftSetAsideForTheLibraryComesBackWithEveryChoiceMade)
{
    auto& panel = openLibrary();
    auto& session = *editor->getCreateSession();
    auto& context = panel.getContext();
    session.newEngineDraft();
    uitest::pumpPending();

    // Two Cores, both cores, Next to the size, 4:3: the walk is on the
    // size page with Next open.
    context.coreCountButtons[1].triggerClick();
    uitest::pumpPending();
    for (int slot = 0; slot < 2; ++slot)
        panel.getSlotCoreChooser().applySlotCoreChoice (slot, 100 + session.getLaneCore (slot));
    context.nextStepButton.triggerClick();
    uitest::pumpPending();
    ASSERT_EQ (context.view.setupSubStep, marivolute::create::choosePanelSize);
    int classic = -1;
    for (int i = 0; i < marivolute::create::canvasProfileCount; ++i)
        if (marivolute::create::getCanvasProfile (i)->width == 1200)
            classic = i;
    ASSERT_GE (classic, 0);
    context.canvasProfileButtons[classic].triggerClick();
    uitest::pumpPending();
    ASSERT_TRUE (context.nextStepButton.isEnabled());
    const auto before = context.view;

    struct Visit { const char* what; std::function<void()> go; };
    const Visit visits[] = {
        { "engines", [&] { editor->onLibraryEngines(); } },
        { "cores", [&] { editor->onLibraryCores(); } },
        { "assets, then engines", [&] { editor->onLibraryAssets(); uitest::pumpPending(); editor->onLibraryEngines(); } },
    };
    for (const auto& visit : visits)
    {
        SCOPED_TRACE (visit.what);
        visit.go();
        uitest::pumpPending();
        ASSERT_EQ (session.getActiveDraft(), nullptr);
        ASSERT_NE (session.getSuspendedDraft(), nullptr);

        // One Back brings the draft back where it was.
        ASSERT_FALSE (panel.getBackButtonBounds().isEmpty());
        clickAt (panel, panel.getBackButtonBounds().getCentre());
        ASSERT_NE (session.getActiveDraft(), nullptr);
        EXPECT_EQ (session.getActiveDraft()->visual.canvas_width, 1200);
        EXPECT_EQ (context.view.setupStep, before.setupStep);
        EXPECT_EQ (context.view.setupSubStep, before.setupSubStep);
        EXPECT_TRUE (context.view.slotCoreChosen[0] && context.view.slotCoreChosen[1]);
        EXPECT_TRUE (context.coreCountChosen);
        EXPECT_TRUE (context.canvasChosen);
        EXPECT_TRUE (context.nextStepButton.isEnabled()) << context.nextStepButton.getTooltip();
        EXPECT_TRUE (panel.getBackButtonBounds().isEmpty()) << "nothing left to go back to";
    }
}

TEST_P (CreateJourneys, UndoAndRedoWalkThroughEachKindOfDraftEdit)
{
    openLibrary();
    auto& session = *editor->getCreateSession();
    double clock = 0.0;
    session.undoClock = [&clock] { return clock += 1000.0; }; // every edit a step of its own
    session.newEngineDraft();
    uitest::pumpPending();
    auto text = [&session] { return draftJsonText (*session.getActiveDraft()); };

    struct Edit { const char* what; std::function<void()> apply; };
    const Edit edits[] = {
        { "name", [&] { session.setDraftName ("Glass Choir"); } },
        { "canvas", [&] { session.setCanvasSize ("classic_4_3", "4:3", 1200, 900, false); } },
        { "core count", [&] { session.setTwoCoreEngine (false); } },
        { "core", [&] { session.setLaneCore (0, 7); } },
        { "tags", [&] { session.setDraftTags ({ "Lush" }); } },
        { "readout size", [&] { session.setGlobalValueTextSizeScale (1.3f); } },
    };
    std::vector<juce::String> states { text() };
    for (const auto& e : edits)
    {
        e.apply();
        uitest::pumpPending();
        ASSERT_NE (text(), states.back()) << e.what;
        states.push_back (text());
    }

    const juce::KeyPress undo ('z', juce::ModifierKeys::commandModifier, 0);
    const juce::KeyPress redo ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0);
    for (size_t i = states.size() - 1; i > 0; --i)
    {
        SCOPED_TRACE (edits[i - 1].what);
        ASSERT_TRUE (editor->keyPressed (undo));
        EXPECT_EQ (text(), states[i - 1]);
    }
    EXPECT_FALSE (session.canUndo());
    EXPECT_EQ (session.getActiveDraft()->visual.canvas_width, 1400) << "the draft as it was opened";
    for (size_t i = 1; i < states.size(); ++i)
    {
        ASSERT_TRUE (editor->keyPressed (redo));
        EXPECT_EQ (text(), states[i]) << edits[i - 1].what;
    }
    EXPECT_FALSE (session.canRedo());

    // A new edit after an undo drops what could be redone; a drag's many
    // changes close together are one step.
    editor->keyPressed (undo);
    session.undoClock = [&clock] { return clock += 10.0; };
    session.setDraftName ("Slow");
    session.setDraftName ("Slow Shimmer");
    EXPECT_FALSE (session.canRedo());
    editor->keyPressed (undo);
    EXPECT_EQ (text(), states[states.size() - 2]);
}


INSTANTIATE_TEST_SUITE_P (Scales, CreateJourneys, ::testing::Values ("1.0", "1.5"), editortest::scaleName);
} // namespace
