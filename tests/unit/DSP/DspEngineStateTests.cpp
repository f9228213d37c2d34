// Registry, factory, interpolating cores, setters and the internals snapshot.

#include "CoreHarness.h"
#include "DspTestKit.h"
#include "DSP/ChorusCoreRegistry.h"
#include "DSP/DspMath.h"
#include "DSP/Stages/CutoffLimit.h"
#include "DSP/Cores/ChorusCoreCubic.h"
#include "DSP/Cores/ChorusCoreLagrange3rd.h"
#include "DSP/Cores/BandLimitedRead.h"
#include "DSP/Cores/ChorusCoreLagrange5th.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace dsptest;

//==============================================================================
TEST (DspRegistry, RowsMatchIdsAndFlags)
{
    // A wrong row count ends the test here, because the loops below index the table directly and
    // would read past a shorter one.
    ASSERT_EQ (chorusCoreRegistry.size(), 17u);
    // A row's index must equal its position: the checks further down use the core id itself as the
    // subscript.
    for (size_t i = 0; i < chorusCoreRegistry.size(); ++i)
        EXPECT_EQ (chorusCoreRegistry[i].index, i);

    EXPECT_STREQ (getChorusCoreInfo ((uint8_t) 0).id, "lagrange3");
    EXPECT_STREQ (getChorusCoreInfo ((uint8_t) 16).id, "phase_vocoder");
    // Ids outside 0 to 16 must give row 0 instead of reading past the table. -1 belongs there too,
    // whether it is seen as negative or narrowed to uint8_t, where it becomes 255.
    EXPECT_STREQ (getChorusCoreInfo ((uint8_t) 200).id, "lagrange3");
    EXPECT_STREQ (getChorusCoreInfo (-1).id, "lagrange3");
    EXPECT_STREQ (getChorusCoreInfo (17).id, "lagrange3");
    EXPECT_STREQ (getChorusCoreInfo (4).displayName, "BBD");

    // Flags are checked both set and clear, so a has() that answers true for everything would fail
    // on greenColour.
    const auto& bbd = getChorusCoreInfo (4);
    EXPECT_TRUE (bbd.has (noPreEmphasis));
    EXPECT_TRUE (bbd.has (saturation));
    EXPECT_FALSE (bbd.has (greenColour));
    const auto& cubic = getChorusCoreInfo (2);
    EXPECT_TRUE (cubic.has (blueColour));
    EXPECT_TRUE (getChorusCoreInfo (6).has (scaledDepth));
    EXPECT_TRUE (getChorusCoreInfo (1).has (depthBloom));
    EXPECT_TRUE (getChorusCoreInfo (1).has (centreBloom));

    // Each row builds its own core, and the latency is the phase vocoder's alone.
    for (int id = 0; id < numChorusCores; ++id)
    {
        EXPECT_NE (chorusCoreRegistry[(size_t) id].create(), nullptr) << id;
        // The latency in samples follows the sample rate. 192000 / 48000 = 4, so the phase vocoder
        // reports four times its 48 kHz figure and the delay in milliseconds stays the same.
        EXPECT_EQ (coreWetLatencySamples (id, 48000.0), id == 16 ? maxCoreWetLatencySamples : 0) << id;
        EXPECT_EQ (coreWetLatencySamples (id, 192000.0), id == 16 ? 4 * maxCoreWetLatencySamples : 0) << id;
    }
    EXPECT_EQ (coreWetLatencySamples (17, 48000.0), 0);
}

// A switch fade is found in two steps: the core id gives a class from 1 to 4, and the snapshot
// turns that class into milliseconds. BBD, id 4, has class 4 and so fades for 180 ms.
TEST (DspRegistry, FadeClasses)
{
    const int expected[] = { 1, 1, 2, 3, 4, 3, 2, 2, 1, 2, 3, 3, 3, 3, 3, 3, 4 };
    for (int id = 0; id < 17; ++id)
        EXPECT_EQ (coreSwitchFadeClass (id), expected[id]) << id;
    // An unknown id gets class 3, not the class 1 of lagrange3, although the registry and the
    // factory fall back to that core.
    EXPECT_EQ (coreSwitchFadeClass (40), 3);

    InternalsSnapshot s;
    EXPECT_EQ (s.getCoreSwitchFadeMs (1), 40.0f);
    EXPECT_EQ (s.getCoreSwitchFadeMs (2), 80.0f);
    EXPECT_EQ (s.getCoreSwitchFadeMs (4), 180.0f);
    // Class 3 and the numbers outside 1 to 4 share 140 ms, so a bad class still yields a usable
    // fade time.
    for (int c : { 0, 3, 7 })
        EXPECT_EQ (s.getCoreSwitchFadeMs (c), 140.0f);
}

