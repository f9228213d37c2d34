#pragma once

#include "../HostParameterTable.h"
#include "../TuningRange.h"

#include <juce_core/juce_core.h>
#include <array>
#include <cstdint>
#include <optional>

/** The factory preset of the factory defaults document (parameter units).
    A value the preset leaves out stays as here: rate 0.5, the others at
    their parameter defaults. */
struct FactoryPreset : HostValues
{
    FactoryPreset() noexcept { rate = 0.5f; }

    juce::String name;
    bool valid = false;
};

/** One engine's profile as the factory document gives it (its own units). */
struct FactoryEngineProfile : EngineParamProfile
{
    bool found = false;
};

/** The defaults documents on disk: the config folder, the factory and user
    files with their fallbacks, safe whole-file writes with recovery copies
    and a failure log, and the on-demand readers of the factory document.
    Stateless: every call works from the file system anew. Message thread. */
namespace DefaultsPersistence
{
juce::File getConfigDirectory();
juce::File getFactoryDefaultsFile();
juce::File getUserDefaultsFile();
juce::File getLegacyDefaultsFile();
juce::File getRecoveryFile();
juce::File getTimestampedRecoveryFile (juce::int64 millisecondsSinceEpoch);
juce::File getSaveFailureLogFile();
/** Where a damaged factory file is kept when a fresh one is seeded. */
juce::File getDamagedFactoryCopyFile (juce::int64 millisecondsSinceEpoch);

/** Not empty and parses to something other than void ("null" does not). */
bool isValidJson (const juce::String& text);
/** Parses to a JSON object, as a factory document must. */
bool isFactoryDocument (const juce::String& text);

/** The factory file exists, is not empty and holds no factory document. */
bool isFactoryFileDamaged();
/** Renames a damaged factory file to its timestamped copy beside it, so
    that seeding writes a fresh one; false when there was nothing to set
    aside or the rename failed. */
bool setAsideDamagedFactoryDefaults();

juce::String readFactoryDefaults (juce::String* error = nullptr);
juce::String readUserDefaults (juce::String* error = nullptr);
juce::String readUserDefaultsText();

/** The seeds are copies of the embedded document, written as the plug-in
    loads: they do not wait for the medium (a wait that a busy disk makes
    hundreds of milliseconds long). A power cut that loses one leaves the
    file missing or empty, and the next load seeds it again. */
bool seedFactoryDefaults (const juce::String& text, juce::String* error = nullptr);
bool seedUserDefaults (const juce::String& text, juce::String* error = nullptr);

/** toMedium: wait until the bytes are on the medium before the rename (a
    user's save); false only for what can be written again from the build. */
bool writeJsonFile (const juce::File& target, const juce::String& text, juce::String* error, bool isUserDocument,
                    bool toMedium = true);
bool writeRecoveryCopies (const juce::File& recoveryFile, const juce::String& text,
                          const juce::File& timestampedFile, const juce::String& failureMessage);
void logSaveFailure (const juce::String& message);

/** The embedded factory document as text, or empty when it is missing,
    empty or not JSON. */
juce::String getEmbeddedFactoryDefaultsText();

/** The factory document parsed; none unless it is a JSON object. Parsed
    once per process and shared until the file changes: read it, never
    change it (clone first). Any thread. */
std::optional<juce::var> loadFactoryDefaultsJson();
/** The user document parsed (the legacy file when the user file is
    missing); none unless it is a JSON object. Shared like the factory
    document: never change it. */
std::optional<juce::var> loadUserDefaultsJson();
int getNumFactoryPresets();
juce::String getFactoryPresetName (int index);
/** The factory preset of that index, read as a record (valid false when
    there is none). */
FactoryPreset loadFactoryPresetRecord (int index);
/** The factory document's profile of an engine as a record (found false
    when the document has none). */
FactoryEngineProfile loadFactoryEngineProfileRecord (int engineIndex);
/** The rate parameter value whose tuned rate is 1 Hz under the factory
    document's rate curve; 1.0 without a usable document. */
float getRateParameterDefault();

/** Bool-like reader of the factory document: bool, number >= 0.5, or the
    trimmed text "true"/"1" and "false"/"0" (any case); else fallback. */
bool readJsonBool (const juce::var& object, const juce::Identifier& key, bool fallback);
} // namespace DefaultsPersistence

/** Reads one entry of a "tuning" object into range: each of min, max, curve
    and uiSkew that is a finite number replaces the range's value; a colour
    minimum strictly between 0 and 0.2 becomes 0. */
void parseTuningRange (const juce::var& tuning, const juce::String& key, TuningRange& range);

/** Bool-like reader of the user document at start-up: bool, number >= 0.5,
    or the text "true" (any case) or "1"; anything else false. */
bool readStartupBool (const juce::var& value);
