/*
 * Drives the analyzer of a real processor from captured audio to finished snapshot. Input and
 * output blocks go into ring buffers, an analysis pass reads the newest window from them, and the
 * test copies the snapshot out. In most tests no worker runs and the pass is called directly, so
 * pass counts and decay steps are exact. The processor's parameters are shared state: mix shapes
 * the wet estimate when a block is captured, while rate, depth, offset and the engine shape the
 * curves when a pass runs, so they are set beforehand. The last tests tie the worker's life to
 * viewers, visible views and prepared audio.
 */
#include "TestSupport.h"

#include "DSP/ChorusDspEngine.h"
#include "Processor/Analyzer/Analyzer.h"
#include "Processor/PluginProcessor.h"
#include "Util/ThemePreloadOwner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
// A block of N samples fills the analysis window exactly, so a pass after it sees nothing older.
constexpr int N = MarivoluteAnalyzer::windowSize;

class AnalyzerTest : public ::testing::Test
{
protected:
    // The rate and block size are set without prepareToPlay, and the tests run their own passes: a
    // worker running here would upset the exact sequence numbers they expect. 8192 is the longest
    // block that is captured whole.
    void SetUp() override
    {
        processor = std::make_unique<MarivoluteAudioProcessor>();
        processor->setRateAndBufferSizeDetails (sampleRate, 512);
        analyzer().prepare (8192);
        analyzer().addViewer(); // as an open editor does
    }

    void TearDown() override
    {
        analyzer().stopWorker();
        processor.reset();
    }

    MarivoluteAnalyzer& analyzer() { return processor->getAnalyzer(); }

    // Takes the value in the parameter's own units and converts it to the 0 to 1 that
    // setValueNotifyingHost expects. An unknown id fails the test but only leaves this helper; the
    // calling test runs on.
    void setParam (const char* id, float value)
    {
        auto* p = processor->getParameters().getParameter (id);
        ASSERT_NE (p, nullptr);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    /** Sets "mix" so that its tuned value is m. */
    void setTunedMix (float m) { setParam ("mix", processor->mapFromTunedValue ("mix", m)); }

    // The raw parameter value is not the tuned one, so it goes through the tuning map, the reverse
    // of what setTunedMix does.
    float tunedMix() { return processor->mapToTunedValue ("mix", processor->getParameters().getRawParameterValue ("mix")->load()); }

    /** One block through the capture path: in before processing, out after. */
    void capture (const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out)
    {
        // Input goes first: the wet estimate is solved from both blocks, so it can be formed only
        // once the matching output arrives.
        analyzer().captureInput (in, in.getNumSamples());
        analyzer().captureOutput (out, out.getNumSamples());
    }

    // Runs one pass on the calling thread, so each call adds one to the sequence. The check is an
    // EXPECT because a fatal assertion cannot be used in a function that returns a value.
    AnalyzerSnapshot pass()
    {
        analyzer().runAnalysisPass();
        AnalyzerSnapshot s;
        EXPECT_TRUE (analyzer().copyAnalyzerSnapshot (s));
        return s;
    }

    // All channels carry the same samples, so the mono mix equals channel 0 and can be compared
    // with it directly.
    static juce::AudioBuffer<float> sine (int numSamples, double hz, float amplitude, int channels = 2)
    {
        juce::AudioBuffer<float> b (channels, numSamples);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                b.setSample (ch, i, amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / sampleRate));
        return b;
    }

    static juce::AudioBuffer<float> constant (int numSamples, float left, float right)
    {
        juce::AudioBuffer<float> b (2, numSamples);
        juce::FloatVectorOperations::fill (b.getWritePointer (0), left, numSamples);
        juce::FloatVectorOperations::fill (b.getWritePointer (1), right, numSamples);
        return b;
    }

    static int peakBin (const float* spectrum)
    {
        return (int) (std::max_element (spectrum, spectrum + AnalyzerSnapshot::numBins) - spectrum);
    }

    // Declared before the processor, so it is built first and destroyed last, and the processor's
    // whole life falls within it.
    testsupport::ScopedUserFolders folders;
    std::unique_ptr<MarivoluteAudioProcessor> processor;
};
} // namespace

