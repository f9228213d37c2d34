#include "LibraryLists.h"

#include "Create/Model/LibrarySearch.h"

#include <algorithm>

#include <array>

namespace marivolute::create
{
std::vector<int> filterEngineIndices (const std::vector<CreateEngineListItem>& engines, int ownerFilter)
{
    std::vector<int> indices;
    for (size_t i = 0; i < engines.size(); ++i)
    {
        const bool factory = engines[i].isFactory;
        if ((ownerFilter == ownerYours && factory) || (ownerFilter == ownerFactory && ! factory))
            continue;
        indices.push_back ((int) i);
    }
    return indices;
}

void sortEngineIndices (std::vector<int>& indices, const std::vector<CreateEngineListItem>& engines, int order)
{
    if (order != engineSortName)
        return;
    const auto factory = [&engines] (int i) { return i >= 0 && i < (int) engines.size() && engines[(size_t) i].isFactory; };
    const auto name = [&engines] (int i) { return i >= 0 && i < (int) engines.size() ? engines[(size_t) i].name : juce::String(); };
    std::stable_sort (indices.begin(), indices.end(), [&] (int a, int b)
    {
        if (factory (a) != factory (b))
            return factory (a);
        return ! factory (a) && naturalLess (name (a), name (b));
    });
}

const std::vector<marivolute::EngineAssetRef>& factoryAssetsOfGroup (int group)
{
    static const auto lists = []
    {
        std::array<std::vector<marivolute::EngineAssetRef>, marivolute::assetRoleGroupCount> l;
        for (size_t g = 0; g < l.size(); ++g)
            l[g] = marivolute::listFactoryAssetsForGroup (marivolute::assetRoleGroups[g]);
        return l;
    }();
    static const std::vector<marivolute::EngineAssetRef> none;
    return group >= 0 && group < marivolute::assetRoleGroupCount ? lists[(size_t) group] : none;
}

std::vector<int> listAssetGridItems (int group, int ownerFilter, const std::vector<CreateAssetListItem>& assets, int order)
{
    std::vector<int> items;
    if (group < 0 || group >= marivolute::assetRoleGroupCount)
        return items;

    const auto& g = marivolute::assetRoleGroups[(size_t) group];
    if (ownerFilter != ownerFactory)
        for (size_t k = 0; k < assets.size(); ++k)
            if (g.containsRole (assets[k].asset.role))
                items.push_back ((int) k);
    if (order == librarySortDate)
        std::stable_sort (items.begin(), items.end(),
                          [&assets] (int a, int b) { return assets[(size_t) a].storedMs > assets[(size_t) b].storedMs; });

    if (ownerFilter != ownerYours)
        for (int i = 0; i < (int) factoryAssetsOfGroup (group).size(); ++i)
            items.push_back (~i);
    return items;
}

marivolute::EngineAssetRef assetRefOfItem (int item, int group, const std::vector<CreateAssetListItem>& assets)
{
    if (group < 0 || group >= marivolute::assetRoleGroupCount)
        return {};
    if (item >= 0)
        return item < (int) assets.size() ? assets[(size_t) item].asset : marivolute::EngineAssetRef {};

    const auto& factory = factoryAssetsOfGroup (group);
    const int index = ~item;
    return index < (int) factory.size() ? factory[(size_t) index] : marivolute::EngineAssetRef {};
}

juce::String assetKeyOfItem (int item, int group, const std::vector<CreateAssetListItem>& assets)
{
    if (item >= (int) assets.size())
        return {};
    if (item >= 0)
        return marivolute::getAssetKey (assets[(size_t) item].asset);
    return marivolute::getAssetKey (assetRefOfItem (item, group, assets));
}

int findAssetItemIndex (const std::vector<int>& items, const juce::String& key, int group,
                        const std::vector<CreateAssetListItem>& assets)
{
    for (size_t i = 0; i < items.size(); ++i)
        if (assetKeyOfItem (items[i], group, assets) == key)
            return (int) i;
    return -1;
}

const CreateAssetListItem* findAssetListItem (const std::vector<CreateAssetListItem>& assets, const juce::String& key)
{
    if (key.isEmpty())
        return nullptr;
    for (const auto& item : assets)
        if (marivolute::getAssetKey (item.asset) == key)
            return &item;
    return nullptr;
}

const WorkspaceViewState* findProfileReturnEntry (const std::vector<WorkspaceViewState>& history)
{
    for (auto it = history.rbegin(); it != history.rend(); ++it)
        if (! it->isDraftReturn && it->page == 0 && it->profileOpen && ! it->selectedEngineId.isNull())
            return &*it;
    return nullptr;
}

juce::String linkRoleOverride (const marivolute::EngineAssetRef& asset, int group)
{
    if (asset.role == "library_asset" && group >= 0 && group < marivolute::assetRoleGroupCount
        && marivolute::assetRoleGroups[(size_t) group].containsRole ("engine_thumbnail"))
        return "engine_thumbnail";
    return {};
}
} // namespace marivolute::create
