#include "ChorusCoreLagrange5th.h"

void ChorusCoreLagrange5th::process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs)
{
    const int numChannels = (int) std::min (block.getNumChannels(), rings.rings.size());
    const int n = (int) block.getNumSamples();
    if (numChannels <= 0 || n <= 0 || rings.size <= 0)
        return;

    const float* centre = context.centreBuffer (n);
    const float span = (float) (spec.sampleRate * 20.0 / 1000.0);
    const float fs = (float) spec.sampleRate;
    const float minD = shortestDelay;
    const float maxD = getMaxDelaySamples();
    const int mask = rings.mask;
    const auto width = coresupport::widestLoops();

    // Worked in chunks: every read's index and fraction in a plain-array
    // loop, then the chunk onto the ring, then the reads. A read never
    // reaches past the newest sample of its own time (at the shortest delay
    // the slot after it has weight 0), and a chunk is short enough never to
    // overwrite a sample a read still needs, so the reads see what they
    // would see sample by sample. A delay of d reads the input of d - 1
    // samples ago.
    const int chunkLength = std::max (1, std::min (tapChunk, rings.size - capacity));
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
            int index[tapChunk];
            float fraction[tapChunk], delays[tapChunk];
            for (int i = 0; i < len; ++i)
            {
                const float d = coresupport::modulatedDelay (fs, centreMs[i], span, lfo[start + i]);
                delays[i] = d < minD ? minD : std::min (maxD, d); // a NaN lands on the longest delay
            }
            coresupport::splitReads (w + 1, delays, mask, index, fraction, len);

            float* chunk = x + start;
            coresupport::writeRing (ring, mask, w, chunk, len);
            coresupport::sincReads (ring, mask, index, fraction, chunk, len, width);
            w = (w + len) & mask;
        }
        rings.writePositions[(size_t) ch] = w;
    }
}