//==============================================================================
TEST_F (AnalyzerTest, NothingValidBeforeTheFirstPass)
{
    AnalyzerSnapshot s;
    EXPECT_FALSE (analyzer().copyAnalyzerSnapshot (s));
    EXPECT_FALSE (s.valid);
    EXPECT_EQ (s.sequence, 0);
    // -100 dB is the floor, the level a snapshot holds before anything was measured and also the
    // one that digital silence gives.
    EXPECT_EQ (s.inputLevelDb, -100.0f);
    EXPECT_EQ (s.wetLevelDb, -100.0f);
    EXPECT_EQ (s.outputLevelDb, -100.0f);
    // Pins the size in bytes, padding included; adding a field or changing its type in a way that
    // alters the size fails here.
    EXPECT_EQ (sizeof (AnalyzerSnapshot), 19248u);
}

TEST_F (AnalyzerTest, LevelsAndSpectrumPeakOfKnownSignals)
{
    // Both tones sit on whole bins: 100 * binHz makes exactly 100 cycles in the window, so the
    // peak falls on bin 100 and not between two bins.
    const double binHz = sampleRate / N;
    const auto in = sine (N, 100 * binHz, 0.5f);
    const auto out = sine (N, 300 * binHz, 0.25f);
    capture (in, out);

    const auto s = pass();
    EXPECT_EQ (s.sequence, 1);
    EXPECT_EQ (s.sampleRate, sampleRate);
    EXPECT_EQ (s.blockSize, 512);
    // The level is the peak, not the mean power: amplitude 0.5 gives -6.02 dB, where the RMS of
    // the same sine would give -9.03.
    EXPECT_NEAR (s.inputLevelDb, 20.0f * std::log10 (0.5f), 0.05f);
    EXPECT_NEAR (s.outputLevelDb, 20.0f * std::log10 (0.25f), 0.05f);
    EXPECT_EQ (peakBin (s.inputSpectrum), 100);
    EXPECT_EQ (peakBin (s.outputSpectrum), 300);

    // A normalised Hann window: a full sine of amplitude A reads A / 2 at its bin.
    const float expected = (20.0f * std::log10 (0.25f) + 100.0f) * 0.01f;
    // The spectrum maps -100 to 0 dB onto 0 to 1. Amplitude 0.5 reads as 0.25, which is -12.04 dB
    // and so about 0.88. The limit of 0.3 at bin 400 stands for -70 dB, well away from the tone.
    EXPECT_NEAR (s.inputSpectrum[100], expected, 0.01f);
    EXPECT_LT (s.inputSpectrum[400], 0.3f);

    // Waveforms: the mono mix at 256 points across the window.
    for (int i : { 0, 17, 128, 255 })
    {
        // The integer division truncates, as the expected sample must; point 0 is the oldest
        // sample of the window and point 255 the newest.
        const int k = i * (N - 1) / 255;
        EXPECT_FLOAT_EQ (s.inputWave[i], in.getSample (0, k)) << i;
        EXPECT_FLOAT_EQ (s.outputWave[i], out.getSample (0, k)) << i;
    }

    // A pass counts even when no new audio was captured since the last one.
    EXPECT_EQ (pass().sequence, 2);
}

