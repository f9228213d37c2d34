#include "InputStage.h"
#include "FiniteCheck.h"

#include <cmath>
#include <type_traits>
#include <utility>

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
 #define MARIVOLUTE_INPUT_PAIR 1
#endif

namespace
{
/** While the host plays with a position the high-pass runs in double (see
    BiquadBank::precise) and only a silent input's tail is snapped; running
    free it runs in float. Either snaps only where a control step ends, so
    where the host's calls end changes nothing. */
constexpr float preciseSnapBelow = 1.0e-20f;
constexpr float floatSnapBelow = 1.0e-8f;
} // namespace

void InputStage::prepare (double sampleRate, BiquadCoefficients::Ptr highPass, int numChannels)
{
    inputHighPass.prepare (sampleRate, highPass, numChannels, false);
    auto& bank = inputHighPass.steadyBank();
    bank.setPrecise (bank.precise, bank.precise ? preciseSnapBelow : floatSnapBelow);
}

void InputStage::setFollowingTimeline (bool following) noexcept
{
    auto& bank = inputHighPass.steadyBank();
    if (following != bank.precise)
        bank.setPrecise (following, following ? preciseSnapBelow : floatSnapBelow);
}

bool InputStage::process (const juce::dsp::AudioBlock<float>& block, DryDelayLine& bypass, const DryTap& tap,
                          PreEmphasis::Lookahead* lookahead, bool endsStep) noexcept
{
    // A non-finite sample would stay in every filter and delay line it
    // reaches; it is played as silence instead.
    scrub (block);
    bypass.process (block, tap);
    if (lookahead != nullptr && highPassWithLookahead (block, *lookahead, endsStep))
        return true;
    inputHighPass.process (block, endsStep);
    return false;
}

namespace
{
/** One or two channels through the high-pass, each output's square summed
    in double in sample order, and optionally through the pre-emphasis
    filter ahead. Two channels run side by side so the recursions overlap. */
template <int Channels, bool Filter, typename State>
void highPassRun (float* const* x, int n, const BiquadTaps& hp, std::array<State, 2>* hpState, double* sums,
                  const BiquadTaps& pe, std::array<float, 2>* peState, float* const* filtered, bool snapAfter) noexcept
{
    State h1[Channels], h2[Channels];
    float p1[Channels], p2[Channels];
    double sum[Channels];
    for (int c = 0; c < Channels; ++c)
    {
        h1[c] = hpState[c][0];
        h2[c] = hpState[c][1];
        sum[c] = 0.0;
        if constexpr (Filter)
        {
            p1[c] = peState[c][0];
            p2[c] = peState[c][1];
        }
    }
    for (int i = 0; i < n; ++i)
    {
        for (int c = 0; c < Channels; ++c)
        {
            float y;
            if constexpr (std::is_same_v<State, double>)
                y = preciseBiquadStep (hp, x[c][i], h1[c], h2[c]);
            else
                y = hp.direct (x[c][i], h1[c], h2[c]);
            x[c][i] = y;
            sum[c] += (double) y * y;
            if constexpr (Filter)
                filtered[c][i] = pe.direct (y, p1[c], p2[c]);
        }
    }
    for (int c = 0; c < Channels; ++c)
    {
        if constexpr (std::is_same_v<State, double>)
        {
            if (snapAfter)
            {
                snapPrecise (h1[c], preciseSnapBelow);
                snapPrecise (h2[c], preciseSnapBelow);
            }
        }
        else if (snapAfter)
        {
            BiquadTaps::snap (h1[c], floatSnapBelow);
            BiquadTaps::snap (h2[c], floatSnapBelow);
        }
        hpState[c] = { h1[c], h2[c] };
        sums[c] = sum[c];
        if constexpr (Filter)
            peState[c] = { p1[c], p2[c] }; // snapped when taken
    }
}

#if MARIVOLUTE_INPUT_PAIR
/** A biquad's taps, each in every lane. */
struct PairTaps
{
    __m128 b0, b1, b2, a1, a2;

