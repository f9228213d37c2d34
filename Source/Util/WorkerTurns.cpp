// Turns for background jobs: a line in start order, so many at once.

#include "WorkerTurns.h"
#include "../Platform/Platform.h"

#include <algorithm>
#include <chrono>

namespace marivolute
{
WorkerTurns::WorkerTurns (int turnsToGive) : turns (std::max (1, turnsToGive)) {}

WorkerTurns& WorkerTurns::forBackgroundWork()
{
    // Leaked on purpose: a worker still ending while the process exits asks
    // it after every static destructor may have run.
    static auto* const processTurns = new WorkerTurns (turnsForCpus (platform::getUsableCpuCount()));
    return *processTurns;
}

int WorkerTurns::turnsForCpus (int usableCpus) noexcept
{
    return std::max (1, usableCpus - 1);
}

WorkerTurns::Ticket WorkerTurns::queue()
{
    const std::lock_guard<std::mutex> lock (mutex);
    return issued++;
}

void WorkerTurns::drop (Ticket ticket)
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        if (ticket < served)
            return;
        dropped.insert (ticket);
        skipDroppedLocked();
    }
    changed.notify_all();
}

void WorkerTurns::skipDroppedLocked()
{
    for (auto it = dropped.find (served); it != dropped.end(); it = dropped.find (served))
    {
        dropped.erase (it);
        ++served;
    }
}

bool WorkerTurns::waitForTurn (Ticket ticket, const std::atomic<bool>* cancelled)
{
    std::unique_lock<std::mutex> lock (mutex);
    const auto myTurn = [this, ticket]
    {
        return served == ticket && countedRunningLocked() < turns && std::chrono::steady_clock::now() >= heldUntil;
    };
    for (;;)
    {
        // A flag is raised without a wake-up (this one, or that of a job
        // holding a turn): flags are looked at now and then; so is the end
        // of a hold.
        const auto now = std::chrono::steady_clock::now();
        const auto wakeAt = heldUntil > now ? std::min (now + std::chrono::milliseconds (20), heldUntil)
                                            : now + std::chrono::milliseconds (20);
        if (changed.wait_until (lock, wakeAt, myTurn))
            break;
        if (cancelled != nullptr && cancelled->load())
        {
            dropped.insert (ticket);
            skipDroppedLocked();
            lock.unlock();
            changed.notify_all();
            return false;
        }
    }
    ++served;
    ++running;
    holders.insert (cancelled);
    skipDroppedLocked();
    lock.unlock();
    // The next in line may start too when turns are left.
    changed.notify_all();
    return true;
}

void WorkerTurns::endTurn (const std::atomic<bool>* cancelled)
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        if (const auto it = holders.find (cancelled); it != holders.end())
            holders.erase (it);
        --running;
    }
    changed.notify_all();
}

int WorkerTurns::countedRunningLocked() const
{
    int stopping = 0;
    for (const auto* flag : holders)
        if (flag != nullptr && flag->load())
            ++stopping;
    return running - stopping;
}

void WorkerTurns::holdNewTurns (std::chrono::milliseconds atMost)
{
    const std::lock_guard<std::mutex> lock (mutex);
    heldUntil = std::max (heldUntil, std::chrono::steady_clock::now() + atMost);
}

void WorkerTurns::endHold()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        heldUntil = {};
    }
    changed.notify_all();
}

bool WorkerTurns::isHeld() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return std::chrono::steady_clock::now() < heldUntil;
}

void WorkerTurns::waitWhileHeld (const std::atomic<bool>* cancelled)
{
    std::unique_lock<std::mutex> lock (mutex);
    for (;;)
    {
        const auto now = std::chrono::steady_clock::now();
        if (now >= heldUntil || (cancelled != nullptr && cancelled->load()))
            return;
        // A flag is raised without a wake-up: it is looked at now and then.
        changed.wait_until (lock, std::min (heldUntil, now + std::chrono::milliseconds (20)));
    }
}

int WorkerTurns::getRunning() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return running;
}
} // namespace marivolute
