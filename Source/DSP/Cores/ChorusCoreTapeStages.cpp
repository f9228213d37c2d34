#include "ChorusCoreTapeStages.h"

#include "../FastMath.h"
#include "../DspMath.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
 #define MARIVOLUTE_TAPE_VECTOR 1
#else
 #define MARIVOLUTE_TAPE_VECTOR 0
#endif

using dspmath::limit;

/** limit in double, for the transport on the timeline. */
inline double limit (double x, double lo, double hi) noexcept
{
    const double upper = std::min (hi, x);
    return x >= lo ? upper : lo;
}

namespace tapestages
{
namespace
{
using fastmath::twoPi;

/** Whether the eight-wide loops run: the wide path, or the fused one for
    the loops that have no fused form. */
inline bool wideLoops (VectorPath path) noexcept
{
    return (path == VectorPath::wide || path == VectorPath::fused) && coresupport::hasAvx2Loops();
}

/** The drive of one sample: x through tanh at the colour's drive, x itself
    when the drive is not above 1. */
inline float driveSample (float x, float colour, float driveScale) noexcept
{
    const float amount = 1.0f + colour * driveScale;
    const float driven = fastmath::tanh (x * amount) / amount;
    return amount > 1.0f ? driven : x;
}

/** The Hermite read of one sample f (0 <= f <= 1) past ring index i0. */
inline float hermiteAt (const float* tape, int ringMask, int i0, float f, float tension) noexcept
{
    const float xm1 = tape[(i0 - 1) & ringMask];
    const float x0 = tape[i0 & ringMask];
    const float x1 = tape[(i0 + 1) & ringMask];
    const float x2 = tape[(i0 + 2) & ringMask];
    const float m0 = tension * (x1 - xm1);
    const float m1 = tension * (x2 - x0);
    return (((2.0f * x0 - 2.0f * x1 + m0 + m1) * f + (3.0f * x1 - 3.0f * x0 - 2.0f * m0 - m1)) * f + m0) * f + x0;
}

/** Where a read delay samples behind the sample written at `written`
    falls: the ring index before it and the fraction past that index.

    The delay is split into whole samples and a fraction (exact in float), and
    only the whole part meets the write index, in integers: the fraction
    never depends on where the write index stands in the ring, so the same
    input and delays give the same bits anywhere in it. The delay is never
    negative and is held below the ring, so truncation is its floor and the
    mask wraps the index. Every vector form takes the same steps. */
struct ReadPoint
{
    int index;
    float frac;
};

inline ReadPoint readPoint (int written, float delay, int ringMask) noexcept
{
    const int whole = (int) delay;
    const float part = delay - (float) whole;
    const bool between = part > 0.0f;
    return { (written - whole - (between ? 1 : 0)) & ringMask, between ? 1.0f - part : 0.0f };
}

#if MARIVOLUTE_TAPE_VECTOR
// Every function below takes, lane by lane, exactly the operations of its
// scalar form in the same order (SSE2 has no fused multiply-add), so each
// lane's result is the scalar one to the bit.

inline __m128 select (__m128 mask, __m128 a, __m128 b) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b));
}

/** fastmath::sinCos's sine of 2 pi phase, times depth. */
inline __m128 sineTimes (__m128 phase, __m128 depth) noexcept
{
    const __m128 x = _mm_mul_ps (_mm_set1_ps (twoPi), phase);
    const __m128 qf = _mm_mul_ps (x, _mm_set1_ps (2.0f / fastmath::pi));
    const __m128 half = select (_mm_cmpge_ps (qf, _mm_setzero_ps()), _mm_set1_ps (0.5f), _mm_set1_ps (-0.5f));
    const __m128i q = _mm_cvttps_epi32 (_mm_add_ps (qf, half));
    const __m128 fq = _mm_cvtepi32_ps (q);
    const __m128 r = _mm_sub_ps (_mm_sub_ps (x, _mm_mul_ps (fq, _mm_set1_ps (1.5703125f))), _mm_mul_ps (fq, _mm_set1_ps (4.83826794897e-4f)));
    const __m128 z = _mm_mul_ps (r, r);

    __m128 sp = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (-1.9515295891e-4f), z), _mm_set1_ps (8.3321608736e-3f));
    sp = _mm_sub_ps (_mm_mul_ps (sp, z), _mm_set1_ps (1.6666654611e-1f));
    const __m128 sv = _mm_add_ps (_mm_mul_ps (_mm_mul_ps (sp, z), r), r);

    __m128 cp = _mm_sub_ps (_mm_mul_ps (_mm_set1_ps (2.443315711809948e-5f), z), _mm_set1_ps (1.388731625493765e-3f));
    cp = _mm_add_ps (_mm_mul_ps (cp, z), _mm_set1_ps (4.166664568298827e-2f));
    const __m128 cv = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (_mm_mul_ps (cp, z), z), _mm_mul_ps (_mm_set1_ps (0.5f), z)), _mm_set1_ps (1.0f));

    const __m128i one = _mm_set1_epi32 (1), two = _mm_set1_epi32 (2);
    const __m128 swap = _mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_and_si128 (q, one), one));
    const __m128 negate = _mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_and_si128 (q, two), two));
    __m128 sine = select (swap, cv, sv);
    sine = _mm_xor_ps (sine, _mm_and_ps (negate, _mm_set1_ps (-0.0f)));
    return _mm_mul_ps (sine, depth);
}

#endif

#if MARIVOLUTE_TAPE_VECTOR && MARIVOLUTE_AVX2_LOOPS
// sineTimes eight lanes at a time: the same operations in the same order (no
// fused multiply-adds in this build either), so the same bits in every lane.

MARIVOLUTE_AVX2_TARGET inline __m256 select8 (__m256 mask, __m256 a, __m256 b) noexcept
{
    return _mm256_or_ps (_mm256_and_ps (mask, a), _mm256_andnot_ps (mask, b));
}

MARIVOLUTE_AVX2_TARGET inline __m256 sineTimes8 (__m256 phase, __m256 depth) noexcept
{
    const __m256 x = _mm256_mul_ps (_mm256_set1_ps (twoPi), phase);
    const __m256 qf = _mm256_mul_ps (x, _mm256_set1_ps (2.0f / fastmath::pi));
    const __m256 half = select8 (_mm256_cmp_ps (qf, _mm256_setzero_ps(), _CMP_GE_OQ), _mm256_set1_ps (0.5f), _mm256_set1_ps (-0.5f));
    const __m256i q = _mm256_cvttps_epi32 (_mm256_add_ps (qf, half));
    const __m256 fq = _mm256_cvtepi32_ps (q);
    const __m256 r = _mm256_sub_ps (_mm256_sub_ps (x, _mm256_mul_ps (fq, _mm256_set1_ps (1.5703125f))),
                                    _mm256_mul_ps (fq, _mm256_set1_ps (4.83826794897e-4f)));
    const __m256 z = _mm256_mul_ps (r, r);

    __m256 sp = _mm256_add_ps (_mm256_mul_ps (_mm256_set1_ps (-1.9515295891e-4f), z), _mm256_set1_ps (8.3321608736e-3f));
    sp = _mm256_sub_ps (_mm256_mul_ps (sp, z), _mm256_set1_ps (1.6666654611e-1f));
    const __m256 sv = _mm256_add_ps (_mm256_mul_ps (_mm256_mul_ps (sp, z), r), r);

    __m256 cp = _mm256_sub_ps (_mm256_mul_ps (_mm256_set1_ps (2.443315711809948e-5f), z), _mm256_set1_ps (1.388731625493765e-3f));
    cp = _mm256_add_ps (_mm256_mul_ps (cp, z), _mm256_set1_ps (4.166664568298827e-2f));
    const __m256 cv = _mm256_add_ps (_mm256_sub_ps (_mm256_mul_ps (_mm256_mul_ps (cp, z), z), _mm256_mul_ps (_mm256_set1_ps (0.5f), z)),
                                     _mm256_set1_ps (1.0f));

    const __m256i one = _mm256_set1_epi32 (1), two = _mm256_set1_epi32 (2);
    const __m256 swap = _mm256_castsi256_ps (_mm256_cmpeq_epi32 (_mm256_and_si256 (q, one), one));
    const __m256 negate = _mm256_castsi256_ps (_mm256_cmpeq_epi32 (_mm256_and_si256 (q, two), two));
    __m256 sine = select8 (swap, cv, sv);
    sine = _mm256_xor_ps (sine, _mm256_and_ps (negate, _mm256_set1_ps (-0.0f)));
    return _mm256_mul_ps (sine, depth);
}

/** fastmath::tanh4's operations on eight lanes, in the same order. */
MARIVOLUTE_AVX2_TARGET inline __m256 tanh8 (__m256 x) noexcept
{
    const __m256 signBit = _mm256_set1_ps (-0.0f);
    const __m256 ax = _mm256_min_ps (_mm256_andnot_ps (signBit, x), _mm256_set1_ps (10.0f)); // NaN gives 10

    const __m256 y = _mm256_mul_ps (ax, _mm256_set1_ps (2.88539008177792681f));
    const __m256i n = _mm256_cvttps_epi32 (y);
    const __m256 u = _mm256_mul_ps (_mm256_sub_ps (_mm256_sub_ps (y, _mm256_cvtepi32_ps (n)), _mm256_set1_ps (0.5f)),
                                    _mm256_set1_ps (0.69314718055994531f));
    __m256 p = _mm256_set1_ps (1.0f / 720.0f);
    p = _mm256_add_ps (_mm256_mul_ps (p, u), _mm256_set1_ps (1.0f / 120.0f));
    p = _mm256_add_ps (_mm256_mul_ps (p, u), _mm256_set1_ps (1.0f / 24.0f));
    p = _mm256_add_ps (_mm256_mul_ps (p, u), _mm256_set1_ps (1.0f / 6.0f));
    p = _mm256_add_ps (_mm256_mul_ps (p, u), _mm256_set1_ps (0.5f));
    p = _mm256_add_ps (_mm256_mul_ps (p, u), _mm256_set1_ps (1.0f));
    p = _mm256_add_ps (_mm256_mul_ps (p, u), _mm256_set1_ps (1.0f));
    const __m256 scale = _mm256_castsi256_ps (_mm256_slli_epi32 (_mm256_add_epi32 (n, _mm256_set1_epi32 (127)), 23));
    const __m256 e = _mm256_mul_ps (_mm256_mul_ps (p, _mm256_set1_ps (1.41421356237309505f)), scale);
    const __m256 one = _mm256_set1_ps (1.0f);
    const __m256 far = _mm256_sub_ps (one, _mm256_div_ps (_mm256_set1_ps (2.0f), _mm256_add_ps (e, one)));

    const __m256 z = _mm256_mul_ps (ax, ax);
    __m256 q = _mm256_set1_ps (62.0f / 2835.0f);
    q = _mm256_sub_ps (_mm256_mul_ps (q, z), _mm256_set1_ps (17.0f / 315.0f));
    q = _mm256_add_ps (_mm256_mul_ps (q, z), _mm256_set1_ps (2.0f / 15.0f));
    q = _mm256_sub_ps (_mm256_mul_ps (q, z), _mm256_set1_ps (1.0f / 3.0f));
    const __m256 near = _mm256_add_ps (ax, _mm256_mul_ps (_mm256_mul_ps (ax, z), q));

    const __m256 isNear = _mm256_cmp_ps (ax, _mm256_set1_ps (0.25f), _CMP_LT_OQ);
    const __m256 r = _mm256_or_ps (_mm256_and_ps (isNear, near), _mm256_andnot_ps (isNear, far));
    const __m256 signed_ = _mm256_or_ps (_mm256_andnot_ps (signBit, r), _mm256_and_ps (signBit, x));
    const __m256 isNan = _mm256_cmp_ps (x, x, _CMP_UNORD_Q);
    return _mm256_or_ps (_mm256_and_ps (isNan, x), _mm256_andnot_ps (isNan, signed_));
}

