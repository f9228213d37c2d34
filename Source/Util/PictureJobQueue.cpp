#include "PictureJobQueue.h"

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
            finished = std::move (thread);
            thread = std::thread ([this, g = generation] { runJobs (g); }); // may throw: nothing is changed then
            threadActive = true;
        }
        queue.push_back (std::move (job));
    }
    if (finished.joinable())
        finished.join();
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
    std::deque<Job> unwanted;
    std::thread running;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        ++generation;
        unwanted.swap (queue);
        if (runningFlag != nullptr)
            runningFlag->store (true);
        runningFlag.reset();
        jobRunning = false;
        running = std::move (thread);
        threadActive = false;
        closing = true;
    }
    for (auto& job : unwanted)
    {
        if (job.cancelled != nullptr)
            job.cancelled->store (true);
        drop (job);
    }

    if (running.joinable())
    {
        // A job that released the last processor itself cannot wait for itself.
        if (running.get_id() == std::this_thread::get_id())
            running.detach();
        else
            running.join();
    }

    std::deque<Job> stranded;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        closing = false;
        if (! queue.empty() && ! threadActive)
        {
            try
            {
                thread = std::thread ([this, g = generation] { runJobs (g); });
                threadActive = true;
            }
            catch (const std::system_error&)
            {
                stranded.swap (queue);
            }
        }
    }
    for (auto& job : stranded)
        drop (job);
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
