/*
 * Exercises the defaults documents as files on disk: where they live, what reading falls back to,
 * and what a rejected or failed write leaves behind. Most tests plant a file in a throwaway config
 * folder, call the functions under dp, then compare returned values, error text, recovery copies
 * and the failure log. Reads go from file to a cached parse to typed records, so the parser tests
 * check pointers as well as values. The last part makes writes run short, first through a
 * process-wide fault hook that has to be cleared afterwards, then on real small volumes.
 */
#include "Processor/Presets/DefaultsPersistence.h"
#include "TestSupport.h"
#include "SmallVolumes.h"
#include "Util/AtomicFiles.h"

#include <BinaryData.h>
#include <gtest/gtest.h>
#include <cstdlib>

namespace dp = DefaultsPersistence;

namespace
{
// GoogleTest builds a new fixture object for each test, so each one starts with its own
// ScopedUserFolders and no documents, log or recovery copies from the test before.
class DefaultsFilesTest : public ::testing::Test
{
protected:
    testsupport::ScopedUserFolders folders;

    juce::File config() const { return dp::getConfigDirectory(); }

    // The line feed is passed explicitly because JUCE would otherwise write CRLF, and text read
    // back would no longer equal the text given. A failed assertion returns from this helper only;
    // the calling test goes on.
    static void write (const juce::File& f, const juce::String& text)
    {
        // Looking up the config folder does not create it, so the first write in a test has to.
        f.getParentDirectory().createDirectory();
        ASSERT_TRUE (f.replaceWithText (text, false, false, "\n"));
    }

    // Gives one entry per logged failure. Blank lines are dropped so that the size can be compared
    // with the number of failures, and an absent log gives an empty array.
    juce::StringArray logLines() const
    {
        juce::StringArray lines;
        lines.addLines (dp::getSaveFailureLogFile().loadFileAsString());
        lines.removeEmptyStrings();
        return lines;
    }

    // Finds only copies with a stamp in their name. The plain recovery file does not match the
    // pattern, so the two kinds of copy can be counted apart.
    juce::Array<juce::File> timestampedFiles() const
    {
        return config().findChildFiles (juce::File::findFiles, false, "defaults_user_recovery_failed_*.json");
    }
};

// Reads the resource directly instead of through dp, so that it can serve as the independent
// expected value for what dp returns.
juce::String embeddedText()
{
    int size = 0;
    auto* data = BinaryData::getNamedResource ("windows_factory_defaults_json", size);
    return juce::String::fromUTF8 (data, size);
}
} // namespace

TEST_F (DefaultsFilesTest, FilesLiveInTheConfigFolderOfXdgConfigHome)
{
    EXPECT_EQ (config(), folders.configHome().getChildFile ("Marivolute"));
    EXPECT_EQ (dp::getUserDefaultsFile().getFileName(), "defaults_user.json");
    EXPECT_EQ (dp::getFactoryDefaultsFile().getFileName(), "defaults_factory.json");
    EXPECT_EQ (dp::getTimestampedRecoveryFile (1234).getFileName(), "defaults_user_recovery_failed_1234.json");
    EXPECT_FALSE (config().exists()) << "getting the folder must not create it";
}

TEST_F (DefaultsFilesTest, IsValidJson)
{
    // The root has to be an object or an array. A bare "null" is legal JSON but is refused here,
    // and so is empty text.
    const std::pair<const char*, bool> cases[] = { { "", false }, { "null", false }, { "abc", false }, { "{", false },
                                                   { "{}", true }, { "[1, 2]", true }, { "{\"a\": 1}", true } };
    for (auto& [text, expected] : cases)
        EXPECT_EQ (dp::isValidJson (text), expected) << text;
}

TEST_F (DefaultsFilesTest, FactoryReadFallsBackToTheEmbeddedDocument)
{
    juce::String error;
    EXPECT_EQ (dp::readFactoryDefaults (&error), embeddedText()) << "no file";
    // Falling back is not an error: the caller gets a usable document and no message.
    EXPECT_TRUE (error.isEmpty());

    write (dp::getFactoryDefaultsFile(), "");
    EXPECT_EQ (dp::readFactoryDefaults (&error), embeddedText()) << "zero-byte file";
    EXPECT_TRUE (error.isEmpty());

    write (dp::getFactoryDefaultsFile(), "{\"tuning\":{}}");
    // A file with content is returned as it stands, even with a single key; nothing from the
    // embedded document is merged into the text.
    EXPECT_EQ (dp::readFactoryDefaults (&error), "{\"tuning\":{}}");
}

