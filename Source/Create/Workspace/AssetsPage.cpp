/*
 * Keeps the Assets page's group, filter, page number, selection and preview in step, and links the
 * selected asset to an engine or to the draft. All but the list live in the navigator's view, so
 * the layouts and item lists here are worked out from it on each call and a view change must come
 * before them. The selection is held as an asset key, not a position, and so outlives a reload or
 * a filter that moves the items. The link methods copy the asset out of the list before they call
 * the session, then navigate only if no error came back.
 */
#include "AssetsPage.h"

#include "Assets/AssetLibraryModel.h"

#include <algorithm>

namespace marivolute::create
{
//==============================================================================
// The list of assets and the controls
void AssetsPage::reloadItems()
{
    assetRows = session.listAssetRows();
}

void AssetsPage::showChanges()
{
    context.surface.resized();
    context.surface.repaint();
}

void AssetsPage::hideControls()
{
    importButton.setVisible (false);
    for (auto& button : filterButtons)
    {
        button.setVisible (false);
        button.setBounds ({});
    }
}

//==============================================================================
// Asset lists and selection
int AssetsPage::findSelectedAssetItemIndex (const std::vector<int>& items) const
{
    // Gives a position within items, not an item number: callers read items[j] from it. Negative
    // when the selected asset is not among them, for instance hidden by the filter.
    return findAssetItemIndex (items, view.selectedAssetKey, view.assetCategory, (*assetRows));
}

std::vector<int> AssetsPage::getCategoryAssetIndices() const
{
    return listAssetGridItems (view.assetCategory, view.assetOwnerFilter, (*assetRows), view.assetSort);
}

juce::String AssetsPage::getAssetKeyAt (int item) const
{
    return assetKeyOfItem (item, view.assetCategory, (*assetRows));
}

marivolute::EngineAssetRef AssetsPage::getFactoryAssetAt (int item) const
{
    return assetRefOfItem (item, view.assetCategory, (*assetRows));
}

juce::String AssetsPage::getListItemAssetKey (const CreateAssetListItem& item) const
{
    return marivolute::getAssetKey (item.asset);
}

const CreateAssetListItem* AssetsPage::getSelectedAsset() const
{
    // The result points into the current list, so it must not be kept across reloadItems or a
    // session call that leads to it.
    return findAssetListItem ((*assetRows), view.selectedAssetKey);
}

bool AssetsPage::hasProfileReturnEntry() const
{
    return findProfileReturnEntry (context.navigator.history) != nullptr;
}

GridLayout AssetsPage::getAssetOverviewLayout() const
{
    return computeLibraryGrid (getInsetContentBounds (context.surface), frame.getGridCardArea(), assetRoleGroupCount, -1,
                               view.assetPage, 8, 0);
}

GridLayout AssetsPage::getAssetGridLayout (int selectedItem) const
{
    // Given a position, the layout's pageIndex is the page that shows it; -1 asks for the page
    // held in the view.
    return computeLibraryGrid (getInsetContentBounds (context.surface), frame.getGridCardArea(),
                               (int) getCategoryAssetIndices().size(), selectedItem, view.assetPage, 7, 192);
}

juce::Rectangle<int> AssetsPage::getAssetCategoryCardBounds (int position) const
{
    return getAssetOverviewLayout().getCardBounds (position);
}

juce::Rectangle<int> AssetsPage::getAssetCardBounds (int position) const
{
    return getAssetGridLayout (-1).getCardBounds (position);
}

int AssetsPage::getAssetPageCount() const
{
    // A negative assetCategory means that no group is open and the overview of groups is paged
    // instead.
    return view.assetCategory < 0 ? getAssetOverviewLayout().pageCount : getAssetGridLayout (-1).pageCount;
}

void AssetsPage::openAssetCategory (int group)
{
    // First, because getCategoryAssetIndices reads the group and the filter from the view. The
    // first item is then selected if the group has any, and the preview follows that selection.
    view.openAssetCategory (group, {});
    frame.resetWheel();
    const auto items = getCategoryAssetIndices();
    if (! items.empty())
        view.selectedAssetKey = getAssetKeyAt (items.front());
    previewSelectedAsset();
    showChanges();
}

void AssetsPage::closeAssetCategory()
{
    view.clearAssetSelection();
    frame.resetWheel();
    context.shell->endAssetPreview();
    showChanges();
}

void AssetsPage::selectFirstAssetOfPage()
{
    const auto items = getCategoryAssetIndices();
    const auto L = getAssetGridLayout (-1);
    // The layout's page is written back so that the view and the selection agree. With 8 cards a
    // page, page 2 starts at position 16; when no item is there the key is emptied, which also
    // ends the preview.
    view.assetPage = L.pageIndex;
    const int j = L.pageIndex * L.perPage;
    view.selectedAssetKey = j >= 0 && j < (int) items.size() ? getAssetKeyAt (items[(size_t) j]) : juce::String();
    previewSelectedAsset();
}

void AssetsPage::ensureSelectedAssetVisible (bool clearFilterWhenHidden)
{
    if (view.page == assetsPage && view.assetCategory >= 0 && view.selectedAssetKey.isNotEmpty())
    {
        auto items = getCategoryAssetIndices();
        int j = findSelectedAssetItemIndex (items);
        // The filter is widened only if the caller allows it and it hides the selected asset. The
        // positions belong to the old filter, so the items and j are both taken again.
        if (j < 0 && clearFilterWhenHidden && view.assetOwnerFilter != ownerAll)
        {
            view.assetOwnerFilter = ownerAll;
            items = getCategoryAssetIndices();
            j = findSelectedAssetItemIndex (items);
        }
        view.assetPage = getAssetGridLayout (j).pageIndex;
        return;
    }
    // With nothing selected, the page is only kept in range: page 5 of 3 becomes 2. The max keeps
    // the upper limit at 0 when the page count is 0.
    view.assetPage = juce::jlimit (0, std::max (getAssetPageCount() - 1, 0), view.assetPage);
}

// Ends the running preview unless the selected asset is in the filtered list of an open group and
// its file is there, so a preview does not outlive its selection.
void AssetsPage::previewSelectedAsset()
{
    auto endPreview = [this]
    {
        context.shell->endAssetPreview();
    };

    if (view.page != assetsPage || view.assetCategory < 0 || view.selectedAssetKey.isEmpty())
        return endPreview();

    for (const int item : getCategoryAssetIndices())
    {
        if (getAssetKeyAt (item) != view.selectedAssetKey)
            continue;
        // An item may be negative and is then no index into the list, so the sign is tested before
        // the row is read.
        if (item >= 0 && (*assetRows)[(size_t) item].missing)
            return endPreview();
        context.shell->previewAsset (getFactoryAssetAt (item));
        return;
    }
    endPreview();
}

void AssetsPage::linkSelectedAssetToProfileEngine()
{
    const auto* entry = findProfileReturnEntry (context.navigator.history);
    if (entry == nullptr || view.selectedAssetKey.isEmpty() || view.assetCategory < 0 || view.assetCategory >= assetRoleGroupCount)
        return;
    // Copied before the session call, since entry belongs to the navigator's history and the panel
    // refreshes before that call returns.
    const auto target = entry->selectedEngineId;

    const auto items = getCategoryAssetIndices();
    const int j = findSelectedAssetItemIndex (items);
    if (j < 0)
        return;
    const auto asset = getFactoryAssetAt (items[(size_t) j]);

    // The session refreshes this panel before it returns: only copies cross it.
    const auto error = session.assignAssetToEngine (target, asset, linkRoleOverride (asset, view.assetCategory));
    if (error.isNotEmpty())
    {
        context.boxes.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Create Asset Link Failed", error);
        return;
    }

    // Built on a copy, because view is the navigator's own and goTo is what changes it.
    auto profile = view;
    profile.selectedEngineId = target;
    profile.page = enginesPage;
    profile.profileOpen = true;
    context.navigator.goTo (profile, WorkspaceNavigator::Jump::forget);
}

void AssetsPage::linkSelectedAssetToDraft()
{
    if (view.selectedAssetKey.isEmpty() || view.assetCategory < 0 || view.assetCategory >= assetRoleGroupCount)
        return;
    const auto items = getCategoryAssetIndices();
    const int j = findSelectedAssetItemIndex (items);
    if (j < 0)
        return;
    const auto asset = getFactoryAssetAt (items[(size_t) j]);

    // An empty string means success. On an error the page stays as it is, with the asset still
    // selected, so the user can choose another.
    const auto error = session.commitAssetToSuspendedDraft (asset, linkRoleOverride (asset, view.assetCategory));
    if (error.isNotEmpty())
        return context.boxes.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Create Asset Link Failed", error);
    // Back to the draft, on the setup step it was left at.
    context.shell->goBack();
}

void AssetsPage::setAssetOwnerFilter (int filter)
{
    const auto remembered = view.selectedAssetKey;
    view.assetOwnerFilter = filter;

    const auto items = getCategoryAssetIndices();
    bool kept = false;
    for (const int item : items)
        if (getAssetKeyAt (item) == remembered)
        {
            kept = true;
            break;
        }
    if (kept)
    {
        view.selectedAssetKey = remembered;
        // Passes false so that the filter just chosen is not widened again; only the page moves to
        // where the asset now sits.
        ensureSelectedAssetVisible (false);
    }
    else
    {
        view.assetPage = 0;
        view.selectedAssetKey.clear();
    }
    // When the new filter hides the old selection, its first item takes over on page 0. If the
    // filter shows nothing, the key stays empty and previewSelectedAsset ends the preview.
    if (view.selectedAssetKey.isEmpty() && ! items.empty())
        view.selectedAssetKey = getAssetKeyAt (items.front());

    context.shell->updateButtonsForPage();
    previewSelectedAsset();
    showChanges();
}

bool AssetsPage::isAssetGroupOpen() const
{
    // The group alone is not enough: the view built when linking to a profile engine has
    // enginesPage as its page with assetCategory still set.
    return context.isHomeMode() && view.page == assetsPage && view.assetCategory >= 0;
}
} // namespace marivolute::create
