#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
#elif defined (__aarch64__)
 #include <arm_neon.h>
#endif

/** Branch-free single-precision phase arithmetic for loops over whole
    spectra. Every function is plain arithmetic and selects, so a loop that
    calls them over plain arrays vectorises; none calls into libm.

    Accuracy (measured against the double-precision library functions: atan2 over
    a dense sweep of angles at radii from 1e-30 to 1e30, sinCos over every
    float in [-2 pi, 2 pi]):
    - atan2: at most 3e-7 rad absolute error (about one float step at pi);
    - sinCos: at most 1e-7 absolute error in either value, for |x| <= 2 pi
      (the range reduction is only meant for phases of a turn or two);
    - wrapPi: the result is x less a whole number of float 2 pi, within
      [-pi, pi] (float pi);
    - tanh: at most 1e-6 relative error over all finite floats (checked by
      the unit tests over a dense sweep); NaN gives NaN;
    - tanh4 (SSE2 targets): tanh's bits in each of four lanes;
    - sinOfPhase: the double sine rounded to float, within one float step of
      (float) std::sin for |x| below 1e6 (checked by the unit tests).

    Several cores keep their exact forms (library sines and tanh, the full
    pitch search) beside the fast ones: useExactForms() picks them, which only
    tests do, so a render of each form can be compared with the other. */
