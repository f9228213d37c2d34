#include "PluginProcessor.h"
#include "ReadoutText.h"
#include "StateSnapshot.h"

#include "Presets/DefaultsPersistence.h"
#include "Presets/PresetManager.h"
#include "Diagnostics/SessionLog.h"
#include "Diagnostics/StartupRecovery.h"
#include "../DSP/ChorusDspEngine.h"
#include "../DSP/FactoryDefaultsTable.h"
#include "EditorFactory.h"
#include "PlayHeadPosition.h"
#include "../Engines/CustomEngineManager.h"
#include "../Assets/LegacyPictures.h"
#include "../Assets/UserAssetIndex.h"
#include "../Platform/CrashMarker.h"
#include "../Platform/DisplayRelease.h"
#include "../Platform/Vst3SplitProcessor.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

namespace
{
std::atomic<int64_t> instanceCounter { 1 };

/** The tuning slot of a parameter id, or -1 when it has no curve. */
int tuningSlotOfId (juce::StringRef id) noexcept
{
    const auto* row = findHostParam (id.text.getAddress());
    return row == nullptr ? -1 : tuningSlotOf (row->param);
}

double msSince (double t0) { return juce::Time::getMillisecondCounterHiRes() - t0; }

/** Rate's host range. The parameter's own value (what states, presets and
    profiles store) keeps its range and, through the factory rate curve, the
    rate it plays; the knob and the host's normalised value travel evenly in
    octaves from the curve's lowest rate to its highest, which are the rates
    the engine plays. The factory curve, not the live one: the host reads the
    range while the processor is built. */
juce::NormalisableRange<float> makeRateRange (const HostParamRow& row)
{
    namespace fd = marivolute::factorydefaults;
    const auto& curve = fd::getTuningEntries()[0];
    const double lowestHz = std::min (curve.min, curve.max), highestHz = std::max (curve.min, curve.max);
    const double octaves = std::log2 (highestHz / lowestHz);
    const auto toHz = [&curve, lowestHz, highestHz] (double value)
    {
        const double t = juce::jlimit (0.0, 1.0, (value - fd::rateParameterMin) / (fd::rateParameterMax - fd::rateParameterMin));
        return juce::jlimit (lowestHz, highestHz, curve.min + (curve.max - curve.min) * std::pow (t, std::max (curve.curve, 0.001)));
    };

    juce::NormalisableRange<float> range (
        row.start, row.end,
        [lowestHz, octaves] (float start, float end, float normalised)
        {
            const double hz = lowestHz * std::exp2 (octaves * juce::jlimit (0.0, 1.0, (double) normalised));
            return juce::jlimit (start, end, (float) fd::rateParameterForHz (hz));
        },
        [toHz, lowestHz, octaves] (float start, float end, float value)
        {
            const double hz = toHz (juce::jlimit ((double) start, (double) end, (double) value));
            return (float) juce::jlimit (0.0, 1.0, std::log2 (hz / lowestHz) / octaves);
        },
        [step = row.step] (float start, float end, float value)
        { return juce::jlimit (start, end, std::round (value / step) * step); });
    range.interval = row.step;
    return range;
}
} // namespace

/** Runs the message thread's follow-up soon after a host thread wrote values
    that the host must hear of, also while no timer runs. */
struct MarivoluteAudioProcessor::FollowUp : juce::AsyncUpdater
{
    explicit FollowUp (MarivoluteAudioProcessor& p) : owner (p) {}
    ~FollowUp() override { cancelPendingUpdate(); }
    void handleAsyncUpdate() override { owner.followUpOnMessageThread(); }
    MarivoluteAudioProcessor& owner;
};

/** Counts an editor out of the analyzer's viewers when it goes. */
struct MarivoluteAudioProcessor::EditorWatch : juce::ComponentListener
{
    explicit EditorWatch (MarivoluteAnalyzer& a) : analyzer (a) {}
    void componentBeingDeleted (juce::Component& editor) override
    {
        editor.removeComponentListener (this);
        analyzer.removeViewer();
    }
    MarivoluteAnalyzer& analyzer;
};

void MarivoluteAudioProcessor::requestFollowUp()
{
    if (followUp != nullptr)
        followUp->triggerAsyncUpdate();
}

