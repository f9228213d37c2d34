// The setup page's own controls (captions, tips and actions; the panel adds
// them in the hit order) and the walk's state outside the view history.
#include "DraftSetupPage.h"
#include "LibraryLists.h"
#include "WorkspaceControls.h"

#include "Assets/AssetLibraryModel.h"
#include "Create/Look/CreateStyle.h"
#include "UI/UiFonts.h"

namespace marivolute::create
{
// Wires the captions, tips and handlers of the page's controls once, at construction, and keeps
// the part of the walk that lives in flags rather than in the view. Edits run from an editor's
// callbacks through the commit methods into the draft, and showDraftMetadata carries the draft's
// values back into the editors. Clicks go to the step methods, to the session or to the navigator.
// context.session is dereferenced here, so it has to be set before the page is built.
DraftSetupPage::DraftSetupPage (WorkspaceContext& contextToUse, AssetImportWorker& pictures)
    : context (contextToUse), session (*contextToUse.session), view (contextToUse.view), pictureWorker (pictures)
{
    setUpControls();
}

void DraftSetupPage::setUpControls()
{
    auto& c = controls;
    c.nameEditor.setSetUp ([this] (juce::TextEditor& name)
    {
        name.setMultiLine (false);
        name.setSelectAllWhenFocused (true);
        name.setFont (marivolute::ui::makeUiFont (12.5f, true));
        name.setColour (juce::TextEditor::backgroundColourId, CreateStyle::cardFillDark());
        name.setColour (juce::TextEditor::outlineColourId, CreateStyle::borderStrong());
        name.setColour (juce::TextEditor::focusedOutlineColourId, CreateStyle::accent());
        name.setColour (juce::TextEditor::textColourId, CreateStyle::textPrimary());
        name.onReturnKey = [this] { commitDraftName(); };
        name.onFocusLost = [this] { commitDraftName(); };
        // Each change reaches the draft (and the header naming it) at once,
        // the field's own Ctrl+Z among them.
        name.onTextChange = [this] { commitDraftName(); };
    });

    c.descriptionEditor.setSetUp ([this] (juce::TextEditor& description)
    {
        description.setMultiLine (true, true);
        // Return is text in this field, so there is no commit on Return: the description reaches
        // the draft on focus loss or through saveClicked.
        description.setReturnKeyStartsNewLine (true);
        styleWorkspaceTextEditor (description, "e.g. A lush slow chorus with wide movement.");
        description.onFocusLost = [this] { commitDraftDescription(); };
    });

    c.tagsEditor.setSetUp ([this] (juce::TextEditor& tags)
    {
        tags.setMultiLine (false);
        styleWorkspaceTextEditor (tags, "chorus, wide, slow - comma separated");
        tags.onReturnKey = [this] { commitDraftTags(); };
        tags.onFocusLost = [this] { commitDraftTags(); };
    });

    c.backStepButton.setButtonText ("Back");
    c.backStepButton.setTooltip ("Move to the previous engine-building stage");
    c.backStepButton.onClick = [this] { stepSetupBack(); };
    c.nextStepButton.setButtonText ("Next");
    c.nextStepButton.setTooltip ("Move to the next engine-building stage");
    c.nextStepButton.onClick = [this] { advanceSetup(); };
    c.undoButton.setButtonText ("Undo");
    c.undoButton.setTooltip ("Undo the last edit (Ctrl+Z)");
    c.undoButton.onClick = [this] { session.undo(); };
    c.redoButton.setButtonText ("Redo");
    c.redoButton.setTooltip ("Redo the edit undone (Ctrl+Shift+Z or Ctrl+Y)");
    c.redoButton.onClick = [this] { session.redo(); };

    // Most buttons are transparent hit areas whose faces the page paints.
    for (int i = 0; i < canvasProfileCount; ++i)
    {
        // The pointer is dereferenced unchecked, so each index below canvasProfileCount needs a
        // profile, and the count must not pass the six buttons in Controls.
        const auto& profile = *getCanvasProfile (i);
        auto& button = c.canvasProfileButtons[i];
        button.setButtonText (profile.label);
        button.setTooltip (canvasProfileTooltip (profile));
        button.setAlpha (0.0f);
        button.onClick = [this, i] { chooseCanvasProfile (i); };
    }

    const char* const stepCaptions[4] { "Setup", "Visuals", "Details", "Review" };
    for (int i = 0; i < 4; ++i)
    {
        auto& chip = c.stepChipButtons[i];
        chip.setButtonText (stepCaptions[i]);
        // The radio group gives a click its toggle at once; layoutSetupFlow then sets the toggles
        // again from view.setupStep, which is the state that counts.
        chip.setClickingTogglesState (true);
        chip.setRadioGroupId (7102);
        chip.setAlpha (0.0f);
        chip.onClick = [this, i] { setSetupStep (i); };
    }

    // No onClick here: layoutReviewRowButtons sets it on its first run, because what a fix button
    // opens depends on the row it stands on.
    for (auto& fix : c.reviewFixButtons)
    {
        fix.setButtonText ("Fix");
        fix.setTooltip ("Open the setting for this review item");
    }

    for (int position = 0; position < marivolute::assetRoleGroupCount; ++position)
    {
        // The button index is a display position, while the handler captures the role group found
        // there. layoutSetupFlow and paintVisualsPage use the same mapping, so a change of order
        // has to reach the three alike.
        const int group = marivolute::assetRoleGroupDisplayOrder[(size_t) position];
        const juce::String title (marivolute::assetRoleGroups[(size_t) group].title);
        auto& button = c.assetGroupButtons[position];
        button.setButtonText (title);
        button.setTooltip ("Open " + title + " in the Assets bay");
        button.setAlpha (0.0f);
        button.onClick = [this, group] { openDraftAssetCategory (group); };
    }

    const char* const countCaptions[2] { "One Core", "Two Cores" };
    const char* const countTips[2] { "Create an engine with one chorus core and one panel state",
                                     "Create a switchable engine with light-off and light-on core states" };
    for (int i = 0; i < 2; ++i)
    {
        c.coreCountButtons[i].setButtonText (countCaptions[i]);
        c.coreCountButtons[i].setTooltip (countTips[i]);
        c.coreCountButtons[i].setAlpha (0.0f);
        c.coreCountButtons[i].onClick = [this, i] { chooseCoreCount (i == 1); };
    }

    for (auto* editor : { &c.canvasWidthEditor, &c.canvasHeightEditor })
        editor->setSetUp ([this] (juce::TextEditor& dimension)
        {
            styleDimensionEditor (dimension);
            dimension.setTooltip (customCanvasRangeText);
            dimension.onReturnKey = [this] { applyCustomCanvasSize(); };
        });
    c.applyCanvasButton.setButtonText ("Apply");
    c.applyCanvasButton.setTooltip (customCanvasRangeText);
    c.applyCanvasButton.onClick = [this] { applyCustomCanvasSize(); };

    c.importCore1Button.setButtonText ("Import Core 1");
    c.importCore2Button.setButtonText ("Import Core 2");
    c.importCore1Button.setAlpha (0.0f);
    c.importCore2Button.setAlpha (0.0f);
    c.importCore1Button.onClick = [this]
    {
        // Until a canvas is chosen the Core 1 card reads "Choose size first", and a click on it
        // goes back a sub-step instead of opening the file choice.
        if (view.setupStep == 0 && view.setupSubStep == importPanelArt && ! flags.canvasChosen)
            return stepSetupSubStepBack();
        choosePanelImage (0);
    };
    c.importCore2Button.onClick = [this] { choosePanelImage (1); };

    c.saveEngineButton.setButtonText ("Save Engine");
    c.saveEngineButton.setColour (juce::TextButton::buttonColourId, CreateStyle::accent().withAlpha (0.62f));
    c.saveEngineButton.setColour (juce::TextButton::buttonOnColourId, CreateStyle::accent().withAlpha (0.82f));
    c.saveEngineButton.setColour (juce::TextButton::textColourOffId, CreateStyle::textBright());
    c.saveEngineButton.onClick = [this] { saveClicked(); };
}

void DraftSetupPage::saveClicked()
{
    if (! session.hasUnsavedChanges())
    {
        // Saved already: the button opens the library on the Engines page.
        session.closeAllDrafts();
        auto target = view;
        target.showLibraryPage (enginesPage);
        target.enginePage = 0;
        context.navigator.goTo (target, WorkspaceNavigator::Jump::page);
        return;
    }
    // The commits come before requestSave, so text still sitting in an editor is part of what gets
    // saved.
    commitDraftName();
    commitDraftDescription();
    commitDraftTags();
    context.shell->requestSave();
}

void DraftSetupPage::chooseCanvasProfile (int index)
{
    const auto& profile = *getCanvasProfile (index);
    if (profile.custom)
        return applyCustomCanvasSize();
    // Set before the session call, so whatever runs in answer to the new size already finds the
    // canvas chosen.
    flags.canvasChosen = true;
    session.setCanvasSize (profile.id, profile.label, profile.width, profile.height, false);
}

//==============================================================================
// The walk outside the view history
bool DraftSetupPage::startWalkOfNewDraft (const EngineDraft& draft)
{
    if (draft.draftId == flags.lastDraftId)
        return false;
    flags.lastDraftId = draft.draftId;
    // A draft without a source engine is a new one. It starts at step 0, sub-step 0 with both
    // choices open; a library engine's starts at step 3, sub-step 1 with both made.
    const bool fromLibrary = ! draft.sourceEngineId.isNull();
    view.setupStep = fromLibrary ? 3 : 0;
    view.setupSubStep = fromLibrary ? 1 : 0;
    flags.coreCountChosen = flags.canvasChosen = fromLibrary;
    return true;
}

void DraftSetupPage::draftEntered()
{
    if (view.setupStep == 0)
        flags.coreCountChosen = flags.canvasChosen = true;
}

void DraftSetupPage::forgetWalkUnlessSuspended()
{
    // While the set-aside draft is the one the walk belongs to, its id stays, so
    // startWalkOfNewDraft returns false when it comes back and its step is not reset.
    if (const auto* suspended = session.getSuspendedDraft(); suspended == nullptr || suspended->draftId != flags.lastDraftId)
        flags.lastDraftId = juce::Uuid::null();
}

void DraftSetupPage::showDraftMetadata()
{
    // The false given to each setText below suppresses the change message; otherwise filling the
    // name field would run commitDraftName through onTextChange.
    const auto* draft = session.getActiveDraft();
    if (draft == nullptr)
        return;
    // Copies, so nothing points into the draft while the editors change.
    const auto name = draft->name, description = draft->description;
    const auto tags = juce::StringArray (draft->tags.data(), (int) draft->tags.size()).joinIntoString (", ");
    // A field being typed in keeps what it shows while the draft holds the
    // same name (the draft trims it): a space typed last stays.
    if (! controls.nameEditor->hasKeyboardFocus (true) || controls.nameEditor->getText().trim() != name)
        controls.nameEditor->setText (name, false);
    // Unlike the name, a focused description or tags field is left alone even when the draft's
    // value differs. The name field is refilled in that case: with "Lush " typed and "Lush" in the
    // draft it stays, but after an undo to "Lus" it shows "Lus".
    if (! controls.descriptionEditor->hasKeyboardFocus (true))
        controls.descriptionEditor->setText (description, false);
    if (! controls.tagsEditor->hasKeyboardFocus (true))
        controls.tagsEditor->setText (tags, false);
}
} // namespace marivolute::create
