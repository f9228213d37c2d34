#include "PreEmphasis.h"
#include "CutoffLimit.h"
#include "../Cores/LoopWidth.h"

#include <cmath>

namespace
{
/** The blend toward the filter's output run ahead, its amount ramping
    from + step (offset + i + 1) at sample i: element-wise, so the AVX2
    build's lanes give the same bits. */
MARIVOLUTE_LOOP inline void blendAheadLoop (float* __restrict x, const float* __restrict wet, int n, float from, float step, int offset) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float amount = from + step * (float) (offset + i + 1);
        x[i] = x[i] + amount * (wet[i] - x[i]);
    }
}

/** The level smoothing coefficient in the tuning holds per 64 samples at
    48 kHz (about 26 ms at 0.95): that time is kept at every rate and step. */
constexpr double levelSmoothingSeconds = 64.0 / 48000.0;
}

void PreEmphasis::prepare (double sr, int numChannels, int maxBlock)
{
    sampleRate = sr > 0.0 ? sr : 48000.0;
    amounts.assign ((size_t) std::max (1, maxBlock), 0.0f);
    using AC = juce::dsp::IIR::ArrayCoefficients<float>;
    coefficients = new BiquadCoefficients (AC::makePeakFilter (sr, clampCutoffHz (sr, 3000.0f), 0.707f, 1.2f));
    for (auto& set : sets)
        set.prepare (coefficients, numChannels);
    scratch.setSize (numChannels, maxBlock);
    scratch.clear();
    sums.assign ((size_t) std::max (0, numChannels), 0.0);
    lookaheadState.assign ((size_t) std::max (0, numChannels), std::array<float, 2> { 0.0f, 0.0f });
    lookaheadOut.setSize (numChannels, maxBlock);
    lookaheadOut.clear();
    lookaheadReady = false;
}

void PreEmphasis::reset() noexcept
{
    for (auto& set : sets)
        set.reset();
    slotSet = { 0, 1, 2 };
    followers = {};
    setWasBlending = { false, false, false };
    lookaheadReady = false;
}

PreEmphasis::Lookahead* PreEmphasis::startLookahead (const ChorusCoreInfo& info, int n, int numChannels) noexcept
{
    lookaheadReady = false;
    if (info.has (noPreEmphasis) || n <= 0 || numChannels <= 0 || numChannels > (int) sums.size())
        return nullptr;
    lookaheadSamples = n;
    lookaheadChannels = numChannels;
    lookahead = {};
    lookahead.sums = sums.data();

    lookaheadSet = slotSet[activeSlot];
    auto& set = sets[(size_t) lookaheadSet];
    const int filtered = std::min ({ numChannels, set.numChannels(), lookaheadOut.getNumChannels() });
    if (setWasBlending[(size_t) lookaheadSet] && n <= lookaheadOut.getNumSamples() && filtered > 0 && set.taps (lookahead.taps))
    {
        for (int ch = 0; ch < filtered; ++ch)
            lookaheadState[(size_t) ch] = set.state[(size_t) ch];
        const float* c = set.coefficients->coefficients.getRawDataPointer();
        std::copy (c, c + 5, lookaheadCoefficients.begin());
        lookahead.state = lookaheadState.data();
        lookahead.filtered = lookaheadOut.getArrayOfWritePointers();
        lookahead.numFiltered = filtered;
    }
    return &lookahead;
}

void PreEmphasis::setDesign (const std::array<float, 6>& design) noexcept
{
    if (coefficients != nullptr)
        writeBiquadCoefficients (*coefficients, design);
}

void PreEmphasis::startPending() noexcept
{
    sets[(size_t) slotSet[pendingSlot]].reset();
    followers[pendingSlot] = followers[activeSlot];
}

void PreEmphasis::promote() noexcept
{
    // Slot rotation: previous <- active, active <- pending, and the old
    // previous filter set becomes the (cleared) pending one.
    followers[previousSlot] = followers[activeSlot];
    const int oldPreviousSet = slotSet[previousSlot];
    slotSet[previousSlot] = slotSet[activeSlot];
    slotSet[activeSlot] = slotSet[pendingSlot];
    slotSet[pendingSlot] = oldPreviousSet;
    sets[(size_t) oldPreviousSet].reset();
    followers[activeSlot] = followers[pendingSlot];
}

