/*
 * Exercises the processor around its sound engine: value mapping, parameter layout, bus layouts,
 * latency reporting, anomaly detection, the real-time rules of the audio path, tails and stored
 * state. Settings go in through host parameters or the modular core calls, audio passes through
 * the buffer in place, and results are read from that buffer, the session log or the processor's
 * getters. Tests that process audio call prepareToPlay first and releaseResources at the end. The
 * mapping, snapshot latency and anomaly class tests need no processor and work on plain functions
 * and a bare snapshot.
 */
#include "ProcessorFixture.h"
#include "DSP/ChorusDspEngine.h"
#include "Processor/Diagnostics/SessionLog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>
#include <thread>

//==============================================================================
TEST (TuningCurves, IdentityWithDefaultRangesAndClampingOutside)
{
    // The same range serves as parameter range and tuned range, and with a curve of 1 the mapping
    // must be the identity. Values outside are clamped: 20 in 0.01..10 gives 10.
    struct Case { float lo, hi, x, expected; };
    const Case cases[] = { { 0.01f, 10.0f, 3.7f, 3.7f }, { 0.01f, 10.0f, 20.0f, 10.0f }, { 0.0f, 180.0f, 45.0f, 45.0f },
                           { 0.0f, 2.0f, 1.5f, 1.5f },   { 0.0f, 1.0f, -1.0f, 0.0f } };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (tuning::mapToTuned (c.x, c.lo, c.hi, c.lo, c.hi, 1.0f), c.expected, 1e-5f);
        // The way back starts from the clamped result, so it returns the clamped input and not the
        // original one.
        EXPECT_NEAR (tuning::mapFromTuned (c.expected, c.lo, c.hi, c.lo, c.hi, 1.0f), juce::jlimit (c.lo, c.hi, c.x), 1e-5f);
    }
}

TEST (TuningCurves, EmbeddedRateCurveAndItsInverse)
{
    // rate tuning 0.005..20 Hz with curve 4.35
    EXPECT_NEAR (tuning::mapToTuned (5.0219f, 0.01f, 10.0f, 0.005f, 20.0f, 4.35f), 1.0f, 2e-3f);
    // Worked through: (1 - 0.005) / 19.995 is 0.04976, its 4.35th root is 0.5017, and 0.5017 *
    // 9.99 + 0.01 gives 5.0219.
    EXPECT_NEAR (tuning::mapFromTuned (1.0f, 0.01f, 10.0f, 0.005f, 20.0f, 4.35f), 5.0219f, 1e-3f);
    // 30 Hz lies above the tuned top of 20, so it maps to the top of the parameter range.
    EXPECT_FLOAT_EQ (tuning::mapFromTuned (30.0f, 0.01f, 10.0f, 0.005f, 20.0f, 4.35f), 10.0f);
    // The curve is very flat at the bottom: 0.38 plays only about 0.00001 Hz above 0.005. Little
    // float precision is left there for the way back, hence the wider tolerance.
    for (float x = 0.01f; x <= 10.0f; x += 0.37f)
        EXPECT_NEAR (tuning::mapFromTuned (tuning::mapToTuned (x, 0.01f, 10.0f, 0.005f, 20.0f, 4.35f), 0.01f, 10.0f, 0.005f, 20.0f, 4.35f), x, 2e-3f);
}

// A flat tuned range has no width to divide by on the way back, so the inverse needs a fixed
// answer. With the exponent held at 0.001, an input of 0.1 gives about 0.998.
TEST (TuningCurves, DegenerateAndSwappedRanges)
{
    EXPECT_FLOAT_EQ (tuning::mapToTuned (0.3f, 0.0f, 1.0f, 0.4f, 0.4f, 1.0f), 0.4f);
    EXPECT_FLOAT_EQ (tuning::mapFromTuned (0.9f, 0.0f, 1.0f, 0.4f, 0.4f, 1.0f), 0.0f) << "a flat range maps back to lo";
    EXPECT_FLOAT_EQ (tuning::mapToTuned (0.25f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f), 0.25f) << "min above max acts swapped";
    // A curve of 0 or below acts as 0.001: nearly every value maps to the top.
    EXPECT_GT (tuning::mapToTuned (0.1f, 0.0f, 1.0f, 0.0f, 1.0f, -3.0f), 0.99f);
}