TEST_F (AnalyzerTest, WetEstimateAtMix0HalfAnd1)
{
    const auto in = constant (256, 0.4f, -0.2f);
    const auto out = constant (256, 0.9f, 0.3f);

    // The output is D x in + W x wet under the mix law: the estimate solves
    // for the wet. At mix 0 there is none; at mix 1 it is the output.
    struct Case { float mix; float wetL, wetR; };
    const Case cases[] = {
        { 0.0f, 0.0f, 0.0f },
        { 1.0f, 0.9f, 0.3f },
        { 0.5f, (0.9f - mixLawGains (0.5f).dry * 0.4f) / mixLawGains (0.5f).wet,
                (0.3f + mixLawGains (0.5f).dry * 0.2f) / mixLawGains (0.5f).wet },
        { 0.75f, (0.9f - mixLawGains (0.75f).dry * 0.4f) / mixLawGains (0.75f).wet,
                 (0.3f + mixLawGains (0.75f).dry * 0.2f) / mixLawGains (0.75f).wet },
    };

    for (const auto& c : cases)
    {
        setTunedMix (c.mix);
        // The expectation is built from the mix read back, since the parameter may land slightly
        // off the one asked for. That allows the tight 1e-5 on the samples, while the table's
        // figures, made from the asked mix, get 0.02.
        const float m = juce::jlimit (0.0f, 1.0f, tunedMix());
        ASSERT_NEAR (m, c.mix, 0.006f) << "mix did not land where asked";
        const auto g = mixLawGains (m);

        capture (in, out);
        std::vector<float> l (256), r (256);
        // The read returns the newest 256 samples, exactly the block just captured, so earlier
        // cases left in the ring do not show.
        analyzer().getWetRing().read (256, l.data(), r.data());

        // Solving for the wet divides by its gain, which vanishes at mix 0; below the threshold
        // the estimate is zero instead of a huge or infinite number.
        const float expL = g.wet > 0.00001f ? (0.9f - g.dry * 0.4f) / g.wet : 0.0f;
        const float expR = g.wet > 0.00001f ? (0.3f - g.dry * -0.2f) / g.wet : 0.0f;
        EXPECT_NEAR (expL, c.wetL, 0.02f) << c.mix;
        EXPECT_NEAR (expR, c.wetR, 0.02f) << c.mix;
        for (int i = 0; i < 256; ++i)
        {
            ASSERT_NEAR (l[(size_t) i], expL, 1e-5f) << c.mix;
            ASSERT_NEAR (r[(size_t) i], expR, 1e-5f) << c.mix;
        }
    }

    // Large differences are clamped to +-2.
    setTunedMix (0.05f);
    // With a silent input the estimate is the output over the wet gain, so +1 and -1 become large
    // values of either sign at this small mix, and both ends of the clamp are reached.
    capture (constant (16, 0.0f, 0.0f), constant (16, 1.0f, -1.0f));
    std::vector<float> l (16), r (16);
    analyzer().getWetRing().read (16, l.data(), r.data());
    EXPECT_FLOAT_EQ (l[0], 2.0f);
    EXPECT_FLOAT_EQ (r[0], -2.0f);
}

TEST_F (AnalyzerTest, MonoBuffersAndShortHistory)
{
    processor->setPlayConfigDetails (1, 1, sampleRate, 512);
    // Prepared again because the channel layout changed after SetUp.
    analyzer().prepare (8192);

    juce::AudioBuffer<float> mono (1, 512);
    for (int i = 0; i < 512; ++i)
        mono.setSample (0, i, 0.5f);
    capture (mono, mono);

    std::vector<float> l (N), r (N);
    analyzer().getInputRing().read (N, l.data(), r.data());
    // A read is aligned to its end: the newest sample is at N - 1, so 512 captured samples start
    // at N - 512 and everything before them is filled with zeros.
    EXPECT_EQ (l[N - 513], 0.0f); // older than anything captured
    EXPECT_EQ (r[N - 513], 0.0f);
    EXPECT_EQ (l[N - 512], 0.5f); // channel 0 serves both sides
    EXPECT_EQ (r[N - 1], 0.5f);

    const auto s = pass();
    EXPECT_EQ (s.inputWave[0], 0.0f);
    EXPECT_EQ (s.inputWave[255], 0.5f);
    // The zeros ahead of the short history do not lower the level, since it is a peak.
    EXPECT_NEAR (s.inputLevelDb, 20.0f * std::log10 (0.5f), 0.01f);
}

TEST_F (AnalyzerTest, RingWrapsAndReturnsTheNewestSamplesInOrder)
{
    MarivoluteAnalyzer::RingPair ring;
    std::vector<float> block (5000), right (5000);
    // Each sample's value is its own position counted from 1, and the right side is its negative,
    // so a lost, repeated or swapped sample shows. A float holds whole numbers this small exactly.
    float next = 1.0f;

    for (int b = 0; b < 14; ++b) // 70,000 samples: wraps past 65,536
    {
        for (size_t i = 0; i < block.size(); ++i)
        {
            block[i] = next;
            right[i] = -next;
            next += 1.0f;
        }
        // The fourteenth block starts at 65,000, so its first 536 samples end the ring and the
        // rest carry on from its start.
        ring.write (block.data(), right.data(), (int) block.size());
    }

    // The count is the total ever written; it does not wrap with the ring.
    EXPECT_EQ (ring.count.load(), 70000u);
    std::vector<float> l (3000), r (3000);
    ring.read (3000, l.data(), r.data());
    for (int i = 0; i < 3000; ++i)
    {
        // The newest 3000 values run from 67,001 to 70,000, all from the part written after the
        // wrap.
        ASSERT_EQ (l[(size_t) i], (float) (70000 - 3000 + 1 + i));
        ASSERT_EQ (r[(size_t) i], -(float) (70000 - 3000 + 1 + i));
    }
}

