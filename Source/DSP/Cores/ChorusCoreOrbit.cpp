#include "ChorusCoreOrbit.h"
#include "../ChorusDspEngine.h"
#include "../DspMath.h"

#include <cmath>

namespace
{
float tuning (const ChorusDspEngine& engine, int field) noexcept
{
    const float v = engine.getDerived (field);
    return std::isfinite (v) ? v : EngineInternals::getDefault (field);
}

float clampDelay (float d, float lo, float hi) noexcept
{
    if (! (d >= lo))
        return lo;
    return std::min (hi, d);
}

int rampSteps (float ms, double sampleRate) noexcept
{
    const double steps = std::floor ((double) ms * 0.001 * sampleRate);
    if (! (steps > 0.0))
        return 0;
    return (int) std::min (steps, (double) (1 << 30));
}

int ringSizeFor (int minimumSize) noexcept
{
    int size = 2;
    while (size < minimumSize)
        size <<= 1;
    return size;
}

void retime (juce::SmoothedValue<float>& smoother, int steps) noexcept
{
    const float current = smoother.getCurrentValue();
    smoother.reset (steps);
    smoother.setCurrentAndTargetValue (current);
}

float stepTowards (juce::SmoothedValue<float>& smoother, float target) noexcept
{
    if (! dspmath::approximatelyEqual (target, smoother.getTargetValue()))
        smoother.setTargetValue (target);
    return smoother.getNextValue();
}

constexpr float twoPi = juce::MathConstants<float>::twoPi;
} // namespace

ChorusCoreOrbit::ChorusCoreOrbit() = default;

float ChorusCoreOrbit::readTap (int channel, float d) const noexcept
{
    const float* ring = rings[(size_t) channel].data();
    const float p = dspmath::wrapRingPosition ((float) writePositions[(size_t) channel] - d, (float) ringSize);
    const int i = (int) p;
    const float h = p - (float) i;
    const float xm1 = ring[(i - 1) & ringMask];
    const float x0 = ring[i & ringMask];
    const float x1 = ring[(i + 1) & ringMask];
    const float x2 = ring[(i + 2) & ringMask];
    const float h2 = h * h, h3 = h2 * h;
    return 0.5f * ((2.0f * h2 - h3 - h) * xm1 + (3.0f * h3 - 5.0f * h2 + 2.0f) * x0
                   + (4.0f * h2 - 3.0f * h3 + h) * x1 + (h3 - h2) * x2);
}

void ChorusCoreOrbit::prepare (const juce::dsp::ProcessSpec& newSpec, ChorusDspEngine* engine)
{
    spec = newSpec;
    const double span110 = std::ceil (spec.sampleRate * 110.0 / 1000.0);
    capacity = (int) span110 + 4;
    ringSize = ringSizeFor ((int) span110 + 8);
    ringMask = ringSize - 1;

    const auto numChannels = (size_t) spec.numChannels;
    rings.assign (numChannels, std::vector<float> ((size_t) ringSize, 0.0f));
    writePositions.assign (numChannels, 0);
    orbitStates.assign (numChannels, OrbitState {});
    firstSmoothers.assign (numChannels, juce::SmoothedValue<float> {});
    secondSmoothers.assign (numChannels, juce::SmoothedValue<float> {});

    float smoothingMs = 20.0f;
    if (engine != nullptr)
    {
        const float live = engine->getLiveInternals().get (EngineInternals::purpleOrbitDelaySmoothingMs);
        smoothingMs = std::isfinite (live) ? std::max (live, 0.0f) : EngineInternals::getDefault (EngineInternals::purpleOrbitDelaySmoothingMs);
    }
    lastSmoothingMs = smoothingMs;

    const int steps = rampSteps (smoothingMs, spec.sampleRate);
    for (auto* bank : { &firstSmoothers, &secondSmoothers })
        for (auto& smoother : *bank)
        {
            smoother.reset (steps);
            smoother.setCurrentAndTargetValue (0.0f);
        }
}

void ChorusCoreOrbit::reset()
{
    for (auto& ring : rings)
        std::fill (ring.begin(), ring.end(), 0.0f);
    std::fill (writePositions.begin(), writePositions.end(), 0);
    std::fill (orbitStates.begin(), orbitStates.end(), OrbitState {});
    for (auto* bank : { &firstSmoothers, &secondSmoothers })
        for (auto& smoother : *bank)
            smoother.setCurrentAndTargetValue (0.0f);
    lastSmoothingMs = -1.0f;
}

