#include "Create/Workspace/CoreArtwork.h"
#include "Create/Workspace/CoreCards.h"
#include "Create/Workspace/CoreRecipes.h"
#include "Create/Workspace/PanelSurface.h"

#include "BenchSupport.h"

#include <BinaryData.h>
#include <benchmark/benchmark.h>

// The Cores page's pictures and the core detail's panel surface.
//
// BM_CoreArtDecode: what the first paint of the Cores page pays once per
// process for its 23 embedded pictures (PNG decode plus the flood fill that
// clears their backdrop), measured on fresh copies each iteration; the
// counter art_MiB is the art cache once every picture is in it.
// BM_FamilyOverviewRepaint and BM_FamilyGridRepaint/<f>: later paints of the
// six family cards and of one family's core cards (180 x 150 each) from the
// warm cache. BM_PanelTextureRender and BM_PanelSurfaceMiss/<w>/<h>: the
// texture passes alone, and a surface cache miss at a core detail size with
// its texture cached (the first open of a detail pays both).
// BM_PanelSurfaceRepaint: an ordinary repaint of the detail's surface.

namespace
{
using namespace marivolute::create;

std::vector<const char*> artNames()
{
    std::vector<const char*> names { yourCoresArtResourceName };
    for (const char* family : { "CLEAN WIDTH", "VINTAGE MEMORY", "MOTION FIELD", "DENSITY", "SPECTRAL / CHAOS" })
        names.push_back (familyArtResourceName (family));
    for (int id = 0; id < 17; ++id)
        names.push_back (coreArtResourceName (id));
    return names;
}

void BM_CoreArtDecode (benchmark::State& state)
{
    const auto names = artNames();
    for (auto _ : state)
        for (const char* name : names)
        {
            int size = 0;
            const auto* data = BinaryData::getNamedResource (name, size);
            auto image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
            removeEdgeConnectedWhite (image);
            benchmark::DoNotOptimize (image.getWidth());
        }

    double bytes = 0;
    for (const char* name : names)
    {
        const auto& image = getEmbeddedArtImage (name);
        bytes += (double) image.getWidth() * image.getHeight() * 4;
    }
    state.counters["art_MiB"] = bytes / (1024.0 * 1024.0);
    state.counters["pictures"] = (double) names.size();
}
BENCHMARK (BM_CoreArtDecode)->Unit (benchmark::kMillisecond);

void BM_FamilyOverviewRepaint (benchmark::State& state)
{
    juce::Image image (juce::Image::ARGB, 3 * 188, 2 * 158, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    const auto paintCards = [&g]
    {
        for (int i = 0; i < 6; ++i)
        {
            const juce::Rectangle<float> art ((float) (i % 3) * 188.0f + 60.0f, (float) (i / 3) * 158.0f + 30.0f, 56.0f, 56.0f);
            if (i == 5)
                drawYourCoresArtImage (g, art);
            else
                paintFamilyArt (g, art, coreFamilyTable[(size_t) i].name);
        }
    };
    paintCards(); // the first paint decodes; timed are the repaints
    for (auto _ : state)
        paintCards();
}
BENCHMARK (BM_FamilyOverviewRepaint)->Unit (benchmark::kMicrosecond);

void BM_FamilyGridRepaint (benchmark::State& state)
{
    const auto ids = familyCoreIds ((int) state.range (0));
    juce::Image image (juce::Image::ARGB, 3 * 188, 2 * 158, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    const auto paintCards = [&]
    {
        for (size_t i = 0; i < ids.size(); ++i)
            paintFactoryCoreCard (g, { (int) (i % 3) * 188, (int) (i / 3) * 158, 180, 150 }, getChorusCoreInfo (ids[i]), i == 0,
                                  i == 1, -1.0f);
    };
    paintCards();
    for (auto _ : state)
        paintCards();
}
BENCHMARK (BM_FamilyGridRepaint)->DenseRange (0, 4)->Unit (benchmark::kMicrosecond);

void BM_PanelTextureRender (benchmark::State& state)
{
    const int w = (int) state.range (0), h = (int) state.range (1);
    for (auto _ : state)
    {
        juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        renderPanelTexture (g, { 0.0f, 0.0f, (float) w, (float) h }, 1.0f);
    }
}
BENCHMARK (BM_PanelTextureRender)->Args ({ 480, 400 })->Args ({ 736, 560 })->Unit (benchmark::kMillisecond);

void BM_PanelSurfaceMiss (benchmark::State& state)
{
    const int w = (int) state.range (0), h = (int) state.range (1);
    uint32_t seed = 0;
    getPanelSurfaceImage (w, h, 100, seed); // the texture of that size is cached from here on
    for (auto _ : state)
        benchmark::DoNotOptimize (getPanelSurfaceImage (w, h, 100, ++seed).getWidth());

    // Fill both caches with detail-sized images for the memory figures.
    for (int i = 0; i < 20; ++i)
        getPanelSurfaceImage (736, 560 + 16 * (i % 4), 100 + i / 4, 0x517a9e11u);
    for (int i = 0; i < 6; ++i)
    {
        juce::Image image (juce::Image::ARGB, 8, 8, true);
        juce::Graphics g (image);
        getPanelTextureImage (g, { 0.0f, 0.0f, 736.0f, 560.0f + 4.0f * (float) i }, 1.0f);
    }
    const auto stats = getPanelSurfaceCacheStats();
    state.counters["surface_cache_MiB"] = (double) stats.surfaceBytes / (1024.0 * 1024.0);
    state.counters["texture_cache_MiB"] = (double) stats.textureBytes / (1024.0 * 1024.0);
}
BENCHMARK (BM_PanelSurfaceMiss)->Args ({ 480, 400 })->Args ({ 736, 560 })->Unit (benchmark::kMillisecond);

void BM_PanelSurfaceRepaint (benchmark::State& state)
{
    juce::Image image (juce::Image::ARGB, 736, 560, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    const auto spec = coreDetailSurfaceSpec ({ 0.0f, 0.0f, 736.0f, 560.0f });
    paintPanelSurface (g, spec);
    for (auto _ : state)
        paintPanelSurface (g, spec);
}
BENCHMARK (BM_PanelSurfaceRepaint)->Unit (benchmark::kMicrosecond);
} // namespace
