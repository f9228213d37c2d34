/*
 * Runs the engine library against a temporary folder that holds one JSON document per engine and
 * an index, engines.json. A test creates engines through a manager or writes raw files itself,
 * then checks the records in memory, the files, or what a second manager on the same folder loads.
 * The second manager plays the part of another process, which is how stale writes, locks and
 * refreshes are provoked. The factory engines fill the first five places of the engines list, so
 * user engines start at index 5.
 */
#include "Engines/CustomEngineManager.h"
#include "LargeLibraryFixture.h"
#include "TestSupport.h"
#include "UI/WindowTestKit.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
class EngineLibrary : public ::testing::Test
{
protected:
    testsupport::ScopedUserFolders folders;
    // Built from folders, so it must stay declared after it: members are initialised in order of
    // declaration.
    juce::File folder = folders.root().getChildFile ("Engines");

    // A Uuid turns into 32 lower-case hex digits without dashes, so this can only name files
    // spelled that way.
    juce::File docFile (const juce::Uuid& id) const { return folder.getChildFile (id.toString() + ".json"); }
    juce::File indexFile() const { return folder.getChildFile ("engines.json"); }

    // Eight padded digits plus 24 fixed ones make a full id: 1 gives 00000001aaaabbbb and so on.
    // Since the number leads, file-name order is the order of n.
    static juce::String idText (int n)
    {
        return juce::String::toHexString (n).paddedLeft ('0', 8) + "aaaabbbbccccddddeeeeffff";
    }

    // Writes the text directly instead of through a manager, so the file name, the id inside and
    // the version can disagree. The name is not escaped and must not contain quotes or
    // backslashes.
    void writeDoc (const juce::String& fileStem, const juce::String& idInDoc, const juce::String& name, int version = 2) const
    {
        folder.createDirectory();
        folder.getChildFile (fileStem + ".json")
            .replaceWithText ("{\"version\": " + juce::String (version) + ", \"id\": \"" + idInDoc + "\", \"name\": \"" + name + "\"}");
    }

    // Gives each entry the name x, so a test that sees a real name knows it came from the document
    // and not from the index. Repeated and malformed ids are written as given.
    void writeIndex (const juce::StringArray& ids) const
    {
        folder.createDirectory();
        juce::String entries;
        for (const auto& id : ids)
            entries << (entries.isEmpty() ? "" : ",") << "{\"id\": \"" << id << "\", \"name\": \"x\"}";
        indexFile().replaceWithText ("{\"version\": 1, \"engines\": [" + entries + "]}");
    }

    // Leaves out the five factory engines and keeps the library's order, which many tests depend
    // on.
    static std::vector<juce::String> userNames (const CustomEngineManager& m)
    {
        std::vector<juce::String> names;
        for (size_t i = 5; i < m.engines.size(); ++i)
            names.push_back (m.engines[i].name);
        return names;
    }

    juce::String lockPathFor (const juce::Uuid& id) const
    {
        return folder.getFullPathName() + "/.locks/" + id.toString() + ".lock";
    }
};

// Counts change notifications; it has to be removed from the manager before it goes out of scope.
struct CountingListener : CustomEngineManager::Listener
{
    int calls = 0;
    void engineLibraryChanged() override { ++calls; }
};
} // namespace

TEST_F (EngineLibrary, EmptyFolderHoldsTheFactoryEnginesOnly)
{
    CustomEngineManager m (folder.getFullPathName());
    ASSERT_EQ (m.engines.size(), 5u);
    for (int i = 0; i < 5; ++i)
    {
        // The lookup returns the address of the element in the list, not of a copy.
        EXPECT_EQ (m.getFactoryEngine (i), &m.engines[(size_t) i]);
        EXPECT_EQ (m.engines[(size_t) i].factoryIndex, i);
    }
    EXPECT_EQ (m.getFactoryEngine (5), nullptr);
    EXPECT_EQ (m.getFactoryEngine (-1), nullptr);
    // Opening a library writes no index; the file appears only once an engine is written.
    EXPECT_FALSE (indexFile().exists());

    // The factory ids are fixed and count from 1, so this one is at index 0. Saving and deleting
    // must refuse it.
    const auto green = juce::Uuid ("00000000000000000000000000000001");
    EXPECT_EQ (m.indexOfEngine (green), 0);
    EXPECT_FALSE (m.saveEngine (green));
    EXPECT_FALSE (m.deleteEngine (green));
    // A default-constructed Uuid is random, so no engine has it.
    EXPECT_EQ (m.indexOfEngine (juce::Uuid()), -1);
}

