#include "InputStage.h"
#include "FiniteCheck.h"

#include <cmath>
#include <type_traits>
#include <utility>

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

template <int Channels, typename State>
void highPassRun (float* const* x, int n, const BiquadTaps& hp, std::array<State, 2>* hpState, double* sums,
                  const PreEmphasis::Lookahead& ahead, int firstChannel, bool snapAfter) noexcept
{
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
