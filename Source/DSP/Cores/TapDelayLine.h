#pragma once

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <type_traits>

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
 #define MARIVOLUTE_TAP_LINE_VECTOR 1
#else
 #define MARIVOLUTE_TAP_LINE_VECTOR 0
#endif
#include <vector>

namespace coresupport
{
/** A drop-in for juce::dsp::DelayLine<float, Interpolation> (Linear or
    Lagrange3rd) as the cores use it: the same ring length, positions, delay
    split and interpolation arithmetic, so every sample read is bit for bit
    the one the JUCE line gives, without its integer divisions. JUCE's line
    wraps each position with % on every push and pop (and on reads near the
    end of the ring); here each wrap is a comparison, since no position ever
    runs a whole ring past the end. A delay that is not a number reads at
    delay 0 (JUCE's line would index outside its buffer). */
template <typename Interpolation>
class TapDelayLine
{
    static_assert (std::is_same_v<Interpolation, juce::dsp::DelayLineInterpolationTypes::Linear>
                       || std::is_same_v<Interpolation, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd>,
                   "only the linear and third-order Lagrange reads are provided");
    static constexpr bool lagrange = std::is_same_v<Interpolation, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd>;

public:
    explicit TapDelayLine (int maximumDelayInSamples = 0) { setMaximumDelayInSamples (maximumDelayInSamples); }

    /** Allocates; resets the line. */
    void setMaximumDelayInSamples (int maxDelayInSamples)
    {
        totalSize = std::max (4, maxDelayInSamples + 1);
        for (auto& channel : buffers)
            channel.assign ((size_t) totalSize, 0.0f);
        reset();
    }

    int getMaximumDelayInSamples() const noexcept { return totalSize - 1; }

    /** Allocates one ring per channel the ProcessSpec names; resets the line. */
    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        buffers.assign ((size_t) spec.numChannels, std::vector<float> ((size_t) totalSize, 0.0f));
        writePos.assign ((size_t) spec.numChannels, 0);
        readPos.assign ((size_t) spec.numChannels, 0);
        reset();
    }

    void reset() noexcept
    {
        std::fill (writePos.begin(), writePos.end(), 0);
        std::fill (readPos.begin(), readPos.end(), 0);
        for (auto& channel : buffers)
            std::fill (channel.begin(), channel.end(), 0.0f);
    }

    void pushSample (int channel, float sample) noexcept
    {
        int& w = writePos[(size_t) channel];
        buffers[(size_t) channel][(size_t) w] = sample;
        w = w == 0 ? totalSize - 1 : w - 1;
    }

    /** The sample delayInSamples (held to 0 .. the maximum) behind the read
        position, which then moves one sample on when updateReadPointer is set. */
    float popSample (int channel, float delayInSamples, bool updateReadPointer = true) noexcept
    {
        const float upper = (float) (totalSize - 1);
        const float delay = delayInSamples == delayInSamples ? juce::jlimit (0.0f, upper, delayInSamples) : 0.0f;
        int delayInt = (int) delay; // delay >= 0, so truncation is the floor
        float delayFrac = delay - (float) delayInt;

        int& r = readPos[(size_t) channel];
        const float* samples = buffers[(size_t) channel].data();
        float result;
        if constexpr (lagrange)
        {
            if (delayInt >= 1)
            {
                delayFrac++;
                delayInt--;
            }
            // r + delayInt + 3 is at most 2 totalSize: wrapping each index
            // once (twice at that one end) is the remainder.
            const int index1 = wrap (r + delayInt);
            const int index2 = wrap (index1 + 1);
            const int index3 = wrap (index2 + 1);
            const int index4 = wrap (index3 + 1);
            const float value1 = samples[index1], value2 = samples[index2], value3 = samples[index3], value4 = samples[index4];

            const float d1 = delayFrac - 1.f;
            const float d2 = delayFrac - 2.f;
            const float d3 = delayFrac - 3.f;
            const float c1 = -d1 * d2 * d3 / 6.f;
            const float c2 = d2 * d3 * 0.5f;
            const float c3 = -d1 * d3 * 0.5f;
            const float c4 = d1 * d2 / 6.f;
            result = value1 * c1 + delayFrac * (value2 * c2 + value3 * c3 + value4 * c4);
        }
        else
        {
            const int index1 = wrap (r + delayInt);
            const int index2 = wrap (index1 + 1);
            const float value1 = samples[index1], value2 = samples[index2];
            result = value1 + delayFrac * (value2 - value1);
        }

        if (updateReadPointer)
            r = r == 0 ? totalSize - 1 : r - 1;
        return result;
    }

    /** n pushSample calls of one channel, the samples taken in order. */
    void pushSamples (int channel, const float* samples, int n) noexcept
    {
        int& w = writePos[(size_t) channel];
        float* ring = buffers[(size_t) channel].data();
        for (int i = 0; i < n; ++i)
        {
            ring[w] = samples[i];
            w = w == 0 ? totalSize - 1 : w - 1;
        }
    }

