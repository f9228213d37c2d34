#pragma once

#include "../ChorusCore.h"
#include <vector>

/** Core id 0: one modulated tap read with third-order Lagrange interpolation.
    The reading is that of juce::dsp::DelayLine<float, Lagrange3rd> (same
    delay split, same weights), on a power-of-two ring so the per-sample
    position update is a mask rather than an integer division. */
class ChorusCoreLagrange3rd final : public ChorusCore
{
public:
    ChorusCoreLagrange3rd() = default;

    void prepare (const juce::dsp::ProcessSpec& spec, ChorusDspEngine* engine) override;
    void reset() override;
    void process (ChorusDspEngine& engine, const juce::dsp::AudioBlock<float>& block, float centreDelayMs) override;
    float getMinDelaySamples() const override { return 2.0f; }
    float getMaxDelaySamples() const override { return (float) capacity - getMinDelaySamples(); }

private:
    std::vector<std::vector<float>> rings;
    std::vector<int> writePositions;
    int ringMask = 0;
    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };
    int capacity = 0;
};
