#include "BandLimitedRead.h"

#include "../DspMath.h"

#include <algorithm>
#include <cmath>

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
 #define MARIVOLUTE_SINC_VECTOR 1
#else
 #define MARIVOLUTE_SINC_VECTOR 0
#endif

namespace coresupport
{
namespace
{
constexpr int taps = SincRead::taps;
constexpr int half = SincRead::reach;
constexpr int fractions = SincRead::fractions;

/** Row k: the weights of fraction k / fractions, then how far each moves
    by fraction k + 1. Made once when the library loads, so no read ever
    waits for it. */
struct SincTable
{
    alignas (64) float rows[fractions][2 * taps];

    SincTable() noexcept
    {
        constexpr double beta = 9.0, cut = 0.9, pi = 3.14159265358979323846;
        const double pedestal = 1.0, peak = dspmath::besselI0 (beta) - pedestal;
        double weights[fractions + 1][taps];
        for (int k = 0; k <= fractions; ++k)
        {
            const double f = (double) k / fractions;
            double sum = 0.0;
            for (int j = 0; j < taps; ++j)
            {
                const double t = (double) (j - (half - 1)) - f; // tap offset from the read position
                const double edge = 1.0 - (t / half) * (t / half);
                const double window = edge > 0.0 ? (dspmath::besselI0 (beta * std::sqrt (edge)) - pedestal) / peak : 0.0;
                const double x = cut * t;
                const double sinc = x == 0.0 ? 1.0 : std::sin (pi * x) / (pi * x);
                weights[k][j] = cut * sinc * window;
                sum += weights[k][j];
            }
            for (int j = 0; j < taps; ++j)
                weights[k][j] /= sum; // every fraction passes DC at unity
        }
        for (int k = 0; k < fractions; ++k)
            for (int j = 0; j < taps; ++j)
            {
                rows[k][j] = (float) weights[k][j];
                rows[k][taps + j] = (float) weights[k + 1][j] - (float) weights[k][j];
            }
    }
};

const SincTable table;

/** The table row and the step into it of a fraction in [0, 1]. */
inline const float* rowFor (float fraction, float& step) noexcept
{
    const float scaled = fraction * (float) fractions;
    const int k = std::min ((int) scaled, fractions - 1);
    step = scaled - (float) k;
    return table.rows[k];
}

/** The read with every point given: point[j] = ring[index - 7 + j]. The
    order of the sums is the vector builds': eight partial sums of two
    products, folded in halves. */
inline float readPoints (const float* point, float fraction) noexcept
{
    float step;
    const float* row = rowFor (fraction, step);
    float partial[8];
    for (int j = 0; j < 8; ++j)
    {
        const float w0 = row[j] + step * row[taps + j];
        const float w1 = row[8 + j] + step * row[taps + 8 + j];
        partial[j] = point[j] * w0 + point[8 + j] * w1;
    }
    float quarter[4];
    for (int j = 0; j < 4; ++j)
        quarter[j] = partial[j] + partial[4 + j];
    return (quarter[0] + quarter[2]) + (quarter[1] + quarter[3]);
}

/** Whether every point of a read lies in one piece of the ring. */
inline bool inOnePiece (int index, int mask) noexcept
{
    return index >= half - 1 && index + half <= mask;
}

#if MARIVOLUTE_SINC_VECTOR
inline float foldSse (__m128 q) noexcept
{
    const __m128 pairs = _mm_add_ps (q, _mm_movehl_ps (q, q));                     // q0 + q2, q1 + q3
    return _mm_cvtss_f32 (_mm_add_ss (pairs, _mm_shuffle_ps (pairs, pairs, 0x55))); // (q0 + q2) + (q1 + q3)
}

inline float readSse (const float* first, float fraction) noexcept
{
    float step;
    const float* row = rowFor (fraction, step);
    const __m128 s = _mm_set1_ps (step);
    __m128 p[2];
    for (int h = 0; h < 2; ++h)
    {
        const int j = 4 * h;
        const __m128 w0 = _mm_add_ps (_mm_load_ps (row + j), _mm_mul_ps (s, _mm_load_ps (row + taps + j)));
        const __m128 w1 = _mm_add_ps (_mm_load_ps (row + 8 + j), _mm_mul_ps (s, _mm_load_ps (row + taps + 8 + j)));
        p[h] = _mm_add_ps (_mm_mul_ps (_mm_loadu_ps (first + j), w0), _mm_mul_ps (_mm_loadu_ps (first + 8 + j), w1));
    }
    return foldSse (_mm_add_ps (p[0], p[1]));
}
#endif

#if MARIVOLUTE_AVX2_LOOPS
/** The sixteen products of a read, folded once: lane j holds
    point[j] w[j] + point[8 + j] w[8 + j]. */
MARIVOLUTE_AVX2_TARGET inline __m256 productsAt (const float* first, const float* row, float step) noexcept
{
    const __m256 s = _mm256_set1_ps (step);
    const __m256 w0 = _mm256_add_ps (_mm256_load_ps (row), _mm256_mul_ps (s, _mm256_load_ps (row + taps)));
    const __m256 w1 = _mm256_add_ps (_mm256_load_ps (row + 8), _mm256_mul_ps (s, _mm256_load_ps (row + taps + 8)));
    return _mm256_add_ps (_mm256_mul_ps (_mm256_loadu_ps (first), w0), _mm256_mul_ps (_mm256_loadu_ps (first + 8), w1));
}

MARIVOLUTE_AVX2_TARGET inline __m256 productsAvx2 (const float* first, float fraction) noexcept
{
    float step;
    const float* row = rowFor (fraction, step);
    return productsAt (first, row, step);
}

/** One read's sixteen products folded: q = low + high half, then
    (q0 + q2) + (q1 + q3). */
MARIVOLUTE_AVX2_TARGET inline float foldOne (__m256 p) noexcept
{
    const __m128 q = _mm_add_ps (_mm256_castps256_ps128 (p), _mm256_extractf128_ps (p, 1));
    const __m128 pairs = _mm_add_ps (q, _mm_movehl_ps (q, q));
    return _mm_cvtss_f32 (_mm_add_ss (pairs, _mm_shuffle_ps (pairs, pairs, 0x55)));
}

/** Eight reads' products folded together into out[0..7], each exactly as
    foldOne folds it (sums of the same pairs in the same order), with the q
    of four reads transposed so one lane holds one read. */
MARIVOLUTE_AVX2_TARGET inline void foldEight (const __m256* p, float* out) noexcept
{
    __m256 q[4];
    for (int r = 0; r < 4; ++r) // [q of read r | q of read r + 4]
        q[r] = _mm256_add_ps (_mm256_permute2f128_ps (p[r], p[r + 4], 0x20), _mm256_permute2f128_ps (p[r], p[r + 4], 0x31));
    const __m256 t0 = _mm256_unpacklo_ps (q[0], q[1]), t1 = _mm256_unpackhi_ps (q[0], q[1]);
    const __m256 t2 = _mm256_unpacklo_ps (q[2], q[3]), t3 = _mm256_unpackhi_ps (q[2], q[3]);
    const __m256 lane0 = _mm256_shuffle_ps (t0, t2, 0x44), lane1 = _mm256_shuffle_ps (t0, t2, 0xee);
    const __m256 lane2 = _mm256_shuffle_ps (t1, t3, 0x44), lane3 = _mm256_shuffle_ps (t1, t3, 0xee);
    _mm256_storeu_ps (out, _mm256_add_ps (_mm256_add_ps (lane0, lane2), _mm256_add_ps (lane1, lane3)));
}

/** Whether any of eight reads from index[0] on reaches across the ring's
    end (inOnePiece of all eight: half - 1 <= index <= mask - half). */
MARIVOLUTE_AVX2_TARGET inline bool anyAcrossTheEnd (const int* index, int mask) noexcept
{
    const __m256i at = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (index));
    const __m256i outside = _mm256_or_si256 (_mm256_cmpgt_epi32 (_mm256_set1_epi32 (half - 1), at),
                                             _mm256_cmpgt_epi32 (at, _mm256_set1_epi32 (mask - half)));
    return ! _mm256_testz_si256 (outside, outside);
}

/** rowFor of eight fractions: each one's table row and step into it. */
MARIVOLUTE_AVX2_TARGET inline void rowsOfEight (const float* fraction, const float** rows, float* steps) noexcept
{
    const __m256 scaled = _mm256_mul_ps (_mm256_loadu_ps (fraction), _mm256_set1_ps ((float) fractions));
    const __m256i rowIndex = _mm256_min_epi32 (_mm256_cvttps_epi32 (scaled), _mm256_set1_epi32 (fractions - 1));
    alignas (32) int at[8];
    _mm256_store_si256 (reinterpret_cast<__m256i*> (at), rowIndex);
    _mm256_storeu_ps (steps, _mm256_sub_ps (scaled, _mm256_cvtepi32_ps (rowIndex)));
    for (int r = 0; r < 8; ++r)
        rows[r] = table.rows[at[r]];
}

MARIVOLUTE_AVX2_TARGET inline float readAvx2 (const float* first, float fraction) noexcept
{
    return foldOne (productsAvx2 (first, fraction));
}

MARIVOLUTE_AVX2_TARGET void readsAvx2 (const float* ring, int mask, const int* index, const float* fraction, float* out, int n) noexcept
{
    int k = 0;
    for (; k + 8 <= n; k += 8)
    {
        if (anyAcrossTheEnd (index + k, mask))
        {
            for (int r = k; r < k + 8; ++r)
                out[r] = inOnePiece (index[r], mask) ? readAvx2 (ring + index[r] - (half - 1), fraction[r])
                                                     : sincRead (ring, mask, index[r], fraction[r]);
            continue;
        }
        const float* rows[8];
        alignas (32) float steps[8];
        rowsOfEight (fraction + k, rows, steps);
        __m256 p[8];
        for (int r = 0; r < 8; ++r)
            p[r] = productsAt (ring + index[k + r] - (half - 1), rows[r], steps[r]);
        foldEight (p, out + k);
    }
    for (; k < n; ++k)
        out[k] = inOnePiece (index[k], mask) ? readAvx2 (ring + index[k] - (half - 1), fraction[k])
                                             : sincRead (ring, mask, index[k], fraction[k]);
}

/** Eight reads' products with the weights and the products fused: each
    weight and each pair of products rounds once, not twice. Not the same
    bits as the other builds; a read moves by a few float steps of its
    value, never more, so it is only for the fast forms. */
#define MARIVOLUTE_FMA_TARGET __attribute__ ((target ("avx2,fma")))
MARIVOLUTE_FMA_TARGET inline __m256 productsFused (const float* first, const float* row, float step) noexcept
{
    const __m256 s = _mm256_set1_ps (step);
    const __m256 w0 = _mm256_fmadd_ps (s, _mm256_load_ps (row + taps), _mm256_load_ps (row));
    const __m256 w1 = _mm256_fmadd_ps (s, _mm256_load_ps (row + taps + 8), _mm256_load_ps (row + 8));
    return _mm256_fmadd_ps (_mm256_loadu_ps (first + 8), w1, _mm256_mul_ps (_mm256_loadu_ps (first), w0));
}

/** One fused read, folded as a group of eight folds each of its reads. */
MARIVOLUTE_FMA_TARGET inline float readFused (const float* first, float fraction) noexcept
{
    float step;
    const float* row = rowFor (fraction, step);
    return foldOne (productsFused (first, row, step));
}

MARIVOLUTE_FMA_TARGET void readsFused (const float* ring, int mask, const int* index, const float* fraction, float* out, int n) noexcept
{
    int k = 0;
    for (; k + 8 <= n; k += 8)
    {
        if (anyAcrossTheEnd (index + k, mask))
        {
            for (int r = k; r < k + 8; ++r)
                out[r] = inOnePiece (index[r], mask) ? readFused (ring + index[r] - (half - 1), fraction[r])
                                                     : sincRead (ring, mask, index[r], fraction[r]);
            continue;
        }
        const float* rows[8];
        alignas (32) float steps[8];
        rowsOfEight (fraction + k, rows, steps);
        __m256 p[8];
        for (int r = 0; r < 8; ++r)
            p[r] = productsFused (ring + index[k + r] - (half - 1), rows[r], steps[r]);
        foldEight (p, out + k);
    }
    for (; k < n; ++k)
        out[k] = inOnePiece (index[k], mask) ? readFused (ring + index[k] - (half - 1), fraction[k])
                                             : sincRead (ring, mask, index[k], fraction[k]);
}

/** splitReads eight at a time: the four-wide loop's operations lane by lane. */
MARIVOLUTE_AVX2_TARGET int splitReadsAvx2 (int firstPosition, const float* delay, int mask, int* index, float* fraction, int n) noexcept
{
    const __m256i masks = _mm256_set1_epi32 (mask), steps = _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7), ones = _mm256_set1_epi32 (1);
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps (1.0f);
    int k = 0;
    for (; k + 8 <= n; k += 8)
    {
        const __m256 d = _mm256_loadu_ps (delay + k);
        const __m256i whole = _mm256_cvttps_epi32 (d);
        const __m256 part = _mm256_sub_ps (d, _mm256_cvtepi32_ps (whole));
        const __m256 onSample = _mm256_cmp_ps (part, zero, _CMP_EQ_OQ);
        const __m256i position = _mm256_add_epi32 (_mm256_set1_epi32 (firstPosition + k), steps);
        __m256i at = _mm256_sub_epi32 (_mm256_sub_epi32 (position, whole), ones);
        at = _mm256_sub_epi32 (at, _mm256_castps_si256 (onSample));
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (index + k), _mm256_and_si256 (at, masks));
        _mm256_storeu_ps (fraction + k, _mm256_andnot_ps (onSample, _mm256_sub_ps (one, part)));
    }
    return k;
}

