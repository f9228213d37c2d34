#include "ModulationSource.h"
#include "Smoothing.h"
#include "../DspMath.h"
#include "../CoreContext.h"
#include "../FastMath.h"

#include <cmath>

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
#endif

namespace
{
/** n samples of amp sin and amp cos from phase p on, inc a sample, in the
    fast form: four unit phasors a sample apart in double, each turned four
    samples a step, so the four rotations overlap and the results leave as
    four floats at a time. */
void renderRotating (int n, float* left, float* cosine, float amp, double p, double inc) noexcept
{
    alignas (16) double sn[4], cs[4];
    sn[0] = std::sin (p);
    cs[0] = std::cos (p);
    const double rs = std::sin (inc), rc = std::cos (inc);
    for (int k = 1; k < 4; ++k)
    {
        sn[k] = sn[k - 1] * rc + cs[k - 1] * rs;
        cs[k] = cs[k - 1] * rc - sn[k - 1] * rs;
    }
    int i = 0;
#if defined (__SSE2__) || defined (_M_X64)
    // Four samples' turn from one sample's by doubling twice (no more sines).
    const double rs2 = 2.0 * rs * rc, rc2 = 1.0 - 2.0 * rs * rs;
    const __m128d rs4 = _mm_set1_pd (2.0 * rs2 * rc2), rc4 = _mm_set1_pd (1.0 - 2.0 * rs2 * rs2);
    const __m128 gain = _mm_set1_ps (amp);
    __m128d s01 = _mm_load_pd (sn), s23 = _mm_load_pd (sn + 2), c01 = _mm_load_pd (cs), c23 = _mm_load_pd (cs + 2);
    for (; i + 4 <= n; i += 4)
    {
        _mm_storeu_ps (left + i, _mm_mul_ps (gain, _mm_movelh_ps (_mm_cvtpd_ps (s01), _mm_cvtpd_ps (s23))));
        _mm_storeu_ps (cosine + i, _mm_mul_ps (gain, _mm_movelh_ps (_mm_cvtpd_ps (c01), _mm_cvtpd_ps (c23))));
        const __m128d t01 = _mm_add_pd (_mm_mul_pd (s01, rc4), _mm_mul_pd (c01, rs4));
        const __m128d t23 = _mm_add_pd (_mm_mul_pd (s23, rc4), _mm_mul_pd (c23, rs4));
        c01 = _mm_sub_pd (_mm_mul_pd (c01, rc4), _mm_mul_pd (s01, rs4));
        c23 = _mm_sub_pd (_mm_mul_pd (c23, rc4), _mm_mul_pd (s23, rs4));
        s01 = t01;
        s23 = t23;
    }
    _mm_store_pd (sn, s01);
    _mm_store_pd (sn + 2, s23);
    _mm_store_pd (cs, c01);
    _mm_store_pd (cs + 2, c23);
    for (int k = 0; i < n; ++i, ++k)
    {
        left[i] = amp * (float) sn[k];
        cosine[i] = amp * (float) cs[k];
    }
#else
    for (; i < n; ++i)
    {
        left[i] = amp * (float) sn[0];
        cosine[i] = amp * (float) cs[0];
        const double next = sn[0] * rc + cs[0] * rs;
        cs[0] = cs[0] * rc - sn[0] * rs;
        sn[0] = next;
    }
#endif
}
/** A rate that moved stands still this long before its LFO glides back
    onto the timeline: a lane still on its way has moved on by then. */
constexpr double settleSeconds = 0.25;
/** The glide back takes at least this long, and long enough that the LFO
    plays on average at most this share of the rate faster or slower (twice
    that at the glide's middle, none at its ends). */
constexpr double shortestGlideSeconds = 1.0, glideRateShare = 0.1;
/** Nearer than this (turns) the LFO counts as on the timeline already. */
constexpr double onTimelineTurns = 1.0e-9;

/** The share of a glide's turns made up after fraction x of it: the
    deviation rises and falls as a raised cosine, so the LFO's rate has no
    step where the glide starts or ends. */
double glideShare (double x) noexcept
{
    return x - std::sin (juce::MathConstants<double>::twoPi * x) / juce::MathConstants<double>::twoPi;
}
} // namespace

