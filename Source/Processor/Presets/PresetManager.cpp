/*
 * Keeps one combined list of presets, the factory programs first and the user's XML files after
 * them, and loads, saves and deletes from it. rescan rebuilds the user half as parallel arrays of
 * names, files and cached problems, so one position means the same preset in each. A user file
 * must pass readCheckedUserPreset before its state reaches the processor, and saveUserPreset puts
 * its own output through the same two validators. becomeCurrent sets the index and records the
 * baseline values that the "modified" tests compare against. Programs chosen by the host off the
 * message thread are queued and taken over there.
 */
#include "PresetManager.h"
#include "PresetNames.h"
#include "../../Util/AtomicFiles.h"
#include "../../Util/UntrustedText.h"
#include "../../Util/UserDocuments.h"

#include "../PluginProcessor.h"
#include "../StateSnapshot.h"
#include "../../Engines/CustomEngineManager.h"
#include "../../Platform/Platform.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace
{
// These are the JSON property names both validators at the end look for. Other properties in the
// object are passed over, not refused.
constexpr const char* engineKeyNames[5] = { "green", "blue", "red", "purple", "black" };

/** The whole trimmed text as one decimal number (locale-free). */
bool parseWholeNumber (const juce::String& text, double& result)
{
    const auto trimmed = text.trim();
    const std::string s = trimmed.toStdString();
    const char* begin = s.data();
    const char* end = s.data() + s.size();

    // A leading plus is a plain decimal sign; from_chars only takes minus.
    if (begin != end && *begin == '+' && begin + 1 != end && *(begin + 1) != '-' && *(begin + 1) != '+')
        ++begin;

    if (begin == end)
        return false;

    // from_chars stops at the first character it cannot use, so the end test is what refuses
    // "1.5x" or "0x10". It does accept "inf" and "nan", which is why validatePresetXml tests for
    // finite values itself.
    const auto r = std::from_chars (begin, end, result, std::chars_format::general);
    return r.ec == std::errc() && r.ptr == end;
}

// Booleans and strings are kept out on purpose of the test: a juce::var converts both to double
// without complaint, so "0.5" in quotes would otherwise pass as a number.
bool isJsonNumber (const juce::var& v) { return v.isInt() || v.isInt64() || v.isDouble(); }

juce::Range<double> parameterRange (juce::AudioProcessorValueTreeState& parameters, const juce::String& id, bool& found)
{
    // The flag tells an unknown id from a real range, since the empty range returned for an
    // unknown id could not do so by itself.
    found = false;

    if (auto* p = parameters.getParameter (id))
    {
        found = true;
        const auto& r = p->getNormalisableRange();
        return { (double) r.start, (double) r.end };
    }

    return {};
}

/** A core-id text that names a registry core. */
bool isKnownCoreId (const juce::var& v)
{
    return v.isString() && parseCoreAssignmentSlot (v.toString().trim()) >= 0;
}

constexpr int maxJsonNesting = 32;
constexpr int maxXmlNesting = 32;

juce::var parseLimitedJson (const juce::String& text)
{
    return marivolute::untrusted::parseJson (text, maxJsonNesting);
}
} // namespace

//==============================================================================
PresetManager::PresetManager (MarivoluteAudioProcessor& p, const juce::File& folder)
    : processor (p), presetFolder (folder)
{
    // Must come before rescan, which reads currentIndex to decide whether there is a selected user
    // preset to find again.
    currentIndex = -1;
    rescan();
}

int PresetManager::getNumFactoryPresets()
{
    return processor.getNumPrograms();
}

juce::File PresetManager::getDefaultPresetFolder()
{
    const juce::File folder (marivolute::platform::getLibraryDirectory().getFullPathName() + "/Presets");
    // Asking for the default folder also creates it, so getPresetFolder has this side effect
    // whenever the constructor was given an empty folder.
    folder.createDirectory();
    return folder;
}

juce::File PresetManager::getPresetFolder() const
{
    return presetFolder.getFullPathName().isNotEmpty() ? presetFolder : getDefaultPresetFolder();
}

juce::File PresetManager::presetFileForName (const juce::File& folder, const juce::String& name)
{
    if (name.isEmpty() || folder.getFullPathName().isEmpty())
        return {};

    const auto fileName = marivolute::presetnames::fileStemForName (name) + ".xml";
    const juce::File file (folder.getFullPathName() + "/" + fileName);

    // The file must sit directly in the folder under exactly the name that was built. A stem that
    // still held a path separator would give another parent or file name and end as an empty File,
    // which saveUserPreset reports as a bad name.
    if (file.getParentDirectory() != folder || file.getFileName() != fileName)
        return {};

    return file;
}

