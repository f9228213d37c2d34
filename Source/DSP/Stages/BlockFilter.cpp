/*
 * Runs state-space filters of order 1 to 4 on one or two channels, four or eight samples at a
 * time, such that the output does not depend on how the audio is cut into calls. setDesign() must
 * come first: it turns the matrices into rows that give a whole group's outputs and its end state
 * directly from the start state and the inputs. run() goes through runChannels() to runOrder(),
 * which finishes a group left open by the last call, runs whole groups, and opens a new one for
 * the remainder. The Carry holds that open group between calls. Builds without SSE2 run every
 * sample singly.
 */
#include "BlockFilter.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
 #define MARIVOLUTE_BLOCK_FILTER_SSE 1
#else
 #define MARIVOLUTE_BLOCK_FILTER_SSE 0
#endif

#include "../Cores/LoopWidth.h"

#if MARIVOLUTE_AVX2_LOOPS && MARIVOLUTE_BLOCK_FILTER_SSE
 // Needs both the wide loops and the SSE helpers to be built. This settles what is compiled;
 // widestGroup() decides at run time whether the processor can use it.
 #define MARIVOLUTE_BLOCK_FILTER_EIGHT 1
 // The target attribute allows these instructions in single functions while the rest of the file
 // keeps the build's baseline. Such a function may be called only after the processor has been
 // checked.
 #define MARIVOLUTE_EIGHT_TARGET __attribute__ ((target ("avx2,fma")))
 #define MARIVOLUTE_EIGHT_PAIR_TARGET __attribute__ ((target ("avx512f,avx2,fma")))
 // A forced inline needs a caller whose target covers its own, so each width has its own pair of
 // macros.
 #define MARIVOLUTE_EIGHT_INLINE __attribute__ ((always_inline, target ("avx2,fma"))) inline
 #define MARIVOLUTE_EIGHT_PAIR_INLINE __attribute__ ((always_inline, target ("avx512f,avx2,fma"))) inline
#else
 #define MARIVOLUTE_BLOCK_FILTER_EIGHT 0
#endif

#if MARIVOLUTE_BLOCK_FILTER_SSE
namespace
{
/** A channel's state as four lanes (zero past the order), put together in
    registers: written lane by lane into memory and read back as one
    vector, it would wait for the stores every call. */
template <int Order>
inline __m128 stateLanes (const float* s) noexcept
{
    // The tests are on a compile-time Order, so s needs no more than Order floats.
    return _mm_setr_ps (s[0], Order > 1 ? s[1] : 0.0f, Order > 2 ? s[2] : 0.0f, Order > 3 ? s[3] : 0.0f);
}
} // namespace
#endif

// Gives 8 when the wide code is built and the processor has both AVX2 and FMA, otherwise 4. The
// answer is worked out at the first call and kept.
int BlockFilter::widestGroup() noexcept
{
#if MARIVOLUTE_BLOCK_FILTER_EIGHT
    static const int widest = []
    {
        // Makes the feature queries below valid even if this runs before the program's start-up
        // code has set them up.
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma") ? 8 : 4;
    }();
    return widest;
#else
    return 4;
#endif
}