void PreEmphasis::process (const ChorusCoreInfo& info, CoreSlot slot, const CoreContext& context, const juce::dsp::AudioBlock<float>& block) noexcept
{
    const int n = (int) block.getNumSamples();
    const int numChannels = (int) block.getNumChannels();
    if (info.has (noPreEmphasis) || n <= 0 || numChannels <= 0)
        return;

    const bool ahead = lookaheadReady && lookaheadSamples == n && lookaheadChannels == numChannels;

    // Each channel's sum of squares over the call joins the step's. Two
    // channels' sums run side by side (each keeps its own order of
    // additions) so the two dependency chains overlap.
    auto& follower = followers[(size_t) slot];
    const int counted = std::min (numChannels, Follower::maxChannels);
    int c = 0;
    if (ahead)
        for (; c < counted; ++c)
            follower.sums[(size_t) c] += sums[(size_t) c];
    for (; c + 1 < counted; c += 2)
    {
        const float* x = block.getChannelPointer ((size_t) c);
        const float* y = block.getChannelPointer ((size_t) c + 1);
        double sumX = 0.0, sumY = 0.0;
        for (int i = 0; i < n; ++i)
        {
            sumX += (double) x[i] * x[i];
            sumY += (double) y[i] * y[i];
        }
        follower.sums[(size_t) c] += sumX;
        follower.sums[(size_t) c + 1] += sumY;
    }
    for (; c < counted; ++c)
    {
        const float* x = block.getChannelPointer ((size_t) c);
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
            sum += (double) x[i] * x[i];
        follower.sums[(size_t) c] += sum;
    }

    // The blend of this call ramps between the amounts its step started with.
    const int stepLength = context.stepLength > 0 ? context.stepLength : n;
    const int stepOffset = context.stepLength > 0 ? context.stepOffset : 0;
    const float fromAmount = follower.fromAmount, toAmount = follower.toAmount;

    // At the step's end the follower takes the step's level and sets the
    // amount the next step ramps to; the filter snaps its tiny state there
    // too, never where a host's call happens to end.
    const bool stepEnds = stepOffset + n >= stepLength;
    if (stepEnds)
    {
        double levelSum = 0.0;
        for (int ch = 0; ch < counted; ++ch)
            levelSum += std::sqrt (follower.sums[(size_t) ch] / stepLength);
        follower.sums = {};
        const float level = (float) (levelSum / counted);
        const double perTime = juce::jlimit (0.0, 1.0, (double) context.derivedValue (EngineInternals::preEmphasisLevelSmoothing));
        const float s = (float) std::pow (perTime, (double) stepLength / sampleRate / levelSmoothingSeconds);
        follower.level = level * (1.0f - s) + s * follower.level;

        const float q = context.derivedValue (EngineInternals::preEmphasisQuietThreshold);
        follower.fromAmount = toAmount;
        follower.toAmount = (q > 0.0f && follower.level < q) ? (q - follower.level) / q * context.derivedValue (EngineInternals::preEmphasisMaxAmount) : 0.0f;
    }

    const int setIndex = slotSet[(size_t) slot];
    setWasBlending[(size_t) setIndex] = follower.fromAmount > 0.0f || follower.toAmount > 0.0f;
    if (! (fromAmount > 0.0f || toAmount > 0.0f) || n > (int) amounts.size())
        return;
    const float amountStep = (toAmount - fromAmount) / (float) stepLength;

    auto& set = sets[(size_t) setIndex];
    const int filtered = std::min ({ numChannels, set.numChannels(), scratch.getNumChannels() });
    if (n > scratch.getNumSamples() || filtered <= 0)
        return;

    // The filter already ran over this block for this set: blend its output
    // and take its state (snapped where the filter itself snaps it).
    if (ahead && lookahead.filtered != nullptr && setIndex == lookaheadSet && lookahead.numFiltered == filtered
        && std::equal (lookaheadCoefficients.begin(), lookaheadCoefficients.end(), set.coefficients->coefficients.getRawDataPointer()))
    {
        const auto width = coresupport::widestLoops();
        for (int ch = 0; ch < filtered; ++ch)
        {
            float* x = block.getChannelPointer ((size_t) ch);
            const float* wet = lookahead.filtered[ch];
            coresupport::atWidth (width, [=] () MARIVOLUTE_LOOP { blendAheadLoop (x, wet, n, fromAmount, amountStep, stepOffset); });
            auto st = lookaheadState[(size_t) ch];
            if (stepEnds)
            {
                BiquadTaps::snap (st[0]);
                BiquadTaps::snap (st[1]);
            }
            set.state[(size_t) ch] = st;
        }
        lookahead.filtered = nullptr; // used once
        return;
    }
    for (int i = 0; i < n; ++i)
        amounts[(size_t) i] = fromAmount + amountStep * (float) (stepOffset + i + 1);
    const float* amount = amounts.data();
    auto dryCopy = juce::dsp::AudioBlock<float> (scratch).getSubsetChannelBlock (0, (size_t) filtered).getSubBlock (0, (size_t) n);
    auto target = block.getSubsetChannelBlock (0, (size_t) filtered);
    dryCopy.copyFrom (target);
    set.process (target, stepEnds);
    for (int ch = 0; ch < filtered; ++ch)
    {
        float* x = target.getChannelPointer ((size_t) ch);
        const float* dry = dryCopy.getChannelPointer ((size_t) ch);
        for (int i = 0; i < n; ++i)
            x[i] = dry[i] + amount[i] * (x[i] - dry[i]);
    }
}
