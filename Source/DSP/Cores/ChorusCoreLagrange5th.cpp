#include "ChorusCoreLagrange5th.h"
#include "../ChorusDspEngine.h"

void ChorusCoreLagrange5th::prepare (const juce::dsp::ProcessSpec& newSpec, ChorusDspEngine*)
{
    spec = newSpec;
    capacity = computeChorusCoreCapacity (spec.sampleRate);
    ringSize = (int) juce::nextPowerOfTwo (capacity + 6);
    ringMask = ringSize - 1;
    rings.assign (spec.numChannels, std::vector<float> ((size_t) ringSize, 0.0f));
    writePositions.assign (spec.numChannels, 0);
}

void ChorusCoreLagrange5th::reset()
{
    for (auto& r : rings)
        std::fill (r.begin(), r.end(), 0.0f);
    std::fill (writePositions.begin(), writePositions.end(), 0);
}

void ChorusCoreLagrange5th::process (ChorusDspEngine& engine, const juce::dsp::AudioBlock<float>& block, float centreDelayMs)
{
    const int numChannels = (int) std::min (block.getNumChannels(), rings.size());
    const int n = (int) block.getNumSamples();
    if (numChannels <= 0 || n <= 0 || ringSize <= 0)
        return;

    const float* centre = engine.getCentreDelayBuffer (n);
    const float span = (float) (spec.sampleRate * 20.0 / 1000.0);
    const float fs = (float) spec.sampleRate;
    const float minD = getMinDelaySamples();
    const float maxD = getMaxDelaySamples();
    const float lo = 3.0f, hi = (float) capacity - 3.0f;
    const float size = (float) ringSize;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* lfo = engine.getLfoBufferForChannel (ch, numChannels);
        float* x = block.getChannelPointer ((size_t) ch);
        float* ring = rings[(size_t) ch].data();
        int w = writePositions[(size_t) ch];

        for (int i = 0; i < n; ++i)
        {
            ring[w] = x[i];
            w = (w + 1) & ringMask;

            const float c = centre != nullptr ? centre[i] : centreDelayMs;
            float d = fs * c / 1000.0f + span * lfo[i];
            d = d < minD ? minD : std::min (maxD, d);
            d = d < lo ? lo : std::min (hi, d);

            float p = (float) w - d;
            if (p < 0.0f)
                p += size; // d never exceeds the ring, so one wrap is enough
            const int idx = (int) p;
            const float f = p - (float) idx;

            const float t0 = ring[(idx - 2) & ringMask];
            const float t1 = ring[(idx - 1) & ringMask];
            const float t2 = ring[idx & ringMask];
            const float t3 = ring[(idx + 1) & ringMask];
            const float t4 = ring[(idx + 2) & ringMask];
            const float t5 = ring[(idx + 3) & ringMask];

            // Basis polynomials on the nodes -2..3: products of (f - x_j) over
            // j != k divided by the fixed node products.
            const float a0 = f + 2.0f, a1 = f + 1.0f, a2 = f, a3 = f - 1.0f, a4 = f - 2.0f, a5 = f - 3.0f;
            const float p01 = a0 * a1, p012 = p01 * a2, p0123 = p012 * a3;
            const float s45 = a4 * a5, s345 = a3 * s45, s2345 = a2 * s345;
            const float l0 = (a1 * s2345) * (-1.0f / 120.0f);
            const float l1 = (a0 * s2345) * (1.0f / 24.0f);
            const float l2 = (p01 * s345) * (-1.0f / 12.0f);
            const float l3 = (p012 * s45) * (1.0f / 12.0f);
            const float l4 = (p0123 * a5) * (-1.0f / 24.0f);
            const float l5 = (p0123 * a4) * (1.0f / 120.0f);

            x[i] = t0 * l0 + t1 * l1 + t2 * l2 + t3 * l3 + t4 * l4 + t5 * l5;
        }
        writePositions[(size_t) ch] = w;
    }
}
