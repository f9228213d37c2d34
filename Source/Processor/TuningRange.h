#pragma once

#include <atomic>

/** The curve between a host parameter value and the value the DSP engine
    receives. Written on the message thread, read from any thread. */
struct TuningRange
{
    std::atomic<float> min { 0.0f };
    std::atomic<float> max { 1.0f };
    std::atomic<float> curve { 1.0f };
    std::atomic<float> uiSkew { 1.0f };

    void set (float newMin, float newMax, float newCurve, float newSkew) noexcept
    {
        min.store (newMin);
        max.store (newMax);
        curve.store (newCurve);
        uiSkew.store (newSkew);
    }
};

namespace tuning
{
/** Parameter value x in [lo, hi] to tuned value. */
float mapToTuned (float x, float lo, float hi, float min, float max, float curve) noexcept;
/** Tuned value y back to a parameter value in [lo, hi]. */
float mapFromTuned (float y, float lo, float hi, float min, float max, float curve) noexcept;
} // namespace tuning
