// A save killed at any step leaves nothing a list shows but what was saved
// before or the whole new thing, and the next start sweeps the unfinished
// files and says which. The kill is real: a child process runs the save and
// ends itself (no destructor, no clean-up) at the chosen step of the writer.

#include "../ProcessorFixture.h"

#include "Assets/UserAssetStore.h"
#include "Create/Model/UserCoreLibrary.h"
#include "Engines/CustomEngineManager.h"
#include "ImageFixtures.h"
#include "Platform/Platform.h"
#include "Processor/Diagnostics/StartupRecovery.h"
#include "Processor/Presets/DefaultsPersistence.h"
#include "Processor/Presets/PresetManager.h"
#include "Util/AtomicFiles.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
namespace recovery = marivolute::recovery;

// Must differ from 0, the code a finished save leaves with: runKilledAt tells the two endings
// apart by this value alone.
constexpr int killedExit = 42;

/** Every temporary file of the writer under folder (recursively). */
juce::StringArray temporariesUnder (const juce::File& folder)
{
    juce::StringArray names;
    // findFiles comes without ignoreHiddenFiles, so names with a leading dot, as the writer's
    // temporary files have, are visited too.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        if (marivolute::atomicfile::isTemporaryFile (entry.getFile()))
            names.add (entry.getFile().getFileName());
    names.sort (true);
    return names;
}

/** Runs save in a child process that ends at the writer's step `killAt`;
    true when it was killed there, false when the save finished first. */
bool runKilledAt (int killAt, const std::function<void()>& save)
{
    // The child gets a copy of the whole process, so the hook it installs and all it changes in
    // memory vanish with it. The parent sees the save only through the files left on disk.
    const pid_t child = fork();
    if (child == 0)
    {
        int steps = 0;
        // Counts the writer's steps and ends the child at the one asked for. With killAt 3 the
        // hook returns twice and exits on its third call; a save with fewer steps never reaches
        // the exit.
        marivolute::atomicfile::setStepHookForTesting ([&steps, killAt] {
            if (++steps == killAt)
                ::_exit (killedExit);
        });
        // The exit after the save is as needed as the one in the hook: without it the child would
        // return from here and go on as a second test runner.
        save();
        ::_exit (0);
    }
    int status = 0;
    // Waits until the child is gone, so no one is still writing when the caller looks at the
    // folders.
    waitpid (child, &status, 0);
    EXPECT_TRUE (WIFEXITED (status)) << "the child crashed instead";
    return WIFEXITED (status) && WEXITSTATUS (status) == killedExit;
}

// Drives one save through its kill points: prepare runs in this process, run in a forked child,
// then the sweep, then expectWholeOrOld in this process again. Whatever a check needs from the
// child must come from disk.
class KilledSaves : public ProcessorTest
{
protected:
    juce::File library() const { return marivolute::platform::getLibraryDirectory(); }
    juce::File config() const { return marivolute::platform::getConfigDirectory(); }

    struct Save
    {
        const char* what;
        std::function<void()> prepare; // before each kill, in this process
        std::function<void()> run;     // in the child
        /** After the next start's sweep: what the lists show. */
        std::function<void (const juce::String& where)> expectWholeOrOld;
    };