/** The fused reads sixteen at a time where the processor has AVX-512: one
    register holds a read's sixteen products, and sixteen reads are folded
    together. A read's sum is taken in the same order whether it is folded
    with fifteen others or alone (readWide), so a read's value never depends
    on where a run of reads starts or ends. */
#define MARIVOLUTE_AVX512_TARGET __attribute__ ((target ("avx512f,avx2,fma")))
MARIVOLUTE_AVX512_TARGET inline __m512 productsWide (const float* first, const float* row, float step) noexcept
{
    const __m512 w = _mm512_fmadd_ps (_mm512_set1_ps (step), _mm512_load_ps (row + taps), _mm512_load_ps (row));
    return _mm512_mul_ps (_mm512_loadu_ps (first), w);
}

/** One read's sixteen products summed: within each four, (0 + 2) + (1 + 3);
    then the fours, (0 + 2) + (1 + 3). */
MARIVOLUTE_AVX512_TARGET inline float foldWide (__m512 p) noexcept
{
    const __m512 a = _mm512_add_ps (p, _mm512_permute_ps (p, 0x4e));
    const __m512 c = _mm512_add_ps (a, _mm512_permute_ps (a, 0xb1));
    const __m512 d = _mm512_add_ps (c, _mm512_shuffle_f32x4 (c, c, 0xee));
    return _mm_cvtss_f32 (_mm_add_ss (_mm512_castps512_ps128 (d), _mm512_extractf32x4_ps (d, 1)));
}

