/*
 * Calls the pages' own methods in the order a user would cause them, then checks the view state,
 * the session's draft and the texts on the buttons. The state object gives access to the controls
 * and to writable view fields, so a test can also start in the middle of the setup. Text set
 * silently in an editor needs a commit call before the draft has it, and a view field written
 * directly needs an update call before the buttons follow. From the review, advanceSetup either
 * returns to the library or asks the panel's owner to save.
 */
#include "WorkspacePanelFixture.h"

using namespace marivolute::create;

TEST_F (WorkspacePanelTest, CoreCountAndCustomCanvasDriveTheSession)
{
    auto s = state();
    session->newEngineDraft();
    EXPECT_FALSE (s.nextStepButton().isEnabled());
    EXPECT_FALSE (s.backStepButton().isEnabled()) << "nothing before the first sub-step";

    panel->getSetupPage().advanceSetup ();
    EXPECT_EQ (s.setupSubStep(), 0) << "only the core count buttons move on";

    // False chooses one core, which the draft stores as hq_control_hidden; the call also moves on
    // to the next sub-step.
    panel->getSetupPage().chooseCoreCount (false);
    EXPECT_TRUE (s.coreCountChosen());
    EXPECT_EQ (s.setupSubStep(), 1);
    EXPECT_TRUE (session->getActiveDraft()->visual.hq_control_hidden);
    EXPECT_EQ (s.nextStepButton().getTooltip(), "Choose a core to continue.");
    EXPECT_TRUE (s.backStepButton().isEnabled());

    // Neither value is taken as typed: the draft ends up with 1120 by 560, and the corrected width
    // is written back to its editor.
    s.canvasWidthEditor().setText ("5000", false);
    s.canvasHeightEditor().setText ("100", false);
    panel->getSetupPage().applyCustomCanvasSize();
    const auto& visual = session->getActiveDraft()->visual;
    EXPECT_EQ (visual.canvas_width, 1120);
    EXPECT_EQ (visual.canvas_height, 560);
    EXPECT_TRUE (visual.canvas_custom);
    EXPECT_TRUE (s.canvasChosen());
    EXPECT_EQ (s.canvasWidthEditor().getText(), "1120");
    // Button 5 stands for the custom size, so it lights up and the first profile does not.
    EXPECT_TRUE (s.canvasProfileButton (5).getToggleState());
    EXPECT_FALSE (s.canvasProfileButton (0).getToggleState());

    // Back on the panel-art sub-step before a canvas was chosen: the Core 1
    // button returns to the size.
    s.canvasChosen() = false;
    s.setupSubStep() = 2;
    // The two fields above were written directly, so the buttons have to be brought up to date by
    // hand.
    panel->getSetupPage().updatePanelSetupButtons();
    EXPECT_EQ (s.importCore1Button().getButtonText(), "Choose Size");
    EXPECT_EQ (s.importCore1Button().getTooltip(), "Return to Canvas size before importing panel art");
    // Back from sub-step 2 leads to 4, the canvas size. The button then reads "Import Panel" again
    // although no canvas has been chosen yet.
    panel->getSetupPage().stepSetupSubStepBack();
    EXPECT_EQ (s.setupSubStep(), 4);
    EXPECT_EQ (s.importCore1Button().getButtonText(), "Import Panel");
}

TEST_F (WorkspacePanelTest, MetadataEditorsCommitTheirText)
{
    auto s = state();
    session->newEngineDraft();
    // Each editor commits on its own (Return or focus loss); the refresh that
    // follows writes the session's text back into the others.
    s.nameEditor().setText ("Wide Thing", false);
    panel->getSetupPage().commitDraftName();
    s.descriptionEditor().setText ("Two lines\nof text", false);
    panel->getSetupPage().commitDraftDescription();
    // Semicolon, line break and comma all separate tags, and the empty pieces after "slow" are
    // dropped, which leaves three.
    s.tagsEditor().setText ("Chorus;wide\nslow,,  ", false);
    panel->getSetupPage().commitDraftTags();
    const auto* draft = session->getActiveDraft();
    EXPECT_EQ (juce::StringArray (draft->tags.data(), (int) draft->tags.size()).joinIntoString ("|"), "Chorus|wide|slow");
    EXPECT_EQ (draft->name, "Wide Thing");
    EXPECT_EQ (draft->description, "Two lines\nof text");

    // Nothing while the panel writes its own controls.
    s.tagsEditor().setText ("", false);
    panel->refreshFromSession();
    EXPECT_EQ (draft->tags.size(), 3u);
}

