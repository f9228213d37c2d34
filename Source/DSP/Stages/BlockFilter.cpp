#include "BlockFilter.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
 #define MARIVOLUTE_BLOCK_FILTER_SSE 1
#else
 #define MARIVOLUTE_BLOCK_FILTER_SSE 0
#endif

#include "../Cores/LoopWidth.h"

#if MARIVOLUTE_BLOCK_FILTER_SSE
namespace
{
/** A channel's state as four lanes (zero past the order), put together in
    registers: written lane by lane into memory and read back as one
    vector, it would wait for the stores every call. */
template <int Order>
inline __m128 stateLanes (const float* s) noexcept
{
    return _mm_setr_ps (s[0], Order > 1 ? s[1] : 0.0f, Order > 2 ? s[2] : 0.0f, Order > 3 ? s[3] : 0.0f);
}
} // namespace
#endif

void BlockFilter::setDesign (int newOrder, const Matrix& a, const Vector& b, const Vector& c, double d) noexcept
{
    order = std::clamp (newOrder, 1, maxOrder);
    const int N = order;
    const auto times = [N] (const Matrix& x, const Matrix& y)
    {
        Matrix r {};
        for (int i = 0; i < N; ++i)
            for (int j = 0; j < N; ++j)
                for (int k = 0; k < N; ++k)
                    r[(size_t) i][(size_t) j] += x[(size_t) i][(size_t) k] * y[(size_t) k][(size_t) j];
        return r;
    };
    const auto apply = [N] (const Matrix& x, const Vector& v)
    {
        Vector r {};
        for (int i = 0; i < N; ++i)
            for (int k = 0; k < N; ++k)
                r[(size_t) i] += x[(size_t) i][(size_t) k] * v[(size_t) k];
        return r;
    };
    const auto dot = [N] (const Vector& x, const Vector& y)
    {
        double r = 0.0;
        for (int k = 0; k < N; ++k)
            r += x[(size_t) k] * y[(size_t) k];
        return r;
    };

    Matrix identity {};
    for (int i = 0; i < N; ++i)
        identity[(size_t) i][(size_t) i] = 1.0;
    std::array<Matrix, 5> power { identity, a, {}, {}, {} };
    for (size_t k = 2; k < power.size(); ++k)
        power[k] = times (power[k - 1], a);

    for (auto* m : { &observe, &advance })
        for (auto& row : *m)
            std::fill (std::begin (row), std::end (row), 0.0f);
    for (auto* m : { &impulse, &feed })
        for (auto& row : *m)
            std::fill (std::begin (row), std::end (row), 0.0f);

    // Impulse response h[0] = D, h[k] = C A^(k - 1) B.
    std::array<double, 4> h { d, 0.0, 0.0, 0.0 };
    for (size_t k = 1; k < 4; ++k)
        h[k] = dot (c, apply (power[k - 1], b));
    for (int m = 0; m < 4; ++m)
        for (int k = m; k < 4; ++k)
            impulse[m][k] = (float) h[(size_t) (k - m)];

    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < N; ++j)
        {
            double v = 0.0; // (C A^k)_j
            for (int i = 0; i < N; ++i)
                v += c[(size_t) i] * power[(size_t) k][(size_t) i][(size_t) j];
            observe[j][k] = (float) v;
        }
    for (int j = 0; j < N; ++j)
        for (int i = 0; i < N; ++i)
            advance[j][i] = (float) power[4][(size_t) i][(size_t) j];
    for (int m = 0; m < 4; ++m)
    {
        const auto column = apply (power[(size_t) (3 - m)], b);
        for (int i = 0; i < N; ++i)
            feed[m][i] = (float) column[(size_t) i];
    }

    for (int i = 0; i < maxOrder; ++i)
    {
        for (int j = 0; j < maxOrder; ++j)
            stepA[i][j] = i < N && j < N ? (float) a[(size_t) i][(size_t) j] : 0.0f;
        stepB[i] = i < N ? (float) b[(size_t) i] : 0.0f;
        stepC[i] = i < N ? (float) c[(size_t) i] : 0.0f;
    }
    stepD = (float) d;
}

void BlockFilter::run (float* x, float* state, int n) const noexcept
{
    float* xs[1] = { x };
    float* ss[1] = { state };
    runChannels<1> (xs, ss, n);
}

void BlockFilter::run (float* xa, float* xb, float* stateA, float* stateB, int n) const noexcept
{
    float* xs[2] = { xa, xb };
    float* ss[2] = { stateA, stateB };
    runChannels<2> (xs, ss, n);
}

template <int Channels>
void BlockFilter::runChannels (float* const* x, float* const* state, int n) const noexcept
{
    switch (order)
    {
        case 1: runOrder<1, Channels> (x, state, n); break;
        case 2: runOrder<2, Channels> (x, state, n); break;
        case 3: runOrder<3, Channels> (x, state, n); break;
        case 4: runOrder<4, Channels> (x, state, n); break;
        default: break;
    }
}

