// Behaviour every default-engine core shares: delay limits, where the echo
// of an impulse sits, how far and how fast the delay swings, determinism
// after reset, clean silence, robustness against absurd tuning, and an
// audio thread free of allocations and locks.

#include "CoreRig.h"
#include "DSP/Cores/BandLimitedRead.h"
#include "DSP/Cores/CoreSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

using namespace corerig;

namespace
{
/** How far the phase-warp and orbit sweeps are lifted off their centre, in samples at 48 kHz. */
constexpr int sweepLiftSamples = (int) (48.0f * coresupport::sweepLiftMs);
} // namespace

namespace
{
Buffer noiseBuffer (int numChannels, int numSamples, float amplitude, uint32_t seed)
{
    std::mt19937 gen (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    return makeBuffer (numChannels, numSamples, [&] (int, int) { return dist (gen); });
}

bool allFiniteAndBounded (const Buffer& b, float bound)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const float v = b.getSample (ch, i);
            if (! std::isfinite (v) || std::abs (v) > bound)
                return false;
        }
    return true;
}

float maxDifference (const Buffer& a, const Buffer& b)
{
    float worst = 0.0f;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return worst;
}

/** Instantaneous delay of a ramp through the core: i - y[i]. */
std::vector<double> delayTrack (const Buffer& out, int ch, int start, int end)
{
    std::vector<double> d;
    for (int i = start; i < end; ++i)
        d.push_back ((double) i - (double) out.getSample (ch, i));
    return d;
}

struct Swing
{
    double amplitude = 0, mean = 0, frequency = 0;
};

/** Half the peak-to-peak swing, the mean, and the frequency from the first
    and last interpolated mean crossings. */
Swing measureSwing (const std::vector<double>& d, double sampleRate)
{
    Swing s;
    const auto [lo, hi] = std::minmax_element (d.begin(), d.end());
    s.amplitude = (*hi - *lo) / 2.0;
    s.mean = (*hi + *lo) / 2.0;
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = 1; i < d.size(); ++i)
    {
        const double a = d[i - 1] - s.mean, b = d[i] - s.mean;
        if ((a < 0 && b >= 0) || (a >= 0 && b < 0))
        {
            const double t = (double) (i - 1) + a / (a - b);
            if (first < 0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings > 1 && last > first)
        s.frequency = (crossings - 1) / 2.0 / ((last - first) / sampleRate);
    return s;
}

/** The multi-tap core's echo of an impulse at its peak, depth 0 and an 8 ms
    centre: the main tap (weight 0.5) reads the impulse band-limited, its
    samples before the peak already in the one-pole low-pass. */
float thiranEchoPeak()
{
    std::vector<float> unit (64, 0.0f);
    unit[32] = 1.0f;
    const float a = std::exp (-51522.12f / 48000.0f);
    float y = 0.0f;
    for (int k = -7; k <= 0; ++k)
        y = (1.0f - a) * 0.5f * coresupport::sincRead (unit.data(), 63, 32 - k, 0.0f) + a * y;
    return y;
}
} // namespace

