#pragma once

#include "Assets/AssetLibraryModel.h"
#include "Create/Model/CreateLibraryItems.h"
#include "WorkspaceViewState.h"

#include <vector>

/** The item model of the library pages: which engines pass the owner filter,
    which assets an asset group lists and in which order, how a grid item is
    named by its asset key, and the history entry a link returns to.

    An asset grid item is an int: k >= 0 is the k-th row of the user asset
    list, a negative k the factory asset ~k of the group's factory list. The
    user rows come first, in list order, then the factory assets. */
namespace marivolute::create
{
/** Owner filter of the Engines and Assets pages. */
enum OwnerFilter
{
    ownerAll = 0,
    ownerYours = 1,
    ownerFactory = 2
};

/** Indices of the engines whose factory flag passes the filter. */
std::vector<int> filterEngineIndices (const std::vector<CreateEngineListItem>& engines, int ownerFilter);

/** The Engines page's orders: as added to the library, or by name. */
enum EngineSort
{
    engineSortAdded = 0,
    engineSortName = 1
};
/** indices (from filterEngineIndices) in that order: the factory engines
    first as they ship, then the user's, as listed or by name in natural order. */
void sortEngineIndices (std::vector<int>& indices, const std::vector<CreateEngineListItem>& engines, int order);

/** The orders of an asset group's user pictures and of Your Cores: by name
    in natural order (as listed), or newest first by the date each holds. */
enum LibrarySort
{
    librarySortName = 0,
    librarySortDate = 1
};

/** The factory assets of a group (0..5), built once; empty for any other value. */
const std::vector<marivolute::EngineAssetRef>& factoryAssetsOfGroup (int group);

/** The grid items of a group under an owner filter; empty for no group. The
    user's pictures come first, in list order or newest stored first (equal
    dates in list order), then the factory assets as they ship. */
std::vector<int> listAssetGridItems (int group, int ownerFilter, const std::vector<CreateAssetListItem>& assets,
                                     int order = librarySortName);

/** The reference of any item: a copy of a user row's, or the group's factory
    asset; a default factory reference for anything out of range. */
marivolute::EngineAssetRef assetRefOfItem (int item, int group, const std::vector<CreateAssetListItem>& assets);

/** The key of an item; empty for a user index beyond the list. */
juce::String assetKeyOfItem (int item, int group, const std::vector<CreateAssetListItem>& assets);

/** The first position in items whose key equals key; -1 when none does. */
int findAssetItemIndex (const std::vector<int>& items, const juce::String& key, int group,
                        const std::vector<CreateAssetListItem>& assets);

/** The first user row whose key equals key; null for an empty key or none. */
const CreateAssetListItem* findAssetListItem (const std::vector<CreateAssetListItem>& assets, const juce::String& key);

/** The newest library entry that returns to an engine profile (Engines page,
    profile open, an engine named); null when there is none. */
const WorkspaceViewState* findProfileReturnEntry (const std::vector<WorkspaceViewState>& history);

/** The role a linked asset takes: "engine_thumbnail" for a library asset
    linked from the Thumbnails group, else empty (its own role). */
juce::String linkRoleOverride (const marivolute::EngineAssetRef& asset, int group);
} // namespace marivolute::create
