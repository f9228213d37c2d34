#include "UI/CustomLookAndFeel.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <unistd.h>

// Decoding the factory skin packs from the asset pack (set
// MARIVOLUTE_ASSET_PACK_DIR, or install the pack where the plug-in finds it).
// Each colour's ten PNGs are decoded once per process, so one run measures
// the first load of one colour, then of the other four, and the resident
// memory each phase adds.

namespace
{
long residentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose (f);
    }
    return resident * sysconf (_SC_PAGESIZE);
}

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
