/*
 * Lists a family's core ids from the shared table and finds a free name for a new recipe by
 * comparing it with the names in the list it is given.
 */
#include "CoreRecipes.h"

namespace marivolute::create
{
std::vector<uint8_t> familyCoreIds (int family)
{
    std::vector<uint8_t> ids;
    if (family >= 0 && family < (int) coreFamilyTable.size())
        for (int i = 0; i < coreFamilyTable[(size_t) family].count; ++i)
            if (const auto id = coreFamilyTable[(size_t) family].coreIds[i]; id != noFactoryCore)
                ids.push_back (id);
    return ids;
}

juce::String makeUniqueUserCoreName (juce::String name, const std::vector<UserCoreEntry>& cores)
{
    name = name.trim();
    if (name.isEmpty())
        name = "User Core";

    // The candidate is already trimmed, so trimming the stored name is enough to match.
    const auto taken = [&cores] (const juce::String& candidate)
    {
        for (const auto& core : cores)
            if (core.name.trim().equalsIgnoreCase (candidate))
                return true;
        return false;
    };
    if (! taken (name))
        return name;
    // Takes the lowest free number: with "Warm" and "Warm 2" present, "Warm" becomes "Warm 3".
    for (int n = 2; n <= 999; ++n)
        if (const auto candidate = name + " " + juce::String (n); ! taken (candidate))
            return candidate;
    return name + " Copy";
}
} // namespace marivolute::create
