#pragma once

#include "BandLimitedRead.h"
#include "CoreSupport.h"

/** Core id 1, Green's high quality: one modulated tap per channel from a
    power-of-two ring, read band-limited (a 16-tap windowed sinc), so the
    sweep leaves the top octave clean where a polynomial read would fold it
    into sidebands. Its shortest delay is the read's reach, 8 samples. */
class ChorusCoreLagrange5th final : public coresupport::SingleTapRingCore<coresupport::SincRead::reach>
{
public:
    ChorusCoreLagrange5th() = default;

    void process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs) override;
};
