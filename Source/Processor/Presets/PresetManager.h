#pragma once

#include <atomic>
#include <optional>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "PresetBaseline.h"

class MarivoluteAudioProcessor;

/** The combined preset list: the processor's factory programs first, then
    the user's "<name>.xml" files in the preset folder. Loads, saves and
    deletes presets, keeps track of the current one and checks every user
    preset completely before anything is applied. Message thread only, but
    for noteHostProgram. */
class PresetManager : private juce::AsyncUpdater
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The current preset's name, empty when there is none. */
        virtual void currentPresetChanged (const juce::String& name) = 0;
        virtual void presetListChanged() = 0;
    };

    /** An empty folder selects the default one under the library folder. */
    explicit PresetManager (MarivoluteAudioProcessor& processor, const juce::File& folder = {});

    juce::StringArray getAllPresetNames();
    juce::String getCurrentPresetName();
    int getCurrentIndex() const noexcept { return currentIndex; }
    bool isUserPreset (int combinedIndex);
    bool userPresetExists (const juce::String& name) const;
    bool isFactoryPresetName (const juce::String& name);
    juce::File getPresetFolder() const;
    const juce::StringArray& getUserPresetNames() const noexcept { return userPresetNames; }
    const juce::Array<juce::File>& getUserPresetFiles() const noexcept { return userPresetFiles; }

    void rescan();

    /** The host chose factory program index (any thread): it becomes the
        current preset on the message thread, at once there, else with the
        next message. */
    void noteHostProgram (int index);

    /** A preset is current and the values now differ from what it set. */
    bool isCurrentPresetModified();
    /** A preset is current and another engine plays than it set. */
    bool isCurrentPresetsEngineChanged();

    /** Why the user preset at this position of the user list cannot be
        loaded, in a few words for the preset menu ("the file is empty");
        empty when it loads. Each file is read and checked the first time it
        is asked about after a rescan, with the checks a load makes. */
    juce::String getUserPresetProblem (int position);
    bool loadPreset (int combinedIndex);
    bool saveUserPreset (const juce::String& name);
    bool deleteUserPreset (int combinedIndex);
    void clearCurrentPreset();

    /** The checks of a user preset's PARAM children. */
    static bool validatePresetXml (const juce::XmlElement& root, juce::AudioProcessorValueTreeState& parameters);
    /** The checks of the root's extra attributes; on success rewrites
        "modularCoresEnabled" to "1"/"0" and moves "coreAssignments" into
        "coreAssignmentsJson". */
    static bool applyPresetExtras (juce::XmlElement& root, juce::AudioProcessorValueTreeState& parameters);

    int indexOfUserFile (const juce::File& file) const;

    /** The preset file a name would be saved to: built from the folder's full
        path (never home-relative) and the name's file stem (characters a
        file name cannot hold escaped), or an invalid File when the name would
        not give a file directly inside the folder. */
    static juce::File presetFileForName (const juce::File& folder, const juce::String& name);
    static juce::File getDefaultPresetFolder();

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    static constexpr const char* messageUnavailable = "This preset is no longer available. Choose another preset.";
    static constexpr const char* messageUnreadable = "This preset could not be read. Your current sound has been kept.";
    static constexpr const char* messageMissingEngine = "This preset needs a custom engine that is not installed. Import that engine first. Your current sound has been kept.";
    static constexpr const char* messageFactoryUnavailable = "This factory preset is unavailable. Your current sound has been kept.";
    static constexpr const char* messageBadName = "Choose a preset name of 1 to 128 characters.";
    static constexpr const char* messageFactoryName = "That name belongs to a factory preset. Choose a new name.";
    static constexpr const char* messageFolderNotWritable = "The preset folder could not be written. Check its permissions and try again.";
    static constexpr const char* messageSaveUnloadable = "The preset was not saved: a setting is out of range. Your current sound has been kept.";
    static constexpr const char* messageSaveFailed = "The preset could not be saved. Check available disk space and folder permissions.";

private:
    int getNumFactoryPresets();
    void handleAsyncUpdate() override;
    /** The values the parameters hold now, as a preset sets them. */
    marivolute::presets::PresetValues valuesNow();
    /** The preset at index was just applied: its values become the baseline. */
    void becomeCurrent (int index);
    /** Reads, parses and checks a user preset file: its checked (and
        rewritten) XML, or null with the reason in problem. */
    std::unique_ptr<juce::XmlElement> readCheckedUserPreset (const juce::File& file, juce::String& problem);

    MarivoluteAudioProcessor& processor;
    juce::File presetFolder;

public:
    /** The message of the last failed load or save; read by the header bar. */
    juce::String lastError;
    int currentIndex = -1;
    /** Set while a preset is being handed to the processor; read from any
        thread (an engine change a preset makes reaches listeners there). */
    std::atomic<bool> isLoadingPreset { false };

private:
    juce::StringArray userPresetNames;
    juce::Array<juce::File> userPresetFiles;
    /** getUserPresetProblem's answers, parallel to the files; unknown until asked. */
    std::vector<std::optional<juce::String>> userPresetProblems;
    juce::ListenerList<Listener> listeners;
    marivolute::presets::PresetBaseline baseline;
    /** The program the host chose and the values it set, taken on the
        host's thread as it chose it, for the message thread. */
    juce::SpinLock pendingLock;
    int pendingHostProgram = -1;
    marivolute::presets::PresetValues pendingHostValues;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};

/** Strict checks of the two JSON attributes of a preset. */
bool validateCoreAssignmentsVar (const juce::var& value);
bool validateEngineParamProfilesVar (const juce::var& value, juce::AudioProcessorValueTreeState& parameters);
