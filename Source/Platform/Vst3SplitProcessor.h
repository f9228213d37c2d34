#pragma once

// The SDK's interface headers, as the framework ships them, are not ours to
// tidy: their warnings stay out of our build.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#pragma GCC diagnostic pop

#include <atomic>
#include <cstdint>
#include <vector>

namespace marivolute::platform
{
/** The VST3 audio interface a host talks to, in front of the one the plug-in
    framework gives. The framework plays every parameter change of a block at
    the block's start, whatever sample offset the host passes with it; this
    cuts the host's block at the distinct offsets of its parameter points and
    hands the inner processor one piece at a time, each seeing only the points
    of its own start, so a change lands on the sample the host asked for.
    Between two points of different values the host's value ramps: there the
    block is also cut where the timeline crosses a multiple of rampGrid
    samples, and the piece gets the ramp's value at that sample. The value a
    ramp plays at any sample of the timeline is then the same wherever the
    host's blocks fall (the host's own points at its block edges are places
    of its blocks, not of the timeline: a ramp passing one goes on as the
    grid gives it). A point past the block only shapes the ramp into it.

    Each piece gets the audio buses moved on to its first sample and the
    process context moved on with it (timeline samples, quarter notes by the
    tempo, the bar it is in). A block without points inside it, or a call
    with no samples (the host flushing parameters), goes through as it is.
    The host's event lists go with the first piece (input) and the last
    (output), so nothing is seen twice; the plug-in takes no events. The
    output parameter changes go with the last piece, which reports every
    change the earlier pieces left.

    Nothing on the audio thread allocates, locks or logs: the room for the
    queues and channels is made here. A block beyond that room (more queues
    or channels than made room for) goes through whole, as the framework
    would play it.

    Reference counts and interface queries go to the inner processor, whose
    object this stands for; it must outlive every reference handed out. */
class Vst3SplitProcessor final : public Steinberg::Vst::IAudioProcessor
{
public:
    static constexpr int maxQueues = 1024;
    static constexpr int maxBuses = 8;
    static constexpr int maxChannels = 64;
    /** Samples of the timeline between the values a ramp plays at. */
    static constexpr int rampGrid = 32;

    Vst3SplitProcessor();
    ~Vst3SplitProcessor();
    Vst3SplitProcessor (const Vst3SplitProcessor&) = delete;
    Vst3SplitProcessor& operator= (const Vst3SplitProcessor&) = delete;

    /** Puts the inner processor behind this one (not owned, no reference
        taken: it owns whatever owns this). Any thread. */
    void attach (Steinberg::Vst::IAudioProcessor* inner) noexcept { innerProcessor.store (inner); }
    Steinberg::Vst::IAudioProcessor* inner() const noexcept { return innerProcessor.load(); }

    /** Answers a query for the audio interface: this, with a reference taken,
        when `requested` asks for it and an inner processor is attached. Returns
        kResultOk, or kNoInterface with *obj null. */
    Steinberg::tresult handOut (const Steinberg::TUID requested, void** obj) noexcept;

    // FUnknown: the inner processor's.
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID requested, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    // IAudioProcessor: all but process go straight to the inner processor.
    Steinberg::tresult PLUGIN_API setBusArrangements (Steinberg::Vst::SpeakerArrangement* inputs, Steinberg::int32 numIns,
                                                      Steinberg::Vst::SpeakerArrangement* outputs, Steinberg::int32 numOuts) override;
    Steinberg::tresult PLUGIN_API getBusArrangement (Steinberg::Vst::BusDirection dir, Steinberg::int32 index,
                                                     Steinberg::Vst::SpeakerArrangement& arr) override;
    Steinberg::tresult PLUGIN_API canProcessSampleSize (Steinberg::int32 symbolicSampleSize) override;
    Steinberg::uint32 PLUGIN_API getLatencySamples() override;
    Steinberg::tresult PLUGIN_API setupProcessing (Steinberg::Vst::ProcessSetup& setup) override;
    Steinberg::tresult PLUGIN_API setProcessing (Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API process (Steinberg::Vst::ProcessData& data) override;
    Steinberg::uint32 PLUGIN_API getTailSamples() override;

    /** The context a piece starting `offset` samples into a block sees. */
    static Steinberg::Vst::ProcessContext advanced (const Steinberg::Vst::ProcessContext& context,
                                                    Steinberg::int32 offset, double fallbackRate) noexcept;

private:
    /** One host queue seen from one piece: its points from `first` up to
        `end`, their offsets counted from the piece's start. */
    class QueueView final : public Steinberg::Vst::IParamValueQueue
    {
    public:
        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID requested, void** obj) override;
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }
        Steinberg::Vst::ParamID PLUGIN_API getParameterId() override;
        Steinberg::int32 PLUGIN_API getPointCount() override;
        Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                                Steinberg::Vst::ParamValue& value) override;
        Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32, Steinberg::Vst::ParamValue, Steinberg::int32&) override;

        Steinberg::Vst::IParamValueQueue* host = nullptr;
        Steinberg::int32 first = 0, end = 0, pieceStart = 0, pieceLength = 1;
        /** On a ramp at a grid line: the one point is the ramp's value there. */
        bool synthetic = false;
        double syntheticValue = 0.0;
    };

    /** The host's changes seen from one piece. */
    class ChangesView final : public Steinberg::Vst::IParameterChanges
    {
    public:
        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID requested, void** obj) override;
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }
        Steinberg::int32 PLUGIN_API getParameterCount() override { return count; }
        Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override;
        Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID&, Steinberg::int32&) override;

        QueueView* queues = nullptr;
        Steinberg::int32 count = 0;
    };

    /** Whether any point falls inside the block past its first sample, or
        a ramp crosses it. */
    static bool needsCuts (Steinberg::Vst::IParameterChanges& changes, Steinberg::int32 numQueues, Steinberg::int32 numSamples) noexcept;
    /** Whether the value moves from one point to the next over some samples. */
    static bool rampsBetween (Steinberg::Vst::IParamValueQueue* queue, Steinberg::int32 from, Steinberg::int32 to) noexcept;
    static double valueOnRamp (Steinberg::Vst::IParamValueQueue* queue, Steinberg::int32 from, Steinberg::int32 to, Steinberg::int32 offset) noexcept;
    static Steinberg::int32 offsetOf (Steinberg::Vst::IParamValueQueue* queue, Steinberg::int32 index) noexcept;
    bool fits (const Steinberg::Vst::ProcessData& data) const noexcept;
    void pointBuses (Steinberg::Vst::AudioBusBuffers* from, Steinberg::Vst::AudioBusBuffers* to, void** channels,
                     Steinberg::int32 numBuses, Steinberg::int32 offset, bool doubles) noexcept;
    Steinberg::tresult processInPieces (Steinberg::Vst::ProcessData& data);

    std::atomic<Steinberg::Vst::IAudioProcessor*> innerProcessor { nullptr };
    double setupRate = 0.0;

    std::vector<QueueView> queues;
    std::vector<Steinberg::int32> cursors, pointCounts;
    ChangesView changes;
    Steinberg::Vst::AudioBusBuffers inputBuses[maxBuses] {}, outputBuses[maxBuses] {};
    void* inputChannels[maxChannels] {};
    void* outputChannels[maxChannels] {};
    Steinberg::Vst::ProcessContext pieceContext {};
};
} // namespace marivolute::platform