/** The groups of eight of drive(); returns how many samples it did. */
MARIVOLUTE_AVX2_TARGET int driveEight (const float* x, const float* colour, float driveScale, int len, float* written) noexcept
{
    const __m256 scale = _mm256_set1_ps (driveScale), one = _mm256_set1_ps (1.0f);
    int j = 0;
    for (; j + 8 <= len; j += 8)
    {
        const __m256 in = _mm256_loadu_ps (x + j);
        const __m256 amount = _mm256_add_ps (one, _mm256_mul_ps (_mm256_loadu_ps (colour + j), scale));
        const __m256 driven = _mm256_div_ps (tanh8 (_mm256_mul_ps (in, amount)), amount);
        _mm256_storeu_ps (written + j, select8 (_mm256_cmp_ps (amount, one, _CMP_GT_OQ), driven, in));
    }
    return j;
}

/** The groups of eight of Head::read: the vector form's operations on
    eight reads at a time; returns how many samples it did. */
MARIVOLUTE_AVX2_TARGET int readEight (const float* tape, int ringMask, int firstWrite, const float* delays, float tension, int len,
                                      float* out) noexcept
{
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps (1.0f);
    const __m256 t = _mm256_set1_ps (tension), two = _mm256_set1_ps (2.0f), three = _mm256_set1_ps (3.0f);
    const __m256i first = _mm256_set1_epi32 (1), last = _mm256_set1_epi32 (ringMask - 2), wrap = _mm256_set1_epi32 (ringMask);
    int j = 0;
    for (; j + 8 <= len; j += 8)
    {
        const __m256i writtenAt = _mm256_and_si256 (_mm256_add_epi32 (_mm256_set1_epi32 (firstWrite + j), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7)),
                                                    _mm256_set1_epi32 (ringMask));
        const __m256 delay = _mm256_loadu_ps (delays + j);
        const __m256i whole = _mm256_cvttps_epi32 (delay);
        const __m256 part = _mm256_sub_ps (delay, _mm256_cvtepi32_ps (whole));
        const __m256 between = _mm256_cmp_ps (part, zero, _CMP_GT_OQ);
        // between is all ones (-1) where the read falls between two samples.
        const __m256i index = _mm256_and_si256 (_mm256_add_epi32 (_mm256_sub_epi32 (writtenAt, whole), _mm256_castps_si256 (between)), wrap);
        const __m256 f = _mm256_and_ps (between, _mm256_sub_ps (one, part));

        // Each read's four points in one piece of the ring: one load each.
        const __m256i outside = _mm256_or_si256 (_mm256_cmpgt_epi32 (first, index), _mm256_cmpgt_epi32 (index, last));
        if (_mm256_movemask_epi8 (outside) != 0)
        {
            alignas (32) int indices[8];
            alignas (32) float fracs[8];
            _mm256_store_si256 (reinterpret_cast<__m256i*> (indices), index);
            _mm256_store_ps (fracs, f);
            for (int k = 0; k < 8; ++k)
                out[j + k] = hermiteAt (tape, ringMask, indices[k], fracs[k], tension);
            continue;
        }
        alignas (32) int idx[8];
        _mm256_store_si256 (reinterpret_cast<__m256i*> (idx), index);
        // Reads k and k + 4 share a register, one in each half; the
        // transpose works within the halves.
        using coresupport::ringPointsAvx2;
        const __m256 r04 = ringPointsAvx2 (tape, idx[0], idx[4]), r15 = ringPointsAvx2 (tape, idx[1], idx[5]);
        const __m256 r26 = ringPointsAvx2 (tape, idx[2], idx[6]), r37 = ringPointsAvx2 (tape, idx[3], idx[7]);
        const __m256 lo01 = _mm256_unpacklo_ps (r04, r15), lo23 = _mm256_unpacklo_ps (r26, r37);
        const __m256 hi01 = _mm256_unpackhi_ps (r04, r15), hi23 = _mm256_unpackhi_ps (r26, r37);
        const __m256 xm1 = _mm256_shuffle_ps (lo01, lo23, 0x44), x0 = _mm256_shuffle_ps (lo01, lo23, 0xEE);
        const __m256 x1 = _mm256_shuffle_ps (hi01, hi23, 0x44), x2 = _mm256_shuffle_ps (hi01, hi23, 0xEE);

        const __m256 m0 = _mm256_mul_ps (t, _mm256_sub_ps (x1, xm1));
        const __m256 m1 = _mm256_mul_ps (t, _mm256_sub_ps (x2, x0));
        const __m256 a = _mm256_add_ps (_mm256_add_ps (_mm256_sub_ps (_mm256_mul_ps (two, x0), _mm256_mul_ps (two, x1)), m0), m1);
        const __m256 b = _mm256_sub_ps (_mm256_sub_ps (_mm256_sub_ps (_mm256_mul_ps (three, x1), _mm256_mul_ps (three, x0)), _mm256_mul_ps (two, m0)), m1);
        const __m256 y = _mm256_add_ps (_mm256_mul_ps (_mm256_add_ps (_mm256_mul_ps (_mm256_add_ps (_mm256_mul_ps (a, f), b), f), m0), f), x0);
        _mm256_storeu_ps (out + j, y);
    }
    return j;
}

#define MARIVOLUTE_TAPE_FMA_TARGET __attribute__ ((target ("avx2,fma")))

/** Whether the processor has the fused forms' instructions, asked once when
    the library loads so the audio thread never meets a first-use guard. */
const bool hasFusedMultiplyAdd = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
}();

/** All lanes below `count` (all eight from eight on). */
MARIVOLUTE_TAPE_FMA_TARGET inline __m256i tailMask (int count) noexcept
{
    return _mm256_cmpgt_epi32 (_mm256_set1_epi32 (count), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7));
}

/** Eight samples of the fast form's drive, tanh (x amount) / amount: the
    tanh as an odd rational function, a minimax fit over the input held to
    +-7.9 (within 3e-7 of tanh everywhere, where tanh8 is within about
    1e-7), its division and the one by the amount taken together as one
    refined reciprocal, every multiply-add fused. About two thirds of
    tanh8's work, and a few float steps from it, not its bits, so only for
    the fast forms. A sample that is not a number stays one. */
MARIVOLUTE_TAPE_FMA_TARGET inline __m256 driveFused8 (__m256 in, __m256 colours, __m256 scale) noexcept
{
    const __m256 one = _mm256_set1_ps (1.0f);
    const __m256 amount = _mm256_fmadd_ps (colours, scale, one);
    // Held to the fit's range; the limit second, so a NaN passes through.
    const __m256 limit = _mm256_set1_ps (7.90531110763549805f);
    const __m256 x = _mm256_max_ps (_mm256_sub_ps (_mm256_setzero_ps(), limit), _mm256_min_ps (limit, _mm256_mul_ps (in, amount)));
    const __m256 z = _mm256_mul_ps (x, x);
    __m256 p = _mm256_fmadd_ps (_mm256_set1_ps (-2.76076847742355e-16f), z, _mm256_set1_ps (2.00018790482477e-13f));
    p = _mm256_fmadd_ps (p, z, _mm256_set1_ps (-8.60467152213735e-11f));
    p = _mm256_fmadd_ps (p, z, _mm256_set1_ps (5.12229709037114e-08f));
    p = _mm256_fmadd_ps (p, z, _mm256_set1_ps (1.48572235717979e-05f));
    p = _mm256_fmadd_ps (p, z, _mm256_set1_ps (6.37261928875436e-04f));
    p = _mm256_fmadd_ps (p, z, _mm256_set1_ps (4.89352455891786e-03f));
    p = _mm256_mul_ps (p, x);
    __m256 q = _mm256_fmadd_ps (_mm256_set1_ps (1.19825839466702e-06f), z, _mm256_set1_ps (1.18534705686654e-04f));
    q = _mm256_fmadd_ps (q, z, _mm256_set1_ps (2.26843463243900e-03f));
    q = _mm256_fmadd_ps (q, z, _mm256_set1_ps (4.89352518554385e-03f));
    const __m256 d = _mm256_mul_ps (q, amount);
    const __m256 r0 = _mm256_rcp_ps (d);
    const __m256 inverse = _mm256_fmadd_ps (r0, _mm256_fnmadd_ps (d, r0, one), r0);
    const __m256 driven = _mm256_mul_ps (p, inverse);
    return _mm256_blendv_ps (in, driven, _mm256_cmp_ps (amount, one, _CMP_GT_OQ));
}

/** driveEight in the fast form (driveFused8). */
MARIVOLUTE_TAPE_FMA_TARGET int driveFused (const float* x, const float* colour, float driveScale, int len, float* written) noexcept
{
    const __m256 scale = _mm256_set1_ps (driveScale);
    // Whole runs with plain loads and stores (masked ones cost several
    // times as much), the last run masked to the samples there are: every
    // sample takes the same steps wherever a chunk ends.
    int j = 0;
    for (; j + 8 <= len; j += 8)
        _mm256_storeu_ps (written + j, driveFused8 (_mm256_loadu_ps (x + j), _mm256_loadu_ps (colour + j), scale));
    if (j < len)
    {
        const __m256i lanes = tailMask (len - j);
        _mm256_maskstore_ps (written + j, lanes, driveFused8 (_mm256_maskload_ps (x + j, lanes), _mm256_maskload_ps (colour + j, lanes), scale));
    }
    return len;
}

