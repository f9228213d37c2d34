#include "PluginInstance.h"

#include "StateCodec.h"
#include "Uris.h"

#include "Processor/PluginProcessor.h"
#include "Processor/Presets/PresetManager.h"
#include "Platform/DisplayRelease.h"

// The header's inline code draws a warning of the compiler's about its
// loop macros' parentheses.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wparentheses"
#include <lv2/atom/util.h>
#pragma GCC diagnostic pop
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/time/time.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <vector>

namespace marivolute::lv2
{
namespace
{
/** Set while this thread hands a host's value to a parameter: JUCE tells
    the processor's listeners of it too, and the host must not hear its own
    value back. */
thread_local bool handingOnHostValue = false;

/** Every live instance, for the UI's check of the pointer it is handed. */
std::mutex liveMutex;
std::vector<const void*> liveInstances;

const void* featureData (const LV2_Feature* const* features, const char* uri) noexcept
{
    if (features == nullptr)
        return nullptr;
    for (auto* const* f = features; *f != nullptr; ++f)
        if ((*f)->URI != nullptr && std::strcmp ((*f)->URI, uri) == 0)
            return (*f)->data;
    return nullptr;
}

const LV2_URID_Map* usableMap (const LV2_Feature* const* features) noexcept
{
    const auto* map = static_cast<const LV2_URID_Map*> (featureData (features, LV2_URID__map));
    return map != nullptr && map->map != nullptr ? map : nullptr;
}

/** Holds the message thread between two messages for its lifetime, while
    JUCE's messages are delivered at all (on the message thread itself at
    once). Once the loop has been told to quit nothing is delivered any more,
    and a lock, which takes a message, would never come. */
class BetweenMessages
{
public:
    BetweenMessages()
    {
        if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && ! mm->hasStopMessageBeenSent())
            lock.emplace();
    }

private:
    std::optional<juce::MessageManagerLock> lock;
    JUCE_DECLARE_NON_COPYABLE (BetweenMessages)
};

template <typename T>
T readUnaligned (const void* data) noexcept
{
    T value;
    std::memcpy (&value, data, sizeof (T));
    return value;
}
} // namespace

//==============================================================================
std::optional<InstanceSettings> InstanceSettings::read (double sampleRate, const LV2_Feature* const* features) noexcept
{
    if (! std::isfinite (sampleRate) || sampleRate < minSampleRate || sampleRate > maxSampleRate)
        return std::nullopt;

    InstanceSettings s;
    s.sampleRate = sampleRate;
    s.map = usableMap (features);

    const auto* options = static_cast<const LV2_Options_Option*> (featureData (features, LV2_OPTIONS__options));
    if (options == nullptr || s.map == nullptr)
        return s;

    const auto map = [&s] (const char* uri) { return s.map->map (s.map->handle, uri); };
    const auto maxBlockLength = map (LV2_BUF_SIZE__maxBlockLength), atomInt = map (LV2_ATOM__Int), atomLong = map (LV2_ATOM__Long);
    for (const auto* o = options; o->key != 0; ++o)
    {
        if (o->context != LV2_OPTIONS_INSTANCE || o->key != maxBlockLength || o->value == nullptr)
            continue;
        int64_t largest = 0;
        if (o->type == atomInt && o->size == sizeof (int32_t))
            largest = readUnaligned<int32_t> (o->value);
        else if (o->type == atomLong && o->size == sizeof (int64_t))
            largest = readUnaligned<int64_t> (o->value);
        else
            continue; // a form we cannot read says nothing
        if (largest < 1 || largest > largestHostBlock)
            return std::nullopt;
        s.blockSize = (uint32_t) std::min<int64_t> (largest, largestPreparedBlock);
    }
    return s;
}

