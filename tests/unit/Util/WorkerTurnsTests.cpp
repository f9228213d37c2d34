/*
 * Exercises the line in which background jobs queue for a limited number of turns. A job takes a
 * ticket from queue, waits for its turn directly or through Scoped, and gives the turn back with
 * endTurn or when the Scoped ends. The tests cover the number of turns, their order, places given
 * up, holds that keep new turns back, and a job that is told to stop but goes on running. Threads
 * are steered by atomics, a gate and short sleeps: a sleep gives a wrong early start time to show
 * itself, while waitUntil bounds the waits for what must happen.
 */
#include "Util/WorkerTurns.h"
#include "Util/ThemePreloadOwner.h"
#include "Platform/Platform.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using marivolute::WorkerTurns;

namespace
{
/** A gate the test opens: jobs that reach it wait there. */
struct Gate
{
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;

    void wait()
    {
        std::unique_lock<std::mutex> lock (mutex);
        // The predicate lets a job that arrives after release pass straight through, and sends one
        // that wakes for no reason back to sleep.
        opened.wait (lock, [this] { return open; });
    }
    void release()
    {
        {
            // The flag changes under the mutex, so a waiter cannot check it, miss the notification
            // and then sleep for good.
            const std::lock_guard<std::mutex> lock (mutex);
            open = true;
        }
        // Several jobs may stand at one gate, so all of them are woken.
        opened.notify_all();
    }
};

// Polls once a millisecond and returns false when the time is up. The condition is tested before
// the clock, so one that already holds succeeds whatever the limit.
bool waitUntil (const std::function<bool()>& done, int ms = 5000)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (ms);
    while (! done())
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}
} // namespace

TEST (WorkerTurns, LeavesOneOfTheUsableCpusToTheHostsThreads)
{
    // One CPU is left free, but there is at least one turn: 8 CPUs give 7 turns, while 0, 1 and 2
    // all give 1.
    const struct
    {
        int cpus, turns;
    } cases[] = { { 0, 1 }, { 1, 1 }, { 2, 1 }, { 3, 2 }, { 8, 7 } };
    for (const auto& c : cases)
        EXPECT_EQ (WorkerTurns::turnsForCpus (c.cpus), c.turns) << c.cpus << " CPUs";
    EXPECT_GE (marivolute::platform::getUsableCpuCount(), 1);
    // hardware_concurrency may return 0 when it cannot tell, hence the floor of 1.
    EXPECT_LE (marivolute::platform::getUsableCpuCount(), (int) std::max (1u, std::thread::hardware_concurrency()));
}

TEST (WorkerTurns, RunsNoMoreAtOnceThanItsTurnsAndInTheOrderQueued)
{
    WorkerTurns turns (2);
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> inside { 0 }, most { 0 };

    std::vector<WorkerTurns::Ticket> tickets;
    // All tickets are taken here, on one thread, so the order is settled before any job starts.
    for (int i = 0; i < 8; ++i)
        tickets.push_back (turns.queue());
    std::vector<std::thread> threads;
    // Started last first: the turns still come in the order queued.
    for (int i = 7; i >= 0; --i)
        threads.emplace_back ([&, i]
        {
            const WorkerTurns::Scoped turn (turns, tickets[(size_t) i], nullptr);
            {
                const std::lock_guard<std::mutex> lock (mutex);
                order.push_back (i);
            }
            const int now = ++inside;
            int seen = most.load();
            // Raises the maximum without a lock: a failed exchange reloads seen, and the loop ends
            // once another thread has recorded at least as much.
            while (now > seen && ! most.compare_exchange_weak (seen, now)) {}
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
            --inside;
        });
    for (auto& t : threads)
        t.join();

    EXPECT_LE (most.load(), 2);
    ASSERT_EQ (order.size(), 8u);
    // With two turns, a job may take its turn just before the one queued
    // ahead of it has recorded itself, never later than one place behind.
    for (size_t k = 0; k < order.size(); ++k)
        EXPECT_LE (std::abs (order[k] - (int) k), 1) << "place " << k;
    EXPECT_EQ (turns.getRunning(), 0);
}