MARIVOLUTE_AVX512_TARGET inline float readWide (const float* ring, int mask, int index, float fraction) noexcept
{
    float step;
    const float* row = rowFor (fraction, step);
    if (inOnePiece (index, mask))
        return foldWide (productsWide (ring + index - (half - 1), row, step));
    float point[taps];
    for (int j = 0; j < taps; ++j)
        point[j] = ring[(index - (half - 1) + j) & mask];
    return foldWide (productsWide (point, row, step));
}

MARIVOLUTE_AVX512_TARGET void readsWide (const float* ring, int mask, const int* index, const float* fraction, float* out, int n) noexcept
{
    int k = 0;
    for (; k + 16 <= n; k += 16)
    {
        const __m512i at = _mm512_loadu_si512 (index + k);
        if ((_mm512_cmpgt_epi32_mask (_mm512_set1_epi32 (half - 1), at) | _mm512_cmpgt_epi32_mask (at, _mm512_set1_epi32 (mask - half))) != 0)
        {
            for (int r = k; r < k + 16; ++r)
                out[r] = readWide (ring, mask, index[r], fraction[r]);
            continue;
        }
        const __m512 scaled = _mm512_mul_ps (_mm512_loadu_ps (fraction + k), _mm512_set1_ps ((float) fractions));
        const __m512i rowIndex = _mm512_min_epi32 (_mm512_cvttps_epi32 (scaled), _mm512_set1_epi32 (fractions - 1));
        alignas (64) int rows[16];
        alignas (64) float steps[16];
        _mm512_store_si512 (rows, rowIndex);
        _mm512_store_ps (steps, _mm512_sub_ps (scaled, _mm512_cvtepi32_ps (rowIndex)));

        __m512 p[16];
        for (int r = 0; r < 16; ++r)
            p[r] = productsWide (ring + index[k + r] - (half - 1), table.rows[rows[r]], steps[r]);
        // Within each four of taps: (0 + 2) and (1 + 3) of two reads side by side ...
        __m512 u[8];
        for (int m = 0; m < 8; ++m)
            u[m] = _mm512_add_ps (_mm512_unpacklo_ps (p[2 * m], p[2 * m + 1]), _mm512_unpackhi_ps (p[2 * m], p[2 * m + 1]));
        // ... then their sum, four reads a four of taps ...
        __m512 w[4];
        for (int m = 0; m < 4; ++m)
            w[m] = _mm512_add_ps (_mm512_shuffle_ps (u[2 * m], u[2 * m + 1], 0x44), _mm512_shuffle_ps (u[2 * m], u[2 * m + 1], 0xee));
        // ... then the fours of taps, (0 + 2) + (1 + 3), leaving read r in lane r.
        const __m512 s01 = _mm512_add_ps (_mm512_shuffle_f32x4 (w[0], w[1], 0x44), _mm512_shuffle_f32x4 (w[0], w[1], 0xee));
        const __m512 s23 = _mm512_add_ps (_mm512_shuffle_f32x4 (w[2], w[3], 0x44), _mm512_shuffle_f32x4 (w[2], w[3], 0xee));
        _mm512_storeu_ps (out + k, _mm512_add_ps (_mm512_shuffle_f32x4 (s01, s23, 0x88), _mm512_shuffle_f32x4 (s01, s23, 0xdd)));
    }
    for (; k < n; ++k)
        out[k] = readWide (ring, mask, index[k], fraction[k]);
}