/** The groups of eight of sines(); returns how many samples it did. */
MARIVOLUTE_AVX2_TARGET int sinesEight (const float* phases, float depth, int len, float* out) noexcept
{
    const __m256 d = _mm256_set1_ps (depth);
    int j = 0;
    for (; j + 8 <= len; j += 8)
        _mm256_storeu_ps (out + j, sineTimes8 (_mm256_loadu_ps (phases + j), d));
    return j;
}
#endif
} // namespace

VectorPath fastPathFor (VectorPath path) noexcept
{
   #if MARIVOLUTE_TAPE_VECTOR && MARIVOLUTE_AVX2_LOOPS
    if (path == VectorPath::wide && hasFusedMultiplyAdd && ! fastmath::useExactForms())
        return VectorPath::fused;
   #endif
    return path == VectorPath::fused ? defaultVectorPath() : path;
}

VectorPath defaultVectorPath() noexcept
{
   #if MARIVOLUTE_TAPE_VECTOR
    #if defined (__GNUC__) || defined (__clang__)
    if (coresupport::hasAvx2Loops())
        return VectorPath::wide;
    return __builtin_cpu_supports ("sse2") ? VectorPath::vector : VectorPath::portable;
    #else
    return VectorPath::vector;
    #endif
   #else
    return VectorPath::portable;
   #endif
}

void sines (const float* phases, float depth, int len, float* out, VectorPath path) noexcept
{
    int j = 0;
   #if MARIVOLUTE_TAPE_VECTOR
   #if MARIVOLUTE_AVX2_LOOPS
    if (wideLoops (path))
        j = sinesEight (phases, depth, len, out);
   #endif
    if (path != VectorPath::portable)
    {
        const __m128 d = _mm_set1_ps (depth);
        for (; j + 4 <= len; j += 4)
            _mm_storeu_ps (out + j, sineTimes (_mm_loadu_ps (phases + j), d));
    }
   #else
    juce::ignoreUnused (path);
   #endif
    for (; j < len; ++j)
    {
        float sn, cs;
        fastmath::sinCos (twoPi * phases[j], sn, cs);
        out[j] = sn * depth;
    }
}

Settings Settings::fromTuning (const CoreContext& context, float sampleRate, float minDelay, float maxDelay) noexcept
{
    SettingsCoefficients fresh;
    return fromTuning (context, sampleRate, minDelay, maxDelay, fresh);
}

Settings Settings::fromTuning (const CoreContext& context, float sampleRate, float minDelay, float maxDelay,
                               SettingsCoefficients& kept) noexcept
{
    using F = EngineInternals;
    Settings s;
    const float fs = sampleRate;
    s.fs = fs;
    s.minDelay = minDelay;
    s.maxDelay = maxDelay;
    s.depthTarget = juce::jlimit (0.0f, 1.0f, context.smoothedDepth);
    s.depthCoeff = kept.depth.get (fs, 0.0f, [fs] { return std::exp (-1.0f / (fs * 0.005f)); });
    const float toneA = context.tuning (F::tapeToneMinHz);
    const float toneB = context.tuning (F::tapeToneMaxHz);
    s.toneLo = std::min (toneA, toneB);
    s.toneHi = std::max (toneA, toneB);
    // The tone smoothing value is a time in milliseconds despite its name.
    const float toneMs = context.tuning (F::tapeToneSmoothingCoeff);
    s.toneCoeff = kept.tone.get (fs, toneMs, [fs, toneMs] { return std::exp (-1.0f / (std::max (toneMs, 0.01f) * 0.001f * fs)); });
    s.toneCornerMax = 0.49f * fs;
    const float dampingPerSec = context.tuning (F::tapePhaseDampingPerSec);
    s.damping = kept.damping.get (fs, dampingPerSec, [fs, dampingPerSec] { return std::pow (juce::jlimit (0.0f, 1.0f, dampingPerSec), 1.0f / fs); });
    s.ratioMin = context.tuning (F::tapeRatioMin);
    s.ratioMax = context.tuning (F::tapeRatioMax);
    if (s.ratioMin > s.ratioMax)
        std::swap (s.ratioMin, s.ratioMax);
    s.driveScale = context.tuning (F::tapeDriveScale);
    s.lfoRatioScale = context.tuning (F::tapeLfoRatioScale);
    // The two speed smoothers are tuned as per-sample coefficients at
    // 48 kHz: the time each stands for is kept at every rate.
    const auto perSampleHere = [fs] (float at48k)
    {
        const double keep = 1.0 - juce::jlimit (0.0, 1.0, (double) at48k);
        return (float) (1.0 - std::pow (keep, 48000.0 / std::max ((double) fs, 1.0)));
    };
    const float lfoModAt48k = context.tuning (F::tapeLfoModSmoothingCoeff);
    const float ratioAt48k = context.tuning (F::tapeRatioSmoothingCoeff);
    s.lfoModCoeff = kept.lfoMod.get (fs, lfoModAt48k, [&] { return perSampleHere (lfoModAt48k); });
    s.ratioCoeff = kept.ratio.get (fs, ratioAt48k, [&] { return perSampleHere (ratioAt48k); });
    // Held to the range the internals derivation gives it, so a raw value
    // can never blow the interpolator up.
    s.tension = juce::jlimit (0.0f, 1.0f, context.tuning (F::tapeHermiteTension));
    s.wowFreqBase = context.tuning (F::tapeWowFreqBase);
    s.wowFreqSpread = context.tuning (F::tapeWowFreqSpread);
    s.flutterFreqBase = context.tuning (F::tapeFlutterFreqBase);
    s.flutterFreqSpread = context.tuning (F::tapeFlutterFreqSpread);
    s.wowDepthBase = context.tuning (F::tapeWowDepthBase);
    s.wowDepthSpread = context.tuning (F::tapeWowDepthSpread);
    s.flutterDepthBase = context.tuning (F::tapeFlutterDepthBase);
    s.flutterDepthSpread = context.tuning (F::tapeFlutterDepthSpread);
    return s;
}

//==============================================================================
void BaseDelay::process (const CoreContext& context, const float* centreBuffer, float centreDelayMs, const Settings& settings,
                         int n, float* out) noexcept
{
    const float fs = settings.fs;
    const float smoothingMs = context.tuning (EngineInternals::tapeDelaySmoothingMs);
    const float a = coefficient.get (fs, smoothingMs, [fs, smoothingMs] { return std::exp (-1.0f / (std::max (smoothingMs, 0.001f) * 0.001f * fs)); });
    const float scale = context.tuning (EngineInternals::tapeCentreScale);
    const float baseMs = context.tuning (EngineInternals::tapeCentreBaseMs);
    const float dmin = settings.minDelay, dmax = settings.maxDelay;
    float s = smoothed;
    // A centre that holds still over the block (no buffer, or one value
    // throughout) gives one target.
    const bool still = centreBuffer == nullptr
                    || std::all_of (centreBuffer + 1, centreBuffer + n, [first = centreBuffer[0]] (float c) { return c == first; });
    if (still)
    {
        // Once the glide stands where its next step leaves it, every later
        // step does the same.
        const float c = centreBuffer != nullptr ? centreBuffer[0] : centreDelayMs;
        const float target = limit (((c - 8.0f) * scale + baseMs) * fs / 1000.0f, dmin, dmax);
        int j = 0;
        for (; j < n; ++j)
        {
            const float next = s < 0.0f ? target : s * a + (1.0f - a) * target;
            out[j] = next;
            const bool settled = next == s;
            s = next;
            if (settled)
                break;
        }
        if (j < n)
            std::fill (out + j + 1, out + n, s);
        smoothed = s;
        return;
    }
    for (int j = 0; j < n; ++j)
    {
        const float c = centreBuffer[j];
        const float target = limit (((c - 8.0f) * scale + baseMs) * fs / 1000.0f, dmin, dmax);
        s = s < 0.0f ? target : s * a + (1.0f - a) * target;
        out[j] = s;
    }
    smoothed = s;
}

//==============================================================================
void Oscillators::tune (int ch, const Settings& settings) noexcept
{
    const float fi = (float) ch;
    wowRate = settings.wowFreqBase + fi * settings.wowFreqSpread;
    flutterRate = settings.flutterFreqBase + fi * settings.flutterFreqSpread;
    wowDepth = settings.wowDepthBase + fi * settings.wowDepthSpread;
    flutterDepth = settings.flutterDepthBase + fi * settings.flutterDepthSpread;
}

