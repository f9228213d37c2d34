#pragma once

#include "../ChorusCore.h"
#include "TapDelayLine.h"

#include <vector>

/** One linearly interpolated tap per channel following the engine's LFO;
    colour scales the modulation depth and a one-pole glide smooths the delay. */
class ChorusCoreLinear final : public ChorusCore
{
public:
    ChorusCoreLinear();

    void prepare (const juce::dsp::ProcessSpec& spec, const TuningView& view) override;
    void reset() override;
    void process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs) override;

    float getMinDelaySamples() const override { return 1.0f; }
    float getMaxDelaySamples() const override { return (float) capacity - 1.0f; }

    float getGlideCoefficient() const noexcept { return glideCoeff; }
    float getLastGlideMs() const noexcept { return lastGlideMs; }
    float getSmoothedDelay (int channel) const noexcept { return smoothedDelays[(size_t) channel]; }

private:
    coresupport::TapDelayLine<juce::dsp::DelayLineInterpolationTypes::Linear> delayLine { 0 };
    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };
    int capacity = 0;
    float glideCoeff = 1.0f;
    float lastGlideMs = -1.0f;
    std::vector<float> smoothedDelays;
    std::vector<bool> initialised;
};