ModulationSource::ModulationSource()
{
    lfoAmplitude.reset (0);
    lfoAmplitude.setCurrentAndTargetValue (0.125f);
    lfoFrequency.setCurrentAndTargetValue (1.0f);
    rateSmoothed.setCurrentAndTargetValue (rateTarget);
    centreDelaySmoothed.setCurrentAndTargetValue (8.0f);
    colourSmoothed.setCurrentAndTargetValue (colourTarget);
    offsetSmoothed.setCurrentAndTargetValue (offsetTarget);
}

void ModulationSource::prepare (double sr, int stepLength)
{
    sampleRate = sr;
    lfoFrequency.reset (sr, 0.05);
    lfoFrequency.setCurrentAndTargetValue (rateTarget);
    lfoPhase = 0.0;
    lfoAmplitude.reset (0);
    lfoAmplitude.setCurrentAndTargetValue (0.125f);
    offsetSmoothed.reset (sampleRate, 0.06);

    for (auto* b : { &leftLfo, &rightLfo, &centreDelayBuffer, &colourBuffer, &cosineLfo, &heldLeft, &heldRight })
    {
        b->setSize (1, stepLength);
        b->clear();
    }
}

void ModulationSource::reset (const ChorusCoreInfo& activeInfo, const float* derived) noexcept
{
    // Both LFO outputs share one phase and one frequency, so left and right
    // keep exactly the offset between them from the first sample on.
    lfoPhase = 0.0;
    lock = {};
    glideDeviation = 0.0;
    jumpToTargets (activeInfo, derived);
}

void ModulationSource::jumpToTargets (const ChorusCoreInfo& activeInfo, const float* derived) noexcept
{
    smoothedDepth = rateLimitedDepth = depthTarget;
    const float rate = syncBeats > 0.0 && lastSyncedRate > 0.0f ? lastSyncedRate : rateTarget;
    rateSmoothed.setCurrentAndTargetValue (rate);
    lfoFrequency.setCurrentAndTargetValue (rate);
    colourSmoothed.setCurrentAndTargetValue (colourTarget);
    offsetSmoothed.setCurrentAndTargetValue (offsetTarget);
    if (derived != nullptr)
        centreDelaySmoothed.setCurrentAndTargetValue (centreTargetFor (activeInfo, derived, depthTarget, colourTarget));
    lfoAmplitude.reset (0);
    lfoAmplitude.setCurrentAndTargetValue (derived != nullptr ? 0.5f * effectiveDepthFor (activeInfo, derived, depthTarget, colourTarget)
                                                              : 0.5f * depthTarget);
    lastLfoPhase = lastLfoMagnitude = 0.0f;
    lastLfoOffset = offsetTarget;
}

//==============================================================================
void ModulationSource::setRate (float hz) noexcept
{
    rateTarget = juce::jlimit (lfoMinRateHz, lfoMaxRateHz, std::isnan (hz) ? rateTarget : hz);
    // A synced rate takes its target from the tempo at each step.
    if (syncBeats <= 0.0)
        rateSmoothed.setTargetValue (rateTarget);
}

void ModulationSource::setTempoSync (double beatsPerCycle) noexcept
{
    syncBeats = std::isfinite (beatsPerCycle) && beatsPerCycle >= shortestSyncBeats && beatsPerCycle <= longestSyncBeats ? beatsPerCycle : 0.0;
    if (syncBeats <= 0.0)
        rateSmoothed.setTargetValue (rateTarget);
}

double ModulationSource::timelineTurnsAt (const LfoClock& clock) const noexcept
{
    const float synced = syncedRate (clock.bpm);
    if (synced > 0.0f && clock.following && clock.hasBeat)
        return clock.beat / syncBeats;
    const float playing = synced > 0.0f ? synced : rateTarget;
    if (clock.locate || (clock.following && lock.state == TimelineLock::State::locked && playing == lock.rate))
        return (double) playing * clock.seconds;
    return runningTurns;
}

