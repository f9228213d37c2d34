#pragma once

#include <array>
#include <chrono>

/** Where the engine's time goes, stage by stage, for the benchmarks: an
    engine with a clock attached adds each sub-block's time per stage to it;
    with none attached (always, in the plug-in) nothing is timed. Reading the
    clock neither allocates nor locks. */
struct StageClock
{
    enum Stage
    {
        input,  // scrub, bypass line, input high-pass and pre-emphasis look-ahead
        lfo,    // the control step's modulation frame
        core,   // pre-emphasis, the cores and their wet gains
        colour, // the colour stages after each core
        output, // dry/wet mix, output low-pass, width, limiter, trim
        numStages
    };

    std::array<double, numStages> seconds {};

    static double now() noexcept
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    /** Adds the time since `since` to a stage; returns now. */
    double lap (Stage stage, double since) noexcept
    {
        const double t = now();
        seconds[(size_t) stage] += t - since;
        return t;
    }

    /** Time measured inside another stage's lap, moved to its own. */
    void move (Stage from, Stage to, double s) noexcept
    {
        seconds[(size_t) from] -= s;
        seconds[(size_t) to] += s;
    }

    void clear() noexcept { seconds = {}; }
};
