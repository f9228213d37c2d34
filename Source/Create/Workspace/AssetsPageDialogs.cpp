/*
 * Runs the windows that import, move, rename and delete library assets, and carries out their
 * answers. Move, rename and delete check the selected row, open a window and hand its result, with
 * a copy of the asset, to a matching answer method. Import is a chain: role form, file chooser, a
 * grid form for layouts other than single images, then a store step on the import worker that
 * reports back to the page. The role form and the grid form share one window slot and one form
 * slot, so opening either discards the other.
 */
#include "AssetsPage.h"

#include "AssetImportForms.h"
#include "WorkspaceDialogs.h"
#include "WorkspaceFileChooser.h"
#include "Assets/AssetLibraryModel.h"
#include "Assets/PngCheck.h"
#include "Create/Look/CreateStyle.h"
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

// The box refers to the look and feel and does not copy it, so the link has to be cleared before
// the box is destroyed; dropImportWindow() does that for the import form.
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

// Works out which role the form starts on. With a group open it is the role of the selected asset,
// if that asset is among the listed items; on the overview of groups it is the first choice, index
// 0.
void AssetsPage::showImportAssetDialog()
{
    // One import at a time: the button is disabled meanwhile.
    if (imports.isRunning())
        return;
    juce::StringArray names;
    std::vector<AssetRoleChoice> choices;
    buildAssetRoleChoices (names, choices);

    int initial = 0;
    juce::String message;
    // A category outside the group table, such as the negative value that stands for the overview,
    // gets the general wording and keeps index 0.
    if (view.assetCategory >= 0 && view.assetCategory < marivolute::assetRoleGroupCount)
    {
        juce::String role;
        // A selected key that matches none of the listed items leaves the role empty, and
        // findAssetRoleChoice() then picks the start from an empty role.
        if (view.selectedAssetKey.isNotEmpty())
            for (const int item : getCategoryAssetIndices())
                if (getAssetKeyAt (item) == view.selectedAssetKey)
                {
                    role = getFactoryAssetAt (item).role;
                    break;
                }
        initial = findAssetRoleChoice (choices, role);
        message = "Choose the role and source type. Spritesheets and filmstrips open a live grid preview after you "
                  "pick the image.";
    }
    else
    {
        message = "Choose where this image belongs. Spritesheets and filmstrips open a live grid preview after you "
                  "pick the image.";
    }
    showImportDialog ("Import Asset", message, names, std::move (choices), initial);
}

// Refuses assets whose file is missing or that an engine links to, then asks for a new role. The
// move itself happens in moveAnswered().
void AssetsPage::showMoveAssetDialog()
{
    const auto* row = getSelectedAsset();
    if (row == nullptr)
        return;
    if (row->missing)
        return context.boxes.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Move Blocked",
                                             "The source image is missing from disk. Restore it before moving the asset.");
    if (row->useCount > 0)
        return context.boxes.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Move Blocked",
                                             "This asset is linked by an engine. Remove those links before moving it.");
    // row is a pointer into page data that need not outlive this call, while the answer comes
    // later, so the callback captures a copy.
    const auto asset = row->asset;

    juce::StringArray names;
    std::vector<AssetRoleChoice> choices;
    buildAssetRoleChoices (names, choices);
    // The list opens on the asset's present role. The same index travels with the callback as the
    // fallback if the combo box cannot be found when the answer arrives.
    const int initial = findAssetRoleChoice (choices, asset.role);

    // The old window goes first, so moveDialog holds one window at most. An answer still due from
    // the old one then fails the identity test in moveAnswered().
    WorkspaceDialogs::dropWindow (moveDialog);
    moveDialog = WorkspaceDialogs::makeDialog (context, "Move Asset", "Choose the destination role");
    auto& window = *moveDialog;
    window.addComboBox ("destination", names, "Destination:");
    if (auto* box = window.getComboBoxComponent ("destination"))
        box->setSelectedItemIndex (initial, juce::dontSendNotification);
    // The numbers given to the buttons come back as the result: 1 carries out the move, 0 only
    // closes the window.
    window.addButton ("Move", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    styleAssetActionDialog (window);

    const WindowRef shown (&window);
    WorkspaceDialogs::openDialog (context, window, 380, 190, [this, shown, asset, choices, initial] (WorkspaceContext&, int result) {
        moveAnswered (shown.getComponent(), result, asset, choices, initial);
    });
}

