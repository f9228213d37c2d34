/*
 * Checks how asset references are keyed, sorted into role groups and listed. Small builders make
 * references with just the fields a case needs, and the tests compare keys, categories, counts and
 * list positions with tables of expected values. The group tests all read the shared
 * assetRoleGroups array by index, so its order matters here: 0 is the panels, 1 the knobs and 3
 * the switches. Reordering that array breaks these tables even where each group is otherwise
 * unchanged.
 */
#include "Assets/AssetLibraryModel.h"

#include <gtest/gtest.h>

using namespace marivolute;

namespace
{
// The index keeps its default, since a user asset's key is built from its identity and role alone.
EngineAssetRef userRef (const char* id, const char* path, const char* name, const char* role)
{
    EngineAssetRef r;
    r.source = "user";
    r.id = id;
    r.path = path;
    r.name = name;
    r.role = role;
    return r;
}

// The source is left unset: counting and finding within a group go by the role.
EngineAssetRef roleRef (const char* role)
{
    EngineAssetRef r;
    r.role = role;
    return r;
}
} // namespace

TEST (AssetLibraryModel, KeysNameUserAssetsByFirstNonEmptyIdentityAndFactoryAssetsByIndex)
{
    // The first part of a user key is the id, else the path, else the name. With all three empty
    // the bar and role remain, so two nameless assets of one role share a key.
    const std::pair<EngineAssetRef, const char*> cases[] = {
        { userRef ("sha256:ab12", "p/x.png", "Mine", "mix_knob"), "sha256:ab12|mix_knob" },
        { userRef ("", "p/x.png", "Mine", "mix_knob"), "p/x.png|mix_knob" },
        { userRef ("", "", "Mine", "mix_knob"), "Mine|mix_knob" },
        { userRef ("", "", "", "mix_knob"), "|mix_knob" },
        // One stored PNG under two roles is two assets.
        { userRef ("sha256:ab12", "", "", "rate_knob_on"), "sha256:ab12|rate_knob_on" },
        { makeFactoryAssetRef ("background_on", 4), "factory|background_on|4" },
        // Any source but "user" is keyed as factory art, whatever its id says.
        { [] { auto r = userRef ("sha256:ab12", "", "", "slider_thumb"); r.source = "pack"; r.index = 2; return r; }(),
          "factory|slider_thumb|2" },
    };
    for (const auto& [ref, key] : cases)
        EXPECT_EQ (getAssetKey (ref), key);
}

TEST (AssetLibraryModel, CategoryOfRoleAndGroupAspect)
{
    // A light-state role and its pair role can differ: "hq_switch_on" gives 3 while "hq_switch"
    // gives 5, where empty, unknown and differently cased roles land too.
    const std::pair<const char*, int> cases[] = {
        { "library_asset", 5 }, { "background", 0 }, { "background_off", 0 }, { "width_knob_off", 1 },
        { "rate_knob", 1 },     { "mix_knob", 2 },   { "hq_switch_on", 3 },   { "slider_thumb", 4 },
        { "hq_switch", 5 },     { "", 5 },           { "Mix_Knob", 5 },
    };
    for (const auto& [role, category] : cases)
        EXPECT_EQ (getAssetCategoryForRole (role), category) << role;

    // Listed in the order of assetRoleGroups, so 1.92 belongs to the panels at index 0.
    const float aspects[] = { 1.92f, 1.0f, 1.0f, 1.0f, 0.42f, 1.0f };
    for (int i = 0; i < assetRoleGroupCount; ++i)
        EXPECT_FLOAT_EQ (getAssetGroupAspectRatio (assetRoleGroups[(size_t) i]), aspects[i]) << i;

    // Display order: Panels, Knobs, Switches, Slider Thumb, Mix Knob, Thumbnails.
    juce::StringArray shown;
    // The display order holds indices into assetRoleGroups, not groups: the switches are stored at
    // index 3 but shown third.
    for (int index : assetRoleGroupDisplayOrder)
        shown.add (assetRoleGroups[(size_t) index].title);
    EXPECT_EQ (shown.joinIntoString (","), "Panels,Knobs,Switches,Slider Thumb,Mix Knob,Thumbnails");
}

