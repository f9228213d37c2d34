/*
 * Checks that replacing a file is all or nothing: after a success the target holds exactly the new
 * bytes, after a failure it still holds the old ones. The tests work below a ScopedUserFolders
 * root, in folders whose contents they know in full, so a temporary sibling left behind shows up
 * as one entry too many in countEntries.
 */
#include "Util/AtomicFiles.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace marivolute;

namespace
{
// Hidden names are counted as well, since the flags do not leave them out, so a temporary whose
// name starts with a dot cannot go unnoticed.
int countEntries (const juce::File& folder)
{
    return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*");
}
} // namespace

TEST (AtomicFiles, ReplacesWholeFilesAndLeavesNoSibling)
{
    testsupport::ScopedUserFolders folders;
    const auto dir = folders.root().getChildFile ("w");
    dir.createDirectory();
    const auto target = dir.getChildFile ("a.bin");

    const char first[] = "first";
    ASSERT_TRUE (writeBytesFileAtomically (target, first, 5));
    juce::MemoryBlock second ("0123456789", 10);
    ASSERT_TRUE (writeBytesFileAtomically (target, second));

    juce::MemoryBlock back;
    target.loadFileAsData (back);
    EXPECT_EQ (back, second);
    EXPECT_EQ (countEntries (dir), 1);

    ASSERT_TRUE (writeBytesFileAtomically (target, nullptr, 0));
    EXPECT_EQ (target.getSize(), 0);
}

TEST (AtomicFiles, AFailedWriteLeavesTheTargetAsItWas)
{
    testsupport::ScopedUserFolders folders;
    // The parent is a file: nothing can be written beside the target.
    const auto notAFolder = folders.root().getChildFile ("plain");
    notAFolder.replaceWithText ("x");
    EXPECT_FALSE (writeBytesFileAtomically (notAFolder.getChildFile ("t.bin"), "abc", 3));
    EXPECT_EQ (notAFolder.loadFileAsString(), "x");
}

TEST (AtomicFiles, ACopyTheAcceptorRefusesNeverReplacesTheTarget)
{
    testsupport::ScopedUserFolders folders;
    const auto dir = folders.root().getChildFile ("c");
    dir.createDirectory();
    const auto source = dir.getChildFile ("src.bin");
    source.replaceWithText ("new bytes");
    const auto target = dir.getChildFile ("dst.bin");
    target.replaceWithText ("old");

    juce::String seen;
    // The acceptor is handed the finished copy before it takes the target's place. Reading it here
    // proves that it already held the whole source, and returning false must fail the call.
    EXPECT_FALSE (copyFileAtomically (source, target, [&] (const juce::File& copy) { seen = copy.loadFileAsString(); return false; }));
    EXPECT_EQ (seen, "new bytes");
    EXPECT_EQ (target.loadFileAsString(), "old");
    EXPECT_EQ (countEntries (dir), 2);

    EXPECT_TRUE (copyFileAtomically (source, target));
    EXPECT_EQ (target.loadFileAsString(), "new bytes");
    EXPECT_FALSE (copyFileAtomically (dir.getChildFile ("missing"), target));
    EXPECT_EQ (countEntries (dir), 2);
}
