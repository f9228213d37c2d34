#include "ChorusCoreLagrange3rd.h"

void ChorusCoreLagrange3rd::process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs)
{
    const int numChannels = (int) std::min (block.getNumChannels(), rings.rings.size());
    const int n = (int) block.getNumSamples();
    if (numChannels <= 0 || n <= 0 || capacity <= 0)
        return;

    const float* centre = context.centreBuffer (n);
    const float span = (float) (spec.sampleRate * 20.0 / 1000.0);
    const float fs = (float) spec.sampleRate;
    const float minD = getMinDelaySamples();
    const float maxD = getMaxDelaySamples();
    const float lineLimit = (float) capacity; // the longest delay the line itself accepts
    const int ringMask = rings.mask;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* lfo = context.lfoFor (ch, numChannels);
        float* x = block.getChannelPointer ((size_t) ch);
        float* ring = rings.rings[(size_t) ch].data();
        int w = rings.writePositions[(size_t) ch];

        for (int i = 0; i < n; ++i)
        {
            float d = coresupport::modulatedDelay (fs, coresupport::centreAt (centre, i, centreDelayMs), span, lfo[i]);
            d = d < minD ? minD : std::min (maxD, d);
            d = juce::jlimit (0.0f, lineLimit, d);

            ring[w] = x[i];

            int delayInt = (int) d; // d >= 2 here, so truncation is the floor
            float frac = d - (float) delayInt;
            if (delayInt >= 1)
            {
                frac += 1.0f;
                --delayInt;
            }
            const int base = w - delayInt;
            const float v1 = ring[base & ringMask];
            const float v2 = ring[(base - 1) & ringMask];
            const float v3 = ring[(base - 2) & ringMask];
            const float v4 = ring[(base - 3) & ringMask];
            const float d1 = frac - 1.0f, d2 = frac - 2.0f, d3 = frac - 3.0f;
            constexpr float sixth = 1.0f / 6.0f;
            const float c1 = -d1 * d2 * d3 * sixth;
            const float c2 = d2 * d3 * 0.5f;
            const float c3 = -d1 * d3 * 0.5f;
            const float c4 = d1 * d2 * sixth;
            x[i] = v1 * c1 + frac * (v2 * c2 + v3 * c3 + v4 * c4);

            w = (w + 1) & ringMask;
        }
        rings.writePositions[(size_t) ch] = w;
    }
}
