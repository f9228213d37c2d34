/*
 * Checks how factory backpanel pairs (an "off" and an "on" picture) are loaded at a drawn size,
 * looked up and parked. The fixture builds a small pack in a temporary folder, and the repository
 * and art store are shared singletons, so they are reset before and after each test. One test
 * compares rendered pixels, and the others look at which pictures are found. The store's make
 * count tells a reused picture from a newly decoded one, and whether a caller still holds a pair
 * decides if it can be found after a release.
 */
#include "Editor/BackpanelCache.h"
#include "Assets/ArtStore.h"
#include "Assets/FactoryArt.h"
#include "Assets/PackFixture.h"
#include "TestSupport.h"
#include "Util/ThemePreloadOwner.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>

namespace
{
namespace fa = marivolute::factoryart;
using marivolute::ui::SkinArtSizes;

/** A panel with fine stripes and noise: resampling it any other way than
    the faceplate's paint does shows in its pixels. */
juce::Image texturedPanel (int w, int h, juce::Colour tint)
{
    juce::Image image (juce::Image::ARGB, w, h, false);
    // Seeded from the size, so runs repeat exactly and the two 140 x 72 panels share one noise
    // pattern and differ by tint.
    juce::Random random (w * 31 + h);
    // The stripe adds at most 10/11 * 0.6, about 0.55, and the noise less than 0.4, so brightness
    // stays below 1 and no detail is lost to clipping.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelAt (x, y, tint.withBrightness ((float) ((x * 7 + y * 3) % 11) / 11.0f * 0.6f + random.nextFloat() * 0.4f));
    return image;
}

struct BackpanelTest : ::testing::Test
{
    testsupport::ScopedUserFolders folders;
    // Declared after folders, whose temporary directory it is built in. Members are destroyed in
    // reverse, so the directory outlives the pack.
    testsupport::PackFixture pack { folders.tmp().getChildFile ("pack") };
    juce::Image redOff = texturedPanel (140, 72, juce::Colours::red);
    juce::Image redOn = texturedPanel (140, 72, juce::Colours::orange);

    void SetUp() override
    {
        // Set 2 has both pictures and set 5 just the "off" one. No other set is in the pack, which
        // the missing-picture test relies on.
        pack.add (fa::backpanelArtPath (2, false), testsupport::pngOf (redOff))
            .add (fa::backpanelArtPath (2, true), testsupport::pngOf (redOn))
            .add (fa::backpanelArtPath (5, false), testsupport::makePng (14, 7, juce::Colours::white))
            .writeManifest();
        AssetRepository::getInstance().resetForTests();
        marivolute::ArtStore::getInstance().clear();
    }

    void TearDown() override
    {
        // Preloads are cancelled and joined first, so that none is still running while the
        // repository and store are reset.
        marivolute::ThemePreloadOwner::getInstance().cancelAndJoinAll();
        AssetRepository::getInstance().resetForTests();
        marivolute::ArtStore::getInstance().clear();
    }

    std::unique_ptr<testsupport::ScopedPackDir> dir = std::make_unique<testsupport::ScopedPackDir> (pack.root);
};

SkinArtSizes drawnAt (int w, int h)
{
    SkinArtSizes sizes;
    sizes.background = { w, h };
    return sizes;
}
} // namespace

