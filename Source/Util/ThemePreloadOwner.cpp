// Thread bookkeeping for the process's workers: start, cancel without
// waiting, reap finished threads, and at the last processor's release tell
// every thread to stop and wait only a moment for them.

#include "ThemePreloadOwner.h"
#include "PictureWork.h"
#include "ReleaseLater.h"
#include "WorkerTurns.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <system_error>

namespace marivolute
{
namespace
{
std::atomic<ThemePreloadOwner*> processOwner { nullptr };

/** The process exits or the module unloads: the threads told to stop when
    the last processor went end before any static they use is destroyed. */
void joinAtExit()
{
    if (auto* owner = processOwner.load())
        owner->cancelAndJoinAll();
}

/** Registered every time the last processor leaves threads running: an
    exit function runs before the destructors of every static made before
    it (in a plug-in module, when the module unloads), so the statics those
    threads use outlive them. Only one registered after the newest such
    static covers it (an art store first made by an editor opened late in a
    session is destroyed before any join registered earlier runs), so there
    is no cap: each costs a few bytes, and they run in moments. */
void joinBeforeStaticsGo()
{
    std::atexit (&joinAtExit);
}
/** Made once the process-wide owner has a processor; JUCE deletes it in its
    shutdown, after the last instance and right before the message queue:
    a post under way then ends first. */
std::atomic<bool> shutdownWaitMade { false };

class PostsEndBeforeTheMessageQueueGoes final : public juce::DeletedAtShutdown
{
public:
    ~PostsEndBeforeTheMessageQueueGoes() override
    {
        shutdownWaitMade = false;
        if (auto* owner = processOwner.load())
            owner->waitForPostsUnderWay();
    }
};

void makeShutdownWait()
{
    bool made = false;
    if (shutdownWaitMade.compare_exchange_strong (made, true))
        new PostsEndBeforeTheMessageQueueGoes(); // owned by JUCE's shutdown list
}
} // namespace

ThemePreloadOwner& ThemePreloadOwner::getInstance()
{
    static ThemePreloadOwner owner;
    processOwner.store (&owner);
    return owner;
}

ThemePreloadOwner::~ThemePreloadOwner()
{
    auto* self = this;
    processOwner.compare_exchange_strong (self, nullptr);
    cancelAndJoinAll();
    // Only a job that destroys its own owner is left: it cannot be joined.
    for (auto& w : workers)
        if (w.thread.joinable())
            w.thread.detach();
}

void ThemePreloadOwner::start (CancelFlag cancelFlag, std::function<void()> job)
{
    startWorker (std::move (cancelFlag), std::move (job), false);
}

void ThemePreloadOwner::startInTurn (CancelFlag cancelFlag, std::function<void()> job)
{
    startWorker (std::move (cancelFlag), std::move (job), true);
}

void ThemePreloadOwner::startWorker (CancelFlag cancelFlag, std::function<void()> job, bool inTurn)
{
    assert (cancelFlag != nullptr);
    if (cancelFlag == nullptr)
        cancelFlag = std::make_shared<std::atomic<bool>> (false);

    std::vector<Worker> done;
    {
        // Threads that have finished their job are joined here, so they never pile up.
        const std::lock_guard<std::mutex> lock (mutex);
        done = takeEndedLocked();
    }

    reapLater (std::move (done));

    auto finished = std::make_shared<std::atomic<bool>> (false);
    {
        // Listed before it starts, so a concurrent last release either
        // raises its flag or took the list before this start.
        const std::lock_guard<std::mutex> lock (flagsMutex);
        liveFlags.erase (std::remove_if (liveFlags.begin(), liveFlags.end(), [] (const LiveFlag& f) { return f.finished->load(); }),
                         liveFlags.end());
        liveFlags.push_back ({ cancelFlag, finished });
    }

    // Started under the lock, so a concurrent cancelAndJoinAll either sees
    // it or runs before it exists; a failed start leaves nothing behind.
    auto& turns = WorkerTurns::forBackgroundWork();
    const auto ticket = inTurn ? turns.queue() : WorkerTurns::Ticket {};
    const std::lock_guard<std::mutex> lock (mutex);
    ++running;
    try
    {
        std::thread thread ([this, job = std::move (job), flag = cancelFlag, finished, inTurn, ticket, &turns]() mutable
                            {
                                {
                                    const ScopedWorkerFlag named (flag.get());
                                    {
                                        std::optional<WorkerTurns::Scoped> turn;
                                        if (inTurn)
                                            turn.emplace (turns, ticket, flag.get());
                                        job();
                                    }
                                    // What the job holds (pictures, a library) goes
                                    // here, before the thread counts as ended, and
                                    // so does what a host's thread handed over.
                                    job = nullptr;
                                    releaselater::releaseHanded();
                                }
                                {
                                    const std::lock_guard<std::mutex> ended (mutex);
                                    *finished = true;
                                    --running;
                                }
                                // Woken outside the lock: a waiter that runs at
                                // once does not find it still held.
                                workerEnded.notify_all();
                            });
        workers.push_back ({ std::move (thread), std::move (cancelFlag), finished });
    }
    catch (...)
    {
        *finished = true;
        --running;
        if (inTurn)
            turns.drop (ticket);
        throw;
    }
}

std::vector<ThemePreloadOwner::Worker> ThemePreloadOwner::takeEndedLocked()
{
    std::vector<Worker> done;
    for (auto it = workers.begin(); it != workers.end();)
    {
        if (*it->finished)
        {
            done.push_back (std::move (*it));
            it = workers.erase (it);
        }
        else
        {
            ++it;
        }
    }
    return done;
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

bool ThemePreloadOwner::cancelAndJoinAll (int waitMs)
{
    const auto started = std::chrono::steady_clock::now();
    std::vector<Worker> all;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        all.swap (workers);
    }

    for (auto& w : all)
        cancel (w.cancelFlag);
    // A post that saw its flag down ends before this goes on; every later
    // one sees it raised.
    waitForPostsUnderWay();

    // Picture jobs and every other job ask their flags between pieces of
    // tens of milliseconds: the threads end in about that time, together.
    const bool queueDone = pictureJobs.cancel (waitMs);
    int leftMs = waitMs;
    if (waitMs >= 0)
    {
        const auto spent = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - started);
        leftMs = std::max (0, waitMs - (int) spent.count());
    }
    return joinFinished (std::move (all), leftMs) && queueDone;
}