//==============================================================================
struct PluginInstance::Urids
{
    explicit Urids (const LV2_URID_Map& m)
    {
        const auto map = [&m] (const char* uri) { return m.map (m.handle, uri); };
        atomChunk = map (LV2_ATOM__Chunk);
        atomString = map (LV2_ATOM__String);
        atomInt = map (LV2_ATOM__Int);
        atomLong = map (LV2_ATOM__Long);
        atomFloat = map (LV2_ATOM__Float);
        atomDouble = map (LV2_ATOM__Double);
        atomUrid = map (LV2_ATOM__URID);
        atomObject = map (LV2_ATOM__Object);
        atomBlank = map (LV2_ATOM__Blank);
        atomSequence = map (LV2_ATOM__Sequence);
        timePosition = map (LV2_TIME__Position);
        timeFrame = map (LV2_TIME__frame);
        timeSpeed = map (LV2_TIME__speed);
        timeBar = map (LV2_TIME__bar);
        timeBarBeat = map (LV2_TIME__barBeat);
        timeBeatUnit = map (LV2_TIME__beatUnit);
        timeBeatsPerBar = map (LV2_TIME__beatsPerBar);
        timeBeatsPerMinute = map (LV2_TIME__beatsPerMinute);
        patchSet = map (LV2_PATCH__Set);
        patchProperty = map (LV2_PATCH__property);
        patchValue = map (LV2_PATCH__value);
        state = map (uris::state);
        earlierState = map (uris::earlierState);
        earlierProgram = map (uris::earlierProgram);
        for (const auto& row : hostParamTable)
            earlierParameters[(size_t) indexOf (row.param)] = map (uris::earlierParameter (row.param).c_str());
    }

    /** An Int, Long, Float or Double atom's value; nothing for any other. */
    std::optional<double> numberOf (LV2_URID type, uint32_t size, const void* body) const noexcept
    {
        if (body == nullptr)
            return std::nullopt;
        if (type == atomInt && size == sizeof (int32_t))
            return (double) readUnaligned<int32_t> (body);
        if (type == atomLong && size == sizeof (int64_t))
            return (double) readUnaligned<int64_t> (body);
        if (type == atomFloat && size == sizeof (float))
            return (double) readUnaligned<float> (body);
        if (type == atomDouble && size == sizeof (double))
            return readUnaligned<double> (body);
        return std::nullopt;
    }

    std::optional<double> numberOf (const LV2_Atom& atom) const noexcept { return numberOf (atom.type, atom.size, LV2_ATOM_BODY_CONST (&atom)); }

    /** The parameter an earlier bundle's URI names. */
    std::optional<HostParam> earlierParameterOf (LV2_URID urid) const noexcept
    {
        for (size_t i = 0; i < earlierParameters.size(); ++i)
            if (earlierParameters[i] == urid)
                return (HostParam) i;
        return std::nullopt;
    }

    LV2_URID atomChunk, atomString, atomInt, atomLong, atomFloat, atomDouble, atomUrid, atomObject, atomBlank, atomSequence;
    LV2_URID timePosition, timeFrame, timeSpeed, timeBar, timeBarBeat, timeBeatUnit, timeBeatsPerBar, timeBeatsPerMinute;
    LV2_URID patchSet, patchProperty, patchValue;
    LV2_URID state, earlierState, earlierProgram;
    std::array<LV2_URID, numHostParams> earlierParameters {};
};

//==============================================================================
PluginInstance::PluginInstance (const InstanceSettings& s)
    : settings (s), timeline (s.sampleRate)
{
    // Processing needs no display: the connection JUCE's plug-in message
    // thread opened as it started is closed until a window is made.
    marivolute::platform::releaseDisplayWhileHeadless();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    processor = std::make_unique<MarivoluteAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    if (settings.map != nullptr)
        urids = std::make_unique<Urids> (*settings.map);
    taken.fill (std::numeric_limits<float>::quiet_NaN());
    for (const auto& row : hostParamTable)
        if (auto* p = processor->getParameter (row.param))
            parameterIndices[(size_t) indexOf (row.param)] = p->getParameterIndex();

    processor->setPlayHead (&timeline);
    processor->setRateAndBufferSizeDetails (settings.sampleRate, (int) settings.blockSize);
    // The midi buffer never grows on the audio thread.
    midi.ensureSize (64);
    processor->addListener (this);

    const std::lock_guard<std::mutex> lock (liveMutex);
    liveInstances.push_back (this);
}

PluginInstance::~PluginInstance()
{
    {
        const std::lock_guard<std::mutex> lock (liveMutex);
        liveInstances.erase (std::remove (liveInstances.begin(), liveInstances.end(), this), liveInstances.end());
    }
    // The plug-in's message thread (ours, or the host's UI thread while an
    // editor is open) runs the processor's timers and async updates, and may
    // be inside one now: JUCE's stopTimer and cancelPendingUpdate from
    // another thread do not wait for a callback under way, which then went on
    // in a freed processor. The processor goes while that thread is held
    // between two messages, as JUCE's VST3 wrapper releases its processor on
    // Linux: the host's thread waits for the message under way (a timer tick),
    // never for a worker, and none is needed on the message thread itself.
    const BetweenMessages betweenMessages;
    processor->removeListener (this);
    if (active)
        processor->releaseResources();
    processor->setPlayHead (nullptr);
    processor.reset();
}