TEST_F (AnalyzerTest, SilenceFallsFromTheHeldSpectrum)
{
    capture (sine (N, 100 * sampleRate / N, 0.5f), sine (N, 100 * sampleRate / N, 0.5f));
    const auto first = pass();

    // A full window of zeros pushes the tone out completely, so what remains in the spectrum is
    // only what was held.
    capture (constant (N, 0.0f, 0.0f), constant (N, 0.0f, 0.0f));
    const auto second = pass();
    const auto third = pass();

    EXPECT_EQ (second.inputLevelDb, -100.0f);
    EXPECT_EQ (second.outputLevelDb, -100.0f);
    // The level drops at once, but a spectrum bin loses just 1.5 percent per pass: about 0.880,
    // then 0.866, then 0.853.
    EXPECT_NEAR (second.inputSpectrum[100], first.inputSpectrum[100] * 0.985f, 1e-6f);
    EXPECT_NEAR (third.inputSpectrum[100], first.inputSpectrum[100] * 0.985f * 0.985f, 1e-6f);
    EXPECT_NEAR (third.outputSpectrum[100], first.outputSpectrum[100] * 0.985f * 0.985f, 1e-6f);
}

TEST_F (AnalyzerTest, TransferCurveIdentityDecayAndMeans)
{
    // Input and output equal: every bin that sees samples lies on the line.
    juce::AudioBuffer<float> ramp (2, N);
    for (int i = 0; i < N; ++i)
        for (int ch = 0; ch < 2; ++ch)
            ramp.setSample (ch, i, -0.5f + (float) i / (float) N * 0.5f); // -0.5 .. 0
    capture (ramp, ramp);
    const auto first = pass();

    for (int k = 0; k < AnalyzerSnapshot::transferSize; ++k)
    {
        // Bin k stands at 2k/95 - 1. Neighbours are about 0.021 apart, so the tolerance of 0.011
        // leaves half a bin between the mean of the samples and the line.
        EXPECT_NEAR (first.transferX[k], 2.0f * k / 95.0f - 1.0f, 1e-6f);
        // Filled bins hold the mean output, empty ones the identity line.
        EXPECT_NEAR (first.transferY[k], first.transferX[k], 0.011f) << k;
    }

    // Halved output: filled bins move, empty bins decay from their value.
    juce::AudioBuffer<float> half (ramp);
    half.applyGain (0.5f);
    capture (ramp, half);
    const auto second = pass();
    // A filled bin takes its new mean at once, here about -0.079. An empty one keeps its old value
    // times 0.995, so bin 80 goes from about 0.684 to 0.681.
    EXPECT_NEAR (second.transferY[40], second.transferX[40] * 0.5f, 0.006f);   // x = -0.16, filled
    EXPECT_NEAR (second.transferY[80], first.transferY[80] * 0.995f, 1e-6f);   // x = 0.68, empty
}

TEST_F (AnalyzerTest, OnlyTheModulationViewCapturesNothingButDrawsCurves)
{
    capture (sine (N, 1000.0, 0.5f), sine (N, 1000.0, 0.5f));
    const auto before = pass();

    // The first flag alone asks for the modulation curves, which are computed from parameters and
    // need no audio.
    analyzer().setAnalyzerViewsVisible (true, false, false, false);
    EXPECT_FALSE (analyzer().isCaptureEnabled());

    setParam ("rate", 2.0f);
    setParam ("depth", 0.6f);
    const auto s = pass();

    // The comparison is bit for bit: with capture off a pass leaves the held pictures alone and
    // does not even apply the spectrum's decay.
    EXPECT_EQ (std::memcmp (s.inputWave, before.inputWave, sizeof (s.inputWave)), 0);
    EXPECT_EQ (std::memcmp (s.inputSpectrum, before.inputSpectrum, sizeof (s.inputSpectrum)), 0);
    EXPECT_EQ (s.inputLevelDb, before.inputLevelDb);

    const float depth = processor->mapToTunedValue ("depth", 0.6f);
    const float rate = processor->mapToTunedValue ("rate", 2.0f);
    // The curve spans one second, so its last point is the sine after a whole second at the
    // clamped rate, scaled by the depth.
    EXPECT_NEAR (s.lfoLeft[255], std::sin (juce::jlimit (0.05f, 10.0f, rate) * 6.2831855f) * depth, 1e-4f);
    EXPECT_GT (s.modDepthMs, 0.0f);

    // Views can all be hidden although the viewer added in SetUp is still there.
    analyzer().setAnalyzerViewsVisible (false, false, false, false);
    EXPECT_FALSE (analyzer().isAnyViewVisible());
    analyzer().setAnalyzerViewsVisible (false, false, false, true);
    EXPECT_TRUE (analyzer().isCaptureEnabled());
}

