/*
 * Exercises the store of user-made cores, which keeps one JSON file per core, named after its id,
 * beside an index, with lock files in a subfolder. The UserCoreRecipe tests cover the conversions
 * between JSON, entry and lane; the UserCores tests save, scan and delete real files. The thread
 * through them is loadedText, the file text an entry was last read from or saved as: save and
 * delete refuse when the disk no longer matches it, so an entry must come from a load or a
 * successful save before it can replace or remove a file.
 */
#include "Create/Model/UserCoreLibrary.h"
#include "LaneTestKit.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using lanetest::expectSameLane;
using lanetest::keysOf;

namespace
{
// The tests compare these messages as whole strings, so a change of wording in the library must be
// made here too. The separate texts also show which check refused a request: a conflict, a held
// lock or a failed write.
const juce::String changedOnSave = "This core changed or was deleted in another plugin instance. Your edits remain open and unsaved. Keep this window open; reopening would discard them.";
const juce::String busyOnSave = "The core library is busy or could not be written. Your edits remain open and unsaved; keep this window open and try again.";
const juce::String failedWrite = "Could not write the core recipe. Your edits remain open and unsaved; keep this window open and try again.";
const juce::String changedOnDelete = "This core changed or was deleted in another plugin instance. This delete request made no changes; your selection and open edits are unchanged.";
const juce::String busyOnDelete = "The core library is busy or could not be written. This delete request made no changes.";

// Text that is not valid JSON gives a void var, whose properties read as void as well, so a caller
// sees missing values and no exception.
juce::var parse (const juce::String& text)
{
    return juce::JSON::parse (text);
}

// gtest builds a new fixture object for each test, so the folders member is set up and torn down
// around every one. The tests depend on starting with an empty library, since they expect exact
// numbers of recipes and files.
class UserCores : public ::testing::Test
{
protected:
    testsupport::ScopedUserFolders folders;

    juce::File folder() const { return UserCoreLibrary::getFolder(); }
    // Uuid::toString gives 32 lower-case hex digits without dashes. ScansSkipFilesTheyCannotUse
    // shows that other spellings of the same id are not taken as recipe names.
    juce::File fileOf (const UserCoreEntry& e) const { return folder().getChildFile (e.id.toString() + ".json"); }
    // Lock files sit one folder down, so a listing of the library folder that does not recurse
    // leaves them out.
    juce::File lockOf (const UserCoreEntry& e) const { return folder().getChildFile (".locks/" + e.id.toString() + ".lock"); }

    // Returns the entry as the save left it, with loadedText equal to the file, so a test can save
    // or delete it again at once. The check is EXPECT_TRUE because gtest's fatal ASSERT forms
    // cannot be used in a function that returns a value.
    UserCoreEntry stored (uint8_t core, const juce::String& name)
    {
        auto e = UserCoreLibrary::makeRecipeFromFactoryCore (core);
        e.name = name;
        EXPECT_TRUE (UserCoreLibrary::saveUserCore (e).wasOk());
        return e;
    }

    // Gives the ids in the order the index lists them, which the callers compare too. A missing or
    // unreadable index fails the version check and yields an empty list.
    juce::StringArray indexIds() const
    {
        juce::StringArray ids;
        const auto index = parse (folder().getChildFile ("cores.json").loadFileAsString());
        EXPECT_EQ ((int) index["version"], 1);
        if (const auto* cores = index["cores"].getArray())
            for (const auto& id : *cores)
                ids.add (id.toString());
        return ids;
    }
};
} // namespace

