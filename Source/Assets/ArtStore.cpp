/*
 * Keeps pictures by key in one map, guarded by one mutex and one condition variable. Slow work
 * follows a fixed pattern: claimLocked marks the entry busy, the mutex is released while the
 * picture is made, packed or unpacked, then it is taken again to store the result, and
 * finishLocked frees the entry and wakes the waiters. While busy is set, nothing else may erase
 * the entry, which is why references to it survive the unlocked stretch. A picture fresh from its
 * maker is returned at once and packed by a later job, counted in pendingPacks.
 */
#include "ArtStore.h"
#include "AssetRepository.h"
#include "../Util/PictureWork.h"

#include <vector>

namespace marivolute
{
namespace
{
size_t pixelBytesOf (const juce::Image& image)
{
    // Taken as four bytes a pixel whatever the format, so 100 by 50 counts as 20000. Widening
    // before multiplying avoids int overflow.
    return image.isValid() ? (size_t) image.getWidth() * (size_t) image.getHeight() * 4 : 0;
}

/** True when the store's copy is the only one left: nobody else can make a
    new copy then, since the store hands copies out under its lock. */
bool onlyTheStoreHolds (const juce::Image& image)
{
    auto* pixels = image.getPixelData();
    return pixels != nullptr && pixels->getReferenceCount() <= 1;
}
} // namespace

ArtStore& ArtStore::getInstance()
{
    static ArtStore store ([] (std::function<void()> job, std::function<void()> abandon)
                           { AssetRepository::getInstance().runOnDecodeWorker (std::move (job), std::move (abandon)); });
    return store;
}

ArtStore::ArtStore (JobRunner runner) : packLater (std::move (runner))
{
}

ArtStore::~ArtStore()
{
    std::unique_lock<std::mutex> lock (mutex);
    // Queued pack jobs hold a pointer to this store, so it must outlive them.
    changed.wait (lock, [this] { return pendingPacks == 0; });
}

std::optional<juce::Image> ArtStore::find (const juce::String& key) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    const auto it = entries.find (key);
    if (it == entries.end())
        return std::nullopt;
    if (it->second.noPicture)
        return juce::Image();
    if (! it->second.expanded.isValid())
        return std::nullopt;
    // The copy is made under the lock and raises the reference count, so releaseUnheld sees that
    // the picture is in use.
    return it->second.expanded;
}

bool ArtStore::isReady (const juce::String& key) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    const auto it = entries.find (key);
    // A forgotten entry is erased as soon as its work ends, so what it holds now does not count.
    return it != entries.end() && ! it->second.forgotten
           && (it->second.noPicture || it->second.packed != nullptr || it->second.expanded.isValid());
}

ArtStore::Entry& ArtStore::claimLocked (std::unique_lock<std::mutex>& lock, const juce::String& key, Keep keep)
{
    for (;;)
    {
        // Looked up afresh after each wait, since the entry may have been erased meanwhile; a
        // missing key gets an empty entry. The latest caller's keep replaces the earlier one, and
        // lastUse is a running number, not a time.
        auto& entry = entries[key];
        if (! entry.busy)
        {
            entry.busy = true;
            entry.budgeted = keep == Keep::withinBudget;
            entry.lastUse = ++useClock;
            return entry;
        }
        changed.wait (lock);
    }
}

// Ends a claim. Callers must not touch entry afterwards: it may be erased here as forgotten, or by
// the budget, which can pick it now that busy is cleared. Everyone is woken because waiters for
// different keys, and the destructor, share one condition variable.
void ArtStore::finishLocked (const juce::String& key, Entry& entry)
{
    entry.busy = false;
    if (entry.forgotten)
        entries.erase (key);
    keepWithinBudgetLocked();
    changed.notify_all();
}

juce::Image ArtStore::get (const juce::String& key, const Maker& maker, Keep keep)
{
    std::unique_lock<std::mutex> lock (mutex);
    auto& entry = claimLocked (lock, key, keep);
    if (entry.noPicture || entry.expanded.isValid())
    {
        // Copied first, as finishLocked may erase the entry.
        auto image = entry.expanded;
        finishLocked (key, entry);
        return image;
    }

    const auto packed = entry.packed;
    lock.unlock();

    juce::Image image;
    try
    {
        if (packed != nullptr)
        {
            ++unpacks;
            image = packed->unpack();
        }
        else if (maker != nullptr)
        {
            ++makes;
            image = maker();
        }
    }
    catch (...)
    {
        // Turning the failure into a null image lets the code go on to finishLocked. Otherwise
        // busy would stay set and later askers for this key would wait forever.
        image = {};
    }

    lock.lock();
    // std::map keeps the entry where it was: forget and clear leave busy
    // entries alone.
    entry.expanded = image;
    // Unpacking can only fail for want of memory: the packed form stays. A
    // make stopped part-way (its worker told to stop) says nothing of the
    // source: the next asker makes it.
    entry.noPicture = packed == nullptr && ! image.isValid() && ! isCurrentWorkerStopped();
    const bool packSoon = packed == nullptr && image.isValid() && packLater != nullptr;
    // Counted under the same lock that stored the picture and before the job is queued, so the
    // destructor cannot miss it. The job, its abandon call or the catch below takes it off again.
    if (packSoon)
        ++pendingPacks;
    finishLocked (key, entry);
    lock.unlock();

    if (packSoon)
    {
        // The asker has its picture now; the packed form follows on a worker,
        // so the piece can be let go once nobody shows it.
        try
        {
            packLater ([this, key] { packHeld (key); }, [this] { endPendingPack(); });
        }
        catch (...)
        {
            endPendingPack();
        }
    }
    return image;
}

