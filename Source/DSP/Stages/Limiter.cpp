#include "Limiter.h"
#include "../Cores/LoopWidth.h"

#include <algorithm>
#include <cmath>

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
#endif

namespace
{
constexpr float knee = 0.63095734f; // -4 dBFS

/** One step of a follower: the attack coefficient when the sample rises
    above the envelope, the release one otherwise. Every pass uses this, so
    a catch-up gives the same envelope as the per-sample form, bit for bit. */
inline float followed (float envelope, float a, float attack, float release) noexcept
{
    const float up = (1.0f - attack) * a + attack * envelope, down = (1.0f - release) * a + release * envelope;
    return a > envelope ? up : down;
}

/** The largest magnitude of the samples, or infinity when one is not finite. */
float peakOf (const float* x, int n) noexcept
{
    int i = 0;
    float peak = 0.0f;
#if defined (__SSE2__) || defined (_M_X64)
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    __m128 top = _mm_setzero_ps(), odd = _mm_setzero_ps();
    for (; i + 4 <= n; i += 4)
    {
        const __m128 v = _mm_and_ps (_mm_loadu_ps (x + i), magnitude);
        top = _mm_max_ps (top, v);
        odd = _mm_or_ps (odd, _mm_cmpunord_ps (v, v));
    }
    if (_mm_movemask_ps (odd) != 0)
        return HUGE_VALF;
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, top);
    peak = std::max (std::max (lanes[0], lanes[1]), std::max (lanes[2], lanes[3]));
#endif
    for (; i < n; ++i)
    {
        const float a = std::abs (x[i]);
        if (! (a <= peak))
            peak = std::isnan (a) ? HUGE_VALF : a;
    }
    return peak;
}

/** The end of a grouped scan of two channels: pa and pb are the groups'
    maxima up to sample i; the samples from i on are taken one at a time. A
    NaN in the groups (notFinite): the channel it came from reads infinite,
    as peakOf() would give (the other channel is not looked at again). */
inline void finishPeaksOfTwo (const float* a, const float* b, int i, int n, float pa, float pb, bool notFinite,
                              float& peakA, float& peakB) noexcept
{
    for (; i < n; ++i)
    {
        const float x = std::abs (a[i]), y = std::abs (b[i]);
        if (! (x <= pa))
            pa = std::isnan (x) ? HUGE_VALF : x;
        if (! (y <= pb))
            pb = std::isnan (y) ? HUGE_VALF : y;
    }
    if (notFinite)
    {
        pa = peakOf (a, n);
        pb = peakOf (b, n);
    }
    peakA = pa;
    peakB = pb;
}

#if MARIVOLUTE_AVX2_LOOPS
MARIVOLUTE_AVX2_TARGET inline float widestOfEight (__m256 v) noexcept
{
    const __m128 m = _mm_max_ps (_mm256_castps256_ps128 (v), _mm256_extractf128_ps (v, 1));
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, m);
    return std::max (std::max (lanes[0], lanes[1]), std::max (lanes[2], lanes[3]));
}

/** peaksOfTwo() eight lanes wide, for n >= 16: the same two maxima per
    channel over groups of sixteen, the samples past them one at a time. */
MARIVOLUTE_AVX2_TARGET void peaksOfTwoAvx2 (const float* a, const float* b, int n, float& peakA, float& peakB) noexcept
{
    const __m256 magnitude = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    __m256 topA0 = _mm256_setzero_ps(), topA1 = _mm256_setzero_ps(), topB0 = _mm256_setzero_ps(), topB1 = _mm256_setzero_ps();
    __m256 odd = _mm256_setzero_ps();
    int i = 0;
    for (; i + 16 <= n; i += 16)
    {
        const __m256 a0 = _mm256_and_ps (_mm256_loadu_ps (a + i), magnitude), a1 = _mm256_and_ps (_mm256_loadu_ps (a + i + 8), magnitude);
        const __m256 b0 = _mm256_and_ps (_mm256_loadu_ps (b + i), magnitude), b1 = _mm256_and_ps (_mm256_loadu_ps (b + i + 8), magnitude);
        topA0 = _mm256_max_ps (topA0, a0);
        topA1 = _mm256_max_ps (topA1, a1);
        topB0 = _mm256_max_ps (topB0, b0);
        topB1 = _mm256_max_ps (topB1, b1);
        odd = _mm256_or_ps (odd, _mm256_or_ps (_mm256_cmp_ps (a0, a1, _CMP_UNORD_Q), _mm256_cmp_ps (b0, b1, _CMP_UNORD_Q)));
    }
    finishPeaksOfTwo (a, b, i, n, widestOfEight (_mm256_max_ps (topA0, topA1)), widestOfEight (_mm256_max_ps (topB0, topB1)),
                      _mm256_movemask_ps (odd) != 0, peakA, peakB);
}
#endif

/** peakOf() of two channels in one pass. Each running maximum waits on the
    one before it, so a single one per channel leaves the scan bound by that
    chain's latency; two per channel, over alternate groups of four, keep
    four chains going at once. Maxima taken in any order are the same. */
