#pragma once

#include <juce_core/juce_core.h>
#include <atomic>
#include <cstdlib>
#include <functional>

namespace testsupport
{
/** Points XDG_CONFIG_HOME, HOME and TMPDIR at a fresh temporary folder for the
    lifetime of the object, so no test touches the real home folder. */
class ScopedUserFolders
{
public:
    ScopedUserFolders();
    ~ScopedUserFolders();
    juce::File root() const { return rootDir; }
    juce::File configHome() const { return rootDir.getChildFile ("config"); }
    juce::File home() const { return rootDir.getChildFile ("home"); }
    juce::File tmp() const { return rootDir.getChildFile ("tmp"); }

private:
    juce::File rootDir;
    juce::String oldXdg, oldHome, oldTmp;
    bool hadXdg = false, hadHome = false, hadTmp = false;
};

/** Counts, on the calling thread while the guard is alive, what audio-thread
    code must never do: heap calls (new, delete, malloc, calloc, realloc,
    free), locks of every kind (mutexes, read-write locks, spin locks,
    condition and semaphore waits) and file access (open, stat, rename,
    unlink, mkdir). Used to check that audio-thread code neither allocates
    nor waits.

    Calls made inside a ScopedForeign region count separately: they are the
    host's or JUCE's own (for example JUCE's parameter-listener locks during
    host automation), not ours. A ScopedOurs inside it counts as ours again.

    Under AddressSanitizer or ThreadSanitizer, which intercept these
    functions themselves, heap calls are counted through the sanitizer's
    allocation hooks and locks and file access are not counted at all
    (countsLocksAndFiles() is false); the normal build checks them. */
class AudioThreadGuard
{
public:
    AudioThreadGuard();
    ~AudioThreadGuard();
    /** Heap calls of any kind: allocations and releases. */
    long allocations() const;
    /** The releases among them (delete, free). */
    long releases() const;
    long locks() const;
    long fileAccesses() const;

    long foreignAllocations() const;
    long foreignLocks() const;
    long foreignFileAccesses() const;

    static bool countsLocksAndFiles() noexcept;

    struct ScopedForeign
    {
        ScopedForeign();
        ~ScopedForeign();
        bool previous;
    };

    struct ScopedOurs
    {
        ScopedOurs();
        ~ScopedOurs();
        bool previous;
    };
};
/** Collects juce::Logger lines while alive. */
class LogCapture : public juce::Logger
{
public:
    LogCapture() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger (previous); }
    void logMessage (const juce::String& message) override
    {
        const juce::ScopedLock l (lock);
        lines.add (message);
    }
    juce::StringArray linesContaining (const juce::String& text) const
    {
        const juce::ScopedLock l (lock);
        juce::StringArray found;
        for (const auto& s : lines)
            if (s.contains (text))
                found.add (s);
        return found;
    }

private:
    juce::Logger* previous;
    juce::CriticalSection lock;
    juce::StringArray lines;
};
/** How a body run in a child process ended. */
struct ChildOutcome
{
    bool passed = false;
    /** For a failure: "returned false", "hung", "signal <n>"... */
    juce::String detail;
};

/** Runs body in a forked child process and reports how it ended, so a
    crash, a hang or a runaway allocation fails one test instead of ending
    the run. The child is killed after timeoutSeconds and, outside sanitizer
    builds, may map at most memoryLimitBytes more than it started with. */
ChildOutcome runInChildProcess (const std::function<bool()>& body, int timeoutSeconds = 20,
                                size_t memoryLimitBytes = (size_t) 1 << 30);
/** Call first in main(), before JUCE opens the display. On an X server
    without a window manager (a bare Xvfb) the atoms WM_PROTOCOLS, WM_STATE
    and friends do not exist yet; JUCE 7.0.5 looks them up "only if they
    exist", gets None and passes it to XChangeProperty for every window it
    creates. Outside a standalone application JUCE installs no X error
    handler, so Xlib's default handler reports BadAtom and ends the process.
    This interns the atoms and keeps its connection open (a server with no
    clients left resets and forgets them). Nothing without a display. */
void prepareBareXDisplay();

/** Moves the X pointer to a screen point through that same connection and
    waits until the server has done it, so windows get their crossing and
    motion events at once. (JUCE 7.0.5's own warp is not flushed: the request
    waits in Xlib's buffer until JUCE's next round trip, which then reads the
    resulting events into Xlib's queue, out of sight of the event loop's
    poll.) False before prepareBareXDisplay or without a display. */
bool movePointerOnBareDisplay (int x, int y);

/** Paints the whole screen once and waits until the server has done it. A
    new Xvfb has never drawn its screen: the first window it shows pays for
    faulting in the screen's memory (tens of ms of the server's CPU on this
    virtual machine), and the client's next round trip waits for all of it.
    A desktop's screen has always been drawn, so benchmarks that time a
    window's first showing call this first. False before
    prepareBareXDisplay or without a display. */
bool paintBareXScreen();
} // namespace testsupport
