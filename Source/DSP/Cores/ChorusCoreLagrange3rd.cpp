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
    // The shortest delay read from memory, not as the constant it is: a
    // compiler that knows it folds the reads at that delay into a branch of
    // their own and then cannot vectorise the loop.
    const float minD = shortestDelay;
    const float maxD = getMaxDelaySamples();
    const int ringMask = rings.mask;

    // Worked in chunks: every read's split and weights in a plain-array loop,
    // then the chunk onto the ring, then the reads. A read never reaches the
    // sample written with it (the delay is at least two samples, one of
    // which goes to the fraction), and a chunk is short enough never to
    // overwrite a sample a read still needs, so the reads see what they would
    // see sample by sample.
    constexpr int chunk = coresupport::ChunkCentres::chunkCapacity;
    const int chunkLength = std::max (1, std::min (chunk, rings.size - capacity));
    const coresupport::ChunkCentres centres (centre, centreDelayMs);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* lfo = context.lfoFor (ch, numChannels);
        float* x = block.getChannelPointer ((size_t) ch);
        float* ring = rings.rings[(size_t) ch].data();
        int w = rings.writePositions[(size_t) ch];

        for (int start = 0; start < n; start += chunkLength)
        {
            const int len = std::min (chunkLength, n - start);
            const float* centreMs = centres.from (start);
            int back[chunk];
            float fracs[chunk], w1[chunk], w2[chunk], w3[chunk], w4[chunk];
            for (int i = 0; i < len; ++i)
            {
                float d = coresupport::modulatedDelay (fs, centreMs[i], span, lfo[start + i]);
                d = d < minD ? minD : std::min (maxD, d); // inside the line's own limit, 0 .. capacity

                // d >= 2 here, so truncation is the floor and the whole part
                // is at least 1: one sample of it always moves to the fraction.
                const int delayInt = (int) d;
                const float frac = (d - (float) delayInt) + 1.0f;
                back[i] = delayInt - 1;

                const float d1 = frac - 1.0f, d2 = frac - 2.0f, d3 = frac - 3.0f;
                constexpr float sixth = 1.0f / 6.0f;
                fracs[i] = frac;
                w1[i] = -d1 * d2 * d3 * sixth;
                w2[i] = d2 * d3 * 0.5f;
                w3[i] = -d1 * d3 * 0.5f;
                w4[i] = d1 * d2 * sixth;
            }

            float* out = x + start;
            for (int i = 0; i < len; ++i)
                ring[(w + i) & ringMask] = out[i];

            for (int i = 0; i < len; ++i)
            {
                const int base = w + i - back[i];
                const float v1 = ring[base & ringMask];
                const float v2 = ring[(base - 1) & ringMask];
                const float v3 = ring[(base - 2) & ringMask];
                const float v4 = ring[(base - 3) & ringMask];
                out[i] = v1 * w1[i] + fracs[i] * (v2 * w2[i] + v3 * w3[i] + v4 * w4[i]);
            }
            w = (w + len) & ringMask;
        }
        rings.writePositions[(size_t) ch] = w;
    }
}