TEST (DspRegistry, FactoryBuildsInterpolatingCoresAndFallsBackToLagrange3)
{
    // The temporary owner returned by the factory lives until the end of the full expression. The
    // cast pointer is compared within it and must not be kept for later.
    EXPECT_NE (dynamic_cast<ChorusCoreLagrange3rd*> (createChorusCore (0).get()), nullptr);
    EXPECT_NE (dynamic_cast<ChorusCoreLagrange5th*> (createChorusCore (1).get()), nullptr);
    EXPECT_NE (dynamic_cast<ChorusCoreCubic*> (createChorusCore (2).get()), nullptr);
    EXPECT_NE (dynamic_cast<ChorusCoreLagrange3rd*> (createChorusCore (17).get()), nullptr);
    EXPECT_NE (dynamic_cast<ChorusCoreLagrange3rd*> (createChorusCore (255).get()), nullptr);
    for (int id = 0; id < 17; ++id)
        EXPECT_EQ (createChorusCore ((uint8_t) id)->getOutputGain(), 1.0f);
}

TEST (DspMath, ApproximatelyEqualHasMagnitudeTolerance)
{
    // The operands are negative on purpose: a tolerance scaled by the signed value would itself be
    // negative and reject them. Half an epsilon above -1 is the neighbouring float.
    EXPECT_TRUE (dspmath::approximatelyEqual (-1.0f, -1.0f + std::numeric_limits<float>::epsilon() * 0.5f));
    // Neighbouring floats near 1000 lie about 6.1e-5 apart, some 512 times epsilon, so a fixed
    // tolerance of one epsilon would fail here.
    EXPECT_TRUE (dspmath::approximatelyEqual (-1000.0f, std::nextafter (-1000.0f, 0.0f)));
    EXPECT_FALSE (dspmath::approximatelyEqual (-1.0f, -1.001f));
    // Next to zero a purely relative tolerance shrinks to nothing, so an absolute floor is needed
    // as well.
    EXPECT_TRUE (dspmath::approximatelyEqual (0.0f, std::numeric_limits<float>::denorm_min()));
    EXPECT_FALSE (dspmath::approximatelyEqual (std::nanf (""), std::nanf ("")));
    // Infinity minus infinity is NaN, so a test based on the difference alone would call equal
    // infinities different.
    EXPECT_TRUE (dspmath::approximatelyEqual (INFINITY, INFINITY));
}

TEST (DspMath, WrapPhaseIsBoundedForAnyInput)
{
    const float twoPi = juce::MathConstants<float>::twoPi;
    // The values cover a phase already in range, one or more turns on either side, and 1e30, where
    // subtracting 2 pi no longer changes the float and a subtract-until-in-range loop would never
    // end.
    for (float p : { 0.5f, 7.0f, -0.1f, -7.0f, 1.0e30f, -1.0e30f, 13.0f })
    {
        const float w = dspmath::wrapPhase (p, twoPi);
        EXPECT_GE (w, 0.0f);
        EXPECT_LT (w, twoPi);
    }
    // Infinity and NaN have no phase to wrap. They must come back as 0, which keeps a bad value
    // from staying in an oscillator.
    EXPECT_EQ (dspmath::wrapPhase (INFINITY, twoPi), 0.0f);
    EXPECT_EQ (dspmath::wrapPhase (std::nanf (""), twoPi), 0.0f);
}

//==============================================================================
// Interpolating cores, driven directly with a zero LFO and the scalar centre
// argument (no per-sample centre buffer).
namespace
{
// Runs a core over a whole buffer without the engine around it. One fixture can serve several
// cores in turn, since run() prepares the core it is given each time.
struct CoreFixture
{
    coreharness::CoreHarness harness { 48000.0, 2, 256 };