TEST_F (EngineLibrary, DefaultFolderIsUnderTheUserLibrary)
{
    // An empty path selects the default folder, which is created if it is not there.
    CustomEngineManager m ({});
    EXPECT_EQ (m.getEnginesFolder().getFullPathName(),
               folders.configHome().getFullPathName() + "/Dorvan DSP/Marivolute/Engines");
    EXPECT_TRUE (m.getEnginesFolder().isDirectory());
}

TEST_F (EngineLibrary, CreateSaveReloadRoundTrip)
{
    CountingListener listener;
    CustomEngineManager m (folder.getFullPathName());
    m.addListener (&listener);

    // An empty name becomes New Engine. By the time the call returns, the document and the index
    // are written and the listeners have been told once.
    const auto id = m.createEngine ({});
    ASSERT_FALSE (id.isNull());
    EXPECT_EQ (listener.calls, 1);
    EXPECT_TRUE (docFile (id).existsAsFile());
    EXPECT_EQ (m.engines.size(), 6u);

    const auto index = juce::JSON::parse (indexFile());
    EXPECT_EQ ((int) index["version"], 1);
    ASSERT_EQ (index["engines"].size(), 1);
    EXPECT_EQ (index["engines"][0]["id"].toString(), id.toString());
    EXPECT_EQ (index["engines"][0]["name"].toString(), "New Engine");

    // Edits go straight into the library's own record and reach the disk only with saveEngine.
    auto* rec = m.findEngine (id);
    ASSERT_NE (rec, nullptr);
    rec->name = "Tidal";
    rec->hqCore = 14;
    rec->hqTuning->set (EngineInternals::compressorRatio, 7.5f);
    rec->defaultPreset.hasDefaults = true;
    rec->defaultPreset.rate = 3.25f;
    EXPECT_TRUE (m.saveEngine (id));
    EXPECT_EQ (listener.calls, 1); // saving does not notify
    // Saving also renews the name kept in the index, so the two files do not drift apart.
    EXPECT_EQ (juce::JSON::parse (indexFile())["engines"][0]["name"].toString(), "Tidal");

    // A second manager on the same folder can know the changes only from the files.
    CustomEngineManager other (folder.getFullPathName());
    auto* loaded = other.findEngine (id);
    ASSERT_NE (loaded, nullptr);
    EXPECT_EQ (loaded->name, "Tidal");
    EXPECT_EQ (loaded->hqCore, 14);
    EXPECT_FLOAT_EQ (loaded->hqTuning->get (EngineInternals::compressorRatio), 7.5f);
    EXPECT_TRUE (loaded->defaultPreset.hasDefaults);
    EXPECT_FLOAT_EQ (loaded->defaultPreset.rate, 3.25f);
    EXPECT_FALSE (loaded->isFactory);

    // No temporary siblings are left behind.
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*"))
        EXPECT_TRUE (f == indexFile() || f == docFile (id)) << f.getFullPathName();

    m.removeListener (&listener);
}

