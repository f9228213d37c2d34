#pragma once

#include "BandLimitedRead.h"
#include "CoreSupport.h"

/** Two taps per channel, each read band-limited (a 16-tap windowed sinc):
    the first follows the channel's own LFO, the second blends toward the
    other channel's LFO with its own depth and a delay offset; colour drives
    the blend and the mix. */
class ChorusCoreLinearEnsemble final : public ChorusCore
{
public:
    ChorusCoreLinearEnsemble();

    void prepare (const juce::dsp::ProcessSpec& spec, const TuningView& view) override;
    void reset() override;
    void process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs) override;

    float getMinDelaySamples() const override { return (float) coresupport::SincRead::reach; }
    float getMaxDelaySamples() const override { return (float) capacity - getMinDelaySamples(); }

    float getSmoothedColour() const noexcept { return smoothedColour; }
    bool isColourInitialised() const noexcept { return colourInitialised; }

private:
    // Both taps read the same input history, so one ring per channel serves both.
    coresupport::Rings rings;
    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };
    int capacity = 0;
    // The colour glide's three poles, first to last (the last is the glide).
    float approachingColour = 0.0f, nearingColour = 0.0f, smoothedColour = 0.0f;
    bool colourInitialised = false;
    float colourCoeff = 0.0f;
    static constexpr double colourPoleSeconds = 0.005 / 3.0;
};
