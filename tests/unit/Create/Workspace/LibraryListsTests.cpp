/*
 * Checks the functions that decide which pictures and engines a library grid lists, in what order,
 * and how a listed item maps back to its key or ref. A grid item is one int: zero or more is an
 * index into the user rows, and a negative value is the bitwise complement of a factory index. The
 * lists are built in memory, so the results depend only on the arguments and the built-in factory
 * pictures.
 */
#include "Create/Workspace/LibraryLists.h"

#include <gtest/gtest.h>

using namespace marivolute::create;

namespace
{
// Makes a user row whose key reads id|role, such as A|mix_knob.
CreateAssetListItem row (const char* id, const char* role, bool missing = false)
{
    CreateAssetListItem item;
    item.asset.source = "user";
    item.asset.id = id;
    item.asset.role = role;
    item.missing = missing;
    return item;
}

/** Three user rows: two mix knobs (one whose PNG is gone) and a rate knob. */
const std::vector<CreateAssetListItem> rows { row ("A", "mix_knob"), row ("B", "rate_knob"),
                                              row ("C", "mix_knob", true) };
// An index into assetRoleGroups, not a role name.
constexpr int mixGroup = 2;
} // namespace

TEST (LibraryLists, GroupItemsPerOwnerFilterUserFirstThenFactory)
{
    // Factory picture j is listed as ~j, which is -1 - j, so -1 is the first and -6 the sixth. Row
    // 1 is absent because its role is rate_knob.
    const std::tuple<int, int, std::vector<int>> cases[] = {
        { mixGroup, ownerAll, { 0, 2, -1, -2, -3, -4, -5, -6 } },
        { mixGroup, ownerYours, { 0, 2 } },
        { mixGroup, ownerFactory, { -1, -2, -3, -4, -5, -6 } },
        { 5, ownerAll, {} },  // Thumbnails: no user rows here, no factory art
        { -1, ownerAll, {} }, // no group open
        { 6, ownerAll, {} },
    };
    for (const auto& [group, filter, expected] : cases)
        EXPECT_EQ (listAssetGridItems (group, filter, rows), expected) << group << "/" << filter;
}

TEST (LibraryLists, PicturesSortNewestStoredFirstBeforeTheFactoryOnes)
{
    auto dated = rows;
    // The added row has index 3, so the mix knobs are now rows 0, 2 and 3.
    dated.push_back (row ("D", "mix_knob"));
    dated[0].storedMs = 2000;
    dated[2].storedMs = 0; // missing: no date, last of the user's
    dated[3].storedMs = 3000;
    // Sorted by name, the rows stay in list order here, whatever their dates.
    EXPECT_EQ (listAssetGridItems (mixGroup, ownerYours, dated, librarySortName), (std::vector<int> { 0, 2, 3 }));
    // The dates 3000, 2000 and 0 put row 3 first, then 0, then 2.
    EXPECT_EQ (listAssetGridItems (mixGroup, ownerYours, dated, librarySortDate), (std::vector<int> { 3, 0, 2 }));
    EXPECT_EQ (listAssetGridItems (mixGroup, ownerAll, dated, librarySortDate),
               (std::vector<int> { 3, 0, 2, -1, -2, -3, -4, -5, -6 }))
        << "the factory's follow as they ship";
}

TEST (LibraryLists, ItemsResolveToRefsAndKeysOutOfRangeGivesDefaults)
{
    EXPECT_EQ (assetKeyOfItem (0, mixGroup, rows), "A|mix_knob");
    EXPECT_EQ (assetKeyOfItem (-1, mixGroup, rows), "factory|mix_knob|0");
    EXPECT_EQ (assetKeyOfItem (~5, mixGroup, rows), "factory|mix_knob|5");
    // The two kinds of overrun differ: a user index past the rows gives an empty key, while a
    // factory index past the six pictures gives the key of a default factory ref.
    EXPECT_EQ (assetKeyOfItem (3, mixGroup, rows), "") << "a user index equal to the list size";
    EXPECT_EQ (assetKeyOfItem (~6, mixGroup, rows), "factory||0") << "past the factory list: the default ref";

    EXPECT_EQ (assetRefOfItem (1, mixGroup, rows).id, "B");
    EXPECT_EQ (assetRefOfItem (-1, mixGroup, rows).name, "Green");
    const auto none = assetRefOfItem (0, -1, rows); // no group open: the default ref, even for a user row
    EXPECT_EQ (none.source, "factory");
    EXPECT_EQ (none.layout, "single");
    EXPECT_TRUE (none.role.isEmpty() && none.id.isEmpty());

    const auto items = listAssetGridItems (mixGroup, ownerAll, rows);
    // The result is a position in items, not an item value: C is row 2 but stands second, and
    // factory picture 3 comes after two user rows, at 2 + 3 = 5.
    EXPECT_EQ (findAssetItemIndex (items, "C|mix_knob", mixGroup, rows), 1);
    EXPECT_EQ (findAssetItemIndex (items, "factory|mix_knob|3", mixGroup, rows), 5);
    EXPECT_EQ (findAssetItemIndex (items, "B|rate_knob", mixGroup, rows), -1);

    // The pointer leads into the caller's list, so it lasts only as long as that list is left
    // unchanged.
    EXPECT_EQ (findAssetListItem (rows, "B|rate_knob"), &rows[1]);
    EXPECT_EQ (findAssetListItem (rows, "factory|mix_knob|0"), nullptr);
    EXPECT_EQ (findAssetListItem (rows, ""), nullptr);
}