void ChorusCoreOrbit::process (ChorusDspEngine& engine, const juce::dsp::AudioBlock<float>& block, float centreDelayMs)
{
    const int n = std::max (0, (int) block.getNumSamples());
    const int numChannels = std::min ((int) block.getNumChannels(), (int) rings.size());
    if (numChannels <= 0 || ringSize <= 0 || spec.sampleRate <= 0.0)
        return;

    const int maxBlock = (int) spec.maximumBlockSize;
    if (maxBlock > 0 && n > maxBlock)
    {
        for (int start = 0; start < n; start += maxBlock)
            process (engine, block.getSubBlock ((size_t) start, (size_t) std::min (maxBlock, n - start)), centreDelayMs);
        return;
    }

    // 1..6. Constants of this call.
    const float minDelay = getMinDelaySamples();
    const float maxDelay = getMaxDelaySamples();
    const float span = (float) (spec.sampleRate * 20.0 / 1000.0);
    const float sr = (float) spec.sampleRate;
    const float* centreBuffer = engine.getCentreDelayBuffer (n);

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
    if (std::abs (smoothingMs - lastSmoothingMs) > 0.001f)
    {
        const int steps = rampSteps (smoothingMs, spec.sampleRate);
        for (int ch = 0; ch < (int) firstSmoothers.size(); ++ch)
        {
            retime (firstSmoothers[(size_t) ch], steps);
            retime (secondSmoothers[(size_t) ch], steps);
        }
        lastSmoothingMs = smoothingMs;
    }

    // The two tap delays (samples) for the given phases and centre.
    auto tapDelays = [&] (const OrbitState& s, float offset, float centreMs, float& d1, float& d2) noexcept
    {
        const float K = twoPi * s.orbitPhase;
        const float M = twoPi * (s.firstAnglePhase + offset);
        const float R = twoPi * (s.secondAnglePhase + offset);
        const float sinK = std::sin (K), cosK = std::cos (K);
        const float tap1 = sinK * std::cos (M) + (1.0f - e1) * cosK * std::sin (M);
        const float tap2 = sinK * std::cos (R) + (1.0f - e2) * cosK * std::sin (R);
        const float centre = sr * centreMs / 1000.0f;
        d1 = clampDelay (tap1 * span + centre, minDelay, maxDelay);
        d2 = clampDelay (tap2 * span + centre, minDelay, maxDelay);
    };

    // 8. Per channel: only channel 1 turns its projection angles by the offset.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto& state = orbitStates[(size_t) ch];
        auto& first = firstSmoothers[(size_t) ch];
        auto& second = secondSmoothers[(size_t) ch];
        float* ring = rings[(size_t) ch].data();
        float* samples = block.getChannelPointer ((size_t) ch);
        const float offset = ch == 1 ? stereoOffset : 0.0f;

        if (! state.initialised)
        {
            float d1 = 0.0f, d2 = 0.0f;
            tapDelays (state, offset, centreBuffer != nullptr ? centreBuffer[0] : centreDelayMs, d1, d2);
            first.setCurrentAndTargetValue (d1);
            second.setCurrentAndTargetValue (d2);
            state.initialised = true;
        }

        int& wp = writePositions[(size_t) ch];
        for (int i = 0; i < n; ++i)
        {
            ring[wp] = samples[i];
            wp = (wp + 1) & ringMask;

            state.orbitPhase = dspmath::wrapPhase (state.orbitPhase + orbitIncrement, 1.0f);
            state.firstAnglePhase = dspmath::wrapPhase (state.firstAnglePhase + firstIncrement, 1.0f);
            state.secondAnglePhase = dspmath::wrapPhase (state.secondAnglePhase + secondIncrement, 1.0f);

            float t1 = 0.0f, t2 = 0.0f;
            tapDelays (state, offset, centreBuffer != nullptr ? centreBuffer[i] : centreDelayMs, t1, t2);
            const float d1 = stepTowards (first, t1);
            const float d2 = stepTowards (second, t2);

            samples[i] = readTap (ch, d1) * mix + readTap (ch, d2) * (1.0f - mix);
        }
    }
}