float ModulationSource::syncedRate (double bpm) const noexcept
{
    if (syncBeats <= 0.0 || ! (bpm > 0.0))
        return 0.0f;
    return juce::jlimit (lfoMinRateHz, lfoMaxRateHz, (float) (bpm / 60.0 / syncBeats));
}

void ModulationSource::setDepth (float depth) noexcept
{
    depthTarget = juce::jlimit (0.0f, 1.0f, std::isnan (depth) ? depthTarget : depth);
}

void ModulationSource::setOffset (float degrees) noexcept
{
    offsetTarget = juce::jlimit (0.0f, 180.0f, std::isnan (degrees) ? offsetTarget : degrees);
    offsetSmoothed.setTargetValue (offsetTarget);
}

void ModulationSource::setColour (float colour) noexcept
{
    colourTarget = juce::jlimit (0.0f, 1.0f, std::isnan (colour) ? colourTarget : colour);
    colourSmoothed.setTargetValue (colourTarget);
}

void ModulationSource::setRateSmoothingMs (float ms) noexcept { retimeSmoothedValue (rateSmoothed, ms, sampleRate); }
void ModulationSource::setCentreSmoothingMs (float ms) noexcept { retimeSmoothedValue (centreDelaySmoothed, ms, sampleRate); }
void ModulationSource::setColourSmoothingMs (float ms) noexcept { retimeSmoothedValue (colourSmoothed, ms, sampleRate); }

void ModulationSource::setDepthSmoothingMs (float ms) noexcept
{
    depthCoeff = (float) std::exp (-1.0 / ((double) std::max (ms, 0.001f) * 0.001 * sampleRate));
}

