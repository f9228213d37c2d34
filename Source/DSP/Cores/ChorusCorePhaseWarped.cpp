#include "ChorusCorePhaseWarped.h"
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

/** d limited to [lo, hi]; a value that is not a number gives lo. */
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

/** New ramp length, holding the current value and stopping any ramp. */
void retime (juce::SmoothedValue<float>& smoother, int steps) noexcept
{
    const float current = smoother.getCurrentValue();
    smoother.reset (steps);
    smoother.setCurrentAndTargetValue (current);
}

float catmullRom (const float* ring, int mask, float p) noexcept
{
    const int i = (int) p;
    const float h = p - (float) i;
    const float xm1 = ring[(i - 1) & mask];
    const float x0 = ring[i & mask];
    const float x1 = ring[(i + 1) & mask];
    const float x2 = ring[(i + 2) & mask];
    const float h2 = h * h, h3 = h2 * h;
    return 0.5f * ((2.0f * h2 - h3 - h) * xm1 + (3.0f * h3 - 5.0f * h2 + 2.0f) * x0
                   + (4.0f * h2 - 3.0f * h3 + h) * x1 + (h3 - h2) * x2);
}

constexpr float twoPi = juce::MathConstants<float>::twoPi;
} // namespace

ChorusCorePhaseWarped::ChorusCorePhaseWarped() = default;

void ChorusCorePhaseWarped::prepare (const juce::dsp::ProcessSpec& newSpec, ChorusDspEngine* engine)
{
    spec = newSpec;
    const double span110 = std::ceil (spec.sampleRate * 110.0 / 1000.0);
    capacity = (int) span110 + 4;
    ringSize = ringSizeFor ((int) span110 + 8);
    ringMask = ringSize - 1;

    const auto numChannels = (size_t) spec.numChannels;
    rings.assign (numChannels, std::vector<float> ((size_t) ringSize, 0.0f));
    writePositions.assign (numChannels, 0);
    warpStates.assign (numChannels, WarpState {});
    smoothers.assign (numChannels, juce::SmoothedValue<float> {});

    float smoothingMs = 20.0f;
    if (engine != nullptr)
    {
        const float live = engine->getLiveInternals().get (EngineInternals::purpleWarpDelaySmoothingMs);
        smoothingMs = std::isfinite (live) ? std::max (live, 0.0f) : EngineInternals::getDefault (EngineInternals::purpleWarpDelaySmoothingMs);
    }
    lastSmoothingMs = smoothingMs;

    const int steps = rampSteps (smoothingMs, spec.sampleRate);
    for (auto& smoother : smoothers)
    {
        smoother.reset (steps);
        smoother.setCurrentAndTargetValue (0.0f);
    }
}

void ChorusCorePhaseWarped::reset()
{
    for (auto& ring : rings)
        std::fill (ring.begin(), ring.end(), 0.0f);
    std::fill (writePositions.begin(), writePositions.end(), 0);
    std::fill (warpStates.begin(), warpStates.end(), WarpState {});
    for (auto& smoother : smoothers)
        smoother.setCurrentAndTargetValue (0.0f);
    lastSmoothingMs = -1.0f;
}

void ChorusCorePhaseWarped::process (ChorusDspEngine& engine, const juce::dsp::AudioBlock<float>& block, float centreDelayMs)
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

    // 1..4. Constants of this call.
    const float minDelay = getMinDelaySamples();
    const float maxDelay = getMaxDelaySamples();
    const float span = (float) (spec.sampleRate * 20.0 / 1000.0);
    const float sr = (float) spec.sampleRate;
    const float* centreBuffer = engine.getCentreDelayBuffer (n);

    const float c = juce::jlimit (0.0f, 1.0f, engine.getCurrentColor());
    const float u = std::max (tuning (engine, EngineInternals::purpleWarpA), 0.0f) * c;
    const float w = std::max (tuning (engine, EngineInternals::purpleWarpB), 0.0f) * c;
    const float K = std::max (tuning (engine, EngineInternals::purpleWarpKBase) + tuning (engine, EngineInternals::purpleWarpKScale) * c, 0.1f);
    const float smoothingMs = std::max (tuning (engine, EngineInternals::purpleWarpDelaySmoothingMs), 0.0f);
    const float rate = engine.getCurrentRate();
    const float increment = std::isfinite (rate) ? (float) (rate / spec.sampleRate) : 0.0f;

    // 5. A new smoothing time re-times the smoothers without a jump.
    if (std::abs (smoothingMs - lastSmoothingMs) > 0.001f)
    {
        const int steps = rampSteps (smoothingMs, spec.sampleRate);
        for (auto& smoother : smoothers)
            retime (smoother, steps);
        lastSmoothingMs = smoothingMs;
    }

    auto warp = [u, w, K] (float phase) noexcept
    {
        const float theta = twoPi * phase;
        return std::sin (theta + u * std::sin (K * theta + w * std::sin (theta)));
    };

    // 6. Per channel.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto& state = warpStates[(size_t) ch];
        auto& smoother = smoothers[(size_t) ch];
        float* ring = rings[(size_t) ch].data();
        int wp = writePositions[(size_t) ch];
        float* samples = block.getChannelPointer ((size_t) ch);

        if (! state.initialised)
        {
            const float c0 = centreBuffer != nullptr ? centreBuffer[0] : centreDelayMs;
            const float d = clampDelay (sr * c0 / 1000.0f + warp (state.phase) * span, minDelay, maxDelay);
            smoother.setCurrentAndTargetValue (d);
            state.initialised = true;
        }

        float phase = state.phase;
        for (int i = 0; i < n; ++i)
        {
            ring[wp] = samples[i];
            wp = (wp + 1) & ringMask;

            phase = dspmath::wrapPhase (phase + increment, 1.0f);
            const float ci = centreBuffer != nullptr ? centreBuffer[i] : centreDelayMs;
            const float target = clampDelay (sr * ci / 1000.0f + warp (phase) * span, minDelay, maxDelay);
            if (! dspmath::approximatelyEqual (target, smoother.getTargetValue()))
                smoother.setTargetValue (target);
            const float d = smoother.getNextValue();

            const float p = dspmath::wrapRingPosition ((float) wp - d, (float) ringSize);
            samples[i] = catmullRom (ring, ringMask, p);
        }

        state.phase = phase;
        writePositions[(size_t) ch] = wp;
    }
}