TEST_F (AnalyzerTest, ModulationCurvesClampTheRate)
{
    const float lowestRaw = processor->mapFromTunedValue ("rate", 0.01f);
    setParam ("rate", lowestRaw);
    // The rate is read back because the parameter may not reach the value asked for; the expected
    // curve follows what it really holds.
    const float tuned = processor->mapToTunedValue ("rate", processor->getParameters().getRawParameterValue ("rate")->load());
    const float depth = processor->mapToTunedValue ("depth", processor->getParameters().getRawParameterValue ("depth")->load());
    const auto s = pass();

    // With the shipped tuning the lowest rate lies below 0.05 Hz, so this
    // draws with the clamped 0.05 Hz.
    const float hz = juce::jlimit (0.05f, 10.0f, tuned);
    for (int i : { 0, 100, 255 })
        EXPECT_NEAR (s.lfoLeft[i], std::sin ((float) i / 255.0f * hz * 6.2831855f) * depth, 1e-4f) << i;

    // The offset is in degrees and the factor is pi / 180. The right curve is the left one shifted
    // by that phase, at the same rate and depth.
    const float offset = processor->mapToTunedValue ("offset", processor->getParameters().getRawParameterValue ("offset")->load()) * 0.017453292f;
    EXPECT_NEAR (s.lfoRight[100], std::sin ((float) 100 / 255.0f * hz * 6.2831855f + offset) * depth, 1e-4f);
}

TEST_F (AnalyzerTest, RedNqKeepsTheDelayTraceInsideItsLimits)
{
    setParam ("engineColor", 2);
    setParam ("hq", 0);
    setParam ("rate", processor->mapFromTunedValue ("rate", 1.0f)); // one full cycle over the curve
    setParam ("depth", 1.0f);

    // Known tuning, written after the engine switch so nothing replaces it.
    auto& live = processor->getDspEngine().getTuning().getLive();
    // With tuned depth d the centre is 5 + d and the swing 10d, so the trace would pass 8 once d
    // exceeds about 0.27 and fall under 3 once it exceeds about 0.22. The centreDelay pair differs
    // on purpose: using it by mistake would give 7 + 4d.
    live.set (EngineInternals::bbdCentreBaseMs, 5.0f);
    live.set (EngineInternals::bbdCentreScale, 1.0f);
    live.set (EngineInternals::bbdDepthMs, 10.0f);
    live.set (EngineInternals::bbdDelayMinMs, 3.0f);
    live.set (EngineInternals::bbdDelayMaxMs, 8.0f);
    live.set (EngineInternals::centreDelayBaseMs, 7.0f);
    live.set (EngineInternals::centreDelayScale, 4.0f);

    const float depth = processor->mapToTunedValue ("depth", processor->getParameters().getRawParameterValue ("depth")->load());
    auto s = pass();
    EXPECT_NEAR (s.centreDelayMs, 5.0f + depth, 1e-4f);
    // The swing has a floor of 0.02 ms, so a depth of zero still gives a positive figure.
    EXPECT_NEAR (s.modDepthMs, std::max (10.0f * depth, 0.02f), 1e-4f);

    const auto [lo, hi] = std::minmax_element (s.delayTrace, s.delayTrace + AnalyzerSnapshot::waveSize);
    EXPECT_GE (*lo, 3.0f);
    EXPECT_LE (*hi, 8.0f);
    EXPECT_FLOAT_EQ (*lo, 3.0f); // the swing reaches both limits
    EXPECT_FLOAT_EQ (*hi, 8.0f);

    // Red in HQ: the general rule, no limits.
    setParam ("hq", 1);
    // Set again after the HQ switch, which may replace the live tuning just as the engine switch
    // may.
    live.set (EngineInternals::centreDelayBaseMs, 7.0f);
    live.set (EngineInternals::centreDelayScale, 4.0f);
    s = pass();
    EXPECT_NEAR (s.centreDelayMs, 7.0f + 4.0f * depth, 1e-4f);
    // Here the swing is a quarter of the scaled depth. At a tuned depth of 1 the centre would be
    // 11 ms and the swing 1 ms, so the trace would run from 10 to 12, beyond the 8 ms limit of the
    // other mode.
    EXPECT_NEAR (s.modDepthMs, std::max (4.0f * depth * 0.25f, 0.02f), 1e-4f);
    for (int i = 0; i < AnalyzerSnapshot::waveSize; ++i)
        EXPECT_NEAR (s.delayTrace[i], s.lfoLeft[i] * s.modDepthMs + s.centreDelayMs, 1e-4f);
}