bool PluginInstance::isLive (const void* handle)
{
    const std::lock_guard<std::mutex> lock (liveMutex);
    return handle != nullptr && std::find (liveInstances.begin(), liveInstances.end(), handle) != liveInstances.end();
}

//==============================================================================
void PluginInstance::connectPort (uint32_t port, void* data) noexcept
{
    if (port >= numPorts)
        return;
    switch (roleOfPort (port))
    {
        case PortRole::audioIn:      ports.audioIn[port] = static_cast<const float*> (data); break;
        case PortRole::audioOut:     ports.audioOut[port - 2] = static_cast<float*> (data); break;
        case PortRole::parameter:    ports.parameters[(size_t) indexOf (parameterOfPort (port))] = static_cast<const float*> (data); break;
        case PortRole::enabled:      ports.enabled = static_cast<const float*> (data); break;
        case PortRole::freeWheeling: ports.freeWheeling = static_cast<const float*> (data); break;
        case PortRole::latency:      ports.latency = static_cast<float*> (data); break;
        case PortRole::tail:         ports.tail = static_cast<float*> (data); break;
        case PortRole::events:       ports.events = static_cast<const LV2_Atom_Sequence*> (data); break;
    }
}

void PluginInstance::activate()
{
    if (active)
        return;
    // Preparing and releasing write what the processor's timer ticks and
    // async updates on the plug-in's message thread read and write (the
    // engine, its tuning, the analyzer, the latency, the timer itself), and
    // the host calls them from a thread of its own: they run while that
    // thread is held between two messages, as the instance is removed.
    const BetweenMessages betweenMessages;
    followFreeWheeling();
    // The values the host gave before playing reach the processor first, so
    // that playback starts from them (the processor prepares without ramps).
    takePortValues();
    processor->setRateAndBufferSizeDetails (settings.sampleRate, (int) settings.blockSize);
    processor->prepareToPlay (settings.sampleRate, (int) settings.blockSize);
    active = true;
}

void PluginInstance::deactivate()
{
    if (! active)
        return;
    const BetweenMessages betweenMessages; // as activate
    processor->releaseResources();
    active = false;
}

//==============================================================================
void PluginInstance::setFromHost (juce::RangedAudioParameter& parameter, float normalised) noexcept
{
    // A port's value read back through the curve lands within rounding of
    // the value it came from: that is no change.
    if (std::abs (parameter.getValue() - normalised) <= 1.0e-6f)
        return;
    // As a host's automation reaches a parameter: the host is not told again.
    parameter.setValue (normalised);
    const juce::ScopedValueSetter<bool> fromHost (handingOnHostValue, true);
    parameter.sendValueChangedMessageToListeners (normalised);
}

void PluginInstance::takePortValues() noexcept
{
    const bool asTheyStand = takePortsAsTheyStand.exchange (false);
    for (const auto& port : parameterPorts)
    {
        const auto i = (size_t) indexOf (port.param);
        const float* data = ports.parameters[i];
        if (data == nullptr)
            continue;
        const float value = *data;
        // A value that is no number is no value: the parameter keeps its own.
        if (! std::isfinite (value) || value == taken[i])
            continue;
        taken[i] = value;
        if (! asTheyStand)
            if (auto* p = processor->getParameter (port.param))
                setFromHost (*p, normalisedFromPort (*processor, port.param, value));
    }
}

void PluginInstance::followFreeWheeling() noexcept
{
    const bool wheeling = ports.freeWheeling != nullptr && *ports.freeWheeling >= 0.5f;
    if (wheeling != freeWheeling)
    {
        freeWheeling = wheeling;
        processor->setNonRealtime (wheeling);
    }
}