//==============================================================================
TEST (DefaultCoresCommon, DelayLimitsAndGainPerSampleRate)
{
    struct Row { int id; float minDelay; float max48; float max441; };
    const Row rows[] {
        { thiran, 8.0f, 5276.0f, 4847.0f },   // the band-limited read reaches 8 samples
        { bbd, 1.0f, 5283.0f, 4854.0f },
        { tape, 4.0f, 4812.0f, 4422.0f },     // 100 ms + 16, not 110 ms + 4
        { phaseWarp, 2.0f, 5282.0f, 4853.0f },
        { orbit, 2.0f, 5282.0f, 4853.0f },
        { linear, 1.0f, 5283.0f, 4854.0f },
        { ensemble, 8.0f, 5276.0f, 4847.0f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (coreName (row.id));
        Settings s;
        CoreRig r48 (row.id, s);
        s.sampleRate = 44100.0;
        CoreRig r441 (row.id, s);
        EXPECT_FLOAT_EQ (r48.core->getMinDelaySamples(), row.minDelay);
        EXPECT_FLOAT_EQ (r48.core->getMaxDelaySamples(), row.max48);
        EXPECT_FLOAT_EQ (r441.core->getMaxDelaySamples(), row.max441);
        EXPECT_FLOAT_EQ (r48.core->getOutputGain(), 1.0f);
    }
}

//==============================================================================
// With depth 0 (LFO buffers at zero) and an 8 ms centre (384 samples), where
// the echo of an impulse sits. Ring cores write before they read, so a delay
// of d gives an echo d - 1 samples later; the JUCE-line and tape cores give d.
TEST (DefaultCoresCommon, ImpulseEchoSitsAtTheCentreDelayAtDepthZero)
{
    struct Row
    {
        int id;
        int channel;
        int settle;          // samples of silence before the impulse
        int expectedPeak;    // samples after the impulse
        int tolerance;
        float expectedValue; // < 0: not checked
    };
    const Row rows[] {
        { thiran, 0, 0, 383, 0, thiranEchoPeak() },
        { bbd, 0, 12000, 768, 10, -1.0f },       // 16 ms = (8 - 8) x 2 + 16, plus the two filters
        { tape, 0, 0, 768, 0, -1.0f },           // (8 - 8) x 2 + 16 ms, its drive's filters spreading it
        { phaseWarp, 0, 0, 383 + sweepLiftSamples, 1, -1.0f },
        { orbit, 0, 0, 383 + sweepLiftSamples, 1, -1.0f },
        { orbit, 1, 0, 383 + sweepLiftSamples + 960, 2, -1.0f }, // channel 1's angles start a quarter turn on: +20 ms
        { linear, 0, 0, 384, 0, 1.0f },
        { linear, 1, 0, 384, 0, 1.0f },
        { ensemble, 0, 0, 384, 0, -1.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::string (coreName (row.id)) + " channel " + std::to_string (row.channel));
        Settings s;
        s.depth = 0.0f;
        s.colour = 0.0f;
        s.rate = 0.01f;
        CoreRig rig (row.id, s);
        const int total = row.settle + 4096;
        auto out = rig.run (impulseAt (2, total, row.settle));
        const int peak = argMaxAbs (out, row.channel, row.settle, total) - row.settle;
        EXPECT_NEAR (peak, row.expectedPeak, row.tolerance);
        if (row.expectedValue >= 0.0f)
        {
            EXPECT_NEAR (out.getSample (row.channel, row.settle + row.expectedPeak), row.expectedValue, 1.0e-5f);
        }
        // Nothing comes out before the shortest tap.
        EXPECT_LT (std::abs (out.getSample (row.channel, row.settle)), 1.0e-6f);
    }
}

//==============================================================================
// A ramp through the core gives its instantaneous delay; a 1 Hz LFO of
// amplitude 0.25 (depth 0.5) must swing it by the core's span at 1 Hz.
TEST (DefaultCoresCommon, LfoDrivenCoresSwingTheirSpanAtTheLfoRate)
{
    struct Row { int id; double expectedAmplitude; double tolerance; };
    const Row rows[] {
        { thiran, 240.0, 6.0 },                               // 20 ms x 0.25
        { linear, 264.0, 4.0 },                               // (1 x 0.5 + 0.6) x 20 ms x 0.25
        { ensemble, 0.66 * 240.0 + 0.34 * 216.0, 5.0 },        // taps mixed 0.66 / 0.34 at colour 0.5
        { bbd, 144.0, 6.0 },                                  // 12 ms x 0.25
    };
    const double sr = 48000.0;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (coreName (row.id));
        CoreRig rig (row.id);
        rig.leftLfo = rig.rightLfo = sineLfo (sr, 1.0, 0.25f);
        auto out = rig.run (ramp (2, 3 * 48000));
        const auto swing = measureSwing (delayTrack (out, 0, 48000, 3 * 48000), sr);
        EXPECT_NEAR (swing.amplitude, row.expectedAmplitude, row.tolerance);
        EXPECT_NEAR (swing.frequency, 1.0, 0.01);
    }
}

