/*
 * Takes a mailbox through its first publish and read, then checks what the audio thread guard
 * counts. The guard test runs a fixed series of heap calls, locks and a file open inside the
 * guard's scope and copies the totals out at set points. Work under ScopedForeign goes to separate
 * totals until a nested ScopedOurs switches back. The expectations come after the guard has ended
 * and depend on which kind of hooks is counting.
 */
#include "DSP/SnapshotMailbox.h"
#include <gtest/gtest.h>

TEST (SnapshotMailbox, NewMailboxHasNothingToRead)
{
    SnapshotMailbox<int> box (7);
    EXPECT_FALSE (box.tryRead());
    EXPECT_EQ (box.getCurrent(), 7);
    EXPECT_TRUE (box.publish (8));
    // Version 2 in slot 2: 16 | 2 = 18.
    EXPECT_EQ (box.getPublishedWord(), (uint64_t) (2 << 3 | 2));
    EXPECT_TRUE (box.tryRead());
    EXPECT_EQ (box.getCurrent(), 8);
}

#include "TestSupport.h"
#include <cstdio>
#include <mutex>
#include <shared_mutex>

TEST (AudioThreadGuard, CountsHeapCallsLocksAndFileAccess)
{
    std::mutex m;
    std::recursive_mutex r;
    std::shared_mutex rw;
    juce::CriticalSection cs;
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("guard-probe");

    long heap = 0, releases = 0, locks = 0, locksAfter = 0, files = 0, foreignLocks = 0, foreignHeap = 0;
    {
        testsupport::AudioThreadGuard guard;
        // The volatile pointers keep the compiler from dropping the unused new and delete pair,
        // which it is otherwise allowed to do.
        auto* volatile p = new int (3);
        delete p;
        void* volatile c = std::malloc (16);
        c = std::realloc (c, 32);
        std::free (c);
        // Read before the file is opened, since opening a stream may allocate too.
        heap = guard.allocations();
        releases = guard.releases();
        { std::lock_guard<std::mutex> l (m); }
        { std::lock_guard<std::recursive_mutex> l (r); }
        { std::shared_lock<std::shared_mutex> l (rw); }
        { const juce::ScopedLock l (cs); }
        locks = guard.locks();
        if (auto* f = std::fopen (file.getFullPathName().toRawUTF8(), "w"))
            std::fclose (f);
        {
            // JUCE's or the host's own work counts apart, except where it
            // calls back into ours.
            testsupport::AudioThreadGuard::ScopedForeign theirs;
            { std::lock_guard<std::mutex> l (m); }
            auto* volatile q = new int (4);
            {
                testsupport::AudioThreadGuard::ScopedOurs back;
                { std::lock_guard<std::mutex> l (m); }
            }
            delete q;
        }
        files = guard.fileAccesses();
        locksAfter = guard.locks();
        foreignLocks = guard.foreignLocks();
        foreignHeap = guard.foreignAllocations();
    }
    file.deleteFile();

    if (testsupport::AudioThreadGuard::countsLocksAndFiles())
    {
        EXPECT_EQ (heap, 5) << "new, delete, malloc, realloc, free";
        // These are delete and free; the reallocation doesn't count as a release here.
        EXPECT_EQ (releases, 2);
        EXPECT_EQ (foreignHeap, 2);
        EXPECT_EQ (locks, 4);
        EXPECT_EQ (locksAfter, 5) << "a call back into ours counts as ours";
        EXPECT_GE (files, 1);
        EXPECT_EQ (foreignLocks, 1);
    }
    else
    {
        // The sanitizer's hooks see a reallocation as a new block and a release.
        EXPECT_GE (heap, 5);
        EXPECT_GE (releases, 2);
        EXPECT_EQ (foreignHeap, 2);
    }
}