void PluginInstance::run (uint32_t frames) noexcept
{
    if (! active)
    {
        for (auto* out : ports.audioOut)
            if (out != nullptr)
                std::fill_n (out, frames, 0.0f);
        return;
    }

    followFreeWheeling();
    takePortValues();
    const bool bypassed = ports.enabled != nullptr && ! (*ports.enabled >= 0.5f);

    const auto* sequence = ports.events;
    if (sequence != nullptr && (urids == nullptr || sequence->atom.type != urids->atomSequence
                                || sequence->atom.size < sizeof (LV2_Atom_Sequence_Body)))
        sequence = nullptr;
    const LV2_Atom_Event* event = sequence != nullptr ? lv2_atom_sequence_begin (&sequence->body) : nullptr;
    const auto atEnd = [sequence] (const LV2_Atom_Event* e)
    { return sequence == nullptr || lv2_atom_sequence_is_end (&sequence->body, sequence->atom.size, e); };

    // The block in pieces: at each event the host placed in it, and at the
    // block the processor is prepared for.
    uint32_t done = 0;
    while (done < frames)
    {
        uint32_t until = frames;
        for (; ! atEnd (event); event = lv2_atom_sequence_next (event))
        {
            const int64_t at = event->time.frames;
            if (at > (int64_t) done)
            {
                until = (uint32_t) std::min<int64_t> (at, frames);
                break;
            }
            readEvent (*event);
        }
        const uint32_t n = std::min (until - done, settings.blockSize);
        processChunk (done, n, bypassed);
        timeline.advance (n);
        done += n;
    }
    for (; ! atEnd (event); event = lv2_atom_sequence_next (event))
        readEvent (*event);

    if (ports.latency != nullptr)
        *ports.latency = (float) processor->getLatencySamplesToReport();
    if (ports.tail != nullptr)
        *ports.tail = (float) processor->getTailLengthSeconds();
}

void PluginInstance::processChunk (uint32_t offset, uint32_t frames, bool bypassed) noexcept
{
    if (ports.audioOut[0] == nullptr || ports.audioOut[1] == nullptr || frames == 0)
        return;
    float* channels[2] = { ports.audioOut[0] + offset, ports.audioOut[1] + offset };
    // The processor works in place, on the output: the input comes over
    // first (a host may hand one buffer for both). The second channel goes
    // first when the first output is the second input's buffer.
    const int order[2] = { ports.audioIn[1] == ports.audioOut[0] ? 1 : 0, ports.audioIn[1] == ports.audioOut[0] ? 0 : 1 };
    for (const int ch : order)
    {
        const float* in = ports.audioIn[ch];
        if (in == nullptr)
            std::fill_n (channels[ch], frames, 0.0f);
        else if (in + offset != channels[ch])
            std::memmove (channels[ch], in + offset, frames * sizeof (float));
    }
    juce::AudioBuffer<float> buffer (channels, 2, (int) frames);
    midi.clear();
    if (bypassed)
        processor->processBlockBypassed (buffer, midi);
    else
        processor->processBlock (buffer, midi);
}

//==============================================================================
void PluginInstance::readEvent (const LV2_Atom_Event& event) noexcept
{
    if (event.body.type != urids->atomObject && event.body.type != urids->atomBlank)
        return;
    if (event.body.size < sizeof (LV2_Atom_Object_Body))
        return;
    const auto& object = *reinterpret_cast<const LV2_Atom_Object*> (&event.body);
    if (object.body.otype == urids->timePosition)
        readPosition (object);
    else if (object.body.otype == urids->patchSet)
        readEarlierParameterSet (object);
}

void PluginInstance::readPosition (const LV2_Atom_Object& object) noexcept
{
    const auto& u = *urids;
    PositionUpdate update;
    for (auto* property = lv2_atom_object_begin (&object.body); ! lv2_atom_object_is_end (&object.body, object.atom.size, property);
         property = lv2_atom_object_next (property))
    {
        const auto number = u.numberOf (property->value);
        if (! number || ! std::isfinite (*number))
            continue;
        const auto asInt64 = [&number] { return (int64_t) std::clamp (*number, -9.0e18, 9.0e18); };
        if (property->key == u.timeFrame)
            update.frame = asInt64();
        else if (property->key == u.timeSpeed)
            update.speed = *number;
        else if (property->key == u.timeBar)
            update.bar = asInt64();
        else if (property->key == u.timeBarBeat)
            update.barBeat = *number;
        else if (property->key == u.timeBeatUnit)
            update.beatUnit = (int32_t) std::clamp (*number, -1.0, 1.0e6);
        else if (property->key == u.timeBeatsPerBar)
            update.beatsPerBar = *number;
        else if (property->key == u.timeBeatsPerMinute)
            update.beatsPerMinute = *number;
    }
    timeline.apply (update);
}