const char* const MarivoluteAudioProcessor::engineKeys[10] = { "green", "blue", "red", "purple", "black",
                                                               "Green", "Blue", "Red", "Purple", "Black" };

//==============================================================================
float CanonicalBoolParameter::getValue() const
{
    return get() ? 1.0f : 0.0f;
}

namespace tuning
{
float mapToTuned (float x, float lo, float hi, float min, float max, float curve) noexcept
{
    float t = (x - lo) / (hi - lo);
    t = juce::jlimit (0.0f, 1.0f, t);
    t = std::pow (t, std::max (curve, 0.001f));
    const float mn = std::min (min, max), mx = std::max (min, max);
    return mn + (mx - mn) * t;
}

float mapFromTuned (float y, float lo, float hi, float min, float max, float curve) noexcept
{
    const float mn = std::min (min, max);
    const float span = std::max (min, max) - mn;
    if (span <= 0.000001f)
        return lo;
    float t = juce::jlimit (0.0f, 1.0f, (y - mn) / span);
    t = std::pow (t, 1.0f / std::max (curve, 0.001f));
    return lo + (hi - lo) * t;
}
} // namespace tuning

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout MarivoluteAudioProcessor::createParameterLayout (const MarivoluteAudioProcessor& owner)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& row : hostParamTable)
    {
        const juce::ParameterID id { row.id, 0 };
        switch (row.kind)
        {
            case HostParamKind::value:
            {
                const float defaultValue = row.defaultFromRateCurve ? DefaultsPersistence::getRateParameterDefault() : row.defaultValue;
                // The host shows and reads what the faceplate does; ids,
                // ranges and normalised values stay as saved projects hold them.
                const auto param = row.param;
                const auto attributes = juce::AudioParameterFloatAttributes()
                                            .withStringFromValueFunction ([&owner, param] (float value, int)
                                                                          { return owner.formatParameterValue (param, value); })
                                            .withValueFromStringFunction ([&owner, param] (const juce::String& text)
                                                                          { return owner.parseParameterText (param, text).value_or (owner.getCurrentParameterValue (param)); });
                auto range = row.param == HostParam::rate ? makeRateRange (row)
                                                          : juce::NormalisableRange<float> (row.start, row.end, row.step, row.skew);
                layout.add (std::make_unique<juce::AudioParameterFloat> (id, row.name, std::move (range), defaultValue, attributes));
                break;
            }
            case HostParamKind::engineChoice:
                layout.add (std::make_unique<MetaEngineChoiceParameter> (id, row.name, juce::StringArray (engineChoiceNames, numEngineChoices),
                                                                         (int) row.defaultValue));
                break;
            case HostParamKind::toggle:
                layout.add (std::make_unique<CanonicalBoolParameter> (id, row.name, row.defaultValue >= 0.5f));
                break;
        }
    }
    return layout;
}

namespace
{
/** Set while this thread runs processBlock: nothing there prepares cores. */
thread_local bool insideProcessBlock = false;
} // namespace

