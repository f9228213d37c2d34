#include "Saturation.h"
#include "../FastMath.h"
#include "../Cores/WideLoops.h"

#include <juce_core/juce_core.h>
#include <cstdint>
#include <cstring>

namespace
{
/** x[i] += a (tanh ((1 + a drive) x[i]) - x[i]) over n samples, a the colour:
    colour[i] held to [0, 1] per sample, or fixedColour throughout. Four
    samples at a time through tanh4, which gives tanh's bits lane by lane, so
    the result is the sample-by-sample form's bit for bit; this runs for
    every sample of the saturating cores. */
template <bool perSample>
void saturateRun (float* x, const float* colour, float fixedColour, float drive, int n) noexcept
{
    int i = 0;
#if defined (__SSE2__) || defined (_M_X64)
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps (1.0f);
    const __m128 driveScale = _mm_set1_ps (drive), fixed = _mm_set1_ps (fixedColour);
    for (; i + 4 <= n; i += 4)
    {
        __m128 a = fixed;
        if constexpr (perSample)
        {
            // juce::jlimit's order of tests: a NaN colour passes through.
            const __m128 c = _mm_loadu_ps (colour + i);
            const __m128 low = _mm_cmplt_ps (c, zero), high = _mm_cmplt_ps (one, c);
            a = _mm_andnot_ps (low, _mm_or_ps (_mm_and_ps (high, one), _mm_andnot_ps (high, c)));
        }
        const __m128 v = _mm_loadu_ps (x + i);
        const __m128 t = fastmath::tanh4 (_mm_mul_ps (_mm_add_ps (one, _mm_mul_ps (a, driveScale)), v));
        _mm_storeu_ps (x + i, _mm_add_ps (v, _mm_mul_ps (a, _mm_sub_ps (t, v))));
    }
#endif
    for (; i < n; ++i)
    {
        const float a = perSample ? juce::jlimit (0.0f, 1.0f, colour[i]) : fixedColour;
        x[i] += a * (fastmath::tanh ((1.0f + a * drive) * x[i]) - x[i]);
    }
}

#if MARIVOLUTE_WIDE_LOOPS
// Eight and sixteen lanes in GCC's vector types.
typedef float Floats8 __attribute__ ((vector_size (32)));
typedef std::int32_t Ints8 __attribute__ ((vector_size (32)));
typedef float Floats16 __attribute__ ((vector_size (64)));
typedef std::int32_t Ints16 __attribute__ ((vector_size (64)));

/** fastmath::tanh4 on a register of floats: the same operations in the
    same order, lane by lane, so each lane gives tanh()'s bits. Inlined only
    into the wide loops, whose targets fuse no multiply-add. */
template <typename Floats, typename Ints>
struct WideTanh
{
    MARIVOLUTE_LOOP static Floats splat (float v) noexcept { return Floats {} + v; }

    MARIVOLUTE_LOOP static Floats of (Floats x) noexcept
    {
        const Ints signBit = Ints {} + (std::int32_t) 0x80000000u;
        const Floats magnitude = (Floats) ((Ints) x & ~signBit);
        const Floats ax = magnitude < splat (10.0f) ? magnitude : splat (10.0f); // NaN gives 10

        const Floats y = ax * splat (2.88539008177792681f);
        const Ints n = __builtin_convertvector (y, Ints);
        const Floats u = ((y - __builtin_convertvector (n, Floats)) - splat (0.5f)) * splat (0.69314718055994531f);
        Floats p = splat (1.0f / 720.0f);
        p = p * u + splat (1.0f / 120.0f);
        p = p * u + splat (1.0f / 24.0f);
        p = p * u + splat (1.0f / 6.0f);
        p = p * u + splat (0.5f);
        p = p * u + splat (1.0f);
        p = p * u + splat (1.0f);
        const Floats scale = (Floats) ((n + 127) << 23);
        const Floats e = (p * splat (1.41421356237309505f)) * scale;
        const Floats far = splat (1.0f) - splat (2.0f) / (e + splat (1.0f));

        const Floats z = ax * ax;
        Floats q = splat (62.0f / 2835.0f);
        q = q * z - splat (17.0f / 315.0f);
        q = q * z + splat (2.0f / 15.0f);
        q = q * z - splat (1.0f / 3.0f);
        const Floats near = ax + (ax * z) * q;

        const Floats r = ax < splat (0.25f) ? near : far;
        const Floats withSign = (Floats) (((Ints) r & ~signBit) | ((Ints) x & signBit));
        return x != x ? x : withSign;
    }
};

/** saturateRun's samples Lanes at a time (eight with AVX2, sixteen with
    AVX-512), the tail one at a time: the same bits. The saturation is
    bound by its arithmetic (a division and two series per sample), so
    each doubling of the lanes halves its time. */
template <typename Floats, typename Ints, bool perSample>
MARIVOLUTE_LOOP inline void saturateLanes (float* x, const float* colour, float fixedColour, float drive, int n) noexcept
{
    using T = WideTanh<Floats, Ints>;
    constexpr int Lanes = (int) (sizeof (Floats) / sizeof (float));
    const Floats zero = T::splat (0.0f), one = T::splat (1.0f), driveScale = T::splat (drive);
    int i = 0;
    for (; i + Lanes <= n; i += Lanes)
    {
        Floats a = T::splat (fixedColour);
        if constexpr (perSample)
        {
            // juce::jlimit's order of tests: a NaN colour passes through.
            Floats c;
            std::memcpy (&c, colour + i, sizeof (c));
            a = c < zero ? zero : (one < c ? one : c);
        }
        Floats v;
        std::memcpy (&v, x + i, sizeof (v));
        const Floats t = T::of ((one + a * driveScale) * v);
        const Floats out = v + a * (t - v);
        std::memcpy (x + i, &out, sizeof (out));
    }
    for (; i < n; ++i)
    {
        const float a = perSample ? juce::jlimit (0.0f, 1.0f, colour[i]) : fixedColour;
        x[i] += a * (fastmath::tanh ((1.0f + a * drive) * x[i]) - x[i]);
    }
}

template <bool perSample>
MARIVOLUTE_AVX2_TARGET void saturateEight (float* x, const float* colour, float fixedColour, float drive, int n) noexcept
{
    saturateLanes<Floats8, Ints8, perSample> (x, colour, fixedColour, drive, n);
}

template <bool perSample>
MARIVOLUTE_WIDE_TARGET void saturateSixteen (float* x, const float* colour, float fixedColour, float drive, int n) noexcept
{
    saturateLanes<Floats16, Ints16, perSample> (x, colour, fixedColour, drive, n);
}
#endif

template <bool perSample>
void saturateAt (coresupport::LoopWidth width, float* x, const float* colour, float fixedColour, float drive, int n) noexcept
{
#if MARIVOLUTE_WIDE_LOOPS
    if (coresupport::usableWidth (width) == coresupport::LoopWidth::avx2)
    {
        if (coresupport::hasAvx512Loops)
            saturateSixteen<perSample> (x, colour, fixedColour, drive, n);
        else
            saturateEight<perSample> (x, colour, fixedColour, drive, n);
        return;
    }
#else
    (void) width;
#endif
    saturateRun<perSample> (x, colour, fixedColour, drive, n);
}
} // namespace

void saturateSamples (coresupport::LoopWidth width, float* x, const float* colour, float fixedColour, float drive, int n) noexcept
{
    if (colour != nullptr)
        saturateAt<true> (width, x, colour, fixedColour, drive, n);
    else
        saturateAt<false> (width, x, nullptr, fixedColour, drive, n);
}