//==============================================================================
ModulationFrame ModulationSource::next (int n, int numChannels, const ChorusCoreInfo& activeInfo, const float* derived, const LfoClock& clock) noexcept
{
    ModulationFrame frame;
    const double turns = timelineTurnsAt (clock);

    // A synced rate follows the tempo: at once while the host plays, so the
    // LFO's cycles keep to the beats across a tempo change.
    const float synced = syncedRate (clock.bpm);
    lastSyncedRate = synced;
    // Playback starts or jumps here: it plays from where the values are.
    if (clock.locate && derived != nullptr)
        jumpToTargets (activeInfo, derived);
    if (synced > 0.0f && (clock.following || clock.locate))
        rateSmoothed.setCurrentAndTargetValue (synced);
    else if (syncBeats > 0.0)
        rateSmoothed.setTargetValue (synced > 0.0f ? synced : rateTarget);

    const float maxMove = (float) n / (float) sampleRate * depthRateLimit;
    rateLimitedDepth += juce::jlimit (-maxMove, maxMove, depthTarget - rateLimitedDepth);
    const float kn = std::pow (depthCoeff, (float) n);
    smoothedDepth = (1.0f - kn) * rateLimitedDepth + kn * smoothedDepth;

    frame.firstRate = firstOfSteps (rateSmoothed, n);

    if (colourBuffer.getNumSamples() >= n)
    {
        const bool gliding = colourSmoothed.isSmoothing();
        frame.firstColour = fillSteps (colourSmoothed, colourBuffer.getWritePointer (0), n);
        frame.colour = colourBuffer.getReadPointer (0);
        bool held = true;
        if (gliding)
            for (int i = 1; i < n; ++i)
                held &= frame.colour[i] == frame.colour[0];
        frame.colourHeld = held;
    }
    else
    {
        frame.firstColour = firstOfSteps (colourSmoothed, n);
    }

    const float effectiveDepth = effectiveDepthFor (activeInfo, derived, smoothedDepth, frame.firstColour);
    centreDelaySmoothed.setTargetValue (centreTargetFor (activeInfo, derived, smoothedDepth, frame.firstColour));

    if (centreDelayBuffer.getNumSamples() >= n)
    {
        frame.firstCentreMs = fillSteps (centreDelaySmoothed, centreDelayBuffer.getWritePointer (0), n);
        frame.centreDelayMs = centreDelayBuffer.getReadPointer (0);
    }
    else
    {
        frame.firstCentreMs = firstOfSteps (centreDelaySmoothed, n);
    }

    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    glideDeviation = 0.0;
    if (synced > 0.0f && clock.following && clock.hasBeat)
    {
        // On the beats: a cycle starts at every multiple of the synced length.
        lfoPhase = twoPi * (turns - std::floor (turns));
        lfoFrequency.setCurrentAndTargetValue (frame.firstRate);
        lock = {};
    }
    else if (clock.following)
    {
        // Where the rate has turned the LFO since the timeline's start, or
        // where it turned since playback started while the rate moved.
        lfoPhase = twoPi * (turns - std::floor (turns));
        const float playing = synced > 0.0f ? synced : rateTarget;
        // Gliding or on the timeline, the LFO plays the rate at once (the
        // glide sets the rate of its own steps); else it glides to a new rate.
        const bool held = lock.state != TimelineLock::State::drifting && playing == lock.rate && frame.firstRate == playing;
        if (clock.locate || held)
            lfoFrequency.setCurrentAndTargetValue (frame.firstRate);
        else
            lfoFrequency.setTargetValue (frame.firstRate);
        if (const double glide = followTimeline (turns, n, playing, clock); glide != 0.0)
        {
            glideDeviation = glide * sampleRate / n;
            lfoFrequency.setCurrentAndTargetValue ((float) (playing + glideDeviation));
        }
    }
    else
    {
        lfoFrequency.setTargetValue (frame.firstRate);
    }
    // The sweep's width glides from the last sub-block's value to this one's
    // over the sub-block: a step at the block edge would tick at the block
    // rate while the depth moves.
    const float fromAmplitude = lfoAmplitude.getCurrentValue();
    lfoAmplitude.setTargetValue (0.5f * effectiveDepth);
    renderLfo (n, fromAmplitude, lfoAmplitude.getNextValue());
    renderRight (n, numChannels);

    if (clock.following)
        runningTurns = turns + turnsAdvanced;
    frame.lfoLeft = leftLfo.getReadPointer (0);
    frame.lfoRight = rightLfo.getReadPointer (0);
    frame.lastRate = rateSmoothed.getCurrentValue();
    frame.lastColour = colourSmoothed.getCurrentValue();
    frame.smoothedDepth = smoothedDepth;
    frame.stepLength = n;
    return frame;
}

double ModulationSource::followTimeline (double turns, int n, float playing, const LfoClock& clock) noexcept
{
    using State = TimelineLock::State;
    const bool steady = playing == lock.rate && lfoFrequency.getTargetValue() == playing && ! lfoFrequency.isSmoothing();
    if (clock.locate)
    {
        lock = {};
        lock.state = State::locked;
        lock.rate = playing;
        return 0.0;
    }
    if (! steady)
    {
        // The rate moves: the LFO turns as it plays, off the timeline.
        lock = {};
        lock.rate = playing;
        return 0.0;
    }
    if (lock.state == State::drifting)
    {
        lock.stillSamples += n;
        if ((double) lock.stillSamples < settleSeconds * sampleRate)
            return 0.0;
        // Whichever way is shorter, at most half a turn.
        const double error = std::remainder ((double) playing * clock.seconds - turns, 1.0);
        if (std::abs (error) < onTimelineTurns)
        {
            lock.state = State::locked;
            return 0.0;
        }
        const double seconds = std::max (shortestGlideSeconds, std::abs (error) / (glideRateShare * (double) playing));
        lock.state = State::gliding;
        lock.error = error;
        lock.glideSamples = (int) std::ceil (seconds * sampleRate);
        lock.glidedSamples = 0;
    }
    if (lock.state != State::gliding)
        return 0.0;
    const double length = lock.glideSamples;
    const double from = glideShare (lock.glidedSamples / length);
    lock.glidedSamples = std::min (lock.glidedSamples + n, lock.glideSamples);
    const double to = glideShare (lock.glidedSamples / length);
    if (lock.glidedSamples >= lock.glideSamples)
        lock.state = State::locked;
    return lock.error * (to - from);
}

