#pragma once

#include "../ChorusCore.h"
#include <vector>

/** Core id 2: one modulated tap read with a Catmull-Rom cubic spline from a
    power-of-two ring per channel. */
class ChorusCoreCubic final : public ChorusCore
{
public:
    ChorusCoreCubic() = default;

    void prepare (const juce::dsp::ProcessSpec& spec, ChorusDspEngine* engine) override;
    void reset() override;
    void process (ChorusDspEngine& engine, const juce::dsp::AudioBlock<float>& block, float centreDelayMs) override;
    float getMinDelaySamples() const override { return 2.0f; }
    float getMaxDelaySamples() const override { return (float) capacity - getMinDelaySamples(); }

    int getRingSize() const noexcept { return ringSize; }

private:
    std::vector<std::vector<float>> rings;
    std::vector<int> writePositions;
    int ringSize = 0;
    int ringMask = 0;
    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };
    int capacity = 0;
};
