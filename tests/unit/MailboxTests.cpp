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