//==============================================================================
MarivoluteAudioProcessor::MarivoluteAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      sessionLog (std::make_unique<SessionLog>()),
      parameters (*this, nullptr, "Marivolute", createParameterLayout (*this)),
      dspEngine (std::make_unique<ChorusDspEngine>())
{
    isMessageThreadNow();
    followUp = std::make_unique<FollowUp> (*this);

    for (const auto& row : hostParamTable)
    {
        parameterTable[(size_t) indexOf (row.param)] = parameters.getParameter (row.id);
        rawValueTable[(size_t) indexOf (row.param)] = parameters.getRawParameterValue (row.id);
    }
    for (auto& rec : engineInternals)
        rec = std::make_unique<EngineInternals>();
    analyzer = std::make_unique<MarivoluteAnalyzer> (*this);
    if (wrapperType == wrapperType_VST3)
        vst3Processor = std::make_unique<marivolute::platform::Vst3SplitProcessor>();

    // The first editor's faces are read on a worker while the host goes on
    // loading; first in the workers' line, as an editor may follow at once.
    prepareForFirstEditor();
    // What a save cut short by the last session left goes before any list is read.
    marivolute::recovery::recordStartOfProcess (sessionLog->foundCrashAtStart());
    presetManager = std::make_unique<PresetManager> (*this);
    customEngineManager = CustomEngineManager::getShared();
    userAssetIndex = std::make_unique<juce::SharedResourcePointer<marivolute::UserAssetIndex>>();
    (*userAssetIndex)->startBackgroundScan();
    legacyPictures = std::make_unique<marivolute::LegacyPictureMigration> (*customEngineManager);
    legacyPictures->start();

    installCrashMarkerFilter (SessionLog::getCleanShutdownMarkerFile());
    instanceId = instanceCounter.fetch_add (1);


    const double t0 = juce::Time::getMillisecondCounterHiRes();

    auto step = [this] (const char* event, auto&& fn)
    {
        const double start = juce::Time::getMillisecondCounterHiRes();
        fn();
        appendLoadTrace (event, msSince (start), {});
    };

    step ("processor_init_tuning_ms", [this] { initTuningRanges(); });

    step ("processor_init_internals_ms", [this]
    {
        for (auto& rec : engineInternals)
            dspEngine->getTuning().getLive().copyToAtomic (*rec);
        engineInternals[4]->applyRedNqDefaults();
        engineInternals[5]->applyRedHqDefaults();
        selectInternals (getActiveEngineIndex(), isHqEnabled());
    });

    dspEngine->setCoreAssignments (coreAssignments.data());
    dspEngine->setModularCoresEnabled (modularCoresEnabled);
    // Snapshots reach the engine's setters on the audio thread; the cores
    // they name are prepared here, before each publish.
    dspEngine->setRealtimeSettersOnly (true);

    step ("processor_seed_bundled_defaults_ms", [this] { seedBundledDefaults(); });
    step ("processor_load_persisted_defaults_ms", [this] { loadPersistedDefaults(); });
    refreshFactoryProfileCache();
    step ("processor_apply_active_profile_ms", [this]
    {
        applyStartupEngineProfile (getActiveEngineIndex());
        storeActiveEngineProfile (getActiveEngineIndex());
    });
    appendLoadTrace ("processor_startup_params", 0.0, formatStartupParams ("source=persisted_defaults"));

    for (const auto& row : hostParamTable)
        parameters.addParameterListener (row.id, this);

    lastEngineIndex = getActiveEngineIndex();
    appendLoadTrace ("processor_ctor_total_ms", msSince (t0), {});
}

MarivoluteAudioProcessor::~MarivoluteAudioProcessor()
{
    // The analyzer's worker ends on its own, without reading this again.
    if (analyzer != nullptr)
        analyzer->releaseProcessor();
    timerRuns.store (false);
    stopTimer();
    followUp->cancelPendingUpdate();
    {
        // A follow-up already running on the message thread finishes first.
        const ControlScope waitForFollowUp (*this);
    }
    followUp.reset();
    for (const auto& row : hostParamTable)
        parameters.removeParameterListener (row.id, this);
    if (sessionLog != nullptr)
        sessionLog->endSession();
    removeCrashMarkerFilter();
    sessionLog.reset();
    analyzer.reset();
    dspEngine.reset();
}

//==============================================================================
void MarivoluteAudioProcessor::initTuningRanges()
{
    // Both curves start as the identity over the parameter's own range.
    for (const auto& row : hostParamTable)
        if (row.tuned)
            tuningRanges[(size_t) tuningSlotOf (row.param)].set (row.start, row.end, 1.0f, 1.0f);
}

TuningRange* MarivoluteAudioProcessor::getTuningRange (juce::StringRef parameterId) noexcept
{
    const int slot = tuningSlotOfId (parameterId);
    return slot < 0 ? nullptr : &tuningRanges[(size_t) slot];
}

float MarivoluteAudioProcessor::mapToTunedValue (juce::StringRef parameterId, float value) const noexcept
{
    const auto* row = findHostParam (parameterId.text.getAddress());
    return row == nullptr ? value : mapToTunedValue (row->param, value);
}

float MarivoluteAudioProcessor::mapFromTunedValue (juce::StringRef parameterId, float tunedValue) const noexcept
{
    const auto* row = findHostParam (parameterId.text.getAddress());
    return row == nullptr ? tunedValue : mapFromTunedValue (row->param, tunedValue);
}

