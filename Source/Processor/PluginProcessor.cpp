#include "PluginProcessor.h"

#include "DefaultsPersistence.h"
#include "PresetManager.h"
#include "SessionLog.h"
#include "../DSP/ChorusDspEngine.h"
#include "../Editor/PluginEditor.h"
#include "../Engines/CustomEngineManager.h"
#include "../Platform/CrashMarker.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
std::atomic<int64_t> instanceCounter { 1 };

struct ParameterRangeInfo
{
    const char* id;
    float lo, hi;
};

// Parameter ranges the tuning curves map between, in tuning-range order.
constexpr ParameterRangeInfo tunedParameters[6] = {
    { "rate", 0.01f, 10.0f }, { "depth", 0.0f, 1.0f }, { "offset", 0.0f, 180.0f },
    { "width", 0.0f, 2.0f },  { "color", 0.0f, 1.0f }, { "mix", 0.0f, 1.0f },
};

int findTunedParameter (juce::StringRef id) noexcept
{
    for (int i = 0; i < 6; ++i)
        if (std::strcmp (id.text.getAddress(), tunedParameters[i].id) == 0)
            return i;
    return -1;
}

double msSince (double t0) { return juce::Time::getMillisecondCounterHiRes() - t0; }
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
juce::AudioProcessorValueTreeState::ParameterLayout MarivoluteAudioProcessor::createParameterLayout()
{
    using Range = juce::NormalisableRange<float>;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "rate", 0 }, "Rate", Range (0.01f, 10.0f, 0.01f, 0.5f),
                                                             DefaultsPersistence::getRateParameterDefault()));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "depth", 0 }, "Depth", Range (0.0f, 1.0f, 0.01f, 0.7f), 0.5f));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "offset", 0 }, "Offset", Range (0.0f, 180.0f, 1.0f, 1.0f), 90.0f));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "width", 0 }, "Width", Range (0.0f, 2.0f, 0.01f, 1.0f), 1.0f));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "color", 0 }, "Color", Range (0.0f, 1.0f, 0.01f, 1.0f), 0.5f));
    layout.add (std::make_unique<MetaEngineChoiceParameter> (juce::ParameterID { "engineColor", 0 }, "Engine Color",
                                                             juce::StringArray { "Green", "Blue", "Red", "Purple", "Black" }, 0));
    layout.add (std::make_unique<CanonicalBoolParameter> (juce::ParameterID { "hq", 0 }, "HQ", false));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "mix", 0 }, "Mix", Range (0.0f, 1.0f, 0.01f, 1.0f), 0.5f));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "outputTrim", 0 }, "Output Trim", Range (-12.0f, 12.0f, 0.1f, 1.0f), 0.0f));
    return layout;
}

//==============================================================================
MarivoluteAudioProcessor::MarivoluteAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      sessionLog (std::make_unique<SessionLog>()),
      parameters (*this, nullptr, "Marivolute", createParameterLayout()),
      dspEngine (std::make_unique<ChorusDspEngine>())
{
    isMessageThreadNow();
    followUp = std::make_unique<FollowUp> (*this);

    for (size_t i = 0; i < parameterTable.size(); ++i)
    {
        parameterTable[i] = parameters.getParameter (parameterIds[i]);
        rawValueTable[i] = parameters.getRawParameterValue (parameterIds[i]);
    }
    for (auto& rec : engineInternals)
        rec = std::make_unique<EngineInternals>();
    analyzer = std::make_unique<MarivoluteAnalyzer> (*this);

    presetManager = std::make_unique<PresetManager> (*this);
    customEngineManager = std::make_unique<CustomEngineManager> (juce::String());
    customEngineManager->reload();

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
            dspEngine->getLiveInternals().copyToAtomic (*rec);
        engineInternals[4]->applyRedNqDefaults();
        engineInternals[5]->applyRedHqDefaults();
        selectInternals (getActiveEngineIndex(), isHqEnabled());
    });

    dspEngine->setCoreAssignments (coreAssignments.data());
    dspEngine->setModularCoresEnabled (modularCoresEnabled);

    step ("processor_seed_bundled_defaults_ms", [this] { seedBundledDefaults(); });
    step ("processor_load_persisted_defaults_ms", [this] { loadPersistedDefaults(); });
    refreshFactoryProfileCache();
    step ("processor_apply_active_profile_ms", [this]
    {
        applyStartupEngineProfile (getActiveEngineIndex());
        storeActiveEngineProfile (getActiveEngineIndex());
    });
    appendLoadTrace ("processor_startup_params", 0.0, formatStartupParams ("source=persisted_defaults"));

    for (auto* id : parameterIds)
        parameters.addParameterListener (id, this);

    lastEngineIndex = getActiveEngineIndex();
    appendLoadTrace ("processor_ctor_total_ms", msSince (t0), {});
}

