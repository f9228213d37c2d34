#pragma once

#include "ChorusCoreBBDClock.h"
#include "ChorusCoreBBDFilters.h"

#include <algorithm>
#include <cfloat>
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

/** The chunked stereo loop built a second time for processors with
    AVX-512: the same SSE operations, but with 32 registers its glides,
    clocks, ticks and filter state stay in registers instead of spilling
    to the stack every sample, and three-operand forms drop the copies;
    its ticks run in sixteen-lane passes (wideTickChunk). Nothing may be
    contracted into a fused multiply-add there (the target brings FMA with
    it), so every operation keeps its bits. GCC only: it can switch
    contraction off for a whole function. */
#if MARIVOLUTE_BBD_VECTOR_LANES && defined (__GNUC__) && ! defined (__clang__) && (defined (__x86_64__) || defined (__i386__))
 #define MARIVOLUTE_BBD_WIDE_CHUNKS 1
 #define MARIVOLUTE_BBD_WIDE_TARGET __attribute__ ((target ("avx512f,avx512vl,avx2,fma"), optimize ("fp-contract=off")))
#else
 #define MARIVOLUTE_BBD_WIDE_CHUNKS 0
#endif

/** Four fifth-order filters run together, one sample at a time, one per
    lane: the bucket-brigade core puts both channels' anti-aliasing filters
    and both reconstruction filters side by side. Every lane takes exactly
    the operations of Butterworth5::run, in the same order, so each filter's
    output is the one it would give alone; the two forms below differ only in
    speed. */
namespace bbdstages
{
/** True when this build and processor run wideTickChunk(). */
bool hasWideTicks() noexcept;

#if MARIVOLUTE_BBD_WIDE_CHUNKS
/** BucketRing::Run::tickByInverse() over a chunk of count samples (at most
    BucketRing::maxChunk) for one of two rings side by side, once the ticks'
    phases are known: ring c (0 or 1) of the pairs the chunked loop keeps,
    the inputs quads[4 k + c], the ticks and their reciprocals pairTicks[2 k
    + c] and pairInverses[2 k + c], the phases pairPhases[c] at the start and
    pairPhases[2 + 2 k + c] after sample k as tick() moves them in its usual
    case (the phase inside [0, 1) gaining less than two ticks), usual true
    when every sample is that case. The writes, their weights and the reads
    then no longer wait on one another and run in sixteen-lane passes: a
    ring is read half its length behind its writes, which move on by at
    most a bucket a sample, so no read of a chunk sees one of its writes.
    The same ring, state and reads as tickByInverse() sample by sample, to
    the bit; a chunk outside the usual case ticks sample by sample. Only
    where hasWideTicks(). */
void wideTickChunk (BucketRing::Run& run, int c, const float* quads, const double* pairTicks, const float* pairInverses, const double* pairPhases,
                    bool usual, int count, int stages, int half, float* reads) noexcept;
#endif

/** Which form of the lanes a core runs. */
enum class LanePath
{
    vector,     // four lanes in one SSE register each
    portable,   // plain code, every target
    fused       // vector; the fast forms' filters with fused multiply-adds
};

/** True when this build and processor can run LanePath::fused. */
bool hasFusedLanes() noexcept;

/** The widest form this build and processor have. */
inline LanePath defaultLanePath() noexcept
{
   #if MARIVOLUTE_BBD_VECTOR_LANES
    #if defined (__GNUC__) || defined (__clang__)
    if (hasFusedLanes())
        return LanePath::fused;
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
    void setLanes (const Butterworth5::Coeffs* const* coeffs, const Butterworth5::State* const* states) noexcept
    {
        for (int lane = 0; lane < 4; ++lane)
        {
            c[lane] = *coeffs[lane];
            s[lane] = *states[lane];
        }
    }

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
/** The delay glides of both channels side by side in lanes 0 and 1 of one
    register: every step is DelayGlide's, operation for operation, so each
    lane gives the bits a lone glide would. A sample on which both targets
    moved and the ramp runs on takes one division and one addition for both
    channels, the rest is selected lane by lane. */
struct GlidePair
{
    __m128 current, target, step, lengthF;
    __m128i remaining, length;

    static __m128 pair (float a, float b) noexcept { return _mm_setr_ps (a, b, a, b); }
    static __m128i pair (int a, int b) noexcept { return _mm_setr_epi32 (a, b, a, b); }
    static __m128 select (__m128 mask, __m128 a, __m128 b) noexcept { return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b)); }
    static __m128i select (__m128i mask, __m128i a, __m128i b) noexcept { return _mm_or_si128 (_mm_and_si128 (mask, a), _mm_andnot_si128 (mask, b)); }
    static __m128 finite (__m128 v) noexcept { return _mm_cmpeq_ps (_mm_sub_ps (v, v), _mm_setzero_ps()); }

