#include "RealFft.h"
#include "Cores/LoopWidth.h"

#include <cassert>
#include <cmath>
#include <utility>

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
 #define MARIVOLUTE_FFT_SSE 1
#else
 #define MARIVOLUTE_FFT_SSE 0
#endif

void RealFft::prepare (int order)
{
    assert (order >= 1 && order <= 20);
    size = 1 << order;
    halfSize = size / 2;
    const double pi = 3.14159265358979323846;

    stageCos.clear();
    stageSin.clear();
    for (int h = 4; h < halfSize; h *= 2)
        for (int j = 0; j < h; ++j)
        {
            // Twiddles in double, rounded once: the error stays at a few
            // float epsilons whatever the size.
            const double angle = -pi * (double) j / (double) h;
            stageCos.push_back ((float) std::cos (angle));
            stageSin.push_back ((float) std::sin (angle));
        }

    // The same twiddles laid out for two complex values a register:
    // (wr, wr) pairs, and (-wi, wi) pairs for the forward transform.
    pairCos.clear();
    pairSin.clear();
    for (size_t j = 0; j < stageCos.size(); ++j)
    {
        pairCos.insert (pairCos.end(), { stageCos[j], stageCos[j] });
        pairSin.insert (pairSin.end(), { -stageSin[j], stageSin[j] });
    }

    splitCos.assign ((size_t) (halfSize / 2 + 1), 0.0f);
    splitSin.assign ((size_t) (halfSize / 2 + 1), 0.0f);
    for (int k = 0; k <= halfSize / 2; ++k)
    {
        const double angle = -2.0 * pi * (double) k / (double) size;
        splitCos[(size_t) k] = (float) std::cos (angle);
        splitSin[(size_t) k] = (float) std::sin (angle);
    }

    swaps.clear();
    int bits = 0;
    while ((1 << bits) < halfSize)
        ++bits;
    for (int i = 0; i < halfSize; ++i)
    {
        int r = 0;
        for (int b = 0; b < bits; ++b)
            r |= ((i >> b) & 1) << (bits - 1 - b);
        if (i < r)
        {
            swaps.push_back ((std::uint32_t) i);
            swaps.push_back ((std::uint32_t) r);
        }
    }
}

#if MARIVOLUTE_AVX2_LOOPS
namespace
{
/** The radix-2 stages from span 8 on, four complex values a register, each
    lane with the scalar loop's operations (so the same bits). */
template <bool isInverse>
MARIVOLUTE_AVX2_TARGET void stagesInAvx (float* d, int n, const float* pairW, const float* pairS) noexcept
{
    const __m256 flip = _mm256_castsi256_ps (_mm256_set1_epi32 (isInverse ? (int) 0x80000000u : 0));
    for (int h = 4; h < n; h *= 2)
    {
        for (int start = 0; start < n; start += 2 * h)
        {
            float* a = d + 2 * start;
            float* b = a + 2 * h;
            for (int j = 0; j < h; j += 4)
            {
                const __m256 wr = _mm256_loadu_ps (pairW + 2 * j);
                const __m256 wi = _mm256_xor_ps (_mm256_loadu_ps (pairS + 2 * j), flip);
                const __m256 x = _mm256_loadu_ps (b + 2 * j);
                const __m256 xs = _mm256_permute_ps (x, _MM_SHUFFLE (2, 3, 0, 1));
                const __m256 t = _mm256_add_ps (_mm256_mul_ps (x, wr), _mm256_mul_ps (xs, wi));
                const __m256 u = _mm256_loadu_ps (a + 2 * j);
                _mm256_storeu_ps (a + 2 * j, _mm256_add_ps (u, t));
                _mm256_storeu_ps (b + 2 * j, _mm256_sub_ps (u, t));
            }
        }
        pairW += 2 * h;
        pairS += 2 * h;
    }
}
} // namespace
#endif

