#pragma once

// One plug-in instance as an LV2 host sees it: the processor behind the
// ports, the host's features checked at instantiate, the state interface.
//
// The host owns the control ports' values. A value the host changes (or one
// it gives before activating) reaches its parameter; a value the plug-in
// changes itself (the editor, a restored state) stays until the host changes
// the port again, and the editor's UI tells the host of it. After a restored
// state the ports' values are taken as they stand, not applied: a session
// saved by an earlier bundle has no values for them, and the state holds
// what the session played.

#include "HostTimeline.h"
#include "MessageLoop.h"
#include "ParameterPorts.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

class MarivoluteAudioProcessor;

namespace marivolute::lv2
{
inline constexpr double minSampleRate = 8000.0, maxSampleRate = 768000.0;
/** Prepared when the host names no largest block. */
inline constexpr uint32_t defaultBlockSize = 4096;
/** The most the processor is prepared for: longer runs are split. */
inline constexpr uint32_t largestPreparedBlock = 8192;
/** A host's largest block above this is refused as nonsense. */
inline constexpr int64_t largestHostBlock = 1 << 20;

/** What an instantiate asks for, checked. */
struct InstanceSettings
{
    double sampleRate = 0.0;
    /** The processor's block: the host's largest, else the default. */
    uint32_t blockSize = defaultBlockSize;
    /** Optional: without it the plug-in keeps no state and reads no events. */
    const LV2_URID_Map* map = nullptr;

    /** Nothing (the instantiate fails) for a sample rate outside 8 to
        768 kHz or not a number, or a largest block of 0 or less or above
        largestHostBlock. */
    static std::optional<InstanceSettings> read (double sampleRate, const LV2_Feature* const* features) noexcept;
};

class PluginInstance : private juce::AudioProcessorListener
{
public:
    explicit PluginInstance (const InstanceSettings& settings);
    ~PluginInstance() override;

    void connectPort (uint32_t port, void* data) noexcept;
    void activate();
    void run (uint32_t frames) noexcept;
    void deactivate();

    LV2_State_Status save (LV2_State_Store_Function store, LV2_State_Handle handle);
    /** Any thread, also while run() plays: every size and type is checked
        before the processor sees a byte; a state refused changes nothing. */
    LV2_State_Status restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    MarivoluteAudioProcessor& getProcessor() noexcept { return *processor; }

    /** The parameters (bit = table index) whose values the processor told
        the host of since the last call: the editor's UI passes them on. */
    uint32_t takeAnnouncedParameters() noexcept { return announced.exchange (0); }

    /** Whether handle is a live instance of this module: a UI is handed its
        instance as an untyped pointer. */
    static bool isLive (const void* handle);

private:
    struct Urids;
    struct Ports
    {
        const float* audioIn[2] {};
        float* audioOut[2] {};
        std::array<const float*, numHostParams> parameters {};
        const float* enabled = nullptr;
        const float* freeWheeling = nullptr;
        float* latency = nullptr;
        float* tail = nullptr;
        const LV2_Atom_Sequence* events = nullptr;
    };

    void takePortValues() noexcept;
    void setFromHost (juce::RangedAudioParameter& parameter, float normalised) noexcept;
    void followFreeWheeling() noexcept;
    void processChunk (uint32_t offset, uint32_t frames, bool bypassed) noexcept;
    void readEvent (const LV2_Atom_Event& event) noexcept;
    void readPosition (const LV2_Atom_Object& object) noexcept;
    void readEarlierParameterSet (const LV2_Atom_Object& object) noexcept;
    bool restoreEarlierParameters (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    InstanceSettings settings;
    MessageLoopHold messageLoop; // JUCE before the processor
    std::unique_ptr<MarivoluteAudioProcessor> processor;
    std::unique_ptr<Urids> urids;
    Ports ports;
    HostTimeline timeline;
    juce::MidiBuffer midi;
    /** The port values last taken (audio thread, and activate before it). */
    std::array<float, numHostParams> taken;
    std::array<int, numHostParams> parameterIndices {};
    std::atomic<bool> takePortsAsTheyStand { false };
    std::atomic<uint32_t> announced { 0 };
    bool active = false, freeWheeling = false;

    JUCE_DECLARE_NON_COPYABLE (PluginInstance)
};
} // namespace marivolute::lv2
