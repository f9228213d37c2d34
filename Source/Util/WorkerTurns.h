#pragma once

// Turns for background work that nobody waits for (library reads, the
// pictures' index, the start-up sweep, the faces read ahead, picture jobs).
// On a host pinned to a few CPUs, every such worker that runs takes a
// share of a CPU from the host's threads, the message thread among them,
// which must never wait long: so at most one fewer such job runs at once
// than the CPUs this process may use (at least one), and the rest wait,
// not runnable, for a turn in the order they were queued. A job that waits
// for another job must not take a turn (it could wait for ever behind the
// one it waits for): only jobs that wait for nobody do.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>

namespace marivolute
{
class WorkerTurns
{
public:
    using Ticket = std::uint64_t;

    /** turns: how many jobs run at once (at least one). */
    explicit WorkerTurns (int turns);

    /** The process's turns: one fewer than the CPUs it may use, at least
        one. Never destroyed (workers may still ask at exit). */
    static WorkerTurns& forBackgroundWork();

    /** max (1, CPUs this process may use - 1). */
    static int turnsForCpus (int usableCpus) noexcept;

    /** A place in the line, taken where the job is started, so that jobs
        get their turns in the order they were started. */
    Ticket queue();

    /** Gives up a place that will never wait (the job's thread could not
        be started), so that those behind it are not held up. */
    void drop (Ticket ticket);

    /** Waits until the ticket's turn comes and takes it (true: call
        endTurn with the same flag when the job is done). A raised
        cancelled flag (may be null) gives up the place instead (false):
        the job then runs without a turn, only to see its flag and end.
        Once a job holding a turn has its flag raised, the line no longer
        waits for it: it may be deaf to the flag for a while (a read that
        blocks, a decode between two looks), and the jobs behind it must
        not stall with it where there is only one turn. So the flag is
        read by other jobs' waits too: it must live until endTurn. */
    bool waitForTurn (Ticket ticket, const std::atomic<bool>* cancelled);

    /** Gives back a turn taken by waitForTurn with this flag. */
    void endTurn (const std::atomic<bool>* cancelled = nullptr);

    /** No new turn is given until the hold ends, at most atMost from now
        (a longer hold already set stays): for the message thread opening a
        surface, whose first messages and paint should not share the
        process's few CPUs with jobs that nobody waits for. Jobs holding a
        turn run on; nobody waits for the hold but jobs waiting for a turn. */
    void holdNewTurns (std::chrono::milliseconds atMost);
    /** Ends a hold before its time (the surface has painted). */
    void endHold();
    /** A hold is in force now. */
    bool isHeld() const;
    /** For a long job that runs without a turn (one that other jobs wait
        for): between its pieces, it waits here while a hold is in force, or
        until cancelled (may be null) is raised. Returns at once otherwise. */
    void waitWhileHeld (const std::atomic<bool>* cancelled);

    int getTurns() const noexcept { return turns; }
    /** Jobs holding a turn now. */
    int getRunning() const;

    /** Holds a turn for a scope; never holds one when waitForTurn gave up. */
    class Scoped
    {
    public:
        Scoped (WorkerTurns& owner, Ticket ticket, const std::atomic<bool>* cancelled)
            : turns (owner), flag (cancelled), held (owner.waitForTurn (ticket, cancelled)) {}
        ~Scoped()
        {
            if (held)
                turns.endTurn (flag);
        }

    private:
        WorkerTurns& turns;
        const std::atomic<bool>* const flag;
        const bool held;
        Scoped (const Scoped&) = delete;
        Scoped& operator= (const Scoped&) = delete;
    };

private:
    /** Moves the line on past places given up (mutex held). */
    void skipDroppedLocked();
    /** Turns held by jobs not told to stop (mutex held). */
    int countedRunningLocked() const;

    const int turns;
    mutable std::mutex mutex;
    std::condition_variable changed;
    Ticket issued = 0, served = 0;
    std::set<Ticket> dropped;
    int running = 0;
    /** The flags of the jobs holding a turn (null for a job without one). */
    std::multiset<const std::atomic<bool>*> holders;
    std::chrono::steady_clock::time_point heldUntil {};

    WorkerTurns (const WorkerTurns&) = delete;
    WorkerTurns& operator= (const WorkerTurns&) = delete;
};
} // namespace marivolute
