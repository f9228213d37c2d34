#include "ChorusCoreOrbit.h"

#include <cmath>

using namespace coresupport;

namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;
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
    firstSmoothers.assign (numChannels, juce::SmoothedValue<float> {});
    secondSmoothers.assign (numChannels, juce::SmoothedValue<float> {});

    lastSmoothingMs = preparedSmoothingMs (engine, EngineInternals::purpleOrbitDelaySmoothingMs);

    startSmoothers (lastSmoothingMs, spec.sampleRate, firstSmoothers, secondSmoothers);
}

void ChorusCoreOrbit::reset()
{
    rings.clear();
    std::fill (orbitStates.begin(), orbitStates.end(), OrbitState {});
    zeroSmoothers (firstSmoothers, secondSmoothers);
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
    retimeOnChange (smoothingMs, lastSmoothingMs, spec.sampleRate, firstSmoothers, secondSmoothers);

    // The two tap delays (samples) of sample i for the given phases.
    auto tapDelays = [&] (const OrbitState& s, float offset, int i, float& d1, float& d2) noexcept
    {
        const float K = twoPi * s.orbitPhase;
        const float M = twoPi * (s.firstAnglePhase + offset);
        const float R = twoPi * (s.secondAnglePhase + offset);
        const float sinK = std::sin (K), cosK = std::cos (K);
        const float tap1 = sinK * std::cos (M) + (1.0f - e1) * cosK * std::sin (M);
        const float tap2 = sinK * std::cos (R) + (1.0f - e2) * cosK * std::sin (R);
        d1 = delayAt (i, tap1);
        d2 = delayAt (i, tap2);
    };

    // 8. Per channel: only channel 1 turns its projection angles by the offset.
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
            float d1 = 0.0f, d2 = 0.0f;
            tapDelays (state, offset, 0, d1, d2);
            first.setCurrentAndTargetValue (d1);
            second.setCurrentAndTargetValue (d2);
            state.initialised = true;
        }

        int& wp = rings.writePositions[(size_t) ch];
        for (int i = 0; i < n; ++i)
        {
            ring[wp] = samples[i];
            wp = (wp + 1) & rings.mask;

            state.orbitPhase = dspmath::wrapPhase (state.orbitPhase + orbitIncrement, 1.0f);
            state.firstAnglePhase = dspmath::wrapPhase (state.firstAnglePhase + firstIncrement, 1.0f);
            state.secondAnglePhase = dspmath::wrapPhase (state.secondAnglePhase + secondIncrement, 1.0f);

            float t1 = 0.0f, t2 = 0.0f;
            tapDelays (state, offset, i, t1, t2);
            const float d1 = stepTowards (first, t1);
            const float d2 = stepTowards (second, t2);

            samples[i] = readTap (ch, d1) * mix + readTap (ch, d2) * (1.0f - mix);
        }
    }
}
