#include "AssetsPage.h"

#include "Assets/AssetLibraryModel.h"

#include <algorithm>

namespace marivolute::create
{
//==============================================================================
// Asset lists and selection
int AssetsPage::findSelectedAssetItemIndex (const std::vector<int>& items) const
{
    return findAssetItemIndex (items, context.view.selectedAssetKey, context.view.assetCategory, context.assetItems);
}

std::vector<int> AssetsPage::getCategoryAssetIndices() const
{
    return listAssetGridItems (context.view.assetCategory, context.view.assetOwnerFilter, context.assetItems);
}

juce::String AssetsPage::getAssetKeyAt (int item) const
{
    return assetKeyOfItem (item, context.view.assetCategory, context.assetItems);
}

marivolute::EngineAssetRef AssetsPage::getFactoryAssetAt (int item) const
{
    return assetRefOfItem (item, context.view.assetCategory, context.assetItems);
}

juce::String AssetsPage::getListItemAssetKey (const CreateAssetListItem& item) const
{
    return marivolute::getAssetKey (item.asset);
}

const CreateAssetListItem* AssetsPage::getSelectedAsset() const
{
    return findAssetListItem (context.assetItems, context.view.selectedAssetKey);
}

bool AssetsPage::hasProfileReturnEntry() const
{
    return findProfileReturnEntry (context.navigator.history) != nullptr;
}

GridLayout AssetsPage::getAssetOverviewLayout() const
{
    return computeLibraryGrid (getInsetContentBounds (context.surface), frame.getGridCardArea(), assetRoleGroupCount, -1,
                               context.view.assetPage, 8, 0);
}

GridLayout AssetsPage::getAssetGridLayout (int selectedItem) const
{
    return computeLibraryGrid (getInsetContentBounds (context.surface), frame.getGridCardArea(), (int) getCategoryAssetIndices().size(),
                               selectedItem, context.view.assetPage, 7, 192);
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
    return context.view.assetCategory < 0 ? getAssetOverviewLayout().pageCount : getAssetGridLayout (-1).pageCount;
}

void AssetsPage::openAssetCategory (int group)
{
    context.view.openAssetCategory (group, {});
    frame.resetWheel();
    const auto items = getCategoryAssetIndices();
    if (! items.empty())
        context.view.selectedAssetKey = getAssetKeyAt (items.front());
    previewSelectedAsset();
    context.surface.resized();
    context.surface.repaint();
}

void AssetsPage::closeAssetCategory()
{
    context.view.clearAssetSelection();
    frame.resetWheel();
    context.shell->endAssetPreview();
    context.surface.resized();
    context.surface.repaint();
}

void AssetsPage::selectFirstAssetOfPage()
{
    const auto items = getCategoryAssetIndices();
    const auto L = getAssetGridLayout (-1);
    context.view.assetPage = L.pageIndex;
    const int j = L.pageIndex * L.perPage;
    context.view.selectedAssetKey = j >= 0 && j < (int) items.size() ? getAssetKeyAt (items[(size_t) j]) : juce::String();
    previewSelectedAsset();
}

void AssetsPage::ensureSelectedAssetVisible (bool clearFilterWhenHidden)
{
    if (context.view.page == assetsPage && context.view.assetCategory >= 0 && context.view.selectedAssetKey.isNotEmpty())
    {
        auto items = getCategoryAssetIndices();
        int j = findSelectedAssetItemIndex (items);
        if (j < 0 && clearFilterWhenHidden && context.view.assetOwnerFilter != ownerAll)
        {
            context.view.assetOwnerFilter = ownerAll;
            items = getCategoryAssetIndices();
            j = findSelectedAssetItemIndex (items);
        }
        context.view.assetPage = getAssetGridLayout (j).pageIndex;
        return;
    }
    context.view.assetPage = juce::jlimit (0, std::max (getAssetPageCount() - 1, 0), context.view.assetPage);
}

void AssetsPage::previewSelectedAsset()
{
    auto endPreview = [this]
    {
        context.shell->endAssetPreview();
    };

    if (context.view.page != assetsPage || context.view.assetCategory < 0 || context.view.selectedAssetKey.isEmpty())
        return endPreview();

    for (const int item : getCategoryAssetIndices())
    {
        if (getAssetKeyAt (item) != context.view.selectedAssetKey)
            continue;
        if (item >= 0 && context.assetItems[(size_t) item].missing)
            return endPreview();
        context.shell->previewAsset (getFactoryAssetAt (item));
        return;
    }
    endPreview();
}

void AssetsPage::linkSelectedAssetToProfileEngine()
{
    const auto* entry = findProfileReturnEntry (context.navigator.history);
    if (entry == nullptr || context.view.selectedAssetKey.isEmpty() || context.view.assetCategory < 0 || context.view.assetCategory >= assetRoleGroupCount)
        return;
    const auto target = entry->selectedEngineId;

    const auto items = getCategoryAssetIndices();
    const int j = findSelectedAssetItemIndex (items);
    if (j < 0)
        return;
    const auto asset = getFactoryAssetAt (items[(size_t) j]);

    // The session refreshes this panel before it returns: only copies cross it.
    const auto error = context.session->assignAssetToEngine (target, asset, linkRoleOverride (asset, context.view.assetCategory));
    if (error.isNotEmpty())
    {
        context.boxes.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Create Asset Link Failed", error);
        return;
    }

    auto profile = context.view;
    profile.selectedEngineId = target;
    profile.page = enginesPage;
    profile.profileOpen = true;
    context.navigator.goTo (profile, WorkspaceNavigator::Jump::forget);
}

void AssetsPage::linkSelectedAssetToDraft()
{
    if (context.view.selectedAssetKey.isEmpty() || context.view.assetCategory < 0 || context.view.assetCategory >= assetRoleGroupCount)
        return;
    const auto items = getCategoryAssetIndices();
    const int j = findSelectedAssetItemIndex (items);
    if (j < 0)
        return;
    const auto asset = getFactoryAssetAt (items[(size_t) j]);

    const auto error = context.session->commitAssetToSuspendedDraft (asset, linkRoleOverride (asset, context.view.assetCategory));
    if (error.isNotEmpty())
        return context.boxes.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Create Asset Link Failed", error);
    // Back to the draft, on the setup step it was left at.
    context.shell->goBack();
}

void AssetsPage::setAssetOwnerFilter (int filter)
{
    const auto remembered = context.view.selectedAssetKey;
    context.view.assetOwnerFilter = filter;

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
        context.view.selectedAssetKey = remembered;
        ensureSelectedAssetVisible (false);
    }
    else
    {
        context.view.assetPage = 0;
        context.view.selectedAssetKey.clear();
    }
    if (context.view.selectedAssetKey.isEmpty() && ! items.empty())
        context.view.selectedAssetKey = getAssetKeyAt (items.front());

    context.shell->updateButtonsForPage();
    previewSelectedAsset();
    context.surface.resized();
    context.surface.repaint();
}

bool AssetsPage::isAssetGroupOpen() const
{
    return context.shell->isHomeMode() && context.view.page == assetsPage && context.view.assetCategory >= 0;
}
} // namespace marivolute::create