bool ThemePreloadOwner::joinFinished (std::vector<Worker> list, int waitMs)
{
    const auto self = std::this_thread::get_id();
    std::vector<Worker> done;
    bool allDone = true;
    {
        std::unique_lock<std::mutex> lock (mutex);
        const auto ended = [&list, self]
        {
            return std::all_of (list.begin(), list.end(),
                                [self] (const Worker& w) { return *w.finished || w.thread.get_id() == self; });
        };
        if (waitMs < 0)
            workerEnded.wait (lock, ended);
        else if (waitMs > 0)
            workerEnded.wait_for (lock, std::chrono::milliseconds (waitMs), ended);

        for (auto& w : list)
        {
            // A job that released the last processor itself cannot wait for
            // itself: it is joined like any other once it has ended.
            if (*w.finished)
                done.push_back (std::move (w));
            else
            {
                allDone = allDone && w.thread.get_id() == self;
                workers.push_back (std::move (w));
            }
        }
    }
    // The owner's destructor and the join at exit wait here; a release
    // leaves even the last steps of an ended thread to the reaper.
    if (waitMs < 0)
    {
        for (auto& w : done)
            join (w);
        stopReaper();
        // No worker is left to free what a host's thread handed over.
        releaselater::releaseHanded();
    }
    else
    {
        reapLater (std::move (done));
    }
    return allDone;
}

void ThemePreloadOwner::reapLater (std::vector<Worker> ended)
{
    if (ended.empty())
        return;
    const std::lock_guard<std::mutex> lock (mutex);
    reapLaterLocked (std::move (ended));
}

