#pragma once

#include "Create/Workspace/EnginePanelFixture.h"
#include "Create/Workspace/AssetImportForms.h"
#include "Create/Workspace/WorkspaceFileChooser.h"
#include "UI/WindowTestKit.h"

#include <gtest/gtest.h>
#include <optional>

namespace marivolute::create
{
/** The panel's state where no public operation reaches it. */
struct WorkspaceControlsTestAccess
{
    // Binds references and owns nothing, so an access object must not be used after its panel is
    // dropped.
    WorkspaceControlsTestAccess (CreateEnginePanel& owner) : panel (owner), p (owner.getContext()) {}
    CreateEnginePanel& panel;
    WorkspaceContext& p;
    int& page() { return p.view.page; }
    int& setupStep() { return p.view.setupStep; }
    int& setupSubStep() { return p.view.setupSubStep; }
    // This flag and the next live in the setup page, not in the view state, so replacing the view
    // doesn't touch them.
    bool& canvasChosen() { return panel.getSetupPage().getFlags().canvasChosen; }
    bool& coreCountChosen() { return panel.getSetupPage().getFlags().coreCountChosen; }
    // Points at the first slot's flag; callers index it by slot, with no range check.
    bool* slotCoreChosen() { return p.view.slotCoreChosen; }
    int& assetCategory() { return p.view.assetCategory; }
    int& assetOwnerFilter() { return p.view.assetOwnerFilter; }
    int& assetPage() { return p.view.assetPage; }
    int& engineFilter() { return p.view.engineFilter; }
    bool& profileOpen() { return p.view.profileOpen; }
    juce::String& selectedAssetKey() { return p.view.selectedAssetKey; }
    juce::Uuid& selectedEngineId() { return p.view.selectedEngineId; }
    std::vector<WorkspaceViewState>& history() { return p.navigator.history; }
    // The dialog getters return pointers, which a test must expect to be null when no such dialog
    // is open.
    juce::AlertWindow* importWindow() { return panel.getAssetsPage().getImportWindow(); }
    juce::Component* importForm() { return panel.getAssetsPage().getImportForm(); }
    juce::AlertWindow* moveDialog() { return panel.getAssetsPage().getMoveDialog(); }
    juce::AlertWindow* renameDialog() { return panel.getAssetsPage().getRenameDialog(); }
    juce::AlertWindow* deleteDialog() { return panel.getAssetsPage().getDeleteDialog(); }
    juce::TextEditor& nameEditor() { return panel.getSetupPage().getControls().nameEditor.get(); }
    juce::TextEditor& descriptionEditor() { return panel.getSetupPage().getControls().descriptionEditor.get(); }
    juce::TextEditor& tagsEditor() { return panel.getSetupPage().getControls().tagsEditor.get(); }
    juce::TextEditor& canvasWidthEditor() { return panel.getSetupPage().getControls().canvasWidthEditor.get(); }
    juce::TextEditor& canvasHeightEditor() { return panel.getSetupPage().getControls().canvasHeightEditor.get(); }
    juce::TextButton& saveEngineButton() { return panel.getSetupPage().getControls().saveEngineButton; }
    juce::TextButton& nextStepButton() { return panel.getSetupPage().getControls().nextStepButton; }
    juce::TextButton& backStepButton() { return panel.getSetupPage().getControls().backStepButton; }
    juce::TextButton& importCore1Button() { return panel.getSetupPage().getControls().importCore1Button; }
    juce::TextButton& importCore2Button() { return panel.getSetupPage().getControls().importCore2Button; }
    // The index goes straight into the page's buttons unchecked, so it must name an existing
    // profile button.
    juce::TextButton& canvasProfileButton (int i) { return panel.getSetupPage().getControls().canvasProfileButtons[i]; }
    juce::TextButton& loadButton() { return panel.getFrame().getActions().loadButton; }
    juce::TextButton& editButton() { return panel.getFrame().getActions().editButton; }
    juce::TextButton& duplicateButton() { return panel.getFrame().getActions().duplicateButton; }
    juce::TextButton& deleteButton() { return panel.getFrame().getActions().deleteButton; }
    juce::TextButton& exportButton() { return panel.getEnginesPage().getExportButton(); }
    juce::TextButton& moreActionsButton() { return panel.getFrame().getActions().moreActionsButton; }
    juce::TextButton& importAssetButton() { return panel.getAssetsPage().getImportButton(); }
    juce::String libraryHeaderBlurb() { return panel.getLibraryHeaderText ({}).second; }
};
} // namespace marivolute::create

