// Memory the asset repository holds once engine art is loaded from the
// generated pack, and the time its first decode takes. The pack is the one
// the build generates beside the VST3 bundle (MARIVOLUTE_ASSET_PACK_DIR
// overrides it).

#include "Assets/AssetRepository.h"
#include "Assets/FactoryArt.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{
namespace fa = marivolute::factoryart;

using benchsupport::residentBytes;

void pointAtThisBuildsPack()
{
#ifdef MARIVOLUTE_BENCH_ASSET_PACK_DIR
    setenv ("MARIVOLUTE_ASSET_PACK_DIR", MARIVOLUTE_BENCH_ASSET_PACK_DIR, 0);
#endif
}

/** The art one factory engine shows: its thumb, eight knob sheets and mix
    sheet (the look-and-feel's pack), both panels and its switch sheet. */
std::vector<juce::String> engineArtPaths (int engine)
{
    static const int artFamilyOfEngine[] = { 0, 2, 1, 3, 4 }; // engine order -> knob/mix/thumb order
    const int family = artFamilyOfEngine[engine];
    std::vector<juce::String> paths { fa::sliderThumbArtPath (family), fa::mixKnobArtPath (family) };
    for (int knob = 0; knob < 4; ++knob)
        for (bool on : { false, true })
            paths.push_back (fa::knobArtPath (family * 4 + knob, on));
    paths.push_back (fa::backpanelArtPath (engine, false));
    paths.push_back (fa::backpanelArtPath (engine, true));
    paths.push_back (fa::switchArtPath (engine));
    return paths;
}

void report (benchmark::State& state, const AssetRepository& repo, long residentGrowth)
{
    const auto use = repo.getMemoryUse();
    const double mib = 1024.0 * 1024.0;
    state.counters["images"] = use.images;
    state.counters["pixelMiB"] = (double) use.pixelBytes / mib;
    state.counters["fileMiB"] = (double) use.fileBytes / mib;
    state.counters["residentMiB"] = (double) residentGrowth / mib;
}

// engines = 1: only the engine on screen; 5: what preloading every theme holds.
void BM_EngineArtMemory (benchmark::State& state)
{
    pointAtThisBuildsPack();
    const int engines = (int) state.range (0);
    for (auto _ : state)
    {
        AssetRepository repo;
        const long before = residentBytes();
        int missing = 0;
        for (int e = 0; e < engines; ++e)
            for (const auto& path : engineArtPaths (e))
                missing += repo.getImage (path, true).image.isValid() ? 0 : 1;
        if (missing > 0)
        {
            state.SkipWithError ("the generated asset pack was not found");
            return;
        }
        state.PauseTiming();
        report (state, repo, residentBytes() - before);
        state.ResumeTiming();
    }
}
BENCHMARK (BM_EngineArtMemory)->Arg (1)->Arg (5)->Unit (benchmark::kMillisecond)->Iterations (1);

// The largest single decode: one 3132 x 3132 knob sheet.
void BM_KnobSheetFirstDecode (benchmark::State& state)
{
    pointAtThisBuildsPack();
    for (auto _ : state)
    {
        AssetRepository repo;
        if (! repo.getImage (fa::knobArtPath (0, false), true).image.isValid())
        {
            state.SkipWithError ("the generated asset pack was not found");
            return;
        }
    }
}
BENCHMARK (BM_KnobSheetFirstDecode)->Unit (benchmark::kMillisecond)->Iterations (3);
} // namespace
