#pragma once

#include <juce_core/juce_core.h>
#include <cmath>
#include <limits>

namespace marivolute
{
/** Nearest integer, a half going to the even neighbour (2.5 -> 2, 3.5 -> 4).
    The value is clamped into the int range first, so a huge or infinite
    input never becomes an undefined conversion; NaN gives 0. */
inline int roundHalfEven (double value) noexcept
{
    if (std::isnan (value))
        return 0;

    constexpr double lowest = (double) std::numeric_limits<int>::min();
    constexpr double highest = (double) std::numeric_limits<int>::max();
    // juce::roundToInt rounds in the FPU's default mode, which sends halves to even.
    return juce::roundToInt (juce::jlimit (lowest, highest, value));
}

/** roundHalfEven, kept as a float (for pixel rectangles). */
inline float roundHalfEvenToFloat (double value) noexcept
{
    return (float) roundHalfEven (value);
}
/** Nearest integer, a half going away from zero (2.5 -> 3, -2.5 -> -3),
    clamped into the int range first like roundHalfEven; NaN gives 0. */
inline int roundHalfAwayFromZero (double value) noexcept
{
    if (std::isnan (value))
        return 0;

    constexpr double lowest = (double) std::numeric_limits<int>::min();
    constexpr double highest = (double) std::numeric_limits<int>::max();
    return (int) std::round (juce::jlimit (lowest, highest, value));
}
} // namespace marivolute
