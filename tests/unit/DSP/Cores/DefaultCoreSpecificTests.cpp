// The figures and behaviours particular to each default-engine core.

#include "CoreRig.h"
#include "DSP/Cores/BandLimitedRead.h"
#include "DSP/Cores/CoreSupport.h"

#include <gtest/gtest.h>
#include <cmath>
#include <random>

using namespace corerig;
using F = EngineInternals;

namespace
{
Buffer specificNoise (int numChannels, int numSamples, float amplitude, uint32_t seed)
{
    std::mt19937 gen (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    return makeBuffer (numChannels, numSamples, [&] (int, int) { return dist (gen); });
}

float maxChannelDifference (const Buffer& a, int chA, const Buffer& b, int chB)
{
    float worst = 0.0f;
    for (int i = 0; i < a.getNumSamples(); ++i)
        worst = std::max (worst, std::abs (a.getSample (chA, i) - b.getSample (chB, i)));
    return worst;
}

/** Largest |(i - y[i]) - expected(i)| over [start, end). */
double maxDelayError (const Buffer& out, int ch, int start, int end, const std::function<double (int)>& expected)
{
    double worst = 0.0;
    for (int i = start; i < end; ++i)
        worst = std::max (worst, std::abs ((double) i - (double) out.getSample (ch, i) - expected (i)));
    return worst;
}

double swingOf (const Buffer& out, int ch, int start, int end)
{
    double lo = 1e30, hi = -1e30;
    for (int i = start; i < end; ++i)
    {
        const double d = (double) i - (double) out.getSample (ch, i);
        lo = std::min (lo, d);
        hi = std::max (hi, d);
    }
    return (hi - lo) / 2.0;
}

/** Gain of an impulse response at a frequency (plain DFT). */
double gainAt (const std::vector<float>& ir, double sampleRate, double hz)
{
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < ir.size(); ++i)
    {
        const double w = juce::MathConstants<double>::twoPi * hz * (double) i / sampleRate;
        re += ir[i] * std::cos (w);
        im -= ir[i] * std::sin (w);
    }
    return std::sqrt (re * re + im * im);
}

/** Phase (cycles) after sample i of a single-precision accumulator that
    wraps once when it reaches 1. */
std::vector<float> floatPhases (float increment, int n)
{
    std::vector<float> out;
    float phase = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        phase += increment;
        if (phase >= 1.0f)
            phase -= 1.0f;
        out.push_back (phase);
    }
    return out;
}

constexpr double twoPi = juce::MathConstants<double>::twoPi;
/** How far the phase-warp and orbit sweeps are lifted off their centre, in samples at 48 kHz. */
constexpr double liftInSamples = 48.0 * (double) coresupport::sweepLiftMs;
} // namespace

//==============================================================================
TEST (DefaultCoresFactory, BuildsEachDefaultCoreClassWithItsStartingState)
{
    EXPECT_NE (dynamic_cast<ChorusCoreThiran*> (createChorusCore (3).get()), nullptr);
    EXPECT_NE (dynamic_cast<ChorusCoreBBD*> (createChorusCore (4).get()), nullptr);
    EXPECT_NE (dynamic_cast<ChorusCoreTape*> (createChorusCore (5).get()), nullptr);
    EXPECT_NE (dynamic_cast<ChorusCorePhaseWarped*> (createChorusCore (6).get()), nullptr);
    EXPECT_NE (dynamic_cast<ChorusCoreOrbit*> (createChorusCore (7).get()), nullptr);
    EXPECT_NE (dynamic_cast<ChorusCoreLinearEnsemble*> (createChorusCore (9).get()), nullptr);

    auto linearCore = createChorusCore (8);
    auto* lin = dynamic_cast<ChorusCoreLinear*> (linearCore.get());
    ASSERT_NE (lin, nullptr);
    EXPECT_EQ (lin->getGlideCoefficient(), 1.0f);
    EXPECT_EQ (lin->getLastGlideMs(), -1.0f);
    EXPECT_EQ (lin->getMaxDelaySamples(), -1.0f);   // capacity 0 until prepared

    ChorusCoreLinearEnsemble ens;
    EXPECT_EQ (ens.getSmoothedColour(), 0.0f);
    EXPECT_FALSE (ens.isColourInitialised());

    ChorusCoreTape tapeCore;
    EXPECT_EQ (tapeCore.getSmoothedBaseDelay(), -1.0f);
    EXPECT_EQ (tapeCore.getSmoothedToneCorner(), 14000.0f);
}