// Takes x' = A x + B u, y = C x + D u and precomputes what a whole group needs. The work is done
// in double and rounded to float once at the end, so the errors of repeated products do not pile
// up. Matrix entries past the order are ignored.
void BlockFilter::setDesign (int newOrder, const Matrix& a, const Vector& b, const Vector& c, double d, int newGroupSize) noexcept
{
    // A size of 4 is honoured; another value asks for 8 and gets it where the processor allows. A
    // carry filled under one size counts differently under the other, since the place in a group
    // is taken modulo this number.
    groupSize = newGroupSize == 4 || widestGroup() == 4 ? 4 : 8;
    order = std::clamp (newOrder, 1, maxOrder);
    const int N = order;
    // Products run over the first N rows and columns; the rest of the result stays zero.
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

    // Powers 0 to 8 are kept: a group of eight needs the eighth to carry its state to the next
    // group.
    Matrix identity {};
    for (int i = 0; i < N; ++i)
        identity[(size_t) i][(size_t) i] = 1.0;
    std::array<Matrix, 9> power { identity, a, {}, {}, {}, {}, {}, {}, {} };
    for (size_t k = 2; k < power.size(); ++k)
        power[k] = times (power[k - 1], a);

    // Impulse response h[0] = D, h[k] = C A^(k - 1) B.
    std::array<double, 8> h {};
    // Eight values are enough, because the farthest an input reaches inside a group is from sample
    // 0 to sample 7.
    h[0] = d;
    for (size_t k = 1; k < h.size(); ++k)
        h[k] = dot (c, apply (power[k - 1], b));

    // The rows for groups of G samples, G lanes a row, zero past the order.
    const auto groupRows = [&] (auto& observeRows, auto& impulseRows, auto& advanceRows, auto& feedRows)
    {
        // The group size is read from the row type, so the same code fills the tables for four and
        // for eight.
        constexpr int G = (int) std::extent_v<std::remove_reference_t<decltype (impulseRows)>, 1>;
        for (auto* m : { &observeRows, &advanceRows })
            for (auto& row : *m)
                std::fill (std::begin (row), std::end (row), 0.0f);
        for (auto* m : { &impulseRows, &feedRows })
            for (auto& row : *m)
                std::fill (std::begin (row), std::end (row), 0.0f);
        // Row m holds what input m adds to each output. Outputs before m get 0, since a filter
        // cannot answer early; with G = 4, input 1 reaches output 3 with h[2].
        for (int m = 0; m < G; ++m)
            for (int k = m; k < G; ++k)
                impulseRows[m][k] = (float) h[(size_t) (k - m)];
        // Row j holds what start state j adds to each output. For order 1 with A = 0.5 and C = 1
        // the row is 1, 0.5, 0.25, 0.125, so a start state of 2 shows as 2, 1, 0.5, 0.25.
        for (int k = 0; k < G; ++k)
            for (int j = 0; j < N; ++j)
            {
                double v = 0.0; // (C A^k)_j
                for (int i = 0; i < N; ++i)
                    v += c[(size_t) i] * power[(size_t) k][(size_t) i][(size_t) j];
                observeRows[j][k] = (float) v;
            }
        // The matrix is stored by columns: row j here is what old state j adds to every new state,
        // so one spread lane times one row does the work. With A = 0.5 and G = 4 the factor is
        // 0.0625.
        for (int j = 0; j < N; ++j)
            for (int i = 0; i < N; ++i)
                advanceRows[j][i] = (float) power[(size_t) G][(size_t) i][(size_t) j];
        // An input passes through A once for each sample that follows it in the group. With G = 4,
        // input 0 enters the end state as A^3 B and input 3 as plain B.
        for (int m = 0; m < G; ++m)
        {
            const auto column = apply (power[(size_t) (G - 1 - m)], b);
            for (int i = 0; i < N; ++i)
                feedRows[m][i] = (float) column[(size_t) i];
        }
    };
    groupRows (observe, impulse, advance, feed);
    groupRows (observe8, impulse8, advance8, feed8);

    // The plain one-sample form in float, which runSingles() uses for samples that are not run as
    // a group.
    for (int i = 0; i < maxOrder; ++i)
    {
        for (int j = 0; j < maxOrder; ++j)
            stepA[i][j] = i < N && j < N ? (float) a[(size_t) i][(size_t) j] : 0.0f;
        stepB[i] = i < N ? (float) b[(size_t) i] : 0.0f;
        stepC[i] = i < N ? (float) c[(size_t) i] : 0.0f;
    }
    stepD = (float) d;
}

// Wraps the single channel in arrays of one, so that one and two channels share the same code
// below.
void BlockFilter::run (float* x, float* state, Carry& carry, int n) const noexcept
{
    float* xs[1] = { x };
    float* ss[1] = { state };
    Carry* cs[1] = { &carry };
    runChannels<1> (xs, ss, cs, n);
}

// Filters two channels together when they stand at the same place in their groups, because
// runOrder() reads the first carry for both. Only the place counts: with groups of eight, 3 and 3
// run as a pair, while 3 and 5 differ in the masked bits and run apart. The results are meant to
// be the same either way.
void BlockFilter::run (float* xa, float* xb, float* stateA, float* stateB, Carry& carryA, Carry& carryB, int n) const noexcept
{
    // Channels that stand at different places in their groups run alone.
    if (((carryA.filled ^ carryB.filled) & (groupSize - 1)) != 0)
    {
        run (xa, stateA, carryA, n);
        run (xb, stateB, carryB, n);
        return;
    }
    float* xs[2] = { xa, xb };
    float* ss[2] = { stateA, stateB };
    Carry* cs[2] = { &carryA, &carryB };
    runChannels<2> (xs, ss, cs, n);
}

// Turns the run-time order and group size into template arguments, so the inner loops have fixed
// lengths. An order outside 1 to 4 leaves the audio untouched.
template <int Channels>
void BlockFilter::runChannels (float* const* x, float* const* state, Carry* const* carry, int n) const noexcept
{
    switch (order)
    {
        case 1: groupSize == 8 ? runOrder<1, Channels, 8> (x, state, carry, n) : runOrder<1, Channels, 4> (x, state, carry, n); break;
        case 2: groupSize == 8 ? runOrder<2, Channels, 8> (x, state, carry, n) : runOrder<2, Channels, 4> (x, state, carry, n); break;
        case 3: groupSize == 8 ? runOrder<3, Channels, 8> (x, state, carry, n) : runOrder<3, Channels, 4> (x, state, carry, n); break;
        case 4: groupSize == 8 ? runOrder<4, Channels, 8> (x, state, carry, n) : runOrder<4, Channels, 4> (x, state, carry, n); break;
        default: break;
    }
}