void AssetsPage::showRenameAssetDialog()
{
    const auto* row = getSelectedAsset();
    if (row == nullptr)
        return;
    // Tested before the links, so an asset that is both missing and linked is reported as missing.
    if (row->missing)
        return context.boxes.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Rename Blocked",
                                             "The source image is missing from disk. Restore it before renaming.");
    if (row->useCount > 0)
        return context.boxes.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Rename Blocked",
                                             "This asset is linked by an engine. Remove those links before renaming it.");
    // The answer renames this copy's asset, even if another one has been selected while the window
    // was open.
    const auto asset = row->asset;

    WorkspaceDialogs::dropWindow (renameDialog);
    renameDialog = WorkspaceDialogs::makeDialog (context, "Rename Asset", "Asset display name");
    auto& window = *renameDialog;
    window.addTextEditor ("name", asset.name, "Name:", false);
    window.addButton ("Rename", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    styleAssetActionDialog (window);

    const WindowRef shown (&window);
    WorkspaceDialogs::openDialog (context, window, 320, 190, [this, shown, asset] (WorkspaceContext&, int result) {
        renameAnswered (shown.getComponent(), result, asset);
    });
}

void AssetsPage::confirmDeleteAsset()
{
    const auto* row = getSelectedAsset();
    if (row == nullptr)
        return;
    // Links are tested before the missing file, the reverse of move and rename, so an asset that
    // is both is reported as linked.
    if (row->useCount > 0)
        return context.boxes.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Delete Blocked",
                                             "This asset is linked by an engine. Remove those links before deleting it.");
    if (row->missing)
        return context.boxes.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Delete Blocked",
                                             "The source image is missing from disk. Restore it before deleting.");
    // Fixes what will be deleted at the moment the question is asked; a later change of selection
    // does not alter it.
    const auto asset = row->asset;

    WorkspaceDialogs::dropWindow (deleteDialog);
    deleteDialog = WorkspaceDialogs::makeDialog (context, "Delete Asset", "Delete this unused asset from the Marivolute asset library?");
    auto& window = *deleteDialog;
    window.addButton ("Delete", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    styleAssetActionDialog (window);

    const WindowRef shown (&window);
    WorkspaceDialogs::openDialog (context, window, 360, 170, [this, shown, asset] (WorkspaceContext&, int result) {
        deleteAnswered (shown.getComponent(), result, asset);
    });
}

//==============================================================================
// The import chain: role form, image chooser, grid form, import. The page
// is a member of the panel whose context it holds, so it lives exactly as
// long as the panel: an answer checks the panel (WorkspaceDialogs::Panel)
// before it touches the page.
void AssetsPage::dropImportWindow()
{
    // The window does not own the form it shows; importForm does. The form is detached before it
    // is destroyed, so the window never keeps a pointer to a dead child. Index 0 is removed each
    // time because the remaining components move down.
    if (importWindow != nullptr)
        while (importWindow->getNumCustomComponents() > 0)
            importWindow->removeCustomComponent (0);
    // The cast gives null for the grid form and for an empty slot, so only the role form's boxes
    // are handled. They drop their look and feel while they still exist, which is why this comes
    // before the reset.
    if (auto* form = dynamic_cast<AssetImportForm*> (importForm.get()))
    {
        form->getRoleBox().setLookAndFeel (nullptr);
        form->getTypeBox().setLookAndFeel (nullptr);
    }
    importForm.reset();
    WorkspaceDialogs::dropWindow (importWindow);
}