//==============================================================================
// Thiran multi-tap
TEST (DefaultCoresThiran, RingCapacityAndOutputFilterPerSampleRate)
{
    struct Row { double sr; int capacity; int ring; float coeff; };
    for (const Row& row : { Row { 48000.0, 5284, 8192, 0.3419f }, Row { 44100.0, 4855, 8192, 0.3109f } })
    {
        Settings s;
        s.sampleRate = row.sr;
        CoreRig rig (thiran, s);
        auto& core = rig.as<ChorusCoreThiran>();
        EXPECT_EQ (core.getCapacity(), row.capacity);
        EXPECT_EQ (core.getRingSize(), row.ring);
        EXPECT_NEAR (core.getOutputLowPassCoefficient(), row.coeff, 1.0e-4f);
    }
}

TEST (DefaultCoresThiran, ZeroCentreClampsTheMainTapToTheMinimum)
{
    Settings s;
    s.depth = 0.0f;
    CoreRig rig (thiran, s);
    rig.centreMs = 0.0f;
    auto out = rig.run (impulseAt (2, 64, 0));
    // The main tap reads at the shortest delay, 8 (the sample 7 back, its
    // band-limited read reaching 7 either side), and so does the T4
    // satellite, whose slow motion starts near its low swing (-74 - 9 -
    // 0.04 x 960 x 0.94 samples); T1..T3 start far enough above it to reach
    // no sample before the 19th. The 8.2 kHz one-pole shapes the sum.
    const float a = std::exp (-51522.12f / 48000.0f);
    const float weight = 0.5f + 0.09f;
    std::vector<float> unit (64, 0.0f);
    unit[32] = 1.0f;
    float y = 0.0f;
    for (int i = 0; i < 18; ++i)
    {
        const float read = coresupport::sincRead (unit.data(), 63, 32 - (i - 7), 0.0f);
        y = (1.0f - a) * weight * read + a * y;
        EXPECT_NEAR (out.getSample (0, i), y, 1.0e-5f) << i;
    }
}

TEST (DefaultCoresThiran, SatellitesStayAroundTheMainTapAtDepthZero)
{
    Settings s;
    s.depth = 0.0f;
    CoreRig rig (thiran, s);
    auto out = rig.run (impulseAt (2, 2048, 0));
    for (int ch = 0; ch < 2; ++ch)
    {
        // Unit DC gain: the five weights sum to 1 and the low-pass passes DC.
        double sum = 0.0, outside = 0.0;
        // Main tap at 383; satellites -74 - 9 - 0.04 x 960 ... +63 + 9 + 0.055 x 960
        // around it, each read reaching 8 samples either side.
        const int lo = 383 - 74 - 9 - 39 - 11, hi = 383 + 63 + 9 + 53 + 40;
        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            sum += out.getSample (ch, i);
            if (i < lo || i > hi)
                outside += std::abs (out.getSample (ch, i));
        }
        EXPECT_NEAR (sum, 1.0, 2.0e-3) << ch;   // the slowly moving satellites add a trace of Doppler
        EXPECT_LT (outside, 1.0e-4) << ch;
        EXPECT_EQ (argMaxAbs (out, ch), 383) << ch;
    }
}

TEST (DefaultCoresThiran, MonoBlockUsesTheNegatedOwnLfoAsTheOther)
{
    Settings stereo;
    Settings mono;
    mono.numChannels = 1;
    CoreRig a (thiran, stereo), b (thiran, mono);
    a.leftLfo = b.leftLfo = sineLfo (48000.0, 1.3, 0.4f);
    a.rightLfo = sineLfo (48000.0, 1.3, -0.4f);
    const auto input = specificNoise (1, 6000, 0.5f, 21);
    Buffer stereoIn (2, 6000);
    stereoIn.copyFrom (0, 0, input, 0, 0, 6000);
    stereoIn.copyFrom (1, 0, input, 0, 0, 6000);
    const auto outA = a.run (stereoIn);
    const auto outB = b.run (input);
    EXPECT_EQ (maxChannelDifference (outA, 0, outB, 0), 0.0f);
}