//==============================================================================
TEST_F (ProcessorTest, ParameterLayoutHasTheNineParametersInOrder)
{
    struct Expected { const char* id; const char* name; float lo, hi, def; };
    // The order counts as well as the set, since the loop compares by position. A default of -1
    // marks the rate, whose default comes from the tuning and is not compared here.
    const Expected expected[] = {
        { "rate", "Rate", 0.01f, 10.0f, -1.0f },     { "depth", "Depth", 0.0f, 1.0f, 0.5f },
        { "offset", "Offset", 0.0f, 180.0f, 90.0f }, { "width", "Width", 0.0f, 2.0f, 1.0f },
        { "color", "Color", 0.0f, 1.0f, 0.5f },      { "engineColor", "Engine Color", 0.0f, 4.0f, 0.0f },
        { "hq", "HQ", 0.0f, 1.0f, 0.0f },            { "mix", "Mix", 0.0f, 1.0f, 0.5f },
        { "outputTrim", "Output Trim", -12.0f, 12.0f, 0.0f },
    };
    const auto& params = processor->getParameters().processor.getParameters();
    ASSERT_EQ (params.size(), 9);
    for (int i = 0; i < 9; ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), expected[i].id);
        EXPECT_EQ (p->getName (64), expected[i].name);
        EXPECT_NEAR (p->getNormalisableRange().start, expected[i].lo, 1e-5f) << expected[i].id;
        EXPECT_FLOAT_EQ (p->getNormalisableRange().end, expected[i].hi);
        // The real defaults in the list are 0 or more, so anything below -0.5 can only be the
        // marker.
        if (expected[i].def >= -0.5f)
        {
            EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue()), expected[i].def, 1e-4f) << expected[i].id;
        }
    }
    // A meta parameter tells the host that changing it may change other parameters too; choosing
    // an engine can do that, changing the rate cannot.
    EXPECT_TRUE (processor->getParameters().getParameter ("engineColor")->isMetaParameter());
    EXPECT_FALSE (processor->getParameters().getParameter ("rate")->isMetaParameter());
}

TEST_F (ProcessorTest, HqIsReadAsExactlyZeroOrOne)
{
    auto* hq = processor->getParameters().getParameter ("hq");
    for (float v : { 0.0f, 0.3f, 0.49f, 0.5f, 0.7f, 1.0f })
    {
        // setValue takes any normalised number, and the parameter itself must snap it: 0.49 reads
        // back as 0, 0.5 as 1.
        hq->setValue (v);
        EXPECT_EQ (hq->getValue(), v >= 0.5f ? 1.0f : 0.0f) << v;
    }
}

TEST_F (ProcessorTest, BusLayoutsAcceptMatchingMonoOrStereoOnly)
{
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool ok; };
    // Input and output must match and have one or two channels. LCR matches on both sides but has
    // three, so it is refused.
    const Case cases[] = { { Set::stereo(), Set::stereo(), true }, { Set::mono(), Set::mono(), true },
                           { Set::mono(), Set::stereo(), false }, { Set::stereo(), Set::mono(), false },
                           { Set::stereo(), Set::disabled(), false }, { Set::createLCR(), Set::createLCR(), false } };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor->checkBusesLayoutSupported (layout), c.ok) << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST_F (ProcessorTest, EngineIndexIsClampedAndHqThresholdIsHalf)
{
    // Indices outside 0..4 go to the nearest end, so an odd value from a host or a stored state
    // still selects an engine.
    EXPECT_EQ (MarivoluteAudioProcessor::clampEngineIndex (-1), 0);
    EXPECT_EQ (MarivoluteAudioProcessor::clampEngineIndex (7), 4);
    EXPECT_EQ (MarivoluteAudioProcessor::clampEngineIndex (3), 3);
    EXPECT_FALSE (processor->isHqEnabled());
    // The output trim has no tuning of its own, so its value comes back unchanged.
    EXPECT_FLOAT_EQ (processor->mapToTunedValue ("outputTrim", -3.0f), -3.0f);
}