MarivoluteAudioProcessor::~MarivoluteAudioProcessor()
{
    stopTimer();
    followUp->cancelPendingUpdate();
    {
        // A follow-up already running on the message thread finishes first.
        const ControlScope waitForFollowUp (*this);
    }
    followUp.reset();
    if (analyzer != nullptr)
        analyzer->stopWorker();
    for (auto* id : parameterIds)
        parameters.removeParameterListener (id, this);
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
    for (int i = 0; i < 6; ++i)
        tuningRanges[(size_t) i].set (tunedParameters[i].lo, tunedParameters[i].hi, 1.0f, 1.0f);
}

TuningRange* MarivoluteAudioProcessor::getTuningRange (juce::StringRef parameterId) noexcept
{
    const int i = findTunedParameter (parameterId);
    return i < 0 ? nullptr : &tuningRanges[(size_t) i];
}

float MarivoluteAudioProcessor::mapToTunedValue (juce::StringRef parameterId, float value) const noexcept
{
    const int i = findTunedParameter (parameterId);
    if (i < 0)
        return value;
    const auto& r = tuningRanges[(size_t) i];
    return tuning::mapToTuned (value, tunedParameters[i].lo, tunedParameters[i].hi, r.min.load(), r.max.load(), r.curve.load());
}

float MarivoluteAudioProcessor::mapFromTunedValue (juce::StringRef parameterId, float tunedValue) const noexcept
{
    const int i = findTunedParameter (parameterId);
    if (i < 0)
        return tunedValue;
    const auto& r = tuningRanges[(size_t) i];
    return tuning::mapFromTuned (tunedValue, tunedParameters[i].lo, tunedParameters[i].hi, r.min.load(), r.max.load(), r.curve.load());
}

juce::RangedAudioParameter* MarivoluteAudioProcessor::findParameter (const char* id) const noexcept
{
    for (size_t i = 0; i < parameterTable.size(); ++i)
        if (std::strcmp (parameterIds[i], id) == 0)
            return parameterTable[i];
    return nullptr;
}

std::atomic<float>* MarivoluteAudioProcessor::findRawParameterValue (const char* id) const noexcept
{
    for (size_t i = 0; i < rawValueTable.size(); ++i)
        if (std::strcmp (parameterIds[i], id) == 0)
            return rawValueTable[i];
    return nullptr;
}

bool MarivoluteAudioProcessor::isHqEnabled() const noexcept
{
    // The parameter object, not the tree's copy: values written off the
    // message thread reach the tree only when they are announced.
    auto* hq = findParameter ("hq");
    return hq != nullptr && hq->getValue() >= 0.5f;
}

int MarivoluteAudioProcessor::getActiveEngineIndex() const noexcept
{
    auto* param = findParameter ("engineColor");
    if (param == nullptr)
        return 0;
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (param))
        return clampEngineIndex (choice->getIndex());
    auto* raw = findRawParameterValue ("engineColor");
    return raw == nullptr ? 0 : clampEngineIndex ((int) std::lround (raw->load()));
}

//==============================================================================
ParameterSnapshot MarivoluteAudioProcessor::buildParameterSnapshot() const
{
    ParameterSnapshot s;
    // Read before the values: a change counted after this is one the values
    // may miss, and the audio thread then reads the parameters itself.
    s.hostValueEdits = hostValueEdits.load();
    float* fields[6] = { &s.rate, &s.depth, &s.offset, &s.width, &s.color, &s.mix };
    for (int i = 0; i < 6; ++i)
        if (findParameter (tunedParameters[i].id) != nullptr)
            *fields[i] = mapToTunedValue (tunedParameters[i].id, getCurrentParameterValue (tunedParameters[i].id));
    if (findParameter ("outputTrim") != nullptr)
        s.outputTrimDb = getCurrentParameterValue ("outputTrim");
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
    if (! parameterMailbox.publish (snapshot))
        snapshotDirty.store (true);

    latencySamples.store (snapshot.computeLatencySamples());

    if (isMessageThreadNow())
        setLatencySamples (latencySamples.load());
}