//==============================================================================
juce::StringArray PresetManager::getAllPresetNames()
{
    // This order defines the combined index used throughout: with seven factory programs, 0 to 6
    // are factory presets and user position 2 is index 9.
    juce::StringArray names;
    const int f = getNumFactoryPresets();

    for (int i = 0; i < f; ++i)
        names.add (processor.getProgramName (i));

    names.addArray (userPresetNames);
    return names;
}

juce::String PresetManager::getCurrentPresetName()
{
    if (currentIndex < 0)
        return {};

    const int f = getNumFactoryPresets();

    if (currentIndex < f)
        return processor.getProgramName (currentIndex);

    // The bounds test covers an index that no longer has a name behind it; an empty string is
    // returned then, as it is when no preset is current.
    return currentIndex - f < userPresetNames.size() ? userPresetNames[currentIndex - f] : juce::String();
}

bool PresetManager::isUserPreset (int combinedIndex)
{
    const int f = getNumFactoryPresets();
    return combinedIndex >= f && combinedIndex < f + userPresetNames.size();
}

bool PresetManager::userPresetExists (const juce::String& name) const
{
    const auto n = name.trim();

    if (n.isEmpty())
        return false;

    // Case is ignored to match saveUserPreset, where a name differing only in case replaces the
    // existing file.
    for (const auto& existing : userPresetNames)
        if (existing.equalsIgnoreCase (n))
            return true;

    return false;
}

bool PresetManager::isFactoryPresetName (const juce::String& name)
{
    const auto n = name.trim();

    if (n.isEmpty())
        return false;

    const int f = getNumFactoryPresets();

    for (int i = 0; i < f; ++i)
        if (processor.getProgramName (i).equalsIgnoreCase (n))
            return true;

    return false;
}

int PresetManager::indexOfUserFile (const juce::File& file) const
{
    return userPresetFiles.indexOf (file);
}

//==============================================================================
void PresetManager::rescan()
{
    // The selected user preset is remembered by its file and not by its index, because a file
    // added or removed earlier in the sort order shifts the positions. The copy has to be taken
    // before the lists are cleared.
    const int f = getNumFactoryPresets();
    const int userPosition = currentIndex - f;
    const bool hadUserPreset = currentIndex >= 0 && userPosition >= 0 && userPosition < userPresetFiles.size();
    const juce::File remembered = hadUserPreset ? userPresetFiles[userPosition] : juce::File();

    userPresetNames.clear();
    userPresetFiles.clear();

    auto files = getPresetFolder().findChildFiles (juce::File::findFiles, false, "*.xml");

    // Full paths ignoring case (JUCE's own File order is case-sensitive on
    // Linux); exact order breaks ties so the list is stable.
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        const int c = a.getFullPathName().compareIgnoreCase (b.getFullPathName());
        return c != 0 ? c < 0 : a.getFullPathName().compare (b.getFullPathName()) < 0;
    });

    for (const auto& file : files)
    {
        // A save under way (or cut short) writes a hidden temporary ".xml" here.
        if (marivolute::atomicfile::isTemporaryFile (file))
            continue;
        // The shown name comes from the file name, turned back from the escaped form that
        // presetFileForName writes, and not from anything inside the XML.
        userPresetNames.add (marivolute::presetnames::nameForFileStem (file.getFileNameWithoutExtension()));
        userPresetFiles.add (file);
    }
    // An empty optional means "not checked yet". Every rescan forgets the earlier verdicts, so a
    // file that was changed on disk is checked afresh.
    userPresetProblems.assign ((size_t) userPresetFiles.size(), std::nullopt);

    if (hadUserPreset)
    {
        // With seven factory programs and the preset at position 1, the index is 8; if a new file
        // now sorts before it, position 2 makes it 9. If the file is gone, nothing is current and
        // the baseline goes too. Factory selections skip this block, as their indices do not
        // depend on the files.
        const int position = indexOfUserFile (remembered);
        currentIndex = position >= 0 ? position + f : -1;
        if (currentIndex < 0)
            baseline.clear();
    }

    listeners.call ([] (Listener& l) { l.presetListChanged(); });
}

