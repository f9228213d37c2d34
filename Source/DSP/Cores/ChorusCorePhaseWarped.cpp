#include "ChorusCorePhaseWarped.h"

#include <cmath>

using namespace coresupport;

namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;
} // namespace

ChorusCorePhaseWarped::ChorusCorePhaseWarped() = default;

void ChorusCorePhaseWarped::prepare (const juce::dsp::ProcessSpec& newSpec, ChorusDspEngine* engine)
{
    spec = newSpec;
    capacity = computeChorusCoreCapacity (spec.sampleRate);

    const auto numChannels = (size_t) spec.numChannels;
    rings.prepare (numChannels, ringSizeFor (capacity + 4));
    warpStates.assign (numChannels, WarpState {});
    smoothers.assign (numChannels, juce::SmoothedValue<float> {});

    lastSmoothingMs = preparedSmoothingMs (engine, EngineInternals::purpleWarpDelaySmoothingMs);

    startSmoothers (lastSmoothingMs, spec.sampleRate, smoothers);
}

void ChorusCorePhaseWarped::reset()
{
    rings.clear();
    std::fill (warpStates.begin(), warpStates.end(), WarpState {});
    zeroSmoothers (smoothers);
    lastSmoothingMs = -1.0f;
}

void ChorusCorePhaseWarped::process (ChorusDspEngine& engine, const juce::dsp::AudioBlock<float>& block, float centreDelayMs)
{
    const int n = std::max (0, (int) block.getNumSamples());
    const int numChannels = std::min ((int) block.getNumChannels(), (int) rings.rings.size());
    if (numChannels <= 0 || rings.size <= 0 || spec.sampleRate <= 0.0)
        return;

    if (coresupport::processInPreparedPieces (*this, engine, block, centreDelayMs, n, (int) spec.maximumBlockSize))
        return;

    // 1..4. Constants of this call.
    const DelayLaw delayAt (engine, *this, spec.sampleRate, n, centreDelayMs);

    const float c = juce::jlimit (0.0f, 1.0f, engine.getCurrentColor());
    const float u = std::max (tuning (engine, EngineInternals::purpleWarpA), 0.0f) * c;
    const float w = std::max (tuning (engine, EngineInternals::purpleWarpB), 0.0f) * c;
    const float K = std::max (tuning (engine, EngineInternals::purpleWarpKBase) + tuning (engine, EngineInternals::purpleWarpKScale) * c, 0.1f);
    const float smoothingMs = std::max (tuning (engine, EngineInternals::purpleWarpDelaySmoothingMs), 0.0f);
    const float rate = engine.getCurrentRate();
    const float increment = std::isfinite (rate) ? (float) (rate / spec.sampleRate) : 0.0f;

    // 5. A new smoothing time re-times the smoothers without a jump.
    retimeOnChange (smoothingMs, lastSmoothingMs, spec.sampleRate, smoothers);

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
        float* ring = rings.rings[(size_t) ch].data();
        int wp = rings.writePositions[(size_t) ch];
        const int ringMask = rings.mask;
        float* samples = block.getChannelPointer ((size_t) ch);

        if (! state.initialised)
        {
            const float d = delayAt (0, warp (state.phase));
            smoother.setCurrentAndTargetValue (d);
            state.initialised = true;
        }

        float phase = state.phase;
        for (int i = 0; i < n; ++i)
        {
            ring[wp] = samples[i];
            wp = (wp + 1) & ringMask;

            phase = dspmath::wrapPhase (phase + increment, 1.0f);
            const float target = delayAt (i, warp (phase));
            const float d = stepTowards (smoother, target);

            const float p = dspmath::wrapRingPosition ((float) wp - d, (float) rings.size);
            samples[i] = catmullRom (ring, ringMask, p);
        }

        state.phase = phase;
        rings.writePositions[(size_t) ch] = wp;
    }
}
