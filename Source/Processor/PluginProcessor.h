#pragma once

#include "../DSP/EngineInternals.h"
#include "HostParameterTable.h"
#include "ParameterSnapshot.h"
#include "../DSP/SnapshotMailbox.h"
#include "TuningRange.h"
#include "ChangeLedger.h"
#include "HostSelection.h"
#include "Analyzer/Analyzer.h"
#include "StateManager.h"
#include "ProcessorCreateHost.h"
#include "../Util/ThemePreloadOwner.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

class SessionLog;
class PresetManager;
class CustomEngineManager;
namespace marivolute
{
class LegacyPictureMigration;
class UserAssetIndex;
namespace platform { class Vst3SplitProcessor; }
}
class ChorusDspEngine;
struct StateSnapshot;

/** Host-facing "hq": the host reads exactly 0 or 1. */
class CanonicalBoolParameter : public juce::AudioParameterBool
{
public:
    using juce::AudioParameterBool::AudioParameterBool;
    float getValue() const override;
};

/** "engineColor": an engine change rewrites the other parameters. */
class MetaEngineChoiceParameter : public juce::AudioParameterChoice
{
public:
    using juce::AudioParameterChoice::AudioParameterChoice;
    bool isMetaParameter() const override { return true; }
};

class MarivoluteAudioProcessor : public juce::AudioProcessor,
                                 public juce::VST3ClientExtensions,
                                 private juce::Timer,
                                 public juce::AudioProcessorValueTreeState::Listener
{
public:
    static constexpr int numEngines = 5;
    static const char* const engineKeys[10];

    MarivoluteAudioProcessor();
    ~MarivoluteAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return "Marivolute"; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    /** The VST3 host's audio interface: ours in front of the framework's, so
        that a parameter change lands on the sample the host passes with it. */
    int32_t queryIAudioProcessor (const Steinberg::TUID iid, void** obj) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    /** The host's bypass (its own parameter, kept as hosts know it): the
        engine runs on and its output glides to the input, latency aligned,
        and back when processBlock is called again, so neither edge clicks. */
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlockBypassed;
    /** The longest any core rings after the input stops, to -120 dBFS,
        with room for tuning: the flange-hybrid core's feedback, the
        longest, dies away within 0.72 s; the engines' default cores
        within 0.31 s. Hosts stop feeding or cut the plug-in after this. */
    double getTailLengthSeconds() const override { return 1.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override;
    /** See StateManager::getCurrentProgram. */
    int getCurrentProgram() override { return stateManager.getCurrentProgram(); }
    void setCurrentProgram (int index) override;
    /** Records index as the current program after a factory preset was applied from its checked snapshot. */ void noteCurrentProgram (int index) noexcept;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    //==============================================================================
    // Parameters and tuning curves
    /** The nine parameters; the value parameters show and read their values
        as owner's faceplate does (formatParameterValue, parseParameterText). */
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (const MarivoluteAudioProcessor& owner);
    juce::AudioProcessorValueTreeState& getParameters() noexcept { return parameters; }
    void initTuningRanges();
    TuningRange* getTuningRange (juce::StringRef parameterId) noexcept;
    /** Parameter value to tuned value; any id without a curve (also
        "outputTrim" and unknown ids) gives the value unchanged. */
    float mapToTunedValue (juce::StringRef parameterId, float value) const noexcept;
    float mapFromTunedValue (juce::StringRef parameterId, float tunedValue) const noexcept;
    float mapToTunedValue (HostParam param, float value) const noexcept;
    float mapFromTunedValue (HostParam param, float tunedValue) const noexcept;
    /** A value parameter's value in its own units as text, through its
        tuning curve: what the faceplate's readout and the host show. Empty
        for the engine and HQ, which keep their names. */
    juce::String formatParameterValue (HostParam param, float value) const;
    juce::String formatParameterValue (juce::StringRef parameterId, float value) const;
    /** Typed text as a value of the parameter in its own units, limited to
        its range: the faceplate's rules (the tuned value typed, read back
        through the curve); nothing when the text is refused. */
    std::optional<float> parseParameterText (HostParam param, const juce::String& text) const;
    std::optional<float> parseParameterText (juce::StringRef parameterId, const juce::String& text) const;
    bool isHqEnabled() const noexcept;
    int getActiveEngineIndex() const noexcept;
    static int clampEngineIndex (int index) noexcept { return index < 0 ? 0 : (index > 4 ? 4 : index); }

    // Snapshots
    ParameterSnapshot buildParameterSnapshot() const;
    void publishParameterSnapshot();
    SnapshotMailbox<ParameterSnapshot>& getParameterMailbox() noexcept { return parameterMailbox; }
    int getLatencySamplesToReport() const noexcept { return latencySamples.load(); }

    // Engine selection, profiles and internals
    void storeActiveEngineProfile (int engineIndex);
    EngineParamProfile getFactoryEngineProfile (int engineIndex) const;
    /** Message thread: re-reads the five factory profiles that an engine
        switch on any thread falls back to. */
    void refreshFactoryProfileCache();
    bool replaceKnownBadProfiles();
    /** Selects the internals of engineIndex in the quality it plays for
        the HQ state hq (see playsCore2). */
    void selectInternals (int engineIndex, bool hq);
    /** True when engineIndex plays its Core 2 for the HQ state hq: a
        one-core engine (a custom engine, or a Create audition of a draft,
        whose faceplate has no core switch) always plays Core 1, whatever
        the host's HQ value says. */
    bool playsCore2 (int engineIndex, bool hq) const noexcept { return hq && ! playsOneCore (engineIndex); }
    bool playsOneCore (int engineIndex) const noexcept;
    void syncEngineInternals();
    void publishInternals();
    /** Publishes the tuning of every slot, for the host's engine and quality
        changes that the audio thread plays before they are settled. */
    void publishSlotTunings();
    void refreshEngineInternals();
    EngineInternals* getEngineInternals (int engineIndex, int quality) noexcept;
    void activateCustomEngine (const juce::Uuid& id);
    void clearCustomEngine();
    /** The musician chose engineIndex (the faceplate, Create): the engine
        changes and its remembered profile comes back, each value reaching
        the host as a gesture. A change the host makes to "engineColor"
        itself (automation, a restored state, a generic editor) switches
        the engine and leaves every value as the host has it. */
    void setActiveEngine (int engineIndex);
    bool setCoreAssignment (int engineIndex, bool hq, int coreId);
    void setCoreAssignments (const std::array<uint8_t, 10>& ids);
    void setModularCoresEnabled (bool enabled);
    const std::array<uint8_t, 10>& getCoreAssignments() const noexcept { return coreAssignments; }
    bool getModularCoresEnabled() const noexcept { return modularCoresEnabled; }
    juce::Uuid getCustomEngineId() const noexcept { return customEngineId; }

    // Create audition. Create's edits play on the engine slots they target
    // through tuning records of their own, each seeded from what its slot
    // played, so nothing auditioned reaches a factory record, a custom engine
    // or the library. While it runs, getEngineInternals of an auditioned slot
    // returns its audition pair and live tuning edits of that slot go into
    // it. Ending it drops the pairs, puts back the core assignments and
    // modular flag it began with and republishes; any engine made current
    // ends it.
    /** Adds an engine slot to the audition, starting it when none runs;
        the slot starts as one-core when what it played was. */
    void beginCreateAudition (int engineIndex);
    /** Marks an auditioned slot as playing a one-core draft (its HQ state
        then selects nothing else) or a two-core one; nothing for a slot
        that is not auditioned. */
    void setCreateAuditionOneCore (int engineIndex, bool oneCore);
    void endCreateAudition();
    bool isCreateAuditionActive() const noexcept { return auditionSlots.load() != 0; }
    bool isCreateAuditioning (int engineIndex) const noexcept { return (auditionSlots.load() & (1u << clampEngineIndex (engineIndex))) != 0; }
    const EngineParamProfile& getEngineParamProfile (int engineIndex) const noexcept { return engineParamProfiles[(size_t) clampEngineIndex (engineIndex)]; }
    EngineParamProfile& getEngineParamProfileForWrite (int engineIndex) noexcept { return engineParamProfiles[(size_t) clampEngineIndex (engineIndex)]; }

    // Host state. The one route of every state, program and preset: a
    // decoded snapshot is applied here (see StateSnapshot::Source).
    bool applyState (const StateSnapshot& snapshot);
    StateManager& getStateManager() noexcept { return stateManager; }

    // Defaults document (read at construction)
    void loadPersistedDefaults();
    void applyEngineParamProfiles (const juce::var& profilesObject);

    /** Seeds missing defaults files from the embedded factory document. */
    void seedBundledDefaults();

    // Load trace
    void appendLoadTrace (const juce::String& event, double elapsedMs, const juce::String& note);
    juce::String formatStartupParams (const juce::String& source) const;

    // Owned services
    ChorusDspEngine& getDspEngine() noexcept { return *dspEngine; }
    SessionLog* getSessionLog() noexcept { return sessionLog.get(); }
    PresetManager* getPresetManager() noexcept { return presetManager.get(); }
    CustomEngineManager* getCustomEngineManager() noexcept { return customEngineManager.get(); }
    int64_t getInstanceId() const noexcept { return instanceId; }
    MarivoluteAnalyzer& getAnalyzer() noexcept { return *analyzer; }
    /** The processor as the engine designer's model and the signed exchange
        see it; valid as long as the processor. */
    marivolute::CreateHost& getCreateHost() noexcept { return createHost; }

    /** Rate-limits the output anomaly report; true when a report may be
        written now (more than 2000 ms since the last one). */
    bool shouldReportAnomaly (int64_t nowMs) noexcept;
    /** The anomaly text of a block's output magnitudes, or nullptr. */
    static const char* classifyAnomaly (float outL, float outR) noexcept;

    /** One of the nine parameters by id, from a table filled at
        construction: looking it up never allocates or locks, unlike the
        tree's own lookup by name. Null for an unknown id. */
    juce::RangedAudioParameter* findParameter (const char* id) const noexcept;
    std::atomic<float>* findRawParameterValue (const char* id) const noexcept;
    juce::RangedAudioParameter* getParameter (HostParam param) const noexcept { return parameterTable[(size_t) indexOf (param)]; }

    /** A parameter's current value in its own units, read from the
        parameter object (lock-free); 0 for an unknown id. */
    float getCurrentParameterValue (const char* id) const noexcept;
    float getCurrentParameterValue (HostParam param) const noexcept;
    /** Message thread (the timer calls it, and so does a message posted when
        a host thread wrote values): settles the engine and quality changes
        other threads recorded and announces the values written off the
        message thread, so that the host hears them from here. */
    void followUpOnMessageThread();
    /** The custom engine id a restored state named but the library lacks;
        kept and saved again until the user picks another engine. */
    juce::String getUnresolvedCustomEngineId() const;
    /** The host tempo processBlock last saw, for the message thread: 0 while
        the host gave none, -1 when it gave one of 0 or below (or not a
        number). */
    double getHostTempoBpm() const noexcept { return hostTempoBpm.load(); }
    /** Stores what a play-head position says about the tempo (audio thread). */
    void noteHostTempo (const juce::Optional<double>& bpm) noexcept;

    /** The Rate synced to the host's tempo: one LFO cycle per this many
        quarter notes, played from the tempo and the beats themselves rather
        than the Rate's own steps (0 ends it). Message thread, once the Rate
        holds the value the division gave: the sync lasts until the Rate is
        set to another value, and travels with the host state. */
    void setRateSync (double beatsPerCycle);
    /** The synced division in quarter notes, 0 when the Rate is not synced. */
    double getRateSync() const noexcept { return rateSyncBeats.load(); }

    /** Message thread: public entry of the load trace for the editor. */
    void logLoadTrace (const juce::String& event, double elapsedMs, const juce::String& note) { appendLoadTrace (event, elapsedMs, note); }

private:
    // Who owns what. The processor's own state (profiles, assignments, the
    // custom engine, internals records, the engine and quality that play)
    // belongs to whichever non-audio thread holds the control, one at a time;
    // the message thread and host threads take it at their entry points. Any
    // other thread, the audio thread first of all, only records a request in
    // atomics; the holder of the control settles it (the message thread
    // within one timer tick). The audio thread plays what was published.
    class ControlScope
    {
    public:
        explicit ControlScope (const MarivoluteAudioProcessor& p) : owner (const_cast<MarivoluteAudioProcessor&> (p)) { owner.enterControl(); }
        ControlScope (MarivoluteAudioProcessor& p, std::adopt_lock_t) : owner (p) { owner.adoptControl(); }
        ~ControlScope() { owner.leaveControl(); }

    private:
        MarivoluteAudioProcessor& owner;
        JUCE_DECLARE_NON_COPYABLE (ControlScope)
    };

    void enterControl();
    void adoptControl();
    void leaveControl();
    bool ownsControl() const noexcept;
    bool isKnownMessageThread() const noexcept;
    /** Non-audio threads only: JUCE's check takes a lock. */
    bool isMessageThreadNow() noexcept;
    bool isBusy() const noexcept { return stateManager.isBusy(); }
    bool anyRequestPending() const noexcept;
    void recordRequest (const HostParamRow& row, float newValue) noexcept;
    void onOwnChange (const HostParamRow& row, float newValue);
    void settleRequests();
    /** Switches to engineIndex for a change the ledger recorded (or one made
        by the holder now): the outgoing engine keeps the values it had when
        the change was asked for. With recallProfile (the musician's choice)
        the incoming engine's profile goes to every parameter not written
        since; otherwise every value stays and the incoming engine
        remembers them. */
    void switchEngine (int engineIndex, const ChangeLedger::EngineChange& change, bool recallProfile);
    /** Puts back the values the host set after a recalled profile landed on
        them: a value arriving on another thread while the profile was being
        written (between the ledger's answer and the write, or stored before
        the write and recorded after it). The holder of the control, while
        busy. */
    bool restoreHostValuesUnderProfile();
    /** Settles at once when this thread may take the control (a thread that
        held it before and is not processing audio). */
    void settleNowIfThisThreadMay();
    /** Writes a value the host must hear of: at once from the message
        thread (asGesture: wrapped in a change gesture, so that an automation
        pass records it); from any other thread silently, announced by the
        message thread afterwards. */
    void writeAnnouncedValue (juce::RangedAudioParameter& param, float normalised, bool asGesture = false);
    /** The parameter's bit in the announcement masks. */
    uint32_t announceBitOf (const juce::RangedAudioParameter& param) const noexcept;
    void announcePendingValues();
    /** Host threads: waits (bounded) until the message thread has announced
        the values written silently so far; the message thread announces
        them itself, at once. */
    void awaitAnnouncements();
    void writeStateInformation (juce::MemoryBlock& destData);
    static constexpr int announcementWaitMs = 250;
    void requestFollowUp();
    /** The parameters' current values into a snapshot, tuned. */
    void readHostValues (ParameterSnapshot& snapshot) const noexcept;

    void timerCallback() override;
    void renderBlock (juce::AudioBuffer<float>& buffer, bool hostBypassed);
    void logEvent (int eventType, const char* text);
    EngineInternals* liveSourceRecord (int engineIndex, bool hq) noexcept;
    void writeBackCustomInternals();
    void applyStartupEngineProfile (int engineIndex);
    EngineParamProfile activeOrFactoryProfile (int engineIndex) const;
    /** Whether the library holds id, looking at the folder again on a miss. */
    bool findInstalledEngine (const juce::Uuid& id);

    // Counts this processor in; the last one to go joins the editors'
    // theme preload threads before the module's statics can be destroyed.
    marivolute::ThemePreloadOwner::ProcessorHold themePreloadHold;

    std::unique_ptr<SessionLog> sessionLog;
    std::unique_ptr<PresetManager> presetManager;
    // One library for every instance of the process: each sees the others'
    // engines and hears of their changes.
    std::shared_ptr<CustomEngineManager> customEngineManager;
    // Holds the process's index of the user's pictures, whose first read
    // starts at load, off the message thread, so Create finds it ready.
    std::unique_ptr<juce::SharedResourcePointer<marivolute::UserAssetIndex>> userAssetIndex;
    // Converts pictures older builds stored as JPEG bytes under a PNG name,
    // off the message thread; goes before the library it points at.
    std::unique_ptr<marivolute::LegacyPictureMigration> legacyPictures;
    juce::AudioProcessorValueTreeState parameters;
    std::unique_ptr<ChorusDspEngine> dspEngine;
    SnapshotMailbox<ParameterSnapshot> parameterMailbox;
    std::array<TuningRange, numTunedParams> tuningRanges;
    std::array<std::unique_ptr<EngineInternals>, 10> engineInternals;
    std::array<uint8_t, 10> coreAssignments { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    bool modularCoresEnabled = false;
    int liveInternalsEngine = 0;
    bool liveInternalsHq = false;
    StateManager stateManager;
    int64_t instanceId = 0;
    juce::Uuid customEngineId { juce::Uuid::null() };
    /** The running custom engine has one core (its faceplate hides the core switch). */
    bool customOneCore = false;
    std::atomic<int> latencySamples { 0 };
    std::atomic<double> hostTempoBpm { 0.0 };
    /** The synced division (0: none) and the Rate value it was chosen at. */
    std::atomic<double> rateSyncBeats { 0.0 };
    std::atomic<float> rateSyncValue { 0.0f };
    HostSelection hostSelection;
    std::atomic<bool> snapshotDirty { false };
    std::array<EngineParamProfile, 5> engineParamProfiles;
    int lastEngineIndex = 0;
    std::array<std::unique_ptr<EngineInternals>, 2> customInternals { std::make_unique<EngineInternals>(), std::make_unique<EngineInternals>() };
    // The Create audition: its slots (bit = engine index), their pairs
    // (allocated once, so a pointer handed out stays valid; index
    // 2 x engine + quality) and what it began with.
    std::atomic<uint32_t> auditionSlots { 0 };
    std::array<std::unique_ptr<EngineInternals>, 10> auditionInternals;
    std::array<uint8_t, 10> auditionSavedCores {};
    /** Auditioned slots that play a one-core draft (bit = engine index). */
    uint32_t auditionOneCoreSlots = 0;
    bool auditionSavedModular = false;
    juce::String unresolvedCustomEngineId;
    std::array<EngineParamProfile, 5> factoryProfileCache;

    mutable std::recursive_mutex controlMutex;
    std::atomic<juce::Thread::ThreadID> controlOwner { nullptr };
    /** Settles under way: from taking a change off the ledger until the
        engine and quality it asks for are published. A bounce's block waits
        for it to reach 0 (see renderBlock). */
    std::atomic<int> settlesUnderWay { 0 };
    struct SettleUnderWay
    {
        explicit SettleUnderWay (std::atomic<int>& c) : count (c) { count.fetch_add (1); }
        ~SettleUnderWay() { count.fetch_sub (1); }
        std::atomic<int>& count;
    };
    int controlDepth = 0;
    bool announcing = false;
    std::atomic<juce::Thread::ThreadID> knownMessageThread { nullptr };

    // Requests recorded lock-free by threads without the control.
    std::atomic<bool> hqRequested { false }, profileStoreRequested { false };
    /** When each parameter was written and when the engine change waiting
        to be settled was asked for, with the outgoing engine's values. */
    ChangeLedger ledger;
    /** Threads that held the control; they settle their own changes at once. */
    KnownThreads controlThreads;
    /** The thread that processed the last block: it only ever records. */
    std::atomic<juce::Thread::ThreadID> audioThread { nullptr };
    /** Counts host value changes made without the control; the audio thread
        takes the values straight from the parameters when it has not seen
        the newest count. */
    std::atomic<uint32_t> hostValueEdits { 0 };
    /** Parameters written silently, to be announced by the message thread. */
    PendingAnnouncements announcements;
    AnnouncementEchoes echoes;
    /** What the last recalled profile wrote to each parameter, for
        restoreHostValuesUnderProfile (the holder of the control only). */
    struct ProfileWrite
    {
        ChangeLedger::Stamp since = 0; // the change's stamp; 0: nothing to check
        float normalised = 0.0f;       // as the parameter read right after the write
    };
    /** Set while the holder carries out the musician's choice of engine. */
    bool faceplateChoice = false;
    std::array<ProfileWrite, numHostParams> profileWrites {};
    /** Set while prepared: the timer runs, so the message thread settles and announces. */
    std::atomic<bool> timerRuns { false };
    struct FollowUp;
    std::unique_ptr<FollowUp> followUp;

    ParameterSnapshot playing; // audio thread only
    // The parameter objects and their raw values, by parameter index.
    std::array<juce::RangedAudioParameter*, numHostParams> parameterTable {};
    std::array<std::atomic<float>*, numHostParams> rawValueTable {};
    int64_t lastAnomalyTimeMs = 0;
    std::unique_ptr<MarivoluteAnalyzer> analyzer;
    std::unique_ptr<marivolute::platform::Vst3SplitProcessor> vst3Processor; // the VST3 build only
    struct EditorWatch;
    std::unique_ptr<EditorWatch> editorWatch;
    ProcessorCreateHost createHost { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarivoluteAudioProcessor)
};
