#include "PreEmphasis.h"

#include <cmath>

void PreEmphasis::prepare (double sr, int numChannels, int maxBlock)
{
    using AC = juce::dsp::IIR::ArrayCoefficients<float>;
    coefficients = new BiquadCoefficients (AC::makePeakFilter (sr, clampCutoffHz (sr, 3000.0f), 0.707f, 1.2f));
    for (auto& set : sets)
        set.prepare (coefficients, numChannels);
    scratch.setSize (numChannels, maxBlock);
    scratch.clear();
}

void PreEmphasis::reset() noexcept
{
    for (auto& set : sets)
        set.reset();
    slotSet = { 0, 1, 2 };
    quietLevels = { 0.0f, 0.0f, 0.0f };
}

void PreEmphasis::setDesign (const std::array<float, 6>& design) noexcept
{
    if (coefficients != nullptr)
        writeBiquadCoefficients (*coefficients, design);
}

void PreEmphasis::startPending() noexcept
{
    sets[(size_t) slotSet[pendingSlot]].reset();
    quietLevels[pendingSlot] = quietLevels[activeSlot];
}

void PreEmphasis::promote() noexcept
{
    // Slot rotation: previous <- active, active <- pending, and the old
    // previous filter set becomes the (cleared) pending one.
    quietLevels[previousSlot] = quietLevels[activeSlot];
    const int oldPreviousSet = slotSet[previousSlot];
    slotSet[previousSlot] = slotSet[activeSlot];
    slotSet[activeSlot] = slotSet[pendingSlot];
    slotSet[pendingSlot] = oldPreviousSet;
    sets[(size_t) oldPreviousSet].reset();
    quietLevels[activeSlot] = quietLevels[pendingSlot];
}

void PreEmphasis::process (const ChorusCoreInfo& info, CoreSlot slot, const CoreContext& context, const juce::dsp::AudioBlock<float>& block) noexcept
{
    const int n = (int) block.getNumSamples();
    const int numChannels = (int) block.getNumChannels();
    if (info.has (noPreEmphasis) || n <= 0 || numChannels <= 0)
        return;

    // Two channels' sums run side by side (each keeps its own order of
    // additions) so the two dependency chains overlap.
    double levelSum = 0.0;
    int c = 0;
    for (; c + 1 < numChannels; c += 2)
    {
        const float* x = block.getChannelPointer ((size_t) c);
        const float* y = block.getChannelPointer ((size_t) c + 1);
        double sumX = 0.0, sumY = 0.0;
        for (int i = 0; i < n; ++i)
        {
            sumX += (double) x[i] * x[i];
            sumY += (double) y[i] * y[i];
        }
        levelSum += std::sqrt (sumX / n);
        levelSum += std::sqrt (sumY / n);
    }
    for (; c < numChannels; ++c)
    {
        const float* x = block.getChannelPointer ((size_t) c);
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
            sum += (double) x[i] * x[i];
        levelSum += std::sqrt (sum / n);
    }
    const float level = (float) (levelSum / numChannels);

    const float s = juce::jlimit (0.0f, 1.0f, context.derivedValue (EngineInternals::preEmphasisLevelSmoothing));
    float& follower = quietLevels[(size_t) slot];
    follower = level * (1.0f - s) + s * follower;

    const float q = context.derivedValue (EngineInternals::preEmphasisQuietThreshold);
    const float amount = (q > 0.0f && follower < q) ? (q - follower) / q * context.derivedValue (EngineInternals::preEmphasisMaxAmount) : 0.0f;
    if (! (amount > 0.0f))
        return;

    auto& set = sets[(size_t) slotSet[(size_t) slot]];
    const int filtered = std::min ({ numChannels, set.numChannels(), scratch.getNumChannels() });
    if (n > scratch.getNumSamples() || filtered <= 0)
        return;
    auto dryCopy = juce::dsp::AudioBlock<float> (scratch).getSubsetChannelBlock (0, (size_t) filtered).getSubBlock (0, (size_t) n);
    auto target = block.getSubsetChannelBlock (0, (size_t) filtered);
    dryCopy.copyFrom (target);
    set.process (target); // also snaps tiny filter state to 0
    for (int ch = 0; ch < filtered; ++ch)
    {
        float* x = target.getChannelPointer ((size_t) ch);
        const float* dry = dryCopy.getChannelPointer ((size_t) ch);
        for (int i = 0; i < n; ++i)
            x[i] = dry[i] + amount * (x[i] - dry[i]);
    }
}