//==============================================================================
std::unique_ptr<juce::XmlElement> PresetManager::readCheckedUserPreset (const juce::File& file, juce::String& problem)
{
    // On return, problem is empty exactly when an element is returned, and callers rely on that
    // pairing. The element is not a plain copy of the file: applyPresetExtras has already
    // rewritten some of its attributes into one form.
    problem.clear();

    // JUCE's XML reader recurses once per element level: a hostile file of
    // deeply nested elements would exhaust the stack.
    auto read = marivolute::userdocs::readText (file);
    if (! read.ok())
    {
        marivolute::userdocs::logSkippedOnce ("Presets", file, read.problem);
        // The choice depends on the wording of read.problem, so changing those messages in the
        // reader changes which text the user sees.
        problem = read.problem.contains ("more than") ? "too large for a preset"
                  : read.problem == "not a regular file" ? "not a regular file"
                                                         : "the file cannot be read";
        return nullptr;
    }
    if (read.text.trim().isEmpty())
    {
        problem = "the file is empty";
        return nullptr;
    }

    auto xml = marivolute::untrusted::parseXml (read.text, maxXmlNesting);
    auto& parameters = processor.getParameters();
    if (xml == nullptr)
        problem = "damaged or cut short";
    else if (! xml->hasTagName (parameters.state.getType().toString()))
        problem = "not a Marivolute preset";
    else if (! validatePresetXml (*xml, parameters) || ! applyPresetExtras (*xml, parameters))
        problem = "a setting is missing or out of range";

    return problem.isEmpty() ? std::move (xml) : nullptr;
}

juce::String PresetManager::getUserPresetProblem (int position)
{
    if (position < 0 || position >= userPresetFiles.size() || (size_t) position >= userPresetProblems.size())
        return {};

    // The file is read on the first request only and the verdict is kept until the next rescan or
    // load. An empty string is a verdict as well: the file passed.
    auto& known = userPresetProblems[(size_t) position];
    if (! known.has_value())
    {
        juce::String problem;
        readCheckedUserPreset (userPresetFiles[position], problem);
        known = problem;
    }
    return *known;
}

bool PresetManager::loadPreset (int combinedIndex)
{
    lastError.clear();
    const int f = getNumFactoryPresets();
    const int u = userPresetFiles.size();

    if (combinedIndex < 0 || combinedIndex >= f + u)
    {
        lastError = messageUnavailable;
        return false;
    }

    // The former value is put back afterwards, instead of plain false, so that a load started
    // within another one does not end the outer one's loading state early.
    const bool wasLoading = isLoadingPreset;

    if (combinedIndex >= f)
    {
        juce::String problem;
        auto xml = readCheckedUserPreset (userPresetFiles[combinedIndex - f], problem);
        // Stored for success and failure alike: a file repaired since the last check loses its old
        // problem here without a rescan.
        if ((size_t) (combinedIndex - f) < userPresetProblems.size())
            userPresetProblems[(size_t) (combinedIndex - f)] = problem; // what the menu says next

        if (xml == nullptr)
        {
            lastError = messageUnreadable;
            return false;
        }

        // The engine is looked up before any state is applied, so a preset whose custom engine is
        // not in the library is refused while the current sound is still untouched. An id that
        // parses to the null Uuid names no custom engine and skips the lookup.
        const auto engineText = xml->getStringAttribute ("customEngineId").trim();

        if (engineText.isNotEmpty())
        {
            const juce::Uuid engineId (engineText);

            if (! engineId.isNull())
            {
                auto* library = processor.getCustomEngineManager();

                if (library == nullptr || library->findEngine (engineId) == nullptr)
                {
                    lastError = messageMissingEngine;
                    return false;
                }
            }
        }

        juce::MemoryBlock block;
        // setStateInformation takes JUCE's binary wrapping of the XML and not the text, so the
        // checked element is packed the way a host's saved state would be.
        juce::AudioProcessor::copyXmlToBinary (*xml, block);

        isLoadingPreset = true;
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }
    else
    {
        // The snapshot that was checked is the one applied: reading the
        // factory document a second time could give something else.
        const auto snapshot = makeFactoryPresetSnapshot (combinedIndex);

        if (! snapshot.has_value())
        {
            lastError = messageFactoryUnavailable;
            return false;
        }

        isLoadingPreset = true;
        const bool applied = processor.applyState (*snapshot);

        if (! applied)
        {
            // This return needs its own restore because the flag is already set; the failures
            // above leave before touching it.
            isLoadingPreset = wasLoading;
            lastError = messageFactoryUnavailable;
            return false;
        }

        processor.noteCurrentProgram (combinedIndex);
    }

    isLoadingPreset = wasLoading;
    // Comes after the state was applied, since becomeCurrent reads the live parameters as the
    // baseline. Called earlier, it would record the previous sound, and the new preset would show
    // as modified at once.
    becomeCurrent (combinedIndex);

    const auto name = getCurrentPresetName();
    listeners.call ([&name] (Listener& l) { l.currentPresetChanged (name); });
    return true;
}

