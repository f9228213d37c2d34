#pragma once

#include "LaneRecipe.h"

#include "Platform/Platform.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

/** One user core: a named recipe of one core lane. */
struct UserCoreEntry
{
    juce::Uuid id;
    juce::String name;
    juce::String description;
    std::vector<juce::String> tags;
    /** Core registry id 0..16. */
    uint8_t baseCore = 0;
    int recipeVersion = 1;
    /** Always the base core's NQ lane while it sits in an entry. */
    LaneRecipe recipe;
    bool factoryDerived = true;
    /** The recipe file's text as this instance last read or wrote it; empty
        for a recipe this instance never stored. Never written into the file:
        it tells whether another instance changed the file since. */
    juce::String loadedText;
    /** When the recipe file was last written, in ms since 1970 (its
        modification time); 0 for a recipe this instance never read. Never
        written into the file. */
    juce::int64 savedMs = 0;
};

/** The user's own cores, one "<id>.json" recipe each in the shared
    UserCores folder, with an index "cores.json" and per-recipe lock files.
    A list is read once and then kept in step with the folder: one look at
    its stamp, and only files that changed (here or in another process) are
    read again. Saves and deletes hold
    the recipe's lock and refuse to touch a file that another plug-in
    instance changed since this one last read or wrote it. Message thread. */
struct UserCoreLibrary
{
    /** The UserCores folder, created (with its parents) on every call. */
    static juce::File getFolder();

    /** Every usable recipe, sorted by name; writes the index when what it
        lists changed or it is missing. Files that
        cannot be used are skipped and left on disk. A raised stop (a worker
        told to stop) ends the read and gives the last list, unchanged. */
    static std::vector<UserCoreEntry> loadAll (const std::atomic<bool>* stop = nullptr);
    /** What loadAll gives when its last read still matches the folder,
        without reading anything; false when a read is due or one runs on
        another thread. Any thread. With generation, out is left as it is
        when the list is still the one of that generation (and the number
        is updated otherwise), so a caller that keeps the list copies it
        only when it changed. */
    static bool loadAllIfCurrent (std::vector<UserCoreEntry>& out, std::uint64_t* generation = nullptr);
    /** As above, the list shared rather than copied: the library replaces
        its list on each read and never changes one it has handed out. */
    static bool loadAllIfCurrent (std::shared_ptr<const std::vector<UserCoreEntry>>& out, std::uint64_t* generation = nullptr);

    /** Stores the entry under its lock; on success the caller's entry holds
        the stored form and the new loaded text. */
    static juce::Result saveUserCore (UserCoreEntry& entry);
    static juce::Result deleteUserCore (const UserCoreEntry& entry);

    /** A new, unsaved recipe copied from a factory core's default lane. */
    static UserCoreEntry makeRecipeFromFactoryCore (uint8_t coreId);

    static bool readRecipe (const juce::var& json, UserCoreEntry& entry);
    static juce::var writeRecipe (const UserCoreEntry& entry);
    static std::vector<juce::String> readTags (const juce::var& tags);
    static void writeIndex (const std::vector<UserCoreEntry>& entries);

    /** The recipe file's exclusive lock (<folder>/.locks/<name>.lock): one
        attempt, no wait; null when another holder has it. */
    static std::unique_ptr<marivolute::platform::ExclusiveLockFile> lockFile (const juce::File& recipeFile);
};

/** The recipe as a lane of a draft: lane 0 NQ, 1 HQ; component ids that
    carry the other lane's prefix take this lane's. */
LaneRecipe laneFromUserCore (const UserCoreEntry& entry, uint8_t lane);
