#include "Create/Workspace/PanelSurface.h"
#include "Create/Workspace/RecentImageCache.h"
#include "WorkspacePaintTestKit.h"

#include <gtest/gtest.h>

using namespace marivolute::create;
using workspacepaint::countDrawn;
using workspacepaint::meanColour;
using workspacepaint::paint;
using workspacepaint::sameImage;

namespace
{
/** The spread of brightness over an area, as luminance 0..255. */
float luminance (juce::Colour c)
{
    return 0.299f * c.getRed() + 0.587f * c.getGreen() + 0.114f * c.getBlue();
}
} // namespace

TEST (PanelSurface, HashIsTheThirtyTwoBitMixAndStaysInUnitRange)
{
    // Values worked out apart from the code, in unbounded integers reduced
    // modulo 2^32: a fault in the wrap-around (a signed or 64-bit product)
    // moves them.
    struct Case { uint32_t x, y; double expected; };
    const Case cases[] = {
        { 0, 0, 0.8250481382041059 },          { 1, 0, 0.8189435493316382 },
        { 0, 1, 0.832841326763709 },           { 12345, 678, 0.2710795564102862 },
        { 0xffffffffu, 3001, 0.012808562088523035 }, { 0x80000000u, 7, 0.8290294306891818 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (hash2D (c.x, c.y), c.expected, 1e-7) << c.x << ", " << c.y;

    for (uint32_t x = 0; x < 300; ++x)
        for (uint32_t y : { 0u, 17u, 3001u, 0xfffffff0u })
        {
            const float h = hash2D (x * 2654435761u, y);
            ASSERT_GE (h, 0.0f);
            ASSERT_LE (h, 1.0f);
        }
}

TEST (PanelSurface, GreyRampToneClassesAndMask)
{
    // Level 0 is grey 5, level 49 grey 242; levels outside are clamped and
    // alpha is stored rounded to 1/255.
    struct Grey { int level; float alpha; int grey, alpha255; };
    for (const auto& c : { Grey { 0, 1.0f, 5, 255 }, Grey { 49, 0.5f, 242, 128 }, Grey { -7, 0.0f, 5, 0 },
                           Grey { 80, 2.0f, 242, 255 }, Grey { 25, 0.02f, 126, 5 } })
    {
        const auto colour = textureGrey (c.level, c.alpha);
        EXPECT_EQ (colour.getRed(), c.grey) << c.level;
        EXPECT_EQ (colour.getGreen(), c.grey);
        EXPECT_EQ (colour.getBlue(), c.grey);
        EXPECT_EQ (colour.getAlpha(), c.alpha255) << c.alpha;
    }

    struct Tone { float c, base; };
    for (const auto& t : { Tone { 0.0f, 8 }, Tone { 0.1999f, 8 }, Tone { 0.2f, 14 }, Tone { 0.6f, 19 },
                           Tone { 0.9f, 25 }, Tone { 0.985f, 31 }, Tone { 1.0f, 31 } })
        EXPECT_EQ (textureToneClass (t.c).base, t.base) << t.c;

    // Lighter along the top and near 88 % of the width, darker at the bottom.
    const juce::Rectangle<float> area { 10, 20, 100, 50 };
    struct Mask { float px, py, expected; };
    for (const auto& m : { Mask { 10, 20, 1.15f }, Mask { 98, 20, 2.2f }, Mask { 10, 70, -1.2f },
                           Mask { -50, 200, -1.2f }, Mask { 98, 45, 1.05f } })
        EXPECT_NEAR (textureDensityMask (area, m.px, m.py), m.expected, 1e-5f) << m.px << ", " << m.py;
}

TEST (PanelSurface, FibreClustersHoldFourToElevenFibres)
{
    for (int c = 0; c < 44; ++c)
    {
        EXPECT_GE (textureFibreCount (c), 4) << c;
        EXPECT_LE (textureFibreCount (c), 11) << c;
    }
}

TEST (PanelSurface, RecentImageCacheReplacesTheLeastRecentlyUsed)
{
    RecentImageCache<int, 3> cache;
    const auto make = [] (juce::Image& image) { image = juce::Image (juce::Image::ARGB, 4, 4, true); };
    for (int key : { 1, 2, 3 })
        cache.get (key, make);
    cache.get (1, make); // 1 is now the most recent, 2 the least
    EXPECT_EQ (cache.renders(), 3);
    cache.get (4, make);
    EXPECT_EQ (cache.renders(), 4);
    EXPECT_EQ (cache.find (2), -1);
    EXPECT_GE (cache.find (1), 0);
    EXPECT_GE (cache.find (3), 0);
    EXPECT_EQ (cache.find (4), 1) << "the evicted entry's slot is reused";

    // A render that leaves the image null keeps the entry empty: it is taken
    // first next time and never counts as a hit.
    RecentImageCache<int, 2> failing;
    failing.get (7, [] (juce::Image&) {});
    failing.get (7, [] (juce::Image&) {});
    EXPECT_EQ (failing.renders(), 2);
    EXPECT_EQ (failing.size(), 0);
}

TEST (PanelSurface, AnEmptyOrAbsurdAreaPaintsNothingAndTouchesNoCache)
{
    const auto before = getPanelSurfaceCacheStats();
    const juce::Rectangle<float> areas[] = { { 0, 0, 0, 40 }, { 0, 0, 40, -3 }, { 0, 0, 1.0e9f, 40 },
                                             { 0, 0, std::numeric_limits<float>::quiet_NaN(), 40 } };
    for (const auto& area : areas)
    {
        const auto image = paint (48, 48, [&area] (juce::Graphics& g) { paintPanelSurface (g, { area, 1.0f, 7, 1.0f }); });
        EXPECT_EQ (countDrawn (image, image.getBounds()), 0);
    }
    // Nor does a scale that is not a size.
    for (float scale : { 0.0f, -1.0f, std::numeric_limits<float>::infinity() })
        paint (48, 48, [scale] (juce::Graphics& g) { paintPanelSurface (g, { { 0, 0, 40, 40 }, scale, 7, 1.0f }); });

    const auto after = getPanelSurfaceCacheStats();
    EXPECT_EQ (after.surfaceRenders, before.surfaceRenders);
    EXPECT_EQ (after.textureRenders, before.textureRenders);
}

TEST (PanelSurface, SurfaceImagesComeInBlocksAndRenderOncePerKey)
{
    // A 10 x 10 area asks for a 32 x 16 surface (and a 32 x 16 texture).
    const auto before = getPanelSurfaceCacheStats();
    const uint32_t seed = 0x5151u;
    paint (16, 16, [seed] (juce::Graphics& g) { paintPanelSurface (g, { { 3, 3, 10, 10 }, 1.0f, seed, 1.0f }); });
    const auto first = getPanelSurfaceCacheStats();
    EXPECT_EQ (first.surfaceRenders, before.surfaceRenders + 1);

    const auto& image = getPanelSurfaceImage (32, 16, 100, seed);
    EXPECT_EQ (getPanelSurfaceCacheStats().surfaceRenders, first.surfaceRenders) << "the 10 x 10 paint made a 32 x 16 image";
    EXPECT_EQ (image.getWidth(), 32);
    EXPECT_EQ (image.getHeight(), 16);

    // Painting again, and seeds equal in their low 10 bits, are hits; another
    // low-bit seed or scale is not.
    paint (16, 16, [seed] (juce::Graphics& g) { paintPanelSurface (g, { { 3, 3, 10, 10 }, 1.0f, seed, 0.5f }); });
    getPanelSurfaceImage (32, 16, 100, seed + 0x400u);
    EXPECT_EQ (getPanelSurfaceCacheStats().surfaceRenders, first.surfaceRenders);
    getPanelSurfaceImage (32, 16, 100, seed + 1u);
    getPanelSurfaceImage (32, 16, 150, seed);
    EXPECT_EQ (getPanelSurfaceCacheStats().surfaceRenders, first.surfaceRenders + 2);
}

TEST (PanelSurface, TheLeastRecentlyUsedOfTwentyOneSurfacesIsRenderedAgain)
{
    const uint32_t seed = 0x2a7u;
    const auto renders = [] { return getPanelSurfaceCacheStats().surfaceRenders; };
    const int start = renders();
    for (int i = 0; i < 21; ++i)
        getPanelSurfaceImage (32 * (i + 1), 16, 37, seed);
    EXPECT_EQ (renders(), start + 21);
    EXPECT_EQ (getPanelSurfaceCacheStats().surfaceEntries, 20);

    getPanelSurfaceImage (32 * 21, 16, 37, seed); // the newest: a hit
    EXPECT_EQ (renders(), start + 21);
    getPanelSurfaceImage (32, 16, 37, seed);      // the first was evicted
    EXPECT_EQ (renders(), start + 22);
}

TEST (PanelSurface, SameSizeAndScaleGiveTheSamePixels)
{
    const juce::Rectangle<float> area { 0, 0, 96, 40 };
    const auto a = paint (96, 40, [&area] (juce::Graphics& g) { renderPanelTexture (g, area, 1.0f); });
    const auto b = paint (96, 40, [&area] (juce::Graphics& g) { renderPanelTexture (g, area, 1.0f); });
    EXPECT_TRUE (sameImage (a, b));
    EXPECT_GT (countDrawn (a, a.getBounds()), 96 * 40 / 2) << "the texture covers the area";

    // Another scale places other marks.
    const auto c = paint (96, 40, [&area] (juce::Graphics& g) { renderPanelTexture (g, area, 1.5f); });
    EXPECT_FALSE (sameImage (a, c));
}

TEST (PanelSurface, SurfaceIsLitFromTheUpperLeftAndShadedAtTheBottom)
{
    const auto image = paint (240, 160, [] (juce::Graphics& g)
                              { paintPanelSurface (g, coreDetailSurfaceSpec ({ 0, 0, 240, 160 })); });

    // Rounded corners leave the very corner pixel clear; the inside is opaque
    // enough to hide the page under it (opacity 0.82).
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 60);
    EXPECT_GT (meanColour (image, { 20, 20, 200, 120 }).getAlpha(), 200);

    const float upperLeft = luminance (meanColour (image, { 10, 4, 40, 20 }));
    const float upperRight = luminance (meanColour (image, { 190, 4, 40, 20 }));
    const float bottom = luminance (meanColour (image, { 10, 140, 220, 16 }));
    EXPECT_GT (upperLeft, upperRight + 2.0f) << "the sheen comes from the upper left";
    EXPECT_GT (upperRight, bottom + 4.0f) << "the shade darkens the bottom";
}
