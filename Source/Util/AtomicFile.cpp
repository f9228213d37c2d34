#include "AtomicFile.h"

#include <cstdio>

namespace marivolute
{
namespace
{
atomicfile::WriteFault& writeFault()
{
    static atomicfile::WriteFault fault;
    return fault;
}

/** Writes all of data through out, whose unbuffered writes report a short
    write (a full volume, a file-size limit) as a failure. */
bool writeAll (juce::FileOutputStream& out, const juce::File& temporary, const char* data, size_t numBytes)
{
    constexpr size_t chunkSize = 1 << 16;

    for (size_t done = 0; done < numBytes;)
    {
        const auto chunk = std::min (chunkSize, numBytes - done);
        auto accepted = chunk;
        if (const auto& fault = writeFault())
            accepted = std::min (chunk, fault (temporary, chunk));

        if (accepted > 0 && ! out.write (data + done, accepted))
            return false;
        if (accepted < chunk)
            return false;
        done += chunk;
    }
    return true;
}
} // namespace

bool writeTextFileAtomically (const juce::File& target, const juce::String& text)
{
    // A rename over a folder fails, and juce::File's own replacement would
    // delete an empty one: a folder in the target's place is a failure.
    if (target == juce::File() || target.isDirectory() || ! target.getParentDirectory().isDirectory())
        return false;

    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
    const auto& temporary = temp.getFile();
    if (temporary.exists())
        return false;

    const auto* bytes = text.toRawUTF8();
    const auto numBytes = text.getNumBytesAsUTF8();

    {
        // No buffer: each write goes straight to the file and a short one
        // fails instead of being lost in the stream's final flush.
        juce::FileOutputStream out (temporary, 0);
        if (! out.openedOk() || out.getPosition() != 0)
            return false;

        if (! writeAll (out, temporary, bytes, numBytes))
            return false;

        out.flush(); // fsync: the bytes are on the medium before the rename
        if (out.getStatus().failed())
            return false;
    }

    if (temporary.getSize() != (juce::int64) numBytes)
        return false;

    // rename() replaces the target in one step; readers never see it missing.
    return std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
}

void atomicfile::setWriteFaultForTesting (WriteFault fault)
{
    writeFault() = std::move (fault);
}
} // namespace marivolute
