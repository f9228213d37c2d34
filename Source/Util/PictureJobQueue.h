#pragma once

// The one line that the picture imports of a process wait in: a decode holds
// hundreds of megabytes, so however many panels import at once, one job runs
// at a time, on one thread, and a job nobody wants any more never starts.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace marivolute
{
class PictureJobQueue
{
public:
    using CancelFlag = std::shared_ptr<std::atomic<bool>>;

    struct Job
    {
        /** Raised by whoever stops wanting the job (not null). */
        CancelFlag cancelled;
        /** The work; asks its flag between pieces and stops when raised. An
            exception it lets out ends it, and the next job runs. */
        std::function<void()> run;
        /** Called instead of run for a job dropped before its turn (its flag
            raised, or the queue cancelled), on whichever thread drops it;
            may be empty. Must be quick. */
        std::function<void()> dropped;
    };

    PictureJobQueue() = default;
    /** Cancels and joins. */
    ~PictureJobQueue();

    /** Queues job behind every job queued before it. The queue's thread is
        started when none runs; std::system_error when it cannot be, and the
        job is then not queued. */
    void submit (Job job);

    /** Raises every flag, drops the queued jobs, and waits for the running
        one to stop (it asks its flag between pieces of tens of
        milliseconds) and for the thread to end. Jobs submitted meanwhile
        wait and start afterwards. Called from a job itself, it does not
        wait for that job. */
    void cancelAndJoin();

    /** As cancelAndJoin, but waits at most waitMs for the running job: a
        thread still running then is left to end on its own (its job told
        to stop) and joined later, by a submit after it ended, the next
        cancelAndJoin or the queue's end. True when no thread was left. */
    bool cancel (int waitMs);

    /** Jobs queued and not started yet. */
    int getNumQueued() const;
    /** True while a job runs. */
    bool isRunningJob() const;

private:
    /** A thread of the queue and whether it has ended (set as its last act). */
    struct Runner
    {
        std::thread thread;
        std::shared_ptr<bool> ended; // under mutex
    };

    void runJobs (unsigned ownGeneration);
    /** Under the lock; may throw std::system_error. */
    void startRunnerLocked();
    /** Joins the runners left running by a cancel that have ended since
        (all of them with waitForAll), outside the lock. */
    void joinRetired (bool waitForAll);

    mutable std::mutex mutex;
    std::condition_variable runnerEnded;
    std::deque<Job> queue;
    Runner runner;
    std::vector<Runner> retired;
    /** Raised by each cancel: a thread of an older generation ends after
        its job without taking another. */
    unsigned generation = 0;
    bool threadActive = false, jobRunning = false, closing = false;
    CancelFlag runningFlag;

    PictureJobQueue (const PictureJobQueue&) = delete;
    PictureJobQueue& operator= (const PictureJobQueue&) = delete;
};
} // namespace marivolute