namespace
{
/** Whether a phase below a turn advanced by less than a turn wraps with one
    subtraction (any other step takes the general wrap, which gives the
    same for them). */
inline bool simpleWrap (float phase, float step) noexcept
{
    return step >= 0.0f && step < 1.0f && phase >= 0.0f && phase < 1.0f;
}

/** The next len phases of `count` oscillators side by side, so their
    serial steps overlap; each phase as it would step alone. */
template <int count>
void stepPhases (float* const* phases, const float* steps, int len, float* const* out, bool simple) noexcept
{
    float p[(size_t) count];
    for (int i = 0; i < count; ++i)
        p[i] = *phases[i];
    if (simple)
    {
        for (int j = 0; j < len; ++j)
            for (int i = 0; i < count; ++i)
            {
                p[i] += steps[i];
                p[i] = p[i] >= 1.0f ? p[i] - 1.0f : p[i];
                out[i][j] = p[i];
            }
    }
    else
    {
        for (int j = 0; j < len; ++j)
            for (int i = 0; i < count; ++i)
            {
                p[i] = dspmath::wrapPhase (p[i] + steps[i], 1.0f);
                out[i][j] = p[i];
            }
    }
    for (int i = 0; i < count; ++i)
        *phases[i] = p[i];
}

#if MARIVOLUTE_TAPE_VECTOR
/** A run of stepPhaseRuns four samples at a time: how many samples from
    out[0] on follow p as its serial steps, stored there (the lanes past the
    last good one hold scratch, written over after). */
int phaseRunFour (float p, float step, int len, float* out) noexcept
{
    const __m128 start = _mm_set1_ps (p), increment = _mm_set1_ps ((p + step) - p), s = _mm_set1_ps (step);
    const __m128 one = _mm_set1_ps (1.0f), lanes = _mm_setr_ps (0.0f, 1.0f, 2.0f, 3.0f);
    int done = 0;
    while (done + 4 <= len)
    {
        const __m128 before = _mm_add_ps (lanes, _mm_set1_ps ((float) done));
        const __m128 from = _mm_add_ps (start, _mm_mul_ps (before, increment));
        const __m128 to = _mm_add_ps (start, _mm_mul_ps (_mm_add_ps (before, one), increment));
        // Every lane's phase is the one before's serial step, below a turn.
        const int ok = _mm_movemask_ps (_mm_and_ps (_mm_cmpeq_ps (_mm_add_ps (from, s), to), _mm_cmplt_ps (to, one)));
        _mm_storeu_ps (out + done, to);
        if (ok != 0xf)
            return done + (ok == 0x7 ? 3 : (ok & 0x3) == 0x3 ? 2 : (ok & 0x1));   // the lanes before the first that failed
        done += 4;
    }
    return done;
}
#endif

#if MARIVOLUTE_TAPE_VECTOR && MARIVOLUTE_AVX2_LOOPS
/** phaseRunFour eight samples at a time. */
MARIVOLUTE_AVX2_TARGET int phaseRunEight (float p, float step, int len, float* out) noexcept
{
    const __m256 start = _mm256_set1_ps (p), increment = _mm256_set1_ps ((p + step) - p), s = _mm256_set1_ps (step);
    const __m256 one = _mm256_set1_ps (1.0f), lanes = _mm256_setr_ps (0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f);
    int done = 0;
    while (done + 8 <= len)
    {
        const __m256 before = _mm256_add_ps (lanes, _mm256_set1_ps ((float) done));
        const __m256 from = _mm256_add_ps (start, _mm256_mul_ps (before, increment));
        const __m256 to = _mm256_add_ps (start, _mm256_mul_ps (_mm256_add_ps (before, one), increment));
        const int ok = _mm256_movemask_ps (_mm256_and_ps (_mm256_cmp_ps (_mm256_add_ps (from, s), to, _CMP_EQ_OQ),
                                                          _mm256_cmp_ps (to, one, _CMP_LT_OQ)));
        _mm256_storeu_ps (out + done, to);
        if (ok != 0xff)
            return done + __builtin_ctz ((unsigned) ~ok);   // the lanes before the first that failed
        done += 8;
    }
    return done;
}
#endif

/** stepPhases of one oscillator whose wrap is simple, taken in runs where
    the phase moves by one float increment sample after sample (inside one
    power of two it does, the step rounding alike at every sample): each run
    is that progression, every sample of it checked against the serial step
    from the one before, so the bits are the serial ones and the samples of a
    run need not wait on each other. Where a check fails (a power of two
    crossed, the turn's end) that sample takes the serial step and a new run
    starts from it. */
void stepPhaseRuns (float& phase, float step, int len, float* out) noexcept
{
    float p = phase;
    int j = 0;
    while (j < len)
    {
        int done = 0;
       #if MARIVOLUTE_TAPE_VECTOR
        #if MARIVOLUTE_AVX2_LOOPS
        if (coresupport::hasAvx2Loops() && len - j >= 8)
            done = phaseRunEight (p, step, len - j, out + j);
        else
        #endif
            done = phaseRunFour (p, step, len - j, out + j);
       #endif
        if (done > 0)
        {
            j += done;
            p = out[j - 1];
            if (j >= len)
                break;
        }
        p += step;
        p = p >= 1.0f ? p - 1.0f : p;
        out[j++] = p;
    }
    phase = p;
}

/** The next len phases of `count` oscillators, each as it would step alone. */
template <int count>
void stepOscillatorPhases (float* const* phases, const float* steps, int len, float* const* out) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        if (simpleWrap (*phases[i], steps[i]))
            stepPhaseRuns (*phases[i], steps[i], len, out[i]);
        else
            stepPhases<1> (phases + i, steps + i, len, out + i, false);
    }
}
} // namespace

void Oscillators::run (int len, float fs, float* wow, float* flutter, VectorPath path) noexcept
{
    const float steps[2] { wowRate / fs, flutterRate / fs };
    float* const phases[2] { &wowPhase, &flutterPhase };
    float* const out[2] { wow, flutter };
    stepOscillatorPhases<2> (phases, steps, len, out);
    sines (wow, wowDepth, len, wow, path);
    sines (flutter, flutterDepth, len, flutter, path);
}

void Oscillators::runTwo (Oscillators& a, Oscillators& b, int len, float fs, float* wowA, float* flutterA, float* wowB, float* flutterB,
                          VectorPath path) noexcept
{
    const float steps[4] { a.wowRate / fs, a.flutterRate / fs, b.wowRate / fs, b.flutterRate / fs };
    float* const phases[4] { &a.wowPhase, &a.flutterPhase, &b.wowPhase, &b.flutterPhase };
    float* const out[4] { wowA, flutterA, wowB, flutterB };
    stepOscillatorPhases<4> (phases, steps, len, out);
    sines (wowA, a.wowDepth, len, wowA, path);
    sines (flutterA, a.flutterDepth, len, flutterA, path);
    sines (wowB, b.wowDepth, len, wowB, path);
    sines (flutterB, b.flutterDepth, len, flutterB, path);
}

//==============================================================================
namespace
{
/** The transports of `lanes` channels over the same colour and base delay:
    the shared glides step once per sample for all of them, and the
    channels' recursions run side by side so their latencies overlap. */
template <int lanes, typename Real>
void runTransportsIn (Transport* const* transports, SharedGlides& shared, const Settings& settings, const float* colour,
                      const float* const* wow, const float* const* flutter, const float* const* lfo,
                      const float* base, int len, float* const* delays, float* corners) noexcept
{
    const float lo = settings.toneLo, hi = settings.toneHi, toneCoeff = settings.toneCoeff, toneCornerMax = settings.toneCornerMax;
    const float depthCoeff = settings.depthCoeff, depthTarget = settings.depthTarget;
    const float lfoRatioScale = settings.lfoRatioScale, lfoModCoeff = settings.lfoModCoeff, ratioCoeff = settings.ratioCoeff;
    const float ratioMin = settings.ratioMin, ratioMax = settings.ratioMax, damping = settings.damping;
    const float dmin = settings.minDelay, dmax = settings.maxDelay;

    float toneCorner = shared.toneCorner, depth = shared.depth;
    Real m[(size_t) lanes], r[(size_t) lanes], o[(size_t) lanes];
    double drift[(size_t) lanes];
    for (int c = 0; c < lanes; ++c)
    {
        drift[c] = transports[c]->drift;
        if constexpr (std::is_same_v<Real, double>)
        {
            m[c] = transports[c]->exact.lfoMod;
            r[c] = transports[c]->exact.ratio;
            o[c] = transports[c]->exact.offset;
        }
        else
        {
            m[c] = transports[c]->lfoMod;
            r[c] = transports[c]->ratio;
            o[c] = transports[c]->offset;
        }
    }
    for (int j = 0; j < len; ++j)
    {
        const float k = colour[j];
        toneCorner += (lo + k * (hi - lo) - toneCorner) * (1.0f - toneCoeff);
        depth = depthCoeff * depth + (1.0f - depthCoeff) * depthTarget;
        if (! std::isfinite (depth))
            depth = 0.0f;
        const float baseDelay = base[j];

        for (int c = 0; c < lanes; ++c)
        {
            const float w = wow[c][j] * depth;
            const float f = flutter[c][j] * depth;

            m[c] += ((Real) lfo[c][j] * lfoRatioScale - m[c]) * lfoModCoeff;
            if (! std::isfinite (m[c]))
                m[c] = 0;
            r[c] += (limit ((Real) 1 + m[c] + w + f, (Real) ratioMin, (Real) ratioMax) - r[c]) * ratioCoeff;
            if (! std::isfinite (r[c]))
                r[c] = 1;

            if constexpr (std::is_same_v<Real, double>)
                o[c] = (o[c] + 1 - r[c] + drift[c]) * damping;
            else
                o[c] = (o[c] + 1 - r[c]) * damping;
            const Real delay = limit ((Real) baseDelay + o[c], (Real) dmin, (Real) dmax);
            o[c] = delay - baseDelay;
            delays[c][j] = (float) delay;
        }
        corners[j] = toneCorner < 20.0f ? 20.0f : std::min (toneCornerMax, toneCorner);
    }
    shared.toneCorner = toneCorner;
    shared.depth = depth;
    for (int c = 0; c < lanes; ++c)
    {
        if constexpr (std::is_same_v<Real, double>)
            transports[c]->exact = { m[c], r[c], o[c] };
        transports[c]->lfoMod = (float) m[c];
        transports[c]->ratio = (float) r[c];
        transports[c]->offset = (float) o[c];
    }
}

#if MARIVOLUTE_TAPE_VECTOR
/** Two channels' values of Real side by side in one SSE register, with the
    operations the transport takes, each the scalar one lane by lane. */
template <typename Real>
struct PairOf;

template <>
struct PairOf<float>
{
    using V = __m128;
    static V set (float x) noexcept { return _mm_set1_ps (x); }
    static V two (float a, float b) noexcept { return _mm_setr_ps (a, b, 0.0f, 0.0f); }
    static V widen (__m128 floats) noexcept { return floats; }
    static V add (V a, V b) noexcept { return _mm_add_ps (a, b); }
    static V sub (V a, V b) noexcept { return _mm_sub_ps (a, b); }
    static V mul (V a, V b) noexcept { return _mm_mul_ps (a, b); }
    static V orBits (V a, V b) noexcept { return _mm_or_ps (a, b); }
    /** dspmath::limit lane by lane: x held to [lo, hi], lo where x is not a number. */
    static V limit (V x, V lo, V hi) noexcept { return select (_mm_cmpge_ps (x, lo), _mm_min_ps (x, hi), lo); }
    /** Lanes where x is outside [lo, hi] or not a number. */
    static V outside (V x, V lo, V hi) noexcept { return _mm_or_ps (_mm_cmpnge_ps (x, lo), _mm_cmpnle_ps (x, hi)); }
    /** Whether either of the two lanes has a bit set. */
    static bool any (V v) noexcept { return (_mm_movemask_epi8 (_mm_castps_si128 (v)) & 0xff) != 0; }
    static void store (V v, float* a, float* b, int j) noexcept
    {
        _mm_store_ss (a + j, v);
        _mm_store_ss (b + j, _mm_shuffle_ps (v, v, 1));
    }
    static void get (V v, float& a, float& b) noexcept
    {
        a = _mm_cvtss_f32 (v);
        b = _mm_cvtss_f32 (_mm_shuffle_ps (v, v, 1));
    }
};

template <>
struct PairOf<double>
{
    using V = __m128d;
    static V set (double x) noexcept { return _mm_set1_pd (x); }
    static V two (double a, double b) noexcept { return _mm_setr_pd (a, b); }
    static V widen (__m128 floats) noexcept { return _mm_cvtps_pd (floats); }
    static V add (V a, V b) noexcept { return _mm_add_pd (a, b); }
    static V sub (V a, V b) noexcept { return _mm_sub_pd (a, b); }
    static V mul (V a, V b) noexcept { return _mm_mul_pd (a, b); }
    static V orBits (V a, V b) noexcept { return _mm_or_pd (a, b); }
    static V limit (V x, V lo, V hi) noexcept
    {
        const V keep = _mm_cmpge_pd (x, lo);
        return _mm_or_pd (_mm_and_pd (keep, _mm_min_pd (x, hi)), _mm_andnot_pd (keep, lo));
    }
    static V outside (V x, V lo, V hi) noexcept { return _mm_or_pd (_mm_cmpnge_pd (x, lo), _mm_cmpnle_pd (x, hi)); }
    static bool any (V v) noexcept { return _mm_movemask_epi8 (_mm_castpd_si128 (v)) != 0; }
    static void store (V v, float* a, float* b, int j) noexcept
    {
        const __m128 f = _mm_cvtpd_ps (v);
        _mm_store_ss (a + j, f);
        _mm_store_ss (b + j, _mm_shuffle_ps (f, f, 1));
    }
    static void get (V v, double& a, double& b) noexcept
    {
        a = _mm_cvtsd_f64 (v);
        b = _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v));
    }
};

