#include "AtomicFiles.h"
#include "../Platform/FileTraffic.h"

#include <cerrno>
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

atomicfile::StepHook& stepHook()
{
    static atomicfile::StepHook hook;
    return hook;
}

void step()
{
    if (const auto& hook = stepHook())
        hook();
}

thread_local atomicfile::FullVolumeWatch* innermostWatch = nullptr;

/** A failed write or flush: errno tells a full volume from other faults; a
    short write that reported no error is the volume filling up. */
void noteWriteFailure (const juce::FileOutputStream& out, int error)
{
    if (error == ENOSPC || error == EDQUOT || out.getStatus().wasOk())
        atomicfile::noteFullVolume();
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

        errno = 0;
        if (accepted > 0 && ! out.write (data + done, accepted))
        {
            noteWriteFailure (out, errno);
            return false;
        }
        if (accepted < chunk)
        {
            atomicfile::noteFullVolume(); // the seam stands for a full volume
            return false;
        }
        done += chunk;
        step();
    }
    return true;
}

/** fsync: the bytes are on the medium before the rename. A volume that
    runs out of space may say so only here. */
bool flushToMedium (juce::FileOutputStream& out)
{
    errno = 0;
    out.flush();
    if (out.getStatus().failed())
    {
        if (errno == ENOSPC || errno == EDQUOT)
            atomicfile::noteFullVolume();
        return false;
    }
    step();
    return true;
}

bool renameInto (const juce::File& temporary, const juce::File& target)
{
    if (std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        return false;
    step();
    return true;
}

/** The writer itself: body fills the temporary file through writeAll. */
template <typename WriteBody>
bool writeThroughTemporary (const juce::File& target, juce::int64 expectedSize, WriteBody&& body,
                            const std::function<bool (const juce::File&)>& accept = {}, bool toMedium = true)
{
    // A rename over a folder fails, and juce::File's own replacement would
    // delete an empty one: a folder in the target's place is a failure.
    if (target == juce::File() || target.isDirectory() || ! target.getParentDirectory().isDirectory())
        return false;
    filetraffic::note (filetraffic::Kind::write, target);

    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
    const auto& temporary = temp.getFile();
    if (temporary.exists())
        return false;

    {
        // No buffer: each write goes straight to the file and a short one
        // fails instead of being lost in the stream's final flush.
        juce::FileOutputStream out (temporary, 0);
        if (! out.openedOk() || out.getPosition() != 0)
            return false;
        step();

        if (! body (out, temporary) || (toMedium && ! flushToMedium (out)) || out.getStatus().failed())
            return false;
    }

    if (temporary.getSize() != expectedSize)
        return false;

    if (accept && ! accept (temporary))
        return false;

    // rename() replaces the target in one step; readers never see it missing.
    return renameInto (temporary, target);
}
} // namespace