    Buffer run (ChorusCore& core, const Buffer& input, float centreMs)
    {
        harness.prepare (core);
        Buffer out (input);
        // The step matches the harness's block size of 256, and the last block takes what is left:
        // 6000 samples make 23 full blocks and one of 112.
        for (int start = 0; start < out.getNumSamples(); start += 256)
        {
            juce::dsp::AudioBlock<float> block (out);
            harness.process (core, block.getSubBlock ((size_t) start, (size_t) std::min (256, out.getNumSamples() - start)), centreMs);
        }
        return out;
    }
};
} // namespace

TEST (DspCores, CapacityAndRingSizes)
{
    ChorusCoreLagrange3rd l3;
    ChorusCoreLagrange5th l5;
    ChorusCoreCubic cu;
    for (ChorusCore* c : { (ChorusCore*) &l3, (ChorusCore*) &l5, (ChorusCore*) &cu })
        c->prepare ({ 48000.0, 64, 2 }, TuningView());
    // Both capacities fit 110 ms plus 4 samples: 5280 + 4 at 48 kHz and 4851 + 4 at 44.1 kHz.
    EXPECT_EQ (computeChorusCoreCapacity (48000.0), 5284);
    EXPECT_EQ (computeChorusCoreCapacity (44100.0), 4855);
    // The longest delay stays below the capacity by the reach of the interpolator: 5284 - 2 here,
    // and 5284 - 8 for the band-limited read.
    EXPECT_EQ (l3.getMaxDelaySamples(), 5282.0f);
    EXPECT_EQ (l5.getMaxDelaySamples(), 5276.0f); // the band-limited read reaches 8 samples either side
    EXPECT_EQ (cu.getMaxDelaySamples(), 5282.0f);
    // 8192 is the smallest power of two that holds 5284 samples; 4096 would be too short.
    EXPECT_EQ (l5.getRingSize(), 8192);
    EXPECT_EQ (cu.getRingSize(), 8192);
}

TEST (DspCores, IntegerDelayAndMinimumDelay)
{
    // expectedPeak is the output sample where an impulse at sample 0 reappears. A centre of 200 ms
    // asks for 9600 samples and is held to the core's longest delay: 5282 for core 0, 5276 - 1 =
    // 5275 for core 1 and 5282 - 1 = 5281 for core 2.
    struct Case { int id; float centreMs; int expectedPeak; };
    // 8 ms = 384 samples. The ring cores read d - 1 samples back; a centre of
    // 0 reads at the minimum delay, never at 0.
    const Case cases[] = { { 0, 8.0f, 384 }, { 1, 8.0f, 383 }, { 2, 8.0f, 383 },
                           { 0, 0.0f, 2 }, { 1, 0.0f, 7 }, { 2, 0.0f, 1 },
                           { 0, 200.0f, 5282 }, { 1, 200.0f, 5275 }, { 2, 200.0f, 5281 } };
    // The band-limited read of an impulse on a sample: its middle weight.
    std::vector<float> unit (64, 0.0f);
    unit[32] = 1.0f;
    const float sincPeak = coresupport::sincRead (unit.data(), 63, 32, 0.0f);
    // The weight comes from the same function that the core uses, so comparing the two could not
    // show a wrong weight. This bound checks the weight by itself.
    EXPECT_GT (sincPeak, 0.85f);
    CoreFixture f;
    for (const auto& c : cases)
    {
        auto core = createChorusCore ((uint8_t) c.id);
        // The buffer must be longer than the largest expected peak, 5282, or the impulse would
        // never come out.
        const auto out = f.run (*core, impulse (6000, 0), c.centreMs);
        EXPECT_EQ (peakIndex (out, 0), c.expectedPeak) << "core " << c.id << " centre " << c.centreMs;
        // Core 1 shapes the impulse even at a whole-sample delay, so its peak is the middle
        // weight. Cores 0 and 2 must return the sample at full height.
        EXPECT_NEAR (peak (out, 1), c.id == 1 ? sincPeak : 1.0f, 1e-5) << c.id;
    }
}