template <bool isInverse>
void RealFft::complexTransform (float* d) const noexcept
{
    const int n = halfSize;

    for (size_t s = 0; s < swaps.size(); s += 2)
    {
        const size_t a = 2 * (size_t) swaps[s], b = 2 * (size_t) swaps[s + 1];
        std::swap (d[a], d[b]);
        std::swap (d[a + 1], d[b + 1]);
    }

    if (n == 2)
    {
        const float r0 = d[0], i0 = d[1], r1 = d[2], i1 = d[3];
        d[0] = r0 + r1; d[1] = i0 + i1;
        d[2] = r0 - r1; d[3] = i0 - i1;
        return;
    }

    // The first two stages at once: their twiddles are 1 and -i (+i for the
    // inverse), so they need no multiplications.
    for (int i = 0; i < n; i += 4)
    {
        float* p = d + 2 * i;
        const float ar = p[0] + p[2], ai = p[1] + p[3];
        const float br = p[0] - p[2], bi = p[1] - p[3];
        const float cr = p[4] + p[6], ci = p[5] + p[7];
        const float dr = p[4] - p[6], di = p[5] - p[7];
        // d times -i is (di, -dr); times +i is (-di, dr).
        const float tr = isInverse ? -di : di;
        const float ti = isInverse ? dr : -dr;
        p[0] = ar + cr; p[1] = ai + ci;
        p[4] = ar - cr; p[5] = ai - ci;
        p[2] = br + tr; p[3] = bi + ti;
        p[6] = br - tr; p[7] = bi - ti;
    }

    const float* twCos = stageCos.data();
    const float* twSin = stageSin.data();
#if MARIVOLUTE_AVX2_LOOPS
    if (loopWidth == coresupport::LoopWidth::avx2)
    {
        stagesInAvx<isInverse> (d, n, pairCos.data(), pairSin.data());
        return;
    }
#endif
#if MARIVOLUTE_FFT_SSE
    // Two complex values a register, (re, im, re, im). Each lane does the
    // scalar loop's multiplications and additions, so the bits match it:
    // x w = (xr wr, xi wr) + (xi (-wi), xr wi), added in that order.
    const float* pairW = pairCos.data();
    const float* pairS = pairSin.data();
    const __m128 flip = _mm_castsi128_ps (_mm_set1_epi32 (isInverse ? (int) 0x80000000u : 0));
    for (int h = 4; h < n; h *= 2)
    {
        for (int start = 0; start < n; start += 2 * h)
        {
            float* a = d + 2 * start;
            float* b = a + 2 * h;
            for (int j = 0; j < h; j += 2)
            {
                const __m128 wr = _mm_loadu_ps (pairW + 2 * j);
                const __m128 wi = _mm_xor_ps (_mm_loadu_ps (pairS + 2 * j), flip);
                const __m128 x = _mm_loadu_ps (b + 2 * j);
                const __m128 xs = _mm_shuffle_ps (x, x, _MM_SHUFFLE (2, 3, 0, 1));
                const __m128 t = _mm_add_ps (_mm_mul_ps (x, wr), _mm_mul_ps (xs, wi));
                const __m128 u = _mm_loadu_ps (a + 2 * j);
                _mm_storeu_ps (a + 2 * j, _mm_add_ps (u, t));
                _mm_storeu_ps (b + 2 * j, _mm_sub_ps (u, t));
            }
        }
        pairW += 2 * h;
        pairS += 2 * h;
    }
    (void) twCos;
    (void) twSin;
#else
    for (int h = 4; h < n; h *= 2)
    {
        for (int start = 0; start < n; start += 2 * h)
        {
            float* a = d + 2 * start;
            float* b = a + 2 * h;
            for (int j = 0; j < h; ++j)
            {
                const float wr = twCos[j];
                const float wi = isInverse ? -twSin[j] : twSin[j];
                const float xr = b[2 * j], xi = b[2 * j + 1];
                const float tr = xr * wr - xi * wi;
                const float ti = xr * wi + xi * wr;
                const float ur = a[2 * j], ui = a[2 * j + 1];
                a[2 * j] = ur + tr;
                a[2 * j + 1] = ui + ti;
                b[2 * j] = ur - tr;
                b[2 * j + 1] = ui - ti;
            }
        }
        twCos += h;
        twSin += h;
    }
#endif
}

void RealFft::forward (float* d) const noexcept
{
    const int n = halfSize;
    if (n == 0)
        return;

    // Even samples as real parts, odd samples as imaginary parts: that is
    // already the buffer's layout.
    if (n > 1)
        complexTransform<false> (d);

    const float z0r = d[0], z0i = d[1];
    d[0] = z0r + z0i;
    d[1] = 0.0f;
    d[size] = z0r - z0i;
    d[size + 1] = 0.0f;

    // Bins k and n - k together: the packed spectrum Z splits into the
    // even-sample spectrum E = (Z[k] + conj Z[n-k]) / 2 and the odd-sample
    // spectrum O = (Z[k] - conj Z[n-k]) / 2i; X[k] = E + W^k O and
    // X[n-k] = conj (E - W^k O).
    for (int k = 1; k <= n / 2; ++k)
    {
        const int j = n - k;
        const float ar = d[2 * k], ai = d[2 * k + 1];
        const float br = d[2 * j], bi = d[2 * j + 1];
        const float er = 0.5f * (ar + br), ei = 0.5f * (ai - bi);
        const float orr = 0.5f * (ai + bi), oi = 0.5f * (br - ar);
        const float wr = splitCos[(size_t) k], wi = splitSin[(size_t) k];
        const float tr = wr * orr - wi * oi;
        const float ti = wr * oi + wi * orr;
        // For k == n/2 both write the same bin with the same value.
        d[2 * j] = er - tr;
        d[2 * j + 1] = ti - ei;
        d[2 * k] = er + tr;
        d[2 * k + 1] = ei + ti;
    }
}

void RealFft::inverse (float* d) const noexcept
{
    const int n = halfSize;
    if (n == 0)
        return;

    // The forward split run backwards, with the 1/N scaling folded in:
    // Z[k] = E + i O with E = X[k] + conj X[n-k], O = (X[k] - conj X[n-k]) W^-k.
    const float scale = 1.0f / (float) size;
    const float x0 = d[0], xn = d[size];
    d[0] = (x0 + xn) * scale;
    d[1] = (x0 - xn) * scale;

    for (int k = 1; k <= n / 2; ++k)
    {
        const int j = n - k;
        const float ar = d[2 * k], ai = d[2 * k + 1];
        const float br = d[2 * j], bi = d[2 * j + 1];
        const float er = ar + br, ei = ai - bi;
        const float dr = ar - br, di = ai + bi;
        const float wr = splitCos[(size_t) k], wi = splitSin[(size_t) k];
        const float orr = dr * wr + di * wi;
        const float oi = di * wr - dr * wi;
        d[2 * j] = (er + oi) * scale;
        d[2 * j + 1] = (orr - ei) * scale;
        d[2 * k] = (er - oi) * scale;
        d[2 * k + 1] = (ei + orr) * scale;
    }

    if (n > 1)
        complexTransform<true> (d);
}