//==============================================================================
TEST_F (AnalyzerTest, CaptureNeitherAllocatesNorLocks)
{
    // All buffers are built before the guard starts, since building them allocates.
    const auto in = sine (4096, 440.0, 0.5f);
    auto out = sine (4096, 660.0, 0.5f);
    juce::AudioBuffer<float> big (2, 20000); // longer than the scratch: clipped, never grown
    big.clear();

    // The counts are carried out of the guarded scope and checked afterwards, so the test's own
    // assertions cannot add to them.
    long allocations = 0, locks = 0;
    bool enabled = false;
    {
        testsupport::AudioThreadGuard guard;
        enabled = analyzer().isCaptureEnabled();
        // Twenty blocks make 81,920 samples, more than the ring holds, so the wrap is covered too.
        for (int i = 0; i < 20; ++i)
            capture (in, out);
        capture (big, big);
        allocations = guard.allocations();
        locks = guard.locks();
    }

    EXPECT_TRUE (enabled);
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (locks, 0);
    // The oversized block adds only 8192, the length given to prepare: 81,920 + 8192 = 90,112.
    EXPECT_EQ (analyzer().getInputRing().count.load(), 20u * 4096u + 8192u);
}

TEST_F (AnalyzerTest, WorkerPublishesSnapshotsAndStops)
{
    // The wait is 1000 / rate in whole milliseconds, held between 16 and 200: 30 gives 33, while
    // 1000 would give 1 and becomes 16, and 1 would give 1000 and becomes 200. With no view shown,
    // a rate of 30 waits 120 instead of 33.
    const struct { int rate; bool views; int ms; } waits[] = {
        { 30, true, 33 }, { 60, true, 16 }, { 1000, true, 16 }, { 1, true, 200 }, { 30, false, 120 },
    };

    for (const auto& w : waits)
    {
        analyzer().setAnalysisRate (w.rate);
        analyzer().setAnalyzerViewsVisible (w.views, w.views, w.views, w.views);
        EXPECT_EQ (analyzer().getWaitMilliseconds(), w.ms) << w.rate << " " << w.views;
    }

    // The last row of the table left the views hidden, which would keep the capture below from
    // recording anything.
    analyzer().setAnalysisRate (30);
    analyzer().setAnalyzerViewsVisible (true, true, true, true);
    capture (sine (N, 1000.0, 0.5f), sine (N, 1000.0, 0.5f));

    analyzer().startWorker();
    EXPECT_TRUE (analyzer().isWorkerRunning());

    AnalyzerSnapshot s;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    // Waiting for a second pass shows that the worker repeats. The copy is false until the first
    // snapshot exists, and the deadline turns a stuck worker into a failure, not a hang.
    while (! (analyzer().copyAnalyzerSnapshot (s) && s.sequence >= 2) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    EXPECT_TRUE (s.valid);
    EXPECT_GE (s.sequence, 2);
    EXPECT_NEAR (s.inputLevelDb, 20.0f * std::log10 (0.5f), 0.1f);

    // The worker must be stopped before the checks below: a pass of its own would publish a
    // snapshot again or move the sequence past 1.
    analyzer().stopWorker();
    EXPECT_FALSE (analyzer().isWorkerRunning());

    // prepare resets the pictures and the pass count.
    analyzer().prepare (8192);
    EXPECT_FALSE (analyzer().copyAnalyzerSnapshot (s));
    EXPECT_EQ (pass().sequence, 1);
}

//==============================================================================
namespace
{
/** Blocks of a quiet sine through the processor, as a host plays them. */
void play (MarivoluteAudioProcessor& p, int blocks)
{
    // The buffer is refilled for each block because processBlock writes its output over it. The
    // phase runs on from block to block but starts anew with each call.
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, 0.25f * std::sin (0.05f * (float) (b * 512 + i)));
        p.processBlock (buffer, midi);
    }
}
} // namespace

