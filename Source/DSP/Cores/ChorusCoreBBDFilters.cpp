/*
 * Works out the coefficients of a fifth-order Butterworth low-pass and runs four such filters at
 * once, one per SSE lane, with fused multiply-adds. designed() turns a corner and a sample rate
 * into thirteen numbers, in the order the lanes' registers keep them. hasFusedLanes() reports a
 * processor check made at load; where the fused loop is built, runStretchFused() needs that answer
 * to be true. Other builds report false and, if they have SSE lanes, run the plain stretch
 * instead.
 */
#include "ChorusCoreBBDFilters.h"
#include "ChorusCoreBBDLanes.h"

#include <algorithm>

#if MARIVOLUTE_BBD_VECTOR_LANES && (defined (__GNUC__) || defined (__clang__)) && (defined (__x86_64__) || defined (__i386__))
 #include <immintrin.h>
 #define MARIVOLUTE_BBD_FUSED_LANES 1
#else
 #define MARIVOLUTE_BBD_FUSED_LANES 0
#endif

namespace bbdstages
{
namespace
{
constexpr double pi = 3.14159265358979323846;

/** 2 sin (theta) of the two conjugate pole pairs of a fifth-order
    Butterworth (theta = pi / 10 and 3 pi / 10), worked out once rather than
    at every redesign. */
const double butterworthTwoSines[2] { 2.0 * std::sin (pi / 10.0), 2.0 * std::sin (3.0 * pi / 10.0) };
} // namespace

Butterworth5::Coeffs Butterworth5::designed (float cornerHz, float sampleRate) noexcept
{
    const double fs = sampleRate;
    // At 48000 Hz the corner is held to 20 .. 23520 Hz, under half the rate, so the tangent below
    // stays positive and finite.
    const double lo = 20.0, hi = std::max (20.0, 0.49 * fs), hz = cornerHz;
    const double fc = hz < lo ? lo : (hi < hz ? hi : hz);
    // Prewarped, so the bilinear transform puts the -3 dB point at fc itself. A 12000 Hz corner at
    // 48000 Hz gives K = 1, hence c[0] = 0.5 and c[2] = 0, and the first biquad has r = 2.618 and
    // b0 = 0.382.
    const double K = 1.0 / std::tan (pi * fc / fs);

    Coeffs c {};
    c[0] = (float) (1.0 / (1.0 + K));
    c[1] = c[0];
    c[2] = (float) ((1.0 - K) / (1.0 + K));

    for (int s = 0; s < 2; ++s)
    {
        const double twoSin = butterworthTwoSines[s];
        const double r = K * K + twoSin * K + 1.0;
        float* section = c.data() + 3 + 5 * s;
        section[0] = (float) (1.0 / r);
        section[1] = (float) (2.0 / r);
        section[2] = (float) (1.0 / r);
        // Feedback terms keep their denominator signs, so the filter loops subtract them.
        section[3] = (float) (2.0 * (1.0 - K * K) / r);
        section[4] = (float) ((K * K - twoSin * K + 1.0) / r);
    }
    return c;
}

#if MARIVOLUTE_BBD_FUSED_LANES
namespace
{
/** Asked once when the library loads, so the audio thread never meets a
    first-use guard. */
const bool fusedLanes = []
{
    // A static initialiser may run before the runtime has filled in the processor model that the
    // next line reads.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
}();

// Lets single functions use these instructions while the rest of the build keeps its baseline.
// Helpers need it too, or they could not be inlined into the loop.
#define MARIVOLUTE_BBD_FMA_TARGET __attribute__ ((target ("avx2,fma")))

/** A second-order section: the newest output's term last, so the recursion
    through it is one multiply-add a sample. */
MARIVOLUTE_BBD_FMA_TARGET inline __m128 biquadFused (__m128 c0, __m128 c1, __m128 c2, __m128 c3, __m128 c4, __m128 u,
                                                     __m128& x1, __m128& x2, __m128& y1, __m128& y2) noexcept
{
    __m128 y = _mm_fmadd_ps (c1, x1, _mm_mul_ps (c0, u));
    y = _mm_fmadd_ps (c2, x2, y);
    y = _mm_fnmadd_ps (c4, y2, y);
    y = _mm_fnmadd_ps (c3, y1, y);
    x2 = x1;
    x1 = u;
    y2 = y1;
    y1 = y;
    return y;
}

// Writes 4 * count floats to out, which must be 16-byte aligned and must not overlap the inputs:
// sample 0 already fills out[0] to out[3].
MARIVOLUTE_BBD_FMA_TARGET void stretchFused (__m128* c, __m128* s, const float* in0, const float* in1, const float* in2, const float* in3, float* out, int count) noexcept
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
        __m128 y = _mm_fnmadd_ps (c2, y1, _mm_fmadd_ps (c1, x1, _mm_mul_ps (c0, x)));
        x1 = x;
        y1 = y;

        y = biquadFused (a0, a1, a2, a3, a4, y, u1, u2, v1, v2);
        y = biquadFused (b0, b1, b2, b3, b4, y, w1, w2, z1, z2);

        // A lane that went non-finite starts again from silence.
        const __m128 finite = _mm_cmpeq_ps (_mm_sub_ps (y, y), _mm_setzero_ps());
        // Infinity minus itself is NaN, which fails the compare. If only lane 2 fails, the mask is
        // 0xb and the other lanes keep their bits.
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
} // namespace

bool hasFusedLanes() noexcept { return fusedLanes; }

void VectorLanes::runStretchFused (const float* in0, const float* in1, const float* in2, const float* in3, float* out, int count) noexcept
{
    stretchFused (c, s, in0, in1, in2, in3, out, count);
}
#else
bool hasFusedLanes() noexcept { return false; }
 #if MARIVOLUTE_BBD_VECTOR_LANES
void VectorLanes::runStretchFused (const float* in0, const float* in1, const float* in2, const float* in3, float* out, int count) noexcept
{
    runStretch (in0, in1, in2, in3, out, count);
}
 #endif
#endif
} // namespace bbdstages
