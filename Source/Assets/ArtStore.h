#pragma once

#include "../Util/PackedImage.h"

#include <juce_graphics/juce_graphics.h>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace marivolute
{
/** The faceplate's pictures for the whole process, each piece (one picture
    at the size it is drawn, named by a key) in two forms: packed
    (PackedImage, a fraction of its pixels) once it has been made, and
    expanded only while someone outside the store holds the image. A look
    that is shown costs its pixels; every other look that was ever made or
    preloaded costs its packed bytes and is unpacked on a worker in a few
    tens of milliseconds when it is shown again.

    A piece is made from its source (a pack file, a user's file) at most
    once while its packed form lasts, by whoever asks first; everyone who
    asks meanwhile waits for that answer. A source that gives no picture is
    remembered as such. Pieces marked as budgeted (user art) are dropped,
    least recently used first, once their packed bytes pass the budget.
    Safe to call from any thread; only find never waits. */
class ArtStore
{
public:
    static ArtStore& getInstance();

    /** Runs job off the asker's thread, or calls abandon when it never
        will. */
    using JobRunner = std::function<void (std::function<void()> job, std::function<void()> abandon)>;
    /** A store of its own (tests): packLater runs the packing of a freshly
        made piece; without one a piece is packed only when it is parked. */
    explicit ArtStore (JobRunner packLater = {});
    ~ArtStore();

    /** Makes a piece from its source: slow, a worker's job. A null image
        means the source has no usable picture. */
    using Maker = std::function<juce::Image()>;

    /** How long a packed piece is kept: for the process (factory art, a
        bounded set), or within the budget (user art, unbounded). */
    enum class Keep
    {
        always,
        withinBudget
    };

    /** The expanded picture of key while someone holds it; nothing when it
        is not expanded (or not made); never waits, never decodes. A piece
        known to have no picture gives a null image. */
    std::optional<juce::Image> find (const juce::String& key) const;

    /** The expanded picture: the one held, else unpacked, else made by
        maker (and packed soon after on a worker). Waits while another
        thread works on the same key. */
    juce::Image get (const juce::String& key, const Maker& maker, Keep keep = Keep::always);

    /** Makes sure the packed form exists without keeping any pixels (a
        preload): packs the expanded picture when it is held, else makes it
        from its source. Does nothing once cancel is raised. */
    void park (const juce::String& key, const Maker& maker, Keep keep = Keep::always,
               const std::atomic<bool>* cancel = nullptr);

    /** Packed, expanded or known to have no picture: a get will not go to
        the source. */
    bool isReady (const juce::String& key) const;

    /** Lets go of expanded pixels nobody outside the store holds any more
        (their packed forms stay). */
    void releaseUnheld();

    /** Forgets every piece whose key the predicate picks (holders keep
        their own copies); pieces being worked on are left alone. */
    void forget (const std::function<bool (const juce::String& key)>& which);

    /** Forgets every piece (tests). */
    void clear();

    /** Packed bytes of budgeted pieces kept at most (default 96 MiB). */
    void setBudget (size_t bytes);

    struct MemoryUse
    {
        size_t packedBytes = 0, expandedBytes = 0;
        int packed = 0, expanded = 0;
    };
    MemoryUse getMemoryUse() const;

    /** How many pieces were made from their source, and unpacked. */
    int getMakeCount() const noexcept { return makes.load(); }
    int getUnpackCount() const noexcept { return unpacks.load(); }

private:
    struct Entry
    {
        std::shared_ptr<const PackedImage> packed;
        juce::Image expanded;
        bool noPicture = false;
        bool busy = false;
        /** Forgotten while busy: it goes when the work on it ends. */
        bool forgotten = false;
        bool budgeted = false;
        std::uint64_t lastUse = 0;
    };

    /** The entry of key, waiting until nobody works on it; busy set for the caller. */
    Entry& claimLocked (std::unique_lock<std::mutex>& lock, const juce::String& key, Keep keep);
    void finishLocked (const juce::String& key, Entry& entry);
    void packHeld (const juce::String& key);
    void endPendingPack();
    void keepWithinBudgetLocked();

    JobRunner packLater;
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::map<juce::String, Entry> entries;
    std::uint64_t useClock = 0;
    size_t budget = (size_t) 96 * 1024 * 1024;
    std::atomic<int> makes { 0 }, unpacks { 0 };
    /** Pack jobs queued and not finished; the destructor waits for them. */
    int pendingPacks = 0;

    JUCE_DECLARE_NON_COPYABLE (ArtStore)
};
} // namespace marivolute
