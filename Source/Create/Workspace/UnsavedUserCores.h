#pragma once

#include "Create/Model/UserCoreLibrary.h"

#include <vector>

namespace marivolute::create
{
/** User core recipes edited here whose save failed (a busy lock, a file
    another instance changed). The library keeps such edits open, so every
    list reloaded from disk gets them laid over it, by id, until a save of
    the entry succeeds: a refresh never drops an unsaved edit. */
class UnsavedUserCores
{
public:
    /** Saves the entry through the library; a failure keeps a copy of it
        here, a success forgets any copy. */
    juce::Result save (UserCoreEntry& entry);

    /** Each kept entry replaces the loaded one of its id, or is added when
        the list lacks it (its file went away: the edit stays open). */
    std::vector<UserCoreEntry> overlay (std::vector<UserCoreEntry> loaded) const;

    void remember (const UserCoreEntry& entry);
    void forget (const juce::Uuid& id);
    bool holds (const juce::Uuid& id) const;
    bool isEmpty() const noexcept { return entries.empty(); }

private:
    std::vector<UserCoreEntry> entries;
};
} // namespace marivolute::create
