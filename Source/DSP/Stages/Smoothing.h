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

/** Advances a smoothed value by n steps and returns its value after the first. */
inline float firstOfSteps (juce::SmoothedValue<float>& v, int n) noexcept
{
    const float first = v.getNextValue();
    if (n > 1)
        v.skip (n - 1);
    return first;
}

/** Fills dest with the values after each of n steps; returns the first. */
inline float fillSteps (juce::SmoothedValue<float>& v, float* dest, int n) noexcept
{
    if (! v.isSmoothing())
    {
        const float value = v.getNextValue();
        juce::FloatVectorOperations::fill (dest, value, n);
        return value;
    }
    for (int i = 0; i < n; ++i)
        dest[i] = v.getNextValue();
    return dest[0];
}