TEST_F (DefaultsFilesTest, UserReadHandlesEmptyMissingAndLegacyFiles)
{
    juce::String error;
    EXPECT_TRUE (dp::readUserDefaults (&error).isEmpty());
    EXPECT_EQ (error, "User defaults file does not exist");

    // "null" is not a document here.
    write (dp::getLegacyDefaultsFile(), "null");
    // Cleared before the call, so that the message checked below cannot be one left over from the
    // previous read.
    error.clear();
    EXPECT_TRUE (dp::readUserDefaults (&error).isEmpty());
    EXPECT_EQ (error, "User defaults file does not exist");
    // A rejected legacy file must not be migrated, or the "null" would become the user document.
    EXPECT_FALSE (dp::getUserDefaultsFile().exists());

    // A valid legacy file is returned and migrated; it stays in place.
    write (dp::getLegacyDefaultsFile(), "{\"modularCoresEnabled\":true}");
    error.clear();
    EXPECT_EQ (dp::readUserDefaults (&error), "{\"modularCoresEnabled\":true}");
    EXPECT_TRUE (error.isEmpty());
    // Reading has a side effect here: the legacy text is written to the user file, which takes
    // precedence from then on.
    EXPECT_EQ (dp::getUserDefaultsFile().loadFileAsString(), "{\"modularCoresEnabled\":true}");
    EXPECT_TRUE (dp::getLegacyDefaultsFile().existsAsFile());

    // A zero-byte user file reads as empty without error (and wins over legacy).
    write (dp::getUserDefaultsFile(), "");
    error.clear();
    EXPECT_TRUE (dp::readUserDefaults (&error).isEmpty());
    // The legacy file still holds valid JSON at this point, so an empty result without a message
    // shows that the user file was chosen merely because it exists.
    EXPECT_TRUE (error.isEmpty());
    EXPECT_TRUE (dp::readUserDefaultsText().isEmpty());
}

TEST_F (DefaultsFilesTest, ExistingFactoryFileIsNeverOverwritten)
{
    write (dp::getFactoryDefaultsFile(), "{\"mine\":1}");
    juce::String error;
    // The new text is valid JSON, so the refusal comes from the existing file alone.
    EXPECT_FALSE (dp::seedFactoryDefaults ("{\"other\":2}", &error));
    EXPECT_EQ (error, "Factory defaults already exist and are write-protected");
    EXPECT_EQ (dp::getFactoryDefaultsFile().loadFileAsString(), "{\"mine\":1}");

    // A zero-byte file holds nothing worth protecting and counts as absent, so seeding may fill
    // it. This matches the factory read, which also passes over an empty file.
    write (dp::getFactoryDefaultsFile(), "");
    EXPECT_TRUE (dp::seedFactoryDefaults ("{\"other\":2}", &error));
    EXPECT_EQ (dp::getFactoryDefaultsFile().loadFileAsString(), "{\"other\":2}");
}

TEST_F (DefaultsFilesTest, SeedingWritesCrlfUtf8WithoutByteOrderMark)
{
    ASSERT_TRUE (dp::seedUserDefaults (juce::String::fromUTF8 ("{\n\"name\": \"\xc3\xa9\"\n}")));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (dp::getUserDefaultsFile().loadFileAsData (bytes));
    // Both line feeds gain a carriage return, while the two bytes of the accented letter come
    // through unchanged.
    EXPECT_EQ (bytes.toString(), juce::String::fromUTF8 ("{\r\n\"name\": \"\xc3\xa9\"\r\n}"));
    // 0xef is the first byte of a UTF-8 byte order mark. Without the cast, a signed char would
    // hold -17, never equal 239, and the check would pass on any input.
    EXPECT_NE ((uint8_t) bytes[0], 0xef);
    EXPECT_FALSE (dp::getSaveFailureLogFile().exists());
}

TEST_F (DefaultsFilesTest, InvalidUserDocumentKeepsRecoveryCopyAndLogsOneLine)
{
    write (dp::getUserDefaultsFile(), "{\"kept\":true}");
    juce::String error;
    // The last argument asks for the rejected text to be kept in a recovery copy. The factory test
    // further down passes false and expects none.
    EXPECT_FALSE (dp::writeJsonFile (dp::getUserDefaultsFile(), "not json", &error, true));
    EXPECT_EQ (error, "Invalid JSON");
    EXPECT_EQ (dp::getUserDefaultsFile().loadFileAsString(), "{\"kept\":true}");
    EXPECT_EQ (dp::getRecoveryFile().loadFileAsString(), "not json");
    // The stamped copy is only a fallback; the plain recovery file could be written, so none
    // appears.
    EXPECT_TRUE (timestampedFiles().isEmpty());

    const auto lines = logLines();
    ASSERT_EQ (lines.size(), 1);
    EXPECT_TRUE (lines[0].startsWith ("["));
    // The log names a stamped path even though no such file was written this time. The match stops
    // before the stamp because that part differs from run to run.
    EXPECT_TRUE (lines[0].contains ("] Invalid JSON | userDefaults=" + dp::getUserDefaultsFile().getFullPathName()
                                    + " | recovery=" + dp::getRecoveryFile().getFullPathName()
                                    + " | recoveryTimestamped=" + config().getFullPathName() + "/defaults_user_recovery_failed_"));
    EXPECT_TRUE (lines[0].endsWith (".json"));
    EXPECT_FALSE (dp::getSaveFailureLogFile().loadFileAsString().contains ("\r")) << "log lines end in a bare line feed";
}