// The phase-warp and orbit cores swing by their own phase at the engine's
// rate, by the full 20 ms span whatever the depth, around their lifted centre.
TEST (DefaultCoresCommon, OwnPhaseCoresSwingAtTheEngineRateIndependentlyOfDepth)
{
    const double sr = 48000.0;
    for (int id : { phaseWarp, orbit })
        for (float depth : { 0.0f, 1.0f })
        {
            SCOPED_TRACE (std::string (coreName (id)) + " depth " + std::to_string (depth));
            Settings s;
            s.rate = 4.0f;
            s.colour = 0.0f;
            s.depth = depth;
            CoreRig rig (id, s);
            rig.leftLfo = rig.rightLfo = sineLfo (sr, 1.0, 0.5f * depth);
            rig.centreMs = 30.0f;
            auto out = rig.run (ramp (2, 2 * 48000));
            const auto swing = measureSwing (delayTrack (out, 0, 24000, 2 * 48000), sr);
            // Orbit: both taps turn by their angles too (0.01 and 0.013 Hz).
            EXPECT_NEAR (swing.frequency, id == orbit ? 4.01 : 4.0, 0.02);
            // The 20 ms delay smoother acts as a one-pole at this rate.
            const double lag = juce::MathConstants<double>::twoPi * 4.0 * 0.02;
            EXPECT_NEAR (swing.amplitude, 960.0 / std::sqrt (1.0 + lag * lag), 6.0);
            EXPECT_NEAR (swing.mean, 30.0 * 48.0 + sweepLiftSamples - 1.0, 6.0);
        }
}

// At the shortest centre the centre law gives (8 ms, Depth 0) their sweep
// still swings in full and stays 1 ms or more off the shortest delay: a
// sweep held at its floor stops the voice moving and plays the wet in step
// with the dry.
TEST (DefaultCoresCommon, OwnPhaseSweepsStayOffTheShortestDelay)
{
    const double sr = 48000.0;
    for (int id : { phaseWarp, orbit })
    {
        SCOPED_TRACE (coreName (id));
        Settings s;
        s.rate = 4.0f;
        s.colour = 0.0f;
        s.depth = 0.0f;
        CoreRig rig (id, s);
        rig.setDerived (id == orbit ? EngineInternals::purpleOrbitDelaySmoothingMs : EngineInternals::purpleWarpDelaySmoothingMs, 0.0f);
        rig.centreMs = 8.0f;
        auto out = rig.run (ramp (2, 2 * 48000));
        const auto track = delayTrack (out, 0, 24000, 2 * 48000);
        EXPECT_GT (*std::min_element (track.begin(), track.end()), 48.0 - 1.5); // 1 ms, within the read's rounding
        EXPECT_NEAR (measureSwing (track, sr).amplitude, 960.0, 6.0);
    }
}

//==============================================================================
TEST (DefaultCoresCommon, ResetRestoresIdenticalOutput)
{
    for (int id : defaultCoreIds)
    {
        SCOPED_TRACE (coreName (id));
        CoreRig rig (id);
        rig.leftLfo = sineLfo (48000.0, 0.7, 0.3f);
        rig.rightLfo = sineLfo (48000.0, 0.7, 0.3f, 1.3);
        const auto input = noiseBuffer (2, 9000, 0.8f, 7);

        const auto first = rig.run (input);
        rig.resetCore();
        rig.resetCore();
        const auto second = rig.run (input);

        bool identical = true;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                identical = identical && first.getSample (ch, i) == second.getSample (ch, i);
        EXPECT_TRUE (identical);
    }
}

