#pragma once

#include "AssetListItem.h"
#include "../Engines/EngineAssetRef.h"

#include <juce_core/juce_core.h>
#include <array>
#include <vector>

/** The model behind the asset library page: which roles form each of the six
    asset groups, the identity key that names an asset across lists and
    selections, and the counting and listing of a group's assets. Value code
    over a constant table. */
namespace marivolute
{
/** One of the six groups the asset library sorts roles into. */
struct AssetRoleGroup
{
    const char* title;
    /** The kind of file the group expects ("2 PNG", "Sheets", ...). */
    const char* formatHint;
    const char* description;
    std::array<const char*, 12> roles;
    int roleCount;

    /** The role is one of the group's roles (exact comparison). */
    bool containsRole (const juce::String& role) const;
    /** The refs whose role, or pair role, is one of the group's roles. */
    int countRefs (const std::vector<EngineAssetRef>& refs) const;
    /** The first ref countRefs would count; null when none. */
    const EngineAssetRef* findFirstRef (const std::vector<EngineAssetRef>& refs) const;
    /** List rows whose role is exactly one of the group's roles and whose
        stored file is present, respectively missing. */
    int countPresentItems (const std::vector<CreateAssetListItem>& items) const;
    int countMissingItems (const std::vector<CreateAssetListItem>& items) const;
};

inline constexpr int assetRoleGroupCount = 6;

/** The six groups in table order: category indices refer to this order. */
extern const std::array<AssetRoleGroup, assetRoleGroupCount> assetRoleGroups;

/** The order the library shows the groups in: Panels, Knobs, Switches,
    Slider Thumb, Mix Knob, Thumbnails. */
inline constexpr std::array<int, assetRoleGroupCount> assetRoleGroupDisplayOrder { 0, 1, 3, 4, 2, 5 };

/** A user asset: its first non-empty of id, path and name, "|", its role.
    Any other asset: "factory|", its role, "|", its index. */
juce::String getAssetKey (const EngineAssetRef& ref);

/** The table index of the first group holding the role exactly; 5 for a
    role in no group ("hq_switch" among them). */
int getAssetCategoryForRole (const juce::String& role);

/** Display width / height of a group's art: 1.92 "Panels", 0.42 "Slider
    Thumb", else 1. */
float getAssetGroupAspectRatio (const AssetRoleGroup& group);

/** For each role of the group in order, each of its factory variants. */
std::vector<EngineAssetRef> listFactoryAssetsForGroup (const AssetRoleGroup& group);
} // namespace marivolute