/** runTransportsIn<2, Real> for a chunk where no value goes out of bounds:
    no speed smoother leaves the finite numbers and no delay meets the
    range's ends, so the checks and clamps, which then change nothing, leave
    the recursions' path, and the two channels step side by side. Returns
    false, having stored nothing but scratch into delays and corners, when
    a check would have acted anywhere in the chunk: the caller then runs the
    chunk with the checks in place. Same bits as runTransportsIn wherever it
    returns true. */
template <typename Real>
bool runPairUnclamped (Transport* const* transports, SharedGlides& shared, const Settings& settings, const float* colour,
                       const float* const* wow, const float* const* flutter, const float* const* lfo,
                       const float* base, int len, float* const* delays, float* corners) noexcept
{
    using P = PairOf<Real>;
    using V = typename P::V;
    constexpr bool timeline = std::is_same_v<Real, double>;

    const float lo = settings.toneLo, hi = settings.toneHi, toneCoeff = settings.toneCoeff, toneCornerMax = settings.toneCornerMax;
    const float depthCoeff = settings.depthCoeff, depthTarget = settings.depthTarget;
    const V lfoRatioScale = P::set ((Real) settings.lfoRatioScale), lfoModCoeff = P::set ((Real) settings.lfoModCoeff);
    const V ratioCoeff = P::set ((Real) settings.ratioCoeff), ratioMin = P::set ((Real) settings.ratioMin);
    const V ratioMax = P::set ((Real) settings.ratioMax), damping = P::set ((Real) settings.damping);
    const V dmin = P::set ((Real) settings.minDelay), dmax = P::set ((Real) settings.maxDelay), one = P::set ((Real) 1);

    const Transport& a = *transports[0];
    const Transport& b = *transports[1];
    V m, r, o;
    if constexpr (timeline)
    {
        m = P::two (a.exact.lfoMod, b.exact.lfoMod);
        r = P::two (a.exact.ratio, b.exact.ratio);
        o = P::two (a.exact.offset, b.exact.offset);
    }
    else
    {
        m = P::two (a.lfoMod, b.lfoMod);
        r = P::two (a.ratio, b.ratio);
        o = P::two (a.offset, b.offset);
    }
    const V drift = P::two ((Real) a.drift, (Real) b.drift);

    // Bits of every check that would have acted: a smoother's x - x is zero
    // exactly where x is finite.
    V acted = P::set ((Real) 0);
    float toneCorner = shared.toneCorner, depth = shared.depth;
    float* const delaysA = delays[0];
    float* const delaysB = delays[1];
    for (int j = 0; j < len; ++j)
    {
        const float k = colour[j];
        toneCorner += (lo + k * (hi - lo) - toneCorner) * (1.0f - toneCoeff);
        depth = depthCoeff * depth + (1.0f - depthCoeff) * depthTarget;
        if (! std::isfinite (depth))
            depth = 0.0f;
        const V baseDelay = P::set ((Real) base[j]);

        const __m128 depths = _mm_set1_ps (depth);
        const V w = P::widen (_mm_mul_ps (_mm_unpacklo_ps (_mm_load_ss (wow[0] + j), _mm_load_ss (wow[1] + j)), depths));
        const V f = P::widen (_mm_mul_ps (_mm_unpacklo_ps (_mm_load_ss (flutter[0] + j), _mm_load_ss (flutter[1] + j)), depths));
        const V l = P::widen (_mm_unpacklo_ps (_mm_load_ss (lfo[0] + j), _mm_load_ss (lfo[1] + j)));

        m = P::add (m, P::mul (P::sub (P::mul (l, lfoRatioScale), m), lfoModCoeff));
        acted = P::orBits (acted, P::sub (m, m));
        const V target = P::limit (P::add (P::add (P::add (one, m), w), f), ratioMin, ratioMax);
        r = P::add (r, P::mul (P::sub (target, r), ratioCoeff));
        acted = P::orBits (acted, P::sub (r, r));

        if constexpr (timeline)
            o = P::mul (P::add (P::sub (P::add (o, one), r), drift), damping);
        else
            o = P::mul (P::sub (P::add (o, one), r), damping);
        const V delay = P::add (baseDelay, o);
        acted = P::orBits (acted, P::outside (delay, dmin, dmax));
        o = P::sub (delay, baseDelay);
        P::store (delay, delaysA, delaysB, j);
        corners[j] = toneCorner < 20.0f ? 20.0f : std::min (toneCornerMax, toneCorner);
    }
    if (P::any (acted))
        return false;

    shared.toneCorner = toneCorner;
    shared.depth = depth;
    Real mm[2], rr[2], oo[2];
    P::get (m, mm[0], mm[1]);
    P::get (r, rr[0], rr[1]);
    P::get (o, oo[0], oo[1]);
    for (int c = 0; c < 2; ++c)
    {
        if constexpr (timeline)
            transports[c]->exact = { mm[c], rr[c], oo[c] };
        transports[c]->lfoMod = (float) mm[c];
        transports[c]->ratio = (float) rr[c];
        transports[c]->offset = (float) oo[c];
    }
    return true;
}

/** runPairUnclamped<float> for a chunk over steady glides: the core's depth
    and the tone corner stand where their next steps leave them and the
    colour holds, so both stay put for the chunk and the speeds' inputs can
    be scaled ahead of the recursions. The offset's recursion also loses a
    step: the delay is base + step rounded, and while the step is no larger
    than the base (the delay above nought and below twice the base) the
    offset it leaves (delay - base) is exact, so offset + 1 is the delay less
    (base - 1), one rounding, the same bits. The checks (the delay's range,
    below twice the base, finite speeds) run after the recursions, over what
    they stored. Returns false, having changed nothing but scratch, where a
    check fails or the glides are not steady; same bits as runPairUnclamped
    wherever it returns true. */
bool runPairSteady (Transport* const* transports, SharedGlides& shared, const Settings& settings, const float* colour,
                    const float* const* wow, const float* const* flutter, const float* const* lfo,
                    const float* base, int len, float* const* delays, float* corners) noexcept
{
    const float depth = shared.depth, toneCorner = shared.toneCorner;
    const float depthCoeff = settings.depthCoeff, toneCoeff = settings.toneCoeff;
    const float k = colour[0];
    const float lo = settings.toneLo, hi = settings.toneHi;
    if (len <= 0 || ! std::isfinite (depth) || depthCoeff * depth + (1.0f - depthCoeff) * settings.depthTarget != depth
        || toneCorner + (lo + k * (hi - lo) - toneCorner) * (1.0f - toneCoeff) != toneCorner
        || ! std::all_of (colour + 1, colour + len, [k] (float c) { return c == k; }))
        return false;
    float lowestBase = base[0];
    for (int j = 1; j < len; ++j)
        lowestBase = std::min (lowestBase, base[j]);
    if (! (lowestBase >= 1.0f && settings.minDelay > 0.0f))   // base - 1 exact, every delay above nought
        return false;

    // The speeds' inputs, the two channels side by side.
    alignas (16) float lfoPairs[2 * chunkSize], wowPairs[2 * chunkSize], flutterPairs[2 * chunkSize], delayPairs[2 * chunkSize];
    {
        const __m128 scale = _mm_set1_ps (settings.lfoRatioScale), depths = _mm_set1_ps (depth);
        const auto pairUp = [len] (const float* a, const float* b, __m128 by, float* out)
        {
            int j = 0;
            for (; j + 4 <= len; j += 4)
            {
                const __m128 x = _mm_mul_ps (_mm_loadu_ps (a + j), by), y = _mm_mul_ps (_mm_loadu_ps (b + j), by);
                _mm_store_ps (out + 2 * j, _mm_unpacklo_ps (x, y));
                _mm_store_ps (out + 2 * j + 4, _mm_unpackhi_ps (x, y));
            }
            const float f = _mm_cvtss_f32 (by);
            for (; j < len; ++j)
            {
                out[2 * j] = a[j] * f;
                out[2 * j + 1] = b[j] * f;
            }
        };
        pairUp (lfo[0], lfo[1], scale, lfoPairs);
        pairUp (wow[0], wow[1], depths, wowPairs);
        pairUp (flutter[0], flutter[1], depths, flutterPairs);
    }

    using P = PairOf<float>;
    const __m128 lfoModCoeff = P::set (settings.lfoModCoeff), ratioCoeff = P::set (settings.ratioCoeff);
    const __m128 ratioMin = P::set (settings.ratioMin), ratioMax = P::set (settings.ratioMax), damping = P::set (settings.damping);
    const __m128 one = P::set (1.0f);
    const Transport& a = *transports[0];
    const Transport& b = *transports[1];
    __m128 m = P::two (a.lfoMod, b.lfoMod), r = P::two (a.ratio, b.ratio);
    __m128 offsetPlusOne = P::add (P::two (a.offset, b.offset), one);
    __m128 delay = _mm_setzero_ps();
    const auto pairAt = [] (const float* pairs, int j) { return _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (pairs + 2 * j))); };
    for (int j = 0; j < len; ++j)
    {
        m = P::add (m, P::mul (P::sub (pairAt (lfoPairs, j), m), lfoModCoeff));
        const __m128 target = P::limit (P::add (P::add (P::add (one, m), pairAt (wowPairs, j)), pairAt (flutterPairs, j)), ratioMin, ratioMax);
        r = P::add (r, P::mul (P::sub (target, r), ratioCoeff));
        const __m128 baseDelay = _mm_set1_ps (base[j]);
        delay = P::add (baseDelay, P::mul (P::sub (offsetPlusOne, r), damping));
        _mm_store_sd (reinterpret_cast<double*> (delayPairs + 2 * j), _mm_castps_pd (delay));
        offsetPlusOne = P::sub (delay, P::sub (baseDelay, one));
    }

    // The checks: finite speeds (a speed that left the finite numbers never
    // comes back), every delay inside the range and below twice its base
    // delay. Four samples at a time (two registers of pairs), each
    // channel's delays taken out of the pairs on the way.
    __m128 failed = P::orBits (P::sub (m, m), P::sub (r, r));
    const __m128 dmin = _mm_set1_ps (settings.minDelay), dmax = _mm_set1_ps (settings.maxDelay);
    float* const delaysA = delays[0];
    float* const delaysB = delays[1];
    int j = 0;
    for (; j + 4 <= len; j += 4)
    {
        const __m128 d01 = _mm_load_ps (delayPairs + 2 * j), d23 = _mm_load_ps (delayPairs + 2 * j + 4);
        const __m128 bases = _mm_loadu_ps (base + j);
        const __m128 twice = _mm_add_ps (bases, bases);
        const __m128 twice01 = _mm_unpacklo_ps (twice, twice), twice23 = _mm_unpackhi_ps (twice, twice);
        failed = P::orBits (failed, P::orBits (P::outside (d01, dmin, dmax), _mm_cmpnlt_ps (d01, twice01)));
        failed = P::orBits (failed, P::orBits (P::outside (d23, dmin, dmax), _mm_cmpnlt_ps (d23, twice23)));
        _mm_storeu_ps (delaysA + j, _mm_shuffle_ps (d01, d23, _MM_SHUFFLE (2, 0, 2, 0)));
        _mm_storeu_ps (delaysB + j, _mm_shuffle_ps (d01, d23, _MM_SHUFFLE (3, 1, 3, 1)));
    }
    // The last few one at a time: only the pair's two lanes count there.
    __m128 tailFailed = _mm_setzero_ps();
    for (; j < len; ++j)
    {
        const __m128 d = pairAt (delayPairs, j);
        const __m128 baseDelay = _mm_set1_ps (base[j]);
        tailFailed = P::orBits (tailFailed, P::orBits (P::outside (d, dmin, dmax), _mm_cmpnlt_ps (d, _mm_add_ps (baseDelay, baseDelay))));
        delaysA[j] = delayPairs[2 * j];
        delaysB[j] = delayPairs[2 * j + 1];
    }
    if (_mm_movemask_ps (failed) != 0 || P::any (tailFailed))
        return false;

    std::fill (corners, corners + len, toneCorner < 20.0f ? 20.0f : std::min (settings.toneCornerMax, toneCorner));
    const __m128 offset = P::sub (delay, _mm_set1_ps (base[len - 1]));
    float mm[2], rr[2], oo[2];
    P::get (m, mm[0], mm[1]);
    P::get (r, rr[0], rr[1]);
    P::get (offset, oo[0], oo[1]);
    for (int c = 0; c < 2; ++c)
    {
        transports[c]->lfoMod = mm[c];
        transports[c]->ratio = rr[c];
        transports[c]->offset = oo[c];
    }
    return true;
}
#endif

