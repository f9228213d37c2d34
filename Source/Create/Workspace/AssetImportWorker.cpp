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
    ++jobsInFlight;
    try
    {
        threads.start (flag, [this, token = alive, flag, job = std::move (job)]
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

            // token is shared with the owner; it is read on the message
            // thread only, where the owner also clears it. An answer nobody
            // wants any more (the plug-in is closing) ends the pending state
            // and is not run.
            juce::MessageManager::callAsync ([this, token, wanted = stillWanted(), answer = std::move (answer)]
            {
                if (! *token)
                    return;
                finish();
                if (wanted && answer)
                    answer();
            });
            --jobsInFlight;
        });
    }
    catch (const std::system_error&)
    {
        --jobsInFlight;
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
