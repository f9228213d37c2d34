/*
 * Tells whether a run of samples or a whole block holds no NaN or infinity, by comparing each
 * magnitude with the largest finite float. The entry points choose a loop by width, and the vector
 * loops gather their failed comparisons in one register that is tested once at the end. Samples
 * short of a full vector step go to the one-sample loop, so every width gives the same answer.
 * Samples are only read and no state is kept between calls.
 */
#include "FiniteCheck.h"
#include "../Cores/LoopWidth.h"

#include <cmath>
#include <limits>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace finitecheck
{
// With n at 0 the loop never runs and the result is true; the vector forms rely on this when no
// tail is left.
bool allFinitePortable (const float* x, int n) noexcept
{
    // NaN and infinities both fail |x| <= max.
    bool ok = true;
    for (int i = 0; i < n; ++i)
        ok &= std::abs (x[i]) <= std::numeric_limits<float>::max();
    return ok;
}

#if MARIVOLUTE_AVX2_LOOPS
namespace
{
/** Sixteen samples a step in two registers of eight; the tail as the portable form. */
MARIVOLUTE_AVX2_TARGET bool allFiniteAvx2 (const float* x, int n) noexcept
{
    // Clears the sign bit alone, so -1 (0xbf800000) reads as 1 (0x3f800000) and minus infinity as
    // plus infinity: one comparison covers both signs.
    const __m256 absMask = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    const __m256 largest = _mm256_set1_ps (std::numeric_limits<float>::max());
    __m256 bad = _mm256_setzero_ps();
    int i = 0;
    for (; i + 16 <= n; i += 16)
    {
        bad = _mm256_or_ps (bad, _mm256_cmp_ps (_mm256_and_ps (_mm256_loadu_ps (x + i), absMask), largest, _CMP_NLE_UQ));
        bad = _mm256_or_ps (bad, _mm256_cmp_ps (_mm256_and_ps (_mm256_loadu_ps (x + i + 8), absMask), largest, _CMP_NLE_UQ));
    }
    // At most one group of eight remains here. With n = 29 the loop stops at i = 16, this step
    // takes i to 24, and the last five samples go one at a time.
    if (i + 8 <= n)
    {
        bad = _mm256_or_ps (bad, _mm256_cmp_ps (_mm256_and_ps (_mm256_loadu_ps (x + i), absMask), largest, _CMP_NLE_UQ));
        i += 8;
    }
    return _mm256_movemask_ps (bad) == 0 && allFinitePortable (x + i, n - i);
}

/** Two channels in one pass: one set-up and one test for both. */
MARIVOLUTE_AVX2_TARGET bool allFinitePairAvx2 (const float* a, const float* b, int n) noexcept
{
    const __m256 absMask = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    const __m256 largest = _mm256_set1_ps (std::numeric_limits<float>::max());
    __m256 bad = _mm256_setzero_ps();
    int i = 0;
    // Both channels share i and n, so each must hold at least n samples.
    for (; i + 8 <= n; i += 8)
    {
        bad = _mm256_or_ps (bad, _mm256_cmp_ps (_mm256_and_ps (_mm256_loadu_ps (a + i), absMask), largest, _CMP_NLE_UQ));
        bad = _mm256_or_ps (bad, _mm256_cmp_ps (_mm256_and_ps (_mm256_loadu_ps (b + i), absMask), largest, _CMP_NLE_UQ));
    }
    return _mm256_movemask_ps (bad) == 0 && allFinitePortable (a + i, n - i) && allFinitePortable (b + i, n - i);
}
} // namespace
#endif

bool allFinite (const float* x, int n) noexcept
{
    return allFinite (x, n, coresupport::widestLoops());
}

bool allFinite (const float* x, int n, coresupport::LoopWidth width) noexcept
{
#if MARIVOLUTE_AVX2_LOOPS
    // The requested width passes through usableWidth first, since AVX2 instructions would fault on
    // a processor without them.
    if (coresupport::usableWidth (width) == coresupport::LoopWidth::avx2)
        return allFiniteAvx2 (x, n);
#else
    (void) width;
#endif
#if defined(__SSE2__)
    // |x| > max, or unordered (NaN): "not less or equal" catches both.
    const __m128 absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const __m128 largest = _mm_set1_ps (std::numeric_limits<float>::max());
    __m128 bad = _mm_setzero_ps();
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        bad = _mm_or_ps (bad, _mm_cmpnle_ps (_mm_and_ps (_mm_loadu_ps (x + i), absMask), largest));
        bad = _mm_or_ps (bad, _mm_cmpnle_ps (_mm_and_ps (_mm_loadu_ps (x + i + 4), absMask), largest));
    }
    return _mm_movemask_ps (bad) == 0 && allFinitePortable (x + i, n - i);
#else
    return allFinitePortable (x, n);
#endif
}

bool allFinite (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto width = coresupport::widestLoops();
#if MARIVOLUTE_AVX2_LOOPS
    if (block.getNumChannels() == 2 && width == coresupport::LoopWidth::avx2)
        return allFinitePairAvx2 (block.getChannelPointer (0), block.getChannelPointer (1), (int) block.getNumSamples());
#endif
    bool ok = true;
    // Once a channel fails, the && skips the scan of the rest; a block with no channels counts as
    // finite.
    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
        ok = ok && allFinite (block.getChannelPointer (ch), (int) block.getNumSamples(), width);
    return ok;
}
} // namespace finitecheck
