/*
 * Keeps the JSON defaults documents in the config folder and turns the factory one into presets,
 * engine profiles and a rate default. The text readers go to disk on each call, while the parsed
 * loaders go through a process-wide cache checked against the file's stamp and hand out shared
 * trees that callers must not change. Factory data falls back to the document embedded in the
 * binary; user data falls back to a legacy file, which is migrated on the way. Seeds and saves go
 * through writeJsonFile, which validates first and turns a failure into recovery copies or a log
 * line. A damaged factory file has to be set aside before seeding, because seeding refuses a
 * factory file that has content.
 */
#include "DefaultsPersistence.h"
#include "../../Util/AtomicFiles.h"
#include "../../Util/UntrustedText.h"
#include "../../Util/UserDocuments.h"

#include "DSP/FactoryDefaultsTable.h"
#include "Platform/Platform.h"
#include "../StateSnapshot.h"

#include <BinaryData.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <mutex>

namespace DefaultsPersistence
{
namespace
{
const char* const factoryResourceName = "windows_factory_defaults_json";

// Callers may pass null when they do not want the reason, as readUserDefaultsText does.
void setError (juce::String* error, const juce::String& text)
{
    if (error != nullptr)
        *error = text;
}

/** A number that can reach a float unharmed (finite, within float range). */
bool readNumber (const juce::var& value, double& out)
{
    // Bools and numeric text are refused, so "0.5" in quotes counts as missing. On failure out
    // keeps its old value.
    if (! (value.isInt() || value.isInt64() || value.isDouble()))
        return false;

    const double d = (double) value;

    // A double such as 1e39 is finite but beyond the float maximum of about 3.4e38, and the
    // callers narrow the result to float.
    if (! std::isfinite (d) || std::abs (d) > (double) std::numeric_limits<float>::max())
        return false;

    out = d;
    return true;
}

// Also works when object is no object at all: getProperty then gives a void value, which
// readNumber refuses, and the fallback comes back.
double numberOr (const juce::var& object, const juce::Identifier& key, double fallback)
{
    double d = fallback;
    return readNumber (object.getProperty (key, {}), d) ? d : fallback;
}

// The line names the user and recovery paths whichever document failed, so a factory failure
// carries them too.
juce::String failureLine (const juce::String& message, const juce::File& timestampedFile)
{
    return "[" + juce::Time::getCurrentTime().toString (true, true, true, true) + "] " + message
           + " | userDefaults=" + getUserDefaultsFile().getFullPathName()
           + " | recovery=" + getRecoveryFile().getFullPathName()
           + " | recoveryTimestamped=" + timestampedFile.getFullPathName() + "\n";
}

// Goes to the JUCE log and to the failure log file. The folder is created first, since its absence
// may be the very reason the save failed.
void writeFailureLine (const juce::String& message, const juce::File& timestampedFile)
{
    const auto line = failureLine (message, timestampedFile);
    juce::Logger::writeToLog ("DefaultsPersistence: " + line.trimEnd());
    getConfigDirectory().createDirectory();
    getSaveFailureLogFile().appendText (line, false, false, "\n");
}

/** A defaults document's text; empty, with the reason logged once, when it
    is no regular file or larger than any defaults document. */
juce::String readDocumentText (const juce::File& file)
{
    auto read = marivolute::userdocs::readText (file);
    if (! read.ok())
        marivolute::userdocs::logSkippedOnce ("DefaultsPersistence", file, read.problem);
    return read.text;
}

/** A JSON object proper (JUCE counts arrays as objects too). */
bool isJsonObject (const juce::var& v)
{
    return v.isObject() && ! v.isArray();
}

/** A defaults document as read and parsed, shared by every instance of the
    process and read again only when the file changes. Never modified once
    made: callers that change what they read clone it first. */
struct ParsedDocument
{
    marivolute::platform::FileStamp stamp;
    juce::String text;
    juce::var parsed;
};

/** The embedded factory document's text (empty when it is no JSON) and its
    parse, made once per process: the first load of a fresh configuration
    seeds both defaults files from it and reads them back, and a parse of
    the whole document costs milliseconds of the load's message each time.
    Never modified once made. */
struct EmbeddedFactory
{
    juce::String text;
    juce::var parsed;
};

const EmbeddedFactory& embeddedFactory()
{
    // A function-local static is initialised once even when several threads arrive together. A
    // failed result is kept as well: text and parse then stay empty for the life of the process.
    static const EmbeddedFactory made = []
    {
        EmbeddedFactory e;
        int size = 0;
        const char* data = BinaryData::getNamedResource (factoryResourceName, size);
        if (data == nullptr || size <= 0)
            return e;
        const auto text = juce::String::fromUTF8 (data, size);
        auto parsed = text.isNotEmpty() ? marivolute::untrusted::parseJson (text, marivolute::untrusted::maxDocumentDepth)
                                        : juce::var();
        // Text and parse are set together or not at all, so a non-empty text means that a usable
        // parse exists.
        if (! parsed.isVoid())
        {
            e.text = text;
            e.parsed = std::move (parsed);
        }
        return e;
    }();
    return made;
}

/** Text that is the embedded document, which needs no parse of its own. */
bool isEmbeddedFactoryText (const juce::String& text)
{
    const auto& embedded = embeddedFactory().text;
    // The match is exact, character for character; a copy that differs even in its line ends takes
    // the ordinary parse. The test for empty keeps an empty file from passing as the embedded
    // document when there is none.
    return embedded.isNotEmpty() && text.length() == embedded.length() && text == embedded;
}

// Returns the cached document while the file's stamp is unchanged, else reads, parses and stores a
// new one. The result is never null: a missing file gives an empty text and a void parse, and is
// cached too. A caller's shared pointer stays valid after a newer document replaces the entry.
std::shared_ptr<const ParsedDocument> readParsedDocument (const juce::File& file)
{
    static std::mutex lock;
    static std::map<juce::String, std::shared_ptr<const ParsedDocument>> documents;

    const auto key = file.getFullPathName();
    // The stamp is taken before the read, so that the second stamp after it can reveal a change in
    // between.
    const auto stamp = marivolute::platform::getFileStamp (file);
    {
        // The lock covers the map only, not the read and parse, so a slow file does not hold up
        // callers of another one. Two threads may therefore both parse the same file; the later
        // one to store wins and both results are usable.
        const std::lock_guard<std::mutex> sl (lock);
        if (auto it = documents.find (key); it != documents.end() && it->second->stamp == stamp)
            return it->second;
    }

    auto doc = std::make_shared<ParsedDocument>();
    doc->stamp = stamp;
    if (stamp.exists)
    {
        doc->text = readDocumentText (file);
        // A file that changed while it was read is not kept: the next call reads it again.
        if (marivolute::platform::getFileStamp (file) != stamp)
            doc->stamp = {};
        // A seeded copy of the embedded document shares its parse (read
        // only, as every parsed document here).
        if (isEmbeddedFactoryText (doc->text))
            doc->parsed = embeddedFactory().parsed;
        else if (doc->text.isNotEmpty())
            doc->parsed = marivolute::untrusted::parseJson (doc->text, marivolute::untrusted::maxDocumentDepth);
    }

    const std::lock_guard<std::mutex> sl (lock);
    documents[key] = doc;
    return doc;
}

/** The embedded factory document, parsed once. */
const juce::var& embeddedFactoryDocument()
{
    return embeddedFactory().parsed;
}

// Collapsing to "\n" first keeps existing pairs from doubling their "\r": "a\r\nb\nc" becomes
// "a\nb\nc" and then "a\r\nb\r\nc".
bool writeDocument (const juce::File& file, const juce::String& text, bool toMedium = true)
{
    // Documents are kept with "\r\n" line ends.
    const auto kept = text.replace ("\r\n", "\n").replace ("\n", "\r\n");
    return toMedium ? marivolute::writeTextFileAtomically (file, kept) : marivolute::writeDiagnosticTextAtomically (file, kept);
}
} // namespace

juce::File getConfigDirectory() { return marivolute::platform::getConfigDirectory(); }
juce::File getFactoryDefaultsFile() { return getConfigDirectory().getChildFile ("defaults_factory.json"); }
juce::File getUserDefaultsFile() { return getConfigDirectory().getChildFile ("defaults_user.json"); }
juce::File getLegacyDefaultsFile() { return getConfigDirectory().getChildFile ("defaults.json"); }
juce::File getRecoveryFile() { return getConfigDirectory().getChildFile ("defaults_user_recovery_last_attempt.json"); }
juce::File getSaveFailureLogFile() { return getConfigDirectory().getChildFile ("defaults_save_failures.log"); }

// The millisecond count gives each failure its own name, so 1234 yields
// defaults_user_recovery_failed_1234.json, whereas the plain recovery file has one fixed name.
juce::File getTimestampedRecoveryFile (juce::int64 millisecondsSinceEpoch)
{
    return getConfigDirectory().getChildFile ("defaults_user_recovery_failed_" + juce::String (millisecondsSinceEpoch) + ".json");
}

juce::File getDamagedFactoryCopyFile (juce::int64 millisecondsSinceEpoch)
{
    return getConfigDirectory().getChildFile ("defaults_factory_damaged_" + juce::String (millisecondsSinceEpoch) + ".json");
}

// Looser than isFactoryDocument: an array passes here but not there. The embedded text is accepted
// without a parse because embeddedFactory keeps it only when it parsed.
bool isValidJson (const juce::String& text)
{
    if (isEmbeddedFactoryText (text))
        return true;
    return text.isNotEmpty() && ! marivolute::untrusted::parseJson (text, marivolute::untrusted::maxDocumentDepth).isVoid();
}

bool isFactoryDocument (const juce::String& text)
{
    if (isEmbeddedFactoryText (text))
        return isJsonObject (embeddedFactory().parsed);
    const auto parsed = text.isNotEmpty() ? marivolute::untrusted::parseJson (text, marivolute::untrusted::maxDocumentDepth) : juce::var();
    return isJsonObject (parsed);
}

juce::String getEmbeddedFactoryDefaultsText()
{
    return embeddedFactory().text;
}

// An empty file does not count as damaged, since seedFactoryDefaults writes over it without
// setting it aside.
bool isFactoryFileDamaged()
{
    const auto doc = readParsedDocument (getFactoryDefaultsFile());
    return doc->stamp.exists && doc->stamp.size > 0 && ! isJsonObject (doc->parsed);
}

// Must run before seedFactoryDefaults, which refuses a file with content. The damaged bytes are
// moved rather than deleted, so they can still be inspected.
bool setAsideDamagedFactoryDefaults()
{
    if (! isFactoryFileDamaged())
        return false;

    const auto file = getFactoryDefaultsFile();
    const auto copy = getDamagedFactoryCopyFile (juce::Time::currentTimeMillis());

    // rename() never replaces a folder; an existing copy of the same
    // millisecond is not overwritten either.
    if (copy.exists() || std::rename (file.getFullPathName().toRawUTF8(), copy.getFullPathName().toRawUTF8()) != 0)
        return false;

    juce::Logger::writeToLog ("DefaultsPersistence: damaged " + file.getFullPathName() + " kept as " + copy.getFullPathName());
    return true;
}

// The error is set only when neither the file nor the embedded document can serve; falling back to
// the embedded one is not reported as an error.
juce::String readFactoryDefaults (juce::String* error)
{
    const auto file = getFactoryDefaultsFile();

    if (file.existsAsFile())
    {
        const auto text = readDocumentText (file);

        // A file that does not hold a factory document (truncated, foreign
        // bytes, unreadable) gives way to the embedded copy: factory data
        // always comes back. Start-up sets it aside and seeds a fresh one.
        if (isFactoryDocument (text))
            return text;
    }

    const auto embedded = getEmbeddedFactoryDefaultsText();

    if (embedded.isNotEmpty())
        return embedded;

    setError (error, "Factory defaults file does not exist");
    return {};
}

juce::String readUserDefaults (juce::String* error)
{
    const auto file = getUserDefaultsFile();

    if (file.existsAsFile())
    {
        auto read = marivolute::userdocs::readText (file);

        // The text is returned as it stands, without a JSON check; callers that need an object
        // must parse it themselves.
        if (read.ok())
            return read.text;

        marivolute::userdocs::logSkippedOnce ("DefaultsPersistence", file, read.problem);

        // An existing file that cannot be read ends the search here. Going on to the legacy file
        // would migrate old values over the user's current file.
        setError (error, "Failed to read user defaults file");
        return {};
    }

    const auto legacy = getLegacyDefaultsFile();

    if (legacy.existsAsFile())
    {
        const auto text = readDocumentText (legacy);

        // Only valid JSON is migrated. The result of the write is not looked at: the legacy text
        // is returned either way, and if no user file came of it, the next call tries the
        // migration again.
        if (isValidJson (text))
        {
            // Migrate to the current name; the legacy file stays where it is.
            writeJsonFile (file, text, nullptr, true);
            return text;
        }
    }

    setError (error, "User defaults file does not exist");
    return {};
}

juce::String readUserDefaultsText()
{
    return readUserDefaults (nullptr);
}

bool seedFactoryDefaults (const juce::String& text, juce::String* error)
{
    const auto file = getFactoryDefaultsFile();

    // A file of zero bytes is treated as absent, so a seed lost to a power cut can be written
    // again.
    if (file.existsAsFile() && file.getSize() > 0)
    {
        setError (error, "Factory defaults already exist and are write-protected");
        return false;
    }

    // As a factory document, a failed seed is only logged and gets no recovery copies; the text
    // can be had again from the binary.
    return writeJsonFile (file, text, error, false, false);
}

// Unlike the factory seed, this does not look for an existing file, so the caller must have made
// sure that there is nothing to keep. A failure writes recovery copies as for a user's save.
bool seedUserDefaults (const juce::String& text, juce::String* error)
{
    return writeJsonFile (getUserDefaultsFile(), text, error, true, false);
}

// Order matters: folder, then validation, then the write, so text that is not JSON never reaches
// the target.
bool writeJsonFile (const juce::File& target, const juce::String& text, juce::String* error, bool isUserDocument, bool toMedium)
{
    const auto recovery = getRecoveryFile();
    const auto timestamped = getTimestampedRecoveryFile (juce::Time::currentTimeMillis());

    // Every failure leaves through here. A user document's text is kept in the recovery files even
    // when it is not valid JSON, so the user's data is not lost with the save.
    auto fail = [&] (const juce::String& message)
    {
        setError (error, message);

        if (isUserDocument)
            writeRecoveryCopies (recovery, text, timestamped, message);
        else
            logSaveFailure (message);

        return false;
    };

    if (! target.getParentDirectory().createDirectory().wasOk())
        return fail ("Could not create Marivolute config directory");

    if (! isValidJson (text))
        return fail ("Invalid JSON");

    if (writeDocument (target, text, toMedium))
        return true;

    return fail (target.getFullPathName() + " write failed");
}

// The timestamped file is tried only when the fixed recovery file could not be written. Both use
// the default toMedium, so they wait for the medium even when the failed write was a seed. True
// means that a copy exists in at least one of the two places.
bool writeRecoveryCopies (const juce::File& recoveryFile, const juce::String& text,
                          const juce::File& timestampedFile, const juce::String& failureMessage)
{
    auto message = failureMessage;
    const bool recoveryWritten = writeDocument (recoveryFile, text);

    if (! recoveryWritten)
    {
        writeDocument (timestampedFile, text);
        message += " | WARNING: recovery write failed";
    }

    // The line names the timestamped file this failure actually used.
    writeFailureLine (message, timestampedFile);
    return recoveryWritten || timestampedFile.existsAsFile();
}

// Only logs: the timestamped path appears in the line for its common format, but no copy is
// written to it.
void logSaveFailure (const juce::String& message)
{
    writeFailureLine (message, getTimestampedRecoveryFile (juce::Time::currentTimeMillis()));
}

//==============================================================================
std::optional<juce::var> loadFactoryDefaultsJson()
{
    // The same choice as readFactoryDefaults (the file while it holds a
    // factory document, else the embedded one), without reading or parsing
    // again while the file stays as it was: hosts ask for program names often.
    if (const auto doc = readParsedDocument (getFactoryDefaultsFile()); isJsonObject (doc->parsed))
        return doc->parsed;

    if (const auto& embedded = embeddedFactoryDocument(); isJsonObject (embedded))
        return embedded;

    return std::nullopt;
}

// Takes the cached parse of the user file when there is one, and otherwise goes through
// readUserDefaults, which may write the migrated file.
std::optional<juce::var> loadUserDefaultsJson()
{
    const auto file = getUserDefaultsFile();
    if (file.existsAsFile())
    {
        const auto doc = readParsedDocument (file);
        if (doc->parsed.isObject()) // as the start-up reader always took it
            return doc->parsed;
        // A user file that exists but holds no object gives nothing rather than the legacy values.
        // Only a file that is gone by the time of its stamp goes on to the legacy path.
        if (doc->stamp.exists)
            return std::nullopt;
    }

    // The legacy file and its migration.
    const auto text = readUserDefaults (nullptr);
    auto parsed = text.isNotEmpty() ? marivolute::untrusted::parseJson (text, marivolute::untrusted::maxDocumentDepth)
                                    : juce::var();
    if (! parsed.isObject()) // as the start-up reader always took it
        return std::nullopt;
    return parsed;
}

// Counts the array's entries as they are, including any that are not objects and for which
// loadFactoryPresetRecord returns an invalid record.
int getNumFactoryPresets()
{
    const auto doc = loadFactoryDefaultsJson();

    if (! doc.has_value())
        return 0;

    const auto& presets = doc->getProperty ("factoryPresets", {});
    return presets.isArray() ? presets.size() : 0;
}

// Gives an empty name for an index that is out of range, the same as for a preset without a name.
juce::String getFactoryPresetName (int index)
{
    const auto preset = loadFactoryPresetRecord (index);
    return preset.valid ? preset.name : juce::String();
}

// Each early return leaves valid false. Values start from the defaults of FactoryPreset and are
// replaced only where the preset has a usable number.
FactoryPreset loadFactoryPresetRecord (int index)
{
    FactoryPreset preset;

    if (index < 0)
        return preset;

    const auto doc = loadFactoryDefaultsJson();

    if (! doc.has_value())
        return preset;

    const auto& presets = doc->getProperty ("factoryPresets", {});

    if (! presets.isArray() || index >= presets.size())
        return preset;

    const auto& element = presets[index];

    if (! element.isObject())
        return preset;

    preset.name = element.getProperty ("name", {}).toString();
    // The table drives the copy: a row needs both a key in the document and a member to receive
    // the value. A missing or unusable entry writes the member's current value back.
    for (const auto& row : hostParamTable)
        if (row.stateKey != nullptr && row.value != nullptr)
            preset.*row.value = (float) numberOr (element, row.stateKey, preset.*row.value);
    preset.hq = readJsonBool (element, rowOf (HostParam::hq).stateKey, false);

    double engine = 0.0;
    // The inner limit comes first because converting a double beyond the range of int is
    // undefined. The conversion truncates, so 2.9 gives 2, 7 gives 4 and -3 gives 0; without a
    // number the default engine stays.
    if (readNumber (element.getProperty (rowOf (HostParam::engineColor).stateKey, {}), engine))
        preset.engineIndex = juce::jlimit (0, 4, (int) juce::jlimit (-1.0e6, 1.0e6, engine));

    // The preset's own flag wins, then the document-wide one, then false.
    preset.modularCoresEnabled = readJsonBool (element, "modularCoresEnabled",
                                               readJsonBool (*doc, "modularCoresEnabled", false));

    std::array<uint8_t, 10> slots { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    // On failure all ten slots are set again, so nothing a failed parse may have left in them
    // survives.
    if (! parseCoreAssignments (doc->getProperty ("coreAssignments", {}), slots))
        slots = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    preset.coreAssignments = slots;

    if (element.hasProperty ("coreAssignments"))
    {
        // Parsed into a separate array, so that a malformed list in the preset leaves the
        // document-wide assignment in place.
        std::array<uint8_t, 10> own {};
        if (parseCoreAssignments (element.getProperty ("coreAssignments", {}), own))
            preset.coreAssignments = own;
    }

    preset.valid = true;
    return preset;
}

// found tells that the document has an entry for the engine; valid is the entry's own flag and
// counts as true when left out. A caller has to look at both.
FactoryEngineProfile loadFactoryEngineProfileRecord (int engineIndex)
{
    FactoryEngineProfile profile;

    // The bound also protects the index into the engine keys further down.
    if (engineIndex < 0 || engineIndex > 4)
        return profile;

    const auto doc = loadFactoryDefaultsJson();

    if (! doc.has_value())
        return profile;

    const auto& profiles = doc->getProperty ("engineParamProfiles", {});

    if (! profiles.isObject())
        return profile;

    const auto& entry = profiles.getProperty (marivolute::factorydefaults::getEngineKeys()[(size_t) engineIndex], {});

    if (! entry.isObject())
        return profile;

    profile.valid = readJsonBool (entry, "valid", true);
    // Profile entries are keyed by the row's id, not by the stateKey that presets use.
    for (const auto& row : hostParamTable)
        if (row.profileValue != nullptr)
            profile.*row.profileValue = (float) numberOr (entry, row.id, profile.*row.profileValue);
    profile.found = true;
    return profile;
}

// Runs the rate curve backwards: 1 Hz is placed within min to max, the curve's exponent is undone,
// and the result is scaled to the parameter's span of 0.01 to 10. With 0.01, 10 and curve 1, r is
// 0.99 / 9.99 and the result 1.0; with curve 2, r is about 0.0991, its root about 0.315 and the
// result about 3.16.
float getRateParameterDefault()
{
    const auto doc = loadFactoryDefaultsJson();

    if (! doc.has_value())
        return 1.0f;

    const auto& rate = doc->getProperty ("tuning", {}).getProperty ("rate", {});
    const double min = numberOr (rate, "min", 0.01);
    const double max = numberOr (rate, "max", 10.0);
    const double curve = numberOr (rate, "curve", 1.0);

    // Equal limits would divide by zero below.
    if (! (min < max))
        return 1.0f;

    // A range that does not contain 1 Hz ends at the nearer limit: 0.01 to 0.5 gives r = 1 and so
    // 10, while 2 to 10 gives r = 0 and so 0.01. The floor on curve keeps a zero or negative one
    // out of the division.
    const double r = juce::jlimit (0.0, 1.0, (1.0 - min) / (max - min));
    return (float) (std::pow (r, 1.0 / juce::jmax (curve, 0.001)) * 9.99 + 0.01);
}

// Text that is neither true nor false, such as "yes", gives the fallback, so a caller can tell a
// missing value from false by its choice of fallback.
bool readJsonBool (const juce::var& object, const juce::Identifier& key, bool fallback)
{
    if (! object.isObject())
        return fallback;

    const auto& value = object.getProperty (key, {});

    if (value.isBool())
        return (bool) value;

    if (value.isInt() || value.isInt64() || value.isDouble())
        return (double) value >= 0.5;

    if (! value.isString())
        return fallback;

    const auto text = value.toString().trim();

    if (text.equalsIgnoreCase ("true") || text == "1")
        return true;

    if (text.equalsIgnoreCase ("false") || text == "0")
        return false;

    return fallback;
}
} // namespace DefaultsPersistence

// Returns without touching range when the tuning or its entry is no object. Whether min lies below
// max is not checked here.
void parseTuningRange (const juce::var& tuning, const juce::String& key, TuningRange& range)
{
    if (! tuning.isObject())
        return;

    const auto& entry = tuning.getProperty (juce::Identifier (key), {});

    if (! entry.isObject())
        return;

    // readNumber sits in an unnamed namespace inside DefaultsPersistence, which is why the
    // qualified name reaches it from here, in this source file only.
    auto read = [&entry] (const char* name, float current)
    {
        double d = 0.0;
        return DefaultsPersistence::readNumber (entry.getProperty (name, {}), d) ? (float) d : current;
    };

    float min = read ("min", range.min.load());
    const float max = read ("max", range.max.load());

    // Older documents gave colour a small floor that the curve no longer wants.
    if (key == "color" && min > 0.0f && min < 0.2f)
        min = 0.0f;

    // All four values go in with one call, after the missing ones were filled from the range
    // itself.
    range.set (min, max, read ("curve", range.curve.load()), read ("uiSkew", range.uiSkew.load()));
}

// Differs from readJsonBool in two ways: text is not trimmed, so " true " is false here, and there
// is no fallback, so a missing value is false as well.
bool readStartupBool (const juce::var& value)
{
    if (value.isBool())
        return (bool) value;

    if (value.isInt() || value.isInt64() || value.isDouble())
        return (double) value >= 0.5;

    if (value.isString())
    {
        const auto text = value.toString();
        return text.equalsIgnoreCase ("true") || text == "1";
    }

    return false;
}
