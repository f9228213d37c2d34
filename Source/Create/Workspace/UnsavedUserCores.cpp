/*
 * Keeps copies of recipes whose save failed and lays them over lists loaded later. A save decides
 * whether the entry's copy is stored or dropped, and overlay works on its own list, leaving the
 * kept copies as they were.
 */
#include "UnsavedUserCores.h"

namespace marivolute::create
{
juce::Result UnsavedUserCores::save (UserCoreEntry& entry)
{
    auto result = UserCoreLibrary::saveUserCore (entry);
    if (result.wasOk())
        forget (entry.id);
    else
        remember (entry);
    return result;
}

std::vector<UserCoreEntry> UnsavedUserCores::overlay (std::vector<UserCoreEntry> loaded) const
{
    for (const auto& kept : entries)
    {
        auto it = std::find_if (loaded.begin(), loaded.end(), [&kept] (const UserCoreEntry& e) { return e.id == kept.id; });
        if (it != loaded.end())
            *it = kept;
        else
            loaded.push_back (kept);
    }
    return loaded;
}

// Replaces a copy with the same id, so each id is kept once and overlay cannot add a recipe twice.
void UnsavedUserCores::remember (const UserCoreEntry& entry)
{
    for (auto& kept : entries)
        if (kept.id == entry.id)
        {
            kept = entry;
            return;
        }
    entries.push_back (entry);
}

void UnsavedUserCores::forget (const juce::Uuid& id)
{
    entries.erase (std::remove_if (entries.begin(), entries.end(), [&id] (const UserCoreEntry& e) { return e.id == id; }),
                   entries.end());
}

bool UnsavedUserCores::holds (const juce::Uuid& id) const
{
    return std::any_of (entries.begin(), entries.end(), [&id] (const UserCoreEntry& e) { return e.id == id; });
}
} // namespace marivolute::create