TEST_F (DefaultsFilesTest, BlockedRecoveryFileFallsBackToTimestampedCopy)
{
    // Both kinds of folder are tried because an empty one could be silently deleted or replaced by
    // a file operation, while one with content resists that by itself.
    for (const bool emptyFolder : { true, false })
    {
        SCOPED_TRACE (emptyFolder ? "an empty folder" : "a folder with a file");
        // Starts each pass without copies or log lines, so the counts of two below hold for the
        // second pass as well.
        config().deleteRecursively();

        // A folder stands where the copy goes; it is neither replaced nor removed.
        ASSERT_TRUE (dp::getRecoveryFile().createDirectory().wasOk());
        if (! emptyFolder)
            ASSERT_TRUE (dp::getRecoveryFile().getChildFile ("x").create().wasOk());
        // Succeeds although the plain copy is blocked, since the text reached the stamped file.
        // The fixed stamp 99 also keeps this copy apart from the one the next call makes under its
        // own stamp.
        EXPECT_TRUE (dp::writeRecoveryCopies (dp::getRecoveryFile(), "[oops", dp::getTimestampedRecoveryFile (99), "Invalid JSON"));
        EXPECT_FALSE (dp::writeJsonFile (dp::getUserDefaultsFile(), "[oops", nullptr, true));
        EXPECT_TRUE (dp::getRecoveryFile().isDirectory());

        const auto copies = timestampedFiles();
        // One copy comes from the direct call and one from the rejected write; each call also adds
        // one log line, so lines[1] belongs to the write.
        ASSERT_EQ (copies.size(), 2);
        for (const auto& copy : copies)
            EXPECT_EQ (copy.loadFileAsString(), "[oops");

        const auto lines = logLines();
        ASSERT_EQ (lines.size(), 2);
        EXPECT_TRUE (lines[1].contains ("Invalid JSON | WARNING: recovery write failed | userDefaults="));
        // Takes the path after the last "recoveryTimestamped=" up to the end of the line and looks
        // it up among the files found on disk.
        EXPECT_TRUE (copies.contains (juce::File (lines[1].fromLastOccurrenceOf ("recoveryTimestamped=", false, false))))
            << "the line names the copy written";
    }
}

TEST_F (DefaultsFilesTest, FailedUserWriteReportsPathAndKeepsText)
{
    // A non-empty folder in place of the target: the write itself fails.
    ASSERT_TRUE (dp::getUserDefaultsFile().getChildFile ("x").create().wasOk());
    juce::String error;
    EXPECT_FALSE (dp::seedUserDefaults ("{\"a\":1}", &error));
    EXPECT_EQ (error, dp::getUserDefaultsFile().getFullPathName() + " write failed");
    // Recovery is not only for invalid text: this document is valid, but it could not be stored
    // where it belongs.
    EXPECT_EQ (dp::getRecoveryFile().loadFileAsString(), "{\"a\":1}");
    EXPECT_EQ (logLines().size(), 1);
}

TEST_F (DefaultsFilesTest, FactoryWriteFailureIsLoggedWithoutRecoveryCopy)
{
    // A caller that does not want the message may pass nullptr; the failure is still returned and
    // logged.
    EXPECT_FALSE (dp::writeJsonFile (dp::getFactoryDefaultsFile(), "nope", nullptr, false));
    EXPECT_FALSE (dp::getRecoveryFile().exists());
    EXPECT_EQ (logLines().size(), 1);
    // The line keeps its userDefaults field even though the factory file was the target.
    EXPECT_TRUE (logLines()[0].contains ("] Invalid JSON | userDefaults="));
}

TEST_F (DefaultsFilesTest, UncreatableConfigFolderIsReported)
{
    // A file where the config folder should be.
    write (folders.configHome().getChildFile ("Marivolute"), "x");
    juce::String error;
    // The document itself is valid, so the message shows that the failure comes from the folder,
    // before any attempt to write the file.
    EXPECT_FALSE (dp::seedUserDefaults ("{}", &error));
    EXPECT_EQ (error, "Could not create Marivolute config directory");
    EXPECT_FALSE (dp::seedFactoryDefaults ("{}", &error));
    EXPECT_EQ (error, "Could not create Marivolute config directory");
}