//==============================================================================
// Bucket brigade
TEST (DefaultCoresBBD, StageCountAndPrepareCorner)
{
    struct Row { float stages; int expected; };
    for (const Row& row : { Row { 100.0f, 256 }, Row { 5000.0f, 2048 }, Row { 1024.9f, 1024 }, Row { 255.9f, 256 } })
        EXPECT_EQ (ChorusCoreBBD::clampStages (row.stages), row.expected) << row.stages;

    EXPECT_FLOAT_EQ (ChorusCoreBBD::prepareCorner (1024, 0.1f, 48000.0f), 2560.0f);
    EXPECT_FLOAT_EQ (ChorusCoreBBD::prepareCorner (256, 1.0f, 48000.0f), 500.0f);
    EXPECT_FLOAT_EQ (ChorusCoreBBD::prepareCorner (2048, 0.001f, 48000.0f), 19200.0f);

    // Prepare reads the stage count and longest delay from the tuning.
    coreharness::CoreHarness harness (48000.0, 2, 256);
    harness.set (F::bbdStages, 2048.0f);
    harness.set (F::bbdDelayMaxMs, 50.0f);
    ChorusCoreBBD core;
    core.prepare ({ 48000.0, 256, 2 }, harness.tuning());
    EXPECT_FLOAT_EQ (core.getChannel (0).corner.designed, 10240.0f);
    EXPECT_EQ ((int) core.getChannel (1).buckets.buckets().size(), 2048);
    core.prepare ({ 48000.0, 256, 2 }, TuningView());
    EXPECT_FLOAT_EQ (core.getChannel (0).corner.designed, 2560.0f);
}

TEST (DefaultCoresBBD, ButterworthSectionsGiveAFifthOrderLowPass)
{
    bbdstages::Butterworth5 filter;
    filter.design (1000.0f, 48000.0f);
    std::vector<float> ir;
    for (int i = 0; i < 8192; ++i)
        ir.push_back (filter.processSample (i == 0 ? 1.0f : 0.0f));

    EXPECT_NEAR (juce::Decibels::gainToDecibels (gainAt (ir, 48000.0, 0.0)), 0.0, 0.01);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (gainAt (ir, 48000.0, 100.0)), 0.0, 0.01);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (gainAt (ir, 48000.0, 1000.0)), -3.01, 0.05);
    // 30 dB per octave (the bilinear warp adds a little).
    EXPECT_NEAR (juce::Decibels::gainToDecibels (gainAt (ir, 48000.0, 2000.0)), -30.2, 0.5);
}

TEST (DefaultCoresBBD, ClockFollowsTheDelayAndItsLimits)
{
    struct Row { float delayMs; float clockMaxRatio; float delayMinMs; float expectedClock; int expectedEcho; };
    const Row rows[] {
        { 20.0f, 0.9f, 8.0f, 25600.0f, 960 },          // 1024 / (2 x 20 ms)
        { 16.0f, 0.9f, 8.0f, 32000.0f, 768 },
        { 5.0f, 1.0f, 0.0f, 48000.0f, 512 },           // held at 1024 / 96000 s = 10.7 ms
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.delayMs);
        Settings s;
        s.depth = 0.0f;
        CoreRig rig (bbd, s);
        rig.setDerived (F::bbdCentreScale, 0.0f);
        rig.setDerived (F::bbdCentreBaseMs, row.delayMs);
        rig.setDerived (F::bbdClockMaxRatio, row.clockMaxRatio);
        rig.setDerived (F::bbdDelayMinMs, row.delayMinMs);
        auto out = rig.run (impulseAt (2, 24000 + 2048, 24000));
        EXPECT_NEAR (rig.as<ChorusCoreBBD>().getChannel (0).smoothedClock, row.expectedClock, 5.0f);
        const int echo = argMaxAbs (out, 0, 24000) - 24000;
        EXPECT_GE (echo, row.expectedEcho);
        EXPECT_LE (echo, row.expectedEcho + 10);
    }
}

TEST (DefaultCoresBBD, SlowClockStillGivesACleanDelayedTone)
{
    // 20 ms: a 25.6 kHz clock, below the sample rate, so some samples carry
    // no tick and the output interpolates between the last two reads.
    Settings s;
    s.depth = 0.0f;
    CoreRig rig (bbd, s);
    rig.setDerived (F::bbdCentreScale, 0.0f);
    rig.setDerived (F::bbdCentreBaseMs, 20.0f);
    auto input = makeBuffer (2, 48000, [] (int, int i) { return 0.5f * (float) std::sin (twoPi * 500.0 * i / 48000.0); });
    auto out = rig.run (input);

    // Fit the 500 Hz component over the last half second and look at what is left.
    double c = 0, sn = 0;
    const int start = 24000, end = 48000;
    for (int i = start; i < end; ++i)
    {
        c += out.getSample (0, i) * std::cos (twoPi * 500.0 * i / 48000.0);
        sn += out.getSample (0, i) * std::sin (twoPi * 500.0 * i / 48000.0);
    }
    c *= 2.0 / (end - start);
    sn *= 2.0 / (end - start);
    EXPECT_NEAR (std::sqrt (c * c + sn * sn), 0.5, 0.01);
    double residual = 0.0;
    for (int i = start; i < end; ++i)
    {
        const double fit = c * std::cos (twoPi * 500.0 * i / 48000.0) + sn * std::sin (twoPi * 500.0 * i / 48000.0);
        residual += std::pow (out.getSample (0, i) - fit, 2.0);
    }
    EXPECT_LT (std::sqrt (residual / (end - start)), 0.5 * 0.01);   // below -40 dB
}