/** Chunks a pair runs with the checks in place after one where a check
    acted: a transport held at the delay's end meets it chunk after chunk,
    and the unchecked pass would only be thrown away. */
constexpr int checkedChunksAfterAction = 16;

template <int lanes>
void runTransports (Transport* const* transports, SharedGlides& shared, const Settings& settings, const float* colour,
                    const float* const* wow, const float* const* flutter, const float* const* lfo,
                    const float* base, int len, float* const* delays, float* corners) noexcept
{
    const bool timeline = transports[0]->onTimeline;
   #if MARIVOLUTE_TAPE_VECTOR
    if constexpr (lanes == 2)
    {
        auto& checkedChunks = transports[0]->checkedChunks;
        if (timeline == transports[1]->onTimeline && checkedChunks <= 0)
        {
            const bool done = timeline ? runPairUnclamped<double> (transports, shared, settings, colour, wow, flutter, lfo, base, len, delays, corners)
                                       : runPairSteady (transports, shared, settings, colour, wow, flutter, lfo, base, len, delays, corners)
                                             || runPairUnclamped<float> (transports, shared, settings, colour, wow, flutter, lfo, base, len, delays, corners);
            if (done)
                return;
            checkedChunks = checkedChunksAfterAction;
        }
        else
        {
            --checkedChunks;
        }
    }
   #endif
    if (timeline)
        runTransportsIn<lanes, double> (transports, shared, settings, colour, wow, flutter, lfo, base, len, delays, corners);
    else
        runTransportsIn<lanes, float> (transports, shared, settings, colour, wow, flutter, lfo, base, len, delays, corners);
}

/** The steady answer of y += (x - y) a to x = Re (u e^(i w n)): its complex amplitude. */
std::complex<double> onePole (double a, double w, std::complex<double> u) noexcept
{
    return a * u / (1.0 - (1.0 - a) * std::polar (1.0, -w));
}
} // namespace

void Transport::settle (const SteadyMotion& motion, const Settings& settings) noexcept
{
    double swing = 0.0;
    exact = steadyState (motion, settings, swing);
    lfoMod = (float) exact.lfoMod;
    ratio = (float) exact.ratio;
    offset = (float) exact.offset;
    drift = 0.0;
    onTimeline = true;
}

void Transport::steer (const SteadyMotion& motion, const Settings& settings, float baseDelay, int stepLength) noexcept
{
    // The offset drifts towards where it stands on steady motion within
    // about steerSeconds, the tape's speed changed by at most
    // steerSpeedShare: a glide far below the LFO's own sweep of the speed.
    // Where the sweep reaches the delay's ends the clamps, not the sum,
    // set where the offset stands, and it is left to them.
    constexpr double steerSeconds = 0.1, steerSpeedShare = 0.002;
    double swing = 0.0;
    const auto steady = steadyState (motion, settings, swing);
    drift = 0.0;
    if (! onTimeline || stepLength <= 0 || baseDelay - swing <= settings.minDelay || baseDelay + swing >= settings.maxDelay)
        return;
    const double share = 1.0 - std::exp (-(double) stepLength / (steerSeconds * settings.fs));
    drift = juce::jlimit (-steerSpeedShare, steerSpeedShare, (steady.offset - exact.offset) * share / stepLength);
}

Transport::Exact Transport::steadyState (const SteadyMotion& motion, const Settings& settings, double& swing) noexcept
{
    using C = std::complex<double>;
    const double fs = settings.fs;
    // Each input as Re (u e^(i w j)) over the chunk's samples j: the LFO
    // (-A sin at its phase), wow and flutter (sines a sample ahead, at the
    // core's depth).
    struct Component { double w; C u; bool lfo; };
    const double twoPi = juce::MathConstants<double>::twoPi;
    const Component parts[] {
        { twoPi * motion.lfoRate / fs, C (0.0, motion.lfoAmplitude) * std::polar (1.0, twoPi * motion.lfoTurns), true },
        { twoPi * motion.wowRate / fs, C (0.0, -motion.wowDepth * motion.depth) * std::polar (1.0, twoPi * motion.wowPhase + twoPi * motion.wowRate / fs), false },
        { twoPi * motion.flutterRate / fs, C (0.0, -motion.flutterDepth * motion.depth) * std::polar (1.0, twoPi * motion.flutterPhase + twoPi * motion.flutterRate / fs), false },
    };
    // The state a sample before the chunk, as if the transport had always
    // run on these: the smoothers' steady answers and the offset's sum of
    // them with no constant (its mean is nil), the clamps left aside.
    double mod = 0.0, ratioDeviation = 0.0, off = 0.0;
    swing = 0.0;
    const double d = settings.damping;
    for (const auto& p : parts)
    {
        if (! (p.w > 0.0 && p.w < juce::MathConstants<double>::pi))
            continue;
        const C back = std::polar (1.0, -p.w);
        const C m = p.lfo ? onePole (settings.lfoModCoeff, p.w, p.u * (double) settings.lfoRatioScale) : C();
        const C r = onePole (settings.ratioCoeff, p.w, p.lfo ? m : p.u);
        const C o = -d * r / (1.0 - d * back);
        mod += (m * back).real();
        ratioDeviation += (r * back).real();
        off += (o * back).real();
        swing += std::abs (o);
    }
    return { mod, 1.0 + ratioDeviation, off };
}

void Transport::run (SharedGlides& shared, const Settings& settings, const float* colour, const float* wow, const float* flutter,
                     const float* lfo, const float* base, int len, float* delays, float* corners) noexcept
{
    Transport* const self[1] { this };
    runTransports<1> (self, shared, settings, colour, &wow, &flutter, &lfo, base, len, &delays, corners);
}

void Transport::runTwo (Transport& a, Transport& b, SharedGlides& shared, const Settings& settings, const float* colour,
                        const float* wowA, const float* flutterA, const float* lfoA,
                        const float* wowB, const float* flutterB, const float* lfoB,
                        const float* base, int len, float* delaysA, float* delaysB, float* corners) noexcept
{
    Transport* const pair[2] { &a, &b };
    const float* const wow[2] { wowA, wowB };
    const float* const flutter[2] { flutterA, flutterB };
    const float* const lfo[2] { lfoA, lfoB };
    float* const delays[2] { delaysA, delaysB };
    runTransports<2> (pair, shared, settings, colour, wow, flutter, lfo, base, len, delays, corners);
}

//==============================================================================
void colours (const float* colourBuffer, float subBlockColour, int len, float* out) noexcept
{
    if (colourBuffer != nullptr)
        for (int j = 0; j < len; ++j)
            out[j] = juce::jlimit (0.0f, 1.0f, colourBuffer[j]);
    else
        std::fill (out, out + len, juce::jlimit (0.0f, 1.0f, subBlockColour));
}

void drive (const float* x, const float* colour, float driveScale, int len, float* written, VectorPath path) noexcept
{
    int j = 0;
   #if MARIVOLUTE_TAPE_VECTOR
   #if MARIVOLUTE_AVX2_LOOPS
    if (path == VectorPath::fused && hasFusedMultiplyAdd)
        j = driveFused (x, colour, driveScale, len, written);
    else if (wideLoops (path))
        j = driveEight (x, colour, driveScale, len, written);
   #endif
    if (path != VectorPath::portable)
    {
        const __m128 scale = _mm_set1_ps (driveScale), one = _mm_set1_ps (1.0f);
        for (; j + 4 <= len; j += 4)
        {
            const __m128 in = _mm_loadu_ps (x + j);
            const __m128 amount = _mm_add_ps (one, _mm_mul_ps (_mm_loadu_ps (colour + j), scale));
            const __m128 driven = _mm_div_ps (fastmath::tanh4 (_mm_mul_ps (in, amount)), amount);
            _mm_storeu_ps (written + j, select (_mm_cmpgt_ps (amount, one), driven, in));
        }
    }
   #else
    juce::ignoreUnused (path);
   #endif
    for (; j < len; ++j)
        written[j] = driveSample (x[j], colour[j], driveScale);
}

