/*
 * Sorts asset roles into groups through one constant table and answers questions about a group by
 * scanning it. Refs match by their own role or its base role, while list rows and category lookup
 * need the exact role, so the same role can count in one and not in the other. Nothing is cached
 * or changed, so calls can come in any order.
 */
#include "AssetLibraryModel.h"

namespace marivolute
{
// The last number of each group must equal the number of roles listed: the remaining slots of the
// twelve are null and must not be read. Moving a group changes the category indices and what the
// display order refers to.
const std::array<AssetRoleGroup, assetRoleGroupCount> assetRoleGroups { {
    { "Panels", "2 PNG",
      "Core 1 light-off + core 2 light-on body panels. Each panel owns the slider inset, lamp, and value wells.",
      { "background_off", "background_on", "background" }, 3 },
    { "Knobs", "Sheets",
      "Rate, Depth, Offset, and Width each get their own core-state spritesheets; Mix can use its own knob sheet.",
      { "rate_knob", "rate_knob_off", "rate_knob_on", "depth_knob", "depth_knob_off", "depth_knob_on", "offset_knob",
        "offset_knob_off", "offset_knob_on", "width_knob", "width_knob_off", "width_knob_on" },
      12 },
    { "Mix Knob", "Sheet",
      "Dedicated Mix knob spritesheet for engines that want the output blend control to diverge from the main knobs.",
      { "mix_knob" }, 1 },
    { "Switches", "State art",
      "Core switch spritesheets or state art. The switch communicates which chorus lane is currently active.",
      { "hq_switch_off", "hq_switch_on" }, 2 },
    { "Slider Thumb", "PNG",
      "Single PNG for the Color slider thumb. The backpanel carries the recessed track underneath it.",
      { "slider_thumb" }, 1 },
    { "Thumbnails", "PNG", "Engine profile thumbnails for Home cards, exports, and future package browsing.",
      { "engine_thumbnail", "library_asset" }, 2 },
} };

bool AssetRoleGroup::containsRole (const juce::String& role) const
{
    for (int i = 0; i < roleCount; ++i)
        if (role == roles[(size_t) i])
            return true;
    return false;
}

int AssetRoleGroup::countRefs (const std::vector<EngineAssetRef>& refs) const
{
    int count = 0;
    // A ref counts once even when both its own and its base role match.
    for (const auto& ref : refs)
        if (containsRole (ref.role) || containsRole (toBaseAssetRole (ref.role)))
            ++count;
    return count;
}

int AssetRoleGroup::countPresentItems (const std::vector<CreateAssetListItem>& items) const
{
    int count = 0;
    // Each row in the group counts either here or in countMissingItems, so the two add up to the
    // group's rows.
    for (const auto& item : items)
        if (containsRole (item.asset.role) && ! item.missing)
            ++count;
    return count;
}

int AssetRoleGroup::countMissingItems (const std::vector<CreateAssetListItem>& items) const
{
    int count = 0;
    for (const auto& item : items)
        if (containsRole (item.asset.role) && item.missing)
            ++count;
    return count;
}

const EngineAssetRef* AssetRoleGroup::findFirstRef (const std::vector<EngineAssetRef>& refs) const
{
    // The result points into the caller's vector and lasts only until that is changed or
    // destroyed.
    for (const auto& ref : refs)
        if (containsRole (ref.role) || containsRole (toBaseAssetRole (ref.role)))
            return &ref;
    return nullptr;
}

juce::String getAssetKey (const EngineAssetRef& ref)
{
    if (ref.source == "user")
    {
        // With an empty id, path "a.png" and role "mix_knob" the key is "a.png|mix_knob". The role
        // is part of it, so one file used in two roles has two keys.
        const auto& name = ref.id.isNotEmpty() ? ref.id : ref.path.isNotEmpty() ? ref.path : ref.name;
        return name + "|" + ref.role;
    }
    return "factory|" + ref.role + "|" + juce::String (ref.index);
}

int getAssetCategoryForRole (const juce::String& role)
{
    for (size_t i = 0; i < assetRoleGroups.size(); ++i)
        if (assetRoleGroups[i].containsRole (role))
            return (int) i;
    // This is also the index of Thumbnails, so a caller cannot tell an unknown role from a
    // thumbnail role.
    return 5;
}

float getAssetGroupAspectRatio (const AssetRoleGroup& group)
{
    // Matched by the displayed title: renaming a group in the table without changing it here would
    // give it the ratio 1.
    const juce::String title (group.title);
    if (title == "Panels")
        return 1.92f;
    if (title == "Slider Thumb")
        return 0.42f;
    return 1.0f;
}

std::vector<EngineAssetRef> listFactoryAssetsForGroup (const AssetRoleGroup& group)
{
    std::vector<EngineAssetRef> refs;
    for (int i = 0; i < group.roleCount; ++i)
    {
        const juce::String role (group.roles[(size_t) i]);
        // A role without factory variants adds nothing, so the list can be shorter than the
        // group's roles, or empty.
        for (const int index : factoryVariantIndicesForRole (role))
            refs.push_back (makeFactoryAssetRef (role, index));
    }
    return refs;
}
} // namespace marivolute
