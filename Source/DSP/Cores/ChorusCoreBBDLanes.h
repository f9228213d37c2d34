#pragma once

#include "ChorusCoreBBDFilters.h"

#include <algorithm>
#include <iterator>

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
 #define MARIVOLUTE_BBD_VECTOR_LANES 1
#else
 #define MARIVOLUTE_BBD_VECTOR_LANES 0
#endif

#if defined (__GNUC__) || defined (__clang__)
 #define MARIVOLUTE_BBD_INLINE inline __attribute__ ((always_inline))
#else
 #define MARIVOLUTE_BBD_INLINE inline
#endif

/** Four fifth-order filters run together, one sample at a time, one per
    lane: the bucket-brigade core puts both channels' anti-aliasing filters
    and both reconstruction filters side by side. Every lane takes exactly
    the operations of Butterworth5::run, in the same order, so each filter's
    output is the one it would give alone; the two forms below differ only in
    speed. */
namespace bbdstages
{
/** Which form of the lanes a core runs. */
enum class LanePath
{
    vector,     // four lanes in one SSE register each
    portable    // plain code, every target
};

/** The vector form when this build and processor have it. */
inline LanePath defaultLanePath() noexcept
{
   #if MARIVOLUTE_BBD_VECTOR_LANES
    #if defined (__GNUC__) || defined (__clang__)
    return __builtin_cpu_supports ("sse2") ? LanePath::vector : LanePath::portable;
    #else
    return LanePath::vector;
    #endif
   #else
    return LanePath::portable;
   #endif
}

/** Lanes as four plain filters. */
struct PortableLanes
{
    Butterworth5::Coeffs c[4] {};
    Butterworth5::State s[4] {};

    void setCoeffs (int lane, const Butterworth5::Coeffs& coeffs) noexcept { c[lane] = coeffs; }
    void setState (int lane, const Butterworth5::State& state) noexcept { s[lane] = state; }
    void getState (int lane, Butterworth5::State& state) const noexcept { state = s[lane]; }

    /** One sample for every lane (x0 .. x3); the lanes whose bit is set in
        heldLanes keep their state as it was (their outputs mean nothing). */
    void process (float x0, float x1, float x2, float x3, float* out, int heldLanes = 0) noexcept
    {
        const float in[4] { x0, x1, x2, x3 };
        for (int lane = 0; lane < 4; ++lane)
        {
            if ((heldLanes & (1 << lane)) != 0)
            {
                auto copy = s[lane];
                out[lane] = Butterworth5::run (c[lane], copy, in[lane]);
            }
            else
            {
                out[lane] = Butterworth5::run (c[lane], s[lane], in[lane]);
            }
        }
    }
};

#if MARIVOLUTE_BBD_VECTOR_LANES
/** Lanes in SSE registers. */
struct VectorLanes
{
    __m128 c[13] {};
    __m128 s[10] {};

    static __m128 withLane (__m128 v, int lane, float value) noexcept
    {
        alignas (16) float f[4];
        _mm_store_ps (f, v);
        f[lane] = value;
        return _mm_load_ps (f);
    }

    void setCoeffs (int lane, const Butterworth5::Coeffs& coeffs) noexcept
    {
        for (int k = 0; k < 13; ++k)
            c[k] = withLane (c[k], lane, coeffs[(size_t) k]);
    }

    void setState (int lane, const Butterworth5::State& state) noexcept
    {
        for (int k = 0; k < 10; ++k)
            s[k] = withLane (s[k], lane, state[(size_t) k]);
    }

    void getState (int lane, Butterworth5::State& state) const noexcept
    {
        for (int k = 0; k < 10; ++k)
        {
            alignas (16) float f[4];
            _mm_store_ps (f, s[k]);
            state[(size_t) k] = f[lane];
        }
    }

    MARIVOLUTE_BBD_INLINE __m128 run (__m128 x) noexcept
    {
        __m128 y = _mm_sub_ps (_mm_add_ps (_mm_mul_ps (c[0], x), _mm_mul_ps (c[1], s[0])), _mm_mul_ps (c[2], s[1]));
        s[0] = x;
        s[1] = y;

        for (int k = 0; k < 2; ++k)
        {
            const __m128* cc = c + 3 + 5 * k;
            __m128* st = s + 2 + 4 * k;
            const __m128 u = y;
            y = _mm_add_ps (_mm_mul_ps (cc[0], u), _mm_mul_ps (cc[1], st[0]));
            y = _mm_add_ps (y, _mm_mul_ps (cc[2], st[1]));
            y = _mm_sub_ps (y, _mm_mul_ps (cc[3], st[2]));
            y = _mm_sub_ps (y, _mm_mul_ps (cc[4], st[3]));
            st[1] = st[0];
            st[0] = u;
            st[3] = st[2];
            st[2] = y;
        }

        // A lane that went non-finite starts again from silence, as a lone
        // filter would (y - y is zero exactly when y is finite).
        const __m128 finite = _mm_cmpeq_ps (_mm_sub_ps (y, y), _mm_setzero_ps());
        if (_mm_movemask_ps (finite) != 0xf)
        {
            for (auto& v : s)
                v = _mm_and_ps (v, finite);
            y = _mm_and_ps (y, finite);
        }
        return y;
    }

    MARIVOLUTE_BBD_INLINE void process (float x0, float x1, float x2, float x3, float* out, int heldLanes = 0) noexcept
    {
        // Built in registers: four scalar stores read back as one vector
        // would stall on every sample.
        const __m128 x = _mm_setr_ps (x0, x1, x2, x3);
        if (heldLanes == 0)
        {
            _mm_storeu_ps (out, run (x));
            return;
        }

        const __m128 hold = _mm_castsi128_ps (_mm_setr_epi32 ((heldLanes & 1) != 0 ? -1 : 0, (heldLanes & 2) != 0 ? -1 : 0,
                                                              (heldLanes & 4) != 0 ? -1 : 0, (heldLanes & 8) != 0 ? -1 : 0));
        __m128 before[10];
        std::copy (std::begin (s), std::end (s), before);
        _mm_storeu_ps (out, run (x));
        for (int k = 0; k < 10; ++k)
            s[k] = _mm_or_ps (_mm_and_ps (hold, before[k]), _mm_andnot_ps (hold, s[k]));
    }
};
#endif
} // namespace bbdstages