    /** out[i] = popSample (channel, delays[i], true) for n samples in turn,
        bit for bit, the third-order reads four at a time where the target
        has vectors (their operations lane by lane in the scalar order). The
        pushes of those samples are the caller's: a run may read before the
        samples it pushes only where no read reaches them. */
    void popSamples (int channel, const float* delays, float* out, int n) noexcept
    {
        int i = 0;
       #if MARIVOLUTE_TAP_LINE_VECTOR
        if constexpr (lagrange)
        {
            int& r = readPos[(size_t) channel];
            const float* ring = buffers[(size_t) channel].data();
            const __m128 upper = _mm_set1_ps ((float) (totalSize - 1)), zero = _mm_setzero_ps(), one = _mm_set1_ps (1.0f);
            const __m128 two = _mm_set1_ps (2.0f), three = _mm_set1_ps (3.0f), six = _mm_set1_ps (6.0f), half = _mm_set1_ps (0.5f);
            const __m128 signBit = _mm_set1_ps (-0.0f);
            const __m128i size = _mm_set1_epi32 (totalSize), lastStart = _mm_set1_epi32 (totalSize - 4);
            for (; i + 4 <= n; i += 4)
            {
                // jlimit's clamp (a NaN reads at 0), then the split of popSample.
                const __m128 raw = _mm_loadu_ps (delays + i);
                const __m128 ordered = _mm_cmpord_ps (raw, raw);
                const __m128 held = _mm_and_ps (ordered, select (_mm_cmplt_ps (raw, zero), zero,
                                                                 select (_mm_cmplt_ps (upper, raw), upper, raw)));
                __m128i whole = _mm_cvttps_epi32 (held);
                __m128 frac = _mm_sub_ps (held, _mm_cvtepi32_ps (whole));
                const __m128i shift = _mm_cmpgt_epi32 (whole, _mm_setzero_si128()); // whole >= 1
                frac = _mm_add_ps (frac, _mm_and_ps (_mm_castsi128_ps (shift), one));
                whole = _mm_add_epi32 (whole, shift); // minus one where shifted

                // Read positions r, r - 1, ... wrapped, then index1 wrapped once.
                const __m128i back = _mm_sub_epi32 (_mm_set1_epi32 (r), _mm_setr_epi32 (0, 1, 2, 3));
                const __m128i readAt = _mm_add_epi32 (back, _mm_and_si128 (_mm_cmplt_epi32 (back, _mm_setzero_si128()), size));
                __m128i index = _mm_add_epi32 (readAt, whole);
                index = _mm_sub_epi32 (index, _mm_andnot_si128 (_mm_cmplt_epi32 (index, size), size));
                r = r - 4;
                r += r < 0 ? totalSize : 0;

                alignas (16) int idx[4];
                _mm_store_si128 (reinterpret_cast<__m128i*> (idx), index);
                __m128 v1, v2, v3, v4;
                if (_mm_movemask_epi8 (_mm_cmpgt_epi32 (index, lastStart)) == 0)
                {
                    // Each read's four points in one piece of the ring.
                    v1 = _mm_loadu_ps (ring + idx[0]);
                    v2 = _mm_loadu_ps (ring + idx[1]);
                    v3 = _mm_loadu_ps (ring + idx[2]);
                    v4 = _mm_loadu_ps (ring + idx[3]);
                    _MM_TRANSPOSE4_PS (v1, v2, v3, v4);
                }
                else
                {
                    alignas (16) float points[4][4];
                    for (int k = 0; k < 4; ++k)
                    {
                        const int i1 = idx[k], i2 = wrap (i1 + 1), i3 = wrap (i2 + 1), i4 = wrap (i3 + 1);
                        points[0][k] = ring[i1];
                        points[1][k] = ring[i2];
                        points[2][k] = ring[i3];
                        points[3][k] = ring[i4];
                    }
                    v1 = _mm_load_ps (points[0]);
                    v2 = _mm_load_ps (points[1]);
                    v3 = _mm_load_ps (points[2]);
                    v4 = _mm_load_ps (points[3]);
                }

                const __m128 d1 = _mm_sub_ps (frac, one), d2 = _mm_sub_ps (frac, two), d3 = _mm_sub_ps (frac, three);
                const __m128 minusD1 = _mm_xor_ps (d1, signBit);
                const __m128 c1 = _mm_div_ps (_mm_mul_ps (_mm_mul_ps (minusD1, d2), d3), six);
                const __m128 c2 = _mm_mul_ps (_mm_mul_ps (d2, d3), half);
                const __m128 c3 = _mm_mul_ps (_mm_mul_ps (minusD1, d3), half);
                const __m128 c4 = _mm_div_ps (_mm_mul_ps (d1, d2), six);
                const __m128 tail = _mm_add_ps (_mm_add_ps (_mm_mul_ps (v2, c2), _mm_mul_ps (v3, c3)), _mm_mul_ps (v4, c4));
                _mm_storeu_ps (out + i, _mm_add_ps (_mm_mul_ps (v1, c1), _mm_mul_ps (frac, tail)));
            }
        }
       #endif
        for (; i < n; ++i)
            out[i] = popSample (channel, delays[i], true);
    }

private:
   #if MARIVOLUTE_TAP_LINE_VECTOR
    static __m128 select (__m128 mask, __m128 a, __m128 b) noexcept { return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b)); }
   #endif

    int wrap (int index) const noexcept { return index >= totalSize ? index - totalSize : index; }

    std::vector<std::vector<float>> buffers;
    std::vector<int> writePos, readPos;
    int totalSize = 4;
};
} // namespace coresupport