// Compares each core with the sine computed at the delayed time, so errors in both level and
// timing count. The tolerances are absolute, against an amplitude of 0.5.
TEST (DspCores, FractionalDelayAccuracy)
{
    struct Case { int id; double tolerance; };
    const Case cases[] = { { 0, 3e-3 }, { 1, 2e-4 }, { 2, 3e-3 } };
    CoreFixture f;
    const double d = 100.37; // samples
    const float centreMs = (float) (d * 1000.0 / 48000.0);
    for (const auto& c : cases)
    {
        auto core = createChorusCore ((uint8_t) c.id);
        const auto in = sine (48000.0, 1000.0, 4096, 0.5f);
        const auto out = f.run (*core, in, centreMs);
        // The delay is worked out again from the float centre, so that rounding the milliseconds
        // is not counted as interpolation error. Core 0 delays by about 100.37 samples, the ring
        // cores by one less, about 99.37.
        const double effective = c.id == 0 ? (double) (48000.0f * centreMs / 1000.0f) : (double) (48000.0f * centreMs / 1000.0f) - 1.0;
        double err = 0.0;
        // The first samples are skipped because the delay line still holds silence there, and the
        // step into the sine is not what is measured.
        for (int i = 512; i < 4096; ++i)
            err = std::max (err, std::abs (out.getSample (0, i) - 0.5 * std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (i - effective) / 48000.0)));
        EXPECT_LT (err, c.tolerance) << "core " << c.id;
    }
}

TEST (DspCores, MonoBlockUsesLeftLfoAndChannelsBeyondOneUseRight)
{
    // Both arrays hold zeros, so the checks compare addresses: what matters is which buffer is
    // handed out.
    const float left[4] {}, right[4] {};
    CoreContext c;
    c.lfoLeft = left;
    c.lfoRight = right;
    EXPECT_EQ (c.lfoFor (0, 1), left);
    EXPECT_EQ (c.lfoFor (0, 3), left);
    EXPECT_EQ (c.lfoFor (1, 3), right);
    EXPECT_EQ (c.lfoFor (2, 3), right);
}

TEST (DspCores, ContextBuffersCoverOnlyTheirLength)
{
    const float centre[8] {}, colour[8] {};
    CoreContext c;
    c.centreDelayMs = centre;
    c.colour = colour;
    c.bufferLength = 8;
    EXPECT_EQ (c.centreBuffer (8), centre);
    EXPECT_EQ (c.colourBuffer (1), colour);
    // One sample more than bufferLength gives nullptr, not a pointer that would be overrun.
    // Callers must therefore test for null before reading per-sample values.
    EXPECT_EQ (c.centreBuffer (9), nullptr);
    EXPECT_EQ (c.colourBuffer (9), nullptr);
    // A request for zero samples also gives nullptr, although it would fit.
    EXPECT_EQ (c.centreBuffer (0), nullptr);
}

//==============================================================================
TEST (DspEngine, FreshEngineRunsCoreZeroAndSettersClamp)
{
    ChorusDspEngine e;
    EXPECT_EQ (e.getSwitcher().getActiveCoreId(), 0);
    // Comparing pointers shows that the active core is the switcher's own default instance and not
    // a second core with the same id.
    EXPECT_EQ (e.getSwitcher().getActiveCore(), e.getSwitcher().getDefaultCore (0));

    e.setRate (0.0f);
    EXPECT_EQ (e.getModulation().getRateTarget(), lfoMinRateHz);
    e.setRate (50.0f);
    EXPECT_EQ (e.getModulation().getRateTarget(), ChorusDspEngine::maxRateHz);
    e.setOffset (200.0f);
    EXPECT_EQ (e.getModulation().getOffsetTarget(), 180.0f);
    e.setWidth (-1.0f);
    EXPECT_EQ (e.getWidthTarget(), 0.0f);
    // Comparisons with NaN are false, so an ordinary clamp may let it through. The mix target must
    // still end up a usable number.
    e.setMix (std::nanf (""));
    EXPECT_EQ (e.getMixTarget(), 0.5f);
    // Engine indices run from 0 to 4 and are held at the nearer end, not wrapped: 7 becomes 4 and
    // -1 becomes 0.
    e.setEngineIndex (7);
    EXPECT_EQ (e.getSwitcher().getSelection().engine, 4);
    e.setEngineIndex (-1);
    EXPECT_EQ (e.getSwitcher().getSelection().engine, 0);
}

