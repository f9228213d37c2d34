/*
 * Hands each file-work note to one replaceable observer under a mutex, while an atomic flag spares
 * unobserved notes the lock.
 */
#include "FileTraffic.h"

#include <atomic>
#include <mutex>

namespace marivolute::filetraffic
{
namespace
{
std::atomic<bool> observed { false };

std::mutex& observerLock()
{
    static std::mutex lock;
    return lock;
}

Observer& observer()
{
    static Observer o;
    return o;
}
} // namespace

void setObserverForTesting (Observer o)
{
    const std::lock_guard<std::mutex> held (observerLock());
    observer() = std::move (o);
    observed = observer() != nullptr;
}

void note (Kind kind, const juce::File& file)
{
    if (! observed.load (std::memory_order_relaxed))
        return;
    const std::lock_guard<std::mutex> held (observerLock());
    // May have been emptied since the flag was read; it runs under the lock, so it must not call
    // note itself.
    if (const auto& o = observer())
        o (kind, file);
}
} // namespace marivolute::filetraffic
