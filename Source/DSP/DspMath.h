#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace dspmath
{
/** Equality with a relative tolerance of one epsilon of the larger magnitude
    and an absolute tolerance of the smallest normal number; equal infinities
    compare equal, NaN equals nothing. (JUCE 7's approximatelyEqual compares
    against max (a, b) without magnitudes, which fails for negative values.) */
template <typename T>
inline bool approximatelyEqual (T a, T b) noexcept
{
    if (a == b)
        return true;
    if (! std::isfinite (a) || ! std::isfinite (b))
        return false;
    const T diff = std::abs (a - b);
    return diff <= std::numeric_limits<T>::min()
        || diff <= std::numeric_limits<T>::epsilon() * std::max (std::abs (a), std::abs (b));
}

/** Brings a phase into [0, period) without a loop whose length depends on
    the input: one subtraction covers the usual case, fmod everything else.
    Non-finite input gives 0. */
template <typename T>
inline T wrapPhase (T phase, T period) noexcept
{
    if (phase >= (T) 0 && phase < period)
        return phase;
    if (! std::isfinite (phase))
        return (T) 0;
    if (phase >= period && phase < period * (T) 2)
        return phase - period;
    if (phase < (T) 0 && phase >= -period)
    {
        const T p = phase + period;
        return p < period ? p : (T) 0;
    }
    T p = std::fmod (phase, period);
    if (p < (T) 0)
        p += period;
    return p < period ? p : (T) 0;
}

/** Integer part of a read position in a ring of the given size (power of two
    or not), wrapped without an unbounded loop. */
inline float wrapRingPosition (float p, float ringSize) noexcept
{
    return wrapPhase (p, ringSize);
}
} // namespace dspmath
