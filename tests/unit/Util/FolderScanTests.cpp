/*
 * Checks that folderscan's two ways of looking at a folder, listing files by suffix and merely
 * counting them, agree on a folder filled with awkward entries.
 */
#include "Util/FolderScan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = marivolute::folderscan;

namespace
{
/** A scratch folder removed with everything in it. */
struct ScratchFolder
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("folderscan", "", false);
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }
};
} // namespace

TEST (FolderScan, CountFilesNeverCountsFewerThanListFilesFinds)
{
    ScratchFolder scratch;
    const auto& f = scratch.folder;
    // For ".json" the expected 4 shows the matching rules: c.JSON fails on case, d.json.tmp
    // because the suffix must end the name, and .hidden.json because of its leading dot.
    for (const char* name : { "a.json", "b.json", "c.JSON", "d.json.tmp", "e.txt", ".hidden.json" })
        ASSERT_TRUE (f.getChildFile (name).replaceWithText ("{}"));
    ASSERT_TRUE (f.getChildFile ("folder.json").createDirectory());
    // Nothing ever writes to this pipe, so a scan that opened its entries for reading would hang
    // here.
    ASSERT_EQ (::mkfifo (f.getChildFile ("pipe.json").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (::symlink (f.getChildFile ("a.json").getFullPathName().toRawUTF8(),
                          f.getChildFile ("link.json").getFullPathName().toRawUTF8()), 0);

    const struct
    {
        const char* suffix;
        size_t listed;
    } cases[] = { { ".json", 4 }, { ".txt", 1 }, { ".none", 0 } }; // a, b, the pipe, the link
    for (const auto& c : cases)
    {
        EXPECT_EQ (fs::listFiles (f, c.suffix).size(), c.listed) << c.suffix;
        // The names alone: a folder is left out, the rest counts as listFiles does.
        EXPECT_EQ (fs::countFiles (f, c.suffix), c.listed) << c.suffix;
    }

    // A path that cannot be scanned counts as 0, the same answer as a folder without matches.
    EXPECT_EQ (fs::countFiles (f.getChildFile ("missing"), ".json"), 0u);
    EXPECT_EQ (fs::countFiles (f.getChildFile ("a.json"), ".json"), 0u) << "a file is no folder";
}