/** A real panel over a real session and library, refreshed after every
    change notice the way the dock wires it, with the file chooser replaced:
    each request is recorded and answered by the test. */
class WorkspacePanelTest : public EnginePanelTest
{
protected:
    void SetUp() override
    {
        EnginePanelTest::SetUp();
        marivolute::create::forgetChooserFolders(); // each test's choosers start where the workspace says
        // The chooser slot is left unfilled: no real dialog is made, and the callback is kept
        // instead.
        chooserSeam.emplace ([this] (const marivolute::create::FileChooserRequest& request,
                                     std::unique_ptr<juce::FileChooser>&, marivolute::create::FileChosenCallback done) {
            requests.push_back (request);
            // There is room for one callback, so a second request before an answer replaces the
            // first one's, though both stay in the request list.
            pendingAnswer = std::move (done);
        });
        makePanel();
    }

    void TearDown() override
    {
        uitest::closeModals<juce::AlertWindow>();
        dropPanel();
        chooserSeam.reset();
        EnginePanelTest::TearDown();
    }

    void makePanel()
    {
        // Names the base method explicitly, since this one hides it; without the refresh the panel
        // would not yet have been told to read the session.
        EnginePanelTest::makePanel (900, 600);
        panel->refreshFromSession();
    }

    // Built anew on every call, so it follows the panel that exists at that moment.
    marivolute::create::WorkspaceControlsTestAccess state() { return { *panel }; }

    /** Answers the last chooser (the empty file cancels). */
    void answer (const juce::File& file)
    {
        // A failed assertion leaves this method but not the calling test, which runs on with the
        // failure recorded.
        ASSERT_TRUE (pendingAnswer != nullptr) << "no chooser is open";
        // The callback is taken out and the member cleared before it runs, because it may open
        // another chooser. Clearing afterwards would throw away that new request's callback.
        auto done = std::move (pendingAnswer);
        pendingAnswer = nullptr;
        done (file);
    }

    /** Shows an asset group with the asset of that key selected. */
    void selectAsset (int group, const marivolute::EngineAssetRef& ref)
    {
        panel->showAssetsPage();
        panel->getAssetsPage().openAssetCategory (group);
        // Written directly into the view once the group is open, so the refresh below is what
        // brings the selection to the screen.
        state().selectedAssetKey() = marivolute::getAssetKey (ref);
        panel->refreshFromSession();
    }

    /** Opens My Assets' import dialog, picks the role at that index and
        confirms it, which opens the file chooser; false without a form. */
    bool chooseImportRole (int role)
    {
        panel->showAssetsPage();
        panel->getAssetsPage().showImportAssetDialog();
        // The cast gives null both when no form is open and when the form is of another kind.
        auto* form = dynamic_cast<marivolute::create::AssetImportForm*> (state().importForm());
        if (form == nullptr)
            return false;
        // Sent synchronously, so whatever listens to the box has seen the role before the dialog
        // is confirmed.
        form->getRoleBox().setSelectedItemIndex (role, juce::sendNotificationSync);
        // The pump inside lets the confirmation run, so the chooser request can be answered next.
        // A missing window is recorded as a failure there, yet true is still returned here.
        dismiss (state().importWindow(), 1);
        return true;
    }

    /** Pumps the message loop until the panel's picture job has answered. */
    bool waitForAssetWork()
    {
        // Waits just for the job to stop running. It says nothing about success, and is met at
        // once if no job was started.
        return uitest::pumpUntil ([this] { return ! panel->getAssetsPage().isAssetImportRunning(); }, 20000);
    }

    /** The box the panel shows now: "Title. Message", or "" without one. */
    juce::String currentBox()
    {
        auto* box = panel->getContext().boxes.getCurrentBox ();
        return box == nullptr ? juce::String() : box->getDescription();
    }

    /** Answers a modal window as its button would. */
    static void dismiss (juce::AlertWindow* window, int result)
    {
        ASSERT_NE (window, nullptr);
        // Leaving the modal state only queues the window's callbacks; the pump below is what runs
        // them before the test goes on.
        window->exitModalState (result);
        uitest::pumpPending();
    }

    std::optional<marivolute::create::ScopedFileChooserLauncher> chooserSeam;
    std::vector<marivolute::create::FileChooserRequest> requests;
    marivolute::create::FileChosenCallback pendingAnswer;
};