    /** Kills the save at each of its steps in turn, then checks what the
        next start finds; gives the number of kill points. */
    int killAtEveryStep (const Save& save)
    {
        int points = 0;
        // The loop normally ends at the break, once killAt is past the save's last step. A save of
        // four steps is killed at 1 to 4, finishes at 5 and gives 4. The bound of 200 only stops a
        // save that never finishes its steps.
        for (int killAt = 1; killAt < 200; ++killAt)
        {
            // Empties the library before each pass, so that a file a check finds there was not
            // saved by an earlier one. Only then may prepare put down what the save needs.
            library().deleteRecursively();
            save.prepare();
            const bool killed = runKilledAt (killAt, save.run);
            const auto where = juce::String (save.what) + ", killed at step " + juce::String (killAt);

            // The leftovers are listed before the sweep, because afterwards there is nothing to
            // hold its report against.
            auto left = temporariesUnder (library());
            left.addArray (temporariesUnder (config()));
            // The sweep spares files newer than its cutoff, and these were written a moment ago. A
            // cutoff one second ahead makes them count as left by an earlier run.
            const auto report = recovery::sweepLeftovers (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (1.0));
            EXPECT_EQ (temporariesUnder (library()).size() + temporariesUnder (config()).size(), 0) << where;
            for (const auto& name : left)
            {
                // The text names at most four files, so with five or more a name may rightly be
                // missing from it. The next check still demands every name in the full list.
                EXPECT_TRUE (report.describe().contains (name) || report.removed.size() > 4) << where << ": " << name;
                // Entries carry their folder, as in "Presets/.P0_temp1a.xml", so only the end is
                // compared. The slash keeps a name from matching the tail of a longer one.
                EXPECT_TRUE (std::any_of (report.removed.begin(), report.removed.end(),
                                          [&name] (const juce::String& r) { return r.endsWith ("/" + name); }))
                    << where << ": the report names " << name;
            }
            if (! killed)
                EXPECT_TRUE (report.removed.isEmpty()) << where << ": a finished save leaves nothing to clean";
            save.expectWholeOrOld (where);
            if (! killed)
                break;
            // Reached only after a kill, so the last pass, in which the save finished, is checked
            // like the others but not counted.
            ++points;
        }
        return points;
    }
};
} // namespace