TEST_F (WorkspacePanelTest, SaveButtonNamesTheFirstBlocker)
{
    auto s = state();
    session->newEngineDraft();
    session->setDraftName ("");
    const auto review = session->reviewDraft();
    ASSERT_FALSE (review.canSave) << "a nameless draft has a blocker";
    // Dereferenced without a check against end(), which relies on the assertion above: a review
    // that cannot be saved has a blocker.
    const auto& first = *std::find_if (review.items.begin(), review.items.end(),
                                       [] (const auto& i) { return i.status == ReviewStatus::blocker; });
    EXPECT_FALSE (s.saveEngineButton().isEnabled());
    EXPECT_EQ (s.saveEngineButton().getTooltip(), first.title + ": " + first.detail);
    // The review step reports 2 because of the blocker, while 7, which is no step of the setup,
    // gives 1.
    EXPECT_EQ (panel->getSetupPage().getStepReviewState (3), 2);
    EXPECT_EQ (panel->getSetupPage().getStepReviewState (7), 1);
}

TEST_F (WorkspacePanelTest, ReviewOfASavedLibraryDraftReturnsToItsProfile)
{
    auto s = state();
    const auto id = makeUserEngine ("Saved One");
    session->openLibraryEngineAsDraft (id);
    ASSERT_EQ (s.setupStep(), 3);
    ASSERT_FALSE (session->hasUnsavedChanges());
    // A blocker would stop the review from leaving for the profile, so the rest of the test would
    // prove nothing.
    if (! session->reviewDraft().canSave)
        GTEST_SKIP() << "this library draft has a blocker";

    int saveRequests = 0;
    // The handler refers to a local counter, so it must not be called once this test has ended; it
    // is cleared further down.
    panel->onSaveRequested = [&saveRequests] { ++saveRequests; };
    panel->getSetupPage().advanceSetup ();
    EXPECT_TRUE (panel->isHomeMode());
    EXPECT_EQ (saveRequests, 0) << "nothing to save";
    EXPECT_EQ (s.page(), 0);
    EXPECT_TRUE (s.profileOpen());
    EXPECT_EQ (s.selectedEngineId(), id);
    EXPECT_TRUE (s.history().empty());

    // Unsaved changes ask the owner to save, and stay in the draft.
    session->openLibraryEngineAsDraft (id);
    // Renaming is what makes the draft unsaved, so the same call now asks for a save and stays on
    // the draft.
    session->setDraftName ("Changed Name");
    panel->getSetupPage().advanceSetup ();
    EXPECT_EQ (saveRequests, 1);
    EXPECT_FALSE (panel->isHomeMode());
    panel->onSaveRequested = nullptr;
    panel->getSetupPage().advanceSetup ();
    EXPECT_FALSE (panel->isHomeMode()) << "without a save handler Next does nothing";
}

TEST_F (WorkspacePanelTest, ReviewItemsOpenTheirSetting)
{
    auto s = state();
    session->newEngineDraft();
    int visualEditors = 0;
    panel->onShowVisualEditor = [&visualEditors] { ++visualEditors; };
    s.setupStep() = 3;
    // Keys map to places: "canvas" leads to step 0, sub-step 4, and "readouts" to step 1, where it
    // also opens the visual editor. An unknown key leaves the step as it is.
    panel->getSetupPage().openReviewItem ("canvas");
    EXPECT_EQ (s.setupStep(), 0);
    EXPECT_EQ (s.setupSubStep(), 4);
    panel->getSetupPage().openReviewItem ("readouts");
    EXPECT_EQ (s.setupStep(), 1);
    EXPECT_EQ (visualEditors, 1);
    panel->getSetupPage().openReviewItem ("nonsense");
    EXPECT_EQ (s.setupStep(), 1);
    panel->getSetupPage().setSetupStep (3);
    EXPECT_EQ (s.setupStep(), 3);
}

TEST_F (WorkspacePanelTest, LibraryButtonsOnAFactoryAsset)
{
    auto s = state();
    panel->showAssetsPage();
    panel->getAssetsPage().openAssetCategory (2);
    ASSERT_FALSE (s.selectedAssetKey().isEmpty()) << "the group's first (factory) asset";
    // A factory asset has a selected key but no user asset behind it, and the buttons below are
    // disabled in that state.
    ASSERT_EQ (panel->getAssetsPage().getSelectedAsset(), nullptr);
    panel->updateButtonsForPage();
    // Joined with "or", so a single enabled button is enough to fail.
    EXPECT_FALSE (s.editButton().isEnabled() || s.duplicateButton().isEnabled() || s.deleteButton().isEnabled());
    EXPECT_EQ (s.editButton().getTooltip(), "Factory assets are locked. Import a copy before editing.");
    EXPECT_EQ (s.deleteButton().getTooltip(), "Factory assets cannot be deleted.");
    EXPECT_EQ (s.moreActionsButton().getTitle(), "Asset actions and view options");
}
