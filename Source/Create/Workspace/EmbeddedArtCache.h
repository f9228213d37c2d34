#pragma once

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace marivolute::create
{
/** Pictures decoded once per process from the plug-in's embedded resources,
    each with the box of its visible content. Any thread: the lock is held
    only to find or add an entry, never while decoding, so the message
    thread never waits for a worker's decode (at worst both decode the same
    picture, and the first one kept stays). Entries live for the process. */
class EmbeddedArtCache
{
public:
    struct Entry
    {
        juce::Image image;          // null for a null or unknown name, or undecodable data
        juce::Rectangle<int> content; // visible content, see getOpaqueContentBounds
    };

    using Decoder = juce::Image (*) (const char* resourceName);

    explicit EmbeddedArtCache (Decoder decoder) : decode (decoder) {}

    const Entry& get (const char* resourceName);

    /** Decodes the named pictures not cached yet on a worker of the process,
        once per cache: the pages that show them paint without decoding.
        Stops between pictures when the last processor goes; what is left
        decodes on first use as before. */
    void decodeOnWorker (std::vector<const char*> resourceNames);

private:
    Decoder decode;
    std::mutex lock;
    std::map<std::string, Entry> entries;
    std::atomic<bool> workerStarted { false };

    JUCE_DECLARE_NON_COPYABLE (EmbeddedArtCache)
};
} // namespace marivolute::create