TEST (WorkerTurns, APlaceGivenUpOrCancelledHoldsNobodyUp)
{
    WorkerTurns turns (1);
    const auto first = turns.queue();
    const auto dropped = turns.queue();   // its thread never started
    const auto cancelled = turns.queue(); // its asker went while it waited
    const auto last = turns.queue();

    // Taken without Scoped, so the test itself must call endTurn for it further down.
    ASSERT_TRUE (turns.waitForTurn (first, nullptr));
    turns.drop (dropped);

    std::atomic<bool> flag { false };
    std::atomic<int> cancelledResult { -1 };
    std::thread waiting ([&] { cancelledResult = turns.waitForTurn (cancelled, &flag) ? 1 : 0; });
    std::this_thread::sleep_for (std::chrono::milliseconds (30));
    EXPECT_EQ (cancelledResult.load(), -1) << "it waits while the turn is held";
    flag = true;
    waiting.join();
    EXPECT_EQ (cancelledResult.load(), 0) << "a raised flag gives the place up";

    std::atomic<bool> lastRan { false };
    std::thread behind ([&] {
        const WorkerTurns::Scoped turn (turns, last, nullptr);
        lastRan = true;
    });
    std::this_thread::sleep_for (std::chrono::milliseconds (30));
    EXPECT_FALSE (lastRan.load()) << "the one turn is still held";
    // The dropped and the cancelled place are both ahead of the last one; it can run now only if
    // neither still counts in the line.
    turns.endTurn();
    behind.join();
    EXPECT_TRUE (lastRan.load());
    EXPECT_EQ (turns.getRunning(), 0);
}

TEST (WorkerTurns, JobsStartedInTurnWaitUnrunnableBeyondTheProcessesTurns)
{
    auto& owner = marivolute::ThemePreloadOwner::getInstance();
    auto& turns = WorkerTurns::forBackgroundWork();
    const int n = turns.getTurns();
    Gate gate;
    std::atomic<int> started { 0 };
    auto flag = std::make_shared<std::atomic<bool>> (false);
    // One job more than there are turns: with 7 turns, 8 jobs start and the eighth has to wait.
    for (int i = 0; i < n + 1; ++i)
        owner.startInTurn (flag, [&] {
            ++started;
            gate.wait();
        });

    ASSERT_TRUE (waitUntil ([&] { return started.load() == n; }));
    std::this_thread::sleep_for (std::chrono::milliseconds (30));
    EXPECT_EQ (started.load(), n) << "one job waits for a turn";
    EXPECT_EQ (turns.getRunning(), n);

    gate.release();
    EXPECT_TRUE (waitUntil ([&] { return started.load() == n + 1; }));
    // The jobs refer to the gate and the counter on this stack, so they are joined before those go
    // out of scope.
    owner.cancelAndJoinAll();
    EXPECT_EQ (turns.getRunning(), 0);
}

TEST (WorkerTurns, AHoldKeepsNewTurnsBackUntilItEndsOrRunsOut)
{
    using namespace std::chrono_literals;
    const struct
    {
        const char* what;
        bool endedEarly;
    } cases[] = { { "ended by the surface's paint", true }, { "run out", false } };
    for (const auto& c : cases)
    {
        WorkerTurns turns (2);
        // A job already holding a turn is not stopped by a hold.
        const auto first = turns.queue();
        ASSERT_TRUE (turns.waitForTurn (first, nullptr));

        const auto holdStart = std::chrono::steady_clock::now();
        turns.holdNewTurns (c.endedEarly ? 10s : 300ms);
        // If this replaced the first hold, the job below would start after 50 ms, well inside the
        // 120 ms the test watches.
        turns.holdNewTurns (50ms); // a shorter hold never cuts a longer one
        EXPECT_TRUE (turns.isHeld()) << c.what;

        std::atomic<bool> started { false };
        // A plain value: it is written before the atomic flag is raised and read only after the
        // job has been joined.
        std::chrono::steady_clock::time_point startedAt;
        std::thread job ([&]
        {
            const WorkerTurns::Scoped turn (turns, turns.queue(), nullptr);
            startedAt = std::chrono::steady_clock::now();
            started = true;
        });
        std::this_thread::sleep_for (120ms);
        EXPECT_FALSE (started.load()) << c.what << ": a free turn is still held back";
        if (c.endedEarly)
            turns.endHold();
        ASSERT_TRUE (waitUntil ([&] { return started.load(); })) << c.what;
        job.join();
        EXPECT_FALSE (turns.isHeld()) << c.what;
        // A hold that runs out must last its full 300 ms. One ended early must let the job in long
        // before its 10 s, hence the 5 s bound.
        if (! c.endedEarly)
            EXPECT_GE (startedAt - holdStart, 300ms) << c.what;
        else
            EXPECT_LT (startedAt - holdStart, 5s) << c.what;
        turns.endTurn();
    }
}