//==============================================================================
TEST (DefaultsDocumentReaders, ReadJsonBoolRules)
{
    auto doc = juce::JSON::parse (R"({"t": true, "f": false, "one": 1, "half": 0.5, "low": 0.49,
        "T": " TRUE ", "F": " FALSE ", "s1": "1", "s0": "0", "yes": "yes", "arr": [1]})");
    // Each row holds key, fallback and expected result. Where the value can be converted, the
    // fallback is the opposite of the expected result, so returning the fallback by mistake fails
    // the row. In the other rows the two are equal: unknown text, an array and an absent key all
    // leave the fallback in force.
    const std::tuple<const char*, bool, bool> cases[] = {
        { "t", false, true }, { "f", true, false }, { "one", false, true }, { "half", false, true }, { "low", true, false },
        { "T", false, true }, { "F", true, false }, { "s1", false, true }, { "s0", true, false },
        { "yes", true, true }, { "yes", false, false }, { "arr", true, true }, { "missing", true, true }, { "missing", false, false }
    };
    for (auto& [key, fallback, expected] : cases)
        EXPECT_EQ (dp::readJsonBool (doc, key, fallback), expected) << key << " fallback " << fallback;
    EXPECT_TRUE (dp::readJsonBool (juce::var ("text"), "t", true)) << "not an object";
}

// Start-up uses stricter rules than readJsonBool: text is compared without trimming, and there is
// no fallback, so whatever is not recognised reads as false. Numbers share the same threshold,
// with 0.5 true and 0.4 false.
TEST (DefaultsDocumentReaders, StartupBoolRules)
{
    EXPECT_TRUE (readStartupBool (true));
    EXPECT_TRUE (readStartupBool (0.5));
    EXPECT_FALSE (readStartupBool (0.4));
    EXPECT_TRUE (readStartupBool ("TRUE"));
    EXPECT_TRUE (readStartupBool ("1"));
    EXPECT_FALSE (readStartupBool (" true ")) << "no trimming at start-up";
    EXPECT_FALSE (readStartupBool ("yes"));
    EXPECT_FALSE (readStartupBool (juce::var()));
}

TEST (DefaultsDocumentReaders, ParseTuningRange)
{
    auto tuning = juce::JSON::parse (R"({"color": {"min": 0.1, "max": 0.9, "curve": "x"},
                                         "mix": {"min": 0.25, "uiSkew": 2},
                                         "depth": {"min": -1},
                                         "width": 3})");
    TuningRange r;
    // Gives every field a known start value, so that a field left alone can be told from one that
    // was read: curve has to stay at 1.5 because the document has text there.
    r.set (0.0f, 1.0f, 1.5f, 1.0f);
    parseTuningRange (tuning, "color", r);
    // The document asks for 0.1 and the range ends up with 0, while the maximum of 0.9 from the
    // same entry is taken as written.
    EXPECT_EQ (r.min.load(), 0.0f) << "a small colour floor is dropped";
    EXPECT_FLOAT_EQ (r.max.load(), 0.9f);
    EXPECT_FLOAT_EQ (r.curve.load(), 1.5f) << "a text keeps the value";

    parseTuningRange (tuning, "mix", r);
    // The mix floor of 0.25 is taken as written, unlike the colour floor above.
    EXPECT_FLOAT_EQ (r.min.load(), 0.25f);
    EXPECT_FLOAT_EQ (r.uiSkew.load(), 2.0f);

    TuningRange d;
    parseTuningRange (tuning, "depth", d);
    EXPECT_FLOAT_EQ (d.min.load(), -1.0f) << "negative minimum stays";

    TuningRange w;
    w.set (0.0f, 2.0f, 1.0f, 1.0f);
    // Three ways to have no entry: "width" is a number, "rate" is not in the document, and the
    // last document is plain text.
    parseTuningRange (tuning, "width", w);
    parseTuningRange (tuning, "rate", w);
    parseTuningRange (juce::var ("x"), "rate", w);
    EXPECT_FLOAT_EQ (w.max.load(), 2.0f) << "non-object entries and documents change nothing";

    // Numbers a float cannot carry are rejected.
    auto* entry = new juce::DynamicObject();
    // The tree is built by hand because JSON text cannot spell infinity or NaN. 1.0e300 is an
    // ordinary double but lies far beyond the largest float, about 3.4e38.
    entry->setProperty ("min", std::numeric_limits<double>::infinity());
    entry->setProperty ("max", 1.0e300);
    entry->setProperty ("curve", std::numeric_limits<double>::quiet_NaN());
    auto* root = new juce::DynamicObject();
    // Wrapping the raw pointer in a var hands it to reference counting, so neither object needs a
    // delete.
    root->setProperty ("rate", juce::var (entry));
    TuningRange rate;
    rate.set (0.01f, 10.0f, 1.0f, 1.0f);
    parseTuningRange (juce::var (root), "rate", rate);
    EXPECT_FLOAT_EQ (rate.min.load(), 0.01f);
    EXPECT_FLOAT_EQ (rate.max.load(), 10.0f);
    EXPECT_FLOAT_EQ (rate.curve.load(), 1.0f);
}