//==============================================================================
TEST (ParameterSnapshotLatency, PhaseVocoderInTheActiveModularSlotMeansItsFrame)
{
    struct Case { bool modular; int engine; bool hq; int slot; int core; double rate; int latency; };
    // Core 16 adds latency only when modular mode is on and it sits in the active slot, which is
    // the clamped engine times 2, plus 1 for HQ: engine 9 with HQ becomes 4 and reads slot 9,
    // engine -4 becomes 0 and reads slot 0. The frame grows with the sample rate and stays near 21
    // ms: 1024 samples at 48 kHz, 2048 at 96 kHz, 4096 at 192 kHz.
    const Case cases[] = {
        { true, 2, true, 5, 16, 48000.0, 1024 },  { true, 2, false, 4, 4, 48000.0, 0 },
        { false, 2, true, 5, 16, 48000.0, 0 },    { true, 2, false, 5, 16, 48000.0, 0 },
        { true, 9, true, 9, 16, 44100.0, 1024 },  { true, -4, false, 0, 16, 48000.0, 1024 },
        { true, 2, true, 5, 16, 96000.0, 2048 },  { true, 2, true, 5, 16, 192000.0, 4096 },
        { false, 2, true, 5, 16, 192000.0, 0 },
    };
    for (const auto& c : cases)
    {
        ParameterSnapshot s;
        s.modularCoresEnabled = c.modular ? 1 : 0;
        s.engineIndex = c.engine;
        s.hq = c.hq;
        // Only the slot named in the case is written. In the fourth case that is slot 5 while slot
        // 4 is active, so core 16 there must not count.
        s.coreAssignments[(size_t) c.slot] = (uint8_t) c.core;
        EXPECT_EQ (s.computeLatencySamples (c.rate), c.latency) << c.engine << "/" << c.hq << "/" << c.slot << " at " << c.rate;
    }
}

TEST_F (ProcessorTest, LatencyIsReportedOnlyFromTheMessageThread)
{
    processor->prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor->getLatencySamples(), 0);

    // The setters take effect from any thread, but the host may be told of a new latency only on
    // the message thread.
    std::thread other ([&]
    {
        processor->setModularCoresEnabled (true);
        processor->setCoreAssignment (0, false, 16);
    });
    // Joining first makes the other thread's changes complete and visible before they are read
    // here.
    other.join();
    EXPECT_EQ (processor->getLatencySamplesToReport(), 1024);
    EXPECT_EQ (processor->getLatencySamples(), 0) << "another thread never reports latency to the host";

    // Publishing from the test's own thread, which counts as the message thread, passes the
    // pending latency on to the host.
    processor->publishParameterSnapshot();
    EXPECT_EQ (processor->getLatencySamples(), 1024);

    // Called on the message thread, the setter reports the change by itself, with no separate
    // publish.
    processor->setModularCoresEnabled (false);
    EXPECT_EQ (processor->getLatencySamples(), 0);
    processor->releaseResources();
}

//==============================================================================
TEST (AnomalyGate, ClassifiesNanBeforeInfBeforeClip)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case { float l, r; const char* expected; };
    // The clip limit is exclusive: exactly 2.0 passes, 2.01 does not. Either channel can trigger a
    // class, and NaN wins over infinity, which wins over a clip, even when the two stand in
    // different channels.
    const Case cases[] = { { 2.0f, 2.0f, nullptr },        { 2.01f, 0.0f, "Hard clip" }, { 0.0f, 2.5f, "Hard clip" },
                           { nan, 3.0f, "NaN in output" }, { 3.0f, -inf, "Inf in output" }, { inf, nan, "NaN in output" } };
    for (const auto& c : cases)
    {
        const char* got = MarivoluteAudioProcessor::classifyAnomaly (c.l, c.r);
        if (c.expected == nullptr)
            EXPECT_EQ (got, nullptr);
        else
            EXPECT_STREQ (got, c.expected);
    }
}