float MarivoluteAudioProcessor::mapToTunedValue (HostParam param, float value) const noexcept
{
    const int slot = tuningSlotOf (param);
    if (slot < 0)
        return value;
    const auto& row = rowOf (param);
    const auto& r = tuningRanges[(size_t) slot];
    return tuning::mapToTuned (value, row.start, row.end, r.min.load(), r.max.load(), r.curve.load());
}

float MarivoluteAudioProcessor::mapFromTunedValue (HostParam param, float tunedValue) const noexcept
{
    const int slot = tuningSlotOf (param);
    if (slot < 0)
        return tunedValue;
    const auto& row = rowOf (param);
    const auto& r = tuningRanges[(size_t) slot];
    return tuning::mapFromTuned (tunedValue, row.start, row.end, r.min.load(), r.max.load(), r.curve.load());
}

juce::String MarivoluteAudioProcessor::formatParameterValue (HostParam param, float value) const
{
    const auto& row = rowOf (param);
    if (param == HostParam::outputTrim)
        return marivolute::readout::formatTrimDecibels (value);
    if (! row.tuned)
        return {};
    return marivolute::readout::formatTunedValue (row.id, mapToTunedValue (param, value));
}

juce::String MarivoluteAudioProcessor::formatParameterValue (juce::StringRef parameterId, float value) const
{
    const auto* row = findHostParam (parameterId.text.getAddress());
    return row == nullptr ? juce::String() : formatParameterValue (row->param, value);
}

std::optional<float> MarivoluteAudioProcessor::parseParameterText (HostParam param, const juce::String& text) const
{
    const auto& row = rowOf (param);
    if (param == HostParam::outputTrim)
    {
        if (const auto dB = marivolute::readout::parseTrimDecibels (text))
            return juce::jlimit (row.start, row.end, *dB);
        return std::nullopt;
    }
    if (! row.tuned)
        return std::nullopt;

    // Note values follow the host's tempo; a host that gives none plays at
    // the 120 BPM the Rate knob's tempo card assumes, one that gives a
    // tempo of zero or less has no note values.
    const double hostTempo = getHostTempoBpm();
    const auto typed = marivolute::readout::parseTypedValue (text, row.id, hostTempo == 0.0 ? 120.0 : hostTempo);
    if (! typed)
        return std::nullopt;
    // A value beyond the tuned range is limited to it, then read back.
    const auto* parameter = getParameter (param);
    const float lo = parameter != nullptr ? parameter->getNormalisableRange().start : row.start;
    const float hi = parameter != nullptr ? parameter->getNormalisableRange().end : row.end;
    const float a = mapToTunedValue (param, lo), b = mapToTunedValue (param, hi);
    const float tuned = juce::jlimit (std::min (a, b), std::max (a, b), *typed);
    return juce::jlimit (lo, hi, mapFromTunedValue (param, tuned));
}

std::optional<float> MarivoluteAudioProcessor::parseParameterText (juce::StringRef parameterId, const juce::String& text) const
{
    const auto* row = findHostParam (parameterId.text.getAddress());
    return row == nullptr ? std::nullopt : parseParameterText (row->param, text);
}

juce::RangedAudioParameter* MarivoluteAudioProcessor::findParameter (const char* id) const noexcept
{
    const auto* row = findHostParam (id);
    return row == nullptr ? nullptr : getParameter (row->param);
}

std::atomic<float>* MarivoluteAudioProcessor::findRawParameterValue (const char* id) const noexcept
{
    const auto* row = findHostParam (id);
    return row == nullptr ? nullptr : rawValueTable[(size_t) indexOf (row->param)];
}

bool MarivoluteAudioProcessor::isHqEnabled() const noexcept
{
    // The parameter object, not the tree's copy: values written off the
    // message thread reach the tree only when they are announced.
    auto* hq = getParameter (HostParam::hq);
    return hq != nullptr && hq->getValue() >= 0.5f;
}

int MarivoluteAudioProcessor::getActiveEngineIndex() const noexcept
{
    auto* param = getParameter (HostParam::engineColor);
    if (param == nullptr)
        return 0;
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (param))
        return clampEngineIndex (choice->getIndex());
    auto* raw = rawValueTable[(size_t) indexOf (HostParam::engineColor)];
    return raw == nullptr ? 0 : clampEngineIndex ((int) std::lround (raw->load()));
}

