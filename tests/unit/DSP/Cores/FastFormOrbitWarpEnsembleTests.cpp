// The phase-warp, orbit and ensemble cores run in vectorised passes with a
// polynomial sine and cosine, a product-based glide and (ensemble) one ring
// for both taps. Each is rendered here next to a plain per-sample form of the
// same law written with the library sine and cosine, juce::SmoothedValue and
// two juce::dsp::DelayLine taps, and the two renders must agree to a small
// fraction of the signal. The glides' planned runs are held to their
// step-by-step form, bit for bit.

#include "CoreRig.h"
#include "DSP/Cores/BandLimitedRead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace corerig;
using F = EngineInternals;
using coresupport::tuning;

namespace
{
constexpr float twoPiFloat = juce::MathConstants<float>::twoPi;

//==============================================================================
/** The phase-warp law one sample at a time with library sines. */
class ExactPhaseWarp final : public ChorusCore
{
public:
    void prepare (const juce::dsp::ProcessSpec& newSpec, const TuningView& view) override
    {
        spec = newSpec;
        capacity = computeChorusCoreCapacity (spec.sampleRate);
        rings.prepare ((size_t) spec.numChannels, coresupport::ringSizeFor (capacity + 4));
        states.assign ((size_t) spec.numChannels, State {});
        smoothers.assign ((size_t) spec.numChannels, juce::SmoothedValue<float> {});
        lastSmoothingMs = coresupport::preparedSmoothingMs (view, F::purpleWarpDelaySmoothingMs);
        coresupport::startSmoothers (lastSmoothingMs, spec.sampleRate, smoothers);
    }

    void reset() override
    {
        rings.clear();
        std::fill (states.begin(), states.end(), State {});
        coresupport::zeroSmoothers (smoothers);
        lastSmoothingMs = -1.0f;
    }

    void process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs) override
    {
        const int n = (int) block.getNumSamples();
        const int numChannels = std::min ((int) block.getNumChannels(), (int) rings.rings.size());
        const coresupport::DelayLaw delayAt (context, *this, spec.sampleRate, n, centreDelayMs);

        const float c = juce::jlimit (0.0f, 1.0f, context.currentColour);
        const float u = std::max (tuning (context, F::purpleWarpA), 0.0f) * c;
        const float w = std::max (tuning (context, F::purpleWarpB), 0.0f) * c;
        const float K = std::max (tuning (context, F::purpleWarpKBase) + tuning (context, F::purpleWarpKScale) * c, 0.1f);
        const float smoothingMs = std::max (tuning (context, F::purpleWarpDelaySmoothingMs), 0.0f);
        const float increment = (float) (context.rate / spec.sampleRate);
        coresupport::retimeOnChange (smoothingMs, lastSmoothingMs, spec.sampleRate, smoothers);

        auto warp = [u, w, K] (float phase)
        {
            const float theta = twoPiFloat * phase;
            return std::sin (theta + u * std::sin (K * theta + w * std::sin (theta)));
        };

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& state = states[(size_t) ch];
            auto& smoother = smoothers[(size_t) ch];
            float* ring = rings.rings[(size_t) ch].data();
            int& wp = rings.writePositions[(size_t) ch];
            float* samples = block.getChannelPointer ((size_t) ch);
            if (! state.initialised)
            {
                smoother.setCurrentAndTargetValue (delayAt (0, warp (state.phase)));
                state.initialised = true;
            }
            for (int i = 0; i < n; ++i)
            {
                ring[wp] = samples[i];
                wp = (wp + 1) & rings.mask;
                state.phase = dspmath::wrapPhase (state.phase + increment, 1.0f);
                const float d = coresupport::stepTowards (smoother, delayAt (i, warp (state.phase)));
                samples[i] = coresupport::catmullRom (ring, rings.mask, dspmath::wrapRingPosition ((float) wp - d, (float) rings.size));
            }
        }
    }

    float getMinDelaySamples() const override { return 2.0f; }
    float getMaxDelaySamples() const override { return (float) capacity - 2.0f; }

private:
    struct State { float phase = 0.0f; bool initialised = false; };
    coresupport::Rings rings;
    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };
    int capacity = 0;
    std::vector<State> states;
    std::vector<juce::SmoothedValue<float>> smoothers;
    float lastSmoothingMs = -1.0f;
};