TEST (DefaultCoresBBD, ResetDesignsTheFiltersFromTheCurrentSettingsAtTheNextBlock)
{
    CoreRig rig (bbd);
    rig.setDerived (F::bbdFilterCutoffMaxHz, 7000.0f);
    EXPECT_EQ (rig.as<ChorusCoreBBD>().getChannel (0).corner.designed, -1.0f);
    auto out = rig.run (specificNoise (2, 16, 0.1f, 1));
    // Centre 8 ms: 16 ms, 32 kHz clock, x 0.45 = 14.4 kHz, held at the 7 kHz maximum.
    EXPECT_FLOAT_EQ (rig.as<ChorusCoreBBD>().getChannel (0).corner.designed, 7000.0f);
    EXPECT_FLOAT_EQ (rig.as<ChorusCoreBBD>().getChannel (1).corner.target, 7000.0f);
}

TEST (DefaultCoresBBD, NewDelaySmoothingTimeRetimesLaterRampsWithoutAJump)
{
    Settings s;
    s.depth = 0.0f;
    CoreRig rig (bbd, s);
    rig.run (specificNoise (2, 12000, 0.1f, 2));
    const auto& record = rig.as<ChorusCoreBBD>().getChannel (0);
    EXPECT_NEAR (record.delayMs.current, 16.0f, 1.0e-4f);

    rig.setDerived (F::bbdDelaySmoothingMs, 500.0f);
    rig.run (specificNoise (2, 256, 0.1f, 3));
    EXPECT_NEAR (record.delayMs.current, 16.0f, 1.0e-4f);
    EXPECT_EQ (record.delayMs.length, 24000);

    // A new centre now glides over 500 ms: halfway after 250 ms.
    rig.centreMs = 10.0f;   // (10 - 8) x 2 + 16 = 20 ms
    rig.run (specificNoise (2, 12000, 0.1f, 4));
    EXPECT_NEAR (record.delayMs.current, 18.0f, 0.01f);
}

//==============================================================================
// Tape
TEST (DefaultCoresTape, CapacityRingAndFirstBlockStartsAtTheTarget)
{
    CoreRig rig (tape);
    auto& core = rig.as<ChorusCoreTape>();
    EXPECT_EQ (core.getCapacity(), 4816);
    EXPECT_EQ (core.getRingSize(), 8192);
    rig.centreMs = 12.0f;   // ((12 - 8) x 2 + 16) ms = 24 ms = 1152 samples
    rig.run (specificNoise (2, 64, 0.1f, 1));
    EXPECT_FLOAT_EQ (core.getSmoothedBaseDelay(), 1152.0f);
}

TEST (DefaultCoresTape, DampingDecidesWhetherTheSpeedOffsetSurvives)
{
    struct Row { float damping; double minSwing; double maxSwing; };
    // (The drive's half-band filters round a long ramp by a few hundredths
    // of a sample.)
    for (const Row& row : { Row { 0.0f, 0.0, 0.1 }, Row { 1.0f, 100.0, 400.0 } })
    {
        SCOPED_TRACE (row.damping);
        Settings s;
        s.colour = 0.0f;
        s.depth = 0.0f;
        CoreRig rig (tape, s);
        rig.setDerived (F::tapePhaseDampingPerSec, row.damping);
        rig.leftLfo = rig.rightLfo = sineLfo (48000.0, 0.5, 0.25f);
        auto out = rig.run (ramp (2, 3 * 48000));
        const double swing = swingOf (out, 0, 48000, 3 * 48000);
        EXPECT_GE (swing, row.minSwing);
        EXPECT_LE (swing, row.maxSwing);
    }
}

