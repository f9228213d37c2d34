#pragma once

#include "CoreSupport.h"

/** Core id 1: one modulated tap read with fifth-order Lagrange interpolation
    from a power-of-two ring per channel. */
class ChorusCoreLagrange5th final : public coresupport::SingleTapRingCore<3>
{
public:
    ChorusCoreLagrange5th() = default;

    void process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs) override;
};
