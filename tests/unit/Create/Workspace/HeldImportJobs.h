#pragma once

// The picture jobs of an import held on their worker, so that a test sees
// the pending state, closes a panel during a long decode, or learns which
// thread the work runs on.

#include "Create/Workspace/AssetImportWorker.h"
#include "UI/WindowTestKit.h"

#include <atomic>
#include <functional>

namespace testsupport
{
/** Holds every picture job on the worker until released (or safetyMs have
    passed, or the test ends), never asking whether it is still wanted, as
    a long decode does; notes whether a job was held on the message thread. */
struct HeldImportJobs
{
    juce::WaitableEvent release;
    std::atomic<bool> held { false }, heldOnMessageThread { false };

    explicit HeldImportJobs (int safetyMs = 20000)
    {
        marivolute::create::AssetImportWorker::setHoldForTesting (
            [this, safetyMs] (const marivolute::create::AssetImportWorker::StillWanted&) {
                if (juce::MessageManager::getInstance()->isThisTheMessageThread())
                    heldOnMessageThread = true;
                held = true;
                release.wait (safetyMs);
            });
    }

    ~HeldImportJobs()
    {
        release.signal();
        marivolute::create::AssetImportWorker::setHoldForTesting ({});
    }

    bool waitUntilHeld() const
    {
        return uitest::pumpUntil ([this] { return held.load(); }, 20000);
    }
};

/** Waits until every picture job's thread has ended, the ones whose panel
    has gone included. */
inline bool waitForImportThreads()
{
    return uitest::pumpUntil ([] { return marivolute::create::AssetImportWorker::getJobsInFlight() == 0; }, 20000);
}

inline double millisecondsToRun (const std::function<void()>& f)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    f();
    return juce::Time::getMillisecondCounterHiRes() - start;
}
} // namespace testsupport