//==============================================================================
namespace
{
/** The side taps of the half-band filter, h[2q] for q = 0 .. 23 of its 47
    taps (the middle one, h[23], is 1/2): a Kaiser-windowed sinc, beta 8,
    scaled so the filter passes DC at unity. Made once when the library
    loads. */
struct HalfBand
{
    float side[OversampledDrive::sideTaps];
    float sideTimesTwo[OversampledDrive::sideTaps]; // the interpolator's, at twice the gain

    HalfBand() noexcept
    {
        constexpr int length = 2 * OversampledDrive::sideTaps - 1;
        constexpr int middle = length / 2;
        constexpr double beta = 8.0, pi = 3.14159265358979323846;
        double h[length];
        for (int k = 0; k < length; ++k)
        {
            const double t = (double) (k - middle);
            const double window = dspmath::besselI0 (beta * std::sqrt (std::max (0.0, 1.0 - (t / middle) * (t / middle)))) / dspmath::besselI0 (beta);
            const double x = 0.5 * t;
            h[k] = 0.5 * (x == 0.0 ? 1.0 : std::sin (pi * x) / (pi * x)) * window;
        }
        // Unity at DC with the middle tap kept at exactly 1/2: the side taps
        // carry the other half.
        double sideSum = 0.0;
        for (int q = 0; q < OversampledDrive::sideTaps; ++q)
            sideSum += h[2 * q];
        for (int q = 0; q < OversampledDrive::sideTaps; ++q)
        {
            side[q] = (float) (0.5 * h[2 * q] / sideSum);
            sideTimesTwo[q] = 2.0f * side[q];
        }
    }
};

const HalfBand halfBand;

#if MARIVOLUTE_TAPE_VECTOR
/** The whole runs of four times four outputs of sideTapSums, the sums in
    registers across the taps; returns how many outputs it did. */
inline int sideTapTilesFour (const float* taps, const float* x, int len, float* out) noexcept
{
    int j0 = 0;
    for (; j0 + 16 <= len; j0 += 16)
    {
        __m128 g = _mm_set1_ps (taps[0]);
        __m128 a0 = _mm_mul_ps (g, _mm_loadu_ps (x + j0)), a1 = _mm_mul_ps (g, _mm_loadu_ps (x + j0 + 4));
        __m128 a2 = _mm_mul_ps (g, _mm_loadu_ps (x + j0 + 8)), a3 = _mm_mul_ps (g, _mm_loadu_ps (x + j0 + 12));
        for (int q = 1; q < OversampledDrive::sideTaps; ++q)
        {
            g = _mm_set1_ps (taps[q]);
            const float* from = x + j0 - q;
            a0 = _mm_add_ps (a0, _mm_mul_ps (g, _mm_loadu_ps (from)));
            a1 = _mm_add_ps (a1, _mm_mul_ps (g, _mm_loadu_ps (from + 4)));
            a2 = _mm_add_ps (a2, _mm_mul_ps (g, _mm_loadu_ps (from + 8)));
            a3 = _mm_add_ps (a3, _mm_mul_ps (g, _mm_loadu_ps (from + 12)));
        }
        _mm_storeu_ps (out + j0, a0);
        _mm_storeu_ps (out + j0 + 4, a1);
        _mm_storeu_ps (out + j0 + 8, a2);
        _mm_storeu_ps (out + j0 + 12, a3);
    }
    return j0;
}
#endif

#if MARIVOLUTE_TAPE_VECTOR && MARIVOLUTE_AVX2_LOOPS
/** sideTapTilesFour with four times eight outputs a run. */
MARIVOLUTE_AVX2_TARGET int sideTapTilesEight (const float* taps, const float* x, int len, float* out) noexcept
{
    int j0 = 0;
    for (; j0 + 32 <= len; j0 += 32)
    {
        __m256 g = _mm256_set1_ps (taps[0]);
        __m256 a0 = _mm256_mul_ps (g, _mm256_loadu_ps (x + j0)), a1 = _mm256_mul_ps (g, _mm256_loadu_ps (x + j0 + 8));
        __m256 a2 = _mm256_mul_ps (g, _mm256_loadu_ps (x + j0 + 16)), a3 = _mm256_mul_ps (g, _mm256_loadu_ps (x + j0 + 24));
        for (int q = 1; q < OversampledDrive::sideTaps; ++q)
        {
            g = _mm256_set1_ps (taps[q]);
            const float* from = x + j0 - q;
            a0 = _mm256_add_ps (a0, _mm256_mul_ps (g, _mm256_loadu_ps (from)));
            a1 = _mm256_add_ps (a1, _mm256_mul_ps (g, _mm256_loadu_ps (from + 8)));
            a2 = _mm256_add_ps (a2, _mm256_mul_ps (g, _mm256_loadu_ps (from + 16)));
            a3 = _mm256_add_ps (a3, _mm256_mul_ps (g, _mm256_loadu_ps (from + 24)));
        }
        _mm256_storeu_ps (out + j0, a0);
        _mm256_storeu_ps (out + j0 + 8, a1);
        _mm256_storeu_ps (out + j0 + 16, a2);
        _mm256_storeu_ps (out + j0 + 24, a3);
    }
    return j0;
}

/** sideTapTilesEight in the fast form, each tap's product and sum fused;
    then single runs of eight. Returns how many outputs it did. */
MARIVOLUTE_TAPE_FMA_TARGET int sideTapTilesFused (const float* taps, const float* x, int len, float* out) noexcept
{
    int j0 = 0;
    // Eight registers of sums at a time where the chunk is long enough: a
    // fused step waits four cycles on its sum and two can start each cycle,
    // so four sums in flight leave half the units idle. Each output's sum
    // still takes the taps in the same order, the same bits.
    for (; j0 + 64 <= len; j0 += 64)
    {
        const __m256 g0 = _mm256_set1_ps (taps[0]);
        __m256 a[8];
        for (int k = 0; k < 8; ++k)
            a[k] = _mm256_mul_ps (g0, _mm256_loadu_ps (x + j0 + 8 * k));
        for (int q = 1; q < OversampledDrive::sideTaps; ++q)
        {
            const __m256 g = _mm256_set1_ps (taps[q]);
            const float* from = x + j0 - q;
            for (int k = 0; k < 8; ++k)
                a[k] = _mm256_fmadd_ps (g, _mm256_loadu_ps (from + 8 * k), a[k]);
        }
        for (int k = 0; k < 8; ++k)
            _mm256_storeu_ps (out + j0 + 8 * k, a[k]);
    }
    for (; j0 + 32 <= len; j0 += 32)
    {
        __m256 g = _mm256_set1_ps (taps[0]);
        __m256 a0 = _mm256_mul_ps (g, _mm256_loadu_ps (x + j0)), a1 = _mm256_mul_ps (g, _mm256_loadu_ps (x + j0 + 8));
        __m256 a2 = _mm256_mul_ps (g, _mm256_loadu_ps (x + j0 + 16)), a3 = _mm256_mul_ps (g, _mm256_loadu_ps (x + j0 + 24));
        for (int q = 1; q < OversampledDrive::sideTaps; ++q)
        {
            g = _mm256_set1_ps (taps[q]);
            const float* from = x + j0 - q;
            a0 = _mm256_fmadd_ps (g, _mm256_loadu_ps (from), a0);
            a1 = _mm256_fmadd_ps (g, _mm256_loadu_ps (from + 8), a1);
            a2 = _mm256_fmadd_ps (g, _mm256_loadu_ps (from + 16), a2);
            a3 = _mm256_fmadd_ps (g, _mm256_loadu_ps (from + 24), a3);
        }
        _mm256_storeu_ps (out + j0, a0);
        _mm256_storeu_ps (out + j0 + 8, a1);
        _mm256_storeu_ps (out + j0 + 16, a2);
        _mm256_storeu_ps (out + j0 + 24, a3);
    }
    // What is left in runs of eight, the last one masked to the outputs
    // there are, so every output takes the same fused steps wherever a
    // chunk ends.
    for (; j0 < len; j0 += 8)
    {
        const __m256i lanes = tailMask (len - j0);
        __m256 a = _mm256_mul_ps (_mm256_set1_ps (taps[0]), _mm256_maskload_ps (x + j0, lanes));
        for (int q = 1; q < OversampledDrive::sideTaps; ++q)
            a = _mm256_fmadd_ps (_mm256_set1_ps (taps[q]), _mm256_maskload_ps (x + j0 - q, lanes), a);
        _mm256_maskstore_ps (out + j0, lanes, a);
    }
    return len;
}
#endif

/** out[j] = the sum over q of taps[q] x[j - q], taken tap by tap from q = 0
    up (the same order for every sample and every form). The vector forms
    keep runs of outputs in registers through all the taps; what they leave
    takes the taps one pass each. */
void sideTapSums (const float* taps, const float* x, int len, float* out, VectorPath path) noexcept
{
    int j0 = 0;
   #if MARIVOLUTE_TAPE_VECTOR
   #if MARIVOLUTE_AVX2_LOOPS
    if (path == VectorPath::fused && hasFusedMultiplyAdd)
        j0 = sideTapTilesFused (taps, x, len, out);
    else if (wideLoops (path))
        j0 = sideTapTilesEight (taps, x, len, out);
   #endif
    if (path != VectorPath::portable)
        j0 += sideTapTilesFour (taps, x + j0, len - j0, out + j0);
   #else
    juce::ignoreUnused (path);
   #endif
    for (int j = j0; j < len; ++j)
        out[j] = taps[0] * x[j];
    for (int q = 1; q < OversampledDrive::sideTaps; ++q)
    {
        const float g = taps[q];
        const float* from = x - q;
        for (int j = j0; j < len; ++j)
            out[j] += g * from[j];
    }
}
} // namespace