#if MARIVOLUTE_AVX2_LOOPS && MARIVOLUTE_BLOCK_FILTER_SSE
namespace
{
/** A row of four lanes in both halves. */
MARIVOLUTE_AVX2_TARGET inline __m256 pairRow (const float* row) noexcept
{
    const __m128 v = _mm_load_ps (row);
    return _mm256_set_m128 (v, v);
}

/** Lane k of each half, across that half. */
template <int k>
MARIVOLUTE_AVX2_TARGET inline __m256 pairLane (__m256 v) noexcept
{
    return _mm256_shuffle_ps (v, v, _MM_SHUFFLE (k, k, k, k));
}

/** The four-sample groups of two channels at once, one channel in each half
    of a 256-bit register. Each half takes the operations of the 128-bit
    loop in runOrder() in the same order (every shuffle stays inside its
    half, and no multiply-add is fused), so each channel gets that loop's
    bits at half the instructions. Returns the samples done. */
template <int Order>
MARIVOLUTE_AVX2_TARGET int runPairAvx (float* const* x, float* const* state, int n, const float (&observe)[BlockFilter::maxOrder][4],
                                       const float (&impulse)[4][4], const float (&advance)[BlockFilter::maxOrder][4],
                                       const float (&feed)[4][4]) noexcept
{
    if (n < 4)
        return 0;

    __m256 s = _mm256_set_m128 (stateLanes<Order> (state[1]), stateLanes<Order> (state[0]));
    const __m256 imp0 = pairRow (impulse[0]), imp1 = pairRow (impulse[1]), imp2 = pairRow (impulse[2]), imp3 = pairRow (impulse[3]);
    const __m256 fd0 = pairRow (feed[0]), fd1 = pairRow (feed[1]), fd2 = pairRow (feed[2]), fd3 = pairRow (feed[3]);
    __m256 obs[(size_t) Order], adv[(size_t) Order];
    for (int j = 0; j < Order; ++j)
    {
        obs[j] = pairRow (observe[j]);
        adv[j] = pairRow (advance[j]);
    }
    float* const xa = x[0];
    float* const xb = x[1];
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m256 u = _mm256_set_m128 (_mm_loadu_ps (xb + i), _mm_loadu_ps (xa + i));
        const __m256 u0 = pairLane<0> (u), u1 = pairLane<1> (u), u2 = pairLane<2> (u), u3 = pairLane<3> (u);
        __m256 y = _mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (imp0, u0), _mm256_mul_ps (imp1, u1)),
                                  _mm256_add_ps (_mm256_mul_ps (imp2, u2), _mm256_mul_ps (imp3, u3)));
        __m256 next = _mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (fd0, u0), _mm256_mul_ps (fd1, u1)),
                                     _mm256_add_ps (_mm256_mul_ps (fd2, u2), _mm256_mul_ps (fd3, u3)));
        __m256 fromState = _mm256_mul_ps (obs[0], pairLane<0> (s));
        __m256 stateOn = _mm256_mul_ps (adv[0], pairLane<0> (s));
        if constexpr (Order >= 2)
        {
            fromState = _mm256_add_ps (fromState, _mm256_mul_ps (obs[1], pairLane<1> (s)));
            stateOn = _mm256_add_ps (stateOn, _mm256_mul_ps (adv[1], pairLane<1> (s)));
        }
        if constexpr (Order >= 3)
        {
            __m256 more = _mm256_mul_ps (obs[2], pairLane<2> (s));
            __m256 moreOn = _mm256_mul_ps (adv[2], pairLane<2> (s));
            if constexpr (Order >= 4)
            {
                more = _mm256_add_ps (more, _mm256_mul_ps (obs[3], pairLane<3> (s)));
                moreOn = _mm256_add_ps (moreOn, _mm256_mul_ps (adv[3], pairLane<3> (s)));
            }
            fromState = _mm256_add_ps (fromState, more);
            stateOn = _mm256_add_ps (stateOn, moreOn);
        }
        y = _mm256_add_ps (y, fromState);
        s = _mm256_add_ps (next, stateOn);
        _mm_storeu_ps (xa + i, _mm256_castps256_ps128 (y));
        _mm_storeu_ps (xb + i, _mm256_extractf128_ps (y, 1));
    }
    alignas (32) float lanes[8];
    _mm256_store_ps (lanes, s);
    for (int j = 0; j < Order; ++j)
    {
        state[0][j] = lanes[j];
        state[1][j] = lanes[4 + j];
    }
    return i;
}
} // namespace
#endif