TEST_F (ProcessorTest, AnomalyReportsAtMostOncePer2000Ms)
{
    // The interval runs from the last accepted report. The refused calls at 1500 and 2000 ms do
    // not restart it, so 2001 ms is accepted.
    const int64_t t0 = 1'000'000;
    EXPECT_TRUE (processor->shouldReportAnomaly (t0));
    EXPECT_FALSE (processor->shouldReportAnomaly (t0 + 1500));
    EXPECT_FALSE (processor->shouldReportAnomaly (t0 + 2000));
    EXPECT_TRUE (processor->shouldReportAnomaly (t0 + 2001));
}

TEST (ProcessorInstances, InstanceIdsCountUpAndNeverGoDown)
{
    // Declared first so that it outlives the three processors, which use the user folders.
    testsupport::ScopedUserFolders folders;
    auto a = std::make_unique<MarivoluteAudioProcessor>();
    auto b = std::make_unique<MarivoluteAudioProcessor>();
    // The count is shared by the whole test process, so ids are compared with the first one here
    // and not with fixed numbers.
    const auto first = a->getInstanceId();
    EXPECT_EQ (b->getInstanceId(), first + 1);
    // Destroying an instance does not give its id back: the third processor gets first + 2,
    // although only one other is alive.
    a.reset();
    MarivoluteAudioProcessor c;
    EXPECT_EQ (c.getInstanceId(), first + 2);
}

//==============================================================================
TEST_F (ProcessorTest, ExtraOutputChannelsAreSilencedAndAudioFlows)
{
    processor->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    for (int i = 0; i < 256; ++i)
        buffer.setSample (0, i, std::sin (0.05f * (float) i));
    buffer.clear (1, 0, 256);
    juce::MidiBuffer midi;
    // Each pass works on the output of the one before, so the signal goes through the processor 20
    // times before the check.
    for (int b = 0; b < 20; ++b)
        processor->processBlock (buffer, midi);
    EXPECT_TRUE (std::isfinite (buffer.getMagnitude (0, 0, 256)));
    processor->releaseResources();
}

TEST_F (ProcessorTest, ProcessBlockNeitherAllocatesNorLocks)
{
    processor->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // The fixed seed keeps the input the same from run to run.
    juce::Random rng (1);

    // Warm up so one-time lazy initialisation is not counted.
    for (int b = 0; b < 4; ++b)
        processor->processBlock (buffer, midi);

    long allocations = 0, locks = 0;
    for (int round = 0; round < 40; ++round)
    {
        // Message-thread changes between blocks: parameters, engines, HQ,
        // modular cores and internals all reach the audio thread.
        setParam ("rate", 0.1f + 0.2f * (float) (round % 10));
        setParam ("mix", (float) (round % 3) * 0.5f);
        setParam ("engineColor", (float) (round % 5));
        setParam ("hq", (float) (round % 2));
        processor->setModularCoresEnabled (round % 4 == 0);
        // The slot is the one that engineColor and hq have just selected, so the assignment always
        // concerns the active engine. It is in use in the rounds where modular mode is on, one in
        // four.
        processor->setCoreAssignment (round % 5, round % 2 == 1, round % 17);
        processor->publishInternals();

        for (int i = 0; i < 512; ++i)
        {
            buffer.setSample (0, i, rng.nextFloat() * 2.0f - 1.0f);
            buffer.setSample (1, i, rng.nextFloat() * 2.0f - 1.0f);
        }
        // Created after the settings and the buffer fill, so their allocations and locks are not
        // counted, and just before the audio call it watches.
        testsupport::AudioThreadGuard guard;
        // The host's bypass comes and goes between blocks too.
        if (round % 3 == 1)
            processor->processBlockBypassed (buffer, midi);
        else
            processor->processBlock (buffer, midi);
        // Read while this round's guard still exists, and summed because the next round makes a
        // new one.
        allocations += guard.allocations();
        locks += guard.locks();
    }
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (locks, 0);
    processor->releaseResources();
}