TEST (DefaultCoresTape, SwappedRatioBoundsBehaveAsOrdered)
{
    Settings s;
    s.depth = 1.0f;
    CoreRig a (tape, s), b (tape, s);
    a.setDerived (F::tapeRatioMin, 1.04f);
    a.setDerived (F::tapeRatioMax, 0.96f);
    a.leftLfo = a.rightLfo = b.leftLfo = b.rightLfo = sineLfo (48000.0, 0.8, 0.5f);
    const auto input = specificNoise (2, 24000, 0.5f, 8);
    const auto outA = a.run (input);
    const auto outB = b.run (input);
    EXPECT_EQ (maxChannelDifference (outA, 0, outB, 0), 0.0f);
    EXPECT_EQ (maxChannelDifference (outA, 1, outB, 1), 0.0f);
}

TEST (DefaultCoresTape, WowAndFlutterFollowDepthAndDriftTheChannelsApart)
{
    for (float depth : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (depth);
        Settings s;
        s.depth = depth;
        s.colour = 0.0f;
        CoreRig rig (tape, s);
        auto out = rig.run (ramp (2, 2 * 48000));
        const double swing = swingOf (out, 0, 24000, 2 * 48000);
        const float apart = maxChannelDifference (out, 0, out, 1);
        if (depth == 0.0f)
        {
            EXPECT_LT (swing, 0.1);        // only the engine LFO could move it, and it is 0 (the filters round)
            EXPECT_EQ (apart, 0.0f);
        }
        else
        {
            EXPECT_GT (swing, 5.0);
            EXPECT_GT (apart, 1.0f);       // the second channel's wow and flutter run faster
        }
    }
}

TEST (DefaultCoresTape, ColourDrivesTheTapeAndBlendsInTheTone)
{
    // A step settles at the drive's curve: none at colour 0, tanh at a drive
    // of 1 + 0.35 at colour 1 (the tone filter passes DC). An impulse comes
    // back whole (unit sum) and on time at colour 0, smeared by the tone
    // filter at colour 1.
    struct Row { float colour; double settled; };
    for (const Row& row : { Row { 0.0f, 1.0 }, Row { 1.0f, std::tanh (1.35) / 1.35 } })
    {
        SCOPED_TRACE (row.colour);
        Settings s;
        s.depth = 0.0f;
        s.colour = row.colour;
        CoreRig stepRig (tape, s);
        const auto step = stepRig.run (makeBuffer (2, 4096, [] (int, int) { return 1.0f; }));
        EXPECT_NEAR (step.getSample (0, 4095), row.settled, 1.0e-4);

        CoreRig rig (tape, s);
        auto out = rig.run (impulseAt (2, 4096, 0));
        double sum = 0.0;
        for (int i = 0; i < out.getNumSamples(); ++i)
            sum += out.getSample (0, i);
        if (row.colour == 0.0f)
        {
            EXPECT_NEAR (sum, 1.0, 1.0e-3);
            EXPECT_EQ (argMaxAbs (out, 0, 0, 4096), 768);
        }
        else
        {
            EXPECT_LT (out.getMagnitude (0, 768, 1), 0.9 * sum);
        }
    }
}

TEST (DefaultCoresTape, ToneSmoothingValueIsAFewMillisecondsNotACoefficient)
{
    Settings s;
    s.colour = 1.0f;   // tone corner heads for 16 kHz from 14 kHz
    CoreRig rig (tape, s);
    rig.setDerived (F::tapeToneSmoothingCoeff, 1000.0f);   // 1 s
    rig.run (specificNoise (2, 256, 0.1f, 1));
    // One shared corner stepped once per sample, whatever the channels: 256
    // steps (within the float rounding of the step; 512 steps would be 10 Hz on).
    const double expected = 16000.0 - 2000.0 * std::pow (std::exp (-1.0 / 48000.0), 256.0);
    EXPECT_NEAR (rig.as<ChorusCoreTape>().getSmoothedToneCorner(), expected, 0.2);
}

