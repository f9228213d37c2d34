/*
 * Runs logged jobs through the picture queue and checks their order, that they run one at a time
 * off the caller's thread, and what cancelling does to running and waiting ones. Jobs share a log
 * that counts starts, ends and drops, and the tests wait on those counts or on events before they
 * judge. Each job carries its own flag, which either the test or the queue may raise.
 */
#include "Util/PictureJobQueue.h"
#include "Util/PictureWork.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

using marivolute::PictureJobQueue;

namespace
{
PictureJobQueue::CancelFlag newQueueFlag()
{
    return std::make_shared<std::atomic<bool>> (false);
}

/** A job that works in pieces of 2 ms until it is done or its flag rises,
    recording how many ran at once and in which order they started. */
struct JobLog
{
    std::mutex mutex;
    std::vector<int> started, dropped;
    std::atomic<int> running { 0 }, peakRunning { 0 }, ended { 0 };
    // Taken when the log is built, so the log has to be made on the thread that submits.
    std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> ranOnCaller { false };

    // The run notes its start, sleeps through its pieces and counts its end; dropped notes an id
    // that was discarded. Both hold this log by pointer, so it has to exist for as long as either
    // can still be called.
    PictureJobQueue::Job job (int id, PictureJobQueue::CancelFlag flag, int pieces = 10)
    {
        PictureJobQueue::Job j;
        j.cancelled = flag;
        j.run = [this, id, flag, pieces] {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                started.push_back (id);
            }
            ranOnCaller = ranOnCaller || std::this_thread::get_id() == caller;
            const int now = ++running;
            // Raises the peak without a lock: a failed exchange reloads peak, and the loop ends
            // once the stored value is at least now.
            for (int peak = peakRunning.load(); now > peak && ! peakRunning.compare_exchange_weak (peak, now);)
                ;
            for (int i = 0; i < pieces && ! flag->load(); ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            --running;
            // Counted last, after which the run no longer touches the log; with no other job under
            // way, a test that has seen this count can read started without the lock.
            ++ended;
        };
        j.dropped = [this, id] {
            const std::lock_guard<std::mutex> lock (mutex);
            dropped.push_back (id);
        };
        return j;
    }