//==============================================================================
TEST (UserCoreRecipe, ReadingFallsBackFieldByField)
{
    const auto id = juce::Uuid().toString();
    // ok is the expected return value of readRecipe. Refused cases leave check empty, which is
    // fine as long as it is called for accepted ones only; calling an empty std::function throws.
    struct Case { const char* what; juce::String json; bool ok; std::function<void (const UserCoreEntry&)> check; };
    const std::vector<Case> cases = {
        { "not an object", "[1]", false, {} },
        { "no id", R"({"name":"x"})", false, {} },
        { "null id", R"({"id":"00000000000000000000000000000000"})", false, {} },
        { "minimal", R"({"id":")" + id + R"("})", true,
          [] (const UserCoreEntry& e)
          {
              EXPECT_EQ (e.name, "User Core");
              EXPECT_EQ (e.recipeVersion, 1);
              EXPECT_TRUE (e.factoryDerived);
              EXPECT_EQ (e.baseCore, 0);
              // With no recipe in the JSON the lane is the default one of the base core, here core
              // 0 because base_core is missing too.
              expectSameLane (e.recipe, makeDefaultLane (0, false));
          } },
        { "blank name", R"({"id":")" + id + R"(","name":"   "})", true, [] (const UserCoreEntry& e) { EXPECT_EQ (e.name, "User Core"); } },
        { "name trimmed", R"({"id":")" + id + R"(","name":"  Mine "})", true, [] (const UserCoreEntry& e) { EXPECT_EQ (e.name, "Mine"); } },
        { "description kept", R"({"id":")" + id + R"(","description":" a "})", true, [] (const UserCoreEntry& e) { EXPECT_EQ (e.description, " a "); } },
        { "version 0", R"({"id":")" + id + R"(","recipe_version":0})", true, [] (const UserCoreEntry& e) { EXPECT_EQ (e.recipeVersion, 1); } },
        { "version negative", R"({"id":")" + id + R"(","recipe_version":-4})", true, [] (const UserCoreEntry& e) { EXPECT_EQ (e.recipeVersion, 1); } },
        { "version 6", R"({"id":")" + id + R"(","recipe_version":6})", true, [] (const UserCoreEntry& e) { EXPECT_EQ (e.recipeVersion, 6); } },
        { "factory derived false", R"({"id":")" + id + R"(","factory_derived":false})", true, [] (const UserCoreEntry& e) { EXPECT_FALSE (e.factoryDerived); } },
        { "base core in capitals", R"({"id":")" + id + R"(","base_core":"BBD"})", true,
          [] (const UserCoreEntry& e) { EXPECT_EQ (e.baseCore, 4); EXPECT_EQ (e.recipe.components[1].component, "voice.bbd"); } },
        { "unknown base core", R"({"id":")" + id + R"(","base_core":"Tape Core"})", true, [] (const UserCoreEntry& e) { EXPECT_EQ (e.baseCore, 0); } },
        { "tags", R"({"id":")" + id + R"(","tags":[" Warm ","",3,"  ","Wide"]})", true,
          [] (const UserCoreEntry& e) { EXPECT_EQ (e.tags, (std::vector<juce::String> { "Warm", "3", "Wide" })); } },
        { "tags not an array", R"({"id":")" + id + R"(","tags":"Warm"})", true, [] (const UserCoreEntry& e) { EXPECT_TRUE (e.tags.empty()); } },
        { "recipe of another core and lane", R"({"id":")" + id + R"(","base_core":"tape","recipe":{"core":"flange","lane":"hq","components":[{"id":"hq.voice.x","component":"voice.tape"}]}})", true,
          [] (const UserCoreEntry& e)
          {
              // The base core wins over the recipe's own fields: "tape" gives core 5 although the
              // recipe says "flange", and the lane reads as false although it says "hq". The stage
              // list is taken as it is, including the "hq." prefix of its id.
              EXPECT_EQ (e.recipe.core, 5);
              EXPECT_FALSE (e.recipe.lane);
              ASSERT_EQ (e.recipe.components.size(), 1u);
              EXPECT_EQ (e.recipe.components[0].id, "hq.voice.x");
          } },
        { "recipe not an object", R"({"id":")" + id + R"(","base_core":"cubic","recipe":[]})", true,
          [] (const UserCoreEntry& e) { expectSameLane (e.recipe, makeDefaultLane (2, false)); } },

        // Objects, arrays and null where text belongs read as empty text,
        // never as "Object 0x..." (whose hex digits would even make an id).
        { "id an object", R"({"id":{"x":1}})", false, {} },
        { "id an array", R"({"id":["0f8fad5bd9cb469fa16570867728950e"]})", false, {} },
        { "containers as text", R"({"id":")" + id + R"(","name":{"x":1},"description":[1],"tags":[{},[3],null," ok "],"base_core":{"bbd":1}})", true,
          [] (const UserCoreEntry& e)
          {
              EXPECT_EQ (e.name, "User Core");
              EXPECT_EQ (e.description, "");
              // Of the four tags the object, the array and the null read as empty text and are
              // dropped like blank ones; " ok " is trimmed and stays.
              EXPECT_EQ (e.tags, (std::vector<juce::String> { "ok" }));
              EXPECT_EQ (e.baseCore, 0);
          } },
        { "name null", R"({"id":")" + id + R"(","name":null})", true, [] (const UserCoreEntry& e) { EXPECT_EQ (e.name, "User Core"); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        UserCoreEntry entry;
        // Kept to show that a refused read leaves the entry's id alone.
        const auto before = entry.id;
        // Fatal on purpose: if the result is not the expected one, check may be empty or the entry
        // only partly filled.
        ASSERT_EQ (UserCoreLibrary::readRecipe (parse (c.json), entry), c.ok);
        if (c.ok)
        {
            EXPECT_EQ (entry.id.toString(), id);
            c.check (entry);
        }
        else
        {
            EXPECT_EQ (entry.id, before);
        }
    }
}

TEST (UserCoreRecipe, WritingAndFactoryRecipes)
{
    auto entry = UserCoreLibrary::makeRecipeFromFactoryCore (13);
    EXPECT_EQ (entry.name, "Barber Pole Recipe") << "display name of the core registry";
    EXPECT_EQ (entry.description, "Custom safe recipe derived from the factory core.");
    EXPECT_EQ (entry.tags, (std::vector<juce::String> { "User", "Recipe" }));
    EXPECT_TRUE (entry.factoryDerived);
    // Empty loadedText marks an entry that was never stored. Saving it creates a file, and
    // deleting it is refused.
    EXPECT_TRUE (entry.loadedText.isEmpty());
    expectSameLane (entry.recipe, makeDefaultLane (13, false));

    // Numbers beyond the known cores fall back to core 0 instead of failing; 255 is the largest a
    // uint8_t can hold.
    for (int core : { 17, 18, 255 })
    {
        const auto beyond = UserCoreLibrary::makeRecipeFromFactoryCore ((uint8_t) core);
        EXPECT_EQ (beyond.baseCore, 0);
        EXPECT_EQ (beyond.name, "Lagrange 3rd Recipe");
    }

    entry.tags = { " Warm ", "", "Wide" };
    // Set to the other lane so that the "nq" expected below proves writing ignores the entry's
    // lane.
    entry.recipe.lane = true;
    const auto json = UserCoreLibrary::writeRecipe (entry);
    // The comparison covers the order of the keys as well as their names.
    EXPECT_EQ (keysOf (json), juce::StringArray ({ "schema", "id", "name", "description", "base_core", "recipe_version",
                                                   "factory_derived", "tags", "recipe" }));
    EXPECT_EQ (json["schema"].toString(), "marivolute-user-core-v1");
    EXPECT_EQ (json["id"].toString(), entry.id.toString());
    EXPECT_EQ (json["base_core"].toString(), "barber_pole");
    // Three tags go in and two come out: the blank one is dropped and " Warm " loses its spaces,
    // the same clean-up that reading does.
    EXPECT_EQ (json["tags"].size(), 2);
    EXPECT_EQ (json["tags"][0].toString(), "Warm");
    EXPECT_EQ (json["recipe"]["lane"].toString(), "nq");
    EXPECT_EQ (json["recipe"]["core"].toString(), "barber_pole");

    // An unknown base core is written as core 0, and the core named inside the recipe follows it,
    // so the two cannot disagree in the file.
    entry.baseCore = 40;
    EXPECT_EQ (UserCoreLibrary::writeRecipe (entry)["base_core"].toString(), "lagrange3");
    EXPECT_EQ (UserCoreLibrary::writeRecipe (entry)["recipe"]["core"].toString(), "lagrange3");
}

TEST (UserCoreRecipe, LaneFromUserCore)
{
    auto entry = UserCoreLibrary::makeRecipeFromFactoryCore (7);
    // One id without a lane prefix and one that already has the "hq." prefix, to set against the
    // untouched "nq." ids of the other stages.
    entry.recipe.components[2].id = "custom";
    entry.recipe.components[3].id = "hq.tone.common";

    // The second argument picks the lane, 1 for hq and 0 for nq, and the stage ids follow it:
    // "nq.movement.phase_field" becomes "hq.movement.phase_field". An id without a lane prefix,
    // like "custom", passes through unchanged.
    const auto hq = laneFromUserCore (entry, 1);
    EXPECT_EQ (hq.core, 7);
    EXPECT_TRUE (hq.lane);
    EXPECT_EQ (hq.components[0].id, "hq.movement.phase_field");
    EXPECT_EQ (hq.components[2].id, "custom");
    EXPECT_EQ (hq.components[3].id, "hq.tone.common");
    EXPECT_EQ (hq.components[0].tuning.size(), entry.recipe.components[0].tuning.size());

    const auto nq = laneFromUserCore (entry, 0);
    EXPECT_FALSE (nq.lane);
    // The swap works in both directions: the "hq." id set above turns into "nq." for lane 0.
    EXPECT_EQ (nq.components[3].id, "nq.tone.common");
    EXPECT_EQ (nq.components[0].id, "nq.movement.phase_field");

    entry.baseCore = 99;
    EXPECT_EQ (laneFromUserCore (entry, 0).core, 0);
}

//==============================================================================
TEST_F (UserCores, SaveLoadAndIndex)
{
    // Beta is saved before Alpha, so the order expected from the scan and the index shows sorting
    // by name and not by time of saving.
    auto b = stored (5, "Beta");
    auto a = stored (0, "Alpha");

    const auto text = fileOf (a).loadFileAsString();
    // The entry must hold exactly the text on disk after a save, since the next save compares the
    // two.
    EXPECT_EQ (text, a.loadedText);
    EXPECT_FALSE (text.endsWithChar ('\n'));
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_NE ((juce::uint8) fileOf (a).loadFileAsString().toRawUTF8()[0], 0xef); // no byte-order mark

    const auto all = UserCoreLibrary::loadAll();
    ASSERT_EQ (all.size(), 2u);
    EXPECT_EQ (all[0].name, "Alpha");
    EXPECT_EQ (all[1].name, "Beta");
    EXPECT_EQ (all[0].loadedText, a.loadedText);
    expectSameLane (all[1].recipe, b.recipe);
    EXPECT_EQ (indexIds(), juce::StringArray (a.id.toString(), b.id.toString()));

    // Saving again from the same entry works: it holds the new text.
    a.recipe.setTuningValue ("nq.voice.lagrange3", "centreDelayBaseMs", 12.0f);
    ASSERT_TRUE (UserCoreLibrary::saveUserCore (a).wasOk());
    ASSERT_TRUE (UserCoreLibrary::saveUserCore (a).wasOk());
    EXPECT_EQ (UserCoreLibrary::loadAll()[0].recipe.getTuningValue ("nq.voice.lagrange3", "centreDelayBaseMs", 0.0f), 12.0f);

    // A scan writes the index only when it is missing or lists other cores.
    const auto index = folder().getChildFile ("cores.json");
    const auto indexStamp = marivolute::platform::getFileStamp (index);
    UserCoreLibrary::loadAll();
    EXPECT_EQ (marivolute::platform::getFileStamp (index), indexStamp);
    // With the index gone, the next scan has to build it again from the recipe files alone.
    index.deleteFile();
    UserCoreLibrary::loadAll();
    EXPECT_EQ (indexIds().size(), 2);
    // Months count from 0 in juce::Time, so this is 1 January 2001. A date so far back makes any
    // write visible, even where file times are coarse.
    const juce::Time longAgo (2001, 0, 1, 0, 0);
    ASSERT_TRUE (index.setLastModificationTime (longAgo));
    for (int i = 0; i < 3; ++i)
        UserCoreLibrary::loadAll();
    EXPECT_EQ (index.getLastModificationTime(), longAgo) << "reading the library wrote its index";

    // A damaged index (cut short, or garbage) is written again by the next
    // scan, though the recipes it should list did not change.
    for (const char* damaged : { "{\"version\": 1, \"cores\": [", "not json", "" })
    {
        ASSERT_TRUE (index.replaceWithText (damaged, false, false, nullptr));
        UserCoreLibrary::loadAll();
        EXPECT_EQ (indexIds(), juce::StringArray (a.id.toString(), b.id.toString())) << damaged;
    }
}

TEST_F (UserCores, ALoadReadsAgainOnlyWhatChangedOnDisk)
{
    auto a = stored (0, "Alpha");
    auto b = stored (5, "Beta");
    ASSERT_EQ (UserCoreLibrary::loadAll().size(), 2u);

    // Another process renames one recipe and adds one.
    auto renamed = b;
    // The new name sorts before "Alpha", so the scan must change the order of the index and not
    // just its contents.
    renamed.name = "Aardvark";
    // Written straight to the file, past the library, so nothing in this process is told of the
    // change. The same text format as a normal save is used.
    ASSERT_TRUE (fileOf (b).replaceWithText (juce::JSON::toString (UserCoreLibrary::writeRecipe (renamed), true), false, false, nullptr));
    auto c = UserCoreLibrary::makeRecipeFromFactoryCore (9);
    c.id = juce::Uuid();
    c.name = "Gamma";
    ASSERT_TRUE (fileOf (c).replaceWithText (juce::JSON::toString (UserCoreLibrary::writeRecipe (c), true), false, false, nullptr));

    const auto all = UserCoreLibrary::loadAll();
    ASSERT_EQ (all.size(), 3u);
    EXPECT_EQ (all[0].name, "Aardvark");
    // The entry must carry the text of the changed file; with the old text its next save would be
    // refused as a conflict.
    EXPECT_EQ (all[0].loadedText, fileOf (b).loadFileAsString());
    EXPECT_EQ (all[1].name, "Alpha");
    EXPECT_EQ (all[2].name, "Gamma");
    EXPECT_EQ (indexIds(), juce::StringArray (b.id.toString(), a.id.toString(), c.id.toString()));

    // The index still lists this id, but a scan goes by the files present, so the recipe
    // disappears from the result.
    ASSERT_TRUE (fileOf (a).deleteFile());
    EXPECT_EQ (UserCoreLibrary::loadAll().size(), 2u);
}

TEST_F (UserCores, SavingNormalisesTheEntry)
{
    UserCoreEntry entry;
    // A null id asks the save to assign a new one, as the check below shows.
    entry.id = juce::Uuid::null();
    entry.name = "  spaced  ";
    entry.baseCore = 200;
    entry.recipe.core = 9;
    entry.recipe.lane = true;
    ASSERT_TRUE (UserCoreLibrary::saveUserCore (entry).wasOk());

    EXPECT_FALSE (entry.id.isNull());
    // The entry in memory keeps its spaces after a save; ReadingFallsBackFieldByField shows them
    // being trimmed when a recipe is read.
    EXPECT_EQ (entry.name, "  spaced  ");
    // 200 is no known core, so the entry itself is corrected to 0, and the lane's core 9 and its
    // lane flag are brought into line with it.
    EXPECT_EQ (entry.baseCore, 0);
    expectSameLane (entry.recipe, makeDefaultLane (0, false));
    EXPECT_TRUE (fileOf (entry).existsAsFile());
    EXPECT_EQ (parse (fileOf (entry).loadFileAsString())["base_core"].toString(), "lagrange3");

    UserCoreEntry blank;
    blank.name = "   ";
    // The name is checked before anything else takes effect: the id stays as it was and no file
    // appears.
    const auto before = blank.id;
    EXPECT_EQ (UserCoreLibrary::saveUserCore (blank).getErrorMessage(), "Core recipe name is empty.");
    EXPECT_EQ (blank.id, before);
    EXPECT_FALSE (fileOf (blank).exists());
}

TEST_F (UserCores, TwoInstancesNeverOverwriteEachOther)
{
    const auto original = stored (3, "Shared");
    // Two loads stand for two plugin instances: both entries start from the same loadedText, and
    // whichever saves first makes the other's copy out of date.
    auto first = UserCoreLibrary::loadAll()[0];
    auto second = UserCoreLibrary::loadAll()[0];
    ASSERT_EQ (first.loadedText, original.loadedText);

    first.description = "first edit";
    ASSERT_TRUE (UserCoreLibrary::saveUserCore (first).wasOk());
    const auto firstText = fileOf (first).loadFileAsString();

    second.description = "second edit";
    const auto secondBefore = second.loadedText;
    EXPECT_EQ (UserCoreLibrary::saveUserCore (second).getErrorMessage(), changedOnSave);
    EXPECT_EQ (fileOf (first).loadFileAsString(), firstText);
    // A refused save must not take over the new text from disk. If it did, a second try would pass
    // the comparison and overwrite the first instance's edit.
    EXPECT_EQ (second.loadedText, secondBefore);
    EXPECT_EQ (second.description, "second edit");
    EXPECT_EQ (UserCoreLibrary::deleteUserCore (second).getErrorMessage(), changedOnDelete);
    EXPECT_TRUE (fileOf (first).existsAsFile());

    // After a rescan the second instance saves again.
    second = UserCoreLibrary::loadAll()[0];
    second.description = "second edit";
    EXPECT_TRUE (UserCoreLibrary::saveUserCore (second).wasOk());
    EXPECT_EQ (parse (fileOf (second).loadFileAsString())["description"].toString(), "second edit");

    // A recipe never stored here whose file exists is a conflict too.
    auto stranger = UserCoreLibrary::makeRecipeFromFactoryCore (1);
    // The borrowed id points at an existing file while loadedText is still empty, so the
    // comparison has to fail.
    stranger.id = original.id;
    const auto onDisk = fileOf (original).loadFileAsString();
    EXPECT_EQ (UserCoreLibrary::saveUserCore (stranger).getErrorMessage(), changedOnSave);
    EXPECT_EQ (fileOf (original).loadFileAsString(), onDisk);

    // A file deleted by the other instance.
    auto gone = UserCoreLibrary::loadAll()[0];
    ASSERT_TRUE (fileOf (gone).deleteFile());
    EXPECT_EQ (UserCoreLibrary::saveUserCore (gone).getErrorMessage(), changedOnSave);
    // The refused save must not bring the deleted recipe back. A missing file counts as a change,
    // because the entry still holds the text it once had.
    EXPECT_FALSE (fileOf (gone).exists());
    EXPECT_EQ (UserCoreLibrary::deleteUserCore (gone).getErrorMessage(), changedOnDelete);
}

TEST_F (UserCores, AHeldLockRefusesAtOnce)
{
    auto entry = stored (2, "Locked");
    const auto text = fileOf (entry).loadFileAsString();

    {
        // Another holder: a separate open of the same lock file.
        marivolute::platform::ExclusiveLockFile other (lockOf (entry));
        // Without the lock held here the refusals below would prove nothing, so the test ends if
        // it was not obtained.
        ASSERT_TRUE (other.isLocked());

        entry.description = "edit";
        EXPECT_EQ (UserCoreLibrary::saveUserCore (entry).getErrorMessage(), busyOnSave);
        EXPECT_EQ (UserCoreLibrary::deleteUserCore (entry).getErrorMessage(), busyOnDelete);
        EXPECT_EQ (fileOf (entry).loadFileAsString(), text);
    }

    // Released on every path: both work once the other holder is gone.
    EXPECT_TRUE (UserCoreLibrary::saveUserCore (entry).wasOk());
    // This works because the save just before refreshed loadedText; the text from before the edit
    // would now be a conflict.
    EXPECT_TRUE (UserCoreLibrary::deleteUserCore (entry).wasOk());
    EXPECT_FALSE (fileOf (entry).exists());
    EXPECT_TRUE (lockOf (entry).existsAsFile()); // lock files stay
    // Deleting also rewrites the index, with no scan in between.
    EXPECT_TRUE (indexIds().isEmpty());
}

TEST_F (UserCores, AFailedWriteChangesNothing)
{
    // A second recipe, so that the index has an entry besides the one being edited and the file
    // count below covers both.
    auto keep = stored (4, "Keep");
    auto entry = stored (6, "Edited");
    const auto fileText = fileOf (entry).loadFileAsString();
    const auto indexText = folder().getChildFile ("cores.json").loadFileAsString();

    entry.name = "Renamed";
    entry.recipe.setTuningValue ("nq.voice.linear", "centreDelayScale", 40.0f);
    const auto loadedBefore = entry.loadedText;

    // A file-size limit stops the write part-way, the way a full disk does.
    ASSERT_GT (juce::JSON::toString (UserCoreLibrary::writeRecipe (entry), true).getNumBytesAsUTF8(), (size_t) 4096);
    // Crossing the file-size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write returns an error instead, which the library can report.
    auto* oldHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit old {};
    getrlimit (RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Lowers the soft limit only. The hard limit stays, so an ordinary process may raise the soft
    // one again afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &small), 0);

    const auto result = UserCoreLibrary::saveUserCore (entry);

    // The limit applies to the whole process, so it is lifted before any expectation can fail and
    // leave the test early, which would hamper later tests.
    setrlimit (RLIMIT_FSIZE, &old);
    std::signal (SIGXFSZ, oldHandler);

    EXPECT_EQ (result.getErrorMessage(), failedWrite);
    EXPECT_EQ (fileOf (entry).loadFileAsString(), fileText);
    EXPECT_EQ (folder().getChildFile ("cores.json").loadFileAsString(), indexText);
    // Keeping the old loadedText, which still matches the untouched file, is what lets the retry
    // at the end succeed.
    EXPECT_EQ (entry.loadedText, loadedBefore);
    EXPECT_EQ (entry.name, "Renamed");
    // A temporary file left behind by the failed write would make this four. The search does not
    // recurse, so lock files are not counted.
    EXPECT_EQ (folder().findChildFiles (juce::File::findFiles, false).size(), 3); // two recipes and the index

    // The lock was released: the next attempt goes through.
    EXPECT_TRUE (UserCoreLibrary::saveUserCore (entry).wasOk());
    EXPECT_TRUE (fileOf (keep).existsAsFile());
}

TEST_F (UserCores, ScansSkipFilesTheyCannotUse)
{
    const auto good = stored (8, "Good");
    const auto goodText = fileOf (good).loadFileAsString();

    const juce::Uuid other;
    // Builds a complete, valid recipe for the given id, so a file holding it can be skipped only
    // because of its name or type, not its content.
    auto recipeText = [&] (const juce::Uuid& id)
    {
        auto e = UserCoreLibrary::makeRecipeFromFactoryCore (1);
        e.id = id;
        return juce::JSON::toString (UserCoreLibrary::writeRecipe (e), true);
    };

    const std::vector<std::pair<juce::String, juce::String>> junk = {
        { other.toString().toUpperCase() + ".json", recipeText (other) },   // upper-case name
        { other.toDashedString() + ".json", recipeText (other) },          // dashed name
        { juce::Uuid().toString() + ".json", recipeText (other) },         // name of another id
        { juce::Uuid().toString() + ".json", "not json at all" },
        { juce::Uuid().toString() + ".json", "[1,2,3]" },
        { juce::Uuid().toString() + ".json", juce::String::repeatedString ("[", 100000) },
        { juce::Uuid().toString() + ".json", "" },
        { other.toString() + ".txt", recipeText (other) },
    };
    for (const auto& [name, text] : junk)
        ASSERT_TRUE (folder().getChildFile (name).replaceWithText (text, false, false, nullptr));
    // The name matches the id and would be accepted for a file, so only the check for a regular
    // file can rule it out.
    ASSERT_TRUE (folder().getChildFile (other.toString() + ".json").createDirectory()); // a folder named like a recipe

    const auto all = UserCoreLibrary::loadAll();
    ASSERT_EQ (all.size(), 1u);
    EXPECT_EQ (all[0].id, good.id);
    EXPECT_EQ (indexIds(), juce::StringArray (good.id.toString()));

    // Skipping must leave unusable files exactly as they are, neither repaired nor removed.
    for (const auto& [name, text] : junk)
        EXPECT_EQ (folder().getChildFile (name).loadFileAsString(), text) << name;
    EXPECT_EQ (fileOf (good).loadFileAsString(), goodText);

    // The index itself is never taken for a recipe.
    ASSERT_TRUE (folder().getChildFile ("cores.json").replaceWithText (recipeText (juce::Uuid()), false, false, nullptr));
    // The content is a valid recipe this time, so it is the name cores.json, which is no id, that
    // keeps it out.
    EXPECT_EQ (UserCoreLibrary::loadAll().size(), 1u);
}

TEST_F (UserCores, DeletingNeedsAStoredRecipe)
{
    const auto unsaved = UserCoreLibrary::makeRecipeFromFactoryCore (0);
    // An entry with no loadedText gets this message and not the conflict one, although its file
    // does not exist either.
    EXPECT_EQ (UserCoreLibrary::deleteUserCore (unsaved).getErrorMessage(), "Choose a user core first.");

    auto saved = stored (0, "x");
    // The second way to the same refusal: the entry holds stored text, but a null id names no
    // file.
    saved.id = juce::Uuid::null();
    EXPECT_EQ (UserCoreLibrary::deleteUserCore (saved).getErrorMessage(), "Choose a user core first.");
}

TEST_F (UserCores, RecipesOfMoreStagesThanACoreHoldsAreRefusedWithAReason)
{
    const auto five = stored (3, "Five stages");

    // Damaged or hand-made recipes: before, they loaded, and a draft made
    // from one of 200 stages took minutes to save. At 200 the file is also
    // larger than any recipe the product writes.
    auto recipeOfStages = [this] (int count)
    {
        auto many = UserCoreLibrary::makeRecipeFromFactoryCore (3);
        many.id = juce::Uuid();
        // A copy, not a reference, because clear() on the next line destroys the original.
        const auto stage = many.recipe.components.front();
        many.recipe.components.clear();
        for (int i = 0; i < count; ++i)
        {
            many.recipe.components.push_back (stage);
            // Each stage gets its own id, so the number of stages is what is wrong with the recipe
            // and not repeated ids.
            many.recipe.components.back().id = "nq.stage" + juce::String (i);
        }
        EXPECT_TRUE (fileOf (many).replaceWithText (juce::JSON::toString (UserCoreLibrary::writeRecipe (many), true), false, false, nullptr));
        return fileOf (many);
    };
    // Six is one more than the limit. 200 stages exceed 1048576 bytes, which takes about 5243
    // bytes a stage, and the reason expected is then the size and not the stage count.
    const std::pair<juce::File, juce::String> refused[] = {
        { recipeOfStages (6), "the recipe has 6 sound stages; a core holds at most 5" },
        { recipeOfStages (200), "bytes, more than the 1048576 a document may hold" },
    };

    testsupport::LogCapture log;
    for (int scan = 0; scan < 2; ++scan) // every refresh scans: each reason is logged once
    {
        const auto all = UserCoreLibrary::loadAll();
        ASSERT_EQ (all.size(), 1u);
        EXPECT_EQ (all[0].id, five.id);
        // A recipe with exactly the maximum number of stages still loads in full.
        EXPECT_EQ (all[0].recipe.components.size(), maxLaneComponents);
    }
    for (const auto& [file, reason] : refused)
    {
        const auto lines = log.linesContaining (file.getFullPathName());
        // Two scans ran, so one line per file shows that the second did not repeat the reason. The
        // check is fatal because lines[0] is read next.
        ASSERT_EQ (lines.size(), 1) << lines.joinIntoString ("\n");
        EXPECT_TRUE (lines[0].contains (reason)) << lines[0];
    }
}

TEST_F (UserCores, ScansOpenRegularFilesOfBoundedSizeOnly)
{
    const auto good = stored (2, "Good");
    const auto fifo = folder().getChildFile (juce::Uuid().toString() + ".json");
    const auto zero = folder().getChildFile (juce::Uuid().toString() + ".json");
    // Opening a pipe for reading normally waits until some process opens it for writing, and here
    // none does, so a scan that simply opened it would hang.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    // /dev/zero delivers bytes without end, so a scan that followed the link and read to the end
    // of the file would not finish.
    ASSERT_EQ (::symlink ("/dev/zero", zero.getFullPathName().toRawUTF8()), 0);

    auto huge = UserCoreLibrary::makeRecipeFromFactoryCore (2);
    huge.id = juce::Uuid();
    // 2 * 1024 * 1024 is 2097152 characters, twice the 1048576 bytes a document may hold, in an
    // otherwise valid recipe.
    huge.description = juce::String::repeatedString ("y", 2 * 1024 * 1024);
    ASSERT_TRUE (fileOf (huge).replaceWithText (juce::JSON::toString (UserCoreLibrary::writeRecipe (huge), true), false, false, nullptr));

    // The first scan of these files runs in a child process, and the ASSERT_TRUE after it lets
    // this process scan them only once the child has passed.
    const auto outcome = testsupport::runInChildProcess ([&]
    {
        const auto all = UserCoreLibrary::loadAll();
        return all.size() == 1 && all[0].id == good.id;
    });
    ASSERT_TRUE (outcome.passed) << outcome.detail;

    // The scan is repeated here because the captured log belongs to this process; one line is
    // expected for each refused file.
    testsupport::LogCapture log;
    EXPECT_EQ (UserCoreLibrary::loadAll().size(), 1u);
    for (const auto& file : { fifo, zero, fileOf (huge) })
        EXPECT_EQ (log.linesContaining (file.getFullPathName()).size(), 1) << file.getFileName();
}

TEST_F (UserCores, ControlCharactersInTextAreWrittenAsStandardJson)
{
    // Character 7 is the bell, a control character that JSON does not allow unescaped inside a
    // string.
    auto e = stored (0, juce::String ("Bell") + juce::String::charToString (7));
    const auto text = fileOf (e).loadFileAsString();
    EXPECT_TRUE (text.contains ("\"Bell\\u0007\"")) << text;
    // Backslash-a is an escape in C++ but not in JSON, so a strict parser would reject a file that
    // contained it.
    EXPECT_FALSE (text.contains ("\\a"));

    const auto all = UserCoreLibrary::loadAll();
    ASSERT_EQ (all.size(), 1u);
    // The escape must also read back to the same single character, so the name survives the round
    // trip.
    EXPECT_EQ (all[0].name, e.name);
}