//==============================================================================
ParameterSnapshot MarivoluteAudioProcessor::buildParameterSnapshot() const
{
    ParameterSnapshot s;
    // Read before the values: a change counted after this is one the values
    // may miss, and the audio thread then reads the parameters itself.
    s.hostValueEdits = hostValueEdits.load();
    readHostValues (s);
    // The engine and quality whose internals are live: a change another
    // thread asked for plays once it is settled here.
    s.hq = liveInternalsHq;
    s.engineIndex = clampEngineIndex (lastEngineIndex);
    s.modularCoresEnabled = modularCoresEnabled ? 1 : 0;
    s.coreAssignments = coreAssignments;
    return s;
}

void MarivoluteAudioProcessor::publishParameterSnapshot()
{
    const ControlScope control (*this);
    const auto snapshot = buildParameterSnapshot();
    // Allocates only when an assignment names a core not prepared yet, and
    // never on the audio thread: there a core not ready plays as its slot's
    // default until the publish that follows the assignment prepares it.
    if (! insideProcessBlock)
        dspEngine->prepareAssignedCores (snapshot.coreAssignments.data());
    if (! parameterMailbox.publish (snapshot))
        snapshotDirty.store (true);

    latencySamples.store (snapshot.computeLatencySamples (dspEngine->getSwitcher().getPreparedSampleRate()));

    if (isMessageThreadNow())
        setLatencySamples (latencySamples.load());
}

void MarivoluteAudioProcessor::readHostValues (ParameterSnapshot& s) const noexcept
{
    // The engine and HQ are not read here: the snapshot carries the ones
    // whose internals are live.
    for (const auto& row : hostParamTable)
        if (row.value != nullptr && getParameter (row.param) != nullptr)
            s.*row.value = mapToTunedValue (row.param, getCurrentParameterValue (row.param));
}

//==============================================================================
bool MarivoluteAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == out;
}

int32_t MarivoluteAudioProcessor::queryIAudioProcessor (const Steinberg::TUID iid, void** obj)
{
    if (vst3Processor == nullptr)
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    // The framework's VST3 component is this processor's play head from its
    // start, and is the audio interface ours stands in front of.
    if (vst3Processor->inner() == nullptr)
        vst3Processor->attach (dynamic_cast<Steinberg::Vst::IAudioProcessor*> (getPlayHead()));
    return vst3Processor->handOut (iid, obj);
}

void MarivoluteAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const ControlScope control (*this);
    settleRequests();
    const auto maxBlock = std::max ((juce::uint32) samplesPerBlock, (juce::uint32) 4096);
    dspEngine->prepare ({ sampleRate, maxBlock, (juce::uint32) getTotalNumOutputChannels() });
    dspEngine->prepareAssignedCores (coreAssignments.data());
    // No audio runs while the host prepares: playback starts from the values
    // set or restored before it, without ramps from the engine's defaults.
    const auto internals = dspEngine->getTuning().makeSnapshot();
    dspEngine->getTuning().applySnapshot (internals);
    const auto starting = buildParameterSnapshot();
    applyParameterSnapshotToEngine (starting, *dspEngine);
    dspEngine->setRateSync (rateSyncBeats.load());
    dspEngine->reset();
    hostSelection.restartAt (starting.engineIndex, starting.hq);
    dspEngine->getTuning().getMailbox().publish (internals);
    publishSlotTunings();
    publishParameterSnapshot();
    setLatencySamples (latencySamples.load());

    analyzer->prepare (std::max (samplesPerBlock, 8192));
    analyzer->setAudioPrepared (true);

    if (sessionLog != nullptr)
        sessionLog->log (SessionLog::EventType::HOST_INFO,
                         juce::PluginHostType().getHostDescription() + juce::String (" (")
                             + juce::AudioProcessor::getWrapperTypeDescription (wrapperType) + ") "
                             + juce::String (sampleRate, 0) + " Hz / " + juce::String (samplesPerBlock) + " samp");
    startTimerHz (10);
    timerRuns.store (true);
}

void MarivoluteAudioProcessor::releaseResources()
{
    timerRuns.store (false);
    // Stopping the timer does not wait for a tick under way on the message
    // thread, and a tick reads and writes the engine's tuning and selection
    // under the control, which the reset applies: a host releases from a
    // thread of its own, so the reset takes the control as preparing does.
    stopTimer();
    analyzer->setAudioPrepared (false);
    const ControlScope control (*this);
    dspEngine->reset();
}