void PluginInstance::readEarlierParameterSet (const LV2_Atom_Object& object) noexcept
{
    // Earlier bundles took each parameter, in its own units, as a patch:Set
    // of its own URI.
    const auto& u = *urids;
    const LV2_Atom* property = nullptr;
    const LV2_Atom* value = nullptr;
    lv2_atom_object_get (&object, u.patchProperty, &property, u.patchValue, &value, 0);
    if (property == nullptr || value == nullptr || property->type != u.atomUrid || property->size != sizeof (LV2_URID))
        return;
    const auto param = u.earlierParameterOf (reinterpret_cast<const LV2_Atom_URID*> (property)->body);
    const auto number = u.numberOf (*value);
    if (! param || ! number || ! std::isfinite (*number))
        return;
    if (auto* p = processor->getParameter (*param))
    {
        const auto& range = p->getNormalisableRange();
        setFromHost (*p, p->convertTo0to1 ((float) std::clamp (*number, (double) range.start, (double) range.end)));
    }
}

//==============================================================================
LV2_State_Status PluginInstance::save (LV2_State_Store_Function store, LV2_State_Handle handle)
{
    if (urids == nullptr || store == nullptr)
        return LV2_STATE_ERR_NO_FEATURE;
    juce::MemoryBlock block;
    processor->getStateInformation (block);
    return store (handle, urids->state, block.getData(), block.getSize(), urids->atomChunk,
                  LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status PluginInstance::restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    if (urids == nullptr || retrieve == nullptr)
        return LV2_STATE_ERR_NO_FEATURE;
    const auto& u = *urids;
    size_t size = 0;
    uint32_t type = 0, flags = 0;
    bool restored = false;

    if (const void* data = retrieve (handle, u.state, &size, &type, &flags))
    {
        if (type != u.atomChunk)
            return LV2_STATE_ERR_BAD_TYPE;
        if (! isProcessorState (data, size))
            return LV2_STATE_ERR_UNKNOWN;
        processor->setStateInformation (data, (int) size);
        restored = true;
    }
    else if (const void* text = retrieve (handle, u.earlierState, &size, &type, &flags))
    {
        if (type != u.atomString)
            return LV2_STATE_ERR_BAD_TYPE;
        const auto bytes = decodeStoredStateText (static_cast<const char*> (text), size);
        if (! bytes || ! isProcessorState (bytes->data(), bytes->size()))
            return LV2_STATE_ERR_UNKNOWN;
        processor->setStateInformation (bytes->data(), (int) bytes->size());
        restored = true;
    }
    else if (const void* program = retrieve (handle, u.earlierProgram, &size, &type, &flags))
    {
        if (type != u.atomInt || size != sizeof (int32_t))
            return LV2_STATE_ERR_BAD_TYPE;
        const auto index = readUnaligned<int32_t> (program);
        if (index < 0 || index >= processor->getNumPrograms())
            return LV2_STATE_ERR_UNKNOWN;
        processor->setCurrentProgram (index);
        restored = true;
    }

    restored = restoreEarlierParameters (retrieve, handle) || restored;
    if (! restored)
        return LV2_STATE_ERR_NO_PROPERTY;
    // A factory preset the host chose is a state that plays a program as it
    // stands: the editor's preset box names it.
    if (const int program = processor->getCurrentProgram(); program >= 0)
        if (auto* presets = processor->getPresetManager())
            presets->noteHostProgram (program);
    takePortsAsTheyStand.store (true);
    return LV2_STATE_SUCCESS;
}

bool PluginInstance::restoreEarlierParameters (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    bool any = false;
    for (const auto& row : hostParamTable)
    {
        size_t size = 0;
        uint32_t type = 0, flags = 0;
        const void* data = retrieve (handle, urids->earlierParameters[(size_t) indexOf (row.param)], &size, &type, &flags);
        if (data == nullptr || size > sizeof (double))
            continue;
        const auto number = urids->numberOf (type, (uint32_t) size, data);
        if (! number || ! std::isfinite (*number))
            continue;
        if (auto* p = processor->getParameter (row.param))
        {
            const auto& range = p->getNormalisableRange();
            p->setValueNotifyingHost (p->convertTo0to1 ((float) std::clamp (*number, (double) range.start, (double) range.end)));
            any = true;
        }
    }
    return any;
}

//==============================================================================
void PluginInstance::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float)
{
    if (handingOnHostValue)
        return;
    for (size_t i = 0; i < parameterIndices.size(); ++i)
        if (parameterIndices[i] == parameterIndex)
            announced.fetch_or (1u << i);
}
} // namespace marivolute::lv2