// Each row of the table is one kind of save with its own idea of whole: absent or complete for
// something new, old or edited for something that was there before.
TEST_F (KilledSaves, NoSaveKilledAtAnyStepLeavesAStubOrATemporaryFileListed)
{
    // The description marks a complete engine: one listed with the right name but without "whole"
    // was caught half made.
    const auto fill = [] (CustomEngineDefinition& e) { e.description = "whole"; };
    // Set by prepare in this process before the fork, so both the child's edit and the later check
    // know the id. An id made in the child would be lost with it.
    juce::Uuid kept;

    // Both source pictures are written once and must outlive every pass, since only the library is
    // emptied and nothing writes them again.
    const auto pictureSource = folders.home().getChildFile ("Glow.png");
    ASSERT_TRUE (pictureSource.getParentDirectory().createDirectory());
    ASSERT_TRUE (pictureSource.replaceWithData (imagefixtures::png (64, 64).getData(), imagefixtures::png (64, 64).getSize()));
    const auto photoSource = folders.home().getChildFile ("Photo.jpg");
    const auto photo = imagefixtures::jpeg (40, 30);
    ASSERT_TRUE (photoSource.replaceWithData (photo.getData(), photo.getSize()));

    const auto importPicture = [] (const juce::File& source) {
        marivolute::EngineAssetRef ref;
        ref.role = "engine_thumbnail";
        marivolute::importUserAsset (source, ref);
    };
    const auto expectPictureWholeOrAbsent = [] (const juce::String& where, const juce::String& name) {
        // An empty list passes, as a kill before the picture counts as saved may leave none. If
        // one is listed, its name must be the source's without the extension, "Glow" for Glow.png,
        // and its role the one given at import.
        for (const auto& ref : marivolute::listUserAssets())
        {
            EXPECT_EQ (ref.name, name) << where << ": a picture listed without its record";
            EXPECT_EQ (ref.role, "engine_thumbnail") << where;
        }
    };

    const Save saves[] = {
        { "a new engine",
          [] {},
          [&fill] { CustomEngineManager (juce::String()).createEngine ("Killed Draft", fill); },
          [] (const juce::String& where) {
              // A manager built after the sweep has no memory of the save and shows what a new
              // start would.
              const CustomEngineManager fresh { juce::String() };
              // Starts behind the first five entries; with no sixth the loop checks nothing, which
              // is the right outcome of a kill before the engine shows.
              for (size_t i = 5; i < fresh.engines.size(); ++i)
              {
                  EXPECT_EQ (fresh.engines[i].name, "Killed Draft") << where;
                  EXPECT_EQ (fresh.engines[i].description, "whole") << where << ": a stub engine";
              }
          } },
        { "an engine's save",
          [&kept, &fill] { kept = CustomEngineManager (juce::String()).createEngine ("Kept", fill); },
          [&kept] {
              CustomEngineManager manager { juce::String() };
              manager.saveEditedEngine (kept, [] (CustomEngineDefinition& e) { e.description = "edited"; });
          },
          [&kept] (const juce::String& where) {
              CustomEngineManager fresh { juce::String() };
              const auto* engine = fresh.findEngine (kept);
              // The assertion leaves only this lambda, not the test, but it keeps the next line
              // from reading through a null pointer.
              ASSERT_NE (engine, nullptr) << where << ": the saved engine went missing";
              EXPECT_TRUE (engine->description == "whole" || engine->description == "edited") << where;
          } },
        { "a preset",
          [] {},
          [this] { processor->getPresetManager()->saveUserPreset ("Killed"); },
          [this] (const juce::String& where) {
              // This manager lives through all passes, while the child saved with its own copy of
              // it. Without the rescan it would show its earlier list instead of the disk.
              auto& presets = *processor->getPresetManager();
              presets.rescan();
              EXPECT_LE (presets.getUserPresetNames().size(), 1) << where << ": " << presets.getUserPresetNames().joinIntoString (", ");
              for (int i = 0; i < presets.getUserPresetNames().size(); ++i)
              {
                  EXPECT_EQ (presets.getUserPresetNames()[i], "Killed") << where;
                  EXPECT_EQ (presets.getUserPresetProblem (i), "") << where;
              }
          } },
        { "a core",
          [] {},
          [] {
              auto entry = UserCoreLibrary::makeRecipeFromFactoryCore (3);
              entry.name = "Killed Core";
              UserCoreLibrary::saveUserCore (entry);
          },
          [] (const juce::String& where) {
              for (const auto& entry : UserCoreLibrary::loadAll())
                  EXPECT_EQ (entry.name, "Killed Core") << where;
          } },
        { "a picture", [] {}, [&] { importPicture (pictureSource); },
          [&] (const juce::String& where) { expectPictureWholeOrAbsent (where, "Glow"); } },
        { "a converted photo", [] {}, [&] { importPicture (photoSource); },
          [&] (const juce::String& where) { expectPictureWholeOrAbsent (where, "Photo"); } },
        { "the defaults",
          [] {},
          [] { DefaultsPersistence::writeJsonFile (DefaultsPersistence::getUserDefaultsFile(), "{\"engines\": {}}", nullptr, true); },
          [] (const juce::String& where) {
              // A missing file passes; one that exists must parse to its end, which a document cut
              // off in the middle would not.
              const auto file = DefaultsPersistence::getUserDefaultsFile();
              if (file.exists())
              {
                  EXPECT_TRUE (DefaultsPersistence::isValidJson (file.loadFileAsString())) << where;
              }
          } },
    };

    for (const auto& save : saves)
    {
        const auto points = killAtEveryStep (save);
        // Also guards the other checks: if the hook were never called, each save would finish on
        // its first pass, points would be 0 and everything above would pass without a single kill.
        EXPECT_GE (points, 4) << save.what << ": every step of a whole-file write (created, written, flushed, renamed)";
        RecordProperty (std::string ("killPoints_") + save.what, points);
        // The folders and the processor are shared by all rows, so after a failure the later rows
        // would only add confusing messages.
        if (HasFailure())
            return;
    }
}

// Keeping a report stores its text for one later take. An empty report has an empty text, so
// taking it gives the same as having nothing to tell.
TEST (StartupNotice, SaysWhatWasFoundOnceAndNothingWhenNothingWas)
{
    recovery::StartupReport nothing;
    EXPECT_EQ (nothing.describe(), "");
    recovery::keepStartupNotice (nothing);
    EXPECT_EQ (recovery::takeStartupNotice(), "");

    // Six files show how the text is shortened: the first four are named and 6 - 4 = 2 are only
    // counted.
    recovery::StartupReport many;
    for (int i = 0; i < 6; ++i)
        many.removed.add ("Presets/.P" + juce::String (i) + "_temp1a.xml");
    EXPECT_EQ (many.describe(), "Removed 6 unfinished files left by a save that was cut short: Presets/.P0_temp1a.xml, "
                                "Presets/.P1_temp1a.xml, Presets/.P2_temp1a.xml, Presets/.P3_temp1a.xml and 2 more. "
                                "Everything saved before is as it was.");
    recovery::keepStartupNotice (many);
    EXPECT_EQ (recovery::takeStartupNotice(), many.describe());
    EXPECT_EQ (recovery::takeStartupNotice(), "") << "told once";
}

