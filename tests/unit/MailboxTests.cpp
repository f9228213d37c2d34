/*
 * Checks that a mailbox offers a value to read only after a publish, and that a guard counts the
 * allocations and locks made while it lives.
 */
#include "Processor/SnapshotMailbox.h"
#include <gtest/gtest.h>

TEST (SnapshotMailbox, NewMailboxHasNothingToRead)
{
    SnapshotMailbox<int> box (7);
    EXPECT_FALSE (box.tryRead());
    EXPECT_EQ (box.getCurrent(), 7);
    EXPECT_TRUE (box.publish (8));
    EXPECT_EQ (box.getPublishedWord(), (uint64_t) (2 << 3 | 2));
    EXPECT_TRUE (box.tryRead());
    EXPECT_EQ (box.getCurrent(), 8);
}

#include "TestSupport.h"
#include <mutex>

TEST (AudioThreadGuard, CountsAllocationsAndLocks)
{
    std::mutex m;
    long allocations = 0, locks = 0;
    {
        testsupport::AudioThreadGuard guard;
        // The volatile pointer keeps the optimiser from eliding the new and delete pair, which
        // would leave no allocation to count.
        auto* volatile p = new int (3);
        delete p;
        {
            std::lock_guard<std::mutex> l (m);
        }
        allocations = guard.allocations();
        locks = guard.locks();
    }
    EXPECT_EQ (allocations, 1);
    EXPECT_EQ (locks, 1);
}
