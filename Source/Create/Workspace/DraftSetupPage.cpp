// The setup walk of an open draft and the states of the setup buttons: the
// page's side of SetupFlow.
#include "DraftSetupPage.h"
#include "LibraryLists.h"
#include "WorkspaceControls.h"
#include "WorkspaceDialogs.h"
#include "WorkspaceFileChooser.h"

#include "Assets/PngCheck.h"
#include "Create/Look/CreateStyle.h"

namespace marivolute::create
{
//==============================================================================
void DraftSetupPage::commitDraftName()
{
    // While context.syncing is set, the text in the field is not written to the draft; the two
    // commits below follow the same rule.
    if (! context.syncing)
        session.setDraftName (controls.nameEditor->getText());
}

void DraftSetupPage::commitDraftDescription()
{
    if (! context.syncing)
        session.setDraftDescription (controls.descriptionEditor->getText());
}

void DraftSetupPage::commitDraftTags()
{
    if (! context.syncing)
        session.setDraftTags (tokeniseDraftTags (controls.tagsEditor->getText()));
}

// Sets the setup controls from the draft, the walk's position and one review. It also writes
// state: canvasChosen may turn true part way down, and the import caption and the Next inputs read
// it afterwards, so that order matters.
void DraftSetupPage::updatePanelSetupButtons()
{
    const auto* draft = session.getActiveDraft();
    if (draft == nullptr)
        return;
    const bool oneCore = isOneCoreDraft (*draft);
    const auto& visual = draft->visual;

    // The false argument keeps the editors from sending a change message, so a refresh does not
    // look like typing. Digits typed but not yet applied are replaced by the draft's size.
    controls.canvasWidthEditor->setText (juce::String (visual.canvas_width), false);
    controls.canvasHeightEditor->setText (juce::String (visual.canvas_height), false);

    bool profileShownSelected = false;
    for (int i = 0; i < canvasProfileCount; ++i)
    {
        const auto* profile = getCanvasProfile (i);
        // A card is selected by its shape id, and the custom card also by canvas_custom, whatever
        // id the draft carries. A missing profile leaves its button unselected.
        const bool selected = profile != nullptr
                              && (visual.canvas_shape_id == profile->id || (profile->custom && visual.canvas_custom));
        profileShownSelected = profileShownSelected || selected;
        auto& button = controls.canvasProfileButtons[i];
        button.setToggleState (selected, juce::dontSendNotification);
        button.setColour (juce::TextButton::textColourOffId,
                          selected ? CreateStyle::textBright() : CreateStyle::textPrimary().withAlpha (0.86f));
    }
    // The size page shows the draft's size as the selected card: seen there,
    // it is the choice, and Next takes it without a click on that card.
    if (view.setupStep == 0 && view.setupSubStep == choosePanelSize && profileShownSelected
        && isCanvasSizeValid (visual.canvas_width, visual.canvas_height))
        flags.canvasChosen = true;

    // The normal captions go in first, because the import page below replaces the first one while
    // no size is chosen. The next refresh after a choice brings the usual caption back.
    controls.importCore1Button.setButtonText (importCore1Caption (*draft));
    controls.importCore2Button.setButtonText (importCore2Caption (*draft));
    slotChooser.populateSlotCoreMenus();

    if (view.setupStep == 0 && view.setupSubStep == importPanelArt && ! flags.canvasChosen)
    {
        controls.importCore1Button.setButtonText ("Choose Size");
        controls.importCore1Button.setTooltip ("Return to Canvas size before importing panel art");
    }
    else
    {
        // Resets the tooltip the other branch may have left from an earlier refresh.
        controls.importCore1Button.setTooltip ("Import or replace the core panel PNG");
    }
    // One picture import at a time, here and on the Assets page.
    controls.importCore1Button.setEnabled (! pictureWorker.isRunning());
    controls.importCore2Button.setEnabled (! pictureWorker.isRunning());

    controls.backStepButton.setButtonText ("Back");
    controls.backStepButton.setTooltip ("Previous setup step");
    // Back is off just at the very start of the walk, step 0 with sub-step 0.
    controls.backStepButton.setEnabled (view.setupStep != 0 || view.setupSubStep != 0);
    controls.undoButton.setEnabled (session.canUndo());
    controls.redoButton.setEnabled (session.canRedo());

    // This one review feeds the Next button, the save button and its tooltip, so the three cannot
    // disagree within a refresh.
    const auto review = session.reviewDraft();
    SetupNextInputs in;
    in.at = { view.setupStep, view.setupSubStep };
    in.oneCore = oneCore;
    in.allSlotsChosen = areAllSlotCoresChosen();
    in.canvasChosen = flags.canvasChosen;
    in.sizeValid = isCanvasSizeValid (visual.canvas_width, visual.canvas_height);
    in.panelsOk = getAssetReadiness (review, "backpanels") != 2;
    in.canSave = review.canSave;
    in.unsaved = session.hasUnsavedChanges();
    const auto next = computeSetupNextState (in);
    controls.nextStepButton.setButtonText ("Next");
    controls.nextStepButton.setTooltip (next.tooltip);
    controls.nextStepButton.setEnabled (next.enabled);

    controls.saveEngineButton.setEnabled (review.canSave);
    // The button has two roles, matching the branches advanceSetup takes on step 3: with unsaved
    // changes it saves, with none it leads to the library. Blockers disable it in both.
    controls.saveEngineButton.setButtonText (in.unsaved ? "Save Engine" : "Open Library");
    juce::String saveTip = in.unsaved ? "Save engine draft" : "Open your engine library";
    if (! review.canSave)
        for (const auto& item : review.items)
            if (item.status == ReviewStatus::blocker)
            {
                // The first blocker in the review's order explains the disabled button: a title
                // "Name" with the detail "Missing" reads "Name: Missing".
                saveTip = item.title + ": " + item.detail;
                break;
            }
    controls.saveEngineButton.setTooltip (saveTip);
}

// Works from the choices recorded in the view, not from the cores the draft holds. Slot 1 counts
// just for a two-core draft, and with no draft the answer is false.
bool DraftSetupPage::areAllSlotCoresChosen() const
{
    const auto* draft = session.getActiveDraft();
    return draft != nullptr && view.slotCoreChosen[0]
           && (isOneCoreDraft (*draft) || view.slotCoreChosen[1]);
}

//==============================================================================
void DraftSetupPage::relayoutSetup()
{
    // The buttons are brought up to date before the layout, and onWalkMoved comes last, so its
    // listener sees the new position with the flags already settled.
    updatePanelSetupButtons();
    context.surface.resized();
    context.surface.repaint();
    if (onWalkMoved != nullptr)
        onWalkMoved();
}

// Carries out a move worked out by the SetupFlow functions. A refused move changes nothing and
// refreshes nothing. The position is written first because the audition and the button states are
// both derived from it.
void DraftSetupPage::applySetupMove (const SetupMove& move)
{
    if (! move.moved)
        return;
    view.setupStep = move.to.step;
    view.setupSubStep = move.to.subStep;
    auditionCoreOfSetupPage();
    relayoutSetup();
}

void DraftSetupPage::auditionCoreOfSetupPage()
{
    // The faceplate and the header's breadcrumb show the auditioned core:
    // on the pages of the panel's size and first panel that is Core 1, on
    // the second panel's page Core 2, whichever sound was chosen last.
    if (view.setupStep != 0 || session.getActiveDraft() == nullptr)
        return;
    // False auditions Core 1 and true Core 2. Sub-steps not named here, such as the sound choice,
    // keep the core auditioned before.
    if (view.setupSubStep == choosePanelSize || view.setupSubStep == importPanelArt)
        session.setHqAudition (false);
    else if (view.setupSubStep == importCore2Art)
        session.setHqAudition (true);
}

static bool activeDraftIsOneCore (const CreateSession& session)
{
    // No draft gives false, the same answer as a two-core draft, so a caller that must tell them
    // apart has to check the draft itself.
    const auto* draft = session.getActiveDraft();
    return draft != nullptr && isOneCoreDraft (*draft);
}

void DraftSetupPage::setSetupStep (int step)
{
    applySetupMove (setSetupStepPosition ({ view.setupStep, view.setupSubStep }, step,
                                          activeDraftIsOneCore (session)));
}

// Moves the walk one place on; on step 3 it saves the draft or leaves for the library instead.
void DraftSetupPage::advanceSetup()
{
    if (session.getActiveDraft() == nullptr)
        return;
    // Typed text goes into the draft first, so the review and the unsaved check below take it into
    // account.
    commitDraftName();
    commitDraftDescription();
    commitDraftTags();
    // The commits refreshed the panel; the draft may be gone.
    const auto* draft = session.getActiveDraft();
    if (draft == nullptr)
        return;

    if (view.setupStep == 3)
    {
        // Asked again here because the commits above may have changed the draft since the button
        // was last enabled.
        if (! session.reviewDraft().canSave)
            return;
        if (session.hasUnsavedChanges())
        {
            // The draft stays open after the request. A later call that finds nothing unsaved goes
            // on to the library below.
            context.shell->requestSave();
            return;
        }
        // The id is copied out before the drafts are closed, since draft points at one of them and
        // must not be read afterwards.
        const auto id = draft->sourceEngineId;
        session.closeAllDrafts();
        // The refresh brings the engine's page into view.
        auto library = view;
        library.page = enginesPage;
        library.selectedEngineId = id;
        // With a null id there is no engine to show, so the engines page opens without a profile.
        library.profileOpen = ! id.isNull();
        library.enginePage = 0;
        context.navigator.goTo (library, WorkspaceNavigator::Jump::forget);
        return;
    }

    applySetupMove (advanceSetupPosition ({ view.setupStep, view.setupSubStep },
                                          isOneCoreDraft (*draft)));
}

void DraftSetupPage::openDraftAssetCategory (int group)
{
    const auto* draft = session.getActiveDraft();
    // The range check has to precede the array access below, where the cast to size_t would turn a
    // negative group into a huge index.
    if (draft == nullptr || group < 0 || group >= assetRoleGroupCount)
        return;

    const auto& roles = marivolute::assetRoleGroups[(size_t) group];
    // The draft's first asset whose role, or the base form of it, belongs to the group becomes the
    // one opened. With no match the key stays empty and the category is opened with that.
    juce::String key;
    for (const auto& ref : draft->assets)
        if (roles.containsRole (ref.role) || roles.containsRole (marivolute::toBaseAssetRole (ref.role)))
        {
            key = marivolute::getAssetKey (ref);
            break;
        }

    // Back returns with the draft's choices, on the visuals step the groups
    // are chosen on.
    auto target = view;
    target.setupStep = 1;
    target.showLibraryPage (assetsPage);
    target.assetOwnerFilter = ownerAll;
    target.openAssetCategory (group, key);
    target.closeCoreFamily();
    context.navigator.jumpFromDraft (target);
}

// Takes the core count along with the position, as the way back can differ between one and two
// cores; stepSetupSubStepBack needs the position alone.
void DraftSetupPage::stepSetupBack()
{
    applySetupMove (stepSetupPositionBack ({ view.setupStep, view.setupSubStep },
                                           activeDraftIsOneCore (session)));
}

void DraftSetupPage::stepSetupSubStepBack()
{
    applySetupMove (stepSubStepBack ({ view.setupStep, view.setupSubStep }));
}

void DraftSetupPage::openReviewItem (const juce::String& key)
{
    const auto target = reviewItemTarget (key);
    switch (target.kind)
    {
        case ReviewItemTarget::Kind::none:
            return;
        case ReviewItemTarget::Kind::visualEditor:
            // The walk moves to the item's step before the editor opens, and is laid out again
            // just when the step really changes.
            if (view.setupStep != target.step)
            {
                view.setupStep = target.step;
                relayoutSetup();
            }
            context.shell->showVisualEditor();
            return;
        case ReviewItemTarget::Kind::step:
            // A negative sub-step means the item names none, so the current one is kept.
            if (target.subStep >= 0)
                view.setupSubStep = target.subStep;
            if (view.setupStep == target.step)
            {
                auditionCoreOfSetupPage();
                return;
            }
            view.setupStep = target.step;
            // Comes before the relayout so that the repaint shows the right core. It does nothing
            // unless the new step is 0.
            auditionCoreOfSetupPage();
            relayoutSetup();
            return;
    }
}

void DraftSetupPage::chooseCoreCount (bool twoCores)
{
    // The walk moves before the session's notice, so whatever that notice
    // refreshes (the tour's requirement) reads the choice as made.
    // The same count chosen again keeps the cores chosen for it.
    const auto* draft = session.getActiveDraft();
    // Must be worked out before the lines below change the flag and the draft. Two cores chosen
    // again on a two-core draft compares false with false, so sameCount is true and the cores
    // stay. On the first choice coreCountChosen is still false, so the slots are reset even if the
    // draft already had that count.
    const bool sameCount = flags.coreCountChosen && draft != nullptr && isOneCoreDraft (*draft) == ! twoCores;
    flags.coreCountChosen = true;
    view.setupSubStep = chooseSound;
    session.setTwoCoreEngine (twoCores);
    if (! sameCount)
        slotChooser.resetSlotCoreChoices();
    // Runs after the reset, so the Next button is judged by the slot choices as they now stand.
    relayoutSetup();
}

// Turns the two typed texts into one size and writes it back, so the fields show what was applied
// and not what was typed.
void DraftSetupPage::applyCustomCanvasSize()
{
    const auto size = fitCustomCanvasSize (controls.canvasWidthEditor->getText(), controls.canvasHeightEditor->getText());
    controls.canvasWidthEditor->setText (juce::String (size.x), false);
    controls.canvasHeightEditor->setText (juce::String (size.y), false);
    // Set before the session call, as in chooseCoreCount, so a refresh caused by that call already
    // finds the size chosen.
    flags.canvasChosen = true;
    session.setCanvasSize ("custom", "Custom", size.x, size.y, true);
}

// Reviews the draft anew on each call, so the state is current but costs a full review per step
// asked.
int DraftSetupPage::getStepReviewState (int step) const
{
    return getStepReviewStateOf (session.reviewDraft(), step);
}

//==============================================================================
void DraftSetupPage::choosePanelImage (int slot)
{
    // One picture import at a time: the import buttons are disabled meanwhile.
    if (session.getActiveDraft() == nullptr || pictureWorker.isRunning())
        return;
    // Slot 1 is the second panel; other values count as the first.
    const bool core2 = slot == 1;
    // Shows the panel concerned while the chooser is open. returnToWalk undoes the selection if
    // nothing comes of it.
    session.selectCoreBackpanel (core2);

    FileChooserRequest request;
    request.title = juce::String ("Import ") + (core2 ? "core 2 light-on panel (PNG or JPEG)" : "core panel (PNG or JPEG)");
    request.initialLocation = juce::File::getSpecialLocation (juce::File::userPicturesDirectory);
    request.folderKind = "pictures";
    request.patterns = marivolute::acceptedPicturePatterns;
    // The page lives as long as the panel: an answer checks the panel first.
    const WorkspaceDialogs::Panel weak (&context);
    launchFileChooser (request, context.fileChooser, [this, weak, core2] (const juce::File& file) {
        if (weak.getComponent() != nullptr)
            onPanelImageChosen (core2, file);
    });
}

// Can run twice for one picture: first with fitToCanvas false, then, if the user accepts the offer
// in offerPanelFit, with true. The second run starts a new import and reads the file again.
void DraftSetupPage::onPanelImageChosen (bool core2, const juce::File& file, bool fitToCanvas)
{
    // An empty file means nothing was picked, so just the selection is undone.
    if (file == juce::File())
        return returnToWalk();
    // Checked again because another import may have started while the chooser or the Fit box was
    // open.
    if (pictureWorker.isRunning())
        return;
    CreateSession::ArtImport import;
    // On success the error is empty and import is filled in; panelImageImported later uses it to
    // tell whether the answer still belongs to the draft.
    if (const auto error = session.beginBackpanelImport (core2, import); error.isNotEmpty())
        return context.boxes.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Import Failed", error);
    import.fitToCanvas = fitToCanvas;

    // Read, checked and stored on the worker; the draft takes the panel
    // when the answer arrives, if it is still the draft it was chosen for.
    const WorkspaceDialogs::Panel weak (&context);
    // The outer lambda works on its own copies of import and file, and is mutable because storing
    // writes results into import. It leaves the page alone; the function it returns tests weak
    // before touching the page through this.
    pictureWorker.start ("Importing " + file.getFileName() + "...",
                         [this, weak, file, import] (const AssetImportWorker::StillWanted& stillWanted) mutable
                         -> std::function<void()> {
                             CreateSession::storeArtImport (import, file, stillWanted);
                             return [this, weak, import, file] {
                                 if (weak.getComponent() != nullptr)
                                     panelImageImported (import, file);
                             };
                         });
}

void DraftSetupPage::panelImageImported (const CreateSession::ArtImport& import, const juce::File& file)
{
    // An answer for a draft that has since closed or changed is dropped without a message.
    if (! session.isArtImportCurrent (import))
        return;
    // The second test ends the exchange: once the user has accepted Fit, the import goes on to be
    // finished instead of being offered again.
    if (import.fitOffered && ! import.fitToCanvas)
        return offerPanelFit (import, file);
    const auto error = session.finishArtImport (import);
    if (error.isNotEmpty())
    {
        // The selection is cleared before the message box, so the walk is back in place behind it.
        returnToWalk();
        return context.boxes.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Import Failed", error);
    }
    if (const auto* draft = session.getActiveDraft())
    {
        const bool oneCore = isOneCoreDraft (*draft);
        session.clearSelection();
        // A one-core draft, or the second panel, completes the artwork and moves to step 1. The
        // first panel of a two-core draft leads to the second panel's page instead.
        if (import.core2 || oneCore)
            setSetupStep (1);
        else
        {
            // Written directly, without applySetupMove, so this branch depends on
            // refreshFromSession below to bring the controls up to date.
            view.setupSubStep = importCore2Art;
            auditionCoreOfSetupPage();
        }
    }
    context.shell->refreshFromSession();
}

void DraftSetupPage::offerPanelFit (const CreateSession::ArtImport& import, const juce::File& file)
{
    // Formats a size for the message: 1200 and 600 give "1200 x 600".
    const auto size = [] (int w, int h) { return juce::String (w) + " x " + juce::String (h); };
    const auto message = file.getFileName() + " is " + size (import.pictureSize.x, import.pictureSize.y) + "; the panel is "
                         + size (import.canvasWidth, import.canvasHeight)
                         + ". Fit scales the picture to cover the panel and crops what lies outside it, as shown.";
    const WorkspaceDialogs::Panel weak (&context);
    // Copied because import is a reference that may be gone by the time the box is answered.
    const bool core2 = import.core2;
    context.boxes.showConfirmation ("Fit Picture to Panel", message, "Fit",
                                    [this, weak, core2, file]
                                    {
                                        if (weak.getComponent() != nullptr)
                                            onPanelImageChosen (core2, file, true);
                                    },
                                    juce::MessageBoxIconType::QuestionIcon, import.fitPreview);
    // Cancel leaves the walk as it was; Fit takes the selection again.
    returnToWalk();
}

void DraftSetupPage::returnToWalk()
{
    // The panel picked shows on the faceplate while the user chooses; with
    // nothing imported the walk comes back where it was.
    if (session.getActiveDraft() != nullptr)
        session.clearSelection();
}
} // namespace marivolute::create