namespace fastmath
{
constexpr float pi = 3.14159265358979323846f;
constexpr float twoPi = 6.28318530717958647692f;
constexpr float halfPi = 1.57079632679489661923f;

/** True while a test asks for the exact forms; read once per block. */
inline std::atomic<bool> exactFormsRequested { false };

inline bool useExactForms() noexcept { return exactFormsRequested.load (std::memory_order_relaxed); }

/** Asks for the exact forms (or the fast ones) while it lives. */
class ScopedExactForms
{
public:
    explicit ScopedExactForms (bool exact = true) noexcept : previous (exactFormsRequested.exchange (exact)) {}
    ~ScopedExactForms() { exactFormsRequested.store (previous); }
    ScopedExactForms (const ScopedExactForms&) = delete;
    ScopedExactForms& operator= (const ScopedExactForms&) = delete;

private:
    bool previous;
};

/** x reduced into [-pi, pi] by whole turns, in constant time, for |x| below
    about 1e7 (the turn count must fit a float's 24 bits); NaN stays NaN.
    Deliberately without a guard for other values: a select on the input
    keeps compilers from vectorising the loop round it. */
inline float wrapPi (float x) noexcept
{
    const float turns = x * (1.0f / twoPi);
    // Nearest whole number of turns, halves away from zero; the conversion
    // truncates, which keeps it to one instruction on every target.
    const float n = (float) (int) (turns + (turns >= 0.0f ? 0.5f : -0.5f));
    const float r = x - n * twoPi;
    // Rounding can leave r a hair outside; never let it past pi.
    return std::min (pi, std::max (-pi, r));
}

/** Four-quadrant arctangent of y / x in [-pi, pi]. atan2 (0, 0) is 0; the
    sign of a zero x is not looked at (atan2 (0, -0) is 0, not pi).
    Written so that every select picks between constants or values computed
    anyway: with an operation inside a select, compilers that honour
    floating-point traps turn it back into a branch and give up vectorising. */
inline float atan2 (float y, float x) noexcept
{
    const float ax = std::abs (x), ay = std::abs (y);
    const float hi = std::max (ax, ay), lo = std::min (ax, ay);
    const float q = lo / std::max (hi, std::numeric_limits<float>::min()); // in [0, 1]
    const float z = q * q;

    // atan q = q P(q^2) on [0, 1], P of degree 8 fitted to atan (sqrt z) / sqrt z
    // (at most 1.2e-8 from atan before float rounding).
    float p = 2.8335899626419445e-3f;
    p = p * z - 1.600315831164588e-2f;
    p = p * z + 4.258461386115917e-2f;
    p = p * z - 7.495197130411373e-2f;
    p = p * z + 1.0636640592094052e-1f;
    p = p * z - 1.4202542550465613e-1f;
    p = p * z + 1.9992480235256122e-1f;
    p = p * z - 3.3333066631325664e-1f;
    p = p * z + 9.999999842320793e-1f;
    float r = q * p;

    const bool steep = ay > ax;
    r = (steep ? halfPi : 0.0f) + (steep ? -1.0f : 1.0f) * r;
    const bool left = x < 0.0f;
    r = (left ? pi : 0.0f) + (left ? -1.0f : 1.0f) * r;
    return std::copysign (r, y);
}

/** Sine and cosine of x together, for |x| <= 2 pi. */
inline void sinCos (float x, float& sinOut, float& cosOut) noexcept
{
    // Nearest quarter turn q; r = x - q pi/2 in [-pi/4, pi/4], with pi/2 split
    // in two so the subtraction stays exact for the small q used here.
    const float qf = x * (2.0f / pi);
    const int q = (int) (qf + (qf >= 0.0f ? 0.5f : -0.5f));
    const float fq = (float) q;
    const float r = (x - fq * 1.5703125f) - fq * 4.83826794897e-4f;
    const float z = r * r;

    const float s = ((-1.9515295891e-4f * z + 8.3321608736e-3f) * z - 1.6666654611e-1f) * z * r + r;
    const float c = ((2.443315711809948e-5f * z - 1.388731625493765e-3f) * z + 4.166664568298827e-2f) * z * z - 0.5f * z + 1.0f;

    // sin (r + q pi/2) and cos (r + q pi/2) by the quarter turns.
    const bool swap = (q & 1) != 0;
    const float sv = swap ? c : s;
    const float cv = swap ? s : c;
    sinOut = (q & 2) != 0 ? -sv : sv;
    cosOut = ((q + 1) & 2) != 0 ? -cv : cv;
}

/** tanh x for any float. Near zero an odd series (its first omitted term
    is below 1e-8 relative for |x| < 0.25); elsewhere 1 - 2 / (e^2|x| + 1)
    with e^2|x| from a split into a power of two and a degree-6 series of
    e^u for |u| <= ln 2 / 2; past |x| = 10 the result is +-1 in floats. */
inline float tanh (float x) noexcept
{
    // NaN takes the 10 here (no undefined conversion) and is passed on at the end.
    const float ax = std::min (10.0f, std::abs (x));

    // e^(2 ax) = 2^y = 2^n 2^(f - 1/2) sqrt 2, y = 2 ax log2 e in [0, 29].
    const float y = ax * 2.88539008177792681f;
    const int n = (int) y;
    const float u = (y - (float) n - 0.5f) * 0.69314718055994531f;
    float p = 1.0f / 720.0f;
    p = p * u + 1.0f / 120.0f;
    p = p * u + 1.0f / 24.0f;
    p = p * u + 1.0f / 6.0f;
    p = p * u + 0.5f;
    p = p * u + 1.0f;
    p = p * u + 1.0f;
    const std::int32_t bits = (n + 127) << 23;
    float scale;
    std::memcpy (&scale, &bits, sizeof (scale));
    const float e = p * 1.41421356237309505f * scale;
    const float far = 1.0f - 2.0f / (e + 1.0f);

    const float z = ax * ax;
    float q = 62.0f / 2835.0f;
    q = q * z - 17.0f / 315.0f;
    q = q * z + 2.0f / 15.0f;
    q = q * z - 1.0f / 3.0f;
    const float near = ax + ax * z * q;

    const float r = ax < 0.25f ? near : far;
    return std::isnan (x) ? x : std::copysign (r, x);
}

#if defined (__SSE2__) || defined (_M_X64)
/** tanh of four floats at once: the operations of tanh() above in the same
    order, lane by lane, so each lane gives exactly the bits tanh() gives. */
inline __m128 tanh4 (__m128 x) noexcept
{
    const __m128 signBit = _mm_set1_ps (-0.0f);
    const __m128 ax = _mm_min_ps (_mm_andnot_ps (signBit, x), _mm_set1_ps (10.0f)); // NaN gives 10

    const __m128 y = _mm_mul_ps (ax, _mm_set1_ps (2.88539008177792681f));
    const __m128i n = _mm_cvttps_epi32 (y);
    const __m128 u = _mm_mul_ps (_mm_sub_ps (_mm_sub_ps (y, _mm_cvtepi32_ps (n)), _mm_set1_ps (0.5f)), _mm_set1_ps (0.69314718055994531f));
    __m128 p = _mm_set1_ps (1.0f / 720.0f);
    p = _mm_add_ps (_mm_mul_ps (p, u), _mm_set1_ps (1.0f / 120.0f));
    p = _mm_add_ps (_mm_mul_ps (p, u), _mm_set1_ps (1.0f / 24.0f));
    p = _mm_add_ps (_mm_mul_ps (p, u), _mm_set1_ps (1.0f / 6.0f));
    p = _mm_add_ps (_mm_mul_ps (p, u), _mm_set1_ps (0.5f));
    p = _mm_add_ps (_mm_mul_ps (p, u), _mm_set1_ps (1.0f));
    p = _mm_add_ps (_mm_mul_ps (p, u), _mm_set1_ps (1.0f));
    const __m128 scale = _mm_castsi128_ps (_mm_slli_epi32 (_mm_add_epi32 (n, _mm_set1_epi32 (127)), 23));
    const __m128 e = _mm_mul_ps (_mm_mul_ps (p, _mm_set1_ps (1.41421356237309505f)), scale);
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 far = _mm_sub_ps (one, _mm_div_ps (_mm_set1_ps (2.0f), _mm_add_ps (e, one)));

    const __m128 z = _mm_mul_ps (ax, ax);
    __m128 q = _mm_set1_ps (62.0f / 2835.0f);
    q = _mm_sub_ps (_mm_mul_ps (q, z), _mm_set1_ps (17.0f / 315.0f));
    q = _mm_add_ps (_mm_mul_ps (q, z), _mm_set1_ps (2.0f / 15.0f));
    q = _mm_sub_ps (_mm_mul_ps (q, z), _mm_set1_ps (1.0f / 3.0f));
    const __m128 near = _mm_add_ps (ax, _mm_mul_ps (_mm_mul_ps (ax, z), q));

    const __m128 isNear = _mm_cmplt_ps (ax, _mm_set1_ps (0.25f));
    const __m128 r = _mm_or_ps (_mm_and_ps (isNear, near), _mm_andnot_ps (isNear, far));
    const __m128 signed_ = _mm_or_ps (_mm_andnot_ps (signBit, r), _mm_and_ps (signBit, x));
    const __m128 isNan = _mm_cmpunord_ps (x, x);
    return _mm_or_ps (_mm_and_ps (isNan, x), _mm_andnot_ps (isNan, signed_));
}
#endif

/** sin x of a double phase, rounded to float. Reduced by quarter turns in
    double (pi/2 in three parts, exact for |x| below about 1.6e6), then odd
    and even Taylor series to x^11 and x^12 on [-pi/4, pi/4] (truncation
    below 1e-11), so only the last rounding to float is lost. Plain
    arithmetic and bit masks: a loop over an array of phases vectorises. */
inline float sinOfPhase (double x) noexcept
{
    // Adding 1.5 * 2^52 rounds to a whole number of quarter turns, which
    // then sits in the low bits of the sum (two's complement for q < 0).
    constexpr double roundingShift = 6755399441055744.0;
    const double shifted = x * 0.636619772367581343076 + roundingShift;
    const double q = shifted - roundingShift;
    std::uint64_t quarter;
    std::memcpy (&quarter, &shifted, sizeof (quarter));

    const double r = ((x - q * 1.57079632673412561417) - q * 6.07710050630396597660e-11) - q * 2.02226624871116645580e-21;
    const double z = r * r;
    double s = -1.0 / 39916800.0;
    s = s * z + 1.0 / 362880.0;
    s = s * z - 1.0 / 5040.0;
    s = s * z + 1.0 / 120.0;
    s = s * z - 1.0 / 6.0;
    s = r + r * z * s;
    double c = 1.0 / 479001600.0;
    c = c * z - 1.0 / 3628800.0;
    c = c * z + 1.0 / 40320.0;
    c = c * z - 1.0 / 720.0;
    c = c * z + 1.0 / 24.0;
    c = (1.0 - 0.5 * z) + z * z * c;

    // sin (r + q pi/2): odd q takes the cosine, q & 2 flips the sign.
    std::uint64_t sb, cb;
    std::memcpy (&sb, &s, sizeof (sb));
    std::memcpy (&cb, &c, sizeof (cb));
    const std::uint64_t odd = 0 - (quarter & 1);
    std::uint64_t v = (sb & ~odd) | (cb & odd);
    v ^= (quarter & 2) << 62;
    double result;
    std::memcpy (&result, &v, sizeof (result));
    return (float) result;
}

/** out[i] = sinOfPhase (phases[i]) for n phases. */
inline void sinOfPhases (const double* phases, float* out, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = sinOfPhase (phases[i]);
}

/** data[i] = sqrt (data[i]) for n values that are >= 0 or NaN. std::sqrt
    in a loop does not vectorise while it may have to set errno. */
inline void sqrtInPlace (float* data, int n) noexcept
{
    int i = 0;
#if defined (__SSE2__) || defined (_M_X64)
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (data + i, _mm_sqrt_ps (_mm_loadu_ps (data + i)));
#elif defined (__aarch64__)
    for (; i + 4 <= n; i += 4)
        vst1q_f32 (data + i, vsqrtq_f32 (vld1q_f32 (data + i)));
#endif
    for (; i < n; ++i)
        data[i] = std::sqrt (data[i]);
}
} // namespace fastmath