TEST_F (DefaultsFilesTest, EmbeddedFactoryDocumentGivesSevenProgramsAndRateDefault)
{
    // The order matters: position in this list is the program index.
    const char* names[] = { "Classic (Green)", "Vintage (Red)", "Modern (Blue)", "Psychedelic (Purple)", "Core (Black)", "Duck", "Tessaline" };
    ASSERT_EQ (dp::getNumFactoryPresets(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (dp::getFactoryPresetName (i), names[i]);
    // An index past either end gives an empty name instead of failing.
    EXPECT_TRUE (dp::getFactoryPresetName (7).isEmpty());
    EXPECT_TRUE (dp::getFactoryPresetName (-1).isEmpty());
    EXPECT_NEAR (dp::getRateParameterDefault(), 5.0219f, 1.0e-4f);

    const auto vintage = dp::loadFactoryPresetRecord (1);
    EXPECT_TRUE (vintage.valid);
    EXPECT_TRUE (vintage.hq);
    // The engine index belongs to the preset and is not its position: program 1 plays engine 2.
    EXPECT_EQ (vintage.engineIndex, 2);
    EXPECT_TRUE (vintage.modularCoresEnabled) << "the document's mode applies to its presets";
    EXPECT_EQ (vintage.coreAssignments[4], 4);

    EXPECT_EQ (vintage.name, "Vintage (Red)");
    EXPECT_EQ (vintage.coreAssignments[5], 5) << "red HQ plays the tape core";
    EXPECT_FALSE (dp::loadFactoryPresetRecord (9).valid);

    // Profiles are looked up by engine index, not by program index. A lookup reports found
    // separately from valid, and an index without a profile, including a negative one, is simply
    // not found.
    const auto profile = dp::loadFactoryEngineProfileRecord (3);
    EXPECT_TRUE (profile.found && profile.valid);
    EXPECT_FLOAT_EQ (profile.rate, 1.0f) << "mapped units in the embedded document";
    EXPECT_FLOAT_EQ (profile.offset, 90.0f);
    EXPECT_TRUE (dp::loadFactoryEngineProfileRecord (2).found);
    EXPECT_FALSE (dp::loadFactoryEngineProfileRecord (5).found);
    EXPECT_FALSE (dp::loadFactoryEngineProfileRecord (-1).found);
}

TEST_F (DefaultsFilesTest, FactoryPresetsAreReadFromTheFactoryFileOnEveryCall)
{
    // Mixes sound entries with misfits: a fractional and a negative engine index, text where
    // numbers belong, a rate range with no width, and a bare 7 where an object is expected.
    write (dp::getFactoryDefaultsFile(), R"({"modularCoresEnabled": "TRUE",
        "coreAssignments": {"green": {"nq": "bbd"}},
        "tuning": {"rate": {"min": 2, "max": 2}},
        "engineParamProfiles": {"green": {"rate": 3}, "blue": 7},
        "factoryPresets": [
            {"name": "A", "engineColorIndex": 5.7, "rate": 3, "depth": "x"},
            {"name": "B", "hqEnabled": "on", "engineColorIndex": -2, "modularCoresEnabled": 0,
             "coreAssignments": {"blue": {"hq": "tape"}}},
            7 ]})");

    // The count is the length of the array, so the 7 is included; loading it by index then gives
    // an invalid record. Callers have to check valid even for an index below the count.
    EXPECT_EQ (dp::getNumFactoryPresets(), 3);
    const auto a = dp::loadFactoryPresetRecord (0);
    EXPECT_TRUE (a.valid);
    // The engine index is held between 0 and 4: 5.7 ends at 4 here, and the -2 of the second
    // preset ends at 0.
    EXPECT_EQ (a.engineIndex, 4);
    EXPECT_FALSE (a.hq);
    EXPECT_FLOAT_EQ (a.rate, 3.0f);
    // Text cannot serve as a depth, so the default of 0.5 stands, while the numeric rate of the
    // same preset is kept.
    EXPECT_FLOAT_EQ (a.depth, 0.5f);
    // The preset has no mode of its own and takes the document's, where the text "TRUE" counts as
    // true.
    EXPECT_TRUE (a.modularCoresEnabled);

    const auto b = dp::loadFactoryPresetRecord (1);
    EXPECT_EQ (b.engineIndex, 0);
    EXPECT_FALSE (b.hq) << "unknown text keeps the fallback";
    EXPECT_FALSE (b.modularCoresEnabled) << "the preset's own value wins";

    EXPECT_FALSE (dp::loadFactoryPresetRecord (2).valid) << "not an object";
    EXPECT_FALSE (dp::loadFactoryPresetRecord (3).valid);
    EXPECT_FLOAT_EQ (dp::getRateParameterDefault(), 1.0f) << "min not below max";

    const auto green = dp::loadFactoryEngineProfileRecord (0);
    EXPECT_TRUE (green.found && green.valid);
    EXPECT_FLOAT_EQ (green.rate, 3.0f);
    // The profile names only a rate; its width comes from the default.
    EXPECT_FLOAT_EQ (green.width, 1.0f);
    EXPECT_FALSE (dp::loadFactoryEngineProfileRecord (1).found);

    write (dp::getFactoryDefaultsFile(), "{\"factoryPresets\": {}}");
    // An object in place of the preset list means no presets. The file is still a usable document,
    // so the embedded one does not step in.
    EXPECT_EQ (dp::getNumFactoryPresets(), 0);
    // Not a document at all: the embedded copy stands in.
    const auto embeddedRateDefault = [this]
    {
        // With the file gone, the rate default comes from the embedded document. It is recorded
        // now so that it can be compared once the array is in place.
        dp::getFactoryDefaultsFile().deleteFile();
        return dp::getRateParameterDefault();
    }();
    write (dp::getFactoryDefaultsFile(), "[1, 2]");
    // An array passes isValidJson, yet it cannot act as a defaults document because it has no
    // named entries.
    EXPECT_EQ (dp::getNumFactoryPresets(), 7);
    EXPECT_FLOAT_EQ (dp::getRateParameterDefault(), embeddedRateDefault);
}

TEST_F (DefaultsFilesTest, DocumentsAreParsedOnceAndReadAgainOnlyWhenTheirFileChanges)
{
    write (dp::getFactoryDefaultsFile(), R"({"factoryPresets": [ {"name": "One"}, {"name": "Two"} ]})");
    write (dp::getUserDefaultsFile(), R"({"modularCoresEnabled": true})");

    // These two keep the first parsed objects alive. A later parse therefore cannot land at the
    // same address, which would make the pointer comparisons meaningless.
    const auto factory = dp::loadFactoryDefaultsJson();
    const auto user = dp::loadUserDefaultsJson();
    ASSERT_TRUE (factory.has_value() && user.has_value());
    // Every instance reads the same parsed object while the files stay.
    for (int i = 0; i < 3; ++i)
    {
        // Equal pointers show that the same parsed object is handed out, not merely an equal one.
        EXPECT_EQ (dp::loadFactoryDefaultsJson()->getDynamicObject(), factory->getDynamicObject());
        EXPECT_EQ (dp::loadUserDefaultsJson()->getDynamicObject(), user->getDynamicObject());
        EXPECT_EQ (dp::getFactoryPresetName (1), "Two");
    }

    // A rewrite of the same size is seen at once (the stamp is more than the size).
    write (dp::getFactoryDefaultsFile(), R"({"factoryPresets": [ {"name": "Uno"}, {"name": "Dos"} ]})");
    EXPECT_NE (dp::loadFactoryDefaultsJson()->getDynamicObject(), factory->getDynamicObject());
    EXPECT_EQ (dp::getFactoryPresetName (1), "Dos");
    EXPECT_EQ (dp::getNumFactoryPresets(), 2);

    // A user document that stops being JSON is no document; a missing one
    // falls back to the legacy file.
    write (dp::getUserDefaultsFile(), "{ broken");
    EXPECT_FALSE (dp::loadUserDefaultsJson().has_value());
    dp::getUserDefaultsFile().deleteFile();
    write (dp::getLegacyDefaultsFile(), R"({"legacy": 1})");
    ASSERT_TRUE (dp::loadUserDefaultsJson().has_value());
    EXPECT_TRUE (dp::loadUserDefaultsJson()->hasProperty ("legacy"));
}

TEST_F (DefaultsFilesTest, SeededCopiesShareTheEmbeddedParseAndAnEditedCopyIsParsedAfresh)
{
    const auto embedded = embeddedText();
    ASSERT_TRUE (embedded.isNotEmpty());
    ASSERT_TRUE (dp::seedFactoryDefaults (embedded));
    ASSERT_TRUE (dp::seedUserDefaults (embedded));

    // Both seeded files hold the embedded document: one parse for the three.
    const auto factory = dp::loadFactoryDefaultsJson();
    const auto user = dp::loadUserDefaultsJson();
    ASSERT_TRUE (factory.has_value() && user.has_value());
    // Sharing works across files: the user and factory documents have the same content and so give
    // the same object.
    EXPECT_EQ (user->getDynamicObject(), factory->getDynamicObject());
    EXPECT_EQ (juce::JSON::toString (*user), juce::JSON::toString (juce::JSON::parse (embedded)));

    // A copy that differs by one character (same length) is its own document.
    const auto edited = embedded.replace ("\"modularCoresEnabled\":true", "\"modularCoresEnabled\":1111");
    // If the key were spelled or spaced differently, replace would change nothing and the checks
    // below would compare the document with itself. "true" and "1111" both have four characters,
    // so the length stays equal and the text stays valid JSON.
    ASSERT_NE (edited, embedded) << "the fixture needs the key in the embedded document";
    ASSERT_EQ (edited.length(), embedded.length());
    write (dp::getUserDefaultsFile(), edited);
    const auto reread = dp::loadUserDefaultsJson();
    ASSERT_TRUE (reread.has_value());
    EXPECT_NE (reread->getDynamicObject(), factory->getDynamicObject());
    // The number shows which text was parsed: the edited copy gives an int where the embedded
    // document has a bool.
    EXPECT_TRUE ((*reread)["modularCoresEnabled"].isInt());
    EXPECT_TRUE ((*dp::loadFactoryDefaultsJson())["modularCoresEnabled"].isBool()) << "the shared parse is untouched";

    // Text that is not JSON stays invalid whatever its length.
    EXPECT_FALSE (dp::isValidJson (embedded.dropLastCharacters (1) + "x"));
    // The text rejected just above has the same length as this one, so matching the embedded
    // document by length alone would wrongly accept it.
    EXPECT_TRUE (dp::isValidJson (embedded));
}

//==============================================================================
// A volume that fills up during a write: the document on disk stays whole,
// the failure is reported and logged, and the user's text is kept where
// there is room for it.

namespace
{
/** The medium takes budget more bytes in all, then reports itself full. */
void limitWritesTo (size_t budget)
{
    // The count lives on the heap because the hook outlives this function, and copies of the hook
    // have to draw on one shared budget.
    auto left = std::make_shared<size_t> (budget);
    marivolute::atomicfile::setWriteFaultForTesting ([left] (const juce::File&, size_t n) {
        // With a budget of 8, a write of 5 bytes is taken whole and leaves 3; a second write of 5
        // gets 3, and any after that gets 0. A result below the requested size is what signals a
        // full medium.
        const auto taken = std::min (n, *left);
        *left -= taken;
        return taken;
    });
}

// Clears the hook when the scope ends, also when a failed ASSERT leaves the test early. The hook
// is global, so a forgotten one would make writes in later tests fail.
struct NoWriteFault
{
    ~NoWriteFault() { marivolute::atomicfile::setWriteFaultForTesting ({}); }
};
} // namespace

TEST_F (DefaultsFilesTest, FullVolumeNeverTruncatesADocument)
{
    NoWriteFault restore;
    const auto embedded = embeddedText();
    // The document has to be larger than the budget, or the write below would fit and nothing
    // would be tested.
    ASSERT_GT (embedded.getNumBytesAsUTF8(), 20480u);

    // Seeding the factory document with 20 kB of room: nothing is written.
    limitWritesTo (20480);
    juce::String error;
    EXPECT_FALSE (dp::seedFactoryDefaults (embedded, &error));
    EXPECT_EQ (error, dp::getFactoryDefaultsFile().getFullPathName() + " write failed");
    // Not even a shortened file may remain, since a later seeding would take it for an existing
    // document and refuse to replace it.
    EXPECT_FALSE (dp::getFactoryDefaultsFile().exists());
    ASSERT_EQ (logLines().size(), 1);
    EXPECT_EQ (dp::getNumFactoryPresets(), 7) << "the embedded copy stands in";

    // Saving over a valid user document: the old one stays, failure is reported.
    marivolute::atomicfile::setWriteFaultForTesting ({});
    // Written with the limit lifted, so that there is a complete document to lose; the budget of 8
    // bytes then stops the replacement early.
    ASSERT_TRUE (dp::seedUserDefaults ("{\"old\": true}"));
    limitWritesTo (8);
    EXPECT_FALSE (dp::seedUserDefaults (embedded, &error));
    EXPECT_EQ (error, dp::getUserDefaultsFile().getFullPathName() + " write failed");
    EXPECT_EQ (dp::getUserDefaultsFile().loadFileAsString(), "{\"old\": true}");
    EXPECT_FALSE (dp::getRecoveryFile().exists()); // no room for the copy either
    // Index 1 is the second failure of this test; the factory seeding logged the first.
    EXPECT_TRUE (logLines()[1].contains ("write failed | WARNING: recovery write failed"));

}

TEST_F (DefaultsFilesTest, DamagedFactoryFileGivesWayToTheEmbeddedCopyAndIsSetAside)
{
    const auto embedded = embeddedText();
    const char nulBytes[] = { 0, 0, 0, 0 };
    juce::MemoryBlock randomBytes (4096);
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    juce::Random (1303).fillBitsRandomly (randomBytes.getData(), randomBytes.getSize());

    struct Case { const char* name; juce::MemoryBlock bytes; };
    // The bracket case opens 200,000 nested arrays, which a parser that recurses once per level
    // would follow just as deep; it has to be turned down like the others. The last case is valid
    // JSON but still counts as damaged, because its root is not an object.
    const Case cases[] {
        { "truncated", juce::MemoryBlock (embedded.toRawUTF8(), 20480) },
        { "random bytes", randomBytes },
        { "200,000 brackets", juce::MemoryBlock (juce::String::repeatedString ("[", 200000).toRawUTF8(), 200000) },
        { "NUL bytes", juce::MemoryBlock (nulBytes, sizeof (nulBytes)) },
        { "an array, not a document", juce::MemoryBlock ("[1, 2]", 6) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Removes the copy set aside by the previous case, so that exactly one is found below.
        config().deleteRecursively();
        config().createDirectory();
        // Written as raw bytes, because a text write could change the line ends or stop at a NUL.
        ASSERT_TRUE (dp::getFactoryDefaultsFile().replaceWithData (c.bytes.getData(), c.bytes.getSize()));

        EXPECT_EQ (dp::readFactoryDefaults(), embedded);
        EXPECT_EQ (dp::getNumFactoryPresets(), 7);
        // Reading only falls back and leaves the damaged file in place; moving it away is the
        // separate step below.
        EXPECT_TRUE (dp::isFactoryFileDamaged());

        ASSERT_TRUE (dp::setAsideDamagedFactoryDefaults());
        EXPECT_FALSE (dp::getFactoryDefaultsFile().exists());
        const auto copies = config().findChildFiles (juce::File::findFiles, false, "defaults_factory_damaged_*.json");
        ASSERT_EQ (copies.size(), 1);
        juce::MemoryBlock kept;
        copies[0].loadFileAsData (kept);
        // The copy keeps the damaged bytes exactly, so whatever can still be recovered from them
        // is not lost.
        EXPECT_TRUE (kept == c.bytes);
    }

    // A sound document, even an edited one, is never set aside.
    ASSERT_TRUE (dp::getFactoryDefaultsFile().replaceWithText ("{\"factoryPresets\": []}"));
    EXPECT_FALSE (dp::isFactoryFileDamaged());
    EXPECT_FALSE (dp::setAsideDamagedFactoryDefaults());
    // An empty preset list is a valid choice by the user and is not filled from the embedded
    // document.
    EXPECT_EQ (dp::getNumFactoryPresets(), 0);
}

// Repeats the full-volume checks against a real file system instead of the write hook, and adds a
// read-only one. It needs prepared volumes and skips itself without them.
TEST (DefaultsFilesOnSmallVolumes, SeedingAFullVolumeWritesNothingPartialAndLogsIt)
{
    const auto volumes = testsupport::SmallVolumes::fromEnvironment();
    if (! volumes.available())
        GTEST_SKIP() << "runs under tests/run_on_small_volumes.sh";

    testsupport::ScopedUserFolders folders;
    const auto config = volumes.full.getChildFile ("config");
    ::setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);
    // Confirms that the changed variable is picked up before anything is written, so the documents
    // below land on the small volume.
    ASSERT_EQ (dp::getConfigDirectory(), config.getChildFile ("Marivolute"));
    dp::getConfigDirectory().createDirectory();
    // The old document has to be stored while there is still room; it is the one that must survive
    // the failed save.
    ASSERT_TRUE (dp::seedUserDefaults ("{\"old\": true}"));

    // Leaves 20480 bytes, the same room as in the simulated test.
    volumes.fillLeaving (20 * 1024);
    juce::String error;
    EXPECT_FALSE (dp::seedFactoryDefaults (embeddedText(), &error));
    EXPECT_EQ (error, dp::getFactoryDefaultsFile().getFullPathName() + " write failed");
    EXPECT_FALSE (dp::getFactoryDefaultsFile().exists());
    EXPECT_FALSE (dp::seedUserDefaults (embeddedText()));
    EXPECT_EQ (dp::getUserDefaultsFile().loadFileAsString(), "{\"old\": true}");
    EXPECT_EQ (dp::getNumFactoryPresets(), 7);
    EXPECT_TRUE (dp::getSaveFailureLogFile().loadFileAsString().contains (" write failed"));
    // Space is given back before the clean-up, and the volume is left as it was found for the next
    // run.
    volumes.releaseFill();
    config.deleteRecursively();

    // A read-only volume: the prepared user document stays, failure is reported.
    ::setenv ("XDG_CONFIG_HOME", volumes.readOnly.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
    const auto before = dp::getUserDefaultsFile().loadFileAsString();
    // Without a prepared document, both reads would give empty text and the final comparison would
    // pass without proving anything.
    ASSERT_TRUE (before.isNotEmpty());
    EXPECT_FALSE (dp::seedUserDefaults ("{\"new\": true}", &error));
    EXPECT_EQ (dp::getUserDefaultsFile().loadFileAsString(), before);
}
