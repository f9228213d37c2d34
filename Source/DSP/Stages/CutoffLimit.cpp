/*
 * Clamps a cutoff to a range set by the sample rate, 20 to 23976 Hz at 48000.
 */
#include "CutoffLimit.h"

#include <algorithm>
#include <cmath>

float clampCutoffHz (double sampleRate, float hz) noexcept
{
    const float L = std::max (0.999f * (float) std::max (sampleRate / 2.0, 1.0), 1.0f);
    const float lo = std::min (L, 20.0f);
    // Untested, NaN would fail hz < lo and come out as L, the top.
    if (std::isnan (hz))
        return lo;
    return hz < lo ? lo : std::min (L, hz);
}