#if MARIVOLUTE_BLOCK_FILTER_SSE
namespace
{
/** A design's four-lane rows in registers. */
template <int Order>
struct GroupRows
{
    // One register for each of the four inputs, for outputs and for the end state, and below that
    // one for each state.
    __m128 imp0, imp1, imp2, imp3, fd0, fd1, fd2, fd3;
    __m128 obs[(size_t) Order], adv[(size_t) Order];

    // These are aligned loads, so every row must start on a 16-byte boundary.
    GroupRows (const float (&observe)[BlockFilter::maxOrder][4], const float (&impulse)[4][4], const float (&advance)[BlockFilter::maxOrder][4],
               const float (&feed)[4][4]) noexcept
        : imp0 (_mm_load_ps (impulse[0])), imp1 (_mm_load_ps (impulse[1])), imp2 (_mm_load_ps (impulse[2])), imp3 (_mm_load_ps (impulse[3])),
          fd0 (_mm_load_ps (feed[0])), fd1 (_mm_load_ps (feed[1])), fd2 (_mm_load_ps (feed[2])), fd3 (_mm_load_ps (feed[3]))
    {
        for (int j = 0; j < Order; ++j)
        {
            obs[j] = _mm_load_ps (observe[j]);
            adv[j] = _mm_load_ps (advance[j]);
        }
    }
};

// Copies lane k to all four lanes, so that one input or state can weigh a whole row.
template <int k>
inline __m128 lane (__m128 v) noexcept
{
    return _mm_shuffle_ps (v, v, _MM_SHUFFLE (k, k, k, k));
}

/** One group of four: its outputs, and the state four samples on. The
    outputs get +0 added last: an output that is zero then has one sign
    whatever the group's later inputs were (a zero weight times a negative
    input is -0), so a group finished by a later call matches one run whole. */
template <int Order>
inline __m128 groupStep (const GroupRows<Order>& r, __m128 u, __m128& s) noexcept
{
    // Each input is spread over a register and multiplied with its row, so lane k of the sums
    // belongs to output k, or to state k for the feed rows.
    const __m128 u0 = lane<0> (u), u1 = lane<1> (u), u2 = lane<2> (u), u3 = lane<3> (u);
    // The inputs' part does not wait for the state.
    __m128 y = _mm_add_ps (_mm_add_ps (_mm_mul_ps (r.imp0, u0), _mm_mul_ps (r.imp1, u1)), _mm_add_ps (_mm_mul_ps (r.imp2, u2), _mm_mul_ps (r.imp3, u3)));
    // Terms are added as (0 + 1) + (2 + 3). Float addition depends on its grouping, so
    // runPairAvx() has to keep exactly this one to give the same bits.
    const __m128 next = _mm_add_ps (_mm_add_ps (_mm_mul_ps (r.fd0, u0), _mm_mul_ps (r.fd1, u1)), _mm_add_ps (_mm_mul_ps (r.fd2, u2), _mm_mul_ps (r.fd3, u3)));
    // Both the outputs and the new state must be worked out from the old state, so it is held here
    // until s is replaced.
    const __m128 sv = s;
    __m128 fromState = _mm_mul_ps (r.obs[0], lane<0> (sv));
    __m128 stateOn = _mm_mul_ps (r.adv[0], lane<0> (sv));
    if constexpr (Order >= 2)
    {
        fromState = _mm_add_ps (fromState, _mm_mul_ps (r.obs[1], lane<1> (sv)));
        stateOn = _mm_add_ps (stateOn, _mm_mul_ps (r.adv[1], lane<1> (sv)));
    }
    if constexpr (Order >= 3)
    {
        // States 2 and 3 are summed apart and then added, which keeps the chain of dependent
        // additions short.
        __m128 more = _mm_mul_ps (r.obs[2], lane<2> (sv));
        __m128 moreOn = _mm_mul_ps (r.adv[2], lane<2> (sv));
        if constexpr (Order >= 4)
        {
            more = _mm_add_ps (more, _mm_mul_ps (r.obs[3], lane<3> (sv)));
            moreOn = _mm_add_ps (moreOn, _mm_mul_ps (r.adv[3], lane<3> (sv)));
        }
        fromState = _mm_add_ps (fromState, more);
        stateOn = _mm_add_ps (stateOn, moreOn);
    }
    // Replaces the caller's state with that of the next group's start: the inputs' share plus the
    // old state's share.
    s = _mm_add_ps (next, stateOn);
    return _mm_add_ps (_mm_add_ps (y, fromState), _mm_setzero_ps());
}
} // namespace
#endif

