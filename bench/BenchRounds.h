#pragma once

#include "BenchSupport.h"

#include "Editor/PluginEditor.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <string>

// Memory over repeated rounds of one step: the resident memory and the main
// heap after round 1 and every tenth, counted from just before the first.
// What a cache keeps shows as growth that levels off, what piles up as
// growth that does not.
namespace benchsupport
{
inline long heapBytes() { return (long) mallinfo2().uordblks; }

class RoundGrowth
{
public:
    RoundGrowth() : rss0 (residentBytes()), heap0 (heapBytes()) {}

    /** Call after each round, numbered from 1. */
    void record (benchmark::State& state, int round) const
    {
        if (round != 1 && round % 10 != 0)
            return;
        constexpr double mib = 1024.0 * 1024.0;
        const auto n = std::to_string (round);
        state.counters["rss_MiB_" + n] = (double) (residentBytes() - rss0) / mib;
        state.counters["heap_MiB_" + n] = (double) (heapBytes() - heap0) / mib;
    }

private:
    long rss0, heap0;
};

/** Whether the editor's preload has readied every look: until then it
    decodes in the background, and that growth would read as whatever a
    benchmark runs meanwhile. */
inline bool allColoursInstalled (juce::Component& editor)
{
    auto* e = dynamic_cast<MarivolutePluginEditor*> (&editor);
    return e != nullptr && e->isPreloadFinished();
}
} // namespace benchsupport
