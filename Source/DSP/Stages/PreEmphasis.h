#pragma once

#include "Biquad.h"
#include "CoreSlot.h"
#include "../ChorusCoreRegistry.h"
#include "../CoreContext.h"

/** Quiet-signal pre-emphasis before a core: a peak filter blended in as the
    core's input level falls below a threshold. Each core slot has its own
    level follower and filter memory. */
class PreEmphasis
{
public:
    void prepare (double sampleRate, int numChannels, int maxBlock);
    void reset() noexcept;

    /** The peak filter's design (b0, b1, b2, a0, a1, a2); an unusable one is ignored. */
    void setDesign (const std::array<float, 6>& design) noexcept;

    void process (const ChorusCoreInfo& info, CoreSlot slot, const CoreContext& context, const juce::dsp::AudioBlock<float>& block) noexcept;

    /** A core starts pre-rolling: its slot starts from silence with the audible core's level. */
    void startPending() noexcept;
    /** Pending becomes active and active previous; the old previous slot is cleared for the next pending core. */
    void promote() noexcept;

private:
    BiquadCoefficients::Ptr coefficients;
    std::array<BiquadBank, numCoreSlots> sets;
    std::array<int, numCoreSlots> slotSet { 0, 1, 2 };
    std::array<float, numCoreSlots> quietLevels { 0.0f, 0.0f, 0.0f };
    juce::AudioBuffer<float> scratch;
};
