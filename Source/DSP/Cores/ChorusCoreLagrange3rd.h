#pragma once

#include "CoreSupport.h"

/** Core id 0: one modulated tap read with third-order Lagrange interpolation.
    The reading is that of juce::dsp::DelayLine<float, Lagrange3rd> (same
    delay split, same weights), on a power-of-two ring so the per-sample
    position update is a mask rather than an integer division. The ring
    holds the same span the JUCE line would (capacity + 1 samples) plus the
    three interpolation taps. */
class ChorusCoreLagrange3rd final : public coresupport::SingleTapRingCore<2>
{
public:
    ChorusCoreLagrange3rd() = default;

    void process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs) override;
};