#if MARIVOLUTE_AVX2_LOOPS && MARIVOLUTE_BLOCK_FILTER_SSE
namespace
{
/** A row of four lanes in both halves. */
MARIVOLUTE_AVX2_TARGET inline __m256 pairRow (const float* row) noexcept
{
    // An aligned load again, so the row needs its 16-byte boundary; both channels run the same
    // design and therefore the same weights.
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
    // Nothing is read or written when there is no whole group.
    if (n < 4)
        return 0;

    // The first argument becomes the upper half, so channel 1 sits in lanes 4 to 7 and channel 0
    // in lanes 0 to 3. The input load and the stores below keep that layout.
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
        // Sums and their grouping repeat groupStep() step for step; a change to one has to be made
        // in the other, or a channel would sound different bits alone and in a pair.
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
        // The old state is no longer needed for the outputs here, so the next line may overwrite
        // it.
        y = _mm256_add_ps (_mm256_add_ps (y, fromState), _mm256_setzero_ps());
        s = _mm256_add_ps (next, stateOn);
        _mm_storeu_ps (xa + i, _mm256_castps256_ps128 (y));
        _mm_storeu_ps (xb + i, _mm256_extractf128_ps (y, 1));
    }
    alignas (32) float lanes[8];
    _mm256_store_ps (lanes, s);
    // Just Order values are stored for each channel, as the state arrays need not be longer.
    // Channel 1 starts at lane 4.
    for (int j = 0; j < Order; ++j)
    {
        state[0][j] = lanes[j];
        state[1][j] = lanes[4 + j];
    }
    return i;
}
} // namespace
#endif

#if MARIVOLUTE_BLOCK_FILTER_EIGHT
namespace
{
// Tests the 512-bit base set alone. The AVX2 and FMA that the pair code also uses are covered
// earlier, because setDesign() picks groups of eight only if widestGroup() found both.
bool hasAvx512Pairs() noexcept
{
    static const bool has = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx512f") != 0;
    }();
    return has;
}

/** Groups of eight: one channel in a 256-bit register, or two in the
    halves of a 512-bit one. Both widths take, lane by lane, the same fused
    operations in the same order (lane k of a group is output k), so a
    channel gets the same bits alone, beside another, or finished from a
    carried group. The inputs' part runs in two sums that do not wait for
    each other or for the state; the state's own chain is one permute and
    Order multiply-adds a group. */
struct Eight
{
    // An aligned load, so rows of eight must start on a 32-byte boundary.
    MARIVOLUTE_EIGHT_INLINE static __m256 load (const float* row) noexcept { return _mm256_load_ps (row); }
    // This permute can take any of the eight lanes across the whole register; the shuffle used for
    // groups of four stays inside each 128-bit half and could not.
    MARIVOLUTE_EIGHT_INLINE static __m256 spread (__m256 v, int k) noexcept { return _mm256_permutevar8x32_ps (v, _mm256_set1_epi32 (k)); }
    MARIVOLUTE_EIGHT_INLINE static __m256 mul (__m256 a, __m256 b) noexcept { return _mm256_mul_ps (a, b); }
    MARIVOLUTE_EIGHT_INLINE static __m256 add (__m256 a, __m256 b) noexcept { return _mm256_add_ps (a, b); }
    // The product and the sum are rounded once, together. This is why groups of eight and groups
    // of four do not give the same bits.
    MARIVOLUTE_EIGHT_INLINE static __m256 fma (__m256 a, __m256 b, __m256 c) noexcept { return _mm256_fmadd_ps (a, b, c); }
    MARIVOLUTE_EIGHT_INLINE static __m256 zero() noexcept { return _mm256_setzero_ps(); }
};

struct EightPair
{
    MARIVOLUTE_EIGHT_PAIR_INLINE static __m512 load (const float* row) noexcept
    {
        // Masked forms throughout: the plain casts and permutes leave lanes undefined, which GCC's checks flag.
        const __m512 half = _mm512_maskz_loadu_ps (0xff, row);
        // The selector takes quarters 0 and 1 twice, so the eight weights stand in both halves,
        // one copy for each channel.
        return _mm512_maskz_shuffle_f32x4 (0xffff, half, half, 0x44);
    }
    MARIVOLUTE_EIGHT_PAIR_INLINE static __m512 spread (__m512 v, int k) noexcept
    {
        // The lower eight lanes take lane k and the upper eight lane k + 8, so neither channel
        // sees the other's values.
        return _mm512_maskz_permutexvar_ps (0xffff, _mm512_setr_epi32 (k, k, k, k, k, k, k, k, k + 8, k + 8, k + 8, k + 8, k + 8, k + 8, k + 8, k + 8), v);
    }
    MARIVOLUTE_EIGHT_PAIR_INLINE static __m512 mul (__m512 a, __m512 b) noexcept { return _mm512_mul_ps (a, b); }
    MARIVOLUTE_EIGHT_PAIR_INLINE static __m512 add (__m512 a, __m512 b) noexcept { return _mm512_add_ps (a, b); }
    MARIVOLUTE_EIGHT_PAIR_INLINE static __m512 fma (__m512 a, __m512 b, __m512 c) noexcept { return _mm512_fmadd_ps (a, b, c); }
    MARIVOLUTE_EIGHT_PAIR_INLINE static __m512 zero() noexcept { return _mm512_setzero_ps(); }
};