//==============================================================================
// Phase warp
TEST (DefaultCoresPhaseWarp, DelayFollowsTheWarpedPhaseLaw)
{
    struct Row { float colour; };
    for (const Row& row : { Row { 0.0f }, Row { 1.0f } })
    {
        SCOPED_TRACE (row.colour);
        Settings s;
        s.rate = 3.0f;
        s.colour = row.colour;
        CoreRig rig (phaseWarp, s);
        rig.setDerived (F::purpleWarpDelaySmoothingMs, 0.0f);   // follow the target sample by sample
        rig.centreMs = 30.0f;
        auto out = rig.run (ramp (2, 48000));

        const double u = 0.35 * row.colour, w = 0.18 * row.colour, K = 2.0 + 1.0 * row.colour;
        // The phase runs in single precision, as the core keeps it.
        const auto phases = floatPhases ((float) (3.0 / 48000.0), 48000);
        auto expected = [&] (int i)
        {
            const double theta = twoPi * phases[(size_t) i];
            return 1440.0 + liftInSamples + 960.0 * std::sin (theta + u * std::sin (K * theta + w * std::sin (theta))) - 1.0;
        };
        EXPECT_LT (maxDelayError (out, 0, 4000, 48000, expected), 0.1);
        EXPECT_EQ (maxChannelDifference (out, 0, out, 1), 0.0f);   // every channel carries the same motion
    }
}

TEST (DefaultCoresPhaseWarp, PhaseWrapsOncePerCycleAndStartsAtTheCentre)
{
    Settings s;
    s.rate = 10.0f;
    CoreRig rig (phaseWarp, s);
    auto& core = rig.as<ChorusCorePhaseWarped>();
    Buffer holder (2, 16);
    rig.core->process (rig.context(), juce::dsp::AudioBlock<float> (holder.getArrayOfWritePointers(), 2, 0, 0), 8.0f);
    EXPECT_FLOAT_EQ (core.getCurrentDelay (0), 384.0f + (float) liftInSamples);   // phase 0: the lifted centre, no glide from 0
    EXPECT_EQ (core.getPhase (0), 0.0f);

    rig.run (specificNoise (2, 2400, 0.1f, 1));
    EXPECT_NEAR (core.getPhase (0), 0.5f, 1.0e-3f);
    rig.run (specificNoise (2, 2400, 0.1f, 2));
    EXPECT_TRUE (core.getPhase (0) < 1.0e-3f || core.getPhase (0) > 1.0f - 1.0e-3f);
}

TEST (DefaultCoresPhaseWarp, SmoothingTimeChangesBelowAMicrosecondAreIgnored)
{
    CoreRig rig (phaseWarp);
    auto& core = rig.as<ChorusCorePhaseWarped>();
    EXPECT_EQ (core.getLastSmoothingMs(), -1.0f);
    rig.run (specificNoise (2, 64, 0.1f, 1));
    EXPECT_FLOAT_EQ (core.getLastSmoothingMs(), 20.0f);
    rig.setDerived (F::purpleWarpDelaySmoothingMs, 20.0009f);
    rig.run (specificNoise (2, 64, 0.1f, 2));
    EXPECT_FLOAT_EQ (core.getLastSmoothingMs(), 20.0f);
    rig.setDerived (F::purpleWarpDelaySmoothingMs, 35.0f);
    const float before = core.getCurrentDelay (0);
    rig.run (specificNoise (2, 1, 0.1f, 3));
    EXPECT_FLOAT_EQ (core.getLastSmoothingMs(), 35.0f);
    EXPECT_NEAR (core.getCurrentDelay (0), before, 0.1f);   // re-timed without a jump
}

//==============================================================================
// Orbit
TEST (DefaultCoresOrbit, MixPicksTheTapAndEachTapTurnsAtItsOwnRate)
{
    // Colour 0: tap 1 = sin (K + M) turns at rate + angle rate, tap 2 =
    // sin (K + R) at rate + 1.3 x angle rate.
    struct Row { float mix; };
    for (const Row& row : { Row { 1.0f }, Row { 0.0f } })
    {
        SCOPED_TRACE (row.mix);
        Settings s;
        s.rate = 3.0f;
        s.colour = 0.0f;
        CoreRig rig (orbit, s);
        rig.setDerived (F::purpleOrbitMix1, row.mix);
        rig.setDerived (F::purpleOrbitThetaRateBaseHz, 2.0f);
        rig.setDerived (F::purpleOrbitDelaySmoothingMs, 0.0f);
        rig.centreMs = 30.0f;
        auto out = rig.run (ramp (1, 48000));

        // The phases turn at exactly their rates (sample i is the (i + 1)-th step).
        const double angleHz = row.mix > 0.5f ? 2.0 : 1.3 * 2.0;
        auto expected = [&] (int i)
        {
            const double K = twoPi * std::fmod (3.0 * (i + 1) / 48000.0, 1.0);
            const double M = twoPi * std::fmod (angleHz * (i + 1) / 48000.0, 1.0);
            return 1440.0 + liftInSamples + 960.0 * std::sin (K + M) - 1.0;
        };
        EXPECT_LT (maxDelayError (out, 0, 4000, 48000, expected), 0.2);
    }
}