// A file is swept only if its name has the form of a temporary file and it is older than the
// cutoff. The four files here differ in one of these each.
TEST (StartupNotice, ASweepLeavesFilesOfSavesUnderWayAndEverythingThatIsNotAnUnfinishedSave)
{
    testsupport::ScopedUserFolders folders;
    const auto presets = marivolute::platform::getLibraryDirectory().getChildFile ("Presets");
    ASSERT_TRUE (presets.createDirectory());
    // The first two have the temporary form, a leading dot and "_temp" with hex digits. The third
    // lacks the "_temp" part and the fourth the dot, so neither may be touched however old it is.
    const auto old = presets.getChildFile (".Lush_temp3f2a9c01.xml");
    const auto recent = presets.getChildFile (".Warm_temp77.xml");
    const auto hiddenPreset = presets.getChildFile (".hidden.xml");
    const auto named = presets.getChildFile ("My_temp12.xml");
    for (const auto& f : { old, recent, hiddenPreset, named })
        ASSERT_TRUE (f.replaceWithText ("<x/>"));
    // Puts this file four minutes before the cutoff, which lies one minute back; the other three
    // keep the time they were just written.
    ASSERT_TRUE (old.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (5)));

    const auto report = recovery::sweepLeftovers (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (1));
    EXPECT_EQ (report.removed, juce::StringArray ("Presets/.Lush_temp3f2a9c01.xml"));
    EXPECT_FALSE (old.exists());
    EXPECT_TRUE (recent.exists()) << "a save in another process may still be writing it";
    EXPECT_TRUE (hiddenPreset.exists() && named.exists());
}

// A save begun just after the start's cutoff, in the same second (the
// defaults seeded as the processor starts), is under way: the sweep must not
// take it for a leftover because the folder lists its time in whole seconds.
TEST (StartupNotice, ASaveBegunJustAfterTheCutoffInTheSameSecondIsLeftAlone)
{
    testsupport::ScopedUserFolders folders;
    const auto config = marivolute::platform::getConfigDirectory();
    ASSERT_TRUE (config.createDirectory());
    const auto underWay = config.getChildFile (".defaults_factory_temp5e1b.json");
    ASSERT_TRUE (underWay.replaceWithText ("{}"));

    // The division drops the milliseconds to get the start of a second. Going ten seconds back
    // keeps both cutoffs below, at 0.5 and 2 seconds after it, in the past.
    const auto second = (juce::Time::getCurrentTime().toMilliseconds() / 1000 - 10) * 1000;
    struct timespec times[2];
    // The first entry is the access time and the second the modification time; both get the same
    // value.
    times[0].tv_sec = times[1].tv_sec = (time_t) (second / 1000);
    times[0].tv_nsec = times[1].tv_nsec = 700 * 1000 * 1000; // 0.7 s into that second
    // Sets the time with its nanoseconds, so that the file really lies at 0.7 s and not at the
    // start of the second.
    ASSERT_EQ (::utimensat (AT_FDCWD, underWay.getFullPathName().toRawUTF8(), times, 0), 0);

    // Read in whole seconds the file would seem to be from second + 0, older than the cutoff at
    // 500 ms, and be removed. Its real 700 ms is later, so it stays.
    const auto report = recovery::sweepLeftovers (juce::Time (second + 500)); // the cutoff 0.2 s before it
    EXPECT_TRUE (report.removed.isEmpty()) << report.removed.joinIntoString (", ");
    EXPECT_TRUE (underWay.exists());

    // Now the cutoff lies 1300 ms after the file and in a later second, so the same file goes.
    // This shows that it was spared for its time and not for its name.
    const auto later = recovery::sweepLeftovers (juce::Time (second + 2000));
    EXPECT_EQ (later.removed, juce::StringArray ("Settings/.defaults_factory_temp5e1b.json")) << "a second later it is a leftover";
}