TEST (DefaultCoresCommon, SilenceAfterNoiseStaysFiniteWithoutDenormals)
{
    for (int id : defaultCoreIds)
    {
        SCOPED_TRACE (coreName (id));
        CoreRig rig (id);
        rig.leftLfo = rig.rightLfo = sineLfo (48000.0, 0.5, 0.25f);
        auto buffer = noiseBuffer (2, 2048, 1.0f, 3);
        {
            juce::ScopedNoDenormals noDenormals;    // as the engine runs its cores
            rig.process (buffer);
            Buffer quiet (2, 48000);
            quiet.clear();
            rig.process (quiet);

            bool clean = true;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < quiet.getNumSamples(); ++i)
                {
                    const float v = quiet.getSample (ch, i);
                    clean = clean && std::isfinite (v) && std::fpclassify (v) != FP_SUBNORMAL;
                }
            EXPECT_TRUE (clean);
            // One second after the burst every core has gone quiet.
            EXPECT_LT (quiet.getMagnitude (40000, 8000), 1.0e-6f);
        }
    }
}

//==============================================================================
namespace
{
std::vector<int> fieldsReadBy (int id)
{
    using F = EngineInternals;
    switch (id)
    {
        case bbd: return { F::bbdDelaySmoothingMs, F::bbdDelayMinMs, F::bbdDelayMaxMs, F::bbdCentreBaseMs, F::bbdCentreScale,
                           F::bbdDepthMs, F::bbdClockSmoothingMs, F::bbdFilterCutoffMinHz, F::bbdFilterCutoffMaxHz,
                           F::bbdFilterCutoffScale, F::bbdClockMinHz, F::bbdClockMaxRatio, F::bbdStages, F::bbdFilterMaxRatio };
        case tape: return { F::tapeDelaySmoothingMs, F::tapeCentreBaseMs, F::tapeCentreScale, F::tapeToneMaxHz, F::tapeToneMinHz,
                            F::tapeToneSmoothingCoeff, F::tapeDriveScale, F::tapeLfoRatioScale, F::tapeLfoModSmoothingCoeff,
                            F::tapeRatioSmoothingCoeff, F::tapePhaseDampingPerSec, F::tapeWowFreqBase, F::tapeWowFreqSpread,
                            F::tapeFlutterFreqBase, F::tapeFlutterFreqSpread, F::tapeWowDepthBase, F::tapeWowDepthSpread,
                            F::tapeFlutterDepthBase, F::tapeFlutterDepthSpread, F::tapeRatioMin, F::tapeRatioMax, F::tapeHermiteTension };
        case phaseWarp: return { F::purpleWarpA, F::purpleWarpB, F::purpleWarpKBase, F::purpleWarpKScale, F::purpleWarpDelaySmoothingMs };
        case orbit: return { F::purpleOrbitEccentricity, F::purpleOrbitThetaRateBaseHz, F::purpleOrbitThetaRateScaleHz,
                             F::purpleOrbitThetaRate2Ratio, F::purpleOrbitEccentricity2Ratio, F::purpleOrbitMix1,
                             F::purpleOrbitStereoThetaOffset, F::purpleOrbitDelaySmoothingMs };
        case linear: return { F::blackNqDepthBase, F::blackNqDepthScale, F::blackNqDelayGlideMs };
        case ensemble: return { F::blackHqTap2MixBase, F::blackHqTap2MixScale, F::blackHqSecondTapDepthBase, F::blackHqSecondTapDepthScale,
                                F::blackHqSecondTapDelayOffsetBase, F::blackHqSecondTapDelayOffsetScale };
        default: return {};
    }
}

const float extremeValues[] {
    std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), 0.0f, 1.0e-30f, -1.0f, 1.0e9f,
    std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()
};
} // namespace

// Each tuning value a core reads, set to absurd numbers on the audio
// thread's copy: full-scale noise must come out finite and bounded, and the
// call must return (no unbounded wrap or tick loop).
TEST (DefaultCoresCommon, AbsurdDerivedTuningKeepsOutputFiniteAndBounded)
{
    for (int id : defaultCoreIds)
        for (int field : fieldsReadBy (id))
            for (float value : extremeValues)
            {
                SCOPED_TRACE (std::string (coreName (id)) + " field " + std::to_string (field) + " = " + std::to_string (value));
                Settings s;
                s.colour = 1.0f;
                s.depth = 1.0f;
                s.rate = 10.0f;
                CoreRig rig (id, s);
                rig.leftLfo = sineLfo (48000.0, 7.0, 0.5f);
                rig.rightLfo = sineLfo (48000.0, 7.0, -0.5f);
                rig.setDerived (field, value);
                auto out = rig.run (noiseBuffer (2, 1536, 1.0f, (uint32_t) field));
                EXPECT_TRUE (allFiniteAndBounded (out, 8.0f));
            }
}