TEST (LibraryLists, GroupCountsSplitPresentAndMissingByExactRole)
{
    const auto& groups = marivolute::assetRoleGroups;
    // A is present and C missing; B counts for group 1 alone, though all three rows are knobs.
    EXPECT_EQ (groups[mixGroup].countPresentItems (rows), 1);
    EXPECT_EQ (groups[mixGroup].countMissingItems (rows), 1);
    EXPECT_EQ (groups[1].countPresentItems (rows), 1);

    // A row in the pair role is no row of the Switches group.
    const std::vector<CreateAssetListItem> pair { row ("S", "hq_switch"), row ("T", "hq_switch_on", true) };
    // S has the role hq_switch and counts neither way; T, in hq_switch_on, is the one missing
    // item.
    EXPECT_EQ (groups[3].countPresentItems (pair), 0);
    EXPECT_EQ (groups[3].countMissingItems (pair), 1);
}

TEST (LibraryLists, EngineFilterKeepsOwnersInListOrder)
{
    std::vector<CreateEngineListItem> engines (3);
    engines[0].isFactory = true;
    engines[2].isFactory = true;
    // An unknown filter such as 7 hides nothing and acts like ownerAll.
    const std::pair<int, std::vector<int>> cases[] = {
        { ownerAll, { 0, 1, 2 } }, { ownerYours, { 1 } }, { ownerFactory, { 0, 2 } }, { 7, { 0, 1, 2 } },
    };
    for (const auto& [filter, expected] : cases)
        EXPECT_EQ (filterEngineIndices (engines, filter), expected) << filter;
}

TEST (LibraryLists, ProfileReturnIsTheNewestEngineProfileEntry)
{
    // A default-constructed juce::Uuid is random, so the two ids differ.
    const juce::Uuid a, b;
    auto entry = [] (int page, bool profileOpen, juce::Uuid id, bool draftReturn)
    {
        WorkspaceViewState s;
        s.page = page;
        s.profileOpen = profileOpen;
        s.selectedEngineId = id;
        s.isDraftReturn = draftReturn;
        return s;
    };

    EXPECT_EQ (findProfileReturnEntry ({}), nullptr);
    // Each entry fails one condition: the profile is closed, the engine id is null, it returns to
    // a draft, or the page is not 0.
    const std::vector<WorkspaceViewState> none { entry (0, false, a, false), entry (0, true, juce::Uuid::null(), false),
                                                 entry (0, true, a, true), entry (1, true, a, false) };
    EXPECT_EQ (findProfileReturnEntry (none), nullptr);

    // Entries 0 and 2 both qualify; the later one wins, and the Cores entry above it is passed
    // over.
    const std::vector<WorkspaceViewState> two { entry (0, true, a, false), entry (1, false, {}, false),
                                                entry (0, true, b, false), entry (2, false, {}, false) };
    ASSERT_NE (findProfileReturnEntry (two), nullptr);
    EXPECT_EQ (findProfileReturnEntry (two)->selectedEngineId, b);
}

TEST (LibraryLists, LibraryAssetLinkedFromThumbnailsBecomesTheThumbnail)
{
    marivolute::EngineAssetRef library;
    library.role = "library_asset";
    // Only the pairing of the library_asset role with group 5 gives a new role; the others tried
    // give an empty string.
    EXPECT_EQ (linkRoleOverride (library, 5), "engine_thumbnail");
    EXPECT_EQ (linkRoleOverride (library, 2), "");
    EXPECT_EQ (linkRoleOverride (library, -1), "");
    marivolute::EngineAssetRef thumb;
    thumb.role = "engine_thumbnail";
    EXPECT_EQ (linkRoleOverride (thumb, 5), "");
}

TEST (LibraryLists, EnginesSortAsAddedOrByNameInNaturalOrderAfterTheFactoryOnes)
{
    std::vector<CreateEngineListItem> engines (6);
    const char* names[] = { "Zeta 10", "Green", "Zeta 9", "alpha", "Blue", "Zeta 100" };
    for (size_t i = 0; i < engines.size(); ++i)
        engines[i].name = names[i];
    engines[1].isFactory = engines[4].isFactory = true;
    // Filters first and then sorts the indices in place, as a grid would, and joins the names so
    // that one string shows the whole order.
    const auto ordered = [&] (int filter, int order)
    {
        auto indices = filterEngineIndices (engines, filter);
        sortEngineIndices (indices, engines, order);
        juce::StringArray out;
        for (int i : indices)
            out.add (engines[(size_t) i].name);
        return out.joinIntoString (",");
    };
    EXPECT_EQ (ordered (ownerAll, engineSortAdded), "Zeta 10,Green,Zeta 9,alpha,Blue,Zeta 100");
    // Green and Blue stay in list order, unsorted. The rest ignore case and compare digits as
    // numbers, so alpha comes before Zeta, and 9 before 10 before 100.
    EXPECT_EQ (ordered (ownerAll, engineSortName), "Green,Blue,alpha,Zeta 9,Zeta 10,Zeta 100") << "factory engines keep their places at the head";
    EXPECT_EQ (ordered (ownerYours, engineSortName), "alpha,Zeta 9,Zeta 10,Zeta 100");
}