TEST (AssetLibraryModel, GroupsCountRefsByRoleOrPairRoleButListRowsByExactRole)
{
    const auto& switches = assetRoleGroups[3];
    const auto& knobs = assetRoleGroups[1];
    const auto& panels = assetRoleGroups[0];

    const std::vector<EngineAssetRef> refs { roleRef ("hq_switch"), roleRef ("rate_knob_on"), roleRef ("hq_switch_on"),
                                             roleRef ("rate_knob"), roleRef ("hq_switch_off"), roleRef ("mix_knob") };
    EXPECT_EQ (switches.countRefs (refs), 2); // the pair role "hq_switch" is in no group
    EXPECT_EQ (knobs.countRefs (refs), 2);
    // The result points into the vector passed in, so it lasts only as long as that vector stays
    // unchanged.
    EXPECT_EQ (switches.findFirstRef (refs), &refs[2]);
    EXPECT_EQ (knobs.findFirstRef (refs), &refs[1]);
    EXPECT_EQ (panels.findFirstRef (refs), nullptr);

    // A light-state variant counts through its pair role even where the group
    // lists only the pair.
    const std::vector<EngineAssetRef> variants { roleRef ("background_on") };
    EXPECT_EQ (panels.countRefs (variants), 1);

    EXPECT_TRUE (knobs.containsRole ("width_knob_on"));
    EXPECT_FALSE (knobs.containsRole ("mix_knob"));
    EXPECT_FALSE (knobs.containsRole ("Rate_Knob"));
}

TEST (AssetLibraryModel, FactoryListsHoldEachRolesVariantsInRoleOrder)
{
    // One size per group, in array order; the last group has no factory art, so its list is empty
    // rather than an error.
    const int sizes[] = { 18, 72, 6, 2, 5, 0 };
    for (int i = 0; i < assetRoleGroupCount; ++i)
    {
        const auto list = listFactoryAssetsForGroup (assetRoleGroups[(size_t) i]);
        EXPECT_EQ ((int) list.size(), sizes[i]) << assetRoleGroups[(size_t) i].title;

        // Repeated keys are dropped on adding, so two assets sharing a key would leave this list
        // shorter than the group's.
        juce::StringArray keys;
        for (const auto& ref : list)
        {
            EXPECT_EQ (ref.source, "factory");
            EXPECT_TRUE (assetRoleGroups[(size_t) i].containsRole (ref.role));
            keys.addIfNotAlreadyThere (getAssetKey (ref));
        }
        EXPECT_EQ (keys.size(), (int) list.size()) << "keys must name assets uniquely";
    }

    const auto knobs = listFactoryAssetsForGroup (assetRoleGroups[1]);
    // Each row is position, role, index and name. The plain rate knob steps its index by 4 through
    // six colours, 0 to 20, so position 6 already starts the next role; the last width knob has
    // index 23.
    const std::tuple<int, const char*, int, const char*> expected[] = {
        { 0, "rate_knob", 0, "Green Rate" },  { 1, "rate_knob", 4, "Red Rate" },      { 2, "rate_knob", 8, "Blue Rate" },
        { 3, "rate_knob", 12, "Purple Rate" }, { 4, "rate_knob", 16, "Black Rate" },   { 5, "rate_knob", 20, "White Rate" },
        { 6, "rate_knob_off", 0, "Green Rate" }, { 71, "width_knob_on", 23, "White Width" },
    };
    for (const auto& [position, role, index, name] : expected)
    {
        EXPECT_EQ (knobs[(size_t) position].role, role) << position;
        EXPECT_EQ (knobs[(size_t) position].index, index) << position;
        EXPECT_EQ (knobs[(size_t) position].name, name) << position;
    }

    const auto switches = listFactoryAssetsForGroup (assetRoleGroups[3]);
    EXPECT_EQ (switches[0].role, "hq_switch_off");
    EXPECT_EQ (switches[1].role, "hq_switch_on");
    EXPECT_EQ (switches[1].name, "Factory Switch");
}