    GlidePair (const DelayGlide& a, const DelayGlide& b) noexcept
        : current (pair (a.current, b.current)), target (pair (a.target, b.target)), step (pair (a.step, b.step)),
          lengthF (_mm_cvtepi32_ps (pair (a.length, b.length))), remaining (pair (a.remaining, b.remaining)), length (pair (a.length, b.length))
    {
    }

    void store (DelayGlide& a, DelayGlide& b) const noexcept
    {
        alignas (16) float f[4];
        alignas (16) int i[4];
        _mm_store_ps (f, current);
        a.current = f[0];
        b.current = f[1];
        _mm_store_ps (f, target);
        a.target = f[0];
        b.target = f[1];
        _mm_store_ps (f, step);
        a.step = f[0];
        b.step = f[1];
        _mm_store_si128 ((__m128i*) i, remaining);
        a.remaining = i[0];
        b.remaining = i[1];
    }

    /** DelayGlide::follow (or, with always, track) of both lanes. */
    template <bool always>
    MARIVOLUTE_BBD_INLINE __m128 next (__m128 t) noexcept
    {
        const __m128 all = _mm_castsi128_ps (_mm_set1_epi32 (-1));
        __m128 moved = all;
        if constexpr (! always)
        {
            // ! dspmath::approximatelyEqual (t, target)
            const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
            const __m128 diff = _mm_and_ps (_mm_sub_ps (t, target), magnitude);
            const __m128 larger = _mm_max_ps (_mm_and_ps (t, magnitude), _mm_and_ps (target, magnitude));
            const __m128 close = _mm_or_ps (_mm_cmple_ps (diff, _mm_set1_ps (FLT_MIN)), _mm_cmple_ps (diff, _mm_mul_ps (_mm_set1_ps (FLT_EPSILON), larger)));
            const __m128 equal = _mm_or_ps (_mm_cmpeq_ps (t, target), _mm_and_ps (_mm_and_ps (finite (t), finite (target)), close));
            moved = _mm_andnot_ps (equal, all);
        }

        const __m128i one = _mm_set1_epi32 (1);
        const __m128i ramps = _mm_cmpgt_epi32 (length, one);
        __m128 delay;
        if ((_mm_movemask_ps (_mm_and_ps (moved, _mm_castsi128_ps (ramps))) & 3) == 3)
        {
            // setTarget, then next() with the ramp running on.
            step = _mm_div_ps (_mm_sub_ps (t, current), lengthF);
            target = t;
            remaining = _mm_sub_epi32 (length, one);
            current = _mm_add_ps (current, step);
            delay = current;
        }
        else
        {
            const __m128i zero = _mm_setzero_si128();
            const __m128i positive = _mm_cmpgt_epi32 (length, zero);
            const __m128 ramp = _mm_and_ps (moved, _mm_castsi128_ps (positive));
            const __m128 jump = _mm_andnot_ps (_mm_castsi128_ps (positive), moved);
            step = select (ramp, _mm_div_ps (_mm_sub_ps (t, current), lengthF), step);
            target = select (moved, t, target);
            current = select (jump, t, current);
            remaining = select (_mm_castps_si128 (ramp), length, select (_mm_castps_si128 (jump), zero, remaining));

            const __m128i running = _mm_cmpgt_epi32 (remaining, zero);
            remaining = _mm_add_epi32 (remaining, running);
            const __m128 still = _mm_castsi128_ps (_mm_cmpgt_epi32 (remaining, zero));
            current = select (_mm_castsi128_ps (running), select (still, _mm_add_ps (current, step), target), current);
            delay = select (_mm_castsi128_ps (running), current, target);
        }

        const __m128 ok = finite (delay);
        if ((_mm_movemask_ps (ok) & 3) != 3)
        {
            current = select (ok, current, t);
            target = select (ok, target, t);
            remaining = _mm_and_si128 (_mm_castps_si128 (ok), remaining);
            delay = select (ok, delay, t);
        }
        return delay;
    }
};

/** Lanes in SSE registers. */
struct VectorLanes
{
    __m128 c[13] {};
    __m128 s[10] {};