    explicit PairTaps (const BiquadTaps& t) noexcept
        : b0 (_mm_set1_ps (t.b0)), b1 (_mm_set1_ps (t.b1)), b2 (_mm_set1_ps (t.b2)),
          a1 (_mm_set1_ps (t.a1)), a2 (_mm_set1_ps (t.a2)) {}

    /** BiquadTaps::direct in each lane: the same operations in the same
        order, so each lane's bits are those of its channel run alone. */
    __m128 direct (__m128 in, __m128& s1, __m128& s2) const noexcept
    {
        const __m128 out = _mm_add_ps (_mm_mul_ps (in, b0), s1);
        s1 = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (in, b1), _mm_mul_ps (out, a1)), s2);
        s2 = _mm_sub_ps (_mm_mul_ps (in, b2), _mm_mul_ps (out, a2));
        return out;
    }
};

/** The high-pass of two channels in lanes 0 and 1, as State (float running
    free, double following the timeline), lane by lane the same operations
    as the one-channel run. */
template <typename State>
struct PairHighPass;

template <>
struct PairHighPass<float>
{
    PairTaps taps;
    __m128 s1, s2;

    PairHighPass (const BiquadTaps& t, const std::array<float, 2>* state) noexcept
        : taps (t), s1 (_mm_setr_ps (state[0][0], state[1][0], 0.0f, 0.0f)), s2 (_mm_setr_ps (state[0][1], state[1][1], 0.0f, 0.0f)) {}

    __m128 step (__m128 in) noexcept { return taps.direct (in, s1, s2); }

    void store (std::array<float, 2>* state, bool snapAfter) const noexcept
    {
        float v[2][4];
        _mm_storeu_ps (v[0], s1);
        _mm_storeu_ps (v[1], s2);
        for (int c = 0; c < 2; ++c)
        {
            if (snapAfter)
            {
                BiquadTaps::snap (v[0][c], floatSnapBelow);
                BiquadTaps::snap (v[1][c], floatSnapBelow);
            }
            state[c] = { v[0][c], v[1][c] };
        }
    }
};

template <>
struct PairHighPass<double>
{
    __m128d b0, b1, b2, a1, a2, s1, s2;

    PairHighPass (const BiquadTaps& t, const std::array<double, 2>* state) noexcept
        : b0 (_mm_set1_pd (t.b0)), b1 (_mm_set1_pd (t.b1)), b2 (_mm_set1_pd (t.b2)), a1 (_mm_set1_pd (t.a1)), a2 (_mm_set1_pd (t.a2)),
          s1 (_mm_setr_pd (state[0][0], state[1][0])), s2 (_mm_setr_pd (state[0][1], state[1][1])) {}

    /** preciseBiquadStep in each lane. */
    __m128 step (__m128 in) noexcept
    {
        const __m128d x = _mm_cvtps_pd (in);
        const __m128d out = _mm_add_pd (_mm_mul_pd (x, b0), s1);
        s1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (x, b1), _mm_mul_pd (out, a1)), s2);
        s2 = _mm_sub_pd (_mm_mul_pd (x, b2), _mm_mul_pd (out, a2));
        return _mm_cvtpd_ps (out);
    }

    void store (std::array<double, 2>* state, bool snapAfter) const noexcept
    {
        double v[2][2];
        _mm_storeu_pd (v[0], s1);
        _mm_storeu_pd (v[1], s2);
        for (int c = 0; c < 2; ++c)
        {
            if (snapAfter)
            {
                snapPrecise (v[0][c], preciseSnapBelow);
                snapPrecise (v[1][c], preciseSnapBelow);
            }
            state[c] = { v[0][c], v[1][c] };
        }
    }
};

