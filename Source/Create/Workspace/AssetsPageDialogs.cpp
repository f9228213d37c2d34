#include "AssetsPage.h"

#include "AssetImportForms.h"
#include "WorkspaceDialogs.h"
#include "Assets/AssetLibraryModel.h"

namespace marivolute::create
{
namespace
{
/** A dialog as its answer knows it: null once the window is gone, so a late
    answer never mistakes a new window at the same address for its own. */
using WindowRef = juce::Component::SafePointer<juce::AlertWindow>;
} // namespace

void AssetsPage::showImportAssetDialog()
{
    // One import at a time: the button is disabled meanwhile.
    if (context.assetImports.isRunning())
        return;
    juce::StringArray names;
    std::vector<AssetRoleChoice> choices;
    buildAssetRoleChoices (names, choices);

    int initial = 0;
    juce::String message;
    if (context.view.assetCategory >= 0 && context.view.assetCategory < marivolute::assetRoleGroupCount)
    {
        juce::String role;
        if (context.view.selectedAssetKey.isNotEmpty())
            for (const int item : getCategoryAssetIndices())
                if (getAssetKeyAt (item) == context.view.selectedAssetKey)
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
    WorkspaceDialogs::showAssetImportDialog (context, "Import Asset", message, names, std::move (choices), initial);
}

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
    const auto asset = row->asset;

    juce::StringArray names;
    std::vector<AssetRoleChoice> choices;
    buildAssetRoleChoices (names, choices);
    const int initial = findAssetRoleChoice (choices, asset.role);

    WorkspaceDialogs::dropWindow (context.moveAssetDialog);
    context.moveAssetDialog = WorkspaceDialogs::makeDialog (context, "Move Asset", "Choose the destination role");
    auto& window = *context.moveAssetDialog;
    window.addComboBox ("destination", names, "Destination:");
    if (auto* box = window.getComboBoxComponent ("destination"))
        box->setSelectedItemIndex (initial, juce::dontSendNotification);
    window.addButton ("Move", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    styleAssetActionDialog (window);

    const WindowRef shown (&window);
    WorkspaceDialogs::openDialog (context, window, 380, 190, [shown, asset, choices, initial] (WorkspaceContext& p, int result) {
        WorkspaceDialogs::moveAnswered (p, shown.getComponent(), result, asset, choices, initial);
    });
}

void AssetsPage::showRenameAssetDialog()
{
    const auto* row = getSelectedAsset();
    if (row == nullptr)
        return;
    if (row->missing)
        return context.boxes.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Rename Blocked",
                                             "The source image is missing from disk. Restore it before renaming.");
    if (row->useCount > 0)
        return context.boxes.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Rename Blocked",
                                             "This asset is linked by an engine. Remove those links before renaming it.");
    const auto asset = row->asset;

    WorkspaceDialogs::dropWindow (context.renameAssetDialog);
    context.renameAssetDialog = WorkspaceDialogs::makeDialog (context, "Rename Asset", "Asset display name");
    auto& window = *context.renameAssetDialog;
    window.addTextEditor ("name", asset.name, "Name:", false);
    window.addButton ("Rename", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    styleAssetActionDialog (window);

    const WindowRef shown (&window);
    WorkspaceDialogs::openDialog (context, window, 320, 190, [shown, asset] (WorkspaceContext& p, int result) {
        WorkspaceDialogs::renameAnswered (p, shown.getComponent(), result, asset);
    });
}

void AssetsPage::confirmDeleteAsset()
{
    const auto* row = getSelectedAsset();
    if (row == nullptr)
        return;
    if (row->useCount > 0)
        return context.boxes.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Delete Blocked",
                                             "This asset is linked by an engine. Remove those links before deleting it.");
    if (row->missing)
        return context.boxes.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Delete Blocked",
                                             "The source image is missing from disk. Restore it before deleting.");
    const auto asset = row->asset;

    WorkspaceDialogs::dropWindow (context.deleteAssetDialog);
    context.deleteAssetDialog = WorkspaceDialogs::makeDialog (context, "Delete Asset", "Delete this unused asset from the Marivolute asset library?");
    auto& window = *context.deleteAssetDialog;
    window.addButton ("Delete", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    styleAssetActionDialog (window);

    const WindowRef shown (&window);
    WorkspaceDialogs::openDialog (context, window, 360, 170, [shown, asset] (WorkspaceContext& p, int result) {
        WorkspaceDialogs::deleteAnswered (p, shown.getComponent(), result, asset);
    });
}
} // namespace marivolute::create