    /** All ones in `lane`, zeros elsewhere. */
    static __m128 laneMask (int lane) noexcept
    {
        return _mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_set1_epi32 (lane), _mm_setr_epi32 (0, 1, 2, 3)));
    }

    // One lane is written by blending in a broadcast, never by scalar stores
    // into a vector read back whole: that stalls on every store, and a
    // bank's load would pay it 92 times a call.
    void setCoeffs (int lane, const Butterworth5::Coeffs& coeffs) noexcept
    {
        const __m128 mask = laneMask (lane);
        for (int k = 0; k < 13; ++k)
            c[k] = _mm_or_ps (_mm_and_ps (mask, _mm_set1_ps (coeffs[(size_t) k])), _mm_andnot_ps (mask, c[k]));
    }

    void setState (int lane, const Butterworth5::State& state) noexcept
    {
        const __m128 mask = laneMask (lane);
        for (int k = 0; k < 10; ++k)
            s[k] = _mm_or_ps (_mm_and_ps (mask, _mm_set1_ps (state[(size_t) k])), _mm_andnot_ps (mask, s[k]));
    }

    /** Every lane at once, lane i from coeffs[i] and states[i]. */
    void setLanes (const Butterworth5::Coeffs* const* coeffs, const Butterworth5::State* const* states) noexcept
    {
        for (int k = 0; k < 13; ++k)
            c[k] = _mm_setr_ps ((*coeffs[0])[(size_t) k], (*coeffs[1])[(size_t) k], (*coeffs[2])[(size_t) k], (*coeffs[3])[(size_t) k]);
        for (int k = 0; k < 10; ++k)
            s[k] = _mm_setr_ps ((*states[0])[(size_t) k], (*states[1])[(size_t) k], (*states[2])[(size_t) k], (*states[3])[(size_t) k]);
    }

    void getState (int lane, Butterworth5::State& state) const noexcept
    {
        alignas (16) float f[40];
        for (int k = 0; k < 10; ++k)
            _mm_store_ps (f + 4 * k, s[k]);
        for (int k = 0; k < 10; ++k)
            state[(size_t) k] = f[4 * k + lane];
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

    /** One second-order section of run(), its state (inputs x1, x2 and
        outputs y1, y2 before this sample) moved on. */
    static MARIVOLUTE_BBD_INLINE __m128 biquad (__m128 c0, __m128 c1, __m128 c2, __m128 c3, __m128 c4, __m128 u,
                                                __m128& x1, __m128& x2, __m128& y1, __m128& y2) noexcept
    {
        __m128 y = _mm_add_ps (_mm_mul_ps (c0, u), _mm_mul_ps (c1, x1));
        y = _mm_add_ps (y, _mm_mul_ps (c2, x2));
        y = _mm_sub_ps (y, _mm_mul_ps (c3, y1));
        y = _mm_sub_ps (y, _mm_mul_ps (c4, y2));
        x2 = x1;
        x1 = u;
        y2 = y1;
        y1 = y;
        return y;
    }

    /** count samples through every lane, lane i taking in[i][k], the outputs
        interleaved into out (four a sample, 16-byte aligned): run() sample by
        sample, but with the state and coefficients in locals for the whole
        stretch, so the recursions stay in registers rather than go through
        memory every sample. */
    MARIVOLUTE_BBD_INLINE void runStretch (const float* in0, const float* in1, const float* in2, const float* in3, float* out, int count) noexcept
    {
        const __m128 c0 = c[0], c1 = c[1], c2 = c[2];
        const __m128 a0 = c[3], a1 = c[4], a2 = c[5], a3 = c[6], a4 = c[7];
        const __m128 b0 = c[8], b1 = c[9], b2 = c[10], b3 = c[11], b4 = c[12];
        __m128 x1 = s[0], y1 = s[1];
        __m128 u1 = s[2], u2 = s[3], v1 = s[4], v2 = s[5];
        __m128 w1 = s[6], w2 = s[7], z1 = s[8], z2 = s[9];
        for (int k = 0; k < count; ++k)
        {
            const __m128 x = _mm_setr_ps (in0[k], in1[k], in2[k], in3[k]);
            __m128 y = _mm_sub_ps (_mm_add_ps (_mm_mul_ps (c0, x), _mm_mul_ps (c1, x1)), _mm_mul_ps (c2, y1));
            x1 = x;
            y1 = y;

            y = biquad (a0, a1, a2, a3, a4, y, u1, u2, v1, v2);
            y = biquad (b0, b1, b2, b3, b4, y, w1, w2, z1, z2);

            const __m128 finite = _mm_cmpeq_ps (_mm_sub_ps (y, y), _mm_setzero_ps());
            if (_mm_movemask_ps (finite) != 0xf)
            {
                x1 = _mm_and_ps (x1, finite);
                y1 = _mm_and_ps (y1, finite);
                u1 = _mm_and_ps (u1, finite);
                u2 = _mm_and_ps (u2, finite);
                v1 = _mm_and_ps (v1, finite);
                v2 = _mm_and_ps (v2, finite);
                w1 = _mm_and_ps (w1, finite);
                w2 = _mm_and_ps (w2, finite);
                z1 = _mm_and_ps (z1, finite);
                z2 = _mm_and_ps (z2, finite);
                y = _mm_and_ps (y, finite);
            }
            _mm_store_ps (out + 4 * k, y);
        }
        s[0] = x1;
        s[1] = y1;
        s[2] = u1;
        s[3] = u2;
        s[4] = v1;
        s[5] = v2;
        s[6] = w1;
        s[7] = w2;
        s[8] = z1;
        s[9] = z2;
    }

    /** runStretch() with the sections' sums fused into multiply-adds: not
        its bits (each sum is rounded once, not at every term), so only for
        the fast forms, and only where hasFusedLanes(). */
    void runStretchFused (const float* in0, const float* in1, const float* in2, const float* in3, float* out, int count) noexcept;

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
