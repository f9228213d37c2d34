#include "AssetImportWorker.h"

#include <juce_events/juce_events.h>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>

namespace marivolute::create
{
namespace
{
std::mutex assetWorkerHoldMutex;
std::function<void (const AssetImportWorker::StillWanted&)> assetWorkerHold;
std::atomic<int> jobsInFlight { 0 };

struct JobInFlight
{
    JobInFlight() noexcept { ++jobsInFlight; }
    ~JobInFlight() { --jobsInFlight; }
    JobInFlight (const JobInFlight&) = delete;
    JobInFlight& operator= (const JobInFlight&) = delete;
};

void holdAssetWorkerForTesting (const AssetImportWorker::StillWanted& stillWanted)
{
    std::function<void (const AssetImportWorker::StillWanted&)> hold;
    {
        const std::lock_guard<std::mutex> lock (assetWorkerHoldMutex);
        hold = assetWorkerHold;
    }
    if (hold)
        hold (stillWanted);
}
} // namespace

AssetImportWorker::AssetImportWorker (ThemePreloadOwner& owner) : threads (owner) {}

AssetImportWorker::~AssetImportWorker()
{
    *alive = false;
    // The job learns at its next check that nobody wants it; a write under
    // way completes. Nothing here waits for it.
    ThemePreloadOwner::cancel (cancel);
}

void AssetImportWorker::setHoldForTesting (std::function<void (const StillWanted&)> hold)
{
    const std::lock_guard<std::mutex> lock (assetWorkerHoldMutex);
    assetWorkerHold = std::move (hold);
}

int AssetImportWorker::getJobsInFlight() noexcept
{
    return jobsInFlight.load();
}

bool AssetImportWorker::start (const juce::String& newStatus, Job job)
{
    if (running || job == nullptr)
        return false;

    auto flag = std::make_shared<std::atomic<bool>> (false);
    // Counts the job in until the queue is done with it, run or dropped.
    auto inFlight = std::make_shared<JobInFlight>();

    // The pending state ends by a message, whether the job ran or was
    // dropped unrun; token is shared with the owner and read on the message
    // thread only, where the owner also clears it. An answer nobody wants
    // any more is not run. Posted through the owner's poster, as every
    // worker posts: once the flag is raised (this worker gone, or the last
    // processor gone and the framework perhaps ending with its message
    // queue) nothing is posted, and a post under way holds that ending back.
    auto deliver = [this, token = alive, owner = &threads, flag] (bool wanted, std::function<void()> answer)
    {
        owner->postUnlessCancelled (flag, [&]
        {
            juce::MessageManager::callAsync ([this, token, wanted, answer = std::move (answer)]
            {
                if (! *token)
                    return;
                finish();
                if (wanted && answer)
                    answer();
            });
        });
    };

    PictureJobQueue::Job queued;
    queued.cancelled = flag;
    queued.run = [flag, inFlight, deliver, job = std::move (job)]
    {
        const StillWanted stillWanted = [flag] { return ! flag->load(); };
        std::function<void()> answer;
        try
        {
            holdAssetWorkerForTesting (stillWanted);
            answer = job (stillWanted);
        }
        catch (const std::exception&)
        {
            // A job that could not finish (out of memory) has nothing to
            // tell; the page only leaves its pending state.
            answer = nullptr;
        }
        deliver (stillWanted(), std::move (answer));
    };
    queued.dropped = [inFlight, deliver] { deliver (false, nullptr); };

    try
    {
        threads.getPictureJobs().submit (std::move (queued));
    }
    catch (const std::system_error&)
    {
        return false;
    }

    cancel = std::move (flag);
    running = true;
    status = newStatus;
    if (onRunningChanged)
        onRunningChanged();
    return true;
}

void AssetImportWorker::finish()
{
    running = false;
    status.clear();
    cancel.reset();
    if (onRunningChanged)
        onRunningChanged();
}
} // namespace marivolute::create
