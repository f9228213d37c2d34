#include "ChorusCoreOrbit.h"

#include "../FastMath.h"

#include <cmath>

using namespace coresupport;

namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;


/** The two projections of the point on the ellipse for m samples of phases
    (cycles); offset turns both projection angles. */
void projections (const float* __restrict orbit, const float* __restrict first, const float* __restrict second,
                  float* __restrict tap1, float* __restrict tap2, int m, float offset, float e1, float e2) noexcept
{
    for (int i = 0; i < m; ++i)
    {
        float sinK, cosK, sinM, cosM, sinR, cosR;
        fastmath::sinCos (twoPi * orbit[i], sinK, cosK);
        fastmath::sinCos (dropTurns (twoPi * (first[i] + offset)), sinM, cosM);
        fastmath::sinCos (dropTurns (twoPi * (second[i] + offset)), sinR, cosR);
        tap1[i] = sinK * cosM + (1.0f - e1) * cosK * sinM;
        tap2[i] = sinK * cosR + (1.0f - e2) * cosK * sinR;
    }
}
} // namespace

ChorusCoreOrbit::ChorusCoreOrbit() = default;

float ChorusCoreOrbit::readTap (int channel, float d) const noexcept
{
    const float p = dspmath::wrapRingPosition ((float) rings.writePositions[(size_t) channel] - d, (float) rings.size);
    return catmullRom (rings.rings[(size_t) channel].data(), rings.mask, p);
}

void ChorusCoreOrbit::prepare (const juce::dsp::ProcessSpec& newSpec, ChorusDspEngine* engine)
{
    spec = newSpec;
    capacity = computeChorusCoreCapacity (spec.sampleRate);

    const auto numChannels = (size_t) spec.numChannels;
    rings.prepare (numChannels, ringSizeFor (capacity + 4));
    orbitStates.assign (numChannels, OrbitState {});
    firstSmoothers.assign (numChannels, TargetGlide {});
    secondSmoothers.assign (numChannels, TargetGlide {});

    lastSmoothingMs = preparedSmoothingMs (engine, EngineInternals::purpleOrbitDelaySmoothingMs);

    TargetGlide::start (lastSmoothingMs, spec.sampleRate, firstSmoothers, secondSmoothers);
}

void ChorusCoreOrbit::reset()
{
    rings.clear();
    std::fill (orbitStates.begin(), orbitStates.end(), OrbitState {});
    TargetGlide::zero (firstSmoothers, secondSmoothers);
    lastSmoothingMs = -1.0f;
}

void ChorusCoreOrbit::process (ChorusDspEngine& engine, const juce::dsp::AudioBlock<float>& block, float centreDelayMs)
{
    const int n = std::max (0, (int) block.getNumSamples());
    const int numChannels = std::min ((int) block.getNumChannels(), (int) rings.rings.size());
    if (numChannels <= 0 || rings.size <= 0 || spec.sampleRate <= 0.0)
        return;

    if (coresupport::processInPreparedPieces (*this, engine, block, centreDelayMs, n, (int) spec.maximumBlockSize))
        return;

    // 1..6. Constants of this call.
    const DelayLaw delayAt (engine, *this, spec.sampleRate, n, centreDelayMs);

    const float c = juce::jlimit (0.0f, 1.0f, engine.getCurrentColor());
    const float angleRate = std::max (tuning (engine, EngineInternals::purpleOrbitThetaRateScaleHz), 0.0f) * c
                            + std::max (tuning (engine, EngineInternals::purpleOrbitThetaRateBaseHz), 0.0f);
    const float rate = engine.getCurrentRate();
    const float orbitIncrement = std::isfinite (rate) ? (float) ((double) rate / spec.sampleRate) : 0.0f;
    const float firstIncrement = (float) ((double) angleRate / spec.sampleRate);
    const float secondIncrement = (float) ((double) std::max (tuning (engine, EngineInternals::purpleOrbitThetaRate2Ratio), 0.1f)
                                           * (double) angleRate / spec.sampleRate);
    const float e1 = std::max (tuning (engine, EngineInternals::purpleOrbitEccentricity), 0.0f) * c;
    const float e2 = std::max (tuning (engine, EngineInternals::purpleOrbitEccentricity2Ratio), 0.0f) * e1;
    const float mix = juce::jlimit (0.0f, 1.0f, tuning (engine, EngineInternals::purpleOrbitMix1));
    const float smoothingMs = std::max (tuning (engine, EngineInternals::purpleOrbitDelaySmoothingMs), 0.0f);
    const float stereoOffset = tuning (engine, EngineInternals::purpleOrbitStereoThetaOffset);

    // 7. A new smoothing time re-times the smoothers without a jump.
    TargetGlide::retimeOnChange (smoothingMs, lastSmoothingMs, spec.sampleRate, firstSmoothers, secondSmoothers);

    // 8. Per channel, in passes: the phases step sample by sample as they
    // always have, the tap targets of a pass are computed together, then the
    // glides step sample by sample and the ring is written and read for the
    // whole pass. Only channel 1 turns its projection angles by the offset.
    const int mask = rings.mask;
    float orbitPh[passLength], firstPh[passLength], secondPh[passLength], t1[passLength], t2[passLength];
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto& state = orbitStates[(size_t) ch];
        auto& first = firstSmoothers[(size_t) ch];
        auto& second = secondSmoothers[(size_t) ch];
        float* ring = rings.rings[(size_t) ch].data();
        float* samples = block.getChannelPointer ((size_t) ch);
        const float offset = ch == 1 ? stereoOffset : 0.0f;

        if (! state.initialised)
        {
            float a = 0.0f, b = 0.0f;
            projections (&state.orbitPhase, &state.firstAnglePhase, &state.secondAnglePhase, &a, &b, 1, offset, e1, e2);
            first.setCurrentAndTarget (delayAt (0, a));
            second.setCurrentAndTarget (delayAt (0, b));
            state.initialised = true;
        }

        int wp = rings.writePositions[(size_t) ch];
        for (int start = 0; start < n; start += passLength)
        {
            const int m = std::min (passLength, n - start);
            float* x = samples + start;

            for (int i = 0; i < m; ++i)
            {
                state.orbitPhase = dspmath::wrapPhase (state.orbitPhase + orbitIncrement, 1.0f);
                state.firstAnglePhase = dspmath::wrapPhase (state.firstAnglePhase + firstIncrement, 1.0f);
                state.secondAnglePhase = dspmath::wrapPhase (state.secondAnglePhase + secondIncrement, 1.0f);
                orbitPh[i] = state.orbitPhase;
                firstPh[i] = state.firstAnglePhase;
                secondPh[i] = state.secondAnglePhase;
            }

            projections (orbitPh, firstPh, secondPh, t1, t2, m, offset, e1, e2);
            for (int i = 0; i < m; ++i)
            {
                t1[i] = delayAt (start + i, t1[i]);
                t2[i] = delayAt (start + i, t2[i]);
            }

            for (int i = 0; i < m; ++i)
            {
                t1[i] = first.next (t1[i]);
                t2[i] = second.next (t2[i]);
            }

            ringpass::write (ring, mask, wp, x, m);
            ringpass::positions (t1, orbitPh, m, wp, mask);
            ringpass::positions (t2, firstPh, m, wp, mask);
            catmullRomReads (ring, mask, orbitPh, t1, m);
            catmullRomReads (ring, mask, firstPh, t2, m);
            for (int i = 0; i < m; ++i)
                x[i] = t1[i] * mix + t2[i] * (1.0f - mix);
            wp = (wp + m) & mask;
        }
        rings.writePositions[(size_t) ch] = wp;
    }
}