TEST_F (EngineLibrary, IndexAndFolderScanAgreeAndDisagree)
{
    const auto a = idText (1), b = idText (2), c = idText (3), d = idText (4), missing = idText (5);
    writeDoc (a, a, "A");
    writeDoc (b, b, "B");
    writeDoc (c, c, "C");
    writeDoc (d, d, "D");

    // The index lists c, then b twice, then an id without a document.
    writeIndex ({ c, b, b, missing, "not an id" });
    // Listed engines come first, in index order and once each. The unlisted A and D follow in
    // file-name order, and entries without a usable document are dropped.
    EXPECT_EQ (userNames (CustomEngineManager (folder.getFullPathName())),
               (std::vector<juce::String> { "C", "B", "A", "D" }));

    // Without an index (or with a broken one) the folder scan alone decides, by file name.
    indexFile().replaceWithText ("{ broken");
    EXPECT_EQ (userNames (CustomEngineManager (folder.getFullPathName())),
               (std::vector<juce::String> { "A", "B", "C", "D" }));
    indexFile().deleteFile();

    // Documents the scan refuses: upper-case name, id differing from the name,
    // version 3, a name that is not a string, an id that is not 32 digits.
    const auto upper = idText (6).toUpperCase(), mismatch = idText (7), v3 = idText (8), noName = idText (9);
    writeDoc (upper, upper, "Upper");
    // The file is named after 7 but carries the id of 10, so the scan cannot tell which engine it
    // is.
    writeDoc (mismatch, idText (10), "Mismatch");
    writeDoc (v3, v3, "Three", 3);
    folder.getChildFile (noName + ".json").replaceWithText ("{\"version\": 2, \"id\": \"" + noName + "\", \"name\": 5}");
    writeDoc ("1234", "1234", "Short");
    // There is no index at this point, so only the scan decides, and none of the five new files
    // may appear.
    EXPECT_EQ (userNames (CustomEngineManager (folder.getFullPathName())),
               (std::vector<juce::String> { "A", "B", "C", "D" }));

    // Listed by the index, the same documents are read regardless.
    writeIndex ({ mismatch, v3 });
    // The index decides what is read first, so a document the scan would refuse gets in when it is
    // listed. The scan then adds those it accepts.
    EXPECT_EQ (userNames (CustomEngineManager (folder.getFullPathName())),
               (std::vector<juce::String> { "Mismatch", "Three", "A", "B", "C", "D" }));

    // Loading never rewrites the index.
    const auto before = indexFile().loadFileAsString();
    CustomEngineManager again (folder.getFullPathName());
    // Covers both ways of loading, construction and a later reload.
    again.reload();
    EXPECT_EQ (indexFile().loadFileAsString(), before);
}

TEST_F (EngineLibrary, HostileFilesAreSkippedWithoutCrashing)
{
    const auto good = idText (1), deep = idText (2), array = idText (3), factory = juce::String ("00000000000000000000000000000003");
    // The one usable document, which must load despite its neighbours.
    writeDoc (good, good, "Good");
    // 300000 open brackets would nest a recursive parser that many levels deep and exhaust the
    // stack, so such text has to be turned away early.
    folder.getChildFile (deep + ".json").replaceWithText (juce::String::repeatedString ("[", 300000));
    folder.getChildFile (array + ".json").replaceWithText ("[1, 2, 3]");
    writeDoc (factory, factory, "Fake Red"); // a document may not replace a factory engine
    writeIndex ({ deep, array, factory, good });

    CustomEngineManager m (folder.getFullPathName());
    EXPECT_EQ (userNames (m), (std::vector<juce::String> { "Good" }));
    // The id ending in 3 belongs to the factory engine at index 2, which keeps its own name.
    EXPECT_EQ (m.engines[2].name, "Red");

    // Writing the index leaves out what it cannot read and the factory id.
    EXPECT_TRUE (m.saveEngine (juce::Uuid (good)));
    const auto index = juce::JSON::parse (indexFile());
    ASSERT_EQ (index["engines"].size(), 1);
    EXPECT_EQ (index["engines"][0]["id"].toString(), good);
}

TEST_F (EngineLibrary, SaveRefusedWhenTheDocumentChangedOnDisk)
{
    // Both managers start from the same text. A save or delete goes through only while the file
    // still holds what that manager last read or wrote.
    CustomEngineManager mine (folder.getFullPathName());
    const auto id = mine.createEngine ("Shared");
    ASSERT_FALSE (id.isNull());

    // Another instance loads and saves the same engine.
    CustomEngineManager theirs (folder.getFullPathName());
    theirs.findEngine (id)->description = "their edit";
    ASSERT_TRUE (theirs.saveEngine (id));
    const auto theirText = docFile (id).loadFileAsString();

    mine.findEngine (id)->description = "my edit";
    // The other manager's save has made this one's knowledge out of date. Writing now would wipe
    // out their edit without a word, so the call fails and the file stays as it is.
    EXPECT_FALSE (mine.saveEngine (id));
    EXPECT_EQ (docFile (id).loadFileAsString(), theirText);
    EXPECT_FALSE (mine.deleteEngine (id));
    EXPECT_TRUE (docFile (id).existsAsFile());

    // After a reload this instance knows the new text and may write again.
    mine.reload();
    // Reloading also replaces the unsaved text in memory, so the edit has to be made again before
    // it can be saved.
    EXPECT_EQ (mine.findEngine (id)->description, "their edit");
    mine.findEngine (id)->description = "my edit";
    EXPECT_TRUE (mine.saveEngine (id));
    CustomEngineManager check (folder.getFullPathName());
    EXPECT_EQ (check.findEngine (id)->description, "my edit");
}

