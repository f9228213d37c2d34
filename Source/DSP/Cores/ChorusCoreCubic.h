#pragma once

#include "CoreSupport.h"

/** Core id 2: one modulated tap read with a Catmull-Rom cubic spline from a
    power-of-two ring per channel. */
class ChorusCoreCubic final : public coresupport::SingleTapRingCore<2>
{
public:
    ChorusCoreCubic() = default;

    void process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs) override;
};
