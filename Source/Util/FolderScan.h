#pragma once

#include "../Platform/Platform.h"
#include "PictureWork.h"

#include <juce_core/juce_core.h>
#include <vector>

/** A cheap look at a library folder, so lists built from its files are read
    once and then re-read only where something changed. A folder's own
    stamp (platform::getFolderStamp) moves whenever an entry is added, removed
    or renamed in it, and every atomic write renames into it. Any thread. */
namespace marivolute::folderscan
{
struct Entry
{
    juce::String name;
    platform::FileStamp stamp;
};

/** The entries but folders (a FIFO or device too: readers refuse those
    themselves) directly in folder whose names end with suffix (all of them for an empty one), hidden
    ones (a leading '.') skipped, each with its stamp, sorted by name.
    A no from stillWanted (a worker told to stop) ends the listing early,
    with what was found so far. */
std::vector<Entry> listFiles (const juce::File& folder, const juce::String& suffix,
                              const StillWanted& stillWanted = {});

/** How many entries listFiles would give, from the folder's names alone (no
    stat per entry, so a thousand-file folder costs one directory read):
    an entry whose type the file system does not say counts, so the count
    may be higher than listFiles' size, never lower. */
size_t countFiles (const juce::File& folder, const juce::String& suffix);
} // namespace marivolute::folderscan
