#include "UnchangedFileWrites.h"

#include "AtomicFiles.h"
#include "Platform/Platform.h"

#include <cstring>
#include <map>
#include <mutex>

namespace marivolute
{
namespace
{
struct KnownContent
{
    juce::String text;
    platform::FileStamp stamp;
};

struct KnownFiles
{
    std::mutex lock;
    std::map<juce::String, KnownContent> byPath;
};

KnownFiles& knownFiles()
{
    static KnownFiles files;
    return files;
}

/** Byte comparison; a file of another size is not read at all. */
bool fileHolds (const juce::File& file, const platform::FileStamp& stamp, const juce::String& text)
{
    const auto bytes = text.getNumBytesAsUTF8();
    if (! stamp.exists || stamp.size != (juce::int64) bytes)
        return false;
    juce::MemoryBlock data;
    return file.loadFileAsData (data) && data.getSize() == bytes
           && (bytes == 0 || std::memcmp (data.getData(), text.toRawUTF8(), bytes) == 0);
}
} // namespace

bool writeTextFileAtomicallyIfChanged (const juce::File& target, const juce::String& text)
{
    auto& known = knownFiles();
    const std::lock_guard<std::mutex> guard (known.lock);
    const auto path = target.getFullPathName();
    const auto stamp = platform::getFileStamp (target);

    if (const auto it = known.byPath.find (path); it != known.byPath.end() && stamp.exists && it->second.stamp == stamp)
    {
        if (it->second.text == text)
            return true;
    }
    else if (fileHolds (target, stamp, text))
    {
        known.byPath[path] = { text, stamp };
        return true;
    }

    if (! writeTextFileAtomically (target, text))
    {
        known.byPath.erase (path);
        return false;
    }
    known.byPath[path] = { text, platform::getFileStamp (target) };
    return true;
}
} // namespace marivolute