// Values set before prepare() must be in force at the first sample. If they were ramped from the
// defaults, each playback start would begin with an audible sweep.
TEST (DspEngine, PrepareSetsControlsWithoutRamps)
{
    ChorusDspEngine e;
    e.setDepth (0.8f);
    e.setColor (0.0f); // no green bloom on the centre
    e.setRate (2.0f);
    e.prepare ({ 48000.0, 4096, 2 });
    EXPECT_EQ (e.getModulation().getSmoothedDepth(), 0.8f);
    EXPECT_EQ (e.getModulation().getRateLimitedDepth(), 0.8f);
    EXPECT_EQ (e.getModulation().getCurrentRate(), 2.0f);
    EXPECT_EQ (e.getModulation().getCurrentColour(), 0.0f);
    // The centre follows depth: 8 ms plus 10 ms times 0.8 gives 16 ms.
    EXPECT_FLOAT_EQ (e.getModulation().getCurrentCentreDelayMs(), 8.0f + 10.0f * 0.8f);
}

TEST (DspEngine, LongHostBlocksAreCutIntoSubBlocks)
{
    // 10,000 samples with a prepared size of 4096 give the same output as
    // the same signal fed in 4096, 4096 and 1808-sample blocks.
    EngineRenderer a (48000.0, 10000, 2, 4096), b (48000.0, 4096, 2, 4096);
    const auto in = noise (10000, 0.3f);
    const auto outA = a.render (in);
    const auto outB = b.render (in);
    // The difference must be exactly zero: smoothers and control updates have to fall on the same
    // samples whether the host or the engine makes the cut.
    EXPECT_EQ (maxAbsDifference (outA, 0, outB, 0), 0.0);
    EXPECT_EQ (maxAbsDifference (outA, 1, outB, 1), 0.0);
    EXPECT_TRUE (allFinite (outA));
}

// Without prepare() there is no sample rate and there are no sized buffers, so process() must hand
// the input back bit for bit.
TEST (DspEngine, UnpreparedEngineLeavesAudioAlone)
{
    ChorusDspEngine e;
    auto buf = noise (512, 0.5f);
    const auto copy = buf;
    e.process (buf.getArrayOfWritePointers(), 2, 0, 512);
    EXPECT_EQ (maxAbsDifference (buf, 0, copy, 0), 0.0);
}

//==============================================================================
TEST (DspInternals, ClampTable)
{
    ChorusDspEngine e;
    e.prepare ({ 48000.0, 512, 2 });
    auto& live = e.getTuning().getLive();
    using F = EngineInternals;
    // Each value breaks a different rule: above Nyquist, below a minimum, a crossed pair, or not
    // finite. They go into the live values unclamped, and makeSnapshot() has to put them right.
    live.set (F::lpfCutoffHz, 30000.0f);
    live.set (F::hpfCutoffHz, 5.0f);
    live.set (F::greenBloomCutoffMaxHz, 5000.0f);
    live.set (F::greenBloomCutoffMinHz, 9000.0f);
    live.set (F::bluePresenceQMin, 2.0f);
    live.set (F::bluePresenceQMax, 1.0f);
    live.set (F::bbdStages, 100.0f);
    live.set (F::tapeToneSmoothingCoeff, 0.0f);
    live.set (F::rateSmoothingMs, -5.0f);
    live.set (F::centreDelayBaseMs, std::numeric_limits<float>::infinity());
    live.set (F::centreDelayScale, std::nanf (""));
    live.set (F::tapeCentreScale, -std::numeric_limits<float>::infinity());
    live.set (F::tapePhaseDampingPerSec, 0.3f);
    live.set (F::compressorThresholdDb, std::numeric_limits<float>::infinity());

    const auto s = e.getTuning().makeSnapshot();
    // The upper limit is 0.999 of Nyquist: 24000 x 0.999 = 23976 Hz.
    EXPECT_NEAR (s.get (F::lpfCutoffHz), 23976.0f, 0.01f);
    EXPECT_EQ (s.get (F::hpfCutoffHz), 20.0f);
    // Crossed pairs are settled in different directions. The green minimum of 9000 is lowered to
    // its maximum of 5000, while the blue maximum of 1 is raised to its minimum of 2.
    EXPECT_EQ (s.get (F::greenBloomCutoffMinHz), 5000.0f);
    EXPECT_EQ (s.get (F::bluePresenceQMax), 2.0f);
    EXPECT_EQ (s.get (F::bbdStages), 256.0f);
    EXPECT_EQ (s.get (F::tapeToneSmoothingCoeff), 0.01f);
    EXPECT_EQ (s.get (F::rateSmoothingMs), 0.0f);
    // The mirror field was not set here; it takes its value from tapePhaseDampingPerSec.
    EXPECT_EQ (s.get (F::tapePhaseDampingMirror), 0.3f);
    EXPECT_EQ (s.get (F::centreDelayScale), EngineInternals::getDefault (F::centreDelayScale));
    for (int i = 0; i < InternalsSnapshot::numValues; ++i)
        EXPECT_TRUE (std::isfinite (s.get (i))) << i;
    EXPECT_EQ (s.highPassValid, 1);
    EXPECT_EQ (s.lowPassValid, 1);
    EXPECT_EQ (s.preEmphasisValid, 1);

    // The upper end of the same range: stages are held between 256 and 2048. A new snapshot is
    // needed, as s keeps the values from when it was made.
    live.set (F::bbdStages, 5000.0f);
    EXPECT_EQ (e.getTuning().makeSnapshot().get (F::bbdStages), 2048.0f);
    EXPECT_NEAR (clampCutoffHz (44100.0, 1.0e9f), 22027.95f, 0.01f);
}