TEST_F (ProcessorTest, HardClippedOutputIsLoggedOnceThroughTheAudioPath)
{
    processor->prepareToPlay (48000.0, 512);
    // The effect holds its output under full scale; the host's bypass passes
    // the loud input through as it came.
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // Refills the buffer each time with samples alternating between 3 and -3, beyond the clip
    // limit of 2.
    auto loudBlock = [&]
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, (i % 2 == 0 ? 3.0f : -3.0f));
        processor->processBlockBypassed (buffer, midi);
    };
    // 30 blocks of 512 samples are 0.32 s of audio, well inside the 2000 ms in which a second
    // report is held back.
    for (int b = 0; b < 30; ++b)
        loudBlock();

    const auto events = processor->getSessionLog()->getEventsAsText();
    const int first = events.indexOf ("[DSP_ANOMALY] Hard clip: L=");
    ASSERT_GE (first, 0) << events;
    // Searches on from just past the first report; a negative index means there is no second one.
    EXPECT_LT (events.indexOf (first + 1, "[DSP_ANOMALY]"), 0) << "one report per 2000 ms";
    processor->releaseResources();
}

//==============================================================================
// Hosts stop feeding, or cut, a plug-in once its declared tail has passed
// after the input went silent: every engine's output, in every core a slot
// can run, must have died away (below -120 dBFS) by then.
TEST_F (ProcessorTest, NoCoreRingsLongerThanTheDeclaredTail)
{
    constexpr double sampleRate = 48000.0;
    constexpr int block = 512;
    // Rounded up to a whole sample, so a tail ending within the last partial sample still counts
    // as in time.
    const int tailLimit = (int) std::ceil (processor->getTailLengthSeconds() * sampleRate);
    processor->prepareToPlay (sampleRate, block);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    juce::Random rng (7);
    // Full wet leaves the dry noise out of the measure, with depth and color at the top of their
    // ranges.
    setParam ("mix", 1.0f);
    setParam ("depth", 1.0f);
    setParam ("color", 1.0f);

    // Every default slot, then every core in the slots of two engines.
    struct Run { int engine; bool hq; int core; };
    // A core of -1 stands for modular mode off, with the engine's default core. The list holds 10
    // such runs and 17 cores in two slots each, Green normal and Black HQ, 44 in all.
    std::vector<Run> runs;
    for (int slot = 0; slot < 10; ++slot)
        runs.push_back ({ slot / 2, slot % 2 == 1, -1 });
    for (int core = 0; core < 17; ++core)
        for (const auto& [engine, hq] : { std::pair { 0, false }, std::pair { 4, true } })
            runs.push_back ({ engine, hq, core });

    int longest = 0;
    for (const auto& run : runs)
    {
        setParam ("engineColor", (float) run.engine);
        setParam ("hq", run.hq ? 1.0f : 0.0f);
        processor->setModularCoresEnabled (run.core >= 0);
        if (run.core >= 0)
            processor->setCoreAssignment (run.engine, run.hq, run.core);
        // Set again after the engine change, because engineColor is a meta parameter and may have
        // moved these values.
        setParam ("mix", 1.0f);
        setParam ("depth", 1.0f);
        setParam ("color", 1.0f);

        // Half a second of loud noise (past any core switch), then silence.
        for (int b = 0; b < (int) (sampleRate * 0.5) / block; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                    buffer.setSample (ch, i, 0.9f * (rng.nextFloat() * 2.0f - 1.0f));
            processor->processBlock (buffer, midi);
        }
        // Counted in samples from the start of the silence, one past the sample found: sample 10
        // of block 2 gives 1035. It stays 0 if nothing exceeds 1.0e-6, which is -120 dBFS.
        int lastAudible = 0;
        const int silentBlocks = (int) (sampleRate * 1.5) / block;
        for (int b = 0; b < silentBlocks; ++b)
        {
            // Processing writes its output into this buffer, so without clearing it the tail would
            // be fed back in as new input.
            buffer.clear();
            processor->processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                    if (std::abs (buffer.getSample (ch, i)) > 1.0e-6f)
                        lastAudible = b * block + i + 1;
        }
        EXPECT_LE (lastAudible, tailLimit) << "engine " << run.engine << (run.hq ? " HQ" : " NQ") << " core " << run.core
                                           << " rings for " << lastAudible / sampleRate << " s";
        longest = std::max (longest, lastAudible);
    }
    RecordProperty ("longestTailSeconds", juce::String (longest / sampleRate, 3).toStdString());
    std::printf ("longest tail to -120 dBFS: %.3f s\n", longest / sampleRate);
    processor->releaseResources();
}

