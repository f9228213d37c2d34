/*
 * Checks against real files in a temporary folder which paths readText accepts and what it says
 * about the others, and that logSkippedOnce writes one line for each reason a file is skipped. The
 * reading cases run in a child process first, and the test process repeats them only once the
 * child has got through them all, so a read that blocks never starts here.
 */
#include "Util/UserDocuments.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace userdocs = marivolute::userdocs;

TEST (UserDocuments, OnlyRegularFilesWithinTheLimitAreRead)
{
    testsupport::ScopedUserFolders folders;
    const auto dir = folders.tmp().getChildFile ("docs");
    ASSERT_TRUE (dir.createDirectory());
    auto at = [&] (const char* name) { return dir.getChildFile (name); };
    auto path = [&] (const char* name) { return at (name).getFullPathName().toStdString(); };

    ASSERT_TRUE (at ("small.json").replaceWithText ("{\"a\": 1}"));
    ASSERT_TRUE (at ("limit.json").replaceWithText (juce::String::repeatedString ("x", 64)));
    ASSERT_TRUE (at ("over.json").replaceWithText (juce::String::repeatedString ("x", 65)));
    // The two flags make JUCE write UTF-16 with a byte order mark, so the read has to decode the
    // text and not just copy its bytes.
    ASSERT_TRUE (at ("utf16.json").replaceWithText ("{\"n\": \"\xc3\xa9\"}", true, true));
    ASSERT_TRUE (at ("folder.json").createDirectory());
    ASSERT_EQ (::mkfifo (path ("fifo.json").c_str(), 0600), 0);
    ASSERT_EQ (::symlink ("/dev/zero", path ("zero.json").c_str()), 0);
    ASSERT_EQ (::symlink (path ("small.json").c_str(), path ("link.json").c_str()), 0);
    ASSERT_EQ (::symlink (path ("fifo.json").c_str(), path ("fifolink.json").c_str()), 0);

    struct Case { const char* name; const char* problem; };
    // An empty problem means the file is accepted. The limit is inclusive: 64 bytes pass, 65 do
    // not. A link is judged by what it points to.
    const Case cases[] = {
        { "small.json", "" },
        { "limit.json", "" },
        { "link.json", "" },
        { "utf16.json", "" },
        { "over.json", "65 bytes, more than the 64 a document may hold" },
        { "missing.json", "missing" },
        { "folder.json", "not a regular file" },
        { "fifo.json", "not a regular file" },
        { "fifolink.json", "not a regular file" },
        { "zero.json", "not a regular file" },
    };

    // In a child: a FIFO that was opened would block for ever.
    const auto outcome = testsupport::runInChildProcess ([&]
    {
        for (const auto& c : cases)
            if (userdocs::readText (at (c.name), 64).problem != c.problem)
                return false;
        return true;
    });
    ASSERT_TRUE (outcome.passed) << outcome.detail;

    for (const auto& c : cases)
    {
        const auto read = userdocs::readText (at (c.name), 64);
        EXPECT_EQ (read.problem, c.problem) << c.name;
        // Accepted text must equal what JUCE itself loads; a refused file must yield no text at
        // all.
        if (read.ok())
            EXPECT_EQ (read.text, at (c.name).loadFileAsString()) << c.name;
        else
            EXPECT_TRUE (read.text.isEmpty()) << c.name;
    }
}

TEST (UserDocuments, EachSkippedFileIsLoggedOncePerReason)
{
    testsupport::ScopedUserFolders folders;
    const auto file = folders.tmp().getChildFile ("skipped.json");
    testsupport::LogCapture log;

    // Four calls with two different reasons: the repeats of the first add nothing, so two lines
    // are expected.
    for (int i = 0; i < 3; ++i)
        userdocs::logSkippedOnce ("Reader", file, "not a regular file");
    userdocs::logSkippedOnce ("Reader", file, "not a JSON object");

    const auto lines = log.linesContaining (file.getFullPathName());
    ASSERT_EQ (lines.size(), 2);
    EXPECT_EQ (lines[0], "Reader: " + file.getFullPathName() + " -> skipped (not a regular file)");
    EXPECT_EQ (lines[1], "Reader: " + file.getFullPathName() + " -> skipped (not a JSON object)");
}