bool writeTextFileAtomically (const juce::File& target, const juce::String& text)
{
    return writeBytesFileAtomically (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

bool writeDiagnosticTextAtomically (const juce::File& target, const juce::String& text)
{
    const auto* data = text.toRawUTF8();
    const auto numBytes = text.getNumBytesAsUTF8();
    return writeThroughTemporary (target, (juce::int64) numBytes, [&] (juce::FileOutputStream& out, const juce::File& temporary)
    {
        return numBytes == 0 || writeAll (out, temporary, data, numBytes);
    }, {}, false);
}

bool writeBytesFileAtomically (const juce::File& target, const void* data, size_t numBytes)
{
    return writeThroughTemporary (target, (juce::int64) numBytes, [&] (juce::FileOutputStream& out, const juce::File& temporary)
    {
        return numBytes == 0 || writeAll (out, temporary, static_cast<const char*> (data), numBytes);
    });
}

bool writeBytesFileAtomically (const juce::File& target, const juce::MemoryBlock& bytes)
{
    return writeBytesFileAtomically (target, bytes.getData(), bytes.getSize());
}

bool copyFileAtomically (const juce::File& source, const juce::File& target,
                         const std::function<bool (const juce::File&)>& acceptCopy)
{
    juce::FileInputStream in (source);
    if (! in.openedOk())
        return false;

    const auto size = in.getTotalLength();
    return writeThroughTemporary (target, size, [&] (juce::FileOutputStream& out, const juce::File& temporary)
    {
        juce::HeapBlock<char> buffer (1 << 16);
        juce::int64 copied = 0;
        while (copied < size)
        {
            const auto got = in.read (buffer.get(), (int) std::min<juce::int64> (1 << 16, size - copied));
            if (got <= 0 || ! writeAll (out, temporary, buffer.get(), (size_t) got))
                return false;
            copied += got;
        }
        return true;
    }, acceptCopy);
}

StagedFile::StagedFile (const juce::File& folder)
    : temp (folder.getChildFile ("staged"), juce::TemporaryFile::useHiddenFile)
{
    const auto& file = temp.getFile();
    if (! folder.isDirectory() || file.exists())
        return;
    // No buffer, as above: a short write fails where it happens.
    out = std::make_unique<juce::FileOutputStream> (file, 0);
    ok = out->openedOk() && out->getPosition() == 0;
    if (ok)
        step();
}

StagedFile::~StagedFile()
{
    out.reset();
    if (! committed)
        temp.getFile().deleteFile();
}

bool StagedFile::write (const void* data, size_t numBytes)
{
    if (! ok || committed)
        return false;
    ok = numBytes == 0 || writeAll (*out, temp.getFile(), static_cast<const char*> (data), numBytes);
    if (ok)
        written += (juce::int64) numBytes;
    return ok;
}

bool StagedFile::commit (const juce::File& target)
{
    if (! ok || committed || target == juce::File() || target.isDirectory() || target.getParentDirectory() != temp.getFile().getParentDirectory())
        return false;
    filetraffic::note (filetraffic::Kind::write, target);
    ok = flushToMedium (*out);
    out.reset();
    const auto& file = temp.getFile();
    if (! ok || file.getSize() != written)
        return false;
    committed = renameInto (file, target);
    return committed;
}

void atomicfile::setWriteFaultForTesting (WriteFault fault)
{
    writeFault() = std::move (fault);
}

void atomicfile::setStepHookForTesting (StepHook hook)
{
    stepHook() = std::move (hook);
}

atomicfile::FullVolumeWatch::FullVolumeWatch() : outer (innermostWatch)
{
    innermostWatch = this;
}

atomicfile::FullVolumeWatch::~FullVolumeWatch()
{
    innermostWatch = outer;
}

void atomicfile::noteFullVolume() noexcept
{
    for (auto* watch = innermostWatch; watch != nullptr; watch = watch->outer)
        watch->full = true;
}

bool atomicfile::isTemporaryFile (const juce::File& file)
{
    // juce::TemporaryFile's hidden form: "." + stem + "_temp" + hex + extension.
    const auto name = file.getFileName();
    if (! name.startsWithChar ('.'))
        return false;
    const auto at = name.lastIndexOf ("_temp");
    if (at < 1)
        return false;
    const auto rest = name.substring (at + 5);
    const auto digits = rest.upToFirstOccurrenceOf (".", false, false);
    return digits.isNotEmpty() && digits.length() <= 16 && digits.containsOnly ("0123456789abcdefABCDEF")
        && ! rest.substring (digits.length() + 1).containsChar ('.');
}

juce::StringArray atomicfile::sweepTemporaryFiles (const juce::File& folder, juce::Time cutoff, const StillWanted& stillWanted)
{
    juce::StringArray removed;
    if (! folder.isDirectory())
        return removed;
    // The modification times read here are whole seconds (JUCE drops the
    // fraction), so a save begun just after the cutoff reads as older than
    // it: only a file from a second before the cutoff's is surely left over.
    // Else the start's own first save (the seeded defaults) was deleted
    // while it was written, failed, and was reported as cut short.
    const juce::Time wholeSecond (cutoff.toMilliseconds() - ((cutoff.toMilliseconds() % 1000) + 1000) % 1000);
    int looked = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        if (++looked % 64 == 0 && ! isStillWanted (stillWanted))
            break;
        const auto& file = entry.getFile();
        if (isTemporaryFile (file) && ! entry.isDirectory() && entry.getModificationTime() < wholeSecond && file.deleteFile())
            removed.add (file.getFileName());
    }
    removed.sort (true);
    return removed;
}
} // namespace marivolute
