// The VST3 audio interface in front of the framework's: a host's block cut
// at the offsets of its parameter points, each piece seeing its own points,
// its own samples and its own place on the timeline; everything else passed
// through, and references and queries left to the inner processor.

#include "Platform/Vst3SplitProcessor.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <numeric>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using marivolute::platform::Vst3SplitProcessor;

namespace
{
/** A host's queue: the points it hands, in order. */
class Queue final : public IParamValueQueue
{
public:
    Queue (ParamID idIn, std::vector<std::pair<int32, double>> pointsIn) : id (idIn), points (std::move (pointsIn)) {}
    tresult PLUGIN_API queryInterface (const TUID, void** obj) override { *obj = nullptr; return kNoInterface; }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return (int32) points.size(); }
    tresult PLUGIN_API getPoint (int32 index, int32& offset, ParamValue& value) override
    {
        if (index < 0 || index >= getPointCount())
            return kResultFalse;
        offset = points[(size_t) index].first;
        value = points[(size_t) index].second;
        return kResultOk;
    }
    tresult PLUGIN_API addPoint (int32, ParamValue, int32&) override { return kResultFalse; }

    ParamID id;
    std::vector<std::pair<int32, double>> points;
};

class Changes final : public IParameterChanges
{
public:
    tresult PLUGIN_API queryInterface (const TUID, void** obj) override { *obj = nullptr; return kNoInterface; }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    int32 PLUGIN_API getParameterCount() override { return (int32) queues.size(); }
    IParamValueQueue* PLUGIN_API getParameterData (int32 index) override { return queues[(size_t) index].get(); }
    IParamValueQueue* PLUGIN_API addParameterData (const ParamID&, int32&) override { return nullptr; }

    void add (ParamID id, std::vector<std::pair<int32, double>> points) { queues.push_back (std::make_unique<Queue> (id, std::move (points))); }
    std::vector<std::unique_ptr<Queue>> queues;
};

/** What one call of the inner processor saw. */
struct Call
{
    int32 numSamples = 0;
    ProcessData* data = nullptr;
    std::map<ParamID, std::vector<std::pair<int32, double>>> points; // as the framework reads them
    bool hasContext = false;
    TQuarterNotes music = 0.0, bar = 0.0;
    bool outputChanges = false, inputEvents = false, outputEvents = false;
};

/** The framework's component as far as the interface reaches it: it records
    what each call sees and writes, on every output channel, the timeline
    sample it believes each of its samples stands at. */
