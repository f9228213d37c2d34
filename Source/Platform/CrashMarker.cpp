#include "CrashMarker.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <signal.h>
#include <unistd.h>

namespace
{
constexpr int hookedSignals[] = { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT };
constexpr int numHookedSignals = (int) (sizeof (hookedSignals) / sizeof (hookedSignals[0]));
constexpr size_t markerPathCapacity = 1024;

// Process-wide state. The handler reads only the path buffer, the armed flag
// and the saved actions, all prepared before the handler can run.
std::mutex stateLock;
int users = 0;
bool installed = false;
struct sigaction previousActions[numHookedSignals];
char markerPath[markerPathCapacity] = {};
std::atomic<bool> markerArmed { false };

static_assert (std::atomic<bool>::is_always_lock_free, "the signal handler reads this flag");

int indexOfSignal (int sig) noexcept
{
    for (int i = 0; i < numHookedSignals; ++i)
        if (hookedSignals[i] == sig)
            return i;

    return -1;
}

/** Runs on the crashing thread: only async-signal-safe calls. Removes the
    marker, puts back whatever handled the signal before us and raises the
    signal again; it is delivered to that action as soon as this returns. */
void crashMarkerExceptionFilter (int sig, siginfo_t*, void*)
{
    const int savedErrno = errno;

    if (markerArmed.load (std::memory_order_acquire) && markerPath[0] != 0)
        ::unlink (markerPath);

    const int index = indexOfSignal (sig);

    if (index >= 0)
        ::sigaction (sig, &previousActions[index], nullptr);
    else
        ::signal (sig, SIG_DFL);

    ::raise (sig);
    errno = savedErrno;
}

void hookSignals()
{
    for (int i = 0; i < numHookedSignals; ++i)
    {
        struct sigaction action {};
        action.sa_sigaction = crashMarkerExceptionFilter;
        sigemptyset (&action.sa_mask);
        // The host's alternate stack, if it set one, lets us run after a
        // stack overflow.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        ::sigaction (hookedSignals[i], &action, &previousActions[i]);
    }
}

void unhookSignals()
{
    for (int i = 0; i < numHookedSignals; ++i)
        ::sigaction (hookedSignals[i], &previousActions[i], nullptr);
}
} // namespace

void installCrashMarkerFilter (const juce::File& markerFile)
{
    const std::lock_guard<std::mutex> lock (stateLock);

    if (users++ > 0)
        return;

    // Formatted now: the handler may not allocate or convert strings.
    const auto path = markerFile.getFullPathName();
    const auto numBytes = path.getNumBytesAsUTF8();

    if (markerFile != juce::File() && numBytes < markerPathCapacity)
    {
        markerArmed.store (false, std::memory_order_release);
        std::memcpy (markerPath, path.toRawUTF8(), numBytes + 1);
        markerArmed.store (true, std::memory_order_release);
    }

    if (! installed)
    {
        hookSignals();
        installed = true;
    }
}

void removeCrashMarkerFilter()
{
    const std::lock_guard<std::mutex> lock (stateLock);

    if (users-- > 1)
        return;

    users = 0; // an unmatched remove does not leave the count negative

    if (installed)
    {
        unhookSignals();
        installed = false;
        markerArmed.store (false, std::memory_order_release);
        markerPath[0] = 0;
    }
}