TEST (DefaultCoresOrbit, StereoChannelsDifferOnlyByTheAngleOffset)
{
    const auto input = makeBuffer (2, 8192, [] (int, int i) { return (float) std::sin (i * 0.05); });
    for (float offset : { 0.0f, 0.25f })
    {
        SCOPED_TRACE (offset);
        CoreRig rig (orbit);
        rig.setDerived (F::purpleOrbitStereoThetaOffset, offset);
        auto out = rig.run (input);
        if (offset == 0.0f)
        {
            EXPECT_EQ (maxChannelDifference (out, 0, out, 1), 0.0f);
        }
        else
        {
            EXPECT_GT (maxChannelDifference (out, 0, out, 1), 0.1f);
        }
    }
}

TEST (DefaultCoresOrbit, SecondAngleRatioBelowATenthActsAsATenth)
{
    CoreRig a (orbit), b (orbit);
    a.setDerived (F::purpleOrbitThetaRate2Ratio, 0.02f);
    b.setDerived (F::purpleOrbitThetaRate2Ratio, 0.1f);
    a.setDerived (F::purpleOrbitThetaRateBaseHz, 3.0f);
    b.setDerived (F::purpleOrbitThetaRateBaseHz, 3.0f);
    const auto input = specificNoise (2, 12000, 0.5f, 6);
    EXPECT_EQ (maxChannelDifference (a.run (input), 0, b.run (input), 0), 0.0f);
}

//==============================================================================
// Linear
TEST (DefaultCoresLinear, ColourScalesTheModulationSpan)
{
    struct Row { float colour; double expectedSwing; };
    for (const Row& row : { Row { 0.0f, 0.6 * 960.0 * 0.25 }, Row { 1.0f, 1.6 * 960.0 * 0.25 } })
    {
        SCOPED_TRACE (row.colour);
        Settings s;
        s.colour = row.colour;
        CoreRig rig (linear, s);
        rig.leftLfo = rig.rightLfo = sineLfo (48000.0, 1.0, 0.25f);
        auto out = rig.run (ramp (2, 2 * 48000));
        EXPECT_NEAR (swingOf (out, 0, 48000, 2 * 48000), row.expectedSwing, 1.0);
    }
}

TEST (DefaultCoresLinear, GlideCoefficientFollowsTheGlideTime)
{
    CoreRig rig (linear);
    auto& core = rig.as<ChorusCoreLinear>();
    EXPECT_EQ (core.getLastGlideMs(), -1.0f);   // reset forces a recomputation
    rig.run (specificNoise (2, 16, 0.1f, 1));
    EXPECT_FLOAT_EQ (core.getLastGlideMs(), 2.5f);
    const float c25 = core.getGlideCoefficient();
    EXPECT_NEAR (c25, 1.0f - std::exp (-1.0f / 120.0f), 1.0e-6f);

    rig.setDerived (F::blackNqDelayGlideMs, 2.5009f);
    rig.run (specificNoise (2, 16, 0.1f, 2));
    EXPECT_EQ (core.getGlideCoefficient(), c25);

    rig.setDerived (F::blackNqDelayGlideMs, 0.0f);
    rig.run (specificNoise (2, 16, 0.1f, 3));
    EXPECT_EQ (core.getGlideCoefficient(), 1.0f);
}

TEST (DefaultCoresLinear, FirstSampleTakesItsDelayAtOnceThenGlides)
{
    Settings s;
    s.depth = 0.0f;
    CoreRig rig (linear, s);
    rig.centreMs = 20.0f;
    rig.run (specificNoise (2, 1, 0.1f, 1));
    EXPECT_FLOAT_EQ (rig.as<ChorusCoreLinear>().getSmoothedDelay (0), 960.0f);
    rig.centreMs = 10.0f;
    rig.run (specificNoise (2, 120, 0.1f, 2));   // 2.5 ms: one time constant
    EXPECT_NEAR (rig.as<ChorusCoreLinear>().getSmoothedDelay (0), 480.0f + 480.0f * std::exp (-1.0f), 1.0f);
}

