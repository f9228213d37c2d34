// The setup walk of an open draft and the states of the library and setup
// buttons: the panel's side of SetupFlow and LibraryButtonStates.
#include "CreateEnginePanel.h"
#include "LibraryButtonStates.h"
#include "WorkspaceControls.h"

#include "Create/Look/CreateStyle.h"

namespace marivolute::create
{
namespace
{
// Walks an open draft through its setup pages and keeps the library and setup buttons matched to
// the panel's state. The position lives in view.setupStep and view.setupSubStep; free functions
// compute each move, and applySetupMove stores it, auditions the page's core and lays the panel
// out again. Button states work alike: the panel fills a plain struct, a function decides, and the
// result is applied to the buttons. Edits go to the session, which may refresh the panel during
// the call, so draft pointers must be fetched again afterwards.
constexpr int libraryPageEngines = 0;

// The pointer leads into the given vector, so it must not be kept past a change of the rows.
const CreateEngineListItem* findEngineRow (const std::vector<CreateEngineListItem>& rows, const juce::Uuid& id)
{
    for (const auto& row : rows)
        if (row.id == id)
            return &row;
    return nullptr;
}

void applyFace (juce::Button& button, const ButtonFace& face)
{
    // An empty caption keeps the button's present text, while an empty tooltip does clear the old
    // one.
    if (face.caption.isNotEmpty())
        button.setButtonText (face.caption);
    button.setTooltip (face.tooltip);
    button.setVisible (face.visible);
    button.setEnabled (face.enabled);
}
} // namespace

//==============================================================================
void CreateEnginePanel::commitDraftName()
{
    // syncing is set while the panel fills its own controls. Without this test such a write could
    // come back here as if the user had typed it.
    if (! syncing)
        session->setDraftName (nameEditor.getText());
}

void CreateEnginePanel::commitDraftDescription()
{
    if (! syncing)
        session->setDraftDescription (descriptionEditor.getText());
}

void CreateEnginePanel::commitDraftTags()
{
    if (! syncing)
        session->setDraftTags (tokeniseDraftTags (tagsEditor.getText()));
}

//==============================================================================
void CreateEnginePanel::updateButtonsForPage()
{
    LibraryButtonContext c;
    c.home = isHomeMode();
    c.page = view.page;
    c.profileOpen = view.profileOpen;
    c.assetCategory = view.assetCategory;
    // Either kind of way back counts: a profile return entry, or a draft return anywhere in the
    // history, not just at its end.
    c.returnEntry = hasProfileReturnEntry()
                    || std::any_of (navigator.history.begin(), navigator.history.end(), [] (const auto& e) { return e.isDraftReturn; });
    const auto* asset = getSelectedAsset();
    c.assetSelected = asset != nullptr;
    c.assetMissing = asset != nullptr && asset->missing;
    c.assetLinked = asset != nullptr && asset->useCount > 0;
    c.assetKeyEmpty = view.selectedAssetKey.isEmpty();
    c.coreFamily = view.coreFamily;
    // The stored id alone is not enough: the core must still be in the cached list, since a
    // deleted one can leave its id behind.
    c.userCoreSelected = ! view.selectedUserCoreId.isNull()
                         && std::any_of (userCores.begin(), userCores.end(),
                                         [this] (const auto& e) { return e.id == view.selectedUserCoreId; });
    c.factoryCoreShown = view.factoryCoreId != 17;
    c.pickingCoreForSlot = pickingCoreForSlot;
    const auto* engine = findEngineRow (engineItems, view.selectedEngineId);
    c.engineSelected = engine != nullptr;
    c.userEngineSelected = engine != nullptr && ! engine->isFactory;
    c.oneCoreEngine = engine != nullptr && engine->oneCore;

    const auto s = computeLibraryButtonStates (c);
    applyFace (newEngineButton, s.newEngine);
    applyFace (loadButton, s.load);
    applyFace (editButton, s.edit);
    applyFace (duplicateButton, s.duplicate);
    applyFace (exportButton, s.exportEngine);
    applyFace (deleteButton, s.remove);
    importAssetButton.setVisible (s.importAsset.visible);
    // Visibility comes from the computed state, but enabling depends on the import in progress, so
    // a second one cannot be started meanwhile.
    importAssetButton.setEnabled (! assetImports.isRunning());
    applyFace (moreActionsButton, s.moreActions);
    // The title is the name given to screen readers.
    moreActionsButton.setTitle (s.moreActions.tooltip);
}

void CreateEnginePanel::updatePanelSetupButtons()
{
    const auto* draft = session->getActiveDraft();
    if (draft == nullptr)
        return;
    const bool oneCore = isOneCoreDraft (*draft);
    const auto& visual = draft->visual;

    // Passing false sends no change message, so filling the fields does not look like an edit of
    // the size.
    canvasWidthEditor.setText (juce::String (visual.canvas_width), false);
    canvasHeightEditor.setText (juce::String (visual.canvas_height), false);

    bool profileShownSelected = false;
    for (int i = 0; i < canvasProfileCount; ++i)
    {
        const auto* profile = getCanvasProfile (i);
        // A profile matches by its shape id. The custom profile also matches whenever the draft is
        // flagged custom, whatever shape id it holds.
        const bool selected = profile != nullptr
                              && (visual.canvas_shape_id == profile->id || (profile->custom && visual.canvas_custom));
        profileShownSelected = profileShownSelected || selected;
        auto& button = canvasProfileButtons[i];
        button.setToggleState (selected, juce::dontSendNotification);
        button.setColour (juce::TextButton::textColourOffId,
                          selected ? CreateStyle::textBright() : CreateStyle::textPrimary().withAlpha (0.86f));
    }
    // The size page shows the draft's size as the selected card: seen there,
    // it is the choice, and Next takes it without a click on that card.
    if (view.setupStep == 0 && view.setupSubStep == choosePanelSize && profileShownSelected
        && isCanvasSizeValid (visual.canvas_width, visual.canvas_height))
        canvasChosen = true;

    importCore1Button.setButtonText (importCore1Caption (*draft));
    importCore2Button.setButtonText (importCore2Caption (*draft));
    // This has to run before areAllSlotCoresChosen is asked below: it drops the choice of a user
    // core that has left the library, and Next must see that.
    populateSlotCoreMenus();

    // Until a size is chosen, the Core 1 import button offers the way back to the size page
    // instead, replacing the caption set above.
    if (view.setupStep == 0 && view.setupSubStep == importPanelArt && ! canvasChosen)
    {
        importCore1Button.setButtonText ("Choose Size");
        importCore1Button.setTooltip ("Return to Canvas size before importing panel art");
    }
    else
    {
        // Written on every pass, as otherwise the "Choose Size" tooltip would stay on the button
        // after a size is chosen.
        importCore1Button.setTooltip ("Import or replace the core panel PNG");
    }
    // One picture import at a time, here and on the Assets page.
    importCore1Button.setEnabled (! assetImports.isRunning());
    importCore2Button.setEnabled (! assetImports.isRunning());

    backStepButton.setButtonText ("Back");
    backStepButton.setTooltip ("Previous setup step");
    // Only the very first position, step 0 with sub-step 0, has nothing before it.
    backStepButton.setEnabled (view.setupStep != 0 || view.setupSubStep != 0);

    // One review serves the Next state, the Save button and its tooltip, so the three agree within
    // a pass.
    const auto review = session->reviewDraft();
    SetupNextInputs in;
    in.at = { view.setupStep, view.setupSubStep };
    in.oneCore = oneCore;
    in.allSlotsChosen = areAllSlotCoresChosen();
    in.canvasChosen = canvasChosen;
    in.sizeValid = isCanvasSizeValid (visual.canvas_width, visual.canvas_height);
    in.panelsOk = getAssetReadiness (review, "backpanels") != 2;
    in.canSave = review.canSave;
    in.unsaved = session->hasUnsavedChanges();
    const auto next = computeSetupNextState (in);
    nextStepButton.setButtonText ("Next");
    nextStepButton.setTooltip (next.tooltip);
    nextStepButton.setEnabled (next.enabled);

    saveEngineButton.setEnabled (review.canSave);
    saveEngineButton.setButtonText (in.unsaved ? "Save Engine" : "Open Library");
    juce::String saveTip = in.unsaved ? "Save engine draft" : "Open your engine library";
    // A draft that cannot be saved shows its first blocker in the tooltip. Later blockers appear
    // once the earlier ones are solved.
    if (! review.canSave)
        for (const auto& item : review.items)
            if (item.status == ReviewStatus::blocker)
            {
                saveTip = item.title + ": " + item.detail;
                break;
            }
    saveEngineButton.setTooltip (saveTip);
}

bool CreateEnginePanel::areAllSlotCoresChosen() const
{
    const auto* draft = session->getActiveDraft();
    // The second slot is only asked about when the draft has two cores.
    return draft != nullptr && view.slotCoreChosen[0] && (isOneCoreDraft (*draft) || view.slotCoreChosen[1]);
}

//==============================================================================
void CreateEnginePanel::relayoutSetup()
{
    // The update comes before the layout because it can drop slot choices and change captions and
    // button states that the layout and painting should already reflect.
    updatePanelSetupButtons();
    resized();
    repaint();
}

void CreateEnginePanel::applySetupMove (const SetupMove& move)
{
    // A move that leads nowhere, as at the end of the walk, causes no audition change and no
    // layout.
    if (! move.moved)
        return;
    view.setupStep = move.to.step;
    view.setupSubStep = move.to.subStep;
    // Reads the position from view, so both fields must be stored before this call.
    auditionCoreOfSetupPage();
    relayoutSetup();
}

void CreateEnginePanel::auditionCoreOfSetupPage()
{
    // The faceplate and the header's breadcrumb show the auditioned core:
    // on the pages of the panel's size and first panel that is Core 1, on
    // the second panel's page Core 2, whichever sound was chosen last.
    if (view.setupStep != 0 || session->getActiveDraft() == nullptr)
        return;
    if (view.setupSubStep == choosePanelSize || view.setupSubStep == importPanelArt)
        session->setHqAudition (false);
    else if (view.setupSubStep == importCore2Art)
        session->setHqAudition (true);
}

static bool activeDraftIsOneCore (const CreateSession& session)
{
    const auto* draft = session.getActiveDraft();
    // Without a draft this answers false, so the position functions then follow the two-core walk.
    return draft != nullptr && isOneCoreDraft (*draft);
}

void CreateEnginePanel::setSetupStep (int step)
{
    applySetupMove (setSetupStepPosition ({ view.setupStep, view.setupSubStep }, step, activeDraftIsOneCore (*session)));
}

void CreateEnginePanel::advanceSetup()
{
    if (session->getActiveDraft() == nullptr)
        return;
    // Text still in the editors is handed to the draft first, so the review and the save below
    // include it.
    commitDraftName();
    commitDraftDescription();
    commitDraftTags();
    // The commits refreshed the panel; the draft may be gone.
    const auto* draft = session->getActiveDraft();
    if (draft == nullptr)
        return;

    // The last step has three outcomes. A draft with blockers stays where it is, one with unsaved
    // changes asks the owner to save and also stays, and one already saved closes and opens the
    // library at its engine.
    if (view.setupStep == 3)
    {
        if (! session->reviewDraft().canSave)
            return;
        if (session->hasUnsavedChanges())
        {
            if (onSaveRequested != nullptr)
                onSaveRequested();
            return;
        }
        // Copied before the drafts are closed, because the draft pointer must not be used after
        // that.
        const auto id = draft->sourceEngineId;
        session->closeAllDrafts();
        // Old entries could lead Back to a setup whose draft has just been closed.
        navigator.history.clear();
        view.page = libraryPageEngines;
        view.selectedEngineId = id;
        // A null id has no engine to show, so the library then opens without a profile.
        view.profileOpen = ! id.isNull();
        view.enginePage = 0;
        notifySectionChanged();
        enginesPageView.ensureSelectedEngineVisible (true);
        refreshFromSession();
        return;
    }

    applySetupMove (advanceSetupPosition ({ view.setupStep, view.setupSubStep }, isOneCoreDraft (*draft)));
}

void CreateEnginePanel::stepSetupBack()
{
    applySetupMove (stepSetupPositionBack ({ view.setupStep, view.setupSubStep }, activeDraftIsOneCore (*session)));
}

void CreateEnginePanel::stepSetupSubStepBack()
{
    applySetupMove (stepSubStepBack ({ view.setupStep, view.setupSubStep }));
}

void CreateEnginePanel::openReviewItem (const juce::String& key)
{
    const auto target = reviewItemTarget (key);
    switch (target.kind)
    {
        case ReviewItemTarget::Kind::none:
            return;
        case ReviewItemTarget::Kind::visualEditor:
            // The layout is only redone when the step really changes; the visual editor is asked
            // for in both cases.
            if (view.setupStep != target.step)
            {
                view.setupStep = target.step;
                relayoutSetup();
            }
            if (onShowVisualEditor != nullptr)
                onShowVisualEditor();
            return;
        case ReviewItemTarget::Kind::step:
            if (target.subStep >= 0)
                view.setupSubStep = target.subStep;
            if (view.setupStep == target.step)
            {
                auditionCoreOfSetupPage();
                return;
            }
            view.setupStep = target.step;
            auditionCoreOfSetupPage();
            relayoutSetup();
            return;
    }
}

void CreateEnginePanel::chooseCoreCount (bool twoCores)
{
    session->setTwoCoreEngine (twoCores);
    coreCountChosen = true;
    // Choices made under the previous count are dropped, so each slot in use must be chosen again
    // before areAllSlotCoresChosen holds.
    resetSlotCoreChoices();
    view.setupSubStep = chooseSound;
    relayoutSetup();
}

void CreateEnginePanel::applyCustomCanvasSize()
{
    const auto size = fitCustomCanvasSize (canvasWidthEditor.getText(), canvasHeightEditor.getText());
    // The fitted size is written back, so the fields show what the draft gets rather than what was
    // typed.
    canvasWidthEditor.setText (juce::String (size.x), false);
    canvasHeightEditor.setText (juce::String (size.y), false);
    // Set before the session call, so a refresh during that call already finds the size chosen.
    canvasChosen = true;
    session->setCanvasSize ("custom", "Custom", size.x, size.y, true);
}

int CreateEnginePanel::getStepReviewState (int step) const
{
    return getStepReviewStateOf (session->reviewDraft(), step);
}
} // namespace marivolute::create