void ThemePreloadOwner::reapLaterLocked (std::vector<Worker> ended)
{
    if (ended.empty())
        return;
    for (auto& w : ended)
        graveyard.push_back (std::move (w));
    if (! reaper.joinable())
    {
        try
        {
            reaperStopping = false;
            reaper = std::thread ([this] { reapUntilStopped(); });
        }
        catch (const std::system_error&)
        {
            // Joined by the next cancelAndJoinAll that waits.
        }
    }
    reapWanted.notify_all();
}

void ThemePreloadOwner::reapUntilStopped()
{
    std::unique_lock<std::mutex> lock (mutex);
    for (;;)
    {
        reapWanted.wait (lock, [this] { return reaperStopping || ! graveyard.empty(); });
        if (graveyard.empty())
            return;
        auto batch = std::move (graveyard);
        graveyard.clear();
        lock.unlock();
        for (auto& w : batch)
            join (w);
        lock.lock();
    }
}

void ThemePreloadOwner::stopReaper()
{
    std::thread stopping;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        reaperStopping = true;
        reapWanted.notify_all();
        stopping = std::move (reaper);
    }
    if (stopping.joinable())
    {
        if (stopping.get_id() == std::this_thread::get_id())
            stopping.detach();
        else
            stopping.join();
    }
    std::vector<Worker> left;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        left.swap (graveyard);
    }
    for (auto& w : left)
        join (w);
}

void ThemePreloadOwner::join (Worker& worker)
{
    if (! worker.thread.joinable())
        return;
    if (worker.thread.get_id() == std::this_thread::get_id())
        worker.thread.detach();
    else
        worker.thread.join();
}

bool ThemePreloadOwner::postUnlessCancelled (const CancelFlag& cancelFlag, const std::function<void()>& post)
{
    // Counted in before the flag is read: whoever raised the flag and then
    // finds no post counted knows that none will run.
    ++postsUnderWay;
    struct Leave
    {
        ThemePreloadOwner& owner;
        ~Leave() { owner.leavePost(); }
    } const leave { *this };
    if (cancelFlag != nullptr && cancelFlag->load())
        return false;
    if (post)
        post();
    return true;
}

void ThemePreloadOwner::leavePost()
{
    if (--postsUnderWay == 0)
    {
        const std::lock_guard<std::mutex> lock (postsMutex);
        postsEnded.notify_all();
    }
}

void ThemePreloadOwner::waitForPostsUnderWay()
{
    std::unique_lock<std::mutex> lock (postsMutex);
    postsEnded.wait (lock, [this] { return postsUnderWay.load() == 0; });
}

int ThemePreloadOwner::getNumThreads() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return (int) (workers.size() + graveyard.size());
}

int ThemePreloadOwner::getNumRunning() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return (int) std::count_if (workers.begin(), workers.end(), [] (const Worker& w) { return ! *w.finished; });
}

void ThemePreloadOwner::acquireProcessor()
{
    ++processors;
    if (this == processOwner.load())
        makeShutdownWait();
}

void ThemePreloadOwner::releaseProcessor()
{
    int before = processors.load();
    while (before > 0 && ! processors.compare_exchange_weak (before, before - 1))
    {
    }
    if (before <= 1)
        releaseAll();
}

void ThemePreloadOwner::releaseAll()
{
    static_assert (releaseWaitMs == 0, "the last release waits for no thread");
    std::vector<LiveFlag> raised;
    {
        const std::lock_guard<std::mutex> lock (flagsMutex);
        raised.swap (liveFlags);
    }
    for (auto& f : raised)
        cancel (f.cancelFlag);
    // Every later post sees its flag raised; one under way ends on its own,
    // and the framework's shutdown waits for it before the message queue goes.
    const bool queueDone = pictureJobs.cancel (releaseWaitMs);

    // What has ended goes to the reaper now if nobody holds the lock;
    // else the next start takes it, or the join when the module unloads.
    {
        const std::unique_lock<std::mutex> lock (mutex, std::try_to_lock);
        if (lock.owns_lock())
            reapLaterLocked (takeEndedLocked());
    }

    if ((running.load() > 0 || ! queueDone) && this == processOwner.load())
        joinBeforeStaticsGo();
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