bool PresetManager::saveUserPreset (const juce::String& name)
{
    lastError.clear();
    const auto n = name.trim();

    // Any characters: those a file name cannot hold are escaped in its name.
    if (! marivolute::presetnames::isSavableName (n))
    {
        lastError = messageBadName;
        return false;
    }

    if (isFactoryPresetName (n))
    {
        lastError = messageFactoryName;
        return false;
    }

    const auto folder = getPresetFolder();
    juce::File target;

    // A name that exists in another case reuses that file: saving "warm pad" over "Warm Pad"
    // overwrites "Warm Pad", and the list goes on showing the old spelling.
    for (int i = 0; i < userPresetNames.size(); ++i)
        if (userPresetNames[i].equalsIgnoreCase (n))
            target = userPresetFiles[i];

    if (target == juce::File())
        target = presetFileForName (folder, n);

    if (target == juce::File() || target.getParentDirectory() != folder)
    {
        lastError = messageBadName;
        return false;
    }

    juce::MemoryBlock block;
    processor.getStateInformation (block);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());

    if (xml == nullptr || ! folder.createDirectory())
    {
        lastError = messageFolderNotWritable;
        return false;
    }

    // What this save would write must pass the checks of a load: a preset
    // that could never be loaded is not reported as saved.
    if (juce::XmlElement check (*xml); ! validatePresetXml (check, processor.getParameters())
                                        || ! applyPresetExtras (check, processor.getParameters()))
    {
        // The checks ran on a copy because applyPresetExtras changes the element it is given; the
        // file gets the state as the processor wrote it.
        lastError = messageSaveUnloadable;
        return false;
    }

    const bool written = marivolute::writeTextFileAtomically (target, xml->toString ({}));

    if (! written)
    {
        lastError = messageSaveFailed;
        return false;
    }

    // The list has to be rebuilt before the target can be looked up, as a new file may land
    // anywhere in the sorted order and move the others.
    rescan();

    const int position = indexOfUserFile (target);
    if (position >= 0)
    {
        becomeCurrent (getNumFactoryPresets() + position);
    }
    else
    {
        currentIndex = -1;
        baseline.clear();
    }

    const auto currentName = currentIndex >= 0 ? getCurrentPresetName() : juce::String();
    listeners.call ([&currentName] (Listener& l) { l.currentPresetChanged (currentName); });
    return true;
}

bool PresetManager::deleteUserPreset (int combinedIndex)
{
    const int f = getNumFactoryPresets();
    const int position = combinedIndex - f;

    if (combinedIndex < f || position >= userPresetFiles.size())
        return false;

    if (! userPresetFiles[position].deleteFile())
        return false;

    // Whichever preset was current, none is after a deletion, even if another one was removed. The
    // parameters are not touched, so the sound stays as it is.
    rescan();
    currentIndex = -1;
    baseline.clear();
    listeners.call ([] (Listener& l) { l.currentPresetChanged ({}); });
    return true;
}

void PresetManager::clearCurrentPreset()
{
    // Returning early keeps listeners from being told again when nothing was selected.
    if (currentIndex < 0)
        return;

    currentIndex = -1;
    baseline.clear();
    listeners.call ([] (Listener& l) { l.currentPresetChanged ({}); });
}

//==============================================================================
void PresetManager::becomeCurrent (int index)
{
    // Index and baseline belong together: an index with an older baseline would compare the sound
    // with a different preset.
    currentIndex = index;
    baseline.take (valuesNow());
}

marivolute::presets::PresetValues PresetManager::valuesNow()
{
    // Values are normalised and start out empty. A parameter that is not carried by presets, or
    // not found, stays empty on both sides of a comparison and so never counts as a change.
    marivolute::presets::PresetValues now;
    for (const auto& row : hostParamTable)
        if (row.stateKey != nullptr) // what presets carry: not the output trim
            if (auto* parameter = processor.getParameters().getParameter (row.id))
                now.values[(size_t) indexOf (row.param)] = parameter->getValue();
    now.customEngine = processor.getCustomEngineId();
    return now;
}