void OversampledDrive::run (const float* x, const float* colour, float driveScale, int len, float* written, VectorPath path) noexcept
{
    constexpr int history = latency;
    const float* side = halfBand.side;
    const float* sideTwice = halfBand.sideTimesTwo;

    // The input behind its history: in[history + j] = x[j].
    float in[history + chunkSize];
    std::copy (input, input + history, in);
    std::copy (x, x + len, in + history);

    // Up: the even phase is the side taps over the input (each sum taken
    // tap by tap, the same order for every sample and every build), the odd
    // phase the input itself; the odd sample that meets the middle tap on
    // the way down is the input `latency` samples ago.
    // Both filters keep runs of outputs in registers across the taps, in
    // AVX2 where the processor has it (the same operations lane by lane, so
    // the same bits).
    float even[chunkSize], odd[chunkSize];
    sideTapSums (sideTwice, in + history, len, even, path);
    std::copy (in, in + len, odd); // x[j - latency]

    // The drive at both phases.
    float drivenE[history + chunkSize];
    std::copy (drivenEven, drivenEven + history, drivenE);
    drive (even, colour, driveScale, len, drivenE + history, path);
    float drivenO[chunkSize];
    drive (odd, colour, driveScale, len, drivenO, path);

    // Down at the even phase's times: the side taps over the driven even
    // phase, then the middle tap.
    sideTapSums (side, drivenE + history, len, written, path);
    for (int j = 0; j < len; ++j)
        written[j] += 0.5f * drivenO[j];

    std::copy (in + len, in + len + history, input);
    std::copy (drivenE + len, drivenE + len + history, drivenEven);
}

//==============================================================================
int Head::write (const float* written, int len) noexcept
{
    const int first = writePosition;
    coresupport::writeRing (ring, mask, first, written, len);
    writePosition = (first + len) & mask;
    return first;
}

void Head::read (int firstWrite, const float* delays, float tension, int len, float* out, VectorPath path) const noexcept
{
    const float* const tape = ring;
    const int ringMask = mask;
    int j = 0;
   #if MARIVOLUTE_TAPE_VECTOR
   #if MARIVOLUTE_AVX2_LOOPS
    if (wideLoops (path))
        j = readEight (tape, ringMask, firstWrite, delays, tension, len, out);
   #endif
    if (path != VectorPath::portable)
    {
        const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps (1.0f);
        const __m128 t = _mm_set1_ps (tension), two = _mm_set1_ps (2.0f), three = _mm_set1_ps (3.0f);
        const __m128i first = _mm_set1_epi32 (1), last = _mm_set1_epi32 (ringMask - 2), wrap = _mm_set1_epi32 (ringMask);
        for (; j + 4 <= len; j += 4)
        {
            const __m128i writtenAt = _mm_and_si128 (_mm_add_epi32 (_mm_set1_epi32 (firstWrite + j), _mm_setr_epi32 (0, 1, 2, 3)),
                                                     _mm_set1_epi32 (ringMask));
            const __m128 delay = _mm_loadu_ps (delays + j);
            const __m128i whole = _mm_cvttps_epi32 (delay);
            const __m128 part = _mm_sub_ps (delay, _mm_cvtepi32_ps (whole));
            const __m128 between = _mm_cmpgt_ps (part, zero);
            // between is all ones (-1) where the read falls between two samples.
            const __m128i index = _mm_and_si128 (_mm_add_epi32 (_mm_sub_epi32 (writtenAt, whole), _mm_castps_si128 (between)), wrap);
            const __m128 f = _mm_and_ps (between, _mm_sub_ps (one, part));

            // Each read's four points in one piece of the ring: one load each.
            const __m128i outside = _mm_or_si128 (_mm_cmplt_epi32 (index, first), _mm_cmpgt_epi32 (index, last));
            if (_mm_movemask_epi8 (outside) != 0)
            {
                alignas (16) int indices[4];
                alignas (16) float fracs[4];
                _mm_store_si128 (reinterpret_cast<__m128i*> (indices), index);
                _mm_store_ps (fracs, f);
                for (int k = 0; k < 4; ++k)
                    out[j + k] = hermiteAt (tape, ringMask, indices[k], fracs[k], tension);
                continue;
            }
            alignas (16) int idx[4];
            _mm_store_si128 (reinterpret_cast<__m128i*> (idx), index);
            __m128 xm1 = _mm_loadu_ps (tape + idx[0] - 1);
            __m128 x0 = _mm_loadu_ps (tape + idx[1] - 1);
            __m128 x1 = _mm_loadu_ps (tape + idx[2] - 1);
            __m128 x2 = _mm_loadu_ps (tape + idx[3] - 1);
            _MM_TRANSPOSE4_PS (xm1, x0, x1, x2);

            const __m128 m0 = _mm_mul_ps (t, _mm_sub_ps (x1, xm1));
            const __m128 m1 = _mm_mul_ps (t, _mm_sub_ps (x2, x0));
            const __m128 a = _mm_add_ps (_mm_add_ps (_mm_sub_ps (_mm_mul_ps (two, x0), _mm_mul_ps (two, x1)), m0), m1);
            const __m128 b = _mm_sub_ps (_mm_sub_ps (_mm_sub_ps (_mm_mul_ps (three, x1), _mm_mul_ps (three, x0)), _mm_mul_ps (two, m0)), m1);
            const __m128 y = _mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (a, f), b), f), m0), f), x0);
            _mm_storeu_ps (out + j, y);
        }
    }
   #else
    juce::ignoreUnused (path);
   #endif
    for (; j < len; ++j)
    {
        const ReadPoint at = readPoint ((firstWrite + j) & ringMask, delays[j], ringMask);
        out[j] = hermiteAt (tape, ringMask, at.index, at.frac, tension);
    }
}

//==============================================================================
namespace
{
/** The tone filters of `count` channels over the same corners, side by side
    so their recursions overlap; they share the coefficient, which every
    channel remakes at the same samples. */
template <int count>
void runTones (Tone* const* tones, const float* corners, const float* const* y, const float* colour, float fs, int len,
               float* const* out) noexcept
{
    float q = tones[0]->coeff, designed = tones[0]->corner;
    float s1[(size_t) count], s2[(size_t) count];
    for (int c = 0; c < count; ++c)
    {
        s1[c] = tones[c]->stage1;
        s2[c] = tones[c]->stage2;
    }
    for (int j = 0; j < len; ++j)
    {
        const float corner = corners[j];
        if (std::abs (corner - designed) > 5.0f || designed < 0.0f)
        {
            q = std::exp (-twoPi * corner / fs);
            designed = corner;
        }
        for (int c = 0; c < count; ++c)
        {
            const float x = y[c][j];
            s1[c] = q * s1[c] + (1.0f - q) * x;
            s2[c] = (1.0f - q) * s1[c] + q * s2[c];
            out[c][j] = x + colour[j] * (s2[c] - x);
        }
    }
    for (int c = 0; c < count; ++c)
    {
        tones[c]->coeff = q;
        tones[c]->corner = designed;
        tones[c]->stage1 = s1[c];
        tones[c]->stage2 = s2[c];
    }
}

#if MARIVOLUTE_TAPE_VECTOR && MARIVOLUTE_AVX2_LOOPS
/** runTones in the fast form: the channels in the lanes of one register,
    each stage's step a fused multiply-add, so a stage's recursion waits on
    one operation a sample instead of two. A few float steps from runTones,
    which the filter forgets within a few samples. */
template <int count>
MARIVOLUTE_TAPE_FMA_TARGET void runTonesFused (Tone* const* tones, const float* corners, const float* const* y, const float* colour,
                                               float fs, int len, float* const* out) noexcept
{
    static_assert (count == 1 || count == 2);
    float q = tones[0]->coeff, designed = tones[0]->corner;
    const auto lanes = [] (float a, float b) { return count == 2 ? _mm_setr_ps (a, b, 0.0f, 0.0f) : _mm_set_ss (a); };
    __m128 s1 = lanes (tones[0]->stage1, tones[count - 1]->stage1);
    __m128 s2 = lanes (tones[0]->stage2, tones[count - 1]->stage2);
    __m128 qv = _mm_set1_ps (q), bv = _mm_set1_ps (1.0f - q);
    for (int j = 0; j < len; ++j)
    {
        const float corner = corners[j];
        if (std::abs (corner - designed) > 5.0f || designed < 0.0f)
        {
            q = std::exp (-twoPi * corner / fs);
            designed = corner;
            qv = _mm_set1_ps (q);
            bv = _mm_set1_ps (1.0f - q);
        }
        const __m128 x = count == 2 ? _mm_unpacklo_ps (_mm_load_ss (y[0] + j), _mm_load_ss (y[count - 1] + j)) : _mm_load_ss (y[0] + j);
        s1 = _mm_fmadd_ps (qv, s1, _mm_mul_ps (bv, x));
        s2 = _mm_fmadd_ps (qv, s2, _mm_mul_ps (bv, s1));
        const __m128 o = _mm_fmadd_ps (_mm_set1_ps (colour[j]), _mm_sub_ps (s2, x), x);
        _mm_store_ss (out[0] + j, o);
        if constexpr (count == 2)
            _mm_store_ss (out[1] + j, _mm_shuffle_ps (o, o, 1));
    }
    float s1Out[4], s2Out[4];
    _mm_storeu_ps (s1Out, s1);
    _mm_storeu_ps (s2Out, s2);
    for (int c = 0; c < count; ++c)
    {
        tones[c]->coeff = q;
        tones[c]->corner = designed;
        tones[c]->stage1 = s1Out[c];
        tones[c]->stage2 = s2Out[c];
    }
}
#endif

/** runTones, in the fused form where the path asks for it. */
template <int count>
void runTonesOn (VectorPath path, Tone* const* tones, const float* corners, const float* const* y, const float* colour, float fs, int len,
                 float* const* out) noexcept
{
   #if MARIVOLUTE_TAPE_VECTOR && MARIVOLUTE_AVX2_LOOPS
    if (path == VectorPath::fused && hasFusedMultiplyAdd)
    {
        runTonesFused<count> (tones, corners, y, colour, fs, len, out);
        return;
    }
   #else
    juce::ignoreUnused (path);
   #endif
    runTones<count> (tones, corners, y, colour, fs, len, out);
}
} // namespace

void Tone::run (const float* corners, const float* y, const float* colour, float fs, int len, float* out, VectorPath path) noexcept
{
    Tone* const self[1] { this };
    runTonesOn<1> (path, self, corners, &y, colour, fs, len, &out);
}

void Tone::runTwo (Tone& a, Tone& b, const float* corners, const float* yA, const float* yB, const float* colour, float fs, int len,
                   float* outA, float* outB, VectorPath path) noexcept
{
    const auto sameBits = [] (float x, float z) { return std::memcmp (&x, &z, sizeof x) == 0; };
    if (! (sameBits (a.coeff, b.coeff) && sameBits (a.corner, b.corner)))
    {
        a.run (corners, yA, colour, fs, len, outA, path);
        b.run (corners, yB, colour, fs, len, outB, path);
        return;
    }
    Tone* const pair[2] { &a, &b };
    const float* const y[2] { yA, yB };
    float* const out[2] { outA, outB };
    runTonesOn<2> (path, pair, corners, y, colour, fs, len, out);
}
} // namespace tapestages
