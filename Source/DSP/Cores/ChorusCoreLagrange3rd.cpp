#include "ChorusCoreLagrange3rd.h"

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
 #include <xmmintrin.h>
#endif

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
            coresupport::writeRing (ring, ringMask, w, out, len);

            const auto read = [&] (int k) noexcept
            {
                const int base = w + k - back[k];
                const float v1 = ring[base & ringMask];
                const float v2 = ring[(base - 1) & ringMask];
                const float v3 = ring[(base - 2) & ringMask];
                const float v4 = ring[(base - 3) & ringMask];
                return v1 * w1[k] + fracs[k] * (v2 * w2[k] + v3 * w3[k] + v4 * w4[k]);
            };
            int i = 0;
#if defined (__SSE2__) || defined (_M_X64)
            // Four reads at a time where all their points lie in one piece of
            // the ring: each read's four points in one load, transposed so a
            // register holds one point of four reads, then the scalar
            // operations in their order, lane by lane (the same bits).
            const __m128i steps = _mm_setr_epi32 (0, 1, 2, 3), masks = _mm_set1_epi32 (ringMask);
            const __m128i lowest = _mm_set1_epi32 (3);
            for (; i + 4 <= len; i += 4)
            {
                const __m128i at = _mm_add_epi32 (_mm_set1_epi32 (w + i), steps);
                const __m128i base = _mm_and_si128 (_mm_sub_epi32 (at, _mm_loadu_si128 (reinterpret_cast<const __m128i*> (back + i))), masks);
                // A read whose points wrap round the ring's start takes them one by one.
                if (_mm_movemask_epi8 (_mm_cmplt_epi32 (base, lowest)) != 0)
                {
                    for (int k = i; k < i + 4; ++k)
                        out[k] = read (k);
                    continue;
                }
                alignas (16) int idx[4];
                _mm_store_si128 (reinterpret_cast<__m128i*> (idx), base);
                __m128 p4 = _mm_loadu_ps (ring + idx[0] - 3); // v4 v3 v2 v1 of read 0
                __m128 p3 = _mm_loadu_ps (ring + idx[1] - 3);
                __m128 p2 = _mm_loadu_ps (ring + idx[2] - 3);
                __m128 p1 = _mm_loadu_ps (ring + idx[3] - 3);
                _MM_TRANSPOSE4_PS (p4, p3, p2, p1); // now p4 = v4 of reads 0..3, ..., p1 = v1
                const __m128 inner = _mm_add_ps (_mm_add_ps (_mm_mul_ps (p2, _mm_loadu_ps (w2 + i)), _mm_mul_ps (p3, _mm_loadu_ps (w3 + i))),
                                                 _mm_mul_ps (p4, _mm_loadu_ps (w4 + i)));
                _mm_storeu_ps (out + i, _mm_add_ps (_mm_mul_ps (p1, _mm_loadu_ps (w1 + i)), _mm_mul_ps (_mm_loadu_ps (fracs + i), inner)));
            }
#endif
            for (; i < len; ++i)
                out[i] = read (i);
            w = (w + len) & ringMask;
        }
        rings.writePositions[(size_t) ch] = w;
    }
}
