#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

/** Lock-free single-reader mailbox of four slots. Writers claim a free slot,
    fill it and publish it by swapping one 64-bit word (version << 3 | slot);
    the reader copies the newest published slot while holding a reader count
    on it. Neither side ever waits: a writer gives up after four slot tries and
    twelve publish attempts, the reader after twelve attempts. */
template <typename T>
class SnapshotMailbox
{
    static_assert (std::is_trivially_copyable_v<T> || std::is_copy_assignable_v<T>, "payload must be copyable");

public:
    static constexpr int numSlots = 4;
    static constexpr int32_t writerBit = (int32_t) 0x80000000u;
    static constexpr int maxReadAttempts = 12;
    static constexpr int maxPublishAttempts = 12;

    explicit SnapshotMailbox (const T& initial = T {})
        : current (initial)
    {
        for (auto& s : slots)
        {
            s.payload = initial;
            s.readers.store (0);
        }
        publishedWord.store ((uint64_t) 1 << 3);
        versionCounter.store (1);
    }

    SnapshotMailbox (const SnapshotMailbox&) = delete;
    SnapshotMailbox& operator= (const SnapshotMailbox&) = delete;

    /** Writer side; true when the payload became the newest published one. */
    bool publish (const T& payload) noexcept
    {
        const uint64_t v = versionCounter.fetch_add (1) + 1;
        int claimed = -1;

        for (int i = 0; i < numSlots && claimed < 0; ++i)
        {
            const int s = (int) ((v + (uint64_t) i) % numSlots);
            if ((int) (publishedWord.load() & 7u) == s)
                continue;

            int32_t expected = 0;
            if (! slots[(size_t) s].readers.compare_exchange_strong (expected, writerBit))
                continue;

            if ((int) (publishedWord.load() & 7u) == s)
            {
                slots[(size_t) s].readers.store (0, std::memory_order_release);
                continue;
            }
            claimed = s;
        }

        if (claimed < 0)
            return false;

        auto& slot = slots[(size_t) claimed];
        slot.payload = payload;

        uint64_t w = publishedWord.load();
        for (int attempt = 0; attempt < maxPublishAttempts; ++attempt)
        {
            if ((w >> 3) >= v)
                break;
            if (publishedWord.compare_exchange_strong (w, (v << 3) | (uint64_t) claimed))
            {
                slot.readers.store (0, std::memory_order_release);
                return true;
            }
        }

        slot.readers.store (0, std::memory_order_release);
        return false;
    }

    /** Reader side (one thread only): copies a payload newer than the last
        one read into current(); false when there is nothing new or every
        attempt lost a race. */
    bool tryRead() noexcept
    {
        for (int attempt = 0; attempt < maxReadAttempts; ++attempt)
        {
            const uint64_t w = publishedWord.load();
            if ((w >> 3) == lastReadVersion)
                return false;

            if (copySlot (w, current))
            {
                lastReadVersion = w >> 3;
                return true;
            }
        }
        return false;
    }

    /** The newest payload that tryRead() brought in, or nullptr when nothing
        new was published since the last read. */
    const T* readLatest() noexcept { return tryRead() ? &current : nullptr; }

    /** The newest published payload whatever its version; the default
        payload when no copy succeeds within the attempts. Does not change
        what the reader has seen. */
    T copyNewest() noexcept
    {
        T result {};
        for (int attempt = 0; attempt < maxReadAttempts; ++attempt)
            if (copySlot (publishedWord.load(), result))
                return result;
        return T {};
    }

    const T& getCurrent() const noexcept { return current; }
    uint64_t getLastReadVersion() const noexcept { return lastReadVersion; }
    uint64_t getPublishedWord() const noexcept { return publishedWord.load(); }

private:
    bool copySlot (uint64_t w, T& dest) noexcept
    {
        auto& slot = slots[(size_t) (w & 7u)];
        int32_t c = slot.readers.load();
        if (c < 0 || (c & 0x7fffffff) == 0x7fffffff)
            return false;
        if (! slot.readers.compare_exchange_strong (c, c + 1))
            return false;
        if (publishedWord.load() != w)
        {
            slot.readers.fetch_sub (1);
            return false;
        }
        dest = slot.payload;
        slot.readers.fetch_sub (1);
        return true;
    }

    struct Slot
    {
        T payload {};
        std::atomic<int32_t> readers { 0 };
    };

    std::array<Slot, numSlots> slots;
    std::atomic<uint64_t> publishedWord { 8 };
    std::atomic<uint64_t> versionCounter { 1 };
    T current;
    uint64_t lastReadVersion = 1;
};