TEST (AnalyzerShowing, ItCapturesAndRunsItsWorkerOnlyWhileSomethingShowsIt)
{
    testsupport::ScopedUserFolders folders;
    MarivoluteAudioProcessor processor;
    auto& analyzer = processor.getAnalyzer();
    processor.prepareToPlay (sampleRate, 512);
    // This is a running total, so the steps below compare differences, not the count itself.
    const auto captured = [&] { return analyzer.getInputRing().count.load(); };

    play (processor, 8);
    EXPECT_EQ (captured(), 0u) << "no editor, no Create view: nothing captured";
    EXPECT_FALSE (analyzer.isWorkerRunning());

    struct Step { const char* name; std::function<void()> change; bool shown; };
    auto& create = processor.getCreateHost();
    // The steps build on one another and their order matters. Viewers are counted: after two were
    // added, removing one keeps the analyzer on. The live views are a separate reason to run, with
    // no viewer present.
    const Step steps[] = {
        { "an editor opens", [&] { analyzer.addViewer(); }, true },
        { "a second one (a host asking if there is one)", [&] { analyzer.addViewer(); }, true },
        { "the second goes", [&] { analyzer.removeViewer(); }, true },
        { "the editor closes", [&] { analyzer.removeViewer(); }, false },
        { "Create's live views ask", [&] { create.setAnalyzerViewsVisible (true, true, true, true); }, true },
        { "they withdraw", [&] { create.setAnalyzerViewsVisible (false, false, false, false); }, false },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        step.change();
        const auto before = captured();
        play (processor, 2);
        // Two blocks of 512 make 1024 samples, all captured or none.
        EXPECT_EQ (captured() - before, step.shown ? 1024u : 0u);
        EXPECT_EQ (analyzer.isWorkerRunning(), step.shown);
    }

    // Shown but not prepared: no worker until audio may run again.
    analyzer.addViewer();
    // The viewer stays through the release, so preparing again is enough to bring the worker back.
    processor.releaseResources();
    EXPECT_FALSE (analyzer.isWorkerRunning());
    processor.prepareToPlay (sampleRate, 512);
    EXPECT_TRUE (analyzer.isWorkerRunning());
    analyzer.removeViewer();
    EXPECT_FALSE (analyzer.isWorkerRunning());
    processor.releaseResources();
}

TEST (AnalyzerShowing, InstancesComeAndGoUnderLoadAndEachWorkerIsJoined)
{
    // A busy machine delays the worker's wake-ups. The processor goes while
    // its worker may be mid-pass, without waiting for it: the worker ends on
    // its own without reading the gone processor (AddressSanitizer and
    // ThreadSanitizer run this) and the thread owner joins it; nothing is
    // ever killed.
    testsupport::ScopedUserFolders folders;
    std::atomic<bool> loaded { true };
    std::vector<std::thread> load;
    // One busy thread per hardware thread, and at least two because hardware_concurrency may
    // return 0 when it cannot tell.
    for (unsigned i = 0; i < std::max (2u, std::thread::hardware_concurrency()); ++i)
        load.emplace_back ([&loaded]
        {
            // Volatile keeps the loop's work from being optimised away.
            volatile double x = 1.0;
            while (loaded.load (std::memory_order_relaxed))
                x = x * 1.0000001 + 1.0e-9;
        });

    int workersSeen = 0;
    for (int cycle = 0; cycle < 200; ++cycle)
    {
        auto processor = std::make_unique<MarivoluteAudioProcessor>();
        processor->prepareToPlay (sampleRate, 512);
        processor->getAnalyzer().addViewer();
        play (*processor, 6);
        // Counted, not asserted: a fatal assertion would leave the test with the load threads
        // still joinable, and destroying those ends the program.
        workersSeen += processor->getAnalyzer().isWorkerRunning() ? 1 : 0;
        if (cycle % 2 == 0)
            processor->releaseResources(); // half go with their audio released first
        processor.reset();
    }
    // The load ends before the wait below, so workers still finishing get processor time.
    loaded.store (false);
    for (auto& t : load)
        t.join();
    EXPECT_EQ (workersSeen, 200);

    auto& owner = marivolute::ThemePreloadOwner::getInstance();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    // Workers may outlive their processors for a moment, so the owner is polled until none is left
    // or the deadline passes.
    while (owner.getNumRunning() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    EXPECT_EQ (owner.getNumRunning(), 0) << "every worker ends on its own";
}