bool PresetManager::isCurrentPresetModified()
{
    // The index is tested first, which also saves collecting all the values when no preset is
    // current.
    return currentIndex >= 0 && baseline.differs (valuesNow());
}

bool PresetManager::isCurrentPresetsEngineChanged()
{
    return currentIndex >= 0 && baseline.engineDiffers (valuesNow());
}

void PresetManager::noteHostProgram (int index)
{
    {
        // What the program set, before anything else moves it.
        const auto values = valuesNow();
        // The values are gathered before the lock is taken, to hold it only for the copy. Its
        // scope must end before handleAsyncUpdate may run below, because that takes the same lock
        // and a SpinLock cannot be entered twice by one thread.
        const juce::SpinLock::ScopedLockType lock (pendingLock);
        pendingHostProgram = index;
        pendingHostValues = values;
    }
    if (juce::MessageManager::existsAndIsCurrentThread())
        handleAsyncUpdate();
    else
        triggerAsyncUpdate();
}

void PresetManager::handleAsyncUpdate()
{
    int index = -1;
    marivolute::presets::PresetValues values;
    {
        const juce::SpinLock::ScopedLockType lock (pendingLock);
        // Taking the index leaves -1 behind, so a queued update that runs after a direct call
        // finds nothing to do. If several programs arrive before the update, only the last one is
        // taken over.
        index = std::exchange (pendingHostProgram, -1);
        values = pendingHostValues;
    }
    if (index < 0 || index >= getNumFactoryPresets())
        return;
    currentIndex = index;
    // Uses the values captured when the program was set and not valuesNow: a knob moved between
    // the two moments then counts as a change to the preset.
    baseline.take (values);
    const auto name = getCurrentPresetName();
    listeners.call ([&name] (Listener& l) { l.currentPresetChanged (name); });
}

//==============================================================================
bool PresetManager::validatePresetXml (const juce::XmlElement& root, juce::AudioProcessorValueTreeState& parameters)
{
    // Collects the known ids already met, which serves two ends: a repeated parameter is refused,
    // and the last loop can tell which required ones never came.
    juce::StringArray seen;

    for (auto* child : root.getChildIterator())
    {
        if (! child->hasTagName ("PARAM"))
            continue;

        const auto id = child->getStringAttribute ("id");
        bool found = false;
        const auto range = parameterRange (parameters, id, found);

        // Unknown ids are passed over before the other tests, so an extra PARAM does not make a
        // preset unloadable, whatever its value.
        if (! found)
            continue;

        if (seen.contains (id, false) || ! child->hasAttribute ("value"))
            return false;

        double value = 0.0;

        // The small margin lets through values that decimal text has rounded just past a limit:
        // for a range of 0 to 1, 1.000005 passes and 1.0001 fails. The finite test cannot be
        // dropped, as NaN fails neither comparison.
        if (! parseWholeNumber (child->getStringAttribute ("value"), value) || ! std::isfinite (value)
            || value < range.getStart() - 0.00001 || value > range.getEnd() + 0.00001)
            return false;

        seen.add (id);
    }

    // A preset holds every value a state carries (the output trim it may leave out).
    for (const auto& row : hostParamTable)
        if (row.stateKey != nullptr && ! seen.contains (row.id, false))
            return false;

    return true;
}