void peaksOfTwo (const float* a, const float* b, int n, float& peakA, float& peakB) noexcept
{
#if MARIVOLUTE_AVX2_LOOPS
    if (n >= 16 && coresupport::hasAvx2Loops())
    {
        peaksOfTwoAvx2 (a, b, n, peakA, peakB);
        return;
    }
#endif
#if defined (__SSE2__) || defined (_M_X64)
    if (n >= 8)
    {
        const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        __m128 topA0 = _mm_setzero_ps(), topA1 = _mm_setzero_ps(), topB0 = _mm_setzero_ps(), topB1 = _mm_setzero_ps();
        __m128 odd = _mm_setzero_ps();
        int i = 0;
        for (; i + 8 <= n; i += 8)
        {
            const __m128 a0 = _mm_and_ps (_mm_loadu_ps (a + i), magnitude), a1 = _mm_and_ps (_mm_loadu_ps (a + i + 4), magnitude);
            const __m128 b0 = _mm_and_ps (_mm_loadu_ps (b + i), magnitude), b1 = _mm_and_ps (_mm_loadu_ps (b + i + 4), magnitude);
            topA0 = _mm_max_ps (topA0, a0);
            topA1 = _mm_max_ps (topA1, a1);
            topB0 = _mm_max_ps (topB0, b0);
            topB1 = _mm_max_ps (topB1, b1);
            odd = _mm_or_ps (odd, _mm_or_ps (_mm_cmpunord_ps (a0, a1), _mm_cmpunord_ps (b0, b1)));
        }
        const auto widest = [] (__m128 v) noexcept
        {
            alignas (16) float lanes[4];
            _mm_store_ps (lanes, v);
            return std::max (std::max (lanes[0], lanes[1]), std::max (lanes[2], lanes[3]));
        };
        finishPeaksOfTwo (a, b, i, n, widest (_mm_max_ps (topA0, topA1)), widest (_mm_max_ps (topB0, topB1)),
                          _mm_movemask_ps (odd) != 0, peakA, peakB);
        return;
    }
#endif
    peakA = peakOf (a, n);
    peakB = peakOf (b, n);
}
} // namespace

void Limiter::prepare (double sr, int numChannels)
{
    peakEnvelope = 0.0f;
    // 14 release times: a pending stretch longer than that starts the
    // catch-up from a guess whose error has shrunk by e^-14 at its end
    // (under 6e-7 of the envelope, a gain within -120 dB of the exact one).
    historyLength = std::max (1, (int) std::ceil (sr * 0.1 * 14.0));
    historyWrite = 0;
    pending = 0;
    followers.resize ((size_t) std::max (0, numChannels));
    for (auto& f : followers)
    {
        f.envelope = 0.0f;
        f.bound = 0.0f;
        f.attack = std::exp (-1.0f / ((float) sr * 0.001f));
        f.release = std::exp (-1.0f / ((float) sr * 0.1f));
        f.history.assign ((size_t) historyLength, 0.0f);
    }
}

void Limiter::reset() noexcept
{
    for (auto& f : followers)
        f.envelope = f.bound = 0.0f;
    pending = 0;
}

float Limiter::gainReductionDb (float envelope) noexcept
{
    if (! (envelope > knee))
        return 0.0f;
    const float e = envelope > 1.0e-10f ? 20.0f * std::log10 (envelope) : -200.0f;
    if (e > 0.0f)
        return (e + 2.0f) * 0.5f;
    if (e > -4.0f)
        return (e + 4.0f) * (e + 4.0f) / 16.0f;
    return 0.0f;
}

bool Limiter::leavesBlockAsItIs (const juce::dsp::AudioBlock<float>& block, int numChannels) noexcept
{
    // A follower's envelope moves between its last value and the samples'
    // magnitudes, so it stays at or below the knee when both do.
    if (numChannels != (int) followers.size() || followers.empty())
        return false;
    const int n = (int) block.getNumSamples();
    float peaks[16];
    float pairPeaks[2] {};
    if (numChannels == 2)
        peaksOfTwo (block.getChannelPointer (0), block.getChannelPointer (1), n, pairPeaks[0], pairPeaks[1]);
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto& f = followers[(size_t) ch];
        const float start = pending > 0 ? f.bound : f.envelope;
        const float p = numChannels == 2 ? pairPeaks[ch] : peakOf (block.getChannelPointer ((size_t) ch), n);
        if (! (std::max (start, p) <= knee) || ch >= 16)
            return false;
        peaks[ch] = std::max (start, p);
    }
    for (int ch = 0; ch < numChannels; ++ch)
        followers[(size_t) ch].bound = peaks[ch];
    return true;
}