template <int Order>
struct EightRows
{
    // imp and fd have one row for each input of the group, obs and adv one for each state.
    __m256 imp[8], fd[8], obs[(size_t) Order], adv[(size_t) Order];
};
template <int Order>
struct EightPairRows
{
    // The same rows, each holding its eight weights twice.
    __m512 imp[8], fd[8], obs[(size_t) Order], adv[(size_t) Order];
};

/* One group of eight: its outputs, and the state eight samples on (the
   outputs get +0 added last, as the groups of four do); and a design's rows
   in registers. Written once for both widths; each width's copy carries its
   own target so that every operation inlines. */
#define MARIVOLUTE_EIGHT_FORMS(W, V, INLINE, ROWS, Rows)                                                                                              \
    template <int Order>                                                                                                                  \
    INLINE V eightStep (const Rows<Order>& r, V u, V& s) noexcept                                                                 \
    {                                                                                                                                     \
        const V u0 = W::spread (u, 0), u1 = W::spread (u, 1);                                                                             \
        V y = W::mul (r.imp[0], u0), y2 = W::mul (r.imp[1], u1);                                                                          \
        V next = W::mul (r.fd[0], u0), next2 = W::mul (r.fd[1], u1);                                                                      \
        for (int m = 2; m < 8; m += 2)                                                                                                    \
        {                                                                                                                                 \
            const V a = W::spread (u, m), b = W::spread (u, m + 1);                                                                       \
            y = W::fma (r.imp[m], a, y);                                                                                                  \
            next = W::fma (r.fd[m], a, next);                                                                                             \
            y2 = W::fma (r.imp[m + 1], b, y2);                                                                                            \
            next2 = W::fma (r.fd[m + 1], b, next2);                                                                                       \
        }                                                                                                                                 \
        y = W::add (y, y2);                                                                                                               \
        next = W::add (next, next2);                                                                                                      \
        V lanes[(size_t) Order];                                                                                                          \
        for (int j = 0; j < Order; ++j)                                                                                                   \
            lanes[j] = W::spread (s, j);                                                                                                  \
        for (int j = 0; j < Order; ++j)                                                                                                   \
        {                                                                                                                                 \
            y = W::fma (r.obs[j], lanes[j], y);                                                                                           \
            next = W::fma (r.adv[j], lanes[j], next);                                                                                     \
        }                                                                                                                                 \
        s = next;                                                                                                                         \
        return W::add (y, W::zero());                                                                                                     \
    }                                                                                                                                     \
    template <int Order>                                                                                                                  \
    INLINE Rows<Order> ROWS (const float (&observe)[BlockFilter::maxOrder][8], const float (&impulse)[8][8],                 \
                                          const float (&advance)[BlockFilter::maxOrder][8], const float (&feed)[8][8]) noexcept           \
    {                                                                                                                                     \
        Rows<Order> r;                                                                                                                    \
        for (int m = 0; m < 8; ++m)                                                                                                       \
        {                                                                                                                                 \
            r.imp[m] = W::load (impulse[m]);                                                                                              \
            r.fd[m] = W::load (feed[m]);                                                                                                  \
        }                                                                                                                                 \
        for (int j = 0; j < Order; ++j)                                                                                                   \
        {                                                                                                                                 \
            r.obs[j] = W::load (observe[j]);                                                                                              \
            r.adv[j] = W::load (advance[j]);                                                                                              \
        }                                                                                                                                 \
        return r;                                                                                                                         \
    }

// eightStep() can share one name because its row types differ. The row makers take identical
// arguments for both widths, so they need separate names. In the step, inputs 0, 2, 4, 6 and
// inputs 1, 3, 5, 7 form two separate sums, which are joined before the states are added one by
// one.
MARIVOLUTE_EIGHT_FORMS (Eight, __m256, MARIVOLUTE_EIGHT_INLINE, eightRows, EightRows)
MARIVOLUTE_EIGHT_FORMS (EightPair, __m512, MARIVOLUTE_EIGHT_PAIR_INLINE, eightPairRows, EightPairRows)
#undef MARIVOLUTE_EIGHT_FORMS

