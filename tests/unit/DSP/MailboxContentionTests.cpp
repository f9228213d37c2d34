/*
 * Checks how SnapshotMailbox hands the newest of several writers' values to one reader. The
 * protocol tests run on one thread: they look at the published word, with the version from bit 3
 * up and the slot in the low three bits, and two of them use a copy hook to start further
 * publishes in the middle of a running one. The contention test sets four writer threads against a
 * reader thread, with payloads that reveal mixed copies. Throughout, a reader may skip versions
 * but must not go back.
 */
#include "DSP/SnapshotMailbox.h"

#include <gtest/gtest.h>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace
{
/** A payload whose fields must always agree: a torn copy shows up as a
    mismatch between the stamp and its derived fields. */
struct Stamped
{
    uint32_t writer = 0;
    uint32_t sequence = 0;
    uint64_t check = 0;
    std::array<uint32_t, 24> filler {};

    static Stamped make (uint32_t w, uint32_t s)
    {
        Stamped p;
        p.writer = w;
        p.sequence = s;
        p.check = ((uint64_t) w << 32) ^ (uint64_t) s * 2654435761u;
        // Sequences stay at or below 20000, under the factor 1000003, so no two payloads here
        // share a filler value: writer 1, sequence 2 gives 1000005 and writer 2, sequence 1 gives
        // 2000007. A mix of two payloads therefore fails the check.
        p.filler.fill (w * 1000003u + s);
        return p;
    }

    bool consistent() const
    {
        if (check != (((uint64_t) writer << 32) ^ (uint64_t) sequence * 2654435761u))
            return false;
        for (auto f : filler)
            if (f != writer * 1000003u + sequence)
                return false;
        return true;
    }
};

/** A payload that runs a hook while it is being copied into a slot, to
    put other writers "inside" a writer's copy deterministically. */
struct Reentrant
{
    int value = 0;
    static inline std::function<void()> onCopy;

    Reentrant() = default;
    explicit Reentrant (int v) : value (v) {}
    // Only assignment runs the hook, so constructing a payload leaves it armed.
    Reentrant (const Reentrant& o) : value (o.value) {}
    Reentrant& operator= (const Reentrant& o)
    {
        value = o.value;
        if (onCopy)
        {
            // The hook is moved to a local and cleared before it runs. It then fires once, nested
            // copies don't recurse into it, and it may install the next hook without destroying
            // the function being executed.
            auto hook = std::move (onCopy);
            onCopy = nullptr;
            hook();
        }
        return *this;
    }
};
} // namespace

TEST (SnapshotMailboxProtocol, FirstPublishIsVersionTwoInSlotTwoAndReaderSeesOnlyNewest)
{
    SnapshotMailbox<int> box (5);
    EXPECT_FALSE (box.tryRead());
    EXPECT_EQ (box.readLatest(), nullptr);

    ASSERT_TRUE (box.publish (10));
    EXPECT_EQ (box.getPublishedWord() >> 3, 2u);
    EXPECT_EQ (box.getPublishedWord() & 7u, 2u);
    ASSERT_TRUE (box.publish (11));

    ASSERT_TRUE (box.tryRead());
    EXPECT_EQ (box.getCurrent(), 11);
    EXPECT_EQ (box.getLastReadVersion(), 3u);
    EXPECT_FALSE (box.tryRead()) << "a version is read once";
    EXPECT_EQ (box.copyNewest(), 11) << "copyNewest ignores what the reader has seen";
}

TEST (SnapshotMailboxProtocol, ThreeWritersInsideEachOtherFillEverySlotAndAFourthFails)
{
    SnapshotMailbox<Reentrant> box (Reentrant (0));
    // Each flag starts as the opposite of what is expected, so a hook that never ran fails the
    // test.
    bool fourth = true, third = false, second = true;

    // Writer 1 copies; inside it writer 2 copies; inside that writer 3
    // copies; inside that a fourth writer finds no slot it may claim.
    Reentrant::onCopy = [&]
    {
        Reentrant::onCopy = [&]
        {
            Reentrant::onCopy = [&] { fourth = box.publish (Reentrant (4)); };
            third = box.publish (Reentrant (3));
        };
        second = box.publish (Reentrant (2));
    };
    // The copies nest 1, 2, 3 and finish in reverse: 4 is refused first, 3 publishes, then 2 and 1
    // find a newer version in place.
    const bool first = box.publish (Reentrant (1));

    EXPECT_FALSE (fourth) << "the published slot and three slots being written leave nothing to claim";
    EXPECT_TRUE (third);
    EXPECT_FALSE (second) << "an older version gives up once a newer one is published";
    EXPECT_FALSE (first);
    ASSERT_TRUE (box.tryRead());
    EXPECT_EQ (box.getCurrent().value, 3);
}

TEST (SnapshotMailboxProtocol, AnOlderVersionNeverReplacesANewerOne)
{
    SnapshotMailbox<Reentrant> box (Reentrant (0));
    bool newer = false;
    Reentrant::onCopy = [&] { newer = box.publish (Reentrant (6)); };
    const bool older = box.publish (Reentrant (5));
    EXPECT_TRUE (newer);
    EXPECT_FALSE (older);
    ASSERT_TRUE (box.tryRead());
    EXPECT_EQ (box.getCurrent().value, 6);
}

TEST (SnapshotMailboxContention, ReaderNeverSeesTornOrOlderPayloads)
{
    SnapshotMailbox<Stamped> box (Stamped::make (0, 0));
    constexpr int numWriters = 4;
    constexpr uint32_t perWriter = 20000;
    std::atomic<bool> writersDone { false };
    std::atomic<int> failedPublishes { 0 };

    std::vector<std::thread> writers;
    for (int w = 1; w <= numWriters; ++w)
        writers.emplace_back ([&, w]
        {
            for (uint32_t s = 1; s <= perWriter; ++s)
                if (! box.publish (Stamped::make ((uint32_t) w, s)))
                    failedPublishes.fetch_add (1);
        });

    std::array<uint32_t, numWriters + 1> lastSeen {};
    uint64_t lastVersion = 1;
    // Plain counters are enough: the reader thread alone changes them, and the test looks at them
    // after joining it.
    long reads = 0, torn = 0, backwards = 0;
    std::thread reader ([&]
    {
        for (;;)
        {
            // Read the flag first: a publish that lands after it is still
            // taken by this round's read before the loop can end.
            const bool done = writersDone.load();
            if (! box.tryRead())
            {
                if (done)
                    break;
                continue;
            }
            ++reads;
            const auto& p = box.getCurrent();
            if (! p.consistent())
                ++torn;
            if (box.getLastReadVersion() <= lastVersion)
                ++backwards;
            lastVersion = box.getLastReadVersion();
            // A writer's own payloads come in publish order.
            if (p.writer <= numWriters && p.sequence < lastSeen[p.writer])
                ++backwards;
            lastSeen[p.writer] = p.sequence;
        }
    });

    for (auto& t : writers)
        t.join();
    // Set once the writers have joined. Set earlier, the reader could stop with publishes still to
    // come; left unset, it would loop forever.
    writersDone.store (true);
    reader.join();

    // With no reads, the two zero counts below would prove nothing.
    EXPECT_GT (reads, 0);
    EXPECT_EQ (torn, 0);
    EXPECT_EQ (backwards, 0);
    EXPECT_LT (failedPublishes.load(), numWriters * (int) perWriter) << "most publishes succeed";
    ASSERT_TRUE (box.copyNewest().consistent());
}