//==============================================================================
/** The orbit law one sample at a time with library sines and cosines. */
class ExactOrbit final : public ChorusCore
{
public:
    void prepare (const juce::dsp::ProcessSpec& newSpec, const TuningView& view) override
    {
        spec = newSpec;
        capacity = computeChorusCoreCapacity (spec.sampleRate);
        rings.prepare ((size_t) spec.numChannels, coresupport::ringSizeFor (capacity + 4));
        states.assign ((size_t) spec.numChannels, State {});
        first.assign ((size_t) spec.numChannels, juce::SmoothedValue<float> {});
        second.assign ((size_t) spec.numChannels, juce::SmoothedValue<float> {});
        lastSmoothingMs = coresupport::preparedSmoothingMs (view, F::purpleOrbitDelaySmoothingMs);
        coresupport::startSmoothers (lastSmoothingMs, spec.sampleRate, first, second);
    }

    void reset() override
    {
        rings.clear();
        std::fill (states.begin(), states.end(), State {});
        coresupport::zeroSmoothers (first, second);
        lastSmoothingMs = -1.0f;
    }

    void process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs) override
    {
        const int n = (int) block.getNumSamples();
        const int numChannels = std::min ((int) block.getNumChannels(), (int) rings.rings.size());
        const coresupport::DelayLaw delayAt (context, *this, spec.sampleRate, n, centreDelayMs);

        const float c = juce::jlimit (0.0f, 1.0f, context.currentColour);
        const float angleRate = std::max (tuning (context, F::purpleOrbitThetaRateScaleHz), 0.0f) * c
                                + std::max (tuning (context, F::purpleOrbitThetaRateBaseHz), 0.0f);
        const double orbitIncrement = (double) context.rate / spec.sampleRate;
        const double firstIncrement = (double) angleRate / spec.sampleRate;
        const double secondIncrement = (double) std::max (tuning (context, F::purpleOrbitThetaRate2Ratio), 0.1f)
                                       * (double) angleRate / spec.sampleRate;
        const float e1 = std::max (tuning (context, F::purpleOrbitEccentricity), 0.0f) * c;
        const float e2 = std::max (tuning (context, F::purpleOrbitEccentricity2Ratio), 0.0f) * e1;
        const float mix = juce::jlimit (0.0f, 1.0f, tuning (context, F::purpleOrbitMix1));
        const float smoothingMs = std::max (tuning (context, F::purpleOrbitDelaySmoothingMs), 0.0f);
        const float stereoOffset = tuning (context, F::purpleOrbitStereoThetaOffset);
        coresupport::retimeOnChange (smoothingMs, lastSmoothingMs, spec.sampleRate, first, second);

        auto tapDelays = [&] (const State& s, float offset, int i, float& d1, float& d2)
        {
            const float K = twoPiFloat * (float) s.orbit, M = twoPiFloat * ((float) s.angle1 + offset),
                        R = twoPiFloat * ((float) s.angle2 + offset);
            const float sinK = std::sin (K), cosK = std::cos (K);
            d1 = delayAt (i, sinK * std::cos (M) + (1.0f - e1) * cosK * std::sin (M));
            d2 = delayAt (i, sinK * std::cos (R) + (1.0f - e2) * cosK * std::sin (R));
        };

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& s = states[(size_t) ch];
            float* ring = rings.rings[(size_t) ch].data();
            int& wp = rings.writePositions[(size_t) ch];
            float* samples = block.getChannelPointer ((size_t) ch);
            const float offset = ch == 1 ? stereoOffset : 0.0f;
            if (! s.initialised)
            {
                float d1 = 0.0f, d2 = 0.0f;
                tapDelays (s, offset, 0, d1, d2);
                first[(size_t) ch].setCurrentAndTargetValue (d1);
                second[(size_t) ch].setCurrentAndTargetValue (d2);
                s.initialised = true;
            }
            auto read = [&] (float d)
            {
                return coresupport::catmullRom (ring, rings.mask, dspmath::wrapRingPosition ((float) wp - d, (float) rings.size));
            };
            for (int i = 0; i < n; ++i)
            {
                ring[wp] = samples[i];
                wp = (wp + 1) & rings.mask;
                s.orbit = dspmath::wrapPhase (s.orbit + orbitIncrement, 1.0);
                s.angle1 = dspmath::wrapPhase (s.angle1 + firstIncrement, 1.0);
                s.angle2 = dspmath::wrapPhase (s.angle2 + secondIncrement, 1.0);
                float t1 = 0.0f, t2 = 0.0f;
                tapDelays (s, offset, i, t1, t2);
                const float d1 = coresupport::stepTowards (first[(size_t) ch], t1);
                const float d2 = coresupport::stepTowards (second[(size_t) ch], t2);
                samples[i] = read (d1) * mix + read (d2) * (1.0f - mix);
            }
        }
    }

    float getMinDelaySamples() const override { return 2.0f; }
    float getMaxDelaySamples() const override { return (float) capacity - 2.0f; }

