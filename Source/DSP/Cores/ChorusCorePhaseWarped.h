#pragma once

#include "CoreSupport.h"

#include <vector>

/** Runs its own phase at the engine's rate and bends it through a nested
    sine; colour sets how strongly the phase is warped and how many warp
    cycles fit into one cycle. The warped value moves a Catmull-Rom tap whose
    delay is glided by a per-channel linear smoother. */
class ChorusCorePhaseWarped final : public ChorusCore
{
public:
    ChorusCorePhaseWarped();

    void prepare (const juce::dsp::ProcessSpec& spec, ChorusDspEngine* engine) override;
    void reset() override;
    void process (ChorusDspEngine& engine, const juce::dsp::AudioBlock<float>& block, float centreDelayMs) override;

    float getMinDelaySamples() const override { return 2.0f; }
    float getMaxDelaySamples() const override { return (float) capacity - 2.0f; }

    int getRingSize() const noexcept { return rings.size; }
    float getPhase (int channel) const noexcept { return warpStates[(size_t) channel].phase; }
    float getCurrentDelay (int channel) const noexcept { return smoothers[(size_t) channel].getCurrentValue(); }
    float getLastSmoothingMs() const noexcept { return lastSmoothingMs; }

private:
    struct WarpState
    {
        float phase = 0.0f;   // cycles
        bool initialised = false;
    };

    coresupport::Rings rings;
    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };
    int capacity = 0;
    std::vector<WarpState> warpStates;
    std::vector<juce::SmoothedValue<float>> smoothers;
    float lastSmoothingMs = -1.0f;
};
