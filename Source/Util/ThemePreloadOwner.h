#pragma once

// Owns the background threads that preload editor themes, for the whole
// process, and the one queue that picture imports run through. An editor
// that closes only raises its thread's cancel flag and returns at once; the
// thread ends at its next check. The threads and the queue's thread are
// joined when the last processor goes (each processor holds a
// ProcessorHold), so none of them can still be running when the plug-in
// module's statics are destroyed. Finished threads are joined whenever a new
// one starts.

#include "PictureJobQueue.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace marivolute
{
class ThemePreloadOwner
{
public:
    using CancelFlag = std::shared_ptr<std::atomic<bool>>;

    static ThemePreloadOwner& getInstance();

    ThemePreloadOwner() = default;
    /** Cancels and joins whatever still runs. */
    ~ThemePreloadOwner();

    /** Runs job on a new thread that this owner joins later; cancelFlag
        (not null) is the flag the job checks and that cancelAndJoinAll
        raises. Raises std::system_error when no thread can be started. */
    void start (CancelFlag cancelFlag, std::function<void()> job);

    /** As start, for a job that may be stuck in something no flag can
        interrupt at once (a network request in a name lookup): the last
        processor's release raises its flag and waits for it at most
        abandonAfterMs, then leaves it to end on its own; it is joined by
        a later start once finished, or when the module goes. */
    void startAbandonable (CancelFlag cancelFlag, std::function<void()> job);

    static constexpr int abandonAfterMs = 50;

    /** Raises the flag; never waits (an editor closing). */
    static void cancel (const CancelFlag& cancelFlag) noexcept;

    /** Raises every thread's flag and waits for all of them to end; the
        picture queue drops what waits and stops its running job. */
    void cancelAndJoinAll();

    /** As cancelAndJoinAll, but an abandonable thread still running after
        waitMs is left running (and joined later) instead of waited for. */
    void cancelAndJoinAll (int waitMs);

    /** The process's one queue of picture imports (one job at a time). */
    PictureJobQueue& getPictureJobs() noexcept { return pictureJobs; }

    /** Threads started and not joined yet (finished ones included). */
    int getNumThreads() const;

    void acquireProcessor();
    /** The last processor's release cancels and joins every thread. */
    void releaseProcessor();

    /** A processor member: counts the processor in for its lifetime. */
    class ProcessorHold
    {
    public:
        explicit ProcessorHold (ThemePreloadOwner& owner = ThemePreloadOwner::getInstance());
        ~ProcessorHold();

    private:
        ThemePreloadOwner& owner;
        ProcessorHold (const ProcessorHold&) = delete;
        ProcessorHold& operator= (const ProcessorHold&) = delete;
    };

private:
    struct Worker
    {
        std::thread thread;
        CancelFlag cancelFlag;
        std::shared_ptr<std::atomic<bool>> finished;
        bool abandonable = false;
    };

    void startWorker (CancelFlag cancelFlag, std::function<void()> job, bool abandonable);
    static void join (std::vector<Worker>& workers);

    mutable std::mutex mutex;
    std::vector<Worker> workers;
    int processors = 0;
    PictureJobQueue pictureJobs;

    ThemePreloadOwner (const ThemePreloadOwner&) = delete;
    ThemePreloadOwner& operator= (const ThemePreloadOwner&) = delete;
};
} // namespace marivolute
