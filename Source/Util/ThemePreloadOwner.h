#pragma once

// Owns the background threads of the whole process (editor theme preloads,
// picture decodes, library reads) and the one queue that picture imports run
// through. Nobody who stops wanting a thread's work waits for it: an editor
// that closes raises its thread's flag and returns at once; the last
// processor to go raises every flag and returns, and the threads end on
// their own (every job asks its flag between pieces of tens of
// milliseconds, a decode included). No thread is ever killed. A job lets go
// of what it holds on its own thread before it counts as ended; ended
// threads are joined by a reaper thread of the owner, never by whoever
// started or released them (a host's thread), and whatever is left when the
// plug-in module unloads is joined then, before any of its statics go.

#include "PictureJobQueue.h"

#include <atomic>
#include <condition_variable>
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
        (not null) is the flag the job checks and that the last processor's
        release raises. While job runs, isCurrentWorkerStopped() on its
        thread reads that flag. Raises std::system_error when no thread can
        be started. */
    void start (CancelFlag cancelFlag, std::function<void()> job);

    /** As start, for a job that waits for no other job (a library read, a
        scan): it first waits, not runnable, for a turn of
        WorkerTurns::forBackgroundWork(), so that such jobs never crowd the
        host's threads off the CPUs this process may use. Turns come in the
        order of these calls. */
    void startInTurn (CancelFlag cancelFlag, std::function<void()> job);

    /** How long the last processor's release waits for the threads it told
        to stop: not at all. Each ends at its next question (tens of
        milliseconds at most) and is joined later: by a start after it, by
        cancelAndJoinAll, or before the module's statics go when it
        unloads. */
    static constexpr int releaseWaitMs = 0;

    /** Raises the flag; never waits (an editor closing). */
    static void cancel (const CancelFlag& cancelFlag) noexcept;

    /** Raises every thread's flag and waits for all of them to end; the
        picture queue drops what waits and stops its running job. */
    void cancelAndJoinAll();

    /** As cancelAndJoinAll, but waits at most waitMs in all: threads still
        running then are left running (told to stop) and joined later. True
        when none was left. */
    bool cancelAndJoinAll (int waitMs);

    /** Runs post (which hands something to the message thread) unless
        cancelFlag is raised, and false then. Once the last processor has
        gone, no job of before starts a post. A post already under way then
        is not waited for by the release (a worker preempted in the middle
        of it may wait long for a CPU beside busy processes): the
        framework's shutdown, which deletes the message queue after the last
        instance, waits for it instead, so nothing reaches a queue that is
        gone. */
    bool postUnlessCancelled (const CancelFlag& cancelFlag, const std::function<void()>& post);

    /** Waits until no post is under way (the framework's shutdown and
        cancelAndJoinAll do; a release never does). */
    void waitForPostsUnderWay();

    /** The process's one queue of picture imports (one job at a time). */
    PictureJobQueue& getPictureJobs() noexcept { return pictureJobs; }

    /** Threads started and not joined yet (finished ones included, and
        those waiting for the reaper). */
    int getNumThreads() const;
    /** Threads started and not finished yet. */
    int getNumRunning() const;

    /** Holds the owner's list of threads as a worker that is ending, a
        start or the reaper does for a moment (a worker preempted there
        holds it for as long as it waits for a CPU). */
    std::unique_lock<std::mutex> holdThreadListForTesting() { return std::unique_lock<std::mutex> (mutex); }

    void acquireProcessor();
    /** The last processor's release tells every thread to stop and hands
        those that have ended to the reaper; it waits for none of them, nor
        for a lock a worker may hold, nor for a post under way. */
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
        std::shared_ptr<std::atomic<bool>> finished; // set under mutex
    };

    /** A started thread's flag, for the last release to raise. */
    struct LiveFlag
    {
        CancelFlag cancelFlag;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    /** Joins what has finished, waiting for the rest until deadlineMs
        (forever when negative); puts back what is still running. */
    bool joinFinished (std::vector<Worker> workers, int waitMs);
    static void join (Worker& worker);
    /** Hands threads whose jobs have ended to the reaper, which joins them
        on its own thread (started here when none runs). */
    void reapLater (std::vector<Worker> ended);
    void reapUntilStopped();
    void startWorker (CancelFlag cancelFlag, std::function<void()> job, bool inTurn);
    /** Stops the reaper and joins it, then whatever it left. */
    void stopReaper();

    /** Raises the flag of every thread started so far and lets the ended
        ones go to the reaper, without waiting for any lock a worker takes:
        the host's thread removing the plug-in is never left behind a worker
        that was preempted while holding one. */
    void releaseAll();
    /** Moves what has ended out of workers (mutex held). */
    std::vector<Worker> takeEndedLocked();
    /** As reapLater, with mutex held. */
    void reapLaterLocked (std::vector<Worker> ended);

    mutable std::mutex mutex;
    std::condition_variable workerEnded;
    std::vector<Worker> workers;
    /** Ended threads the reaper has not joined yet. */
    std::vector<Worker> graveyard;
    std::thread reaper;
    bool reaperStopping = false;
    std::condition_variable reapWanted;
    std::atomic<int> processors { 0 };
    /** Threads started whose job has not ended. */
    std::atomic<int> running { 0 };
    /** Held only to add to, prune or take liveFlags: never across a
        thread's start, a wake-up or a free of what a job held. */
    std::mutex flagsMutex;
    std::vector<LiveFlag> liveFlags;
    /** Posts counted in before they read their flag and out when done. */
    std::atomic<int> postsUnderWay { 0 };
    /** Only for waking whoever waits for posts to end: a release never takes it. */
    std::mutex postsMutex;
    std::condition_variable postsEnded;
    void leavePost();
    PictureJobQueue pictureJobs;

    ThemePreloadOwner (const ThemePreloadOwner&) = delete;
    ThemePreloadOwner& operator= (const ThemePreloadOwner&) = delete;
};
} // namespace marivolute