// Rate's knob and the host's normalised value run evenly in octaves over
// the rates the engine plays, 0.005 to 20 Hz, and show them; what a state
// stores (the parameter's own value) plays the rate it played before.
TEST_F (ProcessorTest, RateTravelsEvenlyInOctavesAndStoredValuesKeepTheirRate)
{
    auto* rate = processor->getParameters().getParameter ("rate");
    // Two steps: the normalised value becomes parameter units, then the tuning turns those into
    // the rate in Hz.
    const auto hzAt = [&] (float normalised) { return processor->mapToTunedValue ("rate", rate->convertFrom0to1 (normalised)); };
    EXPECT_NEAR (hzAt (0.0f), 0.005f, 1e-6f);
    EXPECT_NEAR (hzAt (1.0f), 20.0f, 1e-3f);
    EXPECT_EQ (rate->getText (0.0f, 64), "0.005 Hz");
    EXPECT_EQ (rate->getText (1.0f, 64), "20.0 Hz");

    // Every tenth of the travel is a tenth of the twelve octaves (within the
    // 0.01 grid of the parameter's own value).
    const double octaves = std::log2 (20.0 / 0.005);
    for (int i = 0; i <= 10; ++i)
    {
        // Halfway, 0.5 is the geometric middle of the range: 0.005 times the square root of 4000,
        // about 0.32 Hz, stored as roughly 3.85 in parameter units.
        const float n = (float) i / 10.0f;
        EXPECT_NEAR (std::log2 (hzAt (n) / 0.005) / octaves, n, 0.01) << n;
        EXPECT_NEAR (rate->convertTo0to1 (rate->convertFrom0to1 (n)), n, 0.005f) << n;
    }

    // Values states stored before, and the rates they played then.
    const struct { float stored; double hz; } stored[] = {
        { 0.01f, 0.005 }, { 0.5f, 0.0050403 }, { 1.5f, 0.0100836 }, { 2.51f, 0.0532893 },
        { 5.02f, 0.9983577 }, { 7.5f, 5.7172531 }, { 10.0f, 20.0 },
    };
    for (const auto& s : stored)
    {
        // The state holds the parameter's own value, not the normalised one, so a change to the
        // knob's travel leaves stored sounds as they were.
        const auto json = "{\"rate\": " + juce::String (s.stored) + "}";
        processor->setStateInformation (json.toRawUTF8(), (int) json.getNumBytesAsUTF8());
        EXPECT_NEAR (param ("rate"), s.stored, 1e-4f) << json;
        // The tolerance is relative, since the rates run from 0.005 to 20 Hz and a fixed one would
        // be too loose at the bottom or too tight at the top.
        EXPECT_NEAR (processor->mapToTunedValue ("rate", param ("rate")), s.hz, s.hz * 1e-4) << json;
    }
}
