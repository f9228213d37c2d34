#pragma once

#include <array>
#include <cmath>

/** The filter bank of the bucket-brigade core: a fifth-order Butterworth
    low-pass before the buckets (anti-aliasing) and one after them
    (reconstruction), both designed at one corner that follows the clock. */
namespace bbdstages
{
/** Fifth-order Butterworth low-pass: one first-order and two second-order
    sections, direct form I. */
struct Butterworth5
{
    // b0, b1, a1 of the first-order section; b0, b1, b2, a1, a2 of each biquad.
    using Coeffs = std::array<float, 13>;
    // x1, y1 of the first-order section; x1, x2, y1, y2 of each biquad.
    using State = std::array<float, 10>;

    Coeffs coeffs { 1.0f, 0, 0, 1.0f, 0, 0, 0, 0, 1.0f, 0, 0, 0, 0 };
    State state {};

    /** Bilinear-transform design at cornerHz (held to 20 Hz .. 0.49 fs).
        Only the coefficients change; the state carries on. */
    void design (float cornerHz, float sampleRate) noexcept { coeffs = designed (cornerHz, sampleRate); }
    static Coeffs designed (float cornerHz, float sampleRate) noexcept;

    float processSample (float x) noexcept { return run (coeffs, state, x); }
    void clearState() noexcept { state.fill (0.0f); }

    /** One sample through the sections, over plain arrays so that a copy
        held in locals stays in registers. A non-finite output clears the
        state and gives 0, rather than carry it forever. */
    static inline float run (const Coeffs& coeffs, State& state, float x) noexcept
    {
        float y = coeffs[0] * x + coeffs[1] * state[0] - coeffs[2] * state[1];
        state[0] = x;
        state[1] = y;

        for (int s = 0; s < 2; ++s)
        {
            const float* c = coeffs.data() + 3 + 5 * s;
            float* st = state.data() + 2 + 4 * s;
            const float u = y;
            y = c[0] * u + c[1] * st[0] + c[2] * st[1] - c[3] * st[2] - c[4] * st[3];
            st[1] = st[0];
            st[0] = u;
            st[3] = st[2];
            st[2] = y;
        }

        if (! std::isfinite (y))
        {
            state.fill (0.0f);
            return 0.0f;
        }
        return y;
    }
};

/** Where the filters' corner stands: it follows the clock, looked at every
    32nd sample and redesigned only when it moved by 10 Hz or more. On the
    host's timeline it stands on a 10 Hz grid instead: where it stood
    before then never shows in where it stands. */
struct CornerTracker
{
    static constexpr int period = 32;
    static constexpr float leastMoveHz = 10.0f;

    float target = 4000.0f;    // Hz
    float designed = -1.0f;    // Hz; not positive until the first design
    int counter = 0;           // 0 .. period - 1

    /** True until both corners are positive finite numbers. */
    bool needsDesign() const noexcept
    {
        return ! (std::isfinite (designed) && designed > 0.0f) || ! (std::isfinite (target) && target > 0.0f);
    }

    /** Counts one sample; true on every period-th, when the corner is due
        to be looked at. */
    bool count() noexcept
    {
        if (++counter < period)
            return false;
        counter = 0;
        return true;
    }

    /** count() over the next m samples (m at most a period): the one among
        them on which the corner is due to be looked at, or -1. */
    int lookWithin (int m) noexcept
    {
        const int look = counter < period ? period - 1 - counter : 0;
        if (look >= m)
        {
            counter += m;
            return -1;
        }
        counter = m - 1 - look;
        return look;
    }

    /** Takes the corner the clock now asks for; true when it moved far
        enough from the designed one that the filters are to be redesigned
        at it. */
    bool retarget (float cornerOfClock) noexcept
    {
        target = cornerOfClock;
        if (! (std::abs (target - designed) >= leastMoveHz))
            return false;
        designed = target;
        return true;
    }

    /** retarget() on the timeline's grid: the corner the clock asks for,
        to the nearest grid step; true when that is not the designed one. */
    bool retargetOnGrid (float cornerOfClock) noexcept
    {
        target = cornerOfClock;
        const float step = gridStep (target);
        if (! (std::abs (step - designed) > 0.0f))
            return false;
        designed = step;
        return true;
    }

    /** The grid's corner nearest a corner. */
    static float gridStep (float corner) noexcept { return std::round (corner / leastMoveHz) * leastMoveHz; }
};
} // namespace bbdstages
