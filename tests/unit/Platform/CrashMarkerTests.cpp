#include "Platform/CrashMarker.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
enum class Crash
{
    raiseSignal,   // raise (sig)
    abortCall,     // std::abort()
    badWrite       // a store to a page with no access: a real fault
};

struct ChildResult
{
    bool signalled = false;
    int signal = 0;
};

/** Runs body in a forked child and reports how the child ended. The child
    exits with 0 if body returns, so a surviving child is visible too. */
template <typename Body>
ChildResult runInChild (Body&& body)
{
    const pid_t child = ::fork();

    if (child == 0)
    {
        const rlimit noCore { 0, 0 };
        ::setrlimit (RLIMIT_CORE, &noCore); // no core files from intended crashes
        body();
        ::_exit (0);
    }

    ChildResult result;

    if (child < 0)
        return result;

    int status = 0;
    while (::waitpid (child, &status, 0) < 0 && errno == EINTR) {}
    result.signalled = WIFSIGNALED (status);
    result.signal = result.signalled ? WTERMSIG (status) : 0;
    return result;
}

void crash (Crash how, int sig)
{
    switch (how)
    {
        case Crash::raiseSignal: ::raise (sig); break;
        case Crash::abortCall:   std::abort();
        case Crash::badWrite:
        {
            auto* page = static_cast<volatile int*> (::mmap (nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
            *page = 1;
            break;
        }
    }
}

juce::File makeMarker (const testsupport::ScopedUserFolders& folders)
{
    auto marker = folders.configHome().getChildFile ("Marivolute").getChildFile (".clean_shutdown_" + juce::String (::getpid()));
    marker.getParentDirectory().createDirectory();
    marker.replaceWithText ("ok");
    return marker;
}

/** The handler address of the action currently installed for sig. */
void* currentHandler (int sig)
{
    struct sigaction current {};
    ::sigaction (sig, nullptr, &current);
    return (current.sa_flags & SA_SIGINFO) != 0 ? reinterpret_cast<void*> (current.sa_sigaction)
                                                 : reinterpret_cast<void*> (current.sa_handler);
}

// For the chaining test: a previous handler that leaves a trace and then dies
// of the signal the default way. Async-signal-safe calls only.
char chainTracePath[512];

void previousHandler (int sig)
{
    const int fd = ::open (chainTracePath, O_WRONLY | O_CREAT | O_TRUNC, 0644);

    if (fd >= 0)
    {
        [[maybe_unused]] auto ignored = ::write (fd, "chained", 7);
        ::close (fd);
    }

    ::signal (sig, SIG_DFL);
    ::raise (sig);
}
} // namespace

//==============================================================================
TEST (CrashMarker, FatalSignalsRemoveMarkerAndStillKill)
{
    struct Case { Crash how; int sig; const char* what; };
    const Case cases[] = {
        { Crash::raiseSignal, SIGSEGV, "raise SIGSEGV" },
        { Crash::raiseSignal, SIGBUS,  "raise SIGBUS" },
        { Crash::raiseSignal, SIGILL,  "raise SIGILL" },
        { Crash::raiseSignal, SIGFPE,  "raise SIGFPE" },
        { Crash::abortCall,   SIGABRT, "abort()" },
        { Crash::badWrite,    SIGSEGV, "write to a PROT_NONE page" },
    };

    for (const auto& c : cases)
    {
        testsupport::ScopedUserFolders folders;
        const auto marker = makeMarker (folders);

        const auto result = runInChild ([&] {
            installCrashMarkerFilter (marker);
            crash (c.how, c.sig);
        });

        EXPECT_TRUE (result.signalled) << c.what;
        EXPECT_EQ (result.signal, c.sig) << c.what;
        EXPECT_FALSE (marker.exists()) << c.what;
    }
}

TEST (CrashMarker, ChainsToThePreviousHandler)
{
    testsupport::ScopedUserFolders folders;
    const auto marker = makeMarker (folders);
    const auto trace = folders.tmp().getChildFile ("chain-trace");
    std::snprintf (chainTracePath, sizeof (chainTracePath), "%s", trace.getFullPathName().toRawUTF8());

    const auto result = runInChild ([&] {
        ::signal (SIGSEGV, previousHandler);
        installCrashMarkerFilter (marker);
        ::raise (SIGSEGV);
    });

    EXPECT_TRUE (result.signalled);
    EXPECT_EQ (result.signal, SIGSEGV);
    EXPECT_FALSE (marker.exists());
    EXPECT_EQ (trace.loadFileAsString(), "chained");
}

TEST (CrashMarker, PreviousIgnoreIsHonoured)
{
    // A host that ignores a raised signal keeps running; the marker is still
    // removed because the process might not have ended cleanly.
    testsupport::ScopedUserFolders folders;
    const auto marker = makeMarker (folders);

    const auto result = runInChild ([&] {
        ::signal (SIGFPE, SIG_IGN);
        installCrashMarkerFilter (marker);
        ::raise (SIGFPE);
    });

    EXPECT_FALSE (result.signalled);
    EXPECT_FALSE (marker.exists());
}

TEST (CrashMarker, ReferenceCountedAcrossInstances)
{
    testsupport::ScopedUserFolders folders;
    const auto marker = makeMarker (folders);
    const auto otherMarker = folders.tmp().getChildFile ("second-instance-marker");
    ASSERT_TRUE (otherMarker.replaceWithText ("ok"));

    // Two users: the first install decides the path and one remove keeps the
    // hook in place.
    auto result = runInChild ([&] {
        installCrashMarkerFilter (marker);
        installCrashMarkerFilter (otherMarker);
        removeCrashMarkerFilter();
        ::raise (SIGSEGV);
    });

    EXPECT_EQ (result.signal, SIGSEGV);
    EXPECT_FALSE (marker.exists());
    EXPECT_TRUE (otherMarker.exists());

    // The last remove unhooks: a crash afterwards leaves the marker alone.
    ASSERT_TRUE (marker.replaceWithText ("ok"));
    result = runInChild ([&] {
        installCrashMarkerFilter (marker);
        installCrashMarkerFilter (marker);
        removeCrashMarkerFilter();
        removeCrashMarkerFilter();
        ::raise (SIGSEGV);
    });

    EXPECT_EQ (result.signal, SIGSEGV);
    EXPECT_TRUE (marker.exists());

    // After a full unhook a new first install takes the new path.
    result = runInChild ([&] {
        installCrashMarkerFilter (marker);
        removeCrashMarkerFilter();
        installCrashMarkerFilter (otherMarker);
        ::raise (SIGABRT);
    });

    EXPECT_EQ (result.signal, SIGABRT);
    EXPECT_TRUE (marker.exists());
    EXPECT_FALSE (otherMarker.exists());
}

TEST (CrashMarker, RemoveRestoresPreviousActionsInProcess)
{
    const int sigs[] = { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT };
    void* before[5];

    for (int i = 0; i < 5; ++i)
        before[i] = currentHandler (sigs[i]);

    testsupport::ScopedUserFolders folders;
    installCrashMarkerFilter (folders.tmp().getChildFile ("m"));

    for (int i = 0; i < 5; ++i)
        EXPECT_NE (currentHandler (sigs[i]), before[i]) << sigs[i];

    removeCrashMarkerFilter();

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (currentHandler (sigs[i]), before[i]) << sigs[i];

    // An unmatched remove neither crashes nor leaves a debt that would keep
    // the next install from hooking.
    removeCrashMarkerFilter();
    installCrashMarkerFilter (folders.tmp().getChildFile ("m"));
    EXPECT_NE (currentHandler (SIGSEGV), before[0]);
    removeCrashMarkerFilter();
    EXPECT_EQ (currentHandler (SIGSEGV), before[0]);
}

TEST (CrashMarker, OverlongPathIsNotKept)
{
    testsupport::ScopedUserFolders folders;
    const auto marker = makeMarker (folders);
    const auto overlong = folders.tmp().getChildFile (juce::String::repeatedString ("x", 200))
                              .getChildFile (juce::String::repeatedString ("y", 200))
                              .getChildFile (juce::String::repeatedString ("z", 200))
                              .getChildFile (juce::String::repeatedString ("w", 200))
                              .getChildFile (juce::String::repeatedString ("v", 200));
    ASSERT_GE (overlong.getFullPathName().getNumBytesAsUTF8(), 1024u);

    const auto result = runInChild ([&] {
        installCrashMarkerFilter (overlong);
        ::raise (SIGSEGV);
    });

    // Still dies of the signal, and no other file was touched.
    EXPECT_EQ (result.signal, SIGSEGV);
    EXPECT_TRUE (marker.exists());
}