TEST_F (EngineLibrary, DeleteRefusedWhenTheDocumentWasRemoved)
{
    CustomEngineManager m (folder.getFullPathName());
    const auto id = m.createEngine ("Gone");
    // Removes the file behind the manager's back, as another process would.
    ASSERT_TRUE (docFile (id).deleteFile());

    EXPECT_FALSE (m.deleteEngine (id));
    // A refused delete leaves the record in memory; it goes only when the folder is read again.
    EXPECT_NE (m.findEngine (id), nullptr);
    EXPECT_FALSE (m.saveEngine (id));
    EXPECT_FALSE (docFile (id).exists()); // a refused save does not recreate it

    m.reload();
    EXPECT_EQ (m.findEngine (id), nullptr);
}

TEST_F (EngineLibrary, LockHeldElsewhereRefusesSaveAndDelete)
{
    CustomEngineManager m (folder.getFullPathName());
    const auto id = m.createEngine ("Locked");
    const auto textBefore = docFile (id).loadFileAsString();

    {
        // Holds the engine's lock until the end of this block, standing in for another process in
        // the middle of a write. The file name must match the one the manager uses, or the two
        // would not meet.
        marivolute::platform::ExclusiveLockFile other { juce::File (lockPathFor (id)) };
        ASSERT_TRUE (other.isLocked());

        m.findEngine (id)->name = "Changed";
        EXPECT_FALSE (m.saveEngine (id));
        EXPECT_FALSE (m.deleteEngine (id));
        // A refused save must not have touched the file, not even in part.
        EXPECT_EQ (docFile (id).loadFileAsString(), textBefore);
        EXPECT_NE (m.findEngine (id), nullptr);
        // Asks for the same lock directly: null is the answer while somebody else holds it.
        EXPECT_EQ (CustomEngineManager::openExclusiveLockFile (docFile (id)), nullptr);
    }

    // Released: both work, and the lock file stays behind.
    EXPECT_TRUE (m.saveEngine (id));
    EXPECT_TRUE (m.deleteEngine (id));
    EXPECT_TRUE (juce::File (lockPathFor (id)).existsAsFile());
}

TEST_F (EngineLibrary, CreateRefusesAnExistingDocument)
{
    CustomEngineManager m (folder.getFullPathName());
    CustomEngineDefinition record;
    record.name = "Clash";
    // Puts a document in the place the new record would take, since a record gets its id when it
    // is constructed.
    writeDoc (record.id.toString(), record.id.toString(), "Already here");

    // With true as the second argument the call is meant for a new engine only, so an existing
    // file makes it fail rather than be replaced.
    EXPECT_FALSE (m.writeEngineFile (record, true));
    EXPECT_TRUE (docFile (record.id).loadFileAsString().contains ("Already here"));

    // A factory engine is refused even though no file stands in its way.
    auto factory = marivolute::makeFactoryEngine (1);
    EXPECT_FALSE (m.writeEngineFile (factory, true));
}

TEST_F (EngineLibrary, DeleteKeepsTheOrderOfTheOthers)
{
    CountingListener listener;
    CustomEngineManager m (folder.getFullPathName());
    std::vector<juce::Uuid> ids;
    for (const char* name : { "One", "Two", "Three", "Four", "Five" })
        ids.push_back (m.createEngine (name));
    // Added only after the five engines are made, so the count below covers the delete alone.
    m.addListener (&listener);

    EXPECT_TRUE (m.deleteEngine (ids[2]));
    EXPECT_EQ (listener.calls, 1);
    EXPECT_FALSE (docFile (ids[2]).exists());
    EXPECT_EQ (userNames (m), (std::vector<juce::String> { "One", "Two", "Four", "Five" }));
    // The ids are random, so file-name order would be arbitrary. That a fresh manager sees the
    // same order shows it comes from the index.
    EXPECT_EQ (userNames (CustomEngineManager (folder.getFullPathName())),
               (std::vector<juce::String> { "One", "Two", "Four", "Five" }));
    EXPECT_EQ (juce::JSON::parse (indexFile())["engines"].size(), 4);
    m.removeListener (&listener);
}