const char* MarivoluteAudioProcessor::classifyAnomaly (float outL, float outR) noexcept
{
    if (std::isnan (outL) || std::isnan (outR))
        return "NaN in output";
    if (std::isinf (outL) || std::isinf (outR))
        return "Inf in output";
    if (outL > 2.0f || outR > 2.0f)
        return "Hard clip";
    return nullptr;
}

bool MarivoluteAudioProcessor::shouldReportAnomaly (int64_t nowMs) noexcept
{
    if (nowMs - lastAnomalyTimeMs <= 2000)
        return false;
    lastAnomalyTimeMs = nowMs;
    return true;
}

void MarivoluteAudioProcessor::noteHostTempo (const juce::Optional<double>& bpm) noexcept
{
    if (! bpm.hasValue())
        hostTempoBpm.store (0.0);
    else
        hostTempoBpm.store (std::isfinite (*bpm) && *bpm > 0.0 ? *bpm : -1.0);
}

void MarivoluteAudioProcessor::setRateSync (double beatsPerCycle)
{
    rateSyncValue.store (getCurrentParameterValue (HostParam::rate));
    const bool division = std::isfinite (beatsPerCycle) && beatsPerCycle >= shortestSyncBeats && beatsPerCycle <= longestSyncBeats;
    rateSyncBeats.store (division ? beatsPerCycle : 0.0);
}

void MarivoluteAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    renderBlock (buffer, false);
}

void MarivoluteAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    renderBlock (buffer, true);
}

void MarivoluteAudioProcessor::renderBlock (juce::AudioBuffer<float>& buffer, bool hostBypassed)
{
    juce::ScopedNoDenormals noDenormals;
    // Changes this thread makes are only recorded (see parameterChanged),
    // also when it held the control before.
    const auto self = juce::Thread::getCurrentThreadId();
    audioThread.store (self, std::memory_order_relaxed);
    // A bounce may wait: an engine or quality the host changed before this
    // block plays from it, not from whenever the timer next runs. Pending,
    // the change is settled here; taken off the ledger by the holder of the
    // control a moment ago, it is waited for until its switch is published.
    // Live, the audio thread never waits, and the change lands at the
    // timer's next tick.
    if (isNonRealtime())
    {
        if (ledger.isEngineChangePending() || hqRequested.load())
            const ControlScope settleFirst (*this);
        while (settlesUnderWay.load() > 0)
            std::this_thread::yield();
    }
    controlThreads.forget (self);
    const juce::ScopedValueSetter<bool> inside (insideProcessBlock, true);

    const int numIn = getTotalNumInputChannels();
    const int numOut = getTotalNumOutputChannels();
    const int n = buffer.getNumSamples();
    const bool capture = analyzer->isCaptureEnabled();

    for (int ch = numIn; ch < numOut; ++ch)
        buffer.clear (ch, 0, n);

    // The editor reads the tempo from here: the play head belongs to this
    // thread. The engine follows the timeline while the host plays.
    HostPosition timeline;
    if (auto* head = getPlayHead())
    {
        const auto position = head->getPosition();
        noteHostTempo (position.hasValue() ? position->getBpm() : juce::Optional<double>());
        timeline = hostPositionFrom (position);
    }
    // Before the block's values: while the host plays, an engine or quality
    // change made for this block waits for the engine's grid, wherever the
    // host's block begins.
    dspEngine->setHostPosition (timeline);

    if (capture && n > 0)
        analyzer->captureInput (buffer, n);

    bool changed = false;
    if (parameterMailbox.tryRead())
    {
        playing = parameterMailbox.getCurrent();
        changed = true;
    }
    // Host values changed on this or another thread since the snapshot was
    // built come straight from the parameters (lock-free reads).
    if (const auto edits = hostValueEdits.load(); edits != playing.hostValueEdits)
    {
        readHostValues (playing);
        playing.hostValueEdits = edits;
        changed = true;
    }
    // The engine and quality the host set play from this block, settled or not.
    const auto selection = hostSelection.follow (getActiveEngineIndex(), isHqEnabled(), playing.engineIndex, playing.hq,
                                                 dspEngine->getTuning().getMailbox());
    if (changed || selection.moved)
    {
        auto values = playing;
        values.engineIndex = selection.engine;
        values.hq = selection.hq;
        applyParameterSnapshotToEngine (values, *dspEngine);
        latencySamples.store (values.computeLatencySamples (dspEngine->getSwitcher().getPreparedSampleRate()));
    }
    // After the selection: a core that gives way keeps the tuning it played.
    if (selection.tuning != nullptr)
        dspEngine->setTuningOnTheGrid (*selection.tuning);

    dspEngine->setRateSync (rateSyncBeats.load());
    dspEngine->setHostBypassed (hostBypassed);
    dspEngine->process (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), 0, n);

    float outL = numOut >= 1 ? buffer.getMagnitude (0, 0, n) : 0.0f;
    const float outR = numOut >= 2 ? buffer.getMagnitude (1, 0, n) : outL;

    // Non-finite input was played as silence; it is reported as the output it would have spoilt.
    const auto nonFinite = dspEngine->takeNonFiniteInput();
    if (nonFinite.nan || nonFinite.inf)
        outL = nonFinite.nan ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();

    if (sessionLog != nullptr)
        if (const char* kind = classifyAnomaly (outL, outR))
            if (shouldReportAnomaly (juce::Time::currentTimeMillis()))
                sessionLog->tryLogAnomaly (kind, outL, outR);

    if (capture && n > 0)
        analyzer->captureOutput (buffer, n);
}