void AssetsPage::showImportDialog (const juce::String& title, const juce::String& message, const juce::StringArray& names,
                                   std::vector<AssetRoleChoice> choices, int initialIndex)
{
    if (choices.empty())
        return;
    // Keeps the start row inside the list: with 5 choices, 9 becomes 4 and -1 becomes 0. The empty
    // check above matters here, as without choices the upper bound would be -1, below the lower
    // one.
    initialIndex = juce::jlimit (0, (int) choices.size() - 1, initialIndex);

    dropImportWindow();
    importWindow = WorkspaceDialogs::makeDialog (context, title, message);
    auto form = std::make_unique<AssetImportForm> (names, choices, initialIndex);
    for (auto* box : { &form->getRoleBox(), &form->getTypeBox() })
        styleFormCombo (*box, context.surface.getLookAndFeel());
    for (auto* label : { &form->getRoleLabel(), &form->getTypeLabel() })
        styleFormLabel (*label, 0.88f, 10.0f);

    auto& window = *importWindow;
    // The window gets a plain pointer and the next line gives ownership to importForm. Moving the
    // unique_ptr leaves the form at the same address, so the window's pointer stays good.
    window.addCustomComponent (form.get());
    importForm = std::move (form);
    window.addButton ("Choose Image", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    styleAssetImportDialog (window);

    const WindowRef shown (&window);
    WorkspaceDialogs::openDialog (context, window, 460, 248, [this, shown, choices] (WorkspaceContext&, int result) {
        // Two tests are needed: shown turns null when its window is destroyed, and the comparison
        // rejects a window that still exists but is no longer the current one.
        if (shown == nullptr || importWindow.get() != shown.getComponent())
            return;
        marivolute::EngineAssetRef ref;
        // An empty role stands for "no answer". It is cleared explicitly so that whatever a new
        // reference starts with cannot pass for one; a cancel leaves it empty and the chain stops
        // below.
        ref.role.clear();
        if (result == 1 && ! choices.empty())
            if (auto* f = dynamic_cast<AssetImportForm*> (importForm.get()))
                ref = f->makeAssetRef();
        // Destroys the form, so its answer has to be read before this. The chooser opens after the
        // window has gone.
        dropImportWindow();
        if (result == 1 && ref.role.isNotEmpty())
            chooseAssetImageFile (ref);
    });
}

void AssetsPage::chooseAssetImageFile (marivolute::EngineAssetRef ref)
{
    // A fallback for a reference without a role; the role form's answer comes here only with one
    // set.
    if (ref.role.isEmpty())
        ref.role = "library_asset";
    FileChooserRequest request;
    request.title = "Import image into My Assets";
    request.initialLocation = juce::File::getSpecialLocation (juce::File::userPicturesDirectory);
    request.folderKind = "pictures";
    request.patterns = marivolute::acceptedPicturePatterns;
    const WorkspaceDialogs::Panel weak (&context);
    launchFileChooser (request, context.fileChooser, [this, weak, ref] (const juce::File& file) {
        if (weak.getComponent() != nullptr)
            onAssetImageChosen (ref, file);
    });
}

void AssetsPage::onAssetImageChosen (const marivolute::EngineAssetRef& ref, const juce::File& file)
{
    // A default File means that nothing was chosen, and the chain ends without a message.
    if (file == juce::File())
        return;
    // A single image, or a reference with no layout, needs no grid and goes straight to the store
    // step. Other layouts are decoded first so that the grid can be drawn over the picture.
    if (ref.layout.isEmpty() || ref.layout == "single")
        return importChosenAssetFile (file, ref);

    // Decoded on the worker; the size comes from the header before anything
    // is decoded, so a hostile header cannot make the decoder allocate gigabytes.
    const WorkspaceDialogs::Panel weak (&context);
    // The work comes in two parts: the outer function reads the file and must not touch the page,
    // and the function it returns does touch it, once the panel is known to be alive.
    imports.start ("Reading " + file.getFileName() + "...",
                   [this, weak, file, ref] (const AssetImportWorker::StillWanted&) -> std::function<void()> {
                       // Shared because std::function needs a callable that can be copied; copies
                       // of the returned function then point at one decoded picture.
                       auto decoded = std::make_shared<marivolute::CheckedImage> (marivolute::loadCheckedImage (file));
                       return [this, weak, file, ref, decoded] {
                           if (weak.getComponent() != nullptr)
                               showSheetGridDialog (ref, file, *decoded);
                       };
                   });
}

void AssetsPage::showSheetGridDialog (const marivolute::EngineAssetRef& ref, const juce::File& file,
                                      const marivolute::CheckedImage& decoded)
{
    // A refused picture ends the chain with its reason, before any open import window is replaced.
    if (! decoded.image.isValid())
        return context.boxes.showMessageBox (Icon::WarningIcon, "Import Failed", marivolute::describeImageRefusal (decoded));
    const auto& image = decoded.image;

    dropImportWindow();
    importWindow = WorkspaceDialogs::makeDialog (context, "Spritesheet Grid",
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

    auto& window = *importWindow;
    window.addCustomComponent (form.get());
    importForm = std::move (form);
    window.addButton ("Import", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    styleAssetImportDialog (window);

    const WindowRef shown (&window);
    WorkspaceDialogs::openDialog (context, window, 610, 520, [this, shown, file] (WorkspaceContext&, int result) {
        if (shown == nullptr || importWindow.get() != shown.getComponent())
            return;
        // The form was built from ref and readGrid() gives back a whole reference, so the import
        // uses this one and ref is not captured. An empty role again means that nothing is
        // imported.
        marivolute::EngineAssetRef grid;
        grid.role.clear();
        if (result == 1)
            if (auto* f = dynamic_cast<AssetSheetGridPreviewForm*> (importForm.get()))
                grid = f->readGrid();
        dropImportWindow();
        if (result == 1 && grid.role.isNotEmpty())
            importChosenAssetFile (file, grid);
    });
}

void AssetsPage::importChosenAssetFile (const juce::File& file, const marivolute::EngineAssetRef& ref)
{
    // Single images and answered grid forms both end here. A request that arrives while the worker
    // is busy is dropped without a message.
    if (imports.isRunning())
        return;

    // Read, decoded, converted and written on the worker; the page learns
    // the outcome, and the picture as the store named it, by a message.
    const WorkspaceDialogs::Panel weak (&context);
    imports.start ("Importing " + file.getFileName() + "...",
                   [this, weak, file, ref] (const AssetImportWorker::StillWanted& stillWanted) -> std::function<void()> {
                       // The outcome is captured by value in the returned function, so it outlives
                       // the worker's own call.
                       auto stored = CreateSession::storeAssetFile (file, ref, stillWanted);
                       return [this, weak, stored] {
                           if (weak.getComponent() != nullptr)
                               assetImportFinished (stored);
                       };
                   });
}

void AssetsPage::assetImportFinished (const CreateSession::StoredAsset& stored)
{
    if (stored.error.isNotEmpty())
        return context.boxes.showMessageBox (Icon::WarningIcon, "Import Failed", stored.error);

    // The new picture shows selected in its group, among the user's own.
    const auto& made = stored.asset;
    // Group and key come from the asset as it was stored, not from the reference that was asked
    // for, because the two may differ. The view must be fully set before assetImported(), whose
    // notice redraws the page from it.
    view.openAssetCategory (marivolute::getAssetCategoryForRole (made.role), marivolute::getAssetKey (made));
    view.assetOwnerFilter = ownerYours;
    // Its change notice refreshes the workspace, now showing the new row.
    session.assetImported();
}

//==============================================================================
// Answers of the move, rename and delete windows
void AssetsPage::moveAnswered (juce::AlertWindow* window, int result, const marivolute::EngineAssetRef& asset,
                               const std::vector<AssetRoleChoice>& choices, int initialIndex)
{
    // A window replaced or deleted while open answers 0 later: not ours.
    if (window == nullptr || moveDialog.get() != window)
        return;
    if (result == 1 && ! choices.empty())
    {
        int index = initialIndex;
        if (auto* box = window->getComboBoxComponent ("destination"))
            index = box->getSelectedItemIndex();
        // JUCE gives -1 when no item is selected, and the clamp turns that into the first choice.
        // The test for empty choices above keeps the bounds in order.
        const auto& choice = choices[(size_t) juce::jlimit (0, (int) choices.size() - 1, index)];
        const auto error = session.moveAsset (asset, choice.role);
        if (error.isNotEmpty())
        {
            context.boxes.showMessageBox (Icon::WarningIcon, "Move Failed", error);
        }
        else
        {
            // The page follows the asset to its new group. A Factory filter would hide it there
            // and so becomes All, while All and Yours stay as they are.
            view.assetCategory = choice.category;
            if (view.assetOwnerFilter == ownerFactory)
                view.assetOwnerFilter = ownerAll;
            auto moved = asset;
            moved.role = choice.role;
            // The key is worked out again from a copy with the new role, as the old key may no
            // longer match a row. Category, filter and key are all set before the asset is brought
            // into view.
            view.selectedAssetKey = marivolute::getAssetKey (moved);
            ensureSelectedAssetVisible (true);
        }
        // Runs after a failed move too, unlike in deleteAnswered(), which refreshes only on
        // success.
        context.shell->refreshFromSession();
    }
    // Comes last because the combo box is read from this window above; the window pointer must not
    // be used after it. A cancel comes straight here.
    WorkspaceDialogs::dropWindow (moveDialog);
}

void AssetsPage::renameAnswered (juce::AlertWindow* window, int result, const marivolute::EngineAssetRef& asset)
{
    // A window replaced or deleted while open answers 0 later: not ours.
    if (window == nullptr || renameDialog.get() != window)
        return;
    if (result == 1)
    {
        const auto name = window->getTextEditorContents ("name").trim();
        // The name was trimmed, so one made of spaces counts as empty and is refused. The window
        // closes all the same, and another try starts from the Rename action.
        if (name.isEmpty())
        {
            context.boxes.showMessageBox (Icon::WarningIcon, "Rename Failed", "Asset name cannot be empty.");
        }
        else
        {
            if (const auto error = session.renameAsset (asset, name); error.isNotEmpty())
                context.boxes.showMessageBox (Icon::WarningIcon, "Rename Failed", error);
            context.shell->refreshFromSession();
        }
    }
    WorkspaceDialogs::dropWindow (renameDialog);
}

void AssetsPage::deleteAnswered (juce::AlertWindow* window, int result, const marivolute::EngineAssetRef& asset)
{
    // A window replaced or deleted while open answers 0 later: not ours.
    if (window == nullptr || deleteDialog.get() != window)
        return;
    if (result == 1)
    {
        if (const auto error = session.deleteAsset (asset); error.isNotEmpty())
        {
            context.boxes.showMessageBox (Icon::WarningIcon, "Delete Failed", error);
        }
        else
        {
            // The key of a deleted asset matches nothing, so it is cleared before the refresh
            // reads the view. After a failure the selection stays.
            view.selectedAssetKey.clear();
            context.shell->refreshFromSession();
        }
    }
    WorkspaceDialogs::dropWindow (deleteDialog);
}
} // namespace marivolute::create
