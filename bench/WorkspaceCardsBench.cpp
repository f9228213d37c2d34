#include "Assets/PreviewFrames.h"
#include "Assets/UserAssetStore.h"
#include "Create/Workspace/LibraryCards.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>

// One Engines page of the workspace: six engine cards of 120 x 120, three
// with factory thumbnails from the asset pack and three with thumbnails
// from the user asset store. The first paint asks for the six 512 x 512
// pictures as previews at the size shown and paints empty art wells; the
// previews are made on the asset repository's decode workers, and later
// paints draw them. Run alone (--benchmark_filter=BM_EngineCards): the
// first paint needs a process that has decoded nothing yet.

namespace
{
using benchsupport::residentBytes;

std::vector<CreateEngineListItem> makePage()
{
    benchsupport::useScratchFolders();
#ifdef MARIVOLUTE_BENCH_ASSET_PACK_DIR
    setenv ("MARIVOLUTE_ASSET_PACK_DIR", MARIVOLUTE_BENCH_ASSET_PACK_DIR, 0);
#endif
    std::vector<CreateEngineListItem> page;
    for (int family = 0; family < 3; ++family)
    {
        CreateEngineListItem engine;
        engine.name = "Factory " + juce::String (family);
        engine.isFactory = true;
        engine.artFamily = family;
        page.push_back (engine);
    }
    for (int i = 0; i < 3; ++i)
    {
        juce::Image art (juce::Image::ARGB, 512, 512, true);
        {
            juce::Graphics g (art);
            g.setGradientFill (juce::ColourGradient (juce::Colour::fromHSV (0.2f * (float) i, 0.6f, 0.8f, 1.0f), 0, 0,
                                                     juce::Colours::black, 512, 512, true));
            g.fillAll();
        }
        const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getNonexistentChildFile ("bench-thumb", ".png", false);
        {
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (art, out);
        }
        marivolute::EngineAssetRef ref;
        ref.role = "engine_thumbnail";
        marivolute::importUserAsset (file, ref);
        CreateEngineListItem engine;
        engine.name = "User " + juce::String (i);
        engine.assets.push_back (ref);
        page.push_back (engine);
    }
    return page;
}

void paintPage (juce::Graphics& g, const std::vector<CreateEngineListItem>& page)
{
    for (size_t i = 0; i < page.size(); ++i)
        marivolute::create::paintEngineCard (g, { 8 + (int) (i % 3) * 128, 8 + (int) (i / 3) * 128, 120, 120 }, page[i],
                                             i == 0, i == 1, i == 2 ? 0.4f : -1.0f);
}

const std::vector<CreateEngineListItem>& page()
{
    static const auto p = makePage();
    return p;
}

/** The first paint on the calling thread (what the message thread spends),
    then how long until the six previews have arrived, and the resident
    memory the previews and their caches added by then. */
void BM_EngineCardsFirstPaint (benchmark::State& state)
{
    const auto& cards = page();
    juce::Image image (juce::Image::ARGB, 400, 270, true, juce::SoftwareImageType());
    double cachesMiB = 0.0, shownAfterMs = 0.0;
    for (auto _ : state)
    {
        const long before = residentBytes();
        const auto start = std::chrono::steady_clock::now();
        {
            juce::Graphics g (image);
            paintPage (g, cards);
        }
        state.PauseTiming();
        marivolute::PreviewFrames::getInstance().waitUntilIdle (120000);
        shownAfterMs = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
        cachesMiB = (double) (residentBytes() - before) / (1024.0 * 1024.0);
        state.ResumeTiming();
    }
    state.counters["caches_MiB"] = cachesMiB;
    state.counters["shown_after_ms"] = shownAfterMs;
    state.counters["previews_KiB"] = (double) marivolute::PreviewFrames::getInstance().getMemoryUse().pixelBytes / 1024.0;
}
BENCHMARK (BM_EngineCardsFirstPaint)->Iterations (1)->Unit (benchmark::kMillisecond);

void BM_EngineCardsRepeatPaint (benchmark::State& state)
{
    const auto& cards = page();
    juce::Image image (juce::Image::ARGB, 400, 270, true, juce::SoftwareImageType());
    {
        juce::Graphics warm (image);
        paintPage (warm, cards);
    }
    marivolute::PreviewFrames::getInstance().waitUntilIdle (120000);
    const long before = residentBytes();
    for (auto _ : state)
    {
        juce::Graphics g (image);
        paintPage (g, cards);
    }
    state.counters["rss_growth_KiB"] = (double) (residentBytes() - before) / 1024.0;
}
BENCHMARK (BM_EngineCardsRepeatPaint)->Unit (benchmark::kMicrosecond);
} // namespace