TEST (DspInternals, FacelessFieldsHaveFiniteRanges)
{
    ChorusDspEngine e;
    using F = EngineInternals;
    // Walks the fields by number, so a field added before numFields is covered without changing
    // the test.
    for (int f = F::facelessGranularGrainSizeMs; f < F::numFields; ++f)
    {
        for (float v : { std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 1.0e30f, -1.0e30f })
            EXPECT_TRUE (std::isfinite (clampFacelessTuning (f, v))) << f;
        EXPECT_EQ (clampFacelessTuning (f, std::nanf ("")), F::getDefault (f)) << f;
        // A default outside its own range would be altered by the clamp, and untouched settings
        // would then sound different from the documented ones.
        EXPECT_EQ (clampFacelessTuning (f, F::getDefault (f)), F::getDefault (f)) << f;
    }
    // The snapshot carries the faceless fields held to their ranges.
    e.prepare ({ 48000.0, 256, 2 });
    e.getTuning().getLive().set (F::facelessBarberFeedback, 7.0f);
    e.getTuning().getLive().set (F::facelessFormantFallbackHz, 10.0f);
    const auto s = e.getTuning().makeSnapshot();
    // The snapshot's faceless array starts at zero, so numDocumentFields is subtracted from the
    // field number to find the slot.
    EXPECT_EQ (s.faceless[(size_t) (F::facelessBarberFeedback - F::numDocumentFields)], 0.95f);
    EXPECT_EQ (s.faceless[(size_t) (F::facelessFormantFallbackHz - F::numDocumentFields)], 45.0f);
}

// Before prepare() the live values are ignored: the 500 Hz set here does not arrive, and
// highPassValid stays 0 to mark that no filter design is present.
TEST (DspInternals, UnpreparedSnapshotIsTheDefault)
{
    ChorusDspEngine e;
    e.getTuning().getLive().set (EngineInternals::hpfCutoffHz, 500.0f);
    const auto s = e.getTuning().makeSnapshot();
    EXPECT_EQ (s.highPassValid, 0);
    EXPECT_EQ (s.get (EngineInternals::hpfCutoffHz), 30.0f);
}