TEST_F (EngineLibrary, AFailedSaveKeepsTheLibraryState)
{
    CustomEngineManager m (folder.getFullPathName());
    const auto id = m.createEngine ("Keep");
    // Kept so that exactly the same text can be put back later.
    const auto onDisk = docFile (id).loadFileAsString();

    // Make the document path unreplaceable: it becomes a folder, so the
    // change check refuses, and the earlier text remains the reference.
    m.findEngine (id)->name = "Renamed";
    ASSERT_TRUE (docFile (id).deleteFile());
    // Creating a file inside the path makes the path itself a folder, which can be neither read as
    // a document nor replaced by one.
    ASSERT_TRUE (docFile (id).getChildFile ("x").create().wasOk());
    EXPECT_FALSE (m.saveEngine (id));

    ASSERT_TRUE (docFile (id).deleteRecursively());
    // The line ending is given because replaceWithText would otherwise write CR LF, and the file
    // would no longer match the text the manager remembers.
    ASSERT_TRUE (docFile (id).replaceWithText (onDisk, false, false, "\n"));
    EXPECT_TRUE (m.saveEngine (id)); // the unchanged text is still recognised
}

TEST_F (EngineLibrary, UnusableDocumentsAreSkippedOnceEachAndTheOthersLoad)
{
    const auto good = idText (1), fifo = idText (2), zero = idText (3), huge = idText (4), broken = idText (5);
    writeDoc (good, good, "Good");
    // Opening a FIFO for reading waits until somebody opens it for writing, so the file type must
    // be known before an ordinary open.
    ASSERT_EQ (::mkfifo (docFile (juce::Uuid (fifo)).getFullPathName().toRawUTF8(), 0600), 0);
    // /dev/zero never reaches an end and reports no useful size, so a size limit checked
    // beforehand would not stop the read.
    ASSERT_EQ (::symlink ("/dev/zero", docFile (juce::Uuid (zero)).getFullPathName().toRawUTF8()), 0);
    // The filler alone is 2 MiB, twice the 1048576 allowed. The text is otherwise a valid
    // document, so only its size can be the reason to skip it.
    ASSERT_TRUE (docFile (juce::Uuid (huge)).replaceWithText ("{\"version\": 2, \"id\": \"" + huge + "\", \"name\": \"Huge\", \"description\": \""
                                                              + juce::String::repeatedString ("x", 2 * 1024 * 1024) + "\"}"));
    ASSERT_TRUE (docFile (juce::Uuid (broken)).replaceWithText ("{\"version\": 2, \"id\""));
    writeIndex ({ good, fifo, zero, huge, broken });

    // In a child first: before, the FIFO blocked the load for ever and the
    // link to /dev/zero read until memory ran out.
    const auto outcome = testsupport::runInChildProcess ([this]
    {
        return userNames (CustomEngineManager (folder.getFullPathName())) == std::vector<juce::String> { "Good" };
    });
    // Stops the test if the child failed, so the same loads are not tried in this process.
    ASSERT_TRUE (outcome.passed) << outcome.detail;

    // Starts after the child has run, so only loads made in this process are captured.
    testsupport::LogCapture log;
    // Three managers load the folder in turn, yet each unusable file may be logged once in total.
    // What has been reported must therefore be remembered beyond the life of one manager.
    for (int load = 0; load < 3; ++load)
        EXPECT_EQ (userNames (CustomEngineManager (folder.getFullPathName())), std::vector<juce::String> { "Good" });

    const std::pair<juce::String, juce::String> expected[] = {
        { fifo, "not a regular file" },
        { zero, "not a regular file" },
        { huge, "more than the 1048576 a document may hold" },
        { broken, "not a JSON object" },
    };
    for (const auto& [id, reason] : expected)
    {
        // Looks for the full path, so a line about one document is not counted for another.
        const auto lines = log.linesContaining (docFile (juce::Uuid (id)).getFullPathName());
        ASSERT_EQ (lines.size(), 1) << id << "\n" << lines.joinIntoString ("\n");
        EXPECT_TRUE (lines[0].contains (reason)) << lines[0];
    }
    EXPECT_TRUE (log.linesContaining (docFile (juce::Uuid (good)).getFullPathName()).isEmpty());
}