    bool waitForEnded (int n)
    {
        // Gives up after 5000 sleeps of 2 ms, at least 10 s, so a lost job fails the test instead
        // of hanging it.
        for (int i = 0; i < 5000 && ended.load() < n; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        return ended.load() >= n;
    }
};

double queueMillisecondsOf (const std::function<void()>& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}
} // namespace

TEST (PictureJobQueue, JobsRunOneAtATimeInTheOrderQueuedOffTheCallersThread)
{
    PictureJobQueue queue;
    JobLog log;
    for (int id = 0; id < 5; ++id)
        queue.submit (log.job (id, newQueueFlag()));
    ASSERT_TRUE (log.waitForEnded (5));
    EXPECT_EQ (log.started, (std::vector<int> { 0, 1, 2, 3, 4 }));
    EXPECT_EQ (log.peakRunning.load(), 1);
    EXPECT_FALSE (log.ranOnCaller.load());

    // The thread ends when the line is empty; a later job starts another.
    queue.submit (log.job (5, newQueueFlag()));
    ASSERT_TRUE (log.waitForEnded (6));
    EXPECT_EQ (log.started.back(), 5);
}

TEST (PictureJobQueue, AJobWhoseAskerHasGoneNeverStarts)
{
    PictureJobQueue queue;
    JobLog log;
    auto first = newQueueFlag(), gone = newQueueFlag(), last = newQueueFlag();
    // Fifty pieces keep the queue busy for at least 100 ms, normally ample time to raise the
    // second job's flag before its turn.
    queue.submit (log.job (0, first, 50));
    queue.submit (log.job (1, gone));
    queue.submit (log.job (2, last));
    gone->store (true); // its panel closed while it waited
    // Two ends, not three: the abandoned job is dropped without running, so it never counts one.
    ASSERT_TRUE (log.waitForEnded (2));
    queue.cancelAndJoin();
    EXPECT_EQ (log.started, (std::vector<int> { 0, 2 }));
    EXPECT_EQ (log.dropped, (std::vector<int> { 1 }));
}

TEST (PictureJobQueue, CancelStopsTheRunningJobDropsTheRestAndWaitsOnlyForThePieceUnderWay)
{
    PictureJobQueue queue;
    JobLog log;
    auto running = newQueueFlag(), waiting = newQueueFlag();
    queue.submit (log.job (0, running, 100000)); // minutes of pieces
    queue.submit (log.job (1, waiting));
    // A cancel before the first job has started would find nothing to stop, so wait until it is
    // running.
    for (int i = 0; i < 5000 && log.running.load() == 0; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    ASSERT_EQ (log.running.load(), 1);

    EXPECT_LT (queueMillisecondsOf ([&] { queue.cancelAndJoin(); }), 100.0);
    EXPECT_TRUE (running->load());
    EXPECT_TRUE (waiting->load());
    EXPECT_EQ (log.ended.load(), 1);
    EXPECT_EQ (log.dropped, (std::vector<int> { 1 }));
    EXPECT_EQ (queue.getNumQueued(), 0);

    // The queue takes jobs again afterwards.
    queue.submit (log.job (2, newQueueFlag()));
    // The count carries on: job 0 ended when it was cancelled, so job 2 makes it two.
    ASSERT_TRUE (log.waitForEnded (2));
    EXPECT_EQ (log.started.back(), 2);
}

TEST (PictureJobQueue, AJobThatThrowsEndsAndTheNextRuns)
{
    PictureJobQueue queue;
    JobLog log;
    PictureJobQueue::Job failing;
    failing.cancelled = newQueueFlag();
    failing.run = [] { throw std::bad_alloc(); }; // a decode out of memory
    queue.submit (std::move (failing));
    queue.submit (log.job (1, newQueueFlag()));
    // The throwing job bypasses the log, so the one end counted belongs to the job behind it.
    ASSERT_TRUE (log.waitForEnded (1));
    EXPECT_EQ (log.started, (std::vector<int> { 1 }));
}

TEST (PictureJobQueue, ACancelThatMayNotWaitLeavesAStuckJobToEndOnItsOwn)
{
    PictureJobQueue queue;
    JobLog log;
    juce::WaitableEvent entered, latch;
    auto stuck = newQueueFlag(), waiting = newQueueFlag();
    PictureJobQueue::Job job;
    job.cancelled = stuck;
    job.run = [&] { entered.signal(); latch.wait (-1); }; // deaf to its flag while it waits
    // A failed check below must fail the test, not leave the stuck job
    // (and the queue's end with it) waiting for ever.
    struct Release { juce::WaitableEvent& latch; ~Release() { latch.signal(); } } release { latch };
    queue.submit (std::move (job));
    queue.submit (log.job (1, waiting));
    ASSERT_TRUE (entered.wait (10000));

    bool done = true;
    EXPECT_LT (queueMillisecondsOf ([&] { done = queue.cancel (0); }), 100.0);
    EXPECT_FALSE (done) << "the stuck job was left running";
    EXPECT_TRUE (stuck->load()) << "and told to stop";
    EXPECT_EQ (log.dropped, (std::vector<int> { 1 }));

    // The queue goes on meanwhile; the left thread is joined once it ends.
    queue.submit (log.job (2, newQueueFlag()));
    // The stuck job never touches the log, so this one end shows that job 2 ran while the latch
    // still held the first.
    ASSERT_TRUE (log.waitForEnded (1));
    latch.signal();
    EXPECT_TRUE (queue.cancel (-1));
}

TEST (PictureJobQueue, WhatAJobRunsReadsItsFlagThroughItsThread)
{
    PictureJobQueue queue;
    auto flag = newQueueFlag();
    juce::WaitableEvent entered, go;
    // Starts at -1 so that a job that never ran cannot pass for a reading of 0 or 1.
    std::atomic<int> before { -1 }, after { -1 };
    PictureJobQueue::Job job;
    job.cancelled = flag;
    job.run = [&] {
        before = marivolute::isCurrentWorkerStopped() ? 1 : 0;
        entered.signal();
        go.wait (-1);
        after = marivolute::isCurrentWorkerStopped() ? 1 : 0;
    };
    queue.submit (std::move (job));
    // The first reading is stored ahead of this signal, so the flag rises only after it; go then
    // holds the second reading back until the flag is up.
    ASSERT_TRUE (entered.wait (10000));
    flag->store (true);
    go.signal();
    queue.cancelAndJoin();
    EXPECT_EQ (before.load(), 0);
    EXPECT_EQ (after.load(), 1);
    EXPECT_FALSE (marivolute::isCurrentWorkerStopped()) << "no worker flag on the test's thread";
}