void MarivoluteAudioProcessor::timerCallback()
{
    setLatencySamples (latencySamples.load());
    followUpOnMessageThread();

    const ControlScope control (*this);
    dspEngine->getTuning().getMailbox().publish (dspEngine->getTuning().makeSnapshot());
    publishSlotTunings();

    if (snapshotDirty.exchange (false))
        publishParameterSnapshot();
}

//==============================================================================
juce::AudioProcessorEditor* MarivoluteAudioProcessor::createEditor()
{
    isMessageThreadNow();
    const double t0 = juce::Time::getMillisecondCounterHiRes();
    auto* editor = createMarivoluteEditor (*this);
    // The analyzer works while an editor shows it.
    if (editor != nullptr)
    {
        if (editorWatch == nullptr)
            editorWatch = std::make_unique<EditorWatch> (*analyzer);
        editor->addComponentListener (editorWatch.get());
        analyzer->addViewer();
    }
    appendLoadTrace ("processor_create_editor_ms", msSince (t0), {});
    return editor;
}

int MarivoluteAudioProcessor::getNumPrograms()
{
    return std::max (1, DefaultsPersistence::getNumFactoryPresets());
}

const juce::String MarivoluteAudioProcessor::getProgramName (int index)
{
    return DefaultsPersistence::getFactoryPresetName (index);
}

void MarivoluteAudioProcessor::setCurrentProgram (int index)
{
    if (index < 0 || index >= getNumPrograms())
        return;
    const ControlScope control (*this);
    // A program is a preset the host chose: the editor follows its engine
    // as it follows a preset's, without taking it for an edit of its own.
    const bool wasLoading = presetManager != nullptr && presetManager->isLoadingPreset.exchange (true);
    // An unreadable program is current all the same: nothing moves.
    if (const auto program = makeFactoryPresetSnapshot (index))
        applyState (*program);
    else
        stateManager.chooseProgram (index);
    // The preset box names what the host chose (a VST3 program, an LV2 preset).
    if (presetManager != nullptr)
    {
        presetManager->isLoadingPreset.store (wasLoading);
        presetManager->noteHostProgram (index);
    }
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // A host that only processes (a render, a headless export) must not
    // depend on the display: the connection JUCE's plug-in thread opened as
    // the plug-in loaded is closed until a window is made. Asked first, so
    // that the connection is gone as early as the message thread can close it.
    const auto loadedAs = juce::PluginHostType::getPluginLoadedAs();
    if (loadedAs == juce::AudioProcessor::wrapperType_VST3 || loadedAs == juce::AudioProcessor::wrapperType_LV2)
        marivolute::platform::releaseDisplayWhileHeadless();

    return new MarivoluteAudioProcessor();
}