TEST_F (EngineLibrary, ControlCharactersInNamesAreWrittenAsStandardJson)
{
    const juce::String name = juce::String ("Bell") + juce::String::charToString (7) + " Tab\t Esc" + juce::String::charToString (27) + " Slash\\a";
    CustomEngineManager m (folder.getFullPathName());
    const auto id = m.createEngine (name);
    ASSERT_FALSE (id.isNull());

    for (const auto& file : { docFile (id), indexFile() })
    {
        const auto text = file.loadFileAsString();
        // The doubled backslashes belong to the C++ literal; the file itself holds a single one
        // before u0007 and two before the final a.
        EXPECT_TRUE (text.contains ("Bell\\u0007 Tab\\t Esc\\u001b Slash\\\\a")) << text;
        EXPECT_FALSE (text.contains ("\r")) << file.getFileName();
    }
    CustomEngineManager again (folder.getFullPathName());
    const auto* loaded = again.findEngine (id);
    ASSERT_NE (loaded, nullptr);
    EXPECT_EQ (loaded->name, name);
}

TEST_F (EngineLibrary, AnotherProcessesChangesAreTakenInAtTheNextLook)
{
    CustomEngineManager mine (folder.getFullPathName());
    const auto kept = mine.createEngine ("Kept");
    const auto edited = mine.createEngine ("Edited");
    // A revision stands for the state of one document as this library knows it: 0 means unknown,
    // and a different number means the text was read anew.
    const auto revision = mine.getRevision (edited);
    EXPECT_NE (revision, 0);
    EXPECT_FALSE (mine.refreshFromDisk()); // its own writes are no news

    CountingListener listener;
    mine.addListener (&listener);

    // Another process adds one, edits one and removes one.
    CustomEngineManager theirs (folder.getFullPathName());
    const auto added = theirs.createEngine ("Added");
    theirs.findEngine (edited)->description = "their edit";
    ASSERT_TRUE (theirs.saveEngine (edited));
    // By now the other library has added two engines and edited one.
    const auto removed = theirs.createEngine ("Removed");

    EXPECT_TRUE (mine.refreshFromDisk());
    // The listeners hear once per look, however many documents changed.
    EXPECT_EQ (listener.calls, 1);
    // New documents come after the known ones, in file-name order.
    auto names = userNames (mine);
    ASSERT_EQ (names.size(), 4u);
    // The two new ids are random, so their file-name order differs from run to run. Sorting just
    // these two by name keeps the check stable, while the known engines must still stand first in
    // their old order.
    std::sort (names.begin() + 2, names.end());
    EXPECT_EQ (names, (std::vector<juce::String> { "Kept", "Edited", "Added", "Removed" }));
    EXPECT_EQ (mine.findEngine (edited)->description, "their edit");
    // The edited document has a new revision, by which a holder of the old number can tell that
    // its copy is out of date.
    EXPECT_NE (mine.getRevision (edited), revision);
    const auto keptRevision = mine.getRevision (kept);

    // The delete is a second round of changes, so it needs a second look and brings the second
    // notification.
    ASSERT_TRUE (theirs.deleteEngine (removed));
    EXPECT_TRUE (mine.refreshFromDisk());
    EXPECT_EQ (mine.findEngine (removed), nullptr);
    EXPECT_EQ (mine.getRevision (removed), 0);
    EXPECT_EQ (mine.getRevision (kept), keptRevision); // untouched documents are not read again
    EXPECT_NE (mine.findEngine (added), nullptr);

    // Nothing changed since: the look is one stat and no news.
    EXPECT_FALSE (mine.refreshFromDisk());
    EXPECT_EQ (listener.calls, 2);

    // Having taken in their text, this library may write the engine again.
    mine.findEngine (edited)->description = "my edit";
    EXPECT_TRUE (mine.saveEngine (edited));
    mine.removeListener (&listener);
}