private:
    struct State { double orbit = 0.0, angle1 = 0.0, angle2 = 0.0; bool initialised = false; };
    coresupport::Rings rings;
    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };
    int capacity = 0;
    std::vector<State> states;
    std::vector<juce::SmoothedValue<float>> first, second;
    float lastSmoothingMs = -1.0f;
};

//==============================================================================
/** The ensemble law one sample at a time: write, then two band-limited reads. */
class ExactEnsemble final : public ChorusCore
{
public:
    void prepare (const juce::dsp::ProcessSpec& newSpec, const TuningView&) override
    {
        spec = newSpec;
        capacity = computeChorusCoreCapacity (spec.sampleRate);
        const int size = coresupport::ringSizeFor (capacity + 16);
        rings.assign (spec.numChannels, std::vector<float> ((size_t) size, 0.0f));
        writes.assign (spec.numChannels, 0);
        // Three poles of 5/3 ms in a row: 5 ms of lag, with a glide whose
        // speed starts and stops smoothly.
        colourCoeff = 1.0f - (float) std::exp (-1.0 / (spec.sampleRate * (0.005 / 3.0)));
        reset();
    }

    void reset() override
    {
        for (auto& ring : rings)
            std::fill (ring.begin(), ring.end(), 0.0f);
        std::fill (writes.begin(), writes.end(), 0);
        approachingColour = nearingColour = smoothedColour = 0.0f;
        colourInitialised = false;
    }

    void process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs) override
    {
        const int n = (int) block.getNumSamples();
        const int numChannels = std::min ((int) block.getNumChannels(), (int) spec.numChannels);
        const float minDelay = getMinDelaySamples(), maxDelay = getMaxDelaySamples();
        const float span = (float) (spec.sampleRate * 20.0 / 1000.0);
        const float* centreBuffer = context.centreBuffer (n);
        const float c = juce::jlimit (0.0f, 1.0f, context.currentColour);
        const float sr = (float) spec.sampleRate;
        const float mixBase = tuning (context, F::blackHqTap2MixBase), mixScale = tuning (context, F::blackHqTap2MixScale);
        const float depthBase = tuning (context, F::blackHqSecondTapDepthBase), depthScale = tuning (context, F::blackHqSecondTapDepthScale);
        const float offsetBase = tuning (context, F::blackHqSecondTapDelayOffsetBase);
        const float offsetScale = tuning (context, F::blackHqSecondTapDelayOffsetScale);
        if (! colourInitialised)
        {
            approachingColour = nearingColour = smoothedColour = c;
            colourInitialised = true;
        }
        const float* left = context.lfoLeft;
        const float* right = block.getNumChannels() < 2 ? left : context.lfoRight;

        // One glide for every channel, stepped once per sample towards that
        // sample's colour where the engine gives one.
        const float* colour = context.colourBuffer (n);
        const float startU = approachingColour, startV = nearingColour, start = smoothedColour;
        float u = startU, v = startV, t = start;
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const float* own = ch == 0 ? left : right;
            const float* other = ch == 0 ? right : left;
            float* samples = block.getChannelPointer ((size_t) ch);
            u = startU;
            v = startV;
            t = start;
            for (int i = 0; i < n; ++i)
            {
                u += ((colour != nullptr ? juce::jlimit (0.0f, 1.0f, colour[i]) : c) - u) * colourCoeff;
                v += (u - v) * colourCoeff;
                t += (v - t) * colourCoeff;
                const float E = coresupport::msToSamples (sr, coresupport::centreAt (centreBuffer, i, centreDelayMs));
                const float m2 = juce::jlimit (0.0f, 1.0f, t * mixScale + mixBase);
                auto& ring = rings[(size_t) ch];
                const int mask = (int) ring.size() - 1;
                int& w = writes[(size_t) ch];
                ring[(size_t) w] = samples[i];
                const auto read = [&] (float d)
                {
                    int index = 0;
                    float fraction = 0.0f;
                    coresupport::splitRead (w, d, mask, index, fraction);
                    return coresupport::sincRead (ring.data(), mask, index, fraction);
                };
                const float dA = dspmath::limit (own[i] * span + E, minDelay, maxDelay);
                const float A = read (dA);
                const float dB = dspmath::limit (std::max (t * depthScale + depthBase, 0.0f) * span * (own[i] + (other[i] - own[i]) * t)
                                                     + E + std::max (t * offsetScale + offsetBase, 0.0f),
                                                 minDelay, maxDelay);
                const float B = read (dB);
                w = (w + 1) & mask;
                samples[i] = B * m2 + (1.0f - m2) * A;
            }
        }
        approachingColour = u;
        nearingColour = v;
        smoothedColour = t;
    }

    float getMinDelaySamples() const override { return 8.0f; }
    float getMaxDelaySamples() const override { return (float) capacity - 8.0f; }