/** Two channels with the channels in the two low lanes of one register.
    The recursion's latency was already shared by the two channels; what
    this saves is half of the instructions that filled the waits (the two
    filters, the sums of squares), which were as many as the recursion had
    cycles. The upper lanes carry copies of the input and are never read. */
template <bool Filter, typename State>
void highPassPair (float* const* x, int n, const BiquadTaps& hpTaps, std::array<State, 2>* hpState, double* sums,
                   const BiquadTaps& peTaps, std::array<float, 2>* peState, float* const* filtered, bool snapAfter) noexcept
{
    PairHighPass<State> hp (hpTaps, hpState);
    const PairTaps pe (peTaps);
    __m128 p1 = _mm_setzero_ps(), p2 = _mm_setzero_ps();
    if constexpr (Filter)
    {
        p1 = _mm_setr_ps (peState[0][0], peState[1][0], 0.0f, 0.0f);
        p2 = _mm_setr_ps (peState[0][1], peState[1][1], 0.0f, 0.0f);
    }
    __m128d sum = _mm_setzero_pd();
    float* const x0 = x[0];
    float* const x1 = x[1];

    // One sample of both channels (lanes 0 and 1): high-passed, squared
    // into the sums, and filtered ahead into *f.
    const auto step = [&] (__m128 in, __m128* f) noexcept
    {
        const __m128 y = hp.step (in);
        const __m128d d = _mm_cvtps_pd (y);
        sum = _mm_add_pd (sum, _mm_mul_pd (d, d));
        if constexpr (Filter)
            *f = pe.direct (y, p1, p2);
        return y;
    };

    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128 a = _mm_loadu_ps (x0 + i), b = _mm_loadu_ps (x1 + i);
        const __m128 lo = _mm_unpacklo_ps (a, b); // a0 b0 a1 b1
        const __m128 hi = _mm_unpackhi_ps (a, b); // a2 b2 a3 b3
        __m128 f0 {}, f1 {}, f2 {}, f3 {};
        const __m128 y0 = step (lo, &f0);
        const __m128 y1 = step (_mm_movehl_ps (lo, lo), &f1);
        const __m128 y2 = step (hi, &f2);
        const __m128 y3 = step (_mm_movehl_ps (hi, hi), &f3);
        const __m128 y01 = _mm_movelh_ps (y0, y1), y23 = _mm_movelh_ps (y2, y3);
        _mm_storeu_ps (x0 + i, _mm_shuffle_ps (y01, y23, _MM_SHUFFLE (2, 0, 2, 0)));
        _mm_storeu_ps (x1 + i, _mm_shuffle_ps (y01, y23, _MM_SHUFFLE (3, 1, 3, 1)));
        if constexpr (Filter)
        {
            const __m128 g01 = _mm_movelh_ps (f0, f1), g23 = _mm_movelh_ps (f2, f3);
            _mm_storeu_ps (filtered[0] + i, _mm_shuffle_ps (g01, g23, _MM_SHUFFLE (2, 0, 2, 0)));
            _mm_storeu_ps (filtered[1] + i, _mm_shuffle_ps (g01, g23, _MM_SHUFFLE (3, 1, 3, 1)));
        }
    }
    for (; i < n; ++i)
    {
        __m128 f {};
        const __m128 y = step (_mm_setr_ps (x0[i], x1[i], 0.0f, 0.0f), &f);
        x0[i] = _mm_cvtss_f32 (y);
        x1[i] = _mm_cvtss_f32 (_mm_shuffle_ps (y, y, _MM_SHUFFLE (1, 1, 1, 1)));
        if constexpr (Filter)
        {
            filtered[0][i] = _mm_cvtss_f32 (f);
            filtered[1][i] = _mm_cvtss_f32 (_mm_shuffle_ps (f, f, _MM_SHUFFLE (1, 1, 1, 1)));
        }
    }

    hp.store (hpState, snapAfter);
    double laneSums[2];
    _mm_storeu_pd (laneSums, sum);
    float pv[2][4];
    _mm_storeu_ps (pv[0], p1);
    _mm_storeu_ps (pv[1], p2);
    for (int c = 0; c < 2; ++c)
    {
        sums[c] = laneSums[c];
        if constexpr (Filter)
            peState[c] = { pv[0][c], pv[1][c] }; // snapped when taken
    }
}
#endif

