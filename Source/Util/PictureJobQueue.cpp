#include "PictureJobQueue.h"
#include "PictureWork.h"
#include "WorkerTurns.h"

#include <chrono>
#include <exception>
#include <system_error>
#include <utility>
#include <vector>

namespace marivolute
{
namespace
{
bool isRaised (const PictureJobQueue::CancelFlag& flag)
{
    return flag == nullptr || flag->load();
}

void drop (PictureJobQueue::Job& job)
{
    if (job.dropped)
        job.dropped();
}
} // namespace

PictureJobQueue::~PictureJobQueue()
{
    cancelAndJoin();
}

void PictureJobQueue::startRunnerLocked()
{
    Runner next;
    next.ended = std::make_shared<bool> (false);
    next.thread = std::thread ([this, g = generation, ended = next.ended]
    {
        runJobs (g);
        const std::lock_guard<std::mutex> lock (mutex);
        *ended = true;
        runnerEnded.notify_all();
    });
    runner = std::move (next);
    threadActive = true;
}

void PictureJobQueue::submit (Job job)
{
    std::thread finished;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // While a cancel waits for the old thread, jobs only queue: the
        // next thread starts once the old one has ended.
        if (! threadActive && ! closing)
        {
            // A thread that ran out of jobs has nothing left to do but end.
            auto old = std::move (runner);
            try
            {
                startRunnerLocked();
            }
            catch (...)
            {
                runner = std::move (old); // nothing is changed
                throw;
            }
            finished = std::move (old.thread);
        }
        queue.push_back (std::move (job));
    }
    if (finished.joinable())
        finished.join();
    joinRetired (false);
}

void PictureJobQueue::joinRetired (bool waitForAll)
{
    std::vector<Runner> done;
    {
        std::unique_lock<std::mutex> lock (mutex);
        if (waitForAll)
            runnerEnded.wait (lock, [this]
            {
                for (const auto& r : retired)
                    if (! *r.ended && r.thread.get_id() != std::this_thread::get_id())
                        return false;
                return true;
            });
        for (auto it = retired.begin(); it != retired.end();)
        {
            if (*it->ended || it->thread.get_id() == std::this_thread::get_id())
            {
                done.push_back (std::move (*it));
                it = retired.erase (it);
            }
            else
            {
                ++it;
            }
        }
    }
    for (auto& r : done)
    {
        if (r.thread.get_id() == std::this_thread::get_id())
            r.thread.detach();
        else if (r.thread.joinable())
            r.thread.join();
    }
}

void PictureJobQueue::runJobs (unsigned ownGeneration)
{
    for (;;)
    {
        Job job;
        std::vector<Job> unwanted;
        {
            std::unique_lock<std::mutex> lock (mutex);
            // A cancel took this thread: it waits for it to end, not for
            // jobs queued since.
            if (ownGeneration != generation)
                return;
            // Jobs whose asker has gone are dropped unrun.
            while (! queue.empty() && isRaised (queue.front().cancelled))
            {
                unwanted.push_back (std::move (queue.front()));
                queue.pop_front();
            }
            if (queue.empty())
            {
                threadActive = false;
                lock.unlock();
                for (auto& j : unwanted)
                    drop (j);
                return;
            }
            job = std::move (queue.front());
            queue.pop_front();
            jobRunning = true;
            runningFlag = job.cancelled;
        }

        for (auto& j : unwanted)
            drop (j);
        unwanted.clear();

        // A job that cannot finish (out of memory) ends there; the line goes on.
        try
        {
            // What the job runs deep down (a decode) can ask for its flag.
            const ScopedWorkerFlag named (job.cancelled.get());
            // A picture job waits for no other job: it runs in the
            // process's background turns, never crowding the host's threads.
            auto& turns = WorkerTurns::forBackgroundWork();
            const WorkerTurns::Scoped turn (turns, turns.queue(), job.cancelled.get());
            if (job.run)
                job.run();
        }
        catch (const std::exception&)
        {
        }
        job = {};

        const std::lock_guard<std::mutex> lock (mutex);
        if (ownGeneration == generation)
        {
            jobRunning = false;
            runningFlag.reset();
        }
    }
}

void PictureJobQueue::cancelAndJoin()
{
    cancel (-1);
}

bool PictureJobQueue::cancel (int waitMs)
{
    std::deque<Job> unwanted;
    Runner running;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        ++generation;
        unwanted.swap (queue);
        if (runningFlag != nullptr)
            runningFlag->store (true);
        runningFlag.reset();
        jobRunning = false;
        running = std::move (runner);
        threadActive = false;
        closing = true;
    }
    for (auto& job : unwanted)
    {
        if (job.cancelled != nullptr)
            job.cancelled->store (true);
        drop (job);
    }

    bool leftRunning = false;
    if (running.thread.joinable())
    {
        // A job that released the last processor itself cannot wait for itself.
        if (running.thread.get_id() == std::this_thread::get_id())
        {
            running.thread.detach();
        }
        else
        {
            std::unique_lock<std::mutex> lock (mutex);
            const auto ended = running.ended;
            if (waitMs < 0)
                runnerEnded.wait (lock, [&ended] { return *ended; });
            else
                runnerEnded.wait_for (lock, std::chrono::milliseconds (waitMs), [&ended] { return *ended; });
            if (*ended)
            {
                lock.unlock();
                running.thread.join();
            }
            else
            {
                // Told to stop, it ends at its next piece; nobody waits.
                retired.push_back (std::move (running));
                leftRunning = true;
            }
        }
    }
    if (waitMs < 0)
        joinRetired (true);

    std::deque<Job> stranded;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        closing = false;
        if (! queue.empty() && ! threadActive)
        {
            try
            {
                startRunnerLocked();
            }
            catch (const std::system_error&)
            {
                stranded.swap (queue);
            }
        }
        leftRunning = leftRunning || ! retired.empty();
    }
    for (auto& job : stranded)
        drop (job);
    return ! leftRunning;
}

int PictureJobQueue::getNumQueued() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return (int) queue.size();
}

bool PictureJobQueue::isRunningJob() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return jobRunning;
}
} // namespace marivolute
