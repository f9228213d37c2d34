#include "WorkspaceDialogs.h"
#include "SetupFlow.h"
#include "WorkspaceFileChooser.h"

#include "Assets/AssetLibraryModel.h"
#include "Assets/PngCheck.h"
#include "Assets/UserAssetStore.h"
#include "Create/Look/CreateStyle.h"
#include "Engines/AssetSets.h"
#include "UI/UiFonts.h"
#include "Util/ImageHeader.h"


namespace marivolute::create
{
namespace
{
using Icon = juce::MessageBoxIconType;
/** A dialog as its answer knows it: null once the window is gone, so a late
    answer never mistakes a new window at the same address for its own. */
using WindowRef = juce::Component::SafePointer<juce::AlertWindow>;

void styleFormCombo (juce::ComboBox& box, juce::LookAndFeel& lookAndFeel)
{
    box.setLookAndFeel (&lookAndFeel);
    box.setColour (juce::ComboBox::backgroundColourId, CreateStyle::cardFillDark());
    box.setColour (juce::ComboBox::textColourId, CreateStyle::textPrimary());
    box.setColour (juce::ComboBox::outlineColourId, CreateStyle::borderMuted());
    box.setColour (juce::ComboBox::focusedOutlineColourId, CreateStyle::accentStrong());
}

void styleFormLabel (juce::Label& label, float alpha, float fontHeight)
{
    label.setColour (juce::Label::textColourId, CreateStyle::textPrimary().withAlpha (alpha));
    label.setFont (marivolute::ui::makeUiFont (fontHeight, true));
}
} // namespace

//==============================================================================
// Windows
std::unique_ptr<juce::AlertWindow> WorkspaceDialogs::makeDialog (WorkspaceContext& panel, const juce::String& title,
                                                                 const juce::String& message)
{
    auto window = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::NoIcon, nullptr);
    window->setLookAndFeel (&panel.surface.getLookAndFeel());
    return window;
}

void WorkspaceDialogs::openDialog (WorkspaceContext& panel, juce::AlertWindow& window, int width, int height,
                                   std::function<void (WorkspaceContext&, int)> answer)
{
    window.centreAroundComponent (&panel.surface, width, height);
    window.setVisible (true);
    WorkspaceDialogs::Panel weak (&panel);
    window.enterModalState (true, juce::ModalCallbackFunction::create ([weak, answer] (int result) {
                                if (auto* p = weak.getComponent())
                                    answer (*p, result);
                            }),
                            false);
}

void WorkspaceDialogs::dropWindow (std::unique_ptr<juce::AlertWindow>& slot)
{
    if (slot == nullptr)
        return;
    if (auto* box = slot->getComboBoxComponent ("destination"))
        box->setLookAndFeel (nullptr);
    slot->setLookAndFeel (nullptr);
    slot.reset();
}

void WorkspaceDialogs::dropImportWindow (WorkspaceContext& panel)
{
    if (panel.assetImportWindow != nullptr)
        while (panel.assetImportWindow->getNumCustomComponents() > 0)
            panel.assetImportWindow->removeCustomComponent (0);
    if (auto* form = dynamic_cast<AssetImportForm*> (panel.assetImportForm.get()))
    {
        form->getRoleBox().setLookAndFeel (nullptr);
        form->getTypeBox().setLookAndFeel (nullptr);
    }
    panel.assetImportForm.reset();
    dropWindow (panel.assetImportWindow);
}

