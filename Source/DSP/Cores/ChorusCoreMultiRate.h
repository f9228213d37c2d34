#pragma once

#include "../ChorusCore.h"

#include <array>
#include <vector>

/** Three read heads per channel move through the channel's ring at their own
    speeds (1, 0.75 and 0.5 at full spread) while a weak pull drags each head
    towards a target delay swept by its own sine; the heads are summed with
    fixed gains. Slower heads settle a steady distance behind their target, so
    every head moves at the ring's speed on average. */
class ChorusCoreMultiRate final : public ChorusCore
{
public:
    static constexpr int numVoices = 3;

    struct Voice
    {
        float readPosition = 0.0f;
        double lfoPhase = 0.0;
    };
    using VoiceSet = std::array<Voice, numVoices>;

    static constexpr std::array<float, numVoices> speeds { 1.0f, 0.75f, 0.5f };
    static constexpr std::array<double, numVoices> rateMultipliers { 1.0, 1.07, 0.94 };
    static constexpr std::array<float, numVoices> gains { 0.33f, 0.34f, 0.33f };
    static constexpr float pullCoefficient = 0.001f;

    void prepare (const juce::dsp::ProcessSpec& spec, const TuningView& view) override;
    void reset() override;
    void process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs) override;

    float getMinDelaySamples() const override { return 2.0f; }
    float getMaxDelaySamples() const override { return (float) capacity - 2.0f; }

    static double startingPhase (int voice) noexcept;

    int getRingSize() const noexcept { return ringSize; }
    int getCapacity() const noexcept { return capacity; }
    int getWriteIndex (int channel) const noexcept { return writeIndices[(size_t) channel]; }
    const Voice& getVoice (int channel, int voice) const noexcept { return voiceSets[(size_t) channel][(size_t) voice]; }

private:
    void resetVoices() noexcept;

    std::vector<VoiceSet> voiceSets;
    std::vector<std::vector<float>> rings;
    std::vector<int> writeIndices;
    int ringSize = 0;
    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };
    int capacity = 0;
};
