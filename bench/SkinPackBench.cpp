#include "UI/CustomLookAndFeel.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>

// Building the factory skin packs from the generated asset pack
// (MARIVOLUTE_ASSET_PACK_DIR overrides it). Each colour's ten PNGs are
// decoded once per process, so one run measures the first load of one
// colour, then of all five, and the resident memory each phase adds. Run it
// on its own (--benchmark_filter=BM_ThemePackFirstLoad): another benchmark
// that loads the same art first leaves only copies to measure.

namespace
{
using benchsupport::residentBytes;

int validImages (const marivolute::ui::ThemeAssetPack& pack)
{
    int n = 0;
    for (const auto& image : pack.images)
        n += image.isValid() ? 1 : 0;
    return n;
}

void BM_ThemePackFirstLoad (benchmark::State& state)
{
    using marivolute::ui::CustomLookAndFeel;
    using clock = std::chrono::steady_clock;

#ifdef MARIVOLUTE_BENCH_ASSET_PACK_DIR
    setenv ("MARIVOLUTE_ASSET_PACK_DIR", MARIVOLUTE_BENCH_ASSET_PACK_DIR, 0);
#endif

    for (auto _ : state)
    {
        const long before = residentBytes();
        const auto start = clock::now();
        const auto green = CustomLookAndFeel::loadThemeAssetPack (0);
        const auto oneDone = clock::now();
        const long afterOne = residentBytes();

        int images = validImages (green);
        for (int engine = 1; engine < 5; ++engine)
            images += validImages (CustomLookAndFeel::loadThemeAssetPack (engine));

        const auto allDone = clock::now();
        const long afterAll = residentBytes();

        if (images == 0)
        {
            state.SkipWithError ("no asset pack found");
            return;
        }

        auto ms = [] (auto from, auto to) { return std::chrono::duration<double, std::milli> (to - from).count(); };
        state.counters["one_colour_ms"] = ms (start, oneDone);
        state.counters["one_colour_MiB"] = (double) (afterOne - before) / (1024.0 * 1024.0);
        state.counters["five_colours_ms"] = ms (start, allDone);
        state.counters["five_colours_MiB"] = (double) (afterAll - before) / (1024.0 * 1024.0);
        state.counters["images"] = images;
    }
}
} // namespace

// Once per process: later loads only copy the cached handles.
BENCHMARK (BM_ThemePackFirstLoad)->Iterations (1)->Unit (benchmark::kMillisecond);
