/*
 * Exercises the text writer against success, media that run out of room, a kernel file size limit,
 * folders in the way and real small volumes. The pattern is mostly the same: write "original",
 * make the next write fail, then check that the old text is intact and that no temporary stays
 * beside it. Simulated failures go through a process-wide write hook, which receives the file and
 * the byte count on offer and returns how many bytes to accept, so it must be cleared before any
 * write that should succeed.
 */
#include "Util/AtomicFiles.h"
#include "SmallVolumes.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <csignal>
#include <functional>
#include <sys/resource.h>

using marivolute::writeTextFileAtomically;

namespace
{
class AtomicFile : public ::testing::Test
{
protected:
    testsupport::ScopedUserFolders folders;
    // Initialised from folders, so it has to be declared after it.
    juce::File folder = folders.root().getChildFile ("docs");

    void SetUp() override { ASSERT_TRUE (folder.createDirectory().wasOk()); }
    // The hook outlives the fixture object, and a failed ASSERT leaves a test early, so it is
    // cleared here too.
    void TearDown() override { marivolute::atomicfile::setWriteFaultForTesting ({}); }

    int numFilesIn (const juce::File& f) const { return f.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no).size(); }
};

const juce::String bigText = juce::String::repeatedString ("0123456789", 20000); // 200 kB: several write chunks
} // namespace

TEST_F (AtomicFile, WritesUtf8WithoutByteOrderMarkAndReplacesWhole)
{
    const auto target = folder.getChildFile ("doc.json");
    const auto text = juce::String::fromUTF8 ("{\"name\": \"Guitar \xf0\x9f\x8e\xb8 chorus\"}\n");

    ASSERT_TRUE (writeTextFileAtomically (target, bigText));
    ASSERT_TRUE (writeTextFileAtomically (target, text));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (target.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), text);
    EXPECT_EQ (bytes.getSize(), text.getNumBytesAsUTF8()); // no BOM, no "\r" added, nothing left of the longer text
    EXPECT_EQ (numFilesIn (folder), 1);                    // no temporary file left behind
}

TEST_F (AtomicFile, AFailedWriteLeavesTheOldFileAndNoTemporary)
{
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
    };

    const Case cases[] {
        { "the medium takes nothing", [] { marivolute::atomicfile::setWriteFaultForTesting ([] (const juce::File&, size_t) { return size_t (0); }); } },
        { "the medium fills part-way", [] {
              auto taken = std::make_shared<size_t> (0);
              // Accepts 70000 bytes in all and nothing after that. Two offers of 50000 would get
              // 50000 and then 20000, and a third would get 0. The count sits behind a shared_ptr
              // so that copies of the function share one total.
              marivolute::atomicfile::setWriteFaultForTesting ([taken] (const juce::File&, size_t n) {
                  const auto room = *taken >= 70000 ? 0 : std::min (n, size_t (70000) - *taken);
                  *taken += room;
                  return room;
              });
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto target = folder.getChildFile ("doc.json");
        ASSERT_TRUE (writeTextFileAtomically (target, "original"));

        c.arrange();
        EXPECT_FALSE (writeTextFileAtomically (target, bigText));
        // Cleared before the checks, and above all before the next case, whose "original" has to
        // be written normally.
        marivolute::atomicfile::setWriteFaultForTesting ({});

        EXPECT_EQ (target.loadFileAsString(), "original");
        EXPECT_EQ (numFilesIn (folder), 1);
    }
}

TEST_F (AtomicFile, AFileSizeLimitStopsTheWriteLikeAFullDisk)
{
    const auto target = folder.getChildFile ("doc.json");
    ASSERT_TRUE (writeTextFileAtomically (target, "original"));

    // The kernel's own short write, with no seam involved.
    auto* oldHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit old {};
    getrlimit (RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered, because an unprivileged process could not raise the hard one
    // again. 4096 bytes is enough for "original" but far below the 200000 of bigText.
    small.rlim_cur = 4096;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &small), 0);

    const bool written = writeTextFileAtomically (target, bigText);

    // The limit goes back before the signal handler: in the other order, SIGXFSZ would for a
    // moment have its default action, which ends the process. The checks wait until both are
    // restored, since the limit covers every file this process writes.
    setrlimit (RLIMIT_FSIZE, &old);
    std::signal (SIGXFSZ, oldHandler);

    EXPECT_FALSE (written);
    EXPECT_EQ (target.loadFileAsString(), "original");
    EXPECT_EQ (numFilesIn (folder), 1);
}

TEST_F (AtomicFile, FoldersAreNeverReplacedOrRemoved)
{
    // An empty folder is tried as well as a full one, because a plain delete removes an empty
    // folder but fails on a full one.
    const auto empty = folder.getChildFile ("empty.json");
    ASSERT_TRUE (empty.createDirectory().wasOk());
    const auto full = folder.getChildFile ("full.json");
    ASSERT_TRUE (full.getChildFile ("inner").create().wasOk());

    EXPECT_FALSE (writeTextFileAtomically (empty, "text"));
    EXPECT_FALSE (writeTextFileAtomically (full, "text"));
    EXPECT_FALSE (writeTextFileAtomically (folder.getChildFile ("missing/doc.json"), "text"));

    EXPECT_TRUE (empty.isDirectory());
    EXPECT_TRUE (full.getChildFile ("inner").existsAsFile());
    EXPECT_EQ (numFilesIn (folder), 2);
}

TEST (AtomicFileOnSmallVolumes, FullAndReadOnlyVolumesReportFailureAndKeepTheOldFile)
{
    const auto volumes = testsupport::SmallVolumes::fromEnvironment();
    if (! volumes.available())
        GTEST_SKIP() << "runs under tests/run_on_small_volumes.sh";

    // Full: the old document stays whole when the new one does not fit.
    const auto target = volumes.full.getChildFile ("atomic.json");
    ASSERT_TRUE (writeTextFileAtomically (target, "original"));
    // 16 KiB is left for a text of 200000 bytes, so the new file cannot fit beside the old one.
    volumes.fillLeaving (16 * 1024);
    EXPECT_FALSE (writeTextFileAtomically (target, bigText));
    EXPECT_EQ (target.loadFileAsString(), "original");
    EXPECT_EQ (target.getParentDirectory().findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
    volumes.releaseFill();
    EXPECT_TRUE (writeTextFileAtomically (target, bigText));
    target.deleteFile();

    // Read-only: the prepared file stays as it was.
    const auto readOnly = volumes.readOnly.getChildFile ("present.json");
    const auto before = readOnly.loadFileAsString();
    // A missing file also loads as an empty string, and the comparison below would then prove
    // nothing.
    ASSERT_TRUE (before.isNotEmpty());
    EXPECT_FALSE (writeTextFileAtomically (readOnly, "new"));
    EXPECT_EQ (readOnly.loadFileAsString(), before);
}