private:
    std::vector<std::vector<float>> rings;
    std::vector<int> writes;
    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };
    int capacity = 0;
    float approachingColour = 0.0f, nearingColour = 0.0f, smoothedColour = 0.0f, colourCoeff = 0.0f;
    bool colourInitialised = false;
};

std::unique_ptr<ChorusCore> exactFormOf (int core)
{
    switch (core)
    {
        case phaseWarp: return std::make_unique<ExactPhaseWarp>();
        case orbit: return std::make_unique<ExactOrbit>();
        default: return std::make_unique<ExactEnsemble>();
    }
}

int smoothingField (int core)
{
    return core == phaseWarp ? F::purpleWarpDelaySmoothingMs : F::purpleOrbitDelaySmoothingMs;
}
} // namespace

//==============================================================================
// Three seconds of a two-tone signal (peak 0.5, faded in so the ring holds no
// step) through each core and its exact form, with the colour and (warp,
// orbit) the smoothing time moved halfway through. Bound: every output sample
// within 1e-4 of the exact form's peak. For this signal (steepest slope 0.044
// per sample) that is about 1e-3 samples of delay, twice the float spacing of
// a read position near the top of the 8192-sample ring, so a difference of a
// rounding or two in the delay fits and anything of the fast forms' own
// making beyond that does not.
TEST (FastFormCores, MatchTheLibrarySineFormWithinAFractionOfThePeak)
{
    struct Row { int core; float colourBefore, colourAfter; float smoothingBefore, smoothingAfter; int block; };
    const Row rows[] {
        { phaseWarp, 1.0f, 0.3f, 0.0f, 5.0f, 512 },   // no glide first: the delay is the law itself
        { phaseWarp, 0.6f, 1.0f, 20.0f, 0.0f, 37 },
        { orbit, 1.0f, 0.4f, 0.0f, 5.0f, 512 },
        { orbit, 0.5f, 1.0f, 20.0f, 0.0f, 37 },
        { ensemble, 0.0f, 1.0f, 0.0f, 0.0f, 512 },
        { ensemble, 0.8f, 0.2f, 0.0f, 0.0f, 37 },
    };
    constexpr double sampleRate = 48000.0;
    constexpr int half = 72000;
    constexpr float peak = 0.5f;
    const Buffer input = makeBuffer (2, 2 * half, [] (int ch, int i)
    {
        const double t = i / sampleRate;
        const double fadeIn = std::min (1.0, t / 0.02);
        return (float) (fadeIn * (0.3 * std::sin (juce::MathConstants<double>::twoPi * 440.0 * t)
                                  + 0.2 * std::sin (juce::MathConstants<double>::twoPi * 1000.0 * t + ch)));
    });

    for (const Row& row : rows)
    {
        SCOPED_TRACE (std::string (coreName (row.core)) + " block " + std::to_string (row.block));
        Settings s;
        s.rate = 2.5f;
        s.colour = row.colourBefore;
        s.maxBlock = 512;
        CoreRig fast (row.core, s), exact (row.core, s);
        exact.core = exactFormOf (row.core);
        exact.prepareCore();
        for (auto* rig : { &fast, &exact })
        {
            rig->centreMs = 25.0f;
            rig->leftLfo = sineLfo (sampleRate, 0.7, 0.4f);
            rig->rightLfo = sineLfo (sampleRate, 1.1, 0.3f, 1.0);
            if (row.core != ensemble)
                rig->setDerived (smoothingField (row.core), row.smoothingBefore);
            if (row.core == orbit)   // channel 1's angles then cross whole turns
                rig->setDerived (F::purpleOrbitStereoThetaOffset, 0.9f);
        }

        Buffer outFast (input), outExact (input);
        for (int part = 0; part < 2; ++part)
        {
            if (part == 1)
            {
                for (auto* rig : { &fast, &exact })
                {
                    // The new colour at once, and the tuning derived afresh.
                    rig->harness.setControls (s.rate, s.depth, row.colourAfter);
                    rig->harness.applyTuning();
                    if (row.core != ensemble)
                        rig->setDerived (smoothingField (row.core), row.smoothingAfter);
                }
            }
            for (auto pair : { std::pair { &fast, &outFast }, std::pair { &exact, &outExact } })
            {
                Buffer piece (pair.second->getArrayOfWritePointers(), 2, part * half, half);
                pair.first->process (piece, row.block);
            }
        }

        float exactPeak = 0.0f, worst = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 2 * half; ++i)
            {
                exactPeak = std::max (exactPeak, std::abs (outExact.getSample (ch, i)));
                worst = std::max (worst, std::abs (outFast.getSample (ch, i) - outExact.getSample (ch, i)));
            }
        EXPECT_GT (exactPeak, 0.5f * peak);   // the exact form really carried the signal
        EXPECT_LE (worst, 1.0e-4f * exactPeak);
    }
}

