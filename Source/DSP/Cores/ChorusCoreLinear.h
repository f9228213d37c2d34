#pragma once

#include "CoreSupport.h"

#include <vector>

/** One linearly interpolated tap per channel following the engine's LFO;
    colour scales the modulation depth and a one-pole glide smooths the delay.
    The reads are those of juce::dsp::DelayLine's linear read, bit for bit,
    from a power-of-two ring written a chunk at a time. */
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
    struct BlockSettings;
    /** The block for lanes consecutive channels from firstChannel, their
        glides run side by side so their latencies overlap. */
    template <int lanes>
    void processLanes (const BlockSettings& settings, const juce::dsp::AudioBlock<float>& block, int firstChannel) noexcept;

    /** Samples per chunk: the longest run staged on the stack. */
    static constexpr int linearChunk = coresupport::ChunkCentres::chunkCapacity;

    coresupport::Rings rings;
    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };
    int capacity = 0;
    float glideCoeff = 1.0f;
    float lastGlideMs = -1.0f;
    std::vector<float> smoothedDelays;
    std::vector<bool> initialised;
};
