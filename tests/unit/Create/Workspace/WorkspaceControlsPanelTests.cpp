/*
 * Drives the workspace panel's buttons, menus and filters through a test view of its state, and
 * checks the page, selection, drafts and message boxes that result. The tests write the selection
 * or the open profile straight into that state, then call updateButtonsForPage so that the buttons
 * match before one is used. Menu choices are fed in as result numbers, so no menu has to be open.
 * Actions that go through a button click need the message loop pumped before their effect can be
 * checked.
 */
#include "WorkspacePanelFixture.h"

using namespace marivolute::create;

namespace
{
/** Clicks as the user would: the click arrives from the message loop. */
void click (juce::Button& button)
{
    // triggerClick only posts a message. Without the pump, the checks after a click would run
    // before the button's handler.
    button.triggerClick();
    uitest::pumpPending();
}
} // namespace

TEST_F (WorkspacePanelTest, ControlsCarryTheirCaptionsAndTooltips)
{
    auto s = state();
    EXPECT_EQ (s.nextStepButton().getTooltip(), "Move to the next engine-building stage");
    EXPECT_EQ (s.deleteButton().getButtonText(), "Delete");
    EXPECT_EQ (s.canvasProfileButton (0).getTooltip(), "Marivolute canvas, 1400 x 725");
    EXPECT_EQ (s.canvasWidthEditor().getTooltip(), "Custom range: 800-2400 W, 560-1800 H, aspect 3:4 to 2:1.");
    // Alpha 0 is not the same as hidden: the transparent button still takes the mouse and so can
    // show its tooltip.
    EXPECT_EQ (s.canvasProfileButton (0).getAlpha(), 0.0f);
    EXPECT_TRUE (s.descriptionEditor().isMultiLine());
    EXPECT_TRUE (s.descriptionEditor().getReturnKeyStartsNewLine());
    EXPECT_FALSE (s.tagsEditor().isMultiLine());
}

// One button does different work depending on the page and on whether a profile is open. Drafts
// are closed between the parts, since an open draft takes the panel out of home mode.
TEST_F (WorkspacePanelTest, LibraryButtonsActByPage)
{
    auto s = state();
    const auto id = makeUserEngine ("Clicky");
    panel->showEnginesPage();
    s.selectedEngineId() = id;
    panel->updateButtonsForPage();

    // Engines page, profile closed: Edit opens the engine as a draft.
    click (s.editButton());
    ASSERT_FALSE (panel->isHomeMode());
    EXPECT_EQ (session->getActiveDraft()->sourceEngineId, id);
    session->closeAllDrafts();

    // Profile open: Export reads "Review" and opens the draft on its last step.
    panel->showEnginesPage();
    s.selectedEngineId() = id;
    s.profileOpen() = true;
    panel->updateButtonsForPage();
    click (s.exportButton());
    ASSERT_FALSE (panel->isHomeMode());
    EXPECT_EQ (s.setupStep(), 3);
    session->closeAllDrafts();

    // Profile open: Delete reads "Advanced" and asks nothing of the library.
    const auto before = library().engines.size();
    panel->showEnginesPage();
    s.selectedEngineId() = id;
    s.profileOpen() = true;
    panel->getEnginesPage().handleAdvancedMenuResult (2, id, 7);
    EXPECT_EQ (s.page(), 2) << "Core Recipes opens the Cores page";
    // Neither call may open a draft: 0 is what JUCE reports for a dismissed menu, and the null id
    // names no engine to edit.
    panel->getEnginesPage().handleAdvancedMenuResult (0, id, 7);
    panel->getEnginesPage().handleAdvancedMenuResult (1, juce::Uuid::null(), 7);
    EXPECT_TRUE (panel->isHomeMode());
    int visualEditors = 0;
    panel->onShowVisualEditor = [&visualEditors] { ++visualEditors; };
    // With a valid engine the same choice 1 opens a draft and asks for the visual editor exactly
    // once.
    panel->getEnginesPage().handleAdvancedMenuResult (1, id, 7);
    EXPECT_FALSE (panel->isHomeMode());
    EXPECT_EQ (visualEditors, 1);
    EXPECT_TRUE (s.history().empty());
    EXPECT_EQ (library().engines.size(), before);
}

