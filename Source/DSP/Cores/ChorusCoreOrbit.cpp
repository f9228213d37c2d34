#include "ChorusCoreOrbit.h"

#include "../FastMath.h"
#include "WideLoops.h"

#include <cmath>
#include <cstring>
#include <type_traits>

using namespace coresupport;

namespace
{
using fastmath::twoPi;


/** Sine and cosine of the orbit's angle for m samples of its phase (cycles). */
MARIVOLUTE_LOOP inline void orbitSinCosLoop (const float* __restrict orbit, float* __restrict sinK, float* __restrict cosK,
                                             int m) noexcept
{
    for (int i = 0; i < m; ++i)
        fastmath::sinCos (twoPi * orbit[i], sinK[i], cosK[i]);
}

void orbitSinCos (const float* orbit, float* sinK, float* cosK, int m, LoopWidth width) noexcept
{
    atWidestWidth (width, [=] () MARIVOLUTE_LOOP { orbitSinCosLoop (orbit, sinK, cosK, m); });
}

/** The two projections of the point on the ellipse for m samples, from the
    orbit's sines and cosines and the angles' phases (cycles); offset turns
    both projection angles. */
MARIVOLUTE_LOOP inline void projectionsLoop (const float* __restrict sinK, const float* __restrict cosK,
                                             const float* __restrict first, const float* __restrict second,
                                             float* __restrict tap1, float* __restrict tap2, int m, float offset, float e1,
                                             float e2) noexcept
{
    for (int i = 0; i < m; ++i)
    {
        float sinM, cosM, sinR, cosR;
        fastmath::sinCos (dropTurns (twoPi * (first[i] + offset)), sinM, cosM);
        fastmath::sinCos (dropTurns (twoPi * (second[i] + offset)), sinR, cosR);
        tap1[i] = sinK[i] * cosM + (1.0f - e1) * cosK[i] * sinM;
        tap2[i] = sinK[i] * cosR + (1.0f - e2) * cosK[i] * sinR;
    }
}

void projections (const float* sinK, const float* cosK, const float* first, const float* second, float* tap1, float* tap2,
                  int m, float offset, float e1, float e2, LoopWidth width) noexcept
{
    atWidestWidth (width, [=] () MARIVOLUTE_LOOP { projectionsLoop (sinK, cosK, first, second, tap1, tap2, m, offset, e1, e2); });
}

MARIVOLUTE_LOOP inline void turnPhasesLoop (double from, double increment, float* __restrict out, int m) noexcept
{
    for (int i = 0; i < m; ++i)
    {
        const double q = from + (double) (i + 1) * increment;
        out[i] = (float) (q - (double) (int) q);
    }
}

/** out[i] = the phase (cycles, whole turns taken off) i + 1 increments on
    from `from`, each from the pass's start: no sample waits for the one
    before, and no rounding builds up over the pass. */
void turnPhases (double from, double increment, float* out, int m, LoopWidth width) noexcept
{
    atWidth (width, [=] () MARIVOLUTE_LOOP { turnPhasesLoop (from, increment, out, m); });
}
} // namespace

ChorusCoreOrbit::ChorusCoreOrbit() = default;

float ChorusCoreOrbit::readTap (int channel, float d) const noexcept
{
    const float p = dspmath::wrapRingPosition ((float) rings.writePositions[(size_t) channel] - d, (float) rings.size);
    return catmullRom (rings.rings[(size_t) channel].data(), rings.mask, p);
}

void ChorusCoreOrbit::prepare (const juce::dsp::ProcessSpec& newSpec, const TuningView& view)
{
    spec = newSpec;
    capacity = computeChorusCoreCapacity (spec.sampleRate);

    const auto numChannels = (size_t) spec.numChannels;
    rings.prepare (numChannels, ringSizeFor (capacity + 4));
    orbitStates.assign (numChannels, OrbitState {});
    firstSmoothers.assign (numChannels, TargetGlide {});
    secondSmoothers.assign (numChannels, TargetGlide {});

    lastSmoothingMs = preparedSmoothingMs (view, EngineInternals::purpleOrbitDelaySmoothingMs);

    TargetGlide::start (lastSmoothingMs, spec.sampleRate, firstSmoothers, secondSmoothers);
}