template <int Channels, typename State>
void highPassRun (float* const* x, int n, const BiquadTaps& hp, std::array<State, 2>* hpState, double* sums,
                  const PreEmphasis::Lookahead& ahead, int firstChannel, bool snapAfter) noexcept
{
#if MARIVOLUTE_INPUT_PAIR
    if constexpr (Channels == 2)
    {
        if (ahead.filtered != nullptr)
            highPassPair<true> (x, n, hp, hpState, sums, ahead.taps, ahead.state + firstChannel, ahead.filtered + firstChannel, snapAfter);
        else
            highPassPair<false> (x, n, hp, hpState, sums, ahead.taps, nullptr, nullptr, snapAfter);
        return;
    }
#endif
    if (ahead.filtered != nullptr)
        highPassRun<Channels, true> (x, n, hp, hpState, sums, ahead.taps, ahead.state + firstChannel, ahead.filtered + firstChannel, snapAfter);
    else
        highPassRun<Channels, false> (x, n, hp, hpState, sums, ahead.taps, nullptr, nullptr, snapAfter);
}
} // namespace

bool InputStage::highPassWithLookahead (const juce::dsp::AudioBlock<float>& block, PreEmphasis::Lookahead& ahead, bool endsStep) noexcept
{
    auto& bank = inputHighPass.steadyBank();
    BiquadTaps hp;
    const int numChannels = (int) block.getNumChannels();
    const int n = (int) block.getNumSamples();
    if (inputHighPass.isRamping() || ! bank.taps (hp))
        return false;
    if (bank.precise ? (int) bank.preciseState.size() < numChannels : (hp.shortChain || bank.numChannels() < numChannels))
        return false;
    // Filtered ahead only when the filter reaches every channel (as it does
    // once prepared for the block's channel count).
    if (ahead.numFiltered != numChannels)
        ahead.filtered = nullptr;

    int ch = 0;
    for (; ch + 1 < numChannels; ch += 2)
    {
        float* x[2] = { block.getChannelPointer ((size_t) ch), block.getChannelPointer ((size_t) ch + 1) };
        if (bank.precise)
            highPassRun<2> (x, n, hp, bank.preciseState.data() + ch, ahead.sums + ch, ahead, ch, endsStep);
        else
            highPassRun<2> (x, n, hp, bank.state.data() + ch, ahead.sums + ch, ahead, ch, endsStep);
    }
    for (; ch < numChannels; ++ch)
    {
        float* x[1] = { block.getChannelPointer ((size_t) ch) };
        if (bank.precise)
            highPassRun<1> (x, n, hp, bank.preciseState.data() + ch, ahead.sums + ch, ahead, ch, endsStep);
        else
            highPassRun<1> (x, n, hp, bank.state.data() + ch, ahead.sums + ch, ahead, ch, endsStep);
    }
    return true;
}

void InputStage::scrub (const juce::dsp::AudioBlock<float>& block) noexcept
{
    if (finitecheck::allFinite (block))
        return;
    const int n = (int) block.getNumSamples();
    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        float* x = block.getChannelPointer (ch);
        if (finitecheck::allFinite (x, n))
            continue;
        for (int i = 0; i < n; ++i)
        {
            if (std::isnan (x[i]))
                met.nan = true;
            else if (std::isinf (x[i]))
                met.inf = true;
            else
                continue;
            x[i] = 0.0f;
        }
    }
}

InputStage::NonFinite InputStage::takeNonFinite() noexcept
{
    return std::exchange (met, NonFinite {});
}