TEST (DspInternals, MailboxCarriesSnapshotsAndFadeTimes)
{
    ChorusDspEngine e;
    e.prepare ({ 48000.0, 512, 2 });
    auto& box = e.getTuning().getMailbox();
    // An empty mailbox answers nullptr, which a reader takes as nothing new to apply.
    EXPECT_EQ (box.readLatest(), nullptr);

    e.getTuning().getLive().set (EngineInternals::depthRateLimit, 7.0f);
    auto s = e.getTuning().makeSnapshot();
    s.fadeMs = { 10.0f, 20.0f, 30.0f, 50.0f };
    ASSERT_TRUE (box.publish (s));
    const auto* got = box.readLatest();
    ASSERT_NE (got, nullptr);
    EXPECT_EQ (got->get (EngineInternals::depthRateLimit), 7.0f);
    // Reading takes the snapshot out as news, so a second read gives nullptr. The pointer from the
    // first read remains usable, since nothing has been published in between, and is applied
    // below.
    EXPECT_EQ (box.readLatest(), nullptr);

    // Fade times pass unchanged from snapshot to snapshot.
    EXPECT_EQ (e.getTuning().makeSnapshot().fadeMs[3], 50.0f);
    // copyNewest() still returns the last published snapshot after readLatest() has consumed it.
    EXPECT_EQ (box.copyNewest().fadeMs[0], 10.0f);

    e.getTuning().applySnapshot (*got);
    EXPECT_EQ (e.getModulation().getDepthRateLimit(), 7.0f);
    EXPECT_EQ (e.getTuning().getDerived (EngineInternals::depthRateLimit), 7.0f);
}

TEST (DspInternals, RateSmoothingRetimesWithoutJump)
{
    EngineRenderer r (48000.0, 64);
    auto& e = r.engine();
    e.getTuning().getLive().set (EngineInternals::rateSmoothingMs, 0.0f);
    // A live value has no effect until a snapshot is made from it and applied, so both calls
    // follow each change.
    e.getTuning().applySnapshot (e.getTuning().makeSnapshot());
    e.setRate (3.0f);
    r.renderSilence (64);
    EXPECT_EQ (e.getModulation().getCurrentRate(), 3.0f); // 0 ms: new targets are taken at once

    e.getTuning().getLive().set (EngineInternals::rateSmoothingMs, 100.0f);
    e.getTuning().applySnapshot (e.getTuning().makeSnapshot());
    e.setRate (1.0f);
    r.renderSilence (64);
    // 100 ms is 4800 samples. After 64 of them a straight ramp from 3 to 1 Hz would stand near
    // 2.97, so a value below 2.8 means that the rate jumped.
    EXPECT_GT (e.getModulation().getCurrentRate(), 2.8f);
    // With the 64 samples before, 4864 have now passed, enough for the 4800-sample ramp to finish.
    r.renderSilence (4800);
    EXPECT_NEAR (e.getModulation().getCurrentRate(), 1.0f, 1e-4f);
}

TEST (DspInternals, FilterCoefficientRamps)
{
    EngineRenderer r (48000.0, 64);
    auto& e = r.engine();
    // Only the high-pass cutoff changes, so its filter alone should start a ramp.
    e.getTuning().getLive().set (EngineInternals::hpfCutoffHz, 120.0f);
    const auto s = e.getTuning().makeSnapshot();
    e.getTuning().applySnapshot (s);
    EXPECT_EQ (e.getInputStage().highPass().getRampRemaining(), 960); // 20 ms
    EXPECT_EQ (e.getOutputStage().getLowPassRampRemaining(), 0);    // unchanged design: no ramp

    r.renderSilence (64);
    EXPECT_EQ (e.getInputStage().highPass().getRampRemaining(), 896);
    e.getTuning().applySnapshot (s); // same target: the running ramp continues
    EXPECT_EQ (e.getInputStage().highPass().getRampRemaining(), 896);
    // 960 samples are more than the 896 left, so the ramp must stop at 0 and not run below it.
    r.renderSilence (960);
    EXPECT_EQ (e.getInputStage().highPass().getRampRemaining(), 0);
    e.getTuning().applySnapshot (s); // nothing changed: nothing to do
    EXPECT_EQ (e.getInputStage().highPass().getRampRemaining(), 0);

    // A new prepare derives every group again, at the new rate and at once.
    e.prepare ({ 44100.0, 64, 2 });
    EXPECT_EQ (e.getInputStage().highPass().getRampRemaining(), 0);
    // The live values outlive prepare(): 120 Hz is still set, while the design behind it is now
    // made for 44.1 kHz.
    const auto again = e.getTuning().makeSnapshot();
    EXPECT_EQ (again.get (EngineInternals::hpfCutoffHz), 120.0f);
    e.getTuning().applySnapshot (again);
    EXPECT_EQ (e.getInputStage().highPass().getRampRemaining(), 0); // the running design already matches
}