//==============================================================================
// Linear ensemble
TEST (DefaultCoresEnsemble, SecondTapOffsetIsCountedInSamples)
{
    Settings s;
    s.depth = 0.0f;
    s.colour = 1.0f;   // mix 0.18 + 0.32 = 0.5, offset 0.2 + 2.0 = 2.2 samples
    CoreRig rig (ensemble, s);
    auto out = rig.run (impulseAt (2, 1024, 0));
    // Half the echo at 384 samples, half 2.2 samples later, each a
    // band-limited read of the impulse.
    std::vector<float> unit (64, 0.0f);
    unit[32] = 1.0f;
    const auto echo = [&unit] (int i, double delay)
    {
        int index = 0;
        float fraction = 0.0f;
        coresupport::splitRead (32 + i - 384, (float) (delay - 384.0), 63, index, fraction);
        return coresupport::sincRead (unit.data(), 63, index, fraction);
    };
    for (int i = 370; i < 400; ++i)
        EXPECT_NEAR (out.getSample (0, i), 0.5f * echo (i, 384.0) + 0.5f * echo (i, 386.2), 1.0e-5f) << i;
}

TEST (DefaultCoresEnsemble, ColourBlendsTheSecondTapFromOwnToOtherLfo)
{
    // With the second tap alone (mix base 1), colour 0 must ignore the other
    // channel's LFO and colour 1 must ignore the channel's own.
    struct Row { float colour; bool changeOwn; };
    for (const Row& row : { Row { 0.0f, false }, Row { 1.0f, true } })
    {
        SCOPED_TRACE (row.colour);
        Settings s;
        s.colour = row.colour;
        CoreRig a (ensemble, s), b (ensemble, s);
        for (auto* rig : { &a, &b })
        {
            rig->setDerived (F::blackHqTap2MixBase, 1.0f);
            rig->leftLfo = sineLfo (48000.0, 1.0, 0.3f);
            rig->rightLfo = sineLfo (48000.0, 2.0, 0.3f);
        }
        if (row.changeOwn)
            b.leftLfo = sineLfo (48000.0, 5.0, 0.2f);
        else
            b.rightLfo = sineLfo (48000.0, 5.0, 0.2f);
        const auto input = specificNoise (2, 12000, 0.5f, 9);
        // own + (other - own) x 1 is other only up to rounding.
        EXPECT_LT (maxChannelDifference (a.run (input), 0, b.run (input), 0), 1.0e-3f);
    }
}

TEST (DefaultCoresEnsemble, MonoUsesOneLfoForBothTaps)
{
    Settings mono;
    mono.numChannels = 1;
    CoreRig a (ensemble, mono), b (ensemble);
    a.leftLfo = b.leftLfo = b.rightLfo = sineLfo (48000.0, 1.0, 0.3f);
    const auto input = specificNoise (1, 6000, 0.5f, 10);
    Buffer stereoIn (2, 6000);
    stereoIn.copyFrom (0, 0, input, 0, 0, 6000);
    stereoIn.copyFrom (1, 0, input, 0, 0, 6000);
    EXPECT_EQ (maxChannelDifference (a.run (input), 0, b.run (stereoIn), 0), 0.0f);
}

// One glide for all channels, stepped once per sample: a glide stepped for
// each channel in turn runs ahead on the second and jumps at block edges.
TEST (DefaultCoresEnsemble, ColourGlideStepsOncePerSampleWhateverTheChannels)
{
    for (int channels : { 1, 2 })
    {
        SCOPED_TRACE (channels);
        Settings s;
        s.numChannels = channels;
        s.colour = 0.0f;
        CoreRig rig (ensemble, s);
        rig.run (specificNoise (channels, 64, 0.1f, 1));
        EXPECT_EQ (rig.as<ChorusCoreLinearEnsemble>().getSmoothedColour(), 0.0f);

        // Move the context's colour to 1 at once.
        rig.harness.setControls (s.rate, s.depth, 1.0f);
        rig.run (specificNoise (channels, 100, 0.1f, 2));
        // Three one-poles of 5/3 ms each, one step a sample.
        const double k = 1.0 - std::exp (-1.0 / (48000.0 * 0.005 / 3.0));
        double poles[3] = { 0.0, 0.0, 0.0 };
        for (int i = 0; i < 100; ++i)
            for (int p = 0; p < 3; ++p)
                poles[p] += ((p == 0 ? 1.0 : poles[p - 1]) - poles[p]) * k;
        const double expected = poles[2];
        EXPECT_NEAR (rig.as<ChorusCoreLinearEnsemble>().getSmoothedColour(), expected, 1.0e-4);
    }
}