TEST (WorkerTurns, ACancelledJobLeavesTheLineDuringAHold)
{
    using namespace std::chrono_literals;
    WorkerTurns turns (1);
    // The only turn is free here, so nothing but the hold keeps the job waiting.
    turns.holdNewTurns (10s);
    std::atomic<bool> cancelled { false };
    std::atomic<int> answer { -1 };
    std::thread job ([&] { answer = turns.waitForTurn (turns.queue(), &cancelled) ? 1 : 0; });
    std::this_thread::sleep_for (30ms);
    cancelled = true;
    // The 2 s limit is far below the 10 s hold, so an answer in time can come only from the flag.
    ASSERT_TRUE (waitUntil ([&] { return answer.load() >= 0; }, 2000)) << "a held line still looks at the flag";
    job.join();
    EXPECT_EQ (answer.load(), 0);
    EXPECT_EQ (turns.getRunning(), 0);
}

TEST (WorkerTurns, AJobWithoutATurnPausesBetweenPiecesOnlyWhileAHoldLasts)
{
    using namespace std::chrono_literals;
    WorkerTurns turns (2);
    const auto timed = [] (const std::function<void()>& f)
    {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        return std::chrono::steady_clock::now() - t0;
    };
    EXPECT_LT (timed ([&] { turns.waitWhileHeld (nullptr); }), 50ms) << "no hold: no wait";

    // Each case ends the wait in its own way, and the 2 s limit below rules out that the 10 s hold
    // simply ran out.
    const struct
    {
        const char* what;
        std::function<void (std::atomic<bool>&)> release;
    } cases[] = {
        { "the hold ended", [&] (std::atomic<bool>&) { turns.endHold(); } },
        { "the job cancelled", [] (std::atomic<bool>& flag) { flag = true; } },
    };
    for (const auto& c : cases)
    {
        turns.holdNewTurns (10s);
        std::atomic<bool> cancelled { false }, back { false };
        std::thread job ([&] { turns.waitWhileHeld (&cancelled); back = true; });
        std::this_thread::sleep_for (60ms);
        EXPECT_FALSE (back.load()) << c.what;
        c.release (cancelled);
        EXPECT_TRUE (waitUntil ([&] { return back.load(); }, 2000)) << c.what;
        job.join();
        // In the cancelled case the hold is still in force, so it is ended here.
        turns.endHold();
    }
}

// A job told to stop may not hear it for a while (a read that blocks): with
// one turn, the jobs behind it go on meanwhile instead of stalling with it.
TEST (WorkerTurns, AJobToldToStopNoLongerHoldsTheLineBehindIt)
{
    WorkerTurns turns (1);
    std::atomic<bool> deafStop { false };
    Gate deaf;
    std::atomic<bool> deafHasTurn { false }, nextRan { false };

    std::thread stuck ([&] {
        const WorkerTurns::Scoped turn (turns, turns.queue(), &deafStop);
        deafHasTurn = true;
        deaf.wait(); // deaf to its flag until the test opens the gate
    });
    // The stuck job must own the turn before the next one queues, or the two could run in the
    // other order.
    while (! deafHasTurn.load())
        std::this_thread::yield();

    std::thread next ([&] {
        const WorkerTurns::Scoped turn (turns, turns.queue(), nullptr);
        nextRan = true;
    });
    std::this_thread::sleep_for (std::chrono::milliseconds (60));
    EXPECT_FALSE (nextRan.load()) << "the one turn is held by a job still wanted";

    deafStop = true;
    EXPECT_TRUE (waitUntil ([&] { return nextRan.load(); })) << "the line waited for a job told to stop";

    deaf.release();
    next.join();
    stuck.join();
    // The stuck job's turn was passed on while it still ran; its own late ending must bring the
    // count to 0 and not below.
    EXPECT_EQ (turns.getRunning(), 0);

    // The line counts right afterwards: one turn, one job at a time.
    std::atomic<int> now { 0 }, most { 0 };
    std::vector<std::thread> after;
    for (int i = 0; i < 4; ++i)
        after.emplace_back ([&] {
            const WorkerTurns::Scoped turn (turns, turns.queue(), nullptr);
            most = std::max (most.load(), ++now);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
            --now;
        });
    for (auto& t : after)
        t.join();
    EXPECT_EQ (most.load(), 1);
}
