#include "Assets/AssetRepository.h"
#include "UI/SkinPacks.h"
#include "Util/PackedImage.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>

// Building the factory skin packs at full size from the generated asset pack
// (MARIVOLUTE_ASSET_PACK_DIR overrides it). Each colour's ten PNGs are
// decoded once per process and kept packed, so one run measures the first
// load of one colour, then of all five, and the resident memory each phase
// adds. Run it on its own (--benchmark_filter=BM_ThemePackFirstLoad):
// another benchmark that loads the same art first leaves only unpacking to
// measure.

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
    using marivolute::ui::buildFactoryThemePack;
    using clock = std::chrono::steady_clock;

#ifdef MARIVOLUTE_BENCH_ASSET_PACK_DIR
    setenv ("MARIVOLUTE_ASSET_PACK_DIR", MARIVOLUTE_BENCH_ASSET_PACK_DIR, 0);
#endif

    for (auto _ : state)
    {
        const long before = residentBytes();
        const auto start = clock::now();
        const auto green = buildFactoryThemePack (0, {});
        const auto oneDone = clock::now();
        const long afterOne = residentBytes();

        int images = validImages (green);
        for (int engine = 1; engine < 5; ++engine)
            images += validImages (buildFactoryThemePack (engine, {}));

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

// Once per process: later loads only unpack what is kept.
BENCHMARK (BM_ThemePackFirstLoad)->Iterations (1)->Unit (benchmark::kMillisecond);

namespace
{
// One knob sheet kept at the size a scale-1.5 editor draws it (cells of
// 198), packed: the bytes it keeps against its pixels, and the time one
// unpacking takes (a colour that is switched to unpacks ten such pictures,
// side by side on the decode workers).
void BM_PackedKnobSheet (benchmark::State& state)
{
#ifdef MARIVOLUTE_BENCH_ASSET_PACK_DIR
    setenv ("MARIVOLUTE_ASSET_PACK_DIR", MARIVOLUTE_BENCH_ASSET_PACK_DIR, 0);
#endif
    const int side = (int) state.range (0);
    const auto sheet = AssetRepository::getInstance()
                           .decodeCompactSheetUncached ("green/rate/green_1_off.png",
                                                        [] (int w, int h) { return marivolute::ui::factorySheetGrid (marivolute::ui::SheetKind::knob, w, h); },
                                                        side)
                           .image;
    if (! sheet.isValid())
    {
        state.SkipWithError ("no asset pack found");
        return;
    }
    const auto packStart = std::chrono::steady_clock::now();
    const auto packed = marivolute::PackedImage::pack (sheet);
    const double packMs = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - packStart).count();

    for (auto _ : state)
        benchmark::DoNotOptimize (packed->unpack().getWidth());

    state.counters["pixels_MiB"] = (double) packed->getPixelByteCount() / (1024.0 * 1024.0);
    state.counters["packed_MiB"] = (double) packed->getByteCount() / (1024.0 * 1024.0);
    state.counters["pack_ms"] = packMs;
}
BENCHMARK (BM_PackedKnobSheet)->Arg (127)->Arg (198)->Unit (benchmark::kMillisecond);
} // namespace