//==============================================================================
// A run of targets taken by glideAlong() against next() one step at a time.
// planRun() must plan a run exactly when every target either moves from the
// one before it or repeats its bits, and mark as moved exactly the steps at
// which next() restarts its ramp; the run form must then give next()'s values
// and leave the glide as next() does, bit for bit. The rows put the target
// that decides it first, inside a group of four and in the tail past the last
// four, so each part of the check is met.
TEST (TargetGlideRuns, PlanExactlyTheRunsNextWouldTakeAndMatchItBitForBit)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> sweep;
    for (int i = 0; i < 70; ++i)
        sweep.push_back (480.0f + 37.5f * std::sin (0.05f * (float) i));
    auto held = sweep;                              // a tap resting at a bound, then moving on
    for (int i = 20; i < 45; ++i)
        held[(size_t) i] = 2.0f;
    auto within = sweep;
    within[9] = std::nextafter (within[8], 1000.0f); // inside a group of four
    auto tailWithin = sweep;
    tailWithin[69] = std::nextafter (tailWithin[68], 0.0f); // past the last whole four
    auto startHeld = held;
    startHeld[0] = startHeld[1] = 340.0f;           // the glide's own target (see below)
    auto startWithin = sweep;
    startWithin[0] = std::nextafter (340.0f, 0.0f);

    struct Row { const char* name; int rampLength; std::vector<float> targets; bool planned; };
    const Row rows[] {
        { "sweep", 240, sweep, true },
        { "held at a bound", 240, held, true },
        { "held from the glide's target", 240, startHeld, true },
        { "short ramp ends while held", 12, held, true },
        { "short run", 240, { 301.0f, 301.0f, 302.5f }, true },
        { "NaN moves", 240, { nan, 1.0f, nan, nan, 2.0f }, true },
        { "infinities", 240, { inf, inf, 1.0f, -inf, -inf }, true },
        { "within an epsilon in a group", 240, within, false },
        { "within an epsilon in the tail", 240, tailWithin, false },
        { "within an epsilon of the glide's target", 240, startWithin, false },
        { "apart by less than the smallest normal", 240, { 1.0e-39f, 2.0e-39f, 4.0f, 5.0f }, false },
        { "one-step ramp", 1, sweep, false },
        { "no ramp", 0, sweep, false },
    };

    for (const Row& row : rows)
    {
        SCOPED_TRACE (row.name);
        TargetGlide stepped;
        stepped.setRampLength (row.rampLength);
        stepped.setCurrentAndTarget (300.0f);
        // Partway through a ramp to 340, as a core's glide mostly is.
        stepped.next (340.0f);
        stepped.next (340.0f);
        TargetGlide run = stepped;

        const int m = (int) row.targets.size();
        std::vector<float> expected ((size_t) m);
        std::vector<unsigned char> restarted ((size_t) m);
        for (int i = 0; i < m; ++i)
        {
            // next() starts a fresh ramp where the target moved from its own.
            const float t = row.targets[(size_t) i];
            restarted[(size_t) i] = dspmath::approximatelyEqual (t, stepped.target) ? 0 : 1;
            expected[(size_t) i] = stepped.next (t);
        }

        std::vector<unsigned char> moved ((size_t) m, 7);
        ASSERT_EQ (run.planRun (row.targets.data(), m, moved.data()), row.planned);
        if (! row.planned)
            continue;
        EXPECT_EQ (moved, restarted);

        std::vector<float> out ((size_t) m, -1.0f);
        TargetGlide* glides[1] { &run };
        const float* in[1] { row.targets.data() };
        const unsigned char* plans[1] { moved.data() };
        float* to[1] { out.data() };
        TargetGlide::glideAlong<1> (glides, in, plans, to, m);
        EXPECT_EQ (std::memcmp (out.data(), expected.data(), sizeof (float) * (size_t) m), 0);
        EXPECT_EQ (std::memcmp (&run, &stepped, sizeof (TargetGlide)), 0);
        // And on from there the two glides stay together.
        for (float t : { 500.0f, 500.0f, 510.0f })
        {
            const float a = run.next (t), b = stepped.next (t);
            EXPECT_EQ (std::memcmp (&a, &b, sizeof (float)), 0);
        }
    }
}

