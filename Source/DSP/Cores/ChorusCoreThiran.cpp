#include "ChorusCoreThiran.h"

#include "../FastMath.h"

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
constexpr int chunkSize = 128;

/** sin and cos of the fixed phase offset (j + 1) 0.37 of satellite j's second sine. */
struct SecondOffsets
{
    float sines[ChorusCoreThiran::numSatellites], cosines[ChorusCoreThiran::numSatellites];
    SecondOffsets() noexcept
    {
        for (int j = 0; j < ChorusCoreThiran::numSatellites; ++j)
        {
            const double a = (double) ((float) (j + 1) * 0.37f);
            sines[j] = (float) std::sin (a);
            cosines[j] = (float) std::cos (a);
        }
    }
};
const SecondOffsets secondOffsets;
const float* const secondSin = secondOffsets.sines;
const float* const secondCos = secondOffsets.cosines;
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
    const float ringSize = (float) rings.size;
    // Longest chunk whose samples can all be written before its reads (see below).
    const int chunkLength = std::max (1, std::min (chunkSize, rings.size - capacity));

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto& state = channels[(size_t) ch];
        float* ring = rings.rings[(size_t) ch].data();
        int wp = rings.writePositions[(size_t) ch];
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

        // Worked in chunks so every per-sample quantity that does not need the
        // ring can be computed in plain-array loops ahead of the reads.
        for (int start = 0; start < n; start += chunkLength)
        {
            const int len = std::min (chunkLength, n - start);
            const float* ownChunk = own + start;
            const float* otherChunk = other + start;

            // Centre targets (independent per sample), then the two smoothers.
            float mainDelay[chunkSize];
            for (int i = 0; i < len; ++i)
                mainDelay[i] = msToSamples (sr, centreAt (centreBuffer, start + i, centreDelayMs));
            // The satellites' phases advance in the same loop as the two
            // smoothers: five short recursions side by side instead of one
            // after another. A phase stays in [0, 2 pi) and its step is far
            // below a turn, so one subtraction is the whole wrap.
            float satDelay[numSatellites][chunkSize];
            float steps[numSatellites];
            for (int j = 0; j < numSatellites; ++j)
                steps[j] = baseStep * rateMultipliers[j];
            for (int i = 0; i < len; ++i)
            {
                const float centreTarget = mainDelay[i];
                centre = finiteOr (centre + (centreTarget - centre) * centreCoeff, limit (centreTarget, minDelay, maxDelay));
                const float raw = limit (centre + span * ownChunk[i], minDelay, maxDelay);
                t = (1.0f - k) * raw + k * t;
                mainDelay[i] = t;

                for (int j = 0; j < numSatellites; ++j)
                {
                    const float phi = phases[(size_t) j];
                    satDelay[j][i] = phi;
                    const float next = phi + steps[j];
                    phases[(size_t) j] = next >= twoPi ? next - twoPi : next;
                }
            }

            // Satellite delays: each wobble is 0.82 sin (phi) + 0.18 sin (a + m phi)
            // with m = 1 or 2; the second sine comes from the first by the
            // angle-sum identities, so one polynomial sine and cosine per tap.
            for (int j = 0; j < numSatellites; ++j)
            {
                float* out = satDelay[j];
                const float sinA = secondSin[j], cosA = secondCos[j];
                const bool doubled = secondPhaseFactors[j] > 1.5f;
                const float depth = span * tapDepths[(size_t) j];
                if (doubled)
                {
                    for (int i = 0; i < len; ++i)
                    {
                        float sn, cs;
                        fastmath::sinCos (out[i], sn, cs);
                        out[i] = depth * (0.82f * sn + 0.18f * (sinA * (cs * cs - sn * sn) + cosA * (2.0f * sn * cs)));
                    }
                }
                else
                {
                    for (int i = 0; i < len; ++i)
                    {
                        float sn, cs;
                        fastmath::sinCos (out[i], sn, cs);
                        out[i] = depth * (0.82f * sn + 0.18f * (sinA * cs + cosA * sn));
                    }
                }
            }

            // The first two satellites also follow an LFO (the second one the
            // other channel's), the last two sit either side by the stereo spread.
            {
                float* d0 = satDelay[0];
                float* d1 = satDelay[1];
                float* d2 = satDelay[2];
                float* d3 = satDelay[3];
                const float lfo0 = 0.025f * span, lfo1 = 0.02f * span;
                const float spread = stereoSpread * s;
                for (int i = 0; i < len; ++i)
                {
                    const float tc = mainDelay[i];
                    d0[i] = limit (tc + tapOffsets[0] + d0[i] + lfo0 * ownChunk[i], minDelay, maxDelay);
                    d1[i] = limit (tc + tapOffsets[1] + d1[i] - lfo1 * (otherSign * otherChunk[i]), minDelay, maxDelay);
                    d2[i] = limit (tc + tapOffsets[2] + spread + d2[i], minDelay, maxDelay);
                    d3[i] = limit (tc + tapOffsets[3] - spread + d3[i], minDelay, maxDelay);
                }
            }

            // The whole chunk goes onto the ring before any read: the chunk is
            // short enough never to reach a sample a read still needs, and a
            // read at the shortest delay gives the slot not yet written a zero
            // weight, so the reads see what they would see sample by sample.
            float* samples = block.getChannelPointer ((size_t) ch) + start;
            const int firstWrite = wp;
            for (int i = 0; i < len; ++i)
                ring[(firstWrite + i) & ringMask] = samples[i];
            wp = (firstWrite + len) & ringMask;

            float* delays[numSatellites + 1] { mainDelay, satDelay[0], satDelay[1], satDelay[2], satDelay[3] };
            for (float* d : delays)
            {
                for (int i = 0; i < len; ++i)
                {
                    // Read position behind the write position after sample i.
                    float p = (float) ((firstWrite + i + 1) & ringMask) - d[i];
                    p += p < 0.0f ? ringSize : 0.0f;
                    d[i] = std::max (p, 0.0f);
                }
                catmullRomReads (ring, ringMask, d, d, len);
            }

            for (int i = 0; i < len; ++i)
            {
                const float sum = mainWeight * mainDelay[i] + tapWeights[0] * satDelay[0][i] + tapWeights[1] * satDelay[1][i]
                                  + tapWeights[2] * satDelay[2][i] + tapWeights[3] * satDelay[3][i];
                y = (1.0f - a) * sum + a * y;
                samples[i] = y;
            }
        }

        state.centreState = centre;
        state.smoothedDelay = t;
        state.outputState = y;
        state.phases = phases;
        rings.writePositions[(size_t) ch] = wp;
    }
}