template <int Order>
MARIVOLUTE_EIGHT_TARGET inline __m256 stateLanes8 (const float* s) noexcept
{
    // Arguments go in lane order, state 0 first. The upper four lanes have no state to hold and
    // stay zero.
    return _mm256_setr_ps (s[0], Order > 1 ? s[1] : 0.0f, Order > 2 ? s[2] : 0.0f, Order > 3 ? s[3] : 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

// Runs whole groups of eight and returns how many samples that covered, always a multiple of
// eight: 20 samples give 16, and the caller deals with the other 4. The state in memory is updated
// once, after the last group.
template <int Order, int Channels>
MARIVOLUTE_EIGHT_TARGET int runEight (float* const* x, float* const* state, int n, const float (&observe)[BlockFilter::maxOrder][8],
                                      const float (&impulse)[8][8], const float (&advance)[BlockFilter::maxOrder][8], const float (&feed)[8][8]) noexcept
{
    const auto rows = eightRows<Order> (observe, impulse, advance, feed);
    __m256 s[(size_t) Channels];
    for (int c = 0; c < Channels; ++c)
        s[c] = stateLanes8<Order> (state[c]);
    int i = 0;
    // The channels take turns group by group, so the processor can work on one while the other
    // waits for its state.
    for (; i + 8 <= n; i += 8)
        for (int c = 0; c < Channels; ++c)
            _mm256_storeu_ps (x[c] + i, eightStep<Order> (rows, _mm256_loadu_ps (x[c] + i), s[c]));
    for (int c = 0; c < Channels; ++c)
    {
        alignas (32) float lanes[8];
        _mm256_store_ps (lanes, s[c]);
        for (int j = 0; j < Order; ++j)
            state[c][j] = lanes[j];
    }
    return i;
}

// Does the work of runEight() for two channels with one step per group. It must be called only
// where hasAvx512Pairs() is true.
template <int Order>
MARIVOLUTE_EIGHT_PAIR_TARGET int runEightPair (float* const* x, float* const* state, int n, const float (&observe)[BlockFilter::maxOrder][8],
                                               const float (&impulse)[8][8], const float (&advance)[BlockFilter::maxOrder][8], const float (&feed)[8][8]) noexcept
{
    const auto rows = eightPairRows<Order> (observe, impulse, advance, feed);
    const float* sa = state[0];
    const float* sb = state[1];
    // Lanes 0 to 7 belong to channel 0 and lanes 8 to 15 to channel 1, each with zeros past the
    // order.
    __m512 s = _mm512_setr_ps (sa[0], Order > 1 ? sa[1] : 0.0f, Order > 2 ? sa[2] : 0.0f, Order > 3 ? sa[3] : 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                               sb[0], Order > 1 ? sb[1] : 0.0f, Order > 2 ? sb[2] : 0.0f, Order > 3 ? sb[3] : 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    float* const xa = x[0];
    float* const xb = x[1];
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        // Plain 256-bit loads and stores: the engine has just written these
        // samples, and a masked load would not take them from the store buffer.
        const __m512 u = _mm512_castpd_ps (_mm512_insertf64x4 (_mm512_zextpd256_pd512 (_mm256_castps_pd (_mm256_loadu_ps (xa + i))),
                                                               _mm256_castps_pd (_mm256_loadu_ps (xb + i)), 1));
        // One call advances both channels; s is replaced by the state at the start of the next
        // group.
        const __m512 y = eightStep<Order> (rows, u, s);
        _mm256_storeu_ps (xa + i, _mm512_castps512_ps256 (y));
        _mm256_storeu_ps (xb + i, _mm256_castpd_ps (_mm512_maskz_extractf64x4_pd (0xf, _mm512_castps_pd (y), 1)));
    }
    alignas (64) float lanes[16];
    _mm512_store_ps (lanes, s);
    for (int j = 0; j < Order; ++j)
    {
        state[0][j] = lanes[j];
        // Channel 1's state begins at lane 8.
        state[1][j] = lanes[8 + j];
    }
    return i;
}

// Runs a single group from s and u without changing either, and writes eight outputs to y and
// Order states to sOn. It goes through the same eightStep() as the long loop, so a group put
// together from several calls gets the same bits.
template <int Order>
MARIVOLUTE_EIGHT_TARGET void oneEight (const float* s, const float* u, float* y, float* sOn, const float (&observe)[BlockFilter::maxOrder][8],
                                       const float (&impulse)[8][8], const float (&advance)[BlockFilter::maxOrder][8], const float (&feed)[8][8]) noexcept
{
    const auto rows = eightRows<Order> (observe, impulse, advance, feed);
    __m256 sv = stateLanes8<Order> (s);
    _mm256_storeu_ps (y, eightStep<Order> (rows, _mm256_loadu_ps (u), sv));
    alignas (32) float lanes[8];
    _mm256_store_ps (lanes, sv);
    for (int j = 0; j < Order; ++j)
        sOn[j] = lanes[j];
}
} // namespace
#endif

// Picks the widest code for whole groups of eight and returns the samples done, 0 when fewer than
// eight are left.
template <int Order, int Channels>
int BlockFilter::runGroups8 (float* const* x, float* const* state, int n) const noexcept
{
#if MARIVOLUTE_BLOCK_FILTER_EIGHT
    if (n < 8)
        return 0;
    // The 512-bit form holds exactly two channels; a single channel stays with the 256-bit loop,
    // which gives the same bits.
    if constexpr (Channels == 2)
        if (hasAvx512Pairs())
            return runEightPair<Order> (x, state, n, observe8, impulse8, advance8, feed8);
    return runEight<Order, Channels> (x, state, n, observe8, impulse8, advance8, feed8);
#else
    (void) x;
    (void) state;
    (void) n;
    // In such a build widestGroup() is 4, so setDesign() does not choose groups of eight.
    return 0;
#endif
}

// The counterpart of runGroups8() for groups of four. It advances x and the state over the whole
// groups and returns the samples done; 11 samples give 8.
template <int Order, int Channels>
int BlockFilter::runGroups (float* const* x, float* const* state, int n) const noexcept
{
    if (n < 4)
        return 0;
#if MARIVOLUTE_AVX2_LOOPS && MARIVOLUTE_BLOCK_FILTER_SSE
    // Two channels go through one 256-bit register where the processor allows it. A single
    // channel, or an older processor, uses the loop below with equal results.
    if constexpr (Channels == 2)
        if (coresupport::hasAvx2Loops())
            return runPairAvx<Order> (x, state, n, observe, impulse, advance, feed);
#endif
#if MARIVOLUTE_BLOCK_FILTER_SSE
    const GroupRows<Order> rows (observe, impulse, advance, feed);
    __m128 s[(size_t) Channels];
    for (int c = 0; c < Channels; ++c)
        s[c] = stateLanes<Order> (state[c]);
    int i = 0;
    // Loads and stores of audio are unaligned, since a call may begin at any sample.
    for (; i + 4 <= n; i += 4)
        for (int c = 0; c < Channels; ++c)
            _mm_storeu_ps (x[c] + i, groupStep<Order> (rows, _mm_loadu_ps (x[c] + i), s[c]));
    for (int c = 0; c < Channels; ++c)
    {
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, s[c]);
        for (int j = 0; j < Order; ++j)
            state[c][j] = lanes[j];
    }
    return i;
#else
    // Without four-wide registers every sample runs alone, which no cutting into calls can change.
    (void) x;
    (void) state;
    return 0;
#endif
}

