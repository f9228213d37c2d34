#pragma once

#include "../ChorusCore.h"
#include <vector>

/** Core id 1: one modulated tap read with fifth-order Lagrange interpolation
    from a power-of-two ring per channel. */
class ChorusCoreLagrange5th final : public ChorusCore
{
public:
    ChorusCoreLagrange5th() = default;

    void prepare (const juce::dsp::ProcessSpec& spec, ChorusDspEngine* engine) override;
    void reset() override;
    void process (ChorusDspEngine& engine, const juce::dsp::AudioBlock<float>& block, float centreDelayMs) override;
    float getMinDelaySamples() const override { return 3.0f; }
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
