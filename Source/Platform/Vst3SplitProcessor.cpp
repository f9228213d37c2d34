/*
 * Stands in front of an inner audio processor and cuts a block into shorter ones where a parameter
 * changes inside it, so that each piece starts with the values it should play. The other interface
 * calls are forwarded to the inner object. process passes a block on whole unless fits accepts its
 * buses and needsCuts finds a change to cut at; processInPieces then gives the inner processor
 * views over the host's queues, shifted channel pointers and an advanced context. These views and
 * tables are members rewritten for each piece, so one instance can serve only one process call at
 * a time.
 */
#include "Vst3SplitProcessor.h"

#include <algorithm>
#include <cmath>

namespace marivolute::platform
{
using namespace Steinberg;
using namespace Steinberg::Vst;

Vst3SplitProcessor::Vst3SplitProcessor()
    : queues ((size_t) maxQueues), cursors ((size_t) maxQueues, 0), pointCounts ((size_t) maxQueues, 0)
{
    // changes keeps a raw pointer into queues, so queues must keep the size given here; growing it
    // later could leave that pointer dangling.
    changes.queues = queues.data();
}

Vst3SplitProcessor::~Vst3SplitProcessor() = default;

tresult Vst3SplitProcessor::handOut (const TUID requested, void** obj) noexcept
{
    if (obj == nullptr)
        return kInvalidArgument;
    *obj = nullptr;
    if (! FUnknownPrivate::iidEqual (requested, IAudioProcessor_iid) || inner() == nullptr)
        return kNoInterface;
    // The reference is counted on the inner object, which release also reaches, so the caller owes
    // one release and this wrapper keeps no count here.
    addRef();
    *obj = static_cast<IAudioProcessor*> (this);
    return kResultOk;
}

//==============================================================================
tresult PLUGIN_API Vst3SplitProcessor::queryInterface (const TUID requested, void** obj)
{
    if (auto* p = inner())
        return p->queryInterface (requested, obj);
    if (obj != nullptr)
        *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API Vst3SplitProcessor::addRef()
{
    auto* p = inner();
    return p != nullptr ? p->addRef() : 1;
}

uint32 PLUGIN_API Vst3SplitProcessor::release()
{
    auto* p = inner();
    return p != nullptr ? p->release() : 1;
}

tresult PLUGIN_API Vst3SplitProcessor::setBusArrangements (SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs, int32 numOuts)
{
    auto* p = inner();
    return p != nullptr ? p->setBusArrangements (inputs, numIns, outputs, numOuts) : kNotInitialized;
}

tresult PLUGIN_API Vst3SplitProcessor::getBusArrangement (BusDirection dir, int32 index, SpeakerArrangement& arr)
{
    auto* p = inner();
    return p != nullptr ? p->getBusArrangement (dir, index, arr) : kNotInitialized;
}

tresult PLUGIN_API Vst3SplitProcessor::canProcessSampleSize (int32 symbolicSampleSize)
{
    auto* p = inner();
    return p != nullptr ? p->canProcessSampleSize (symbolicSampleSize) : kNotInitialized;
}

uint32 PLUGIN_API Vst3SplitProcessor::getLatencySamples()
{
    auto* p = inner();
    return p != nullptr ? p->getLatencySamples() : 0;
}

tresult PLUGIN_API Vst3SplitProcessor::setupProcessing (ProcessSetup& setup)
{
    auto* p = inner();
    if (p == nullptr)
        return kNotInitialized;
    const auto result = p->setupProcessing (setup);
    // Keep the rate only when the inner processor took the setup; advanced falls back on it when a
    // block's context carries no sample rate.
    if (result == kResultOk)
        setupRate = setup.sampleRate;
    return result;
}

tresult PLUGIN_API Vst3SplitProcessor::setProcessing (TBool state)
{
    auto* p = inner();
    return p != nullptr ? p->setProcessing (state) : kNotInitialized;
}

uint32 PLUGIN_API Vst3SplitProcessor::getTailSamples()
{
    auto* p = inner();
    return p != nullptr ? p->getTailSamples() : kNoTail;
}

//==============================================================================
tresult PLUGIN_API Vst3SplitProcessor::process (ProcessData& data)
{
    auto* p = inner();
    if (p == nullptr)
        return kNotInitialized;

    // A flush (no samples), a block of one sample, or no changes: nothing to cut.
    if (data.numSamples <= 1 || data.inputParameterChanges == nullptr)
        return p->process (data);

    const auto numQueues = data.inputParameterChanges->getParameterCount();
    // More queues or buses than the fixed tables hold is no error: the block goes through whole,
    // with the host's own points.
    if (numQueues <= 0 || numQueues > maxQueues || ! fits (data)
        || ! needsCuts (*data.inputParameterChanges, numQueues, data.numSamples))
        return p->process (data);

    return processInPieces (data);
}

int32 Vst3SplitProcessor::offsetOf (IParamValueQueue* queue, int32 index) noexcept
{
    int32 offset = 0;
    ParamValue value = 0.0;
    // A point that cannot be read counts as offset 0, so the cursor loop in processInPieces passes
    // it at once instead of stopping on it.
    return queue->getPoint (index, offset, value) == kResultOk ? offset : 0;
}

bool Vst3SplitProcessor::needsCuts (IParameterChanges& changes, int32 numQueues, int32 numSamples) noexcept
{
    for (int32 q = 0; q < numQueues; ++q)
        if (auto* queue = changes.getParameterData (q))
            for (int32 i = 0, n = queue->getPointCount(); i < n; ++i)
            {
                if (const auto offset = offsetOf (queue, i); offset > 0 && offset < numSamples)
                    return true;
                // A ramp may span the block with no point inside it: 0.2 at 0 and 0.8 at 512 in a
                // block of 512 samples still needs cuts, while two equal values do not.
                if (i > 0 && offsetOf (queue, i - 1) < numSamples && offsetOf (queue, i) > 0 && rampsBetween (queue, i - 1, i))
                    return true;
            }
    return false;
}

bool Vst3SplitProcessor::rampsBetween (IParamValueQueue* queue, int32 from, int32 to) noexcept
{
    int32 a = 0, b = 0;
    ParamValue x = 0.0, y = 0.0;
    // Two points at one offset are a jump and two equal values a flat line; neither is a ramp.
    // Requiring b > a also keeps valueOnRamp from dividing by zero.
    return queue->getPoint (from, a, x) == kResultOk && queue->getPoint (to, b, y) == kResultOk && b > a && x != y;
}

double Vst3SplitProcessor::valueOnRamp (IParamValueQueue* queue, int32 from, int32 to, int32 offset) noexcept
{
    int32 a = 0, b = 0;
    ParamValue x = 0.0, y = 0.0;
    queue->getPoint (from, a, x);
    queue->getPoint (to, b, y);
    // rampsBetween must have accepted these two points first, as read results are ignored here.
    // With 0.2 at 0 and 0.8 at 300, offset 100 gives 0.2 + 0.6 * 100 / 300 = 0.4.
    return x + (y - x) * (double) (offset - a) / (double) (b - a);
}

bool Vst3SplitProcessor::fits (const ProcessData& data) const noexcept
{
    if (data.symbolicSampleSize != kSample32 && data.symbolicSampleSize != kSample64)
        return false;
    const bool doubles = data.symbolicSampleSize == kSample64;
    const auto channelsOf = [doubles] (const AudioBusBuffers* buses, int32 numBuses) -> int64
    {
        int64 total = 0;
        for (int32 b = 0; b < numBuses; ++b)
        {
            const void* const channels = doubles ? (const void*) buses[b].channelBuffers64 : (const void*) buses[b].channelBuffers32;
            // Counted the same way as in pointBuses, which skips buses with no pointers or no
            // channels; if the two differed, its channel table could be overrun.
            if (channels != nullptr)
                total += std::max (0, buses[b].numChannels);
        }
        return total;
    };
    return data.numInputs >= 0 && data.numOutputs >= 0 && data.numInputs <= maxBuses && data.numOutputs <= maxBuses
        && (data.numInputs == 0 || data.inputs != nullptr) && (data.numOutputs == 0 || data.outputs != nullptr)
        && channelsOf (data.inputs, data.numInputs) <= maxChannels && channelsOf (data.outputs, data.numOutputs) <= maxChannels;
}

void Vst3SplitProcessor::pointBuses (AudioBusBuffers* from, AudioBusBuffers* to, void** channels, int32 numBuses, int32 offset, bool doubles) noexcept
{
    int used = 0;
    for (int32 b = 0; b < numBuses; ++b)
    {
        to[b] = from[b];
        void** const source = doubles ? reinterpret_cast<void**> (from[b].channelBuffers64) : reinterpret_cast<void**> (from[b].channelBuffers32);
        if (source == nullptr || from[b].numChannels <= 0)
            continue;
        // Each bus takes the next free stretch of the shared table: with two stereo buses, the
        // first uses entries 0 and 1, the second 2 and 3.
        void** const moved = channels + used;
        used += from[b].numChannels;
        for (int32 c = 0; c < from[b].numChannels; ++c)
        {
            if (source[c] == nullptr)
                moved[c] = nullptr;
            else if (doubles)
                moved[c] = static_cast<Sample64*> (source[c]) + offset;
            else
                moved[c] = static_cast<Sample32*> (source[c]) + offset;
        }
        if (doubles)
            to[b].channelBuffers64 = reinterpret_cast<Sample64**> (moved);
        else
            to[b].channelBuffers32 = reinterpret_cast<Sample32**> (moved);
    }
}

tresult Vst3SplitProcessor::processInPieces (ProcessData& data)
{
    auto* const p = inner();
    auto& host = *data.inputParameterChanges;
    const int32 numSamples = data.numSamples;
    const int32 numQueues = host.getParameterCount();
    for (int32 q = 0; q < numQueues; ++q)
    {
        auto& view = queues[(size_t) q];
        view.host = host.getParameterData (q);
        pointCounts[(size_t) q] = view.host != nullptr ? std::max (0, view.host->getPointCount()) : 0;
        cursors[(size_t) q] = 0;
    }
    changes.count = numQueues;

    const bool doubles = data.symbolicSampleSize == kSample64;
    uint64 silent[maxBuses];
    std::fill (std::begin (silent), std::end (silent), ~(uint64) 0);

    ProcessData piece = data;
    piece.inputParameterChanges = &changes;
    tresult result = kResultOk;

    // The ramps are sampled where the timeline crosses a multiple of the
    // grid, wherever the host's blocks fall.
    const int64 timeline = data.processContext != nullptr ? data.processContext->projectTimeSamples : 0;
    const auto toGrid = [timeline] (int32 offset) -> int32
    {
        // The second modulo handles negative project times. If rampGrid were 32, time -5 would
        // give past = 27 and a distance of 5, which lands on 0.
        const auto past = (int32) (((timeline + offset) % rampGrid + rampGrid) % rampGrid);
        return past == 0 ? 0 : rampGrid - past;
    };

    // Example with rampGrid taken as 128: at timeline 0, points 0.0 at 0 and 1.0 at 512 split 512
    // samples into pieces at 0, 128, 256 and 384, which play 0.0, 0.25, 0.5 and 0.75. The point at
    // 512 only shapes the ramp.
    for (int32 start = 0; start < numSamples;)
    {
        // This piece takes every point at or before its start (the last of
        // each queue is the value it plays) and ends at the next point, or
        // on a ramp at the next grid line, where it takes the ramp's value.
        int32 end = numSamples;
        const bool onGrid = toGrid (start) == 0;
        for (int32 q = 0; q < numQueues; ++q)
        {
            auto& view = queues[(size_t) q];
            auto& cursor = cursors[(size_t) q];
            const auto count = pointCounts[(size_t) q];
            view.first = cursor;
            view.synthetic = false;
            // cursor stops on the first point after start, so cursor - 1 and cursor are the points
            // around this piece. It never moves back: points passed here are not offered to a
            // later piece.
            while (cursor < count && offsetOf (view.host, cursor) <= start)
                ++cursor;
            const bool ramp = cursor > 0 && cursor < count && rampsBetween (view.host, cursor - 1, cursor);
            // A ramp the block starts on goes on from the block before: the
            // host's value at the block's start, a place of its blocks, not
            // of the timeline, gives way to the grid's.
            const bool takePoints = cursor > view.first && ! (ramp && start == 0);
            // An empty range without a synthetic value means no change in this piece. That is the
            // case when a block begins on a ramp but off the grid.
            view.end = takePoints ? cursor : view.first;
            if (! takePoints && ramp && onGrid)
            {
                view.synthetic = true;
                view.syntheticValue = valueOnRamp (view.host, cursor - 1, cursor, start);
            }
            // This offset lies after start, because the cursor loop passed everything earlier, so
            // it cannot make an empty piece.
            if (cursor < count)
                end = std::min (end, offsetOf (view.host, cursor));
            // Off the grid, the piece runs only up to the next grid line; from there the ramp goes
            // in full steps. One queue's ramp shortens the piece for all queues.
            if (ramp)
                end = std::min (end, start + (onGrid ? rampGrid : toGrid (start)));
        }
        const bool last = end >= numSamples;
        if (last)
            end = numSamples;
        for (int32 q = 0; q < numQueues; ++q)
        {
            auto& view = queues[(size_t) q];
            // Points past the block only shape a ramp into it; a queue with
            // no point inside the block plays them from its last piece.
            if (last && cursors[(size_t) q] == 0 && pointCounts[(size_t) q] > 0)
            {
                // All its points are at or past the block's end here. A single point at 600 in a
                // 512-sample block is thus still delivered, and getPoint moves it to the piece's
                // last sample.
                view.first = 0;
                view.end = cursors[(size_t) q] = pointCounts[(size_t) q];
            }
            view.pieceStart = start;
            view.pieceLength = end - start;
        }

        piece.numSamples = end - start;
        pointBuses (data.inputs, inputBuses, inputChannels, data.numInputs, start, doubles);
        pointBuses (data.outputs, outputBuses, outputChannels, data.numOutputs, start, doubles);
        piece.inputs = data.numInputs > 0 ? inputBuses : data.inputs;
        piece.outputs = data.numOutputs > 0 ? outputBuses : data.outputs;
        if (data.processContext != nullptr)
        {
            // Advanced from the host's context each time, not from the previous piece's, so
            // rounding errors do not add up over the pieces.
            pieceContext = advanced (*data.processContext, start, setupRate);
            piece.processContext = &pieceContext;
        }
        piece.inputEvents = start == 0 ? data.inputEvents : nullptr;
        piece.outputEvents = last ? data.outputEvents : nullptr;
        piece.outputParameterChanges = last ? data.outputParameterChanges : nullptr;

        if (const auto r = p->process (piece); r != kResultOk)
            result = r;
        // The inner processor sets its flags on the copies in outputBuses, which the next
        // pointBuses call overwrites, so they are gathered after each piece.
        for (int32 b = 0; b < data.numOutputs; ++b)
            silent[b] &= outputBuses[b].silenceFlags;
        start = end;
    }

    // A channel is silent only when every piece left it so.
    for (int32 b = 0; b < data.numOutputs; ++b)
        data.outputs[b].silenceFlags = silent[b];
    // The host's queues belong to this call; with count at 0, getParameterData no longer hands out
    // a view of them.
    changes.count = 0;
    return result;
}

ProcessContext Vst3SplitProcessor::advanced (const ProcessContext& context, int32 offset, double fallbackRate) noexcept
{
    ProcessContext c = context;
    if (offset == 0)
        return c;
    c.projectTimeSamples += offset;
    if ((c.state & ProcessContext::kContTimeValid) != 0)
        c.continousTimeSamples += offset;
    const double rate = c.sampleRate > 0.0 ? c.sampleRate : fallbackRate;
    if (! (rate > 0.0))
        return c;
    const double seconds = offset / rate;
    if ((c.state & ProcessContext::kSystemTimeValid) != 0)
        c.systemTime += (int64) std::llround (seconds * 1.0e9);
    if ((c.state & ProcessContext::kProjectTimeMusicValid) != 0 && (c.state & ProcessContext::kTempoValid) != 0 && c.tempo > 0.0)
    {
        // Musical time counts quarter notes: half a second at tempo 120 adds 0.5 * 120 / 60 = 1.
        c.projectTimeMusic += seconds * c.tempo / 60.0;
        if ((c.state & ProcessContext::kBarPositionValid) != 0 && (c.state & ProcessContext::kTimeSigValid) != 0
            && c.timeSigNumerator > 0 && c.timeSigDenominator > 0)
        {
            // Bar length in quarter notes: 4/4 gives 4 and 3/8 gives 1.5. With the bar start at 4
            // in 4/4 and the position now at 9, floor (5 / 4) = 1 bar moves the start to 8.
            const double bar = c.timeSigNumerator * 4.0 / c.timeSigDenominator;
            const double bars = std::floor ((c.projectTimeMusic - c.barPositionMusic) / bar);
            if (bars > 0.0)
                c.barPositionMusic += bars * bar;
        }
    }
    return c;
}

//==============================================================================
tresult PLUGIN_API Vst3SplitProcessor::QueueView::queryInterface (const TUID requested, void** obj)
{
    if (FUnknownPrivate::iidEqual (requested, IParamValueQueue_iid) || FUnknownPrivate::iidEqual (requested, FUnknown_iid))
    {
        *obj = static_cast<IParamValueQueue*> (this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

int32 PLUGIN_API Vst3SplitProcessor::QueueView::getPointCount()
{
    return synthetic ? 1 : end - first;
}

ParamID PLUGIN_API Vst3SplitProcessor::QueueView::getParameterId()
{
    return host != nullptr ? host->getParameterId() : kNoParamId;
}

tresult PLUGIN_API Vst3SplitProcessor::QueueView::getPoint (int32 index, int32& sampleOffset, ParamValue& value)
{
    if (host == nullptr || index < 0 || index >= getPointCount())
        return kResultFalse;
    if (synthetic)
    {
        sampleOffset = 0;
        value = syntheticValue;
        return kResultOk;
    }
    int32 offset = 0;
    const auto result = host->getPoint (first + index, offset, value);
    if (result != kResultOk)
        return result;
    // Offsets become relative to the piece. For a piece of 28 samples starting at 100, a point at
    // 40 clamps to 0 and one at 600 to 27, so no offset falls outside the piece.
    sampleOffset = std::clamp (offset - pieceStart, 0, std::max (0, pieceLength - 1));
    return kResultOk;
}

tresult PLUGIN_API Vst3SplitProcessor::QueueView::addPoint (int32, ParamValue, int32&)
{
    return kResultFalse; // the host's changes are read-only
}

tresult PLUGIN_API Vst3SplitProcessor::ChangesView::queryInterface (const TUID requested, void** obj)
{
    if (FUnknownPrivate::iidEqual (requested, IParameterChanges_iid) || FUnknownPrivate::iidEqual (requested, FUnknown_iid))
    {
        *obj = static_cast<IParameterChanges*> (this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

IParamValueQueue* PLUGIN_API Vst3SplitProcessor::ChangesView::getParameterData (int32 index)
{
    // Indexes match the host's list, so a queue the host gave as null stays null instead of
    // shifting the others. The view returned is refilled for the next piece and must not be kept.
    if (index < 0 || index >= count || queues[index].host == nullptr)
        return nullptr;
    return &queues[index];
}

IParamValueQueue* PLUGIN_API Vst3SplitProcessor::ChangesView::addParameterData (const ParamID&, int32&)
{
    return nullptr;
}
} // namespace marivolute::platform