// Steps the filter one sample at a time, overwriting x with the output. Its rounding differs from
// the group forms, so runOrder() turns to it where no group can be kept, and finishGroup() uses it
// for the state inside an open group.
template <int Order>
void BlockFilter::runSingles (float* x, float* state, int n) const noexcept
{
    float s[(size_t) Order];
    for (int j = 0; j < Order; ++j)
        s[j] = state[j];
    for (int k = 0; k < n; ++k)
    {
        const float u = x[k];
        // The output uses the state from before this sample; the state moves on afterwards.
        float y = stepD * u;
        for (int j = 0; j < Order; ++j)
            y += stepC[j] * s[j];
        // The new state is built apart, because every row still needs all the old values. With A =
        // 0.5, B = 1, a state of 2 and an input of 1 the next state is 2.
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
        x[k] = y;
    }
    for (int j = 0; j < Order; ++j)
        state[j] = s[j];
}

// Evaluates one group of the chosen size from a given start state, leaving the inputs and that
// state unchanged. finishGroup() calls it each time an open group gains samples.
template <int Order, int Group>
void BlockFilter::group (const float* s, const float* u, float* y, float* sOn) const noexcept
{
#if MARIVOLUTE_BLOCK_FILTER_EIGHT
    if constexpr (Group == 8)
    {
        oneEight<Order> (s, u, y, sOn, observe8, impulse8, advance8, feed8);
        return;
    }
#endif
#if MARIVOLUTE_BLOCK_FILTER_SSE
    if constexpr (Group == 4)
    {
        // The rows are loaded anew for each call, which is acceptable for the single group at the
        // edge of a block.
        const GroupRows<Order> rows (observe, impulse, advance, feed);
        __m128 sv = stateLanes<Order> (s);
        _mm_storeu_ps (y, groupStep<Order> (rows, _mm_loadu_ps (u), sv));
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, sv);
        for (int j = 0; j < Order; ++j)
            sOn[j] = lanes[j];
        return;
    }
#endif
    (void) s;
    (void) u;
    (void) y;
    (void) sOn;
}

template <int Order, int Group>
void BlockFilter::openGroup (float* x, float* state, Carry& carry, int n) const noexcept
{
    // n (1 to Group - 1) samples start a group: a group that holds none yet, from
    // the state as it stands, finished as far as they go. Their outputs are
    // the group's first (the inputs still to come weigh nothing on them).
    for (int j = 0; j < Order; ++j)
        carry.start[j] = carry.left[j] = state[j];
    // With left equal to the state and open set, the check in finishGroup() passes, and all n
    // samples are taken as the first of the group.
    carry.filled = 0;
    carry.open = true;
    finishGroup<Order, Group> (x, state, carry, n);
}

