// Thread bookkeeping for the theme preload: start, cancel without waiting,
// reap finished threads, and join everything when the last processor goes.

#include "ThemePreloadOwner.h"

#include <cassert>
#include <chrono>

namespace marivolute
{
ThemePreloadOwner& ThemePreloadOwner::getInstance()
{
    static ThemePreloadOwner owner;
    return owner;
}

ThemePreloadOwner::~ThemePreloadOwner()
{
    cancelAndJoinAll();
}

void ThemePreloadOwner::start (CancelFlag cancelFlag, std::function<void()> job)
{
    startWorker (std::move (cancelFlag), std::move (job), false);
}

void ThemePreloadOwner::startAbandonable (CancelFlag cancelFlag, std::function<void()> job)
{
    startWorker (std::move (cancelFlag), std::move (job), true);
}

void ThemePreloadOwner::startWorker (CancelFlag cancelFlag, std::function<void()> job, bool abandonable)
{
    assert (cancelFlag != nullptr);
    if (cancelFlag == nullptr)
        cancelFlag = std::make_shared<std::atomic<bool>> (false);

    std::vector<Worker> done;
    {
        const std::lock_guard<std::mutex> lock (mutex);

        // Threads that have finished their job are joined here, so they never pile up.
        for (auto it = workers.begin(); it != workers.end();)
        {
            if (it->finished->load())
            {
                done.push_back (std::move (*it));
                it = workers.erase (it);
            }
            else
            {
                ++it;
            }
        }
    }

    join (done);

    // Started under the lock, so a concurrent cancelAndJoinAll either sees
    // it or runs before it exists; a failed start leaves nothing behind.
    const std::lock_guard<std::mutex> lock (mutex);
    auto finished = std::make_shared<std::atomic<bool>> (false);
    std::thread thread ([job = std::move (job), finished]
                        {
                            job();
                            finished->store (true);
                        });
    workers.push_back ({ std::move (thread), std::move (cancelFlag), std::move (finished), abandonable });
}

void ThemePreloadOwner::cancel (const CancelFlag& cancelFlag) noexcept
{
    if (cancelFlag != nullptr)
        cancelFlag->exchange (true);
}

void ThemePreloadOwner::cancelAndJoinAll()
{
    cancelAndJoinAll (-1);
}

void ThemePreloadOwner::cancelAndJoinAll (int waitMs)
{
    std::vector<Worker> all;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        all.swap (workers);
    }

    for (auto& w : all)
        cancel (w.cancelFlag);

    // Picture jobs ask between pieces of tens of milliseconds: this waits
    // about that long, while the theme threads end too.
    pictureJobs.cancelAndJoin();

    if (waitMs >= 0)
    {
        // Abandonable threads get until the deadline; one still running
        // then goes back to the list, to be joined once it has ended.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (waitMs);
        std::vector<Worker> left;
        for (auto it = all.begin(); it != all.end();)
        {
            if (! it->abandonable)
            {
                ++it;
                continue;
            }
            while (! it->finished->load() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            if (it->finished->load())
            {
                ++it;
                continue;
            }
            left.push_back (std::move (*it));
            it = all.erase (it);
        }
        if (! left.empty())
        {
            const std::lock_guard<std::mutex> lock (mutex);
            for (auto& w : left)
                workers.push_back (std::move (w));
        }
    }

    join (all);
}

void ThemePreloadOwner::join (std::vector<Worker>& list)
{
    for (auto& w : list)
    {
        if (! w.thread.joinable())
            continue;

        // A job that released the last processor itself cannot wait for itself.
        if (w.thread.get_id() == std::this_thread::get_id())
            w.thread.detach();
        else
            w.thread.join();
    }
    list.clear();
}

int ThemePreloadOwner::getNumThreads() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return (int) workers.size();
}

void ThemePreloadOwner::acquireProcessor()
{
    const std::lock_guard<std::mutex> lock (mutex);
    ++processors;
}

void ThemePreloadOwner::releaseProcessor()
{
    bool last = false;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        if (processors > 0)
            --processors;
        last = processors == 0;
    }

    if (last)
        cancelAndJoinAll (abandonAfterMs);
}

ThemePreloadOwner::ProcessorHold::ProcessorHold (ThemePreloadOwner& o) : owner (o)
{
    owner.acquireProcessor();
}

ThemePreloadOwner::ProcessorHold::~ProcessorHold()
{
    owner.releaseProcessor();
}
} // namespace marivolute