//==============================================================================
// The asset import chain
void WorkspaceDialogs::showAssetImportDialog (WorkspaceContext& panel, const juce::String& title,
                                              const juce::String& message, const juce::StringArray& names,
                                              std::vector<AssetRoleChoice> choices, int initialIndex)
{
    if (choices.empty())
        return;
    initialIndex = juce::jlimit (0, (int) choices.size() - 1, initialIndex);

    dropImportWindow (panel);
    panel.assetImportWindow = makeDialog (panel, title, message);
    auto form = std::make_unique<AssetImportForm> (names, choices, initialIndex);
    for (auto* box : { &form->getRoleBox(), &form->getTypeBox() })
        styleFormCombo (*box, panel.surface.getLookAndFeel());
    for (auto* label : { &form->getRoleLabel(), &form->getTypeLabel() })
        styleFormLabel (*label, 0.88f, 10.0f);

    auto& window = *panel.assetImportWindow;
    window.addCustomComponent (form.get());
    panel.assetImportForm = std::move (form);
    window.addButton ("Choose Image", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    styleAssetImportDialog (window);

    const WindowRef shown (&window);
    openDialog (panel, window, 460, 248, [shown, choices] (WorkspaceContext& p, int result) {
        if (shown == nullptr || p.assetImportWindow.get() != shown.getComponent())
            return;
        marivolute::EngineAssetRef ref;
        ref.role.clear();
        if (result == 1 && ! choices.empty())
            if (auto* f = dynamic_cast<AssetImportForm*> (p.assetImportForm.get()))
                ref = f->makeAssetRef();
        dropImportWindow (p);
        if (result == 1 && ref.role.isNotEmpty())
            chooseAssetImageFile (p, ref);
    });
}

void WorkspaceDialogs::chooseAssetImageFile (WorkspaceContext& panel, marivolute::EngineAssetRef ref)
{
    if (ref.role.isEmpty())
        ref.role = "library_asset";
    FileChooserRequest request;
    request.title = "Import image into My Assets";
    request.initialLocation = juce::File::getSpecialLocation (juce::File::userPicturesDirectory);
    request.patterns = marivolute::acceptedPicturePatterns;
    Panel weak (&panel);
    launchFileChooser (request, panel.fileChooser, [weak, ref] (const juce::File& file) {
        if (auto* p = weak.getComponent())
            onAssetImageChosen (*p, ref, file);
    });
}

void WorkspaceDialogs::onAssetImageChosen (WorkspaceContext& panel, const marivolute::EngineAssetRef& ref,
                                           const juce::File& file)
{
    if (file == juce::File())
        return;
    if (ref.layout.isEmpty() || ref.layout == "single")
        return importChosenAssetFile (panel, file, ref);

    // Decoded on the worker; the size comes from the header before anything
    // is decoded, so a hostile header cannot make the decoder allocate gigabytes.
    Panel weak (&panel);
    panel.assetImports.start ("Reading " + file.getFileName() + "...",
                              [weak, file, ref] (const AssetImportWorker::StillWanted&) -> std::function<void()> {
                                  auto decoded = std::make_shared<marivolute::CheckedImage> (marivolute::loadCheckedImage (file));
                                  return [weak, file, ref, decoded] {
                                      if (auto* p = weak.getComponent())
                                          showSheetGridDialog (*p, ref, file, *decoded);
                                  };
                              });
}

void WorkspaceDialogs::showSheetGridDialog (WorkspaceContext& panel, const marivolute::EngineAssetRef& ref,
                                            const juce::File& file, const marivolute::CheckedImage& decoded)
{
    if (! decoded.image.isValid())
        return panel.boxes.showMessageBox (Icon::WarningIcon, "Import Failed", marivolute::describeImageRefusal (decoded));
    const auto& image = decoded.image;

    dropImportWindow (panel);
    panel.assetImportWindow = makeDialog (panel, "Spritesheet Grid",
                                          "Adjust the live grid over the image, then import when the frames line up.");
    auto form = std::make_unique<AssetSheetGridPreviewForm> (image, ref);
    for (int f = 0; f < AssetSheetGridPreviewForm::fieldCount; ++f)
    {
        auto& editor = form->getEditor (f);
        editor.setColour (juce::TextEditor::backgroundColourId, CreateStyle::cardFillDark());
        editor.setColour (juce::TextEditor::textColourId, CreateStyle::textPrimary());
        editor.setColour (juce::TextEditor::outlineColourId, CreateStyle::borderMuted());
        editor.setColour (juce::TextEditor::focusedOutlineColourId, CreateStyle::accentStrong());
        styleFormLabel (form->getFieldLabel (f), 0.86f, 8.3f);
    }

    auto& window = *panel.assetImportWindow;
    window.addCustomComponent (form.get());
    panel.assetImportForm = std::move (form);
    window.addButton ("Import", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    styleAssetImportDialog (window);

    const WindowRef shown (&window);
    openDialog (panel, window, 610, 520, [shown, file] (WorkspaceContext& p, int result) {
        if (shown == nullptr || p.assetImportWindow.get() != shown.getComponent())
            return;
        marivolute::EngineAssetRef grid;
        grid.role.clear();
        if (result == 1)
            if (auto* f = dynamic_cast<AssetSheetGridPreviewForm*> (p.assetImportForm.get()))
                grid = f->readGrid();
        dropImportWindow (p);
        if (result == 1 && grid.role.isNotEmpty())
            importChosenAssetFile (p, file, grid);
    });
}

void WorkspaceDialogs::importChosenAssetFile (WorkspaceContext& panel, const juce::File& file,
                                              const marivolute::EngineAssetRef& ref)
{
    if (panel.assetImports.isRunning())
        return;

    // Read, decoded, converted and written on the worker; the page learns
    // the outcome, and the picture as the store named it, by a message.
    Panel weak (&panel);
    panel.assetImports.start ("Importing " + file.getFileName() + "...",
                              [weak, file, ref] (const AssetImportWorker::StillWanted& stillWanted) -> std::function<void()> {
                                  auto stored = CreateSession::storeAssetFile (file, ref, stillWanted);
                                  return [weak, stored] {
                                      if (auto* p = weak.getComponent())
                                          assetImportFinished (*p, stored);
                                  };
                              });
}

void WorkspaceDialogs::assetImportFinished (WorkspaceContext& panel, const CreateSession::StoredAsset& stored)
{
    if (stored.error.isNotEmpty())
        return panel.boxes.showMessageBox (Icon::WarningIcon, "Import Failed", stored.error);

    const auto& made = stored.asset;
    const auto key = marivolute::getAssetKey (made);
    panel.view.assetCategory = marivolute::getAssetCategoryForRole (made.role);
    panel.view.assetOwnerFilter = 1;
    panel.view.assetPage = 0;
    panel.view.selectedAssetKey = key;
    // Its change notice refreshes the workspace, now showing the new row.
    panel.session->assetImported();
}

//==============================================================================
// Chooser completions
void WorkspaceDialogs::onPanelImageChosen (WorkspaceContext& panel, bool core2, const juce::File& file, bool fitToCanvas)
{
    if (file == juce::File())
        return returnToWalk (panel);
    if (panel.assetImports.isRunning())
        return;
    CreateSession::ArtImport import;
    if (const auto error = panel.session->beginBackpanelImport (core2, import); error.isNotEmpty())
        return panel.boxes.showMessageBox (Icon::WarningIcon, "Import Failed", error);
    import.fitToCanvas = fitToCanvas;

    // Read, checked and stored on the worker; the draft takes the panel
    // when the answer arrives, if it is still the draft it was chosen for.
    Panel weak (&panel);
    panel.assetImports.start ("Importing " + file.getFileName() + "...",
                              [weak, file, import] (const AssetImportWorker::StillWanted& stillWanted) mutable -> std::function<void()> {
                                  CreateSession::storeArtImport (import, file, stillWanted);
                                  return [weak, import, file] {
                                      if (auto* p = weak.getComponent())
                                          panelImageImported (*p, import, file);
                                  };
                              });
}

void WorkspaceDialogs::panelImageImported (WorkspaceContext& panel, const CreateSession::ArtImport& import,
                                           const juce::File& file)
{
    if (! panel.session->isArtImportCurrent (import))
        return;
    if (import.fitOffered && ! import.fitToCanvas)
        return offerPanelFit (panel, import, file);
    const auto error = panel.session->finishArtImport (import);
    if (error.isNotEmpty())
    {
        returnToWalk (panel);
        return panel.boxes.showMessageBox (Icon::WarningIcon, "Import Failed", error);
    }
    if (const auto* draft = panel.session->getActiveDraft())
    {
        const bool oneCore = isOneCoreDraft (*draft);
        panel.session->clearSelection();
        if (import.core2 || oneCore)
            panel.shell->setSetupStep (1);
        else
        {
            panel.view.setupSubStep = importCore2Art;
            panel.shell->auditionCoreOfSetupPage();
        }
    }
    panel.shell->refreshFromSession();
}

void WorkspaceDialogs::offerPanelFit (WorkspaceContext& panel, const CreateSession::ArtImport& import, const juce::File& file)
{
    const auto size = [] (int w, int h) { return juce::String (w) + " x " + juce::String (h); };
    const auto message = file.getFileName() + " is " + size (import.pictureSize.x, import.pictureSize.y) + "; the panel is "
                         + size (import.canvasWidth, import.canvasHeight)
                         + ". Fit scales the picture to cover the panel and crops what lies outside it, as shown.";
    Panel weak (&panel);
    const bool core2 = import.core2;
    panel.boxes.showConfirmation ("Fit Picture to Panel", message, "Fit",
                                  [weak, core2, file]
                                  {
                                      if (auto* p = weak.getComponent())
                                          onPanelImageChosen (*p, core2, file, true);
                                  },
                                  Icon::QuestionIcon, import.fitPreview);
    // Cancel leaves the walk as it was; Fit takes the selection again.
    returnToWalk (panel);
}

void WorkspaceDialogs::returnToWalk (WorkspaceContext& panel)
{
    // The panel picked shows on the faceplate while the user chooses; with
    // nothing imported the walk comes back where it was.
    if (panel.session->getActiveDraft() != nullptr)
        panel.session->clearSelection();
}

//==============================================================================
// Answers of the asset windows
void WorkspaceDialogs::moveAnswered (WorkspaceContext& panel, juce::AlertWindow* window, int result,
                                     const marivolute::EngineAssetRef& asset,
                                     const std::vector<AssetRoleChoice>& choices, int initialIndex)
{
    // A window replaced or deleted while open answers 0 later: not ours.
    if (window == nullptr || panel.moveAssetDialog.get() != window)
        return;
    if (result == 1 && ! choices.empty())
    {
        int index = initialIndex;
        if (auto* box = window->getComboBoxComponent ("destination"))
            index = box->getSelectedItemIndex();
        const auto& choice = choices[(size_t) juce::jlimit (0, (int) choices.size() - 1, index)];
        const auto error = panel.session->moveAsset (asset, choice.role);
        if (error.isNotEmpty())
        {
            panel.boxes.showMessageBox (Icon::WarningIcon, "Move Failed", error);
        }
        else
        {
            panel.view.assetCategory = choice.category;
            if (panel.view.assetOwnerFilter == 2)
                panel.view.assetOwnerFilter = 0;
            auto moved = asset;
            moved.role = choice.role;
            panel.view.selectedAssetKey = marivolute::getAssetKey (moved);
            panel.shell->ensureSelectedAssetVisible (true);
        }
        panel.shell->refreshFromSession();
    }
    dropWindow (panel.moveAssetDialog);
}

void WorkspaceDialogs::renameAnswered (WorkspaceContext& panel, juce::AlertWindow* window, int result,
                                       const marivolute::EngineAssetRef& asset)
{
    // A window replaced or deleted while open answers 0 later: not ours.
    if (window == nullptr || panel.renameAssetDialog.get() != window)
        return;
    if (result == 1)
    {
        const auto name = window->getTextEditorContents ("name").trim();
        if (name.isEmpty())
        {
            panel.boxes.showMessageBox (Icon::WarningIcon, "Rename Failed", "Asset name cannot be empty.");
        }
        else
        {
            if (const auto error = panel.session->renameAsset (asset, name); error.isNotEmpty())
                panel.boxes.showMessageBox (Icon::WarningIcon, "Rename Failed", error);
            panel.shell->refreshFromSession();
        }
    }
    dropWindow (panel.renameAssetDialog);
}

void WorkspaceDialogs::deleteAnswered (WorkspaceContext& panel, juce::AlertWindow* window, int result,
                                       const marivolute::EngineAssetRef& asset)
{
    // A window replaced or deleted while open answers 0 later: not ours.
    if (window == nullptr || panel.deleteAssetDialog.get() != window)
        return;
    if (result == 1)
    {
        if (const auto error = panel.session->deleteAsset (asset); error.isNotEmpty())
        {
            panel.boxes.showMessageBox (Icon::WarningIcon, "Delete Failed", error);
        }
        else
        {
            panel.view.selectedAssetKey.clear();
            panel.shell->refreshFromSession();
        }
    }
    dropWindow (panel.deleteAssetDialog);
}
} // namespace marivolute::create