void MarivoluteAudioProcessor::overlayHostValues (ParameterSnapshot& s) const noexcept
{
    float* fields[6] = { &s.rate, &s.depth, &s.offset, &s.width, &s.color, &s.mix };
    for (int i = 0; i < 6; ++i)
        if (findParameter (tunedParameters[i].id) != nullptr)
            *fields[i] = mapToTunedValue (tunedParameters[i].id, getCurrentParameterValue (tunedParameters[i].id));
    if (findParameter ("outputTrim") != nullptr)
        s.outputTrimDb = getCurrentParameterValue ("outputTrim");
}

//==============================================================================
bool MarivoluteAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == out;
}

void MarivoluteAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const ControlScope control (*this);
    settleRequests();
    const auto maxBlock = std::max ((juce::uint32) samplesPerBlock, (juce::uint32) 4096);
    dspEngine->prepare ({ sampleRate, maxBlock, (juce::uint32) getTotalNumOutputChannels() });
    // No audio runs while the host prepares: playback starts from the values
    // set or restored before it, without ramps from the engine's defaults.
    const auto internals = dspEngine->makeInternalsSnapshot();
    dspEngine->applyInternalsSnapshot (internals);
    applyParameterSnapshotToEngine (buildParameterSnapshot(), *dspEngine);
    dspEngine->reset();
    dspEngine->getInternalsMailbox().publish (internals);
    publishParameterSnapshot();
    setLatencySamples (latencySamples.load());

    analyzer->prepare (std::max (samplesPerBlock, 8192));
    analyzer->startWorker();

    if (sessionLog != nullptr)
        sessionLog->log (SessionLog::EventType::HOST_INFO,
                         juce::PluginHostType().getHostDescription() + juce::String (" (")
                             + juce::AudioProcessor::getWrapperTypeDescription (wrapperType) + ") "
                             + juce::String (sampleRate, 0) + " Hz / " + juce::String (samplesPerBlock) + " samp");
    startTimerHz (10);
}

void MarivoluteAudioProcessor::releaseResources()
{
    stopTimer();
    analyzer->stopWorker();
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

void MarivoluteAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numIn = getTotalNumInputChannels();
    const int numOut = getTotalNumOutputChannels();
    const int n = buffer.getNumSamples();
    const bool capture = analyzer->isCaptureEnabled();

    for (int ch = numIn; ch < numOut; ++ch)
        buffer.clear (ch, 0, n);

    // The editor reads the tempo from here: the play head belongs to this thread.
    if (auto* playHead = getPlayHead())
    {
        const auto position = playHead->getPosition();
        noteHostTempo (position.hasValue() ? position->getBpm() : juce::Optional<double>());
    }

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
        overlayHostValues (playing);
        playing.hostValueEdits = edits;
        changed = true;
    }
    if (changed)
    {
        applyParameterSnapshotToEngine (playing, *dspEngine);
        latencySamples.store (playing.computeLatencySamples());
    }

    if (auto* internals = dspEngine->getInternalsMailbox().readLatest())
        dspEngine->applyInternalsSnapshot (*internals);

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
    dspEngine->getInternalsMailbox().publish (dspEngine->makeInternalsSnapshot());

    if (snapshotDirty.exchange (false))
        publishParameterSnapshot();
}

//==============================================================================
juce::AudioProcessorEditor* MarivoluteAudioProcessor::createEditor()
{
    isMessageThreadNow();
    const double t0 = juce::Time::getMillisecondCounterHiRes();
    auto* editor = new MarivolutePluginEditor (*this);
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
    applyingSnapshot.store (true);
    currentProgram = index;
    applyFactoryProgram (index);
    lastEngineIndex = getActiveEngineIndex();
    applyingSnapshot.store (false);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new MarivoluteAudioProcessor();
}