TEST (TargetGlideRuns, AGlideThroughKnotsStandsWhereStepsThroughEveryTargetLeaveIt)
{
    // Where the host starts playing, a glide is put where the motion before
    // that sample would have left it. Two delay motions like the Purple
    // taps' (a slow turn with faster wobbles), at the rates and smoothing
    // times that matter, against every step taken in double precision: the
    // state left stays within a few float steps of a 300-sample delay. A
    // knot off by one, a wrong weight or a piece that starts from the wrong
    // state misses by whole samples. Against next()'s own float steps it
    // stays within what their rounding drifts over a long ramp.
    struct Case
    {
        double rate;
        float smoothingMs;
        double floatDrift;
    };
    const Case cases[] { { 48000.0, 20.0f, 2.0e-4 }, { 192000.0, 20.0f, 2.0e-3 }, { 44100.0, 2.0f, 1.0e-4 },
                         { 96000.0, 400.0f, 1.0e-2 }, { 48000.0, 0.0f, 0.0 } };
    for (const auto& c : cases)
    {
        const auto motion = [&] (int g, double i)
        {
            const double t = i / c.rate;
            return g == 0 ? (float) (300.0 + 120.0 * std::sin (2.0 * M_PI * 0.9 * t + 0.3) + 25.0 * std::sin (2.0 * M_PI * 6.0 * t))
                          : (float) (80.0 + 60.0 * std::sin (2.0 * M_PI * 3.0 * t + 1.0));
        };
        TargetGlide stepped[2], knotted[2];
        for (auto& g : stepped)
            g.setRampLength (coresupport::rampSteps (c.smoothingMs, c.rate));
        knotted[0] = stepped[0];
        knotted[1] = stepped[1];
        const int count = std::max (coresupport::glideInSamples (stepped[0], c.rate), 1);
        double exact[2] {};
        for (int g = 0; g < 2; ++g)
        {
            const double a = stepped[g].rampLength > 0 ? (double) stepped[g].stepScale : 1.0;
            exact[g] = motion (g, 0);
            stepped[g].setCurrentAndTarget (motion (g, 0));
            for (int i = 0; i < count; ++i)
            {
                exact[g] += a * ((double) motion (g, i) - exact[g]);
                stepped[g].next (motion (g, i));
            }
        }
        TargetGlide* const glides[2] = { &knotted[0], &knotted[1] };
        coresupport::glideThrough<2> (glides, count, coresupport::glideKnotSpacing (c.rate), [&] (const int* idx, float* const* out, int m)
        {
            for (int g = 0; g < 2; ++g)
                for (int i = 0; i < m; ++i)
                    out[g][i] = motion (g, idx[i]);
        });
        for (int g = 0; g < 2; ++g)
        {
            EXPECT_NEAR (knotted[g].current, exact[g], 5.0e-5) << c.rate << " Hz, " << c.smoothingMs << " ms, glide " << g;
            EXPECT_NEAR (knotted[g].current, stepped[g].current, c.floatDrift + 1.0e-4) << c.rate << " Hz, " << c.smoothingMs << " ms, glide " << g;
        }
        // Stepped on, it plays what the stepped glide plays.
        for (int i = count; i < count + (int) (0.05 * c.rate); ++i)
            for (int g = 0; g < 2; ++g)
                ASSERT_NEAR (knotted[g].next (motion (g, i)), stepped[g].next (motion (g, i)), c.floatDrift + 1.0e-4) << c.rate << " Hz, sample " << i;
    }
}

