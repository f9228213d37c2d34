#pragma once

#include "DryDelayLine.h"

#include <algorithm>

/** Dry and wet gains of the balanced mix law: both are 1 at mix 0.5; above
    it the dry gain falls to 0 at mix 1, below it the wet gain falls to 0 at
    mix 0. */
struct MixGains
{
    float dry = 1.0f, wet = 1.0f;
};

inline MixGains balancedMixGains (float mix) noexcept
{
    return { 2.0f * std::min (0.5f, 1.0f - mix), 2.0f * std::min (0.5f, mix) };
}

/** Mixes the wet signal with the dry one delayed to line up with it, under
    the balanced law, the gains gliding over 50 ms. Shaped like
    juce::dsp::DryWetMixer: push the dry samples, process the wet path, mix. */
class DryWetMixer
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec, int maxLatencySamples);
    /** Gains jump to the given mix. */
    void reset (float mix) noexcept;
    /** Gains glide to the given mix. */
    void setWetMixProportion (float mix) noexcept;

    void pushDrySamples (const juce::dsp::AudioBlock<float>& block, const DryTap& tap) noexcept;
    void mixWetSamples (const juce::dsp::AudioBlock<float>& block) noexcept;

private:
    DryDelayLine dryLine;
    juce::SmoothedValue<float> dryGain { 1.0f }, wetGain { 1.0f };
};