template <int Order, int Channels>
void BlockFilter::runOrder (float* const* x, float* const* state, int n) const noexcept
{
    int i = 0;
#if MARIVOLUTE_AVX2_LOOPS && MARIVOLUTE_BLOCK_FILTER_SSE
    if constexpr (Channels == 2)
        if (coresupport::hasAvx2Loops())
            i = runPairAvx<Order> (x, state, n, observe, impulse, advance, feed);
#endif
#if MARIVOLUTE_BLOCK_FILTER_SSE
    if (n >= 4 && i == 0)
    {
        __m128 s[(size_t) Channels];
        for (int c = 0; c < Channels; ++c)
        {
            s[c] = stateLanes<Order> (state[c]);
        }
        const auto lane = [] (__m128 v, auto index) noexcept
        {
            constexpr int k = decltype (index)::value;
            return _mm_shuffle_ps (v, v, _MM_SHUFFLE (k, k, k, k));
        };
        using L0 = std::integral_constant<int, 0>;
        using L1 = std::integral_constant<int, 1>;
        using L2 = std::integral_constant<int, 2>;
        using L3 = std::integral_constant<int, 3>;
        const __m128 imp0 = _mm_load_ps (impulse[0]), imp1 = _mm_load_ps (impulse[1]), imp2 = _mm_load_ps (impulse[2]), imp3 = _mm_load_ps (impulse[3]);
        const __m128 fd0 = _mm_load_ps (feed[0]), fd1 = _mm_load_ps (feed[1]), fd2 = _mm_load_ps (feed[2]), fd3 = _mm_load_ps (feed[3]);
        __m128 obs[(size_t) Order], adv[(size_t) Order];
        for (int j = 0; j < Order; ++j)
        {
            obs[j] = _mm_load_ps (observe[j]);
            adv[j] = _mm_load_ps (advance[j]);
        }
        for (; i + 4 <= n; i += 4)
        {
            for (int c = 0; c < Channels; ++c)
            {
                const __m128 u = _mm_loadu_ps (x[c] + i);
                const __m128 u0 = lane (u, L0 {}), u1 = lane (u, L1 {}), u2 = lane (u, L2 {}), u3 = lane (u, L3 {});
                // The inputs' part does not wait for the state.
                __m128 y = _mm_add_ps (_mm_add_ps (_mm_mul_ps (imp0, u0), _mm_mul_ps (imp1, u1)),
                                       _mm_add_ps (_mm_mul_ps (imp2, u2), _mm_mul_ps (imp3, u3)));
                __m128 next = _mm_add_ps (_mm_add_ps (_mm_mul_ps (fd0, u0), _mm_mul_ps (fd1, u1)),
                                          _mm_add_ps (_mm_mul_ps (fd2, u2), _mm_mul_ps (fd3, u3)));
                const __m128 sv = s[c];
                __m128 fromState = _mm_mul_ps (obs[0], lane (sv, L0 {}));
                __m128 stateOn = _mm_mul_ps (adv[0], lane (sv, L0 {}));
                if constexpr (Order >= 2)
                {
                    fromState = _mm_add_ps (fromState, _mm_mul_ps (obs[1], lane (sv, L1 {})));
                    stateOn = _mm_add_ps (stateOn, _mm_mul_ps (adv[1], lane (sv, L1 {})));
                }
                if constexpr (Order >= 3)
                {
                    __m128 more = _mm_mul_ps (obs[2], lane (sv, L2 {}));
                    __m128 moreOn = _mm_mul_ps (adv[2], lane (sv, L2 {}));
                    if constexpr (Order >= 4)
                    {
                        more = _mm_add_ps (more, _mm_mul_ps (obs[3], lane (sv, L3 {})));
                        moreOn = _mm_add_ps (moreOn, _mm_mul_ps (adv[3], lane (sv, L3 {})));
                    }
                    fromState = _mm_add_ps (fromState, more);
                    stateOn = _mm_add_ps (stateOn, moreOn);
                }
                y = _mm_add_ps (y, fromState);
                s[c] = _mm_add_ps (next, stateOn);
                _mm_storeu_ps (x[c] + i, y);
            }
        }
        for (int c = 0; c < Channels; ++c)
        {
            alignas (16) float lanes[4];
            _mm_store_ps (lanes, s[c]);
            for (int j = 0; j < Order; ++j)
                state[c][j] = lanes[j];
        }
    }
#endif
    // The samples past the last whole group, one at a time.
    for (int c = 0; c < Channels; ++c)
    {
        float s[(size_t) Order];
        for (int j = 0; j < Order; ++j)
            s[j] = state[c][j];
        for (int k = i; k < n; ++k)
        {
            const float u = x[c][k];
            float y = stepD * u;
            for (int j = 0; j < Order; ++j)
                y += stepC[j] * s[j];
            float next[(size_t) Order];
            for (int r = 0; r < Order; ++r)
            {
                float v = stepB[r] * u;
                for (int j = 0; j < Order; ++j)
                    v += stepA[r][j] * s[j];
                next[r] = v;
            }
            for (int j = 0; j < Order; ++j)
                s[j] = next[j];
            x[c][k] = y;
        }
        for (int j = 0; j < Order; ++j)
            state[c][j] = s[j];
    }
}
