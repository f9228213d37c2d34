#pragma once

#include <juce_core/juce_core.h>
#include <functional>

/** What a user action costs in file work, told as it happens: a test holds
    a walk (an import, a save) to the reads, folder listings and writes it
    needs. The bounded whole-file read, a file's digest read, the folder
    listing and every atomic write each note the file they touch. With no
    observer (always, outside tests) a note costs one atomic load. Any
    thread; never the audio thread, which touches no file. */
namespace marivolute::filetraffic
{
enum class Kind
{
    read,    // a whole file's bytes read
    listing, // a folder's entries listed
    write    // a file written in place of the old one
};

using Observer = std::function<void (Kind, const juce::File&)>;

/** Test seam: observer hears every note from now on, on the thread that
    made it, until an empty one replaces it. */
void setObserverForTesting (Observer observer);

void note (Kind kind, const juce::File& file);
} // namespace marivolute::filetraffic