/** What the processor offers the fused reads, asked once when the library
    loads (as the table is made), so no read on the audio thread ever waits
    on a first-use guard. */
const bool hasAvx512 = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("fma");
}();
const bool hasFusedMultiplyAdd = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
}();
#endif
} // namespace

float sincRead (const float* ring, int mask, int index, float fraction) noexcept
{
    float point[taps];
    for (int j = 0; j < taps; ++j)
        point[j] = ring[(index - (half - 1) + j) & mask];
    return readPoints (point, fraction);
}

void splitReads (int firstPosition, const float* delay, int mask, int* index, float* fraction, int n, LoopWidth width) noexcept
{
    int k = 0;
#if MARIVOLUTE_AVX2_LOOPS
    if (usableWidth (width) == LoopWidth::avx2)
        k = splitReadsAvx2 (firstPosition, delay, mask, index, fraction, n);
#else
    (void) width;
#endif
#if MARIVOLUTE_SINC_VECTOR
    // splitRead's operations lane by lane: truncation, the part left, and on
    // a whole sample one slot nearer with no fraction.
    const __m128i masks = _mm_set1_epi32 (mask), steps = _mm_setr_epi32 (0, 1, 2, 3), ones = _mm_set1_epi32 (1);
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps (1.0f);
    for (; k + 4 <= n; k += 4)
    {
        const __m128 d = _mm_loadu_ps (delay + k);
        const __m128i whole = _mm_cvttps_epi32 (d);
        const __m128 part = _mm_sub_ps (d, _mm_cvtepi32_ps (whole));
        const __m128 onSample = _mm_cmpeq_ps (part, zero);
        const __m128i position = _mm_add_epi32 (_mm_set1_epi32 (firstPosition + k), steps);
        // less one, plus one back where on a sample (the mask is -1 there)
        __m128i at = _mm_sub_epi32 (_mm_sub_epi32 (position, whole), ones);
        at = _mm_sub_epi32 (at, _mm_castps_si128 (onSample));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (index + k), _mm_and_si128 (at, masks));
        _mm_storeu_ps (fraction + k, _mm_andnot_ps (onSample, _mm_sub_ps (one, part)));
    }
#endif
    for (; k < n; ++k)
        splitRead (firstPosition + k, delay[k], mask, index[k], fraction[k]);
}

void sincReads (const float* ring, int mask, const int* index, const float* fraction, float* out, int n, LoopWidth width,
                bool fused) noexcept
{
#if MARIVOLUTE_AVX2_LOOPS
    if (fused && usableWidth (width) == LoopWidth::avx2 && hasAvx512)
    {
        readsWide (ring, mask, index, fraction, out, n);
        return;
    }
    if (fused && usableWidth (width) == LoopWidth::avx2 && hasFusedMultiplyAdd)
    {
        readsFused (ring, mask, index, fraction, out, n);
        return;
    }
    if (usableWidth (width) == LoopWidth::avx2)
    {
        readsAvx2 (ring, mask, index, fraction, out, n);
        return;
    }
#else
    (void) width;
    (void) fused;
#endif
    for (int k = 0; k < n; ++k)
    {
#if MARIVOLUTE_SINC_VECTOR
        if (inOnePiece (index[k], mask))
        {
            out[k] = readSse (ring + index[k] - (half - 1), fraction[k]);
            continue;
        }
#endif
        out[k] = sincRead (ring, mask, index[k], fraction[k]);
    }
}
} // namespace coresupport