bool PresetManager::applyPresetExtras (juce::XmlElement& root, juce::AudioProcessorValueTreeState& parameters)
{
    const auto engineText = root.getStringAttribute ("customEngineId").trim();

    if (engineText.isNotEmpty())
    {
        // Uuid's constructor does not report bad text, so the parsed id is written out again and
        // compared. Text of another length or with stray characters matches neither the plain nor
        // the dashed form.
        const juce::Uuid id (engineText);

        if (! (engineText.equalsIgnoreCase (id.toString()) || engineText.equalsIgnoreCase (id.toDashedString())))
            return false;
    }

    // Accepts "true" and "false" in any case, or a number equal to 0 or 1, so "1.0" passes and "2"
    // is refused. The result is only remembered here; root is not changed until all the checks
    // below have passed, so a refused element stays as it was.
    const bool hasModular = root.hasAttribute ("modularCoresEnabled");
    bool modular = false;

    if (hasModular)
    {
        const auto text = root.getStringAttribute ("modularCoresEnabled").trim();
        double number = 0.0;

        if (text.equalsIgnoreCase ("true"))
            modular = true;
        else if (text.equalsIgnoreCase ("false"))
            modular = false;
        else if (parseWholeNumber (text, number) && (number == 0.0 || number == 1.0))
            modular = number == 1.0;
        else
            return false;
    }

    for (auto* key : { "coreAssignmentsJson", "coreAssignments" })
        if (root.hasAttribute (key) && ! validateCoreAssignmentsVar (parseLimitedJson (root.getStringAttribute (key))))
            return false;

    if (root.hasAttribute ("engineParamProfilesJson")
        && ! validateEngineParamProfilesVar (parseLimitedJson (root.getStringAttribute ("engineParamProfilesJson")), parameters))
        return false;

    if (hasModular)
        root.setAttribute ("modularCoresEnabled", modular ? "1" : "0");

    if (root.hasAttribute ("coreAssignments"))
    {
        // When both attributes are present, coreAssignments replaces the other one. Both were
        // checked above, so a bad value in either refuses the preset.
        root.setAttribute ("coreAssignmentsJson", root.getStringAttribute ("coreAssignments"));
        root.removeAttribute ("coreAssignments");
    }

    return true;
}

//==============================================================================
bool validateCoreAssignmentsVar (const juce::var& value)
{
    auto* object = value.getDynamicObject();

    if (object == nullptr || value.isArray())
        return false;

    // An engine may be given nested, as {"green": {"nq": id}}, or flat, as {"green_nq": id}, and
    // the two may be mixed. At least one slot must be found: {"green": {}} breaks no rule but
    // still fails.
    bool matched = false;

    for (auto* key : engineKeyNames)
    {
        if (object->hasProperty (key))
        {
            const auto entry = object->getProperty (key);
            auto* entryObject = entry.getDynamicObject();

            if (entryObject == nullptr)
                return false;

            for (auto* quality : { "nq", "hq" })
            {
                if (! entryObject->hasProperty (quality))
                    continue;
                if (! isKnownCoreId (entryObject->getProperty (quality)))
                    return false;
                matched = true;
            }
        }

        for (auto* quality : { "nq", "hq" })
        {
            const juce::Identifier flatKey (juce::String (key) + "_" + quality);

            if (! object->hasProperty (flatKey))
                continue;
            if (! isKnownCoreId (object->getProperty (flatKey)))
                return false;
            matched = true;
        }
    }

    return matched;
}

bool validateEngineParamProfilesVar (const juce::var& value, juce::AudioProcessorValueTreeState& parameters)
{
    auto* object = value.getDynamicObject();

    if (object == nullptr)
        return false;

    // Engines may be left out, but an object that names none of the five is refused.
    bool present = false;

    for (auto* key : engineKeyNames)
    {
        if (! object->hasProperty (key))
            continue;

        present = true;
        auto* profile = object->getProperty (key).getDynamicObject();

        if (profile == nullptr || ! profile->hasProperty ("valid"))
            return false;

        const auto validVar = profile->getProperty ("valid");
        bool valid = false;

        if (validVar.isBool())
            valid = (bool) validVar;
        else if (isJsonNumber (validVar) && ((double) validVar == 0.0 || (double) validVar == 1.0))
            valid = (double) validVar == 1.0;
        else
            return false;

        for (const auto& row : hostParamTable)
        {
            if (row.profileValue == nullptr)
                continue;
            const char* field = row.id;

            if (! profile->hasProperty (field))
            {
                // A profile marked valid must hold every profile field. One marked not valid may
                // have gaps, yet the fields it does hold still go through the type and range tests
                // below.
                if (valid)
                    return false;
                continue;
            }

            const auto v = profile->getProperty (field);
            bool found = false;
            const auto range = parameterRange (parameters, field, found);

            if (! found || ! isJsonNumber (v))
                return false;

            const double number = (double) v;

            // Unlike validatePresetXml there is no margin here: a number even slightly past a
            // limit refuses the whole object.
            if (! std::isfinite (number) || number < range.getStart() || number > range.getEnd())
                return false;
        }
    }

    return present;
}

//==============================================================================
void MarivoluteAudioProcessor::noteCurrentProgram (int index) noexcept
{
    // loadPreset gets here only after a factory snapshot was applied, so a refused one is not
    // recorded as the chosen program.
    getStateManager().chooseProgram (index);
}
