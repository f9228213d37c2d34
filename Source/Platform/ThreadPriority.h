#pragma once

// Our background workers (library reads, picture and sheet decodes, the
// theme preload, the reaper) run below the thread that started them. On a
// loaded machine the host's thread and the audio thread then find a CPU
// before any of our workers, however many of them are runnable: removing the
// plug-in, or a message, never queues behind a decode. Lowering is one-way
// for an unprivileged thread (a worker cannot rise again around a lock), so
// the paths that must not wait (the editor's close, the processor's
// destructor) share no lock with a worker.

namespace marivolute::platform
{
/** How many nice steps below the thread that starts them our workers run. */
constexpr int backgroundNiceSteps = 10;

/** The calling thread's nice value (0 where it cannot be read). */
int currentThreadNice() noexcept;

/** The nice value for a worker started now by the calling thread:
    backgroundNiceSteps below the calling thread (19 at most), or the calling
    thread's own when it is a background worker already, so a worker's
    worker goes no lower. Read on the starting thread, handed to the new
    thread's enterBackground. */
int backgroundNiceForNewWorker() noexcept;

/** Puts the calling thread at nice and counts it as a background worker
    from then on. False when the system refused; the thread then runs at the
    priority it inherited. */
bool enterBackground (int nice) noexcept;

/** True on a thread that entered the background. */
bool isBackgroundThread() noexcept;
} // namespace marivolute::platform
