#include "ChorusCoreThiran.h"

#include <cmath>

using namespace coresupport;
using dspmath::limit;

namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;

/** A phase in radians brought into [0, 2 pi); a non-finite phase restarts at 0. */
float wrapRadians (float phase) noexcept
{
    return dspmath::wrapFiniteInto (phase, twoPi);
}

/** Keeps a smoothed state finite: a value that overflowed restarts at the target. */
float finiteOr (float v, float fallback) noexcept
{
    return std::isfinite (v) ? v : fallback;
}

constexpr float rateMultipliers[ChorusCoreThiran::numSatellites] { 0.71f, 1.09f, 0.47f, 1.61f };
constexpr float secondPhaseFactors[ChorusCoreThiran::numSatellites] { 1.0f, 1.0f, 2.0f, 2.0f };
} // namespace

ChorusCoreThiran::ChorusCoreThiran() = default;

void ChorusCoreThiran::resetChannel (ChannelState& state, int channel) const noexcept
{
    state.smoothedDelay = 0.0f;
    state.initialised = false;
    state.outputState = 0.0f;
    state.centreState = 0.0f;
    state.centreInitialised = false;
    for (int j = 0; j < numSatellites; ++j)
    {
        const float fj = (float) j;
        state.phases[(size_t) j] = wrapRadians (0.61f * fj + 0.43f * (float) channel + 0.29f * fj * fj);
    }
}

void ChorusCoreThiran::prepare (const juce::dsp::ProcessSpec& newSpec, ChorusDspEngine*)
{
    spec = newSpec;
    capacity = computeChorusCoreCapacity (spec.sampleRate);

    const auto numChannels = (size_t) spec.numChannels;
    rings.prepare (numChannels, ringSizeFor (capacity + 4));
    channels.assign (numChannels, ChannelState {});
    for (size_t ch = 0; ch < numChannels; ++ch)
        resetChannel (channels[ch], (int) ch);

    const float sr = (float) spec.sampleRate;
    if (sr > 0.0f)
    {
        centreCoeff = 1.0f - std::exp (-1.0f / (sr * 0.003f));
        delayCoeff = std::exp (-1.0f / (sr * 0.006f));
        outputCoeff = std::exp (-51522.12f / sr);
    }
    else
    {
        centreCoeff = 1.0f;
        delayCoeff = 0.0f;
        outputCoeff = 0.0f;
    }
}

void ChorusCoreThiran::reset()
{
    rings.clear();
    for (size_t ch = 0; ch < channels.size(); ++ch)
        resetChannel (channels[ch], (int) ch);
}

void ChorusCoreThiran::process (ChorusDspEngine& engine, const juce::dsp::AudioBlock<float>& block, float centreDelayMs)
{
    const int n = (int) block.getNumSamples();
    const int numChannels = std::min ((int) block.getNumChannels(), (int) channels.size());
    if (n <= 0 || numChannels <= 0 || rings.size <= 0)
        return;

    if (coresupport::processInPreparedPieces (*this, engine, block, centreDelayMs, n, (int) spec.maximumBlockSize))
        return;

    const float minDelay = getMinDelaySamples();
    const float maxDelay = getMaxDelaySamples();
    const float sr = (float) spec.sampleRate;
    const float span = sr * 20.0f / 1000.0f;
    const float c = finiteOr (msToSamples (sr, centreDelayMs), 0.0f);
    const float rate = juce::jlimit (0.01f, 20.0f, finiteOr (engine.getCurrentRate(), 0.01f));
    const float baseStep = rate * twoPi / sr;

    const float* centreBuffer = engine.getCentreDelayBuffer (n);
    const float* left = engine.getLeftLfoBuffer();
    const float* right = engine.getRightLfoBuffer();
    const bool mono = block.getNumChannels() < 2;
    const float k = delayCoeff;
    const float a = outputCoeff;
    const int ringMask = rings.mask;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto& state = channels[(size_t) ch];
        float* ring = rings.rings[(size_t) ch].data();
        int wp = rings.writePositions[(size_t) ch];
        float* samples = block.getChannelPointer ((size_t) ch);

        const float* own = (mono || ch == 0) ? left : right;
        const float* other = mono ? left : (ch == 0 ? right : left);
        const float otherSign = mono ? -1.0f : 1.0f;
        const float s = ch == 0 ? 1.0f : -1.0f;

        if (! state.centreInitialised)
        {
            state.centreState = c;
            state.centreInitialised = true;
        }
        if (! state.initialised)
        {
            state.smoothedDelay = limit (c + span * own[0], minDelay, maxDelay);
            state.initialised = true;
        }

        float centre = state.centreState;
        float t = state.smoothedDelay;
        float y = state.outputState;
        auto phases = state.phases;

        for (int i = 0; i < n; ++i)
        {
            const float centreTarget = msToSamples (sr, centreAt (centreBuffer, i, centreDelayMs));
            centre = finiteOr (centre + (centreTarget - centre) * centreCoeff, limit (centreTarget, minDelay, maxDelay));

            const float ownValue = own[i];
            const float otherValue = otherSign * other[i];
            const float raw = limit (centre + span * ownValue, minDelay, maxDelay);
            t = (1.0f - k) * raw + k * t;

            ring[wp] = samples[i];
            wp = (wp + 1) & ringMask;

            float w[numSatellites];
            for (int j = 0; j < numSatellites; ++j)
            {
                const float phi = phases[(size_t) j];
                w[j] = 0.82f * std::sin (phi) + 0.18f * std::sin ((float) (j + 1) * 0.37f + secondPhaseFactors[j] * phi);
                phases[(size_t) j] = wrapRadians (phi + baseStep * rateMultipliers[j]);
            }

            const float delays[numSatellites + 1] {
                t,
                limit (t + tapOffsets[0] + span * tapDepths[0] * w[0] + 0.025f * span * ownValue, minDelay, maxDelay),
                limit (t + tapOffsets[1] + span * tapDepths[1] * w[1] - 0.02f * span * otherValue, minDelay, maxDelay),
                limit (t + tapOffsets[2] + stereoSpread * s + span * tapDepths[2] * w[2], minDelay, maxDelay),
                limit (t + tapOffsets[3] - stereoSpread * s + span * tapDepths[3] * w[3], minDelay, maxDelay)
            };

            float taps[numSatellites + 1];
            for (int j = 0; j <= numSatellites; ++j)
            {
                float p = (float) wp - delays[j];
                if (p < 0.0f)
                    p += (float) rings.size;
                p = std::max (p, 0.0f);
                const int m = (int) p;
                taps[j] = catmullRom (ring, ringMask, m, p - (float) m);
            }

            const float sum = mainWeight * taps[0] + tapWeights[0] * taps[1] + tapWeights[1] * taps[2]
                              + tapWeights[2] * taps[3] + tapWeights[3] * taps[4];
            y = (1.0f - a) * sum + a * y;
            samples[i] = y;
        }

        state.centreState = centre;
        state.smoothedDelay = t;
        state.outputState = y;
        state.phases = phases;
        rings.writePositions[(size_t) ch] = wp;
    }
}