float ModulationSource::effectiveDepthFor (const ChorusCoreInfo& info, const float* derived, float depth, float colour) const noexcept
{
    using F = EngineInternals;
    float effective = info.has (scaledDepth) ? depth * 0.45f : depth;
    if (info.has (depthBloom))
    {
        const float shaped = std::pow (juce::jlimit (0.0f, 1.0f, colour), std::max (derived[F::greenBloomExponent], 0.1f));
        effective *= 1.0f + shaped * std::max (derived[F::greenBloomDepthScale], 0.0f);
    }
    return effective;
}

float ModulationSource::centreTargetFor (const ChorusCoreInfo& info, const float* derived, float depth, float colour) const noexcept
{
    using F = EngineInternals;
    float centre = derived[F::centreDelayBaseMs] + derived[F::centreDelayScale] * effectiveDepthFor (info, derived, depth, colour);
    if (info.has (centreBloom))
        centre += std::pow (juce::jlimit (0.0f, 1.0f, colour), std::max (derived[F::greenBloomExponent], 0.1f))
                  * std::max (derived[F::greenBloomCentreOffsetMs], 0.0f);
    return centre;
}

void ModulationSource::renderLfo (int n, float fromAmp, float amp) noexcept
{
    float* left = leftLfo.getWritePointer (0);
    float* cosine = cosineLfo.getWritePointer (0);
    if (fromAmp == amp)
    {
        renderOscillator (n, left, cosine, amp);
        return;
    }

    // The amplitude moves: the oscillator runs at unit amplitude and sample
    // i (0-based) takes the amplitude after i + 1 of n steps, so the
    // sub-block ends exactly on the new value.
    renderOscillator (n, left, cosine, 1.0f);
    const float step = (amp - fromAmp) / (float) n;
    for (int i = 0; i < n; ++i)
    {
        const float a = i + 1 < n ? fromAmp + step * (float) (i + 1) : amp;
        left[i] *= a;
        cosine[i] *= a;
    }
}

void ModulationSource::renderOscillator (int n, float* left, float* cosine, float amp) noexcept
{
    // One phase gives the sine (left) and its cosine.
    const double baseInc = juce::MathConstants<double>::twoPi / sampleRate;
    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    constexpr double pi = juce::MathConstants<double>::pi;
    double phase = lfoPhase;
    if (lfoFrequency.isSmoothing())
    {
        double advanced = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const double inc = baseInc * lfoFrequency.getNextValue();
            advanced += inc;
            const float p = (float) (phase - pi);
            left[i] = amp * std::sin (p);
            cosine[i] = amp * std::cos (p);
            phase = dspmath::wrapPhase (phase + inc, twoPi);
        }
        turnsAdvanced = advanced / twoPi;
    }
    else
    {
        // Constant frequency: rotate unit phasors (in double, exact to well
        // below float resolution over a sub-block). Two phasors a sample
        // apart each step two samples, so their rotations overlap.
        const double inc = baseInc * lfoFrequency.getNextValue();
        turnsAdvanced = inc * n / twoPi;
        if (! fastmath::useExactForms())
        {
            renderRotating (n, left, cosine, amp, phase - pi, inc);
            lfoPhase = dspmath::wrapPhase (phase + inc * n, twoPi);
            return;
        }
        double sn = std::sin (phase - pi), cs = std::cos (phase - pi);
        const double rs = std::sin (inc), rc = std::cos (inc);
        double sn2 = sn * rc + cs * rs, cs2 = cs * rc - sn * rs;
        const double rs2 = std::sin (2.0 * inc), rc2 = std::cos (2.0 * inc);
        int i = 0;
        for (; i + 1 < n; i += 2)
        {
            left[i] = amp * (float) sn;
            cosine[i] = amp * (float) cs;
            left[i + 1] = amp * (float) sn2;
            cosine[i + 1] = amp * (float) cs2;
            const double nextSn = sn * rc2 + cs * rs2;
            cs = cs * rc2 - sn * rs2;
            sn = nextSn;
            const double nextSn2 = sn2 * rc2 + cs2 * rs2;
            cs2 = cs2 * rc2 - sn2 * rs2;
            sn2 = nextSn2;
        }
        if (i < n)
        {
            left[i] = amp * (float) sn;
            cosine[i] = amp * (float) cs;
        }
        phase = dspmath::wrapPhase (phase + inc * n, twoPi);
    }
    lfoPhase = phase;
}