TEST_F (EngineLibrary, TheProcessSharesOneLibraryPerFolder)
{
    auto first = CustomEngineManager::getShared();
    auto second = CustomEngineManager::getShared();
    // Both calls must return the same object, so an edit made through one holder is seen by the
    // other.
    ASSERT_EQ (first.get(), second.get());
    EXPECT_EQ (first->getEnginesFolder().getFullPathName(),
               folders.configHome().getFullPathName() + "/Dorvan DSP/Marivolute/Engines");

    // Listens on one handle while the other does the work, and keeps the two kinds of notice
    // apart: a create counts as a change, a save as saved.
    struct SavedListener : CustomEngineManager::Listener
    {
        std::vector<juce::Uuid> saved;
        int changes = 0;
        void engineLibraryChanged() override { ++changes; }
        void engineSaved (const juce::Uuid& id) override { saved.push_back (id); }
    } heard;
    second->addListener (&heard);
    const auto id = first->createEngine ("Shared");
    ASSERT_TRUE (first->saveEngine (id));
    EXPECT_EQ (heard.changes, 1);
    // Only the explicit save is reported here; creating the engine wrote its document without this
    // notice.
    EXPECT_EQ (heard.saved, std::vector<juce::Uuid> { id });
    second->removeListener (&heard);

    // Gone with its last holder; the next one reads the folder afresh.
    first.reset();
    second.reset();
    auto again = CustomEngineManager::getShared();
    EXPECT_NE (again->findEngine (id), nullptr);
}

TEST_F (EngineLibrary, ALargeSharedLibraryArrivesFromAWorkerWithWhatChangedMeanwhile)
{
    // Fifty above the number read at once, so the load is handed to a worker. Tied to the
    // constant, the test keeps its meaning if that number changes.
    constexpr int documents = CustomEngineManager::documentsReadAtOnce + 50;
    ASSERT_TRUE (testsupport::writeLargeLibrary ({ documents, 0, 0, 0 }));
    // The shared library is held only for this statement, so the call below starts a new one with
    // a load of its own.
    const auto onDisk = CustomEngineManager::listEngineIds (CustomEngineManager::getShared()->getEnginesFolder());
    ASSERT_EQ (onDisk.size(), (size_t) documents);

    auto library = CustomEngineManager::getShared();
    // If the load were already finished, the rest of the test would not exercise the overlap, so
    // it stops here.
    ASSERT_TRUE (library->isLoading());
    struct Heard : CustomEngineManager::Listener
    {
        int changes = 0;
        void engineLibraryChanged() override { ++changes; }
    } heard;
    library->addListener (&heard);

    // Meanwhile: an engine asked for by id is read alone, one is made and
    // the one read alone is deleted again.
    const auto wanted = onDisk[(size_t) documents / 2];
    // Works while the load is still running, because the lookup reads just the one document asked
    // for.
    ASSERT_NE (library->findEngine (wanted), nullptr);
    ASSERT_NE (library->findEngine (onDisk.front()), nullptr);
    EXPECT_TRUE (library->deleteEngine (onDisk.front()));
    const auto made = library->createEngine ("Made meanwhile");
    ASSERT_FALSE (made.isNull());
    // Clears what the delete and the create reported, so that only the arrival of the worker's
    // result is counted.
    heard.changes = 0;

    // The wait has to keep the message loop going, since the worker's result is taken in on this
    // thread. It gives up at the limit instead of hanging.
    ASSERT_TRUE (uitest::pumpUntil ([&library] { return ! library->isLoading(); }, 20000));
    library->removeListener (&heard);

    EXPECT_EQ (heard.changes, 1);
    // One engine was deleted and one was made, so the count equals the number of documents
    // written, plus the five factory engines.
    EXPECT_EQ (library->engines.size(), 5u + (size_t) documents);
    EXPECT_EQ (library->findEngine (onDisk.front()), nullptr) << "a delete made during the read stands";
    EXPECT_NE (library->findEngine (made), nullptr);
    EXPECT_NE (library->findEngine (wanted), nullptr);
    // This engine was read twice, once alone and once by the worker, and must still appear only
    // once in the list.
    EXPECT_EQ (std::count_if (library->engines.begin(), library->engines.end(),
                              [&wanted] (const CustomEngineDefinition& e) { return e.id == wanted; }), 1);
}
