#include "FiniteCheck.h"

#include <cmath>
#include <limits>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace finitecheck
{
bool allFinitePortable (const float* x, int n) noexcept
{
    // NaN and infinities both fail |x| <= max.
    bool ok = true;
    for (int i = 0; i < n; ++i)
        ok &= std::abs (x[i]) <= std::numeric_limits<float>::max();
    return ok;
}

bool allFinite (const float* x, int n) noexcept
{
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
    bool ok = true;
    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
        ok = ok && allFinite (block.getChannelPointer (ch), (int) block.getNumSamples());
    return ok;
}
} // namespace finitecheck