class FakeInner final : public IAudioProcessor
{
public:
    tresult PLUGIN_API queryInterface (const TUID requested, void** obj) override
    {
        ++queries;
        if (FUnknownPrivate::iidEqual (requested, IAudioProcessor_iid) || FUnknownPrivate::iidEqual (requested, FUnknown_iid))
        {
            addRef();
            *obj = static_cast<IAudioProcessor*> (this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return (uint32) ++references; }
    uint32 PLUGIN_API release() override { return (uint32) --references; }
    tresult PLUGIN_API setBusArrangements (SpeakerArrangement*, int32, SpeakerArrangement*, int32) override { return kResultOk; }
    tresult PLUGIN_API getBusArrangement (BusDirection, int32, SpeakerArrangement&) override { return kResultOk; }
    tresult PLUGIN_API canProcessSampleSize (int32 size) override { return size == kSample32 ? kResultOk : kResultFalse; }
    uint32 PLUGIN_API getLatencySamples() override { return 7; }
    tresult PLUGIN_API setupProcessing (ProcessSetup&) override { return kResultOk; }
    tresult PLUGIN_API setProcessing (TBool) override { return kResultOk; }
    uint32 PLUGIN_API getTailSamples() override { return 0; }

    tresult PLUGIN_API process (ProcessData& data) override
    {
        if (recording)
            record (data);
        const auto at = data.processContext != nullptr ? data.processContext->projectTimeSamples : 0;
        if (trace != nullptr)
        {
            if (auto* changes = data.inputParameterChanges)
                for (int32 q = 0; q < changes->getParameterCount(); ++q)
                    if (auto* queue = changes->getParameterData (q); queue != nullptr && queue->getParameterId() == traced)
                    {
                        int32 offset = 0;
                        if (queue->getPointCount() > 0)
                            queue->getPoint (queue->getPointCount() - 1, offset, held);
                    }
            for (int32 i = 0; i < data.numSamples; ++i)
                (*trace)[(size_t) (at + i)] = held;
        }
        for (int32 b = 0; b < data.numOutputs; ++b)
            for (int32 c = 0; c < data.outputs[b].numChannels; ++c)
                for (int32 i = 0; i < data.numSamples; ++i)
                    data.outputs[b].channelBuffers32[c][i] = (float) (at + i) + data.inputs[b].channelBuffers32[c][i];
        data.outputs[0].silenceFlags = silenceLeft;
        return kResultOk;
    }

    void record (ProcessData& data)
    {
        Call call;
        call.numSamples = data.numSamples;
        call.data = &data;
        call.hasContext = data.processContext != nullptr;
        if (call.hasContext)
        {
            call.music = data.processContext->projectTimeMusic;
            call.bar = data.processContext->barPositionMusic;
        }
        call.outputChanges = data.outputParameterChanges != nullptr;
        call.inputEvents = data.inputEvents != nullptr;
        call.outputEvents = data.outputEvents != nullptr;
        if (auto* changes = data.inputParameterChanges)
            for (int32 q = 0; q < changes->getParameterCount(); ++q)
                if (auto* queue = changes->getParameterData (q))
                {
                    auto& seen = call.points[queue->getParameterId()];
                    for (int32 i = 0; i < queue->getPointCount(); ++i)
                    {
                        int32 offset = -1;
                        ParamValue value = -1.0;
                        if (queue->getPoint (i, offset, value) == kResultOk)
                            seen.emplace_back (offset, value);
                    }
                }
        calls.push_back (call);
    }

    int references = 1, queries = 0;
    bool recording = true;
    /** The value one parameter plays at each sample of the timeline. */
    ParamID traced = 0;
    std::vector<double>* trace = nullptr;
    double held = -1.0;
    uint64 silenceLeft = 0;
    std::vector<Call> calls;
};

/** A stereo block in place, its input a ramp of its own: the output is the
    timeline sample plus the input wherever the pieces line up. */
struct Block
{
    explicit Block (int32 n, int64 startSample = 1000)
        : left ((size_t) n), right ((size_t) n)
    {
        std::iota (left.begin(), left.end(), 0.5f);
        std::iota (right.begin(), right.end(), 0.25f);
        bus.numChannels = 2;
        bus.channelBuffers32 = channels;
        context.sampleRate = 48000.0;
        context.projectTimeSamples = startSample;
        context.tempo = 120.0;
        context.projectTimeMusic = 7.9;
        context.barPositionMusic = 4.0;
        context.timeSigNumerator = 4;
        context.timeSigDenominator = 4;
        context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid | ProcessContext::kProjectTimeMusicValid
                      | ProcessContext::kBarPositionValid | ProcessContext::kTimeSigValid;
        data.processMode = kOffline;
        data.symbolicSampleSize = kSample32;
        data.numSamples = n;
        data.numInputs = data.numOutputs = 1;
        data.inputs = data.outputs = &bus;
        data.inputParameterChanges = &changes;
        data.outputParameterChanges = &outputChanges;
        data.processContext = &context;
    }

    /** Whether each output sample is the timeline sample plus its input. */
    bool linedUp() const
    {
        for (size_t i = 0; i < left.size(); ++i)
            if (left[i] != (float) (context.projectTimeSamples + (int64) i) + (float) i + 0.5f
                || right[i] != (float) (context.projectTimeSamples + (int64) i) + (float) i + 0.25f)
                return false;
        return true;
    }

    std::vector<float> left, right;
    float* channels[2] { left.data(), right.data() };
    AudioBusBuffers bus {};
    Changes changes, outputChanges;
    ProcessContext context {};
    ProcessData data {};
};

struct Fixture
{
    Fixture() { split.attach (&inner); }
    FakeInner inner;
    Vst3SplitProcessor split;
};
} // namespace

// A block of 100 with steps at 30 (two of them) and 70, and a lone change at
// 50 of another parameter: four pieces; each piece sees only its own points,
// offsets counted from its start, the last of a queue being the value.
TEST (Vst3SplitProcessor, CutsTheBlockAtTheOffsetsOfItsPoints)
{
    Fixture f;
    Block block (100);
    block.changes.add (11, { { 0, 0.1 }, { 30, 0.1 }, { 30, 0.5 }, { 30, 0.6 }, { 70, 0.6 }, { 70, 0.9 } });
    block.changes.add (12, { { 50, 0.2 } });

    ASSERT_EQ (f.split.process (block.data), kResultOk);

    ASSERT_EQ (f.inner.calls.size(), 4u);
    const std::vector<int32> lengths { 30, 20, 20, 30 };
    const std::vector<std::map<ParamID, std::vector<std::pair<int32, double>>>> seen {
        { { 11, { { 0, 0.1 } } } },
        { { 11, { { 0, 0.1 }, { 0, 0.5 }, { 0, 0.6 } } } },
        { { 12, { { 0, 0.2 } } } },
        { { 11, { { 0, 0.6 }, { 0, 0.9 } } } },
    };
    for (size_t k = 0; k < 4; ++k)
    {
        SCOPED_TRACE (k);
        EXPECT_EQ (f.inner.calls[k].numSamples, lengths[k]);
        EXPECT_NE (f.inner.calls[k].data, &block.data);
        // Queues without points of their own in a piece are seen empty.
        std::map<ParamID, std::vector<std::pair<int32, double>>> nonEmpty;
        for (const auto& [id, points] : f.inner.calls[k].points)
            if (! points.empty())
                nonEmpty[id] = points;
        EXPECT_EQ (nonEmpty, seen[k]);
        // Only the last piece reports the plug-in's own changes.
        EXPECT_EQ (f.inner.calls[k].outputChanges, k == 3);
    }
    // Every piece wrote its own samples at their place on the timeline.
    EXPECT_TRUE (block.linedUp());
}

// The quarter notes move on with the tempo, and the bar with them: 0.1 s at
// 120 BPM is 0.2 quarters, from 7.9 into the bar that starts at 8.
TEST (Vst3SplitProcessor, EachPieceIsToldItsPlaceOnTheTimeline)
{
    Fixture f;
    Block block (9600);
    block.changes.add (3, { { 4800, 1.0 } });
    ASSERT_EQ (f.split.process (block.data), kResultOk);
    ASSERT_EQ (f.inner.calls.size(), 2u);
    EXPECT_DOUBLE_EQ (f.inner.calls[0].music, 7.9);
    EXPECT_DOUBLE_EQ (f.inner.calls[0].bar, 4.0);
    EXPECT_NEAR (f.inner.calls[1].music, 8.1, 1e-12);
    EXPECT_DOUBLE_EQ (f.inner.calls[1].bar, 8.0);
    EXPECT_TRUE (block.linedUp());

    // Without a valid musical position only the samples move.
    const auto plain = Vst3SplitProcessor::advanced ([] { ProcessContext c {}; c.projectTimeSamples = 5; c.projectTimeMusic = 2.0; c.tempo = 60.0; return c; }(),
                                                     480, 48000.0);
    EXPECT_EQ (plain.projectTimeSamples, 485);
    EXPECT_EQ (plain.projectTimeMusic, 2.0);
}

// A block the framework plays right as it is goes to it untouched, the
// host's own data and all.
TEST (Vst3SplitProcessor, PassesThroughWhatNeedsNoCut)
{
    struct Case
    {
        const char* what;
        int32 numSamples;
        std::vector<std::pair<int32, double>> points;
        bool withChanges;
    };
    const Case cases[] {
        { "a flush without samples", 0, { { 0, 0.3 } }, true },
        { "no changes", 64, {}, false },
        { "a queue without points", 64, {}, true },
        { "points only at the start", 64, { { 0, 0.3 }, { 0, 0.4 } }, true },
        { "a point past the block", 64, { { 64, 0.3 } }, true },
        { "a block of one sample", 1, { { 0, 0.3 } }, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Fixture f;
        Block block (std::max (1, c.numSamples));
        block.data.numSamples = c.numSamples;
        if (c.withChanges)
            block.changes.add (5, c.points);
        else
            block.data.inputParameterChanges = nullptr;
        ASSERT_EQ (f.split.process (block.data), kResultOk);
        ASSERT_EQ (f.inner.calls.size(), 1u);
        EXPECT_EQ (f.inner.calls[0].data, &block.data);
    }
}

// A point the host puts before the block plays from its first piece, and a
// lone point past its end from its last; the pieces still cover the block once.
TEST (Vst3SplitProcessor, PointsOutsideTheBlockPlayAtItsEdges)
{
    Fixture f;
    Block block (50);
    block.changes.add (1, { { -4, 0.1 }, { -4, 0.15 }, { 20, 0.15 }, { 20, 0.2 } });
    block.changes.add (2, { { 80, 0.3 } });
    ASSERT_EQ (f.split.process (block.data), kResultOk);
    ASSERT_EQ (f.inner.calls.size(), 2u);
    EXPECT_EQ (f.inner.calls[0].numSamples, 20);
    EXPECT_EQ (f.inner.calls[0].points[1], (std::vector<std::pair<int32, double>> { { 0, 0.1 }, { 0, 0.15 } }));
    EXPECT_EQ (f.inner.calls[1].numSamples, 30);
    EXPECT_EQ (f.inner.calls[1].points[1], (std::vector<std::pair<int32, double>> { { 0, 0.15 }, { 0, 0.2 } }));
    EXPECT_EQ (f.inner.calls[1].points[2], (std::vector<std::pair<int32, double>> { { 29, 0.3 } }));
    EXPECT_TRUE (block.linedUp());
}

// A host that ramps a value hands, with every block, the ramp's value at the
// block's first sample and just past its last, and the points of its lane in
// between. Played at blocks of 1024 from the timeline's start, from 512
// samples later, and at 37, the value the plug-in plays at every sample
// from the first grid line on is the same, ramp or step (but for the last
// bits of the line's arithmetic); on a ramp it stays within one grid step
// of the host's line, and a step lands on its sample.
TEST (Vst3SplitProcessor, ARampPlaysTheSameWhereverTheHostsBlocksFall)
{
    constexpr int64 length = 6000;
    constexpr int64 rampFrom = 1000, rampTo = 3000, step = 3500;
    const auto lane = [] (int64 t)
    {
        if (t < rampFrom) return 0.2;
        if (t < rampTo) return 0.2 + 0.6 * (double) (t - rampFrom) / (double) (rampTo - rampFrom);
        return t < step ? 0.8 : 0.4;
    };

    const auto play = [&] (int64 first, int32 blockSize)
    {
        Fixture f;
        f.inner.recording = false;
        f.inner.traced = 9;
        std::vector<double> played ((size_t) length, -1.0);
        f.inner.trace = &played;
        for (int64 at = first; at < length;)
        {
            const auto n = (int32) std::min<int64> (blockSize, length - at);
            Block block (n, at);
            std::vector<std::pair<int32, double>> points { { 0, lane (at) } };
            for (int64 corner : { rampFrom, rampTo })
                if (corner > at && corner < at + n)
                    points.emplace_back ((int32) (corner - at), lane (corner));
            if (step > at && step < at + n)
            {
                points.emplace_back ((int32) (step - at), lane (step - 1));
                points.emplace_back ((int32) (step - at), lane (step));
            }
            points.emplace_back (n, lane (at + n));
            block.changes.add (9, points);
            EXPECT_EQ (f.split.process (block.data), kResultOk);
            at += n;
        }
        return played;
    };

    const auto whole = play (0, 1024), later = play (512, 1024), small = play (0, 37);
    for (int64 t = 544; t < length; ++t)
    {
        SCOPED_TRACE (t);
        ASSERT_NEAR (whole[(size_t) t], later[(size_t) t], 1e-12);
        ASSERT_NEAR (whole[(size_t) t], small[(size_t) t], 1e-12);
        ASSERT_NEAR (whole[(size_t) t], lane (t), 0.6 * Vst3SplitProcessor::rampGrid / (double) (rampTo - rampFrom) + 1e-12);
    }
    EXPECT_EQ (whole[(size_t) step - 1], 0.8);
    EXPECT_EQ (whole[(size_t) step], 0.4);
}

// An output channel is silent only when every piece said so.
TEST (Vst3SplitProcessor, SilenceIsReportedOnlyWhenEveryPieceWasSilent)
{
    Fixture f;
    Block block (40);
    block.changes.add (1, { { 10, 0.5 } });
    f.inner.silenceLeft = 1;
    ASSERT_EQ (f.split.process (block.data), kResultOk);
    EXPECT_EQ (block.bus.silenceFlags, 1u);
}

// The cut is arithmetic on room made beforehand: nothing is allocated, and
// no lock or file is touched, however many pieces the block falls into.
TEST (Vst3SplitProcessor, CuttingABlockNeitherAllocatesNorWaits)
{
    Fixture f;
    f.inner.recording = false;
    Block block (512);
    std::vector<std::pair<int32, double>> everySample;
    for (int32 i = 0; i < 512; ++i)
        everySample.emplace_back (i, i / 512.0);
    block.changes.add (1, everySample);
    block.changes.add (2, { { 100, 0.5 }, { 300, 0.25 } });

    testsupport::AudioThreadGuard guard;
    ASSERT_EQ (f.split.process (block.data), kResultOk);
    EXPECT_EQ (guard.allocations(), 0);
    EXPECT_EQ (guard.locks(), 0);
    EXPECT_EQ (guard.fileAccesses(), 0);
}

// References and queries are the inner processor's, whose object this
// stands for; the audio interface is handed out only in front of one.
TEST (Vst3SplitProcessor, ReferencesAndQueriesAreTheInnerProcessors)
{
    Vst3SplitProcessor split;
    void* obj = &split;
    EXPECT_EQ (split.handOut (IAudioProcessor_iid, &obj), kNoInterface);
    EXPECT_EQ (obj, nullptr);

    FakeInner inner;
    split.attach (&inner);
    EXPECT_EQ (split.handOut (IComponent_iid, &obj), kNoInterface);
    EXPECT_EQ (obj, nullptr);
    ASSERT_EQ (split.handOut (IAudioProcessor_iid, &obj), kResultOk);
    EXPECT_EQ (obj, static_cast<IAudioProcessor*> (&split));
    EXPECT_EQ (inner.references, 2);
    split.release();
    EXPECT_EQ (inner.references, 1);

    void* unknown = nullptr;
    ASSERT_EQ (split.queryInterface (FUnknown_iid, &unknown), kResultOk);
    EXPECT_EQ (unknown, static_cast<FUnknown*> (&inner));
    EXPECT_EQ (inner.queries, 1);
    EXPECT_EQ (split.getLatencySamples(), 7u);
}
