#pragma once

#include "CoreFamilies.h"
#include "WorkspaceViewState.h"

#include "Create/Model/UserCoreLibrary.h"

#include <vector>

/** What the Cores page derives from the family table, and the naming of
    new user core recipes. */
namespace marivolute::create
{
/** The family index of the user's own recipes on the Cores page. */
inline constexpr int yourCoresFamily = 5;

/** The family's core ids in table order (none for any other index). */
std::vector<uint8_t> familyCoreIds (int family);

/** The name trimmed ("User Core" when empty), else with " 2" .. " 999"
    appended when a recipe (compared trimmed, any letter case) already has
    it; " Copy" appended when every number is taken. */
juce::String makeUniqueUserCoreName (juce::String name, const std::vector<UserCoreEntry>& cores);
} // namespace marivolute::create