TEST_F (WorkspacePanelTest, MenuResultsClickOnlyEnabledButtons)
{
    auto s = state();
    panel->showEnginesPage();
    s.selectedEngineId() = juce::Uuid::null();
    panel->updateButtonsForPage();
    // The precondition of this part: with Edit enabled, choice 6 would rightly leave home mode.
    ASSERT_FALSE (s.editButton().isEnabled());
    panel->handleActionsMenuResult (6);
    uitest::pumpPending();
    EXPECT_TRUE (panel->isHomeMode()) << "Edit is disabled without a selection";

    panel->handleActionsMenuResult (4);
    uitest::pumpPending();
    EXPECT_FALSE (panel->isHomeMode()) << "New Engine";
    session->closeAllDrafts();

    // Filters are clicked whatever their state; "Show Factory" is id 41.
    panel->showEnginesPage();
    panel->handleActionsMenuResult (41);
    uitest::pumpPending();
    EXPECT_EQ (s.engineFilter(), 2);
    panel->handleActionsMenuResult (42);
    uitest::pumpPending();
    EXPECT_EQ (s.engineFilter(), 1);
    EXPECT_TRUE (s.selectedEngineId().isNull()) << "no user engine: nothing to select";
}

// The box is checked straight after the menu call with no pump between, so choice 18 has to act
// within the call, unlike the choices that click a button.
TEST_F (WorkspacePanelTest, DeleteEngineFromTheMenuSparesFactoryEngines)
{
    UITEST_REQUIRE_DISPLAY();
    auto s = state();
    panel->showEnginesPage();
    const auto factory = std::find_if (library().engines.begin(), library().engines.end(),
                                       [] (const auto& e) { return e.isFactory; });
    ASSERT_NE (factory, library().engines.end());
    s.selectedEngineId() = factory->id;
    panel->handleActionsMenuResult (18);
    EXPECT_EQ (panel->getContext().boxes.getCurrentBox (), nullptr) << "no box that could only end in a refusal";

    const auto id = makeUserEngine ("Doomed");
    // The engine was made behind the panel's back, so the panel has to read the session again
    // before it can be selected.
    panel->refreshFromSession();
    s.selectedEngineId() = id;
    panel->handleActionsMenuResult (18);
    ASSERT_NE (panel->getContext().boxes.getCurrentBox (), nullptr);
    EXPECT_EQ (panel->getContext().boxes.getCurrentBox ()->getName(), "Delete Engine");
    // Closes the box by its serial with result 1. The action passed in is empty, so this call
    // itself deletes nothing.
    panel->getContext().boxes.confirmationDismissed (panel->getContext().boxes.getCurrentBoxSerial (), 1, [this, id] {});
}

TEST_F (WorkspacePanelTest, AssetOwnerFilterKeepsOrMovesTheSelection)
{
    auto s = state();
    const auto mine = storeArt ("mix_knob", juce::Colours::red);
    selectAsset (2, mine);
    panel->getAssetsPage().setAssetOwnerFilter (1);
    EXPECT_EQ (s.selectedAssetKey(), marivolute::getAssetKey (mine)) << "still passes the filter";
    panel->getAssetsPage().setAssetOwnerFilter (2);
    // The user's own asset fails filter 2, so the selection has to move, and the page returns to
    // 0.
    EXPECT_NE (s.selectedAssetKey(), marivolute::getAssetKey (mine));
    EXPECT_EQ (s.assetPage(), 0);
    EXPECT_FALSE (s.selectedAssetKey().isEmpty()) << "the first factory asset";

    // An empty filtered group selects nothing.
    panel->getAssetsPage().openAssetCategory (5);
    panel->getAssetsPage().setAssetOwnerFilter (1);
    EXPECT_TRUE (s.selectedAssetKey().isEmpty());
}

TEST_F (WorkspacePanelTest, MenusOpenUnderADisplay)
{
    UITEST_REQUIRE_DISPLAY();
    auto s = state();
    const auto id = makeUserEngine ("Menu Engine");
    panel->addToDesktop (0);
    panel->setVisible (true);
    panel->showEnginesPage();
    s.selectedEngineId() = id;
    panel->updateButtonsForPage();
    panel->showActionsMenu();
    // The comma operator drops the result of dismissAllActiveMenus and yields true, so this line
    // serves to close the menu from inside the pump. The outcome is judged by the home mode check
    // at the end.
    EXPECT_TRUE (uitest::pumpUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(), true; }));
    s.profileOpen() = true;
    panel->getEnginesPage().showAdvancedMenu();
    juce::PopupMenu::dismissAllActiveMenus();
    // A menu's result arrives through the message loop, so it has to be pumped before the check.
    uitest::pumpPending();
    EXPECT_TRUE (panel->isHomeMode()) << "a dismissed menu does nothing";
    panel->removeFromDesktop();
}
