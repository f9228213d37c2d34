#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <algorithm>
#include <cmath>

/** Gives a smoothed value a new ramp time (ms) while keeping its current and
    target values. */
inline void retimeSmoothedValue (juce::SmoothedValue<float>& value, float ms, double sampleRate) noexcept
{
    const int steps = (int) std::floor ((double) ms * 0.001 * sampleRate);
    const float current = value.getCurrentValue();
    const float target = value.getTargetValue();
    value.reset (std::max (0, steps));
    value.setCurrentAndTargetValue (current);
    value.setTargetValue (target);
}
