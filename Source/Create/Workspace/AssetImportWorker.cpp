#include "AssetImportWorker.h"

#include <juce_events/juce_events.h>
#include <mutex>

namespace marivolute::create
{
namespace
{
std::mutex assetWorkerHoldMutex;
std::function<void()> assetWorkerHold;

void holdAssetWorkerForTesting()
{
    std::function<void()> hold;
    {
        const std::lock_guard<std::mutex> lock (assetWorkerHoldMutex);
        hold = assetWorkerHold;
    }
    if (hold)
        hold();
}

bool assetWorkerJobStillWanted()
{
    auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob();
    return job == nullptr || ! job->shouldExit();
}
} // namespace

AssetImportWorker::AssetImportWorker() = default;

AssetImportWorker::~AssetImportWorker()
{
    *alive = false;
    // A job stops at its next check; one writing now finishes its write.
    pool.removeAllJobs (true, 10000);
}

void AssetImportWorker::setHoldForTesting (std::function<void()> hold)
{
    const std::lock_guard<std::mutex> lock (assetWorkerHoldMutex);
    assetWorkerHold = std::move (hold);
}

bool AssetImportWorker::start (const juce::String& newStatus, Job job)
{
    if (running || job == nullptr)
        return false;
    running = true;
    status = newStatus;
    if (onRunningChanged)
        onRunningChanged();

    pool.addJob ([this, token = alive, job = std::move (job)]
    {
        holdAssetWorkerForTesting();
        auto answer = job (assetWorkerJobStillWanted);
        if (! assetWorkerJobStillWanted())
            return; // the owner is going away: nobody is left to tell

        // token is shared with the owner; it is read on the message thread
        // only, where the owner also clears it.
        juce::MessageManager::callAsync ([this, token, answer = std::move (answer)]
        {
            if (! *token)
                return;
            finish();
            if (answer)
                answer();
        });
    });
    return true;
}

void AssetImportWorker::finish()
{
    running = false;
    status.clear();
    if (onRunningChanged)
        onRunningChanged();
}
} // namespace marivolute::create