void ModulationSource::renderRight (int n, int numChannels) noexcept
{
    // The right LFO is the left one advanced by the offset; the phase and
    // magnitude at the end are kept for a switch to hold.
    if (numChannels < 2)
    {
        lastLfoOffset = firstOfSteps (offsetSmoothed, n);
        const float v = leftLfo.getSample (0, n - 1);
        lastLfoPhase = v >= 0.0f ? juce::MathConstants<float>::halfPi : -juce::MathConstants<float>::halfPi;
        lastLfoMagnitude = std::abs (v);
        return;
    }

    const float* left = leftLfo.getReadPointer (0);
    const float* cosine = cosineLfo.getReadPointer (0);
    float* right = rightLfo.getWritePointer (0);
    const float L = left[n - 1], Q = cosine[n - 1];
    lastLfoPhase = std::atan2 (L, Q);
    lastLfoMagnitude = std::sqrt (L * L + Q * Q);
    constexpr float degToRad = juce::MathConstants<float>::pi / 180.0f;
    if (offsetSmoothed.isSmoothing())
    {
        float off = offsetSmoothed.getCurrentValue();
        for (int i = 0; i < n; ++i)
        {
            off = offsetSmoothed.getNextValue();
            right[i] = std::cos (off * degToRad) * left[i] + std::sin (off * degToRad) * cosine[i];
        }
        lastLfoOffset = off;
    }
    else
    {
        const float off = offsetSmoothed.getNextValue();
        const float co = std::cos (off * degToRad), so = std::sin (off * degToRad);
        for (int i = 0; i < n; ++i)
            right[i] = co * left[i] + so * cosine[i];
        lastLfoOffset = off;
    }
}

//==============================================================================
HeldModulation ModulationSource::hold() const noexcept
{
    HeldModulation h;
    h.saved = true;
    h.rate = rateSmoothed.getCurrentValue();
    h.centreMs = centreDelaySmoothed.getCurrentValue();
    h.colour = colourSmoothed.getCurrentValue();
    h.lfoOffsetDeg = lastLfoOffset;
    h.lfoPhase = lastLfoPhase;
    h.lfoAmplitude = lastLfoMagnitude;
    return h;
}

void ModulationSource::renderHeldLfo (HeldModulation& held, int n) noexcept
{
    const float inc = std::max (held.rate, 0.0f) * juce::MathConstants<float>::twoPi / (float) std::max (sampleRate, 1.0);
    const float offsetRad = held.lfoOffsetDeg * juce::MathConstants<float>::pi / 180.0f;
    const float amp = held.lfoAmplitude;
    float phase = held.lfoPhase;
    float* l = heldLeft.getWritePointer (0);
    float* r = heldRight.getWritePointer (0);
    for (int i = 0; i < n; ++i)
    {
        phase = dspmath::wrapPhase (phase + inc, juce::MathConstants<float>::twoPi);
        l[i] = amp * std::sin (phase);
        r[i] = amp * std::sin (phase + offsetRad);
    }
    held.lfoPhase = phase;
}