// Adds samples to an open group by working the whole group out again from its start state, with
// the inputs gathered so far and zeros for those to come. Later inputs weigh nothing on earlier
// outputs, so the outputs handed back have the bits of a group run in one go. The price is one
// full group per call, however few samples it brings.
template <int Order, int Group>
void BlockFilter::finishGroup (float* x, float* state, Carry& carry, int n) const noexcept
{
    // n samples, no more than the group lacks. Another form may have
    // changed the state since (a reset, a snap to zero, a ramp): the group
    // is then finished one sample at a time.
    bool same = carry.open;
    // Compares bits, not values: +0 and -0 count as different, and a NaN that was left untouched
    // counts as the same.
    for (int j = 0; j < Order && same; ++j)
        same = std::memcmp (&state[j], &carry.left[j], sizeof (float)) == 0;
    if (! same)
    {
        // The group can no longer be finished as planned, so the samples run singly. The carry
        // still moves on, which keeps later groups at the same sample positions.
        runSingles<Order> (x, state, n);
        carry.skip (n);
        return;
    }
    // With groups of eight, 5 samples held and 2 new ones, from is 5 and to is 7. Inputs 0 to 4
    // are kept, 5 and 6 come from x, and 7 is zero.
    const int from = carry.filled & (Group - 1), to = from + n;
    for (int k = 0; k < Group; ++k)
        carry.inputs[k] = k < from ? carry.inputs[k] : k < to ? x[k - from] : 0.0f;
    float y[(size_t) Group], sOn[(size_t) Order];
    group<Order, Group> (carry.start, carry.inputs, y, sOn);
    // Outputs before from were delivered by earlier calls, so just the new ones are copied out.
    for (int k = 0; k < n; ++k)
        x[k] = y[from + k];
    // A full group takes its end state from the group form, exactly as an uncut run would, and the
    // carry starts afresh.
    if (to == Group)
    {
        for (int j = 0; j < Order; ++j)
            state[j] = sOn[j];
        carry.reset();
        return;
    }
    // Inside a group the state is stepped singly from the group's start, so that reset, snapping
    // or another form finds a true state for this sample. It is for them alone: the group itself
    // goes on from carry.start.
    float s[(size_t) Order];
    std::copy (carry.start, carry.start + Order, s);
    // runSingles() overwrites its buffer with outputs, so it gets a copy; the carried inputs are
    // needed again by the next call.
    float in[(size_t) Group];
    std::copy (carry.inputs, carry.inputs + Group, in);
    runSingles<Order> (in, s, to);
    // left remembers what was handed out, so that the next call can tell whether someone has
    // changed the state.
    for (int j = 0; j < Order; ++j)
        state[j] = carry.left[j] = s[j];
    carry.filled = to;
}

// Splits a call into the end of an open group, whole groups, and the start of a new one. With
// groups of four, 3 samples already held and 10 given, 1 finishes the old group, 8 run as two
// whole groups and 1 opens the next.
template <int Order, int Channels, int Group>
void BlockFilter::runOrder (float* const* x, float* const* state, Carry* const* carry, int n) const noexcept
{
#if MARIVOLUTE_BLOCK_FILTER_SSE
    int i = 0;
    // The first carry speaks for all channels; the two-channel run() makes sure that they stand at
    // the same place.
    if (const int filled = carry[0]->filled & (Group - 1); filled > 0)
    {
        // A short call may not reach the end of the group, in which case it stays open and the
        // function returns below.
        i = std::min (n, Group - filled);
        for (int c = 0; c < Channels; ++c)
            finishGroup<Order, Group> (x[c], state[c], *carry[c], i);
    }
    if (i == n)
        return;
    float* at[(size_t) Channels];
    for (int c = 0; c < Channels; ++c)
        at[c] = x[c] + i;
    // The channels move past the same number of samples, so one count serves for all.
    const int done = Group == 8 ? runGroups8<Order, Channels> (at, state, n - i) : runGroups<Order, Channels> (at, state, n - i);
    // What remains is shorter than a group, from 1 to Group - 1 samples, as openGroup() requires.
    if (const int rest = n - i - done; rest > 0)
        for (int c = 0; c < Channels; ++c)
            openGroup<Order, Group> (at[c] + done, state[c], *carry[c], rest);
#else
    for (int c = 0; c < Channels; ++c)
    {
        // There are no groups to keep here; the carry is moved on just so that its count agrees
        // with the samples run.
        runSingles<Order> (x[c], state[c], n);
        carry[c]->skip (n);
    }
#endif
}
