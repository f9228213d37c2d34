#pragma once

#include "PictureWork.h"

#include <juce_core/juce_core.h>
#include <cstddef>
#include <functional>
#include <memory>

/** The one way this product replaces a whole file: the new content goes into
    a hidden temporary sibling of the target; every byte written and flushed
    to the medium is checked, and only a complete temporary file is renamed
    over the target, so a reader sees the old file or the new one, never a
    part. On any failure (a full or read-only volume, a missing folder, a
    folder standing where the target should be) the call returns false,
    removes the temporary file and leaves the target untouched. */
namespace marivolute
{
/** text as UTF-8 without a byte-order mark, line ends as they are. */
bool writeTextFileAtomically (const juce::File& target, const juce::String& text);

/** As writeTextFileAtomically, without waiting for the medium: for the
    diagnostics written while a host waits (a session log, its marker). A
    reader still sees the old file or the new one; only a power cut may lose
    the newest. */
bool writeDiagnosticTextAtomically (const juce::File& target, const juce::String& text);

bool writeBytesFileAtomically (const juce::File& target, const void* data, size_t numBytes);
bool writeBytesFileAtomically (const juce::File& target, const juce::MemoryBlock& bytes);

/** Copies source to target the same way, streaming; the temporary sibling
    must end with exactly source's size and, when acceptCopy is given, pass
    it before it may replace target. */
bool copyFileAtomically (const juce::File& source, const juce::File& target,
                         const std::function<bool (const juce::File& copy)>& acceptCopy = {});

/** A file written piece by piece whose name is known only once it is whole
    (a picture named by the digest of its bytes), by the same rules: the
    bytes go into a hidden temporary file in the target's folder, each write
    checked; commit flushes them to the medium and renames the file onto its
    target in one step. Until then the target is untouched, and a staged file
    that is not committed (a failure, a cancel, a crash) never takes a
    target's name. Destroying it uncommitted removes the temporary file. */
class StagedFile
{
public:
    /** Stages in folder, which must exist. */
    explicit StagedFile (const juce::File& folder);
    ~StagedFile();

    /** False once any write has failed; nothing is written after that. */
    bool write (const void* data, size_t numBytes);

    /** Flushes and renames onto target (replacing a file there); false when
        a write failed, the flush fails or the rename does, and the temporary
        file is removed. Once only. */
    bool commit (const juce::File& target);

    juce::int64 getBytesWritten() const noexcept { return written; }

private:
    juce::TemporaryFile temp;
    std::unique_ptr<juce::FileOutputStream> out;
    juce::int64 written = 0;
    bool ok = false, committed = false;

    JUCE_DECLARE_NON_COPYABLE (StagedFile)
};

namespace atomicfile
{
/** True for a name this writer gives its temporary files: hidden, with
    "_temp" and hex digits before the extension (".name_temp1a2b.json"). Such
    a file is never a document, whatever its extension. */
bool isTemporaryFile (const juce::File& file);

/** Removes the temporary files directly inside folder that were last
    modified before cutoff (left by a save that never finished: a kill, a
    crash); a later one may belong to a save under way in another process.
    Gives the names removed; a no from stillWanted (asked every few
    entries) ends the sweep there. */
juce::StringArray sweepTemporaryFiles (const juce::File& folder, juce::Time cutoff, const StillWanted& stillWanted = {});

/** While one lives, it learns whether a write of this writer on its thread
    failed because the volume was full (or the user's quota spent), so that
    a caller can say so instead of guessing. Watches nest. */
class FullVolumeWatch
{
public:
    FullVolumeWatch();
    ~FullVolumeWatch();
    bool sawFullVolume() const noexcept { return full; }

private:
    FullVolumeWatch* outer;
    bool full = false;
    friend void noteFullVolume() noexcept;

    JUCE_DECLARE_NON_COPYABLE (FullVolumeWatch)
};

/** Tells every watch on this thread that a write found the volume full. */
void noteFullVolume() noexcept;

/** Test seam standing for a kill: called at every step of every write of
    this writer (temporary file created, each piece written, flushed,
    renamed into place), on the writing thread. A test child process exits
    from it at the step it wants to be killed at. */
using StepHook = std::function<void()>;
void setStepHookForTesting (StepHook hook);

/** How many of bytesToWrite bytes the medium takes in one write to the
    temporary file; fewer than asked fails the write as a full volume does. */
using WriteFault = std::function<size_t (const juce::File& temporary, size_t bytesToWrite)>;

/** Test seam for machines where a small full volume cannot be mounted:
    every later write asks fault first. An empty function (the default)
    writes normally. */
void setWriteFaultForTesting (WriteFault fault);
} // namespace atomicfile
} // namespace marivolute