void ArtStore::packHeld (const juce::String& key)
{
    {
        std::unique_lock<std::mutex> lock (mutex);
        const auto it = entries.find (key);
        if (it != entries.end())
        {
            // Hands the entry's own setting back, so that packing does not change whether it is
            // budgeted.
            auto& entry = claimLocked (lock, key, it->second.budgeted ? Keep::withinBudget : Keep::always);
            // A park may have packed the piece since the job was queued; then there is nothing
            // left to do.
            const auto image = entry.packed == nullptr ? entry.expanded : juce::Image();
            if (image.isValid())
            {
                lock.unlock();
                auto packed = PackedImage::pack (image);
                lock.lock();
                if (entry.packed == nullptr)
                    entry.packed = std::move (packed);
            }
            finishLocked (key, entry);
        }
    }
    endPendingPack();
}

void ArtStore::endPendingPack()
{
    // Notifying with the mutex held keeps the destructor from finishing, and destroying the
    // condition variable, while it is still being notified.
    const std::lock_guard<std::mutex> lock (mutex);
    --pendingPacks;
    changed.notify_all();
}

void ArtStore::park (const juce::String& key, const Maker& maker, Keep keep, const std::atomic<bool>* cancel)
{
    std::unique_lock<std::mutex> lock (mutex);
    // Tested before claiming, so a cancelled preload leaves no empty entry. It is tested again
    // before the maker runs, since the claim may have waited long.
    if (cancel != nullptr && cancel->load())
        return;
    auto& entry = claimLocked (lock, key, keep);
    if (entry.packed != nullptr || entry.noPicture)
        return finishLocked (key, entry);

    const auto held = entry.expanded;
    lock.unlock();

    std::shared_ptr<const PackedImage> packed;
    bool noPicture = false, gaveUp = false;
    try
    {
        auto image = held;
        if (! image.isValid())
        {
            if (cancel != nullptr && cancel->load())
                gaveUp = true;
            else if (maker != nullptr)
            {
                ++makes;
                image = maker();
                noPicture = ! image.isValid() && ! isCurrentWorkerStopped();
            }
        }
        // The made image stays local and is never put in expanded, so its pixels go when this
        // block ends.
        if (image.isValid())
            packed = PackedImage::pack (image, cancel);
    }
    catch (...)
    {
        packed = nullptr;
    }

    lock.lock();
    if (! gaveUp)
    {
        entry.packed = std::move (packed);
        entry.noPicture = noPicture;
    }
    finishLocked (key, entry);
}

void ArtStore::releaseUnheld()
{
    const std::lock_guard<std::mutex> lock (mutex);
    for (auto& [key, entry] : entries)
        // A piece not packed yet keeps its pixels until its pack job has run.
        if (! entry.busy && entry.packed != nullptr && entry.expanded.isValid() && onlyTheStoreHolds (entry.expanded))
            entry.expanded = {};
}

void ArtStore::forget (const std::function<bool (const juce::String&)>& which)
{
    // The predicate runs with the mutex held, so it must not call back into the store: the mutex
    // is not recursive.
    const std::lock_guard<std::mutex> lock (mutex);
    // A piece being made or packed is forgotten once that work ends, so that
    // a file stored anew never leaves its old contents behind.
    for (auto it = entries.begin(); it != entries.end();)
    {
        if (! which (it->first))
            it = std::next (it);
        else if (it->second.busy)
            (it++)->second.forgotten = true;
        else
            it = entries.erase (it);
    }
}

void ArtStore::clear()
{
    forget ([] (const juce::String&) { return true; });
}

void ArtStore::setBudget (size_t bytes)
{
    const std::lock_guard<std::mutex> lock (mutex);
    budget = bytes;
    keepWithinBudgetLocked();
}

// The sum includes budgeted pieces that are shown or busy, although those cannot be dropped. With
// a budget of 100 and pieces of 60 (shown), 50 and 40, the total is 150; if the 50 is the older
// idle one, dropping it gives 100 and the loop stops.
void ArtStore::keepWithinBudgetLocked()
{
    size_t held = 0;
    for (const auto& [key, entry] : entries)
        if (entry.budgeted && entry.packed != nullptr)
            held += entry.packed->getByteCount();

    while (held > budget)
    {
        // The least recently used budgeted piece that nobody shows or works on.
        auto oldest = entries.end();
        for (auto it = entries.begin(); it != entries.end(); ++it)
        {
            const auto& e = it->second;
            if (e.budgeted && e.packed != nullptr && ! e.busy && ! e.expanded.isValid()
                && (oldest == entries.end() || e.lastUse < oldest->second.lastUse))
                oldest = it;
        }
        // All that is left is in use, so the store stays over budget until a later finishLocked or
        // setBudget tries again.
        if (oldest == entries.end())
            return;
        held -= oldest->second.packed->getByteCount();
        entries.erase (oldest);
    }
}

ArtStore::MemoryUse ArtStore::getMemoryUse() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    MemoryUse use;
    // A piece held in both forms counts in both sums.
    for (const auto& [key, entry] : entries)
    {
        if (entry.packed != nullptr)
        {
            use.packedBytes += entry.packed->getByteCount();
            ++use.packed;
        }
        if (entry.expanded.isValid())
        {
            use.expandedBytes += pixelBytesOf (entry.expanded);
            ++use.expanded;
        }
    }
    return use;
}
} // namespace marivolute