void Limiter::keepPending (const juce::dsp::AudioBlock<float>& block, int numChannels) noexcept
{
    const int n = (int) block.getNumSamples();
    const int length = historyLength;
    // Only the last length samples can matter to the catch-up.
    const int skip = std::max (0, n - length);
    const int kept = n - skip;
    const int first = std::min (kept, length - historyWrite);
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* x = block.getChannelPointer ((size_t) ch) + skip;
        float* h = followers[(size_t) ch].history.data();
        std::copy (x, x + first, h + historyWrite);
        std::copy (x + first, x + kept, h);
    }
    historyWrite += kept;
    if (historyWrite >= length)
        historyWrite -= length;
    pending = (int) std::min ((long long) pending + n, (long long) length);
}

void Limiter::catchUp() noexcept
{
    if (pending == 0)
        return;
    // Past an overrun the oldest sample kept starts from the envelope the
    // stretch began with: a guess between the true value's bounds, which
    // the history's length of samples forgets.
    const int length = historyLength;
    const int from = historyWrite >= pending ? historyWrite - pending : historyWrite - pending + length;
    const int first = std::min (pending, length - from);
    const auto run = [&] (int begin, int end, Follower& fa, Follower& fb, float& envA, float& envB)
    {
        const float* ha = fa.history.data();
        const float* hb = fb.history.data();
        const float attA = fa.attack, relA = fa.release, attB = fb.attack, relB = fb.release;
        float a = envA, b = envB;
        for (int i = begin; i < end; ++i)
        {
            a = followed (a, std::abs (ha[i]), attA, relA);
            b = followed (b, std::abs (hb[i]), attB, relB);
        }
        envA = a;
        envB = b;
    };
    // Two followers side by side, as in follow(), so their recursions overlap.
    const size_t count = followers.size();
    for (size_t ch = 0; ch < count; ch += 2)
    {
        auto& fa = followers[ch];
        auto& fb = followers[std::min (ch + 1, count - 1)];
        float envA = fa.envelope, envB = fb.envelope;
        run (from, from + first, fa, fb, envA, envB);
        run (0, pending - first, fa, fb, envA, envB);
        fb.envelope = fb.bound = envB; // an odd last follower runs as both: the same figures
        fa.envelope = fa.bound = envA;
    }
    pending = 0;
}

void Limiter::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const int numChannels = std::min ((int) block.getNumChannels(), (int) followers.size());
    if (block.getNumSamples() == 0)
        return;
    if (leavesBlockAsItIs (block, numChannels))
    {
        keepPending (block, numChannels);
        return;
    }
    catchUp();
    follow (block, numChannels);
}

void Limiter::follow (const juce::dsp::AudioBlock<float>& block, int numChannels) noexcept
{
    const int n = (int) block.getNumSamples();

    // 10^(-r/20) as 2^(-r log2(10) / 20): exp2f is within an ulp or two,
    // about 2e-7 relative for the reductions the knee can give.
    constexpr float dbToLog2 = -0.16609640474436813f; // -log2(10) / 20
    const auto gainFor = [] (float env) noexcept
    {
        const float r = gainReductionDb (env);
        return r > 0.0f ? std::exp2 (r * dbToLog2) : 1.0f;
    };

    // The followers of two channels run side by side so their recursions
    // overlap. The meter is kept only where the gain is reduced.
    float peak = peakEnvelope;
    int ch = 0;
    for (; ch + 1 < numChannels; ch += 2)
    {
        auto& fa = followers[(size_t) ch];
        auto& fb = followers[(size_t) ch + 1];
        float* xa = block.getChannelPointer ((size_t) ch);
        float* xb = block.getChannelPointer ((size_t) ch + 1);
        const float attA = fa.attack, relA = fa.release, attB = fb.attack, relB = fb.release;
        float envA = fa.envelope, envB = fb.envelope;
        for (int i = 0; i < n; ++i)
        {
            envA = followed (envA, std::abs (xa[i]), attA, relA);
            envB = followed (envB, std::abs (xb[i]), attB, relB);
            if (envA > knee)
            {
                xa[i] *= gainFor (envA);
                peak = std::max (peak, envA);
            }
            if (envB > knee)
            {
                xb[i] *= gainFor (envB);
                peak = std::max (peak, envB);
            }
        }
        // A non-finite envelope would never compare above the knee again.
        fa.envelope = fa.bound = std::isfinite (envA) ? envA : 0.0f;
        fb.envelope = fb.bound = std::isfinite (envB) ? envB : 0.0f;
    }
    for (; ch < numChannels; ++ch)
    {
        auto& f = followers[(size_t) ch];
        float* x = block.getChannelPointer ((size_t) ch);
        const float att = f.attack, rel = f.release;
        float env = f.envelope;
        for (int i = 0; i < n; ++i)
        {
            env = followed (env, std::abs (x[i]), att, rel);
            if (env > knee)
            {
                x[i] *= gainFor (env);
                peak = std::max (peak, env);
            }
        }
        f.envelope = f.bound = std::isfinite (env) ? env : 0.0f;
    }
    peakEnvelope = std::isfinite (peak) ? peak : 0.0f;
}
