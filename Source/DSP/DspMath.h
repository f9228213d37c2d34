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

/** x wrapped into [0, size): the result of repeated addition or subtraction
    of size, reached in constant time whatever the distance. Unlike wrapPhase
    it never calls fmod, and a value rounding onto the edge gives 0. */
template <typename T>
inline T wrapInto (T x, T size) noexcept
{
    if (x >= T (0) && x < size)
        return x;
    x -= size * std::floor (x / size);
    if (x >= size || x < T (0)) // rounding at the edge
        x = T (0);
    return x;
}

/** wrapInto, with a non-finite x giving 0 instead of passing through. */
template <typename T>
inline T wrapFiniteInto (T x, T size) noexcept
{
    if (x >= T (0) && x < size)
        return x;
    if (! std::isfinite (x))
        return T (0);
    return wrapInto (x, size);
}

/** x held to [lo, hi]; a value that is not a number gives lo. */
inline float limit (float x, float lo, float hi) noexcept
{
    // Both sides computed and one selected, so a loop calling it vectorises.
    const float upper = std::min (hi, x);
    return x >= lo ? upper : lo;
}

/** Integer part of a read position in a ring of the given size (power of two
    or not), wrapped without an unbounded loop. */
inline float wrapRingPosition (float p, float ringSize) noexcept
{
    return wrapPhase (p, ringSize);
}

/** The zeroth-order modified Bessel function of the first kind, by its
    series; 59 terms converge in double for arguments up to about 20, far
    beyond the Kaiser windows' betas. */
inline double besselI0 (double x) noexcept
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 60; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}
} // namespace dspmath
