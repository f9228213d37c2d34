#include "ChorusCoreCubic.h"
#include "../ChorusDspEngine.h"

void ChorusCoreCubic::prepare (const juce::dsp::ProcessSpec& newSpec, ChorusDspEngine*)
{
    spec = newSpec;
    capacity = computeChorusCoreCapacity (spec.sampleRate);
    ringSize = (int) juce::nextPowerOfTwo (capacity + 4);
    ringMask = ringSize - 1;
    rings.assign (spec.numChannels, std::vector<float> ((size_t) ringSize, 0.0f));
    writePositions.assign (spec.numChannels, 0);
}

void ChorusCoreCubic::reset()
{
    for (auto& r : rings)
        std::fill (r.begin(), r.end(), 0.0f);
    std::fill (writePositions.begin(), writePositions.end(), 0);
}

void ChorusCoreCubic::process (ChorusDspEngine& engine, const juce::dsp::AudioBlock<float>& block, float centreDelayMs)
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
    const float lo = 2.0f, hi = (float) capacity - 2.0f;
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
            const float h = p - (float) idx;

            const float xm1 = ring[(idx - 1) & ringMask];
            const float x0 = ring[idx & ringMask];
            const float x1 = ring[(idx + 1) & ringMask];
            const float x2 = ring[(idx + 2) & ringMask];
            const float h2 = h * h, h3 = h2 * h;

            x[i] = 0.5f * ((2.0f * h2 - h3 - h) * xm1 + (3.0f * h3 - 5.0f * h2 + 2.0f) * x0
                           + (4.0f * h2 - 3.0f * h3 + h) * x1 + (h3 - h2) * x2);
        }
        writePositions[(size_t) ch] = w;
    }
}