void ChorusCoreOrbit::reset()
{
    rings.clear();
    std::fill (orbitStates.begin(), orbitStates.end(), OrbitState {});
    TargetGlide::zero (firstSmoothers, secondSmoothers);
    lastSmoothingMs = -1.0f;
}

void ChorusCoreOrbit::process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs)
{
    const int n = std::max (0, (int) block.getNumSamples());
    const int numChannels = std::min ((int) block.getNumChannels(), (int) rings.rings.size());
    if (numChannels <= 0 || rings.size <= 0 || spec.sampleRate <= 0.0)
        return;

    if (coresupport::processInPreparedPieces (*this, context, block, centreDelayMs, n, (int) spec.maximumBlockSize))
        return;

    // 1..6. Constants of this call.
    const DelayLaw delayAt (context, *this, spec.sampleRate, n, centreDelayMs);

    const float c = juce::jlimit (0.0f, 1.0f, context.currentColour);
    const float angleRate = std::max (tuning (context, EngineInternals::purpleOrbitThetaRateScaleHz), 0.0f) * c
                            + std::max (tuning (context, EngineInternals::purpleOrbitThetaRateBaseHz), 0.0f);
    const float rate = context.rate;
    // Turns per sample, below half a turn (a faster turn folds back anyway).
    const auto perSample = [this] (double hz) { return std::isfinite (hz) ? juce::jlimit (0.0, 0.5, hz / spec.sampleRate) : 0.0; };
    const double orbitIncrement = perSample ((double) rate);
    const double firstIncrement = perSample ((double) angleRate);
    const double secondIncrement = perSample ((double) std::max (tuning (context, EngineInternals::purpleOrbitThetaRate2Ratio), 0.1f)
                                              * (double) angleRate);
    // Where the core starts while the host plays, its ring and glides stand
    // where the timeline puts them, as if it had always played.
    bool startsOnTimeline = false;
    if (seek.pending)
    {
        // The orbit turns at the engine's rate, its angles at their own.
        for (auto& state : orbitStates)
        {
            state.orbitPhase = MotionSeek::fraction (seek.lfoTurns);
            state.firstAnglePhase = MotionSeek::fraction (firstIncrement * spec.sampleRate * seek.seconds);
            state.secondAnglePhase = MotionSeek::fraction (secondIncrement * spec.sampleRate * seek.seconds);
        }
        seek.pending = false;
        startsOnTimeline = ! orbitStates.empty() && ! orbitStates.front().initialised;
        if (startsOnTimeline)
            rings.placeOnTimeline (seek.seconds, spec.sampleRate);
    }

    // A pass's phases (see turnPhases), and the phase carried past its end.
    const auto turn = [width = loopWidth] (double& phase, double increment, float* out, int m) noexcept
    {
        turnPhases (phase, increment, out, m, width);
        const double end = phase + (double) m * increment;
        phase = end - (double) (int) end;
    };
    const float e1 = std::max (tuning (context, EngineInternals::purpleOrbitEccentricity), 0.0f) * c;
    const float e2 = std::max (tuning (context, EngineInternals::purpleOrbitEccentricity2Ratio), 0.0f) * e1;
    const float mix = juce::jlimit (0.0f, 1.0f, tuning (context, EngineInternals::purpleOrbitMix1));
    const float smoothingMs = std::max (tuning (context, EngineInternals::purpleOrbitDelaySmoothingMs), 0.0f);
    const float stereoOffset = tuning (context, EngineInternals::purpleOrbitStereoThetaOffset);

    // 7. A new smoothing time re-times the smoothers without a jump.
    TargetGlide::retimeOnChange (smoothingMs, lastSmoothingMs, spec.sampleRate, firstSmoothers, secondSmoothers);

    if (startsOnTimeline)
    {
        // Each channel's two glides run through the motion before the first
        // sample: the sample i before it stands i + 1 increments back.
        const int before = glideInSamples (firstSmoothers.front(), spec.sampleRate);
        for (size_t ch = 0; ch < orbitStates.size() && before > 0; ++ch)
        {
            const auto& state = orbitStates[ch];
            const float offset = ch == 1 ? stereoOffset : 0.0f;
            TargetGlide* const glides[2] = { &firstSmoothers[ch], &secondSmoothers[ch] };
            glideThrough<2> (glides, before, glideKnotSpacing (spec.sampleRate), [&] (const int* idx, float* const* out, int m) noexcept
            {
                float orbitPh[passLength], firstPh[passLength], secondPh[passLength], sinK[passLength], cosK[passLength];
                for (int i = 0; i < m; ++i)
                {
                    const auto back = (double) (before - idx[i] - 1);
                    orbitPh[i] = (float) MotionSeek::fraction (state.orbitPhase - back * orbitIncrement);
                    firstPh[i] = (float) MotionSeek::fraction (state.firstAnglePhase - back * firstIncrement);
                    secondPh[i] = (float) MotionSeek::fraction (state.secondAnglePhase - back * secondIncrement);
                }
                orbitSinCos (orbitPh, sinK, cosK, m, loopWidth);
                projections (sinK, cosK, firstPh, secondPh, out[0], out[1], m, offset, e1, e2, loopWidth);
                for (int i = 0; i < m; ++i)
                {
                    out[0][i] = delayAt (0, out[0][i]);
                    out[1][i] = delayAt (0, out[1][i]);
                }
            });
            orbitStates[ch].initialised = true;
        }
    }

    // 8. In passes, two channels side by side: the phases step sample by
    // sample as they always have, the tap targets of a pass are computed
    // together, then the glides step sample by sample and the ring is written
    // and read for the whole pass. The serial steps of the two channels (and
    // of the two taps) are independent, so running them in one loop lets
    // them overlap. Only channel 1 turns its projection angles by the offset.
    const int mask = rings.mask;

    auto runGroup = [&] (int firstChannel, auto channelCount) noexcept
    {
        constexpr int count = decltype (channelCount)::value;
        constexpr auto lanes = (size_t) count;
        constexpr auto pass = (size_t) passLength;
        float orbitPh[lanes][pass], orbitSin[lanes][pass], orbitCos[lanes][pass], firstPh[lanes][pass], secondPh[lanes][pass];
        // Both taps' delays, then read positions, then reads, one after the other.
        float taps[lanes][2 * pass], positions[lanes][2 * pass];

        float* ring[lanes];
        float* samples[lanes];
        float offset[lanes];
        int wp[lanes];
        double orbitPhase[lanes], firstPhase[lanes], secondPhase[lanes];
        TargetGlide first[lanes], second[lanes];

        for (int k = 0; k < count; ++k)
        {
            const int ch = firstChannel + k;
            auto& state = orbitStates[(size_t) ch];
            ring[k] = rings.rings[(size_t) ch].data();
            samples[k] = block.getChannelPointer ((size_t) ch);
            offset[k] = ch == 1 ? stereoOffset : 0.0f;

            if (! state.initialised)
            {
                float sinK = 0.0f, cosK = 0.0f, a = 0.0f, b = 0.0f;
                float orbitAt = (float) state.orbitPhase, firstAt = (float) state.firstAnglePhase,
                      secondAt = (float) state.secondAnglePhase;
                orbitSinCos (&orbitAt, &sinK, &cosK, 1, LoopWidth::baseline);
                projections (&sinK, &cosK, &firstAt, &secondAt, &a, &b, 1, offset[k], e1, e2, LoopWidth::baseline);
                firstSmoothers[(size_t) ch].setCurrentAndTarget (delayAt (0, a));
                secondSmoothers[(size_t) ch].setCurrentAndTarget (delayAt (0, b));
                state.initialised = true;
            }

            wp[k] = rings.writePositions[(size_t) ch];
            orbitPhase[k] = state.orbitPhase;
            firstPhase[k] = state.firstAnglePhase;
            secondPhase[k] = state.secondAnglePhase;
            first[k] = firstSmoothers[(size_t) ch];
            second[k] = secondSmoothers[(size_t) ch];
        }

        // Every channel steps its orbit phase the same way, so channels that
        // start a block at the same phase share its sines and cosines.
        bool sameOrbit = false, samePhases = false;
        if constexpr (count == 2)
        {
            sameOrbit = std::memcmp (&orbitPhase[0], &orbitPhase[1], sizeof (double)) == 0;
            // So do their angles, which then share their phases too.
            samePhases = sameOrbit && std::memcmp (&firstPhase[0], &firstPhase[1], sizeof (double)) == 0
                         && std::memcmp (&secondPhase[0], &secondPhase[1], sizeof (double)) == 0;
        }
        const int turned = samePhases ? 1 : count;

        for (int start = 0; start < n; start += passLength)
        {
            const int m = std::min (passLength, n - start);

            for (int k = 0; k < turned; ++k)
            {
                turn (orbitPhase[k], orbitIncrement, orbitPh[k], m);
                turn (firstPhase[k], firstIncrement, firstPh[k], m);
                turn (secondPhase[k], secondIncrement, secondPh[k], m);
            }

            for (int k = 0; k < count; ++k)
            {
                float* t1 = taps[k];
                float* t2 = taps[k] + m;
                if (k == 0 || ! sameOrbit)
                    orbitSinCos (orbitPh[k], orbitSin[k], orbitCos[k], m, loopWidth);
                const int from = sameOrbit ? 0 : k;
                const int phasesOf = samePhases ? 0 : k;
                projections (orbitSin[from], orbitCos[from], firstPh[phasesOf], secondPh[phasesOf], t1, t2, m, offset[k], e1, e2,
                             loopWidth);
                applyDelayLaw (delayAt, start, t1, m, loopWidth);
                applyDelayLaw (delayAt, start, t2, m, loopWidth);
            }

            // Which steps restart a glide's ramp is worked out ahead where it
            // can be, so the glides' own steps compare no targets.
            unsigned char moved[2 * lanes][pass];
            bool planned = true;
            for (int k = 0; k < count && planned; ++k)
                planned = first[k].planRun (taps[k], m, moved[2 * k]) && second[k].planRun (taps[k] + m, m, moved[2 * k + 1]);
            if (planned)
            {
                TargetGlide* glides[2 * lanes];
                float* values[2 * lanes];
                const unsigned char* plans[2 * lanes];
                for (int k = 0; k < count; ++k)
                {
                    glides[2 * k] = &first[k];
                    glides[2 * k + 1] = &second[k];
                    values[2 * k] = taps[k];
                    values[2 * k + 1] = taps[k] + m;
                    plans[2 * k] = moved[2 * k];
                    plans[2 * k + 1] = moved[2 * k + 1];
                }
                TargetGlide::glideAlong<2 * count> (glides, values, plans, values, m);
            }
            else
            {
                for (int i = 0; i < m; ++i)
                {
                    for (int k = 0; k < count; ++k)
                    {
                        taps[k][i] = first[k].next (taps[k][i]);
                        taps[k][m + i] = second[k].next (taps[k][m + i]);
                    }
                }
            }

            for (int k = 0; k < count; ++k)
            {
                float* x = samples[k] + start;
                ringpass::write (ring[k], mask, wp[k], x, m);
                ringpass::positions (taps[k], positions[k], m, wp[k], mask, loopWidth);
                ringpass::positions (taps[k] + m, positions[k] + m, m, wp[k], mask, loopWidth);
                catmullRomReads (ring[k], mask, positions[k], taps[k], 2 * m, loopWidth);
                const float* t1 = taps[k];
                const float* t2 = taps[k] + m;
                for (int i = 0; i < m; ++i)
                    x[i] = t1[i] * mix + t2[i] * (1.0f - mix);
                wp[k] = (wp[k] + m) & mask;
            }
        }

        if (samePhases)
        {
            orbitPhase[count - 1] = orbitPhase[0];
            firstPhase[count - 1] = firstPhase[0];
            secondPhase[count - 1] = secondPhase[0];
        }
        for (int k = 0; k < count; ++k)
        {
            const int ch = firstChannel + k;
            auto& state = orbitStates[(size_t) ch];
            state.orbitPhase = orbitPhase[k];
            state.firstAnglePhase = firstPhase[k];
            state.secondAnglePhase = secondPhase[k];
            firstSmoothers[(size_t) ch] = first[k];
            secondSmoothers[(size_t) ch] = second[k];
            rings.writePositions[(size_t) ch] = wp[k];
        }
    };

    int ch = 0;
    for (; ch + 2 <= numChannels; ch += 2)
        runGroup (ch, std::integral_constant<int, 2> {});
    if (ch < numChannels)
        runGroup (ch, std::integral_constant<int, 1> {});
}