TEST_F (BackpanelTest, APanelKeptAtTheSizeDrawnPutsTheSamePixelsOnScreen)
{
    // The faceplate paints its background into its bounds, below the header.
    const juce::Rectangle<int> face (5, 23, 61, 31);
    const auto kept = loadFactoryBackpanels (2, drawnAt (face.getWidth(), face.getHeight()));
    ASSERT_TRUE (kept.first.isValid());
    EXPECT_EQ (kept.first.getWidth(), 61);
    EXPECT_EQ (kept.first.getHeight(), 31);
    EXPECT_EQ (marivolute::compactSourceSize (kept.first), juce::Point<int> (140, 72)) << "the file's size is remembered";

    for (const auto& [file, small] : { std::pair (redOff, kept.first), std::pair (redOn, kept.second) })
    {
        // Both canvases start cleared, so pixels outside the face are equal and add nothing to the
        // difference.
        juce::Image fromFile (juce::Image::ARGB, 80, 60, true), fromKept (juce::Image::ARGB, 80, 60, true);
        {
            juce::Graphics g (fromFile);
            g.drawImage (file, face.getX(), face.getY(), face.getWidth(), face.getHeight(), 0, 0, file.getWidth(), file.getHeight());
        }
        {
            juce::Graphics g (fromKept);
            g.drawImage (small, face.getX(), face.getY(), face.getWidth(), face.getHeight(), 0, 0, small.getWidth(), small.getHeight());
        }
        // The renderer's rounding follows where on its canvas a pixel lies
        // (drawing the file's picture into canvases of two sizes differs
        // as much): a grey level or two at a few pixels, nothing on average.
        double total = 0.0;
        int largest = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 80; ++x)
            {
                const auto a = fromKept.getPixelAt (x, y), b = fromFile.getPixelAt (x, y);
                for (const int d : { a.getRed() - b.getRed(), a.getGreen() - b.getGreen(), a.getBlue() - b.getBlue() })
                {
                    total += std::abs (d);
                    largest = std::max (largest, std::abs (d));
                }
            }
        EXPECT_LE (largest, 2);
        // The mean runs over all 14400 channel values of the canvas, although the face covers 61 *
        // 31 pixels, or 5673 values. The limit therefore allows about 0.25 of a level per value
        // inside the face.
        EXPECT_LT (total / (80.0 * 60.0 * 3.0), 0.1);
    }

    // Asked again: the same pixels, not a second decode.
    const int made = marivolute::ArtStore::getInstance().getMakeCount();
    // Compares the pixel storage itself, not its contents. kept still holds the first pair here.
    EXPECT_EQ (loadFactoryBackpanels (2, drawnAt (face.getWidth(), face.getHeight())).first.getPixelData(), kept.first.getPixelData());
    EXPECT_EQ (marivolute::ArtStore::getInstance().getMakeCount(), made);
}

TEST_F (BackpanelTest, SetsAreClampedAndMissingPicturesStayNull)
{
    // The white set clamps from above; its missing "on" picture stays null.
    const auto white = loadFactoryBackpanels (17, {});
    // Index 17 must come out as set 5, the only one with a white picture.
    EXPECT_EQ (white.first.getPixelAt (0, 0), juce::Colours::white);
    EXPECT_FALSE (white.second.isValid());
    EXPECT_FALSE (loadFactoryBackpanels (-4, {}).first.isValid()) << "green: not in this pack";

    // Known to be missing: found without a decode.
    const auto found = findFactoryBackpanels (5, {});
    // A found pair with a null picture means "looked up and absent", unlike an empty optional. The
    // load of set 17 above has already settled set 5.
    ASSERT_TRUE (found.has_value());
    EXPECT_FALSE (found->second.isValid());
}

TEST_F (BackpanelTest, AParkedPairHoldsNoPixelsAndUnpacksWithoutADecode)
{
    const auto sizes = drawnAt (70, 36);
    parkFactoryBackpanels (2, sizes);
    auto& store = marivolute::ArtStore::getInstance();
    // The test holds no image from the parked pair, so its expanded pixels can go.
    store.releaseUnheld();
    EXPECT_FALSE (findFactoryBackpanels (2, sizes).has_value());
    EXPECT_EQ (store.getMemoryUse().expanded, 0);

    const int made = store.getMakeCount();
    const auto pair = loadFactoryBackpanels (2, sizes);
    EXPECT_EQ (store.getMakeCount(), made);
    EXPECT_EQ (pair.first.getWidth(), 70);
    // Unlike the lookup after the release, pair is still alive here.
    EXPECT_TRUE (findFactoryBackpanels (2, sizes).has_value()) << "shown while someone holds it";
}
