#pragma once

#include <juce_core/juce_core.h>
#include <functional>

/** The few operating-system services the plug-in needs, in one place. */
namespace marivolute::platform
{
/** $XDG_CONFIG_HOME when set and absolute, else ~/.config. */
juce::File getUserApplicationDataDirectory();
/** Common application data (shared by all users). */
juce::File getCommonApplicationDataDirectory();
/** <user data>/Marivolute */
juce::File getConfigDirectory();
/** <user data>/Dorvan DSP/Marivolute */
juce::File getLibraryDirectory();
/** $TMPDIR when set and absolute, else /tmp. */
juce::File getTemporaryDirectory();
/** Creates a fresh directory (mode 0700) named prefix + 32 random hex digits
    (from the kernel's secure source) under parent, creating parent when
    missing. An existing entry is never reused. Returns an invalid File on
    failure, also for a prefix holding '/'. */
juce::File createExclusiveDirectory (const juce::File& parent, const juce::String& prefix);

/** What changes whenever a file is replaced or rewritten: device, inode,
    size and modification time in nanoseconds. Equal stamps mean the same
    contents as far as the file system tells; a missing file has exists false. */
struct FileStamp
{
    bool exists = false;
    juce::uint64 device = 0, inode = 0;
    juce::int64 size = 0, modifiedNs = 0, changedNs = 0;

    bool operator== (const FileStamp& o) const noexcept
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size
               && modifiedNs == o.modifiedNs && changedNs == o.changedNs;
    }
    bool operator!= (const FileStamp& o) const noexcept { return ! operator== (o); }
};
FileStamp getFileStamp (const juce::File& file) noexcept;
/** The stamp of a folder; exists is false when it is missing or no folder.
    It moves whenever an entry is added, removed or renamed in it. */
FileStamp getFolderStamp (const juce::File& folder) noexcept;
/** The stamp of an entry of an open folder (its descriptor) that is not a
    folder: FIFOs and devices too, for readers that refuse them themselves. */
FileStamp getEntryStamp (int folderFd, const char* name) noexcept;

/** Appends text to a regular file in one O_APPEND write (created 0644 when
    missing, parent folders too), so lines that several processes append at
    once never interleave. Refuses a symbolic link, a FIFO or anything else
    that is not a regular file; false on any failure, short writes included. */
bool appendToFile (const juce::File& file, const juce::String& text);

/** What reading a bounded regular file gave. */
struct BoundedFileRead
{
    enum class Status
    {
        ok,
        missing,     // nothing at that path
        notRegular,  // a folder, FIFO, socket or device (also behind a link)
        tooLarge,    // its size is above the limit; nothing was read
        unreadable   // it could not be opened or read, or it changed size
    };

    Status status = Status::missing;
    /** The size the file system reported (also for a refused file). */
    juce::int64 size = 0;
    /** The whole file, only for ok. */
    juce::MemoryBlock bytes;
};

/** Reads a whole file that outside hands may have put in place. The file is
    opened without waiting (a FIFO would block open for ever) and without
    becoming the controlling terminal; what was opened (a link is followed)
    must be a regular file, and its size, taken from the open file before any
    byte is read, must be at most maxBytes. A file that grows while it is read
    is refused, never read past maxBytes. */
BoundedFileRead readRegularFile (const juce::File& file, juce::int64 maxBytes);

int getCurrentProcessId() noexcept;
/** How many CPUs this process may run on (its affinity: a host or a user
    may pin it to a few), at least one. */
int getUsableCpuCount() noexcept;
/** True while a process with this id exists (also one owned by another user);
    false for ids of 0 or below. */
bool isProcessAlive (int pid) noexcept;

/** An exclusive advisory lock on a lock file (open O_RDWR|O_CREAT|O_CLOEXEC
    0644 + flock(LOCK_EX|LOCK_NB)), held until destruction. flock locks
    belong to the open file description, so two plug-in instances in one
    host process exclude each other. */
class ExclusiveLockFile
{
public:
    /** Tries once, never waits; creates parent folders. */
    explicit ExclusiveLockFile (const juce::File& lockFile);
    ~ExclusiveLockFile();
    ExclusiveLockFile (const ExclusiveLockFile&) = delete;
    ExclusiveLockFile& operator= (const ExclusiveLockFile&) = delete;
    bool isLocked() const noexcept { return fd >= 0; }

private:
    int fd = -1;
};

/** Opens a web page or mail link in the user's default program. */
using UrlOpener = std::function<bool (const juce::String& url)>;
/** Replaces the opener (tests); an empty function restores the default, which
    starts xdg-open with the URL as its only argument (no shell) and does not
    wait for it. */
void setUrlOpener (UrlOpener opener);
/** True when the opener accepted the URL. The default refuses an empty URL
    and one starting with '-'. */
bool openUrl (const juce::String& url);
} // namespace marivolute::platform
