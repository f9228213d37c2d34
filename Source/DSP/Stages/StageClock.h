#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

/** Where the engine's time goes, stage by stage, for the benchmarks: an
    engine with a clock attached records each sub-block's time per stage;
    with none attached (always, in the plug-in) nothing is timed. The owner
    reserves the records before attaching the clock: recording never
    allocates (once full, sub-blocks go unrecorded) and never locks. */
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

    struct SubBlock
    {
        std::array<double, numStages> seconds {};
        int samples = 0;
        double total() const noexcept
        {
            double sum = 0.0;
            for (double s : seconds)
                sum += s;
            return sum;
        }
    };

    std::vector<SubBlock> subBlocks; // reserved by the owner
    SubBlock current;

    static double now() noexcept
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    /** Adds the time since `since` to a stage of this sub-block; returns now. */
    double lap (Stage stage, double since) noexcept
    {
        const double t = now();
        current.seconds[(size_t) stage] += t - since;
        return t;
    }

    /** Time measured inside another stage's lap, moved to its own. */
    void move (Stage from, Stage to, double s) noexcept
    {
        current.seconds[(size_t) from] -= s;
        current.seconds[(size_t) to] += s;
    }

    void endSubBlock (int samples) noexcept
    {
        current.samples = samples;
        if (subBlocks.size() < subBlocks.capacity())
            subBlocks.push_back (current);
        current = {};
    }

    /** Seconds per sample of each stage over the recorded sub-blocks, leaving
        out those slower per sample than `factor` times the median: the
        clock is a wall clock, and a sub-block the thread lost the CPU in
        would count the other thread's time. Not for the audio thread. */
    std::array<double, numStages> perSample (double factor = 2.0) const
    {
        std::array<double, numStages> result {};
        if (subBlocks.empty())
            return result;
        std::vector<double> rates;
        rates.reserve (subBlocks.size());
        for (const auto& b : subBlocks)
            rates.push_back (b.total() / std::max (1, b.samples));
        std::nth_element (rates.begin(), rates.begin() + (std::ptrdiff_t) (rates.size() / 2), rates.end());
        const double limit = factor * rates[rates.size() / 2];
        double samples = 0.0;
        for (const auto& b : subBlocks)
            if (b.total() / std::max (1, b.samples) <= limit)
            {
                for (size_t s = 0; s < result.size(); ++s)
                    result[s] += b.seconds[s];
                samples += b.samples;
            }
        for (auto& r : result)
            r /= std::max (1.0, samples);
        return result;
    }
};
