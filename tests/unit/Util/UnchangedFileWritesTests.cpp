/*
 * Drives writeTextFileAtomicallyIfChanged against a file in a temporary folder and looks at its
 * result, the number of atomic writes and the bytes left on disk. The first test runs a table of
 * steps over one target, so a step starts from what the previous one left. The second makes writes
 * fail, by an injected fault and by a folder in the target's place, then removes the obstacle and
 * expects the next call to write.
 */
#include "Util/UnchangedFileWrites.h"
#include "AtomicWriteCounter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <functional>

using marivolute::writeTextFileAtomicallyIfChanged;

namespace
{
class UnchangedFileWrites : public ::testing::Test
{
protected:
    // Declared first because members are initialised in this order: folder needs folders, and
    // target needs folder.
    testsupport::ScopedUserFolders folders;
    juce::File folder = folders.root().getChildFile ("index");
    juce::File target = folder.getChildFile ("list.json");

    void SetUp() override { ASSERT_TRUE (folder.createDirectory().wasOk()); }

    // Reads the file itself, so the check does not rest on what the writer reports. A missing file
    // gives empty text.
    juce::String bytesOnDisk() const
    {
        juce::MemoryBlock data;
        target.loadFileAsData (data);
        return data.toString();
    }
};
} // namespace

TEST_F (UnchangedFileWrites, WritesOnlyWhatTheFileDoesNotHoldAlready)
{
    struct Step
    {
        const char* name;
        std::function<void (const juce::File&)> meanwhile;
        juce::String text;
        int writes;
    };
    const auto none = [] (const juce::File&) {};
    // Row order matters. "edited elsewhere" swaps in another text of the same 19 bytes, so neither
    // the size nor the text last written shows that a write is due.
    const Step steps[] {
        { "missing file", none, "{\"cores\":[\"a\",\"b\"]}", 1 },
        { "same text", none, "{\"cores\":[\"a\",\"b\"]}", 0 },
        { "same text again", none, "{\"cores\":[\"a\",\"b\"]}", 0 },
        { "other text", none, "{\"cores\":[\"b\",\"a\"]}", 1 },
        { "edited elsewhere, same size", [] (const juce::File& f) { f.replaceWithText ("{\"cores\":[\"x\",\"y\"]}", false, false, nullptr); },
          "{\"cores\":[\"b\",\"a\"]}", 1 },
        { "deleted elsewhere", [] (const juce::File& f) { f.deleteFile(); }, "{\"cores\":[\"b\",\"a\"]}", 1 },
        { "replaced elsewhere by the same text", [] (const juce::File& f) { f.replaceWithText ("{\"cores\":[\"b\",\"a\"]}", false, false, nullptr); },
          "{\"cores\":[\"b\",\"a\"]}", 0 },
        { "touched elsewhere", [] (const juce::File& f) { f.setLastModificationTime (juce::Time (2001, 1, 1, 0, 0)); },
          "{\"cores\":[\"b\",\"a\"]}", 0 },
        { "non-ASCII text", none, juce::String::fromUTF8 ("{\"name\":\"Ch\xc5\x93ur\"}"), 1 },
        { "non-ASCII text again", none, juce::String::fromUTF8 ("{\"name\":\"Ch\xc5\x93ur\"}"), 0 },
    };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.name);
        s.meanwhile (target);
        // Made anew after the outside change, so the count covers the call below alone.
        AtomicWriteCounter counter;
        EXPECT_TRUE (writeTextFileAtomicallyIfChanged (target, s.text));
        EXPECT_EQ (counter.of ("list"), s.writes);
        EXPECT_EQ (bytesOnDisk(), s.text);
    }
}

TEST_F (UnchangedFileWrites, AFailedWriteIsTriedAgainNextTime)
{
    ASSERT_TRUE (writeTextFileAtomicallyIfChanged (target, "old"));

    // A medium that takes nothing: the target keeps the old text, and the
    // new text must not be taken for written.
    marivolute::atomicfile::setWriteFaultForTesting ([] (const juce::File&, size_t) { return size_t (0); });
    // EXPECT, not ASSERT: returning here would leave the fault set for later tests.
    EXPECT_FALSE (writeTextFileAtomicallyIfChanged (target, "new"));
    marivolute::atomicfile::setWriteFaultForTesting ({});
    EXPECT_EQ (bytesOnDisk(), "old");

    AtomicWriteCounter counter;
    EXPECT_TRUE (writeTextFileAtomicallyIfChanged (target, "new"));
    EXPECT_EQ (counter.of ("list"), 1);
    EXPECT_EQ (bytesOnDisk(), "new");

    // A folder standing in the target's place fails, every time.
    const auto blocked = folder.getChildFile ("blocked.json");
    ASSERT_TRUE (blocked.createDirectory().wasOk());
    EXPECT_FALSE (writeTextFileAtomicallyIfChanged (blocked, "x"));
    // Would return true if the first attempt had recorded "x" as written.
    EXPECT_FALSE (writeTextFileAtomicallyIfChanged (blocked, "x"));
    ASSERT_TRUE (blocked.deleteRecursively());
    EXPECT_TRUE (writeTextFileAtomicallyIfChanged (blocked, "x"));
    EXPECT_EQ (blocked.loadFileAsString(), "x");
}
