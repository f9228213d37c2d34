#include "Platform.h"
#include "FileTraffic.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sched.h>
#include <thread>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace marivolute::platform
{
namespace
{
/** An environment variable that holds an absolute path, or an invalid File.
    A relative value would resolve against whatever the host's working
    folder happens to be, so it is treated as unset. */
juce::File absolutePathFromEnvironment (const char* name)
{
    const char* value = std::getenv (name);

    if (value == nullptr || value[0] != '/')
        return {};

    return juce::File (juce::CharPointer_UTF8 (value));
}

/** Fills the buffer from the kernel's random source; false when it cannot. */
bool fillSecureRandom (unsigned char* dest, size_t numBytes) noexcept
{
    size_t done = 0;

    while (done < numBytes)
    {
        const auto got = getrandom (dest + done, numBytes - done, 0);

        if (got < 0)
        {
            if (errno == EINTR)
                continue;

            break;
        }

        done += (size_t) got;
    }

    if (done == numBytes)
        return true;

    // Kernels without getrandom: fall back to the device.
    const int fd = ::open ("/dev/urandom", O_RDONLY | O_CLOEXEC);

    if (fd < 0)
        return false;

    while (done < numBytes)
    {
        const auto got = ::read (fd, dest + done, numBytes - done);

        if (got < 0 && errno == EINTR)
            continue;

        if (got <= 0)
            break;

        done += (size_t) got;
    }

    ::close (fd);
    return done == numBytes;
}

//==============================================================================
/** Finds an executable on $PATH before forking, so the child only has to call
    execv (async-signal-safe) and never searches or allocates. */
juce::String findExecutableOnPath (const char* name)
{
    const char* path = std::getenv ("PATH");
    auto dirs = juce::StringArray::fromTokens (path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin", ":", "");

    for (const auto& dir : dirs)
    {
        if (! dir.startsWithChar ('/'))
            continue; // a relative entry would depend on the host's working folder

        const auto candidate = dir + "/" + name;

        if (::access (candidate.toRawUTF8(), X_OK) == 0)
            return candidate;
    }

    return {};
}

/** Starts xdg-open with the URL as its only argument, without a shell. The
    launcher is double-forked so it never becomes a zombie of the host and the
    caller never waits for the browser; a close-on-exec pipe tells whether the
    exec itself worked. */
bool launchXdgOpen (const juce::String& url)
{
    const auto exe = findExecutableOnPath ("xdg-open");

    if (exe.isEmpty())
        return false;

    // Everything the children touch is prepared here.
    juce::MemoryBlock exeBytes (exe.toRawUTF8(), exe.getNumBytesAsUTF8() + 1);
    juce::MemoryBlock urlBytes (url.toRawUTF8(), url.getNumBytesAsUTF8() + 1);
    char* const argv[] = { const_cast<char*> ("xdg-open"), static_cast<char*> (urlBytes.getData()), nullptr };
    const char* exePath = static_cast<const char*> (exeBytes.getData());

    int fds[2];

    if (::pipe2 (fds, O_CLOEXEC) != 0)
        return false;

    const pid_t child = ::fork();

    if (child < 0)
    {
        ::close (fds[0]);
        ::close (fds[1]);
        return false;
    }

    if (child == 0)
    {
        ::close (fds[0]);
        const pid_t grandChild = ::fork();

        if (grandChild == 0)
        {
            ::setsid();
            ::execv (exePath, argv);
            const int err = errno;
            [[maybe_unused]] auto ignored = ::write (fds[1], &err, sizeof (err));
            ::_exit (127);
        }

        ::_exit (grandChild < 0 ? 1 : 0);
    }

    ::close (fds[1]);

    int status = 0;
    while (::waitpid (child, &status, 0) < 0 && errno == EINTR) {}

    int execError = 0;
    ssize_t got;
    while ((got = ::read (fds[0], &execError, sizeof (execError))) < 0 && errno == EINTR) {}
    ::close (fds[0]);

    const bool forked = WIFEXITED (status) && WEXITSTATUS (status) == 0;
    return forked && got == 0; // EOF: the pipe closed on a successful exec
}

bool defaultUrlOpener (const juce::String& url)
{
    // A leading '-' would be read by xdg-open as an option, not a URL.
    if (url.isEmpty() || url.startsWithChar ('-'))
        return false;

    return launchXdgOpen (url);
}

std::mutex& openerLock()
{
    static std::mutex m;
    return m;
}

UrlOpener& currentOpener()
{
    static UrlOpener opener;
    return opener;
}
} // namespace

//==============================================================================
juce::File getUserApplicationDataDirectory()
{
    // JUCE looks only in user-dirs.dirs for this variable; the XDG base
    // directory rules say the environment decides.
    auto fromEnv = absolutePathFromEnvironment ("XDG_CONFIG_HOME");

    if (fromEnv != juce::File())
        return fromEnv;

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config");
}

juce::File getCommonApplicationDataDirectory()
{
    return juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory);
}

juce::File getConfigDirectory()
{
    return getUserApplicationDataDirectory().getChildFile ("Marivolute");
}

juce::File getLibraryDirectory()
{
    return getUserApplicationDataDirectory().getChildFile ("Dorvan DSP").getChildFile ("Marivolute");
}

juce::File getTemporaryDirectory()
{
    auto fromEnv = absolutePathFromEnvironment ("TMPDIR");

    if (fromEnv != juce::File())
        return fromEnv;

    return juce::File ("/tmp");
}

juce::File createExclusiveDirectory (const juce::File& parent, const juce::String& prefix)
{
    // The prefix names a child of parent; it must not reach anywhere else.
    if (parent == juce::File() || prefix.containsChar ('/') || prefix == "." || prefix == "..")
        return {};

    if (! parent.isDirectory() && ! parent.createDirectory().wasOk())
        return {};

    for (int attempt = 0; attempt < 8; ++attempt)
    {
        unsigned char bytes[16];

        if (! fillSecureRandom (bytes, sizeof (bytes)))
            return {};

        const auto name = prefix + juce::String::toHexString (bytes, (int) sizeof (bytes), 0);
        const auto path = parent.getFullPathName().trimCharactersAtEnd ("/") + "/" + name;

        if (::mkdir (path.toRawUTF8(), 0700) == 0)
            return juce::File (path);

        // An existing entry is never taken over: draw a new name.
        if (errno != EEXIST)
            return {};
    }

    return {};
}

bool appendToFile (const juce::File& file, const juce::String& text)
{
    if (file == juce::File() || file.getParentDirectory().createDirectory().failed())
        return false;

    // O_NONBLOCK: opening a FIFO for writing would wait for a reader for ever.
    int handle;
    while ((handle = ::open (file.getFullPathName().toRawUTF8(),
                             O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644)) < 0
           && errno == EINTR) {}
    if (handle < 0)
        return false;

    struct stat st;
    bool ok = ::fstat (handle, &st) == 0 && S_ISREG (st.st_mode);
    const char* bytes = text.toRawUTF8();
    const auto size = std::strlen (bytes);
    if (ok)
    {
        ssize_t written;
        while ((written = ::write (handle, bytes, size)) < 0 && errno == EINTR) {}
        ok = written == (ssize_t) size;
    }
    ::close (handle);
    return ok;
}

int getCurrentProcessId() noexcept
{
    return (int) ::getpid();
}

int getUsableCpuCount() noexcept
{
    cpu_set_t allowed;
    CPU_ZERO (&allowed);
    if (::sched_getaffinity (0, sizeof (allowed), &allowed) == 0)
        return std::max (1, CPU_COUNT (&allowed));
    return std::max (1, (int) std::thread::hardware_concurrency());
}

namespace
{
FileStamp stampFromStat (const struct stat& st) noexcept
{
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = (juce::uint64) st.st_dev;
    stamp.inode = (juce::uint64) st.st_ino;
    stamp.size = (juce::int64) st.st_size;
    stamp.modifiedNs = (juce::int64) st.st_mtim.tv_sec * 1000000000 + st.st_mtim.tv_nsec;
    stamp.changedNs = (juce::int64) st.st_ctim.tv_sec * 1000000000 + st.st_ctim.tv_nsec;
    return stamp;
}
} // namespace

FileStamp getFileStamp (const juce::File& file) noexcept
{
    struct stat st;
    if (::stat (file.getFullPathName().toRawUTF8(), &st) != 0 || ! S_ISREG (st.st_mode))
        return {};
    return stampFromStat (st);
}

FileStamp getFolderStamp (const juce::File& folder) noexcept
{
    struct stat st;
    if (::stat (folder.getFullPathName().toRawUTF8(), &st) != 0 || ! S_ISDIR (st.st_mode))
        return {};
    return stampFromStat (st);
}

FileStamp getEntryStamp (int folderFd, const char* name) noexcept
{
    struct stat st;
    if (::fstatat (folderFd, name, &st, 0) != 0 || S_ISDIR (st.st_mode))
        return {};
    return stampFromStat (st);
}

BoundedFileRead readRegularFile (const juce::File& file, juce::int64 maxBytes)
{
    using Status = BoundedFileRead::Status;
    BoundedFileRead result;
    filetraffic::note (filetraffic::Kind::read, file);

    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
    {
        result.status = errno == ENOENT || errno == ENOTDIR ? Status::missing : Status::unreadable;
        return result;
    }

    struct stat st;
    if (::fstat (fd, &st) != 0)
        result.status = Status::unreadable;
    else if (! S_ISREG (st.st_mode))
        result.status = Status::notRegular;
    else if ((result.size = (juce::int64) st.st_size) > maxBytes)
        result.status = Status::tooLarge;
    else
    {
        // One byte more than the size told: a file that grew since is
        // refused rather than read without bound.
        result.bytes.setSize ((size_t) result.size + 1);
        auto* data = static_cast<char*> (result.bytes.getData());
        size_t got = 0;
        result.status = Status::ok;

        while (got < result.bytes.getSize())
        {
            const auto n = ::read (fd, data + got, result.bytes.getSize() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
            {
                result.status = Status::unreadable;
                break;
            }
            if (n == 0)
                break;
            got += (size_t) n;
        }

        if (result.status == Status::ok && got != (size_t) result.size)
            result.status = Status::unreadable;
        if (result.status == Status::ok)
            result.bytes.setSize (got);
        else
            result.bytes.reset();
    }

    ::close (fd);
    return result;
}

bool isProcessAlive (int pid) noexcept
{
    // pid 0 and negative ids address process groups, not one process.
    if (pid <= 0)
        return false;

    return ::kill ((pid_t) pid, 0) == 0 || errno == EPERM;
}

//==============================================================================
ExclusiveLockFile::ExclusiveLockFile (const juce::File& lockFile)
{
    if (lockFile == juce::File())
        return;

    lockFile.getParentDirectory().createDirectory();

    int handle;
    while ((handle = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) < 0
           && errno == EINTR) {}

    if (handle < 0)
        return;

    // flock, not fcntl: the lock belongs to this open file description, so a
    // second handle in the same process is refused too.
    if (::flock (handle, LOCK_EX | LOCK_NB) != 0)
    {
        ::close (handle);
        return;
    }

    fd = handle;
}

ExclusiveLockFile::~ExclusiveLockFile()
{
    if (fd >= 0)
    {
        // The file stays: unlinking it would let a waiter lock a file that a
        // third party then recreates under the same name.
        ::flock (fd, LOCK_UN);
        ::close (fd);
    }
}

//==============================================================================
void setUrlOpener (UrlOpener opener)
{
    const std::lock_guard<std::mutex> lock (openerLock());
    currentOpener() = std::move (opener);
}

bool openUrl (const juce::String& url)
{
    UrlOpener opener;

    {
        const std::lock_guard<std::mutex> lock (openerLock());
        opener = currentOpener();
    }

    if (opener)
        return opener (url);

    return defaultUrlOpener (url);
}
} // namespace marivolute::platform