//==============================================================================
// The phase-warp core's phases in runs against wrapPhase one step at a time,
// bit for bit, across passes of several lengths. The rows take the phase
// through every power of two below a turn and across the wrap, and include
// increments the runs must leave to the steps: a sum that lands on an exact
// tie (rounded by the phase's last bit), increments too small to move a
// phase, and ones outside the runs' range.
TEST (WarpPhaseRuns, StepExactlyAsWrapPhaseDoesOneAtATime)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row { const char* name; float start, increment; int steps; };
    const Row rows[] {
        { "0.8 Hz at 48 kHz from 0", 0.0f, (float) (0.8 / 48000.0), 120000 },
        { "2.5 Hz at 44.1 kHz across the wrap", 0.99f, (float) (2.5 / 44100.0), 60000 },
        { "fast rate at 192 kHz", 0.3f, (float) (20.0 / 192000.0), 60000 },
        { "a tie in [0.5, 1): 1.5 spacings", 0.5f, 0x3p-25f, 20000 },
        { "a tie in [0.25, 0.5)", 0.25f, 0x7p-27f, 20000 },
        { "too small to move the top phases", 0.7f, 0x1p-26f, 5000 },
        { "too small from 0", 0.0f, 0x1p-40f, 5000 },
        { "a quarter turn or more", 0.1f, 0.3f, 5000 },
        { "no increment", 0.6f, 0.0f, 500 },
        { "backwards", 0.6f, -1.0e-4f, 5000 },
        { "NaN", 0.6f, nan, 500 },
    };
    for (const Row& row : rows)
        for (int pass : { 1, 37, 64, 256 })
        {
            SCOPED_TRACE (std::string (row.name) + ", passes of " + std::to_string (pass));
            float stepped = row.start, run = row.start;
            std::vector<float> out ((size_t) pass);
            int mismatches = 0;
            for (int done = 0; done < row.steps && mismatches == 0; done += pass)
            {
                const int m = std::min (pass, row.steps - done);
                run = coresupport::stepWarpPhases (run, row.increment, out.data(), m);
                for (int i = 0; i < m; ++i)
                {
                    stepped = dspmath::wrapPhase (stepped + row.increment, 1.0f);
                    if (std::memcmp (&stepped, &out[(size_t) i], sizeof (float)) != 0 && mismatches++ == 0)
                        ADD_FAILURE() << "step " << done + i << ": " << out[(size_t) i] << " where one at a time gives " << stepped;
                }
                if (std::memcmp (&stepped, &run, sizeof (float)) != 0 && mismatches++ == 0)
                    ADD_FAILURE() << "the phase left after step " << done + m;
            }
        }
}