TEST (DefaultCoresCommon, AbsurdCentreArgumentsAndLiveInternalsStaySafe)
{
    for (int id : defaultCoreIds)
    {
        for (float centre : { 0.0f, -1.0e6f, 1.0e6f, 1.0e30f, -1.0e30f })
        {
            SCOPED_TRACE (std::string (coreName (id)) + " centre " + std::to_string (centre));
            CoreRig rig (id);
            rig.leftLfo = rig.rightLfo = sineLfo (48000.0, 3.0, 0.5f);
            rig.centreMs = centre;
            EXPECT_TRUE (allFiniteAndBounded (rig.run (noiseBuffer (2, 1024, 1.0f, 11)), 8.0f));
        }

        // The live record as a faulty writer could leave it, derived and
        // applied the usual way, with the core prepared against it.
        for (float value : extremeValues)
        {
            SCOPED_TRACE (std::string (coreName (id)) + " live value " + std::to_string (value));
            CoreRig rig (id);
            for (int field : fieldsReadBy (id))
                rig.setTuning (field, value);
            rig.prepareCore();
            rig.leftLfo = rig.rightLfo = sineLfo (48000.0, 3.0, 0.5f);
            EXPECT_TRUE (allFiniteAndBounded (rig.run (noiseBuffer (2, 1024, 1.0f, 13)), 8.0f));
        }
    }
}

//==============================================================================
TEST (DefaultCoresCommon, ProcessNeitherAllocatesNorLocks)
{
    for (int id : defaultCoreIds)
        for (int numChannels : { 1, 2 })
        {
            SCOPED_TRACE (std::string (coreName (id)) + " channels " + std::to_string (numChannels));
            Settings s;
            s.numChannels = numChannels;
            CoreRig rig (id, s);
            rig.leftLfo = rig.rightLfo = sineLfo (48000.0, 2.0, 0.4f);
            auto buffer = noiseBuffer (numChannels, 4096, 0.5f, 5);
            const std::vector<int> fields = fieldsReadBy (id);

            long allocations = 0, locks = 0;
            for (int pass = 0; pass < 3; ++pass)
            {
                // Change every tuning value between passes so re-timing and
                // filter redesign paths run too.
                if (pass > 0)
                    for (int field : fields)
                        rig.setDerived (field, EngineInternals::getDefault (field) * (pass == 1 ? 1.5f : 0.5f));
                if (pass == 2)
                    rig.resetCore();
                rig.writeLfo (256);
                testsupport::AudioThreadGuard guard;
                for (int start = 0; start < buffer.getNumSamples(); start += 256)
                {
                    juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), (size_t) numChannels, (size_t) start, 256);
                    rig.core->process (rig.context(), block, 9.0f);
                }
                allocations += guard.allocations();
                locks += guard.locks();
            }
            EXPECT_EQ (allocations, 0);
            EXPECT_EQ (locks, 0);
        }
}

TEST (DefaultCoresCommon, EmptyBlocksChangeNothing)
{
    for (int id : defaultCoreIds)
    {
        SCOPED_TRACE (coreName (id));
        CoreRig a (id), b (id);
        a.leftLfo = a.rightLfo = b.leftLfo = b.rightLfo = sineLfo (48000.0, 1.0, 0.3f);
        const auto input = noiseBuffer (2, 2048, 0.5f, 17);
        Buffer holder (2, 16);
        a.core->process (a.context(), juce::dsp::AudioBlock<float> (holder.getArrayOfWritePointers(), 2, 0, 0), a.centreMs);
        const auto outA = a.run (input);
        const auto outB = b.run (input);
        EXPECT_EQ (maxDifference (outA, outB), 0.0f);
    }
}
