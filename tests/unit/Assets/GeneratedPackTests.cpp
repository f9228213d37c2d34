// The asset pack the build generates: where the plug-in looks for it, and
// whether each file is what its readers expect.

#include "Assets/AssetRepository.h"
#include "Assets/FactoryArt.h"
#include "Util/Digest.h"
#include "Util/PngImage.h"

#include <gtest/gtest.h>

#ifdef MARIVOLUTE_GENERATED_ASSET_PACK_DIR

using namespace marivolute;
using namespace marivolute::factoryart;

namespace
{
const juce::File packDir { MARIVOLUTE_GENERATED_ASSET_PACK_DIR };

// Gives a null image when the file can't be read. Its width is 0, so the size checks in the tests
// fail on it.
juce::Image decodeFile (const juce::String& path)
{
    juce::MemoryBlock bytes;
    if (! packDir.getChildFile (path).loadFileAsData (bytes))
        return {};
    return decodePngImage (bytes.getData(), bytes.getSize(), maxAssetPackImageSide);
}

// Cuts frame k out of a sheet, with frames numbered row by row from the top left. On a sheet of
// five columns, frame 7 is in column 7 % 5 = 2 and row 7 / 5 = 1.
juce::Image frame (const juce::Image& sheet, const SheetGeometry& geo, int k)
{
    // The clipped image refers to the sheet's pixels and doesn't copy them, so cutting many frames
    // from a large sheet stays cheap.
    return sheet.getClippedImage ({ geo.padding + (k % geo.columns) * geo.stride, geo.padding + (k / geo.columns) * geo.stride,
                                    geo.frameWidth, geo.frameHeight });
}

/** Mean absolute difference per channel between two images of one size. */
double difference (const juce::Image& a, const juce::Image& b)
{
    double sum = 0.0;
    // Samples a grid instead of each pixel: an image 300 wide is read at every fourth pixel in
    // both directions, and one under 128 wide in full.
    const int step = juce::jmax (1, a.getWidth() / 64);
    int n = 0;
    for (int y = 0; y < a.getHeight(); y += step)
        for (int x = 0; x < a.getWidth(); x += step, ++n)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            // The 8-bit channels are promoted to int before the subtraction, so a negative
            // difference reaches std::abs intact and doesn't wrap.
            sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) + std::abs (p.getBlue() - q.getBlue())
                   + std::abs (p.getAlpha() - q.getAlpha());
        }
    // Ten samples that differ only by 40 in total red give 40 / (4 * 10) = 1.0. An empty first
    // image gives 0 / 0, a NaN that fails the comparisons made below.
    return sum / (4.0 * n);
}

/** Average colour of the opaque pixels of an image. */
juce::Colour meanColour (const juce::Image& image)
{
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = 0; y < image.getHeight(); y += 4)
        for (int x = 0; x < image.getWidth(); x += 4)
        {
            const auto c = image.getPixelAt (x, y);
            // Soft edges and see-through areas are left out, so that they don't pull the average
            // away from the body's colour.
            if (c.getAlpha() < 250)
                continue;
            r += c.getRed();
            g += c.getGreen();
            b += c.getBlue();
            ++n;
        }
    // Without an opaque sample there is nothing to divide by, and the result is transparent black.
    return n == 0 ? juce::Colour() : juce::Colour ((juce::uint8) (r / n), (juce::uint8) (g / n), (juce::uint8) (b / n));
}
} // namespace

TEST (GeneratedPack, ThePluginModuleFindsThePackBesideItsBundle)
{
    const juce::File module (MARIVOLUTE_BUILT_VST3_MODULE);
    EXPECT_EQ (findAssetPackRoot (buildAssetPackCandidates (module)), packDir);
    // In a VST3 bundle the module sits in an architecture folder inside Contents, inside the
    // bundle. Four steps up is therefore the folder that holds the bundle, and the pack must lie
    // directly in it.
    EXPECT_EQ (packDir.getParentDirectory(), module.getParentDirectory().getParentDirectory().getParentDirectory().getParentDirectory());
}

TEST (GeneratedPack, TheManifestListsEveryFileWithItsSizeDigestAndDimensions)
{
    AssetPackManifest manifest;
    ASSERT_TRUE (manifest.load (packDir.getChildFile ("manifest.json")));
    ASSERT_TRUE (manifest.isCompatible());

    const auto files = packFiles();
    // With equal counts, finding each listed path below also rules out extra manifest entries, as
    // long as the list has no duplicates.
    ASSERT_EQ (manifest.entries.size(), files.size());
    for (const auto& f : files)
    {
        const auto* entry = manifest.findEntry (f.path);
        ASSERT_NE (entry, nullptr) << f.path;
        EXPECT_EQ (entry->relativePath, f.path);
        // One read of the bytes serves the size, the digest and the dimensions, so the three
        // describe the same content.
        juce::MemoryBlock bytes;
        ASSERT_TRUE (packDir.getChildFile (f.path).loadFileAsData (bytes)) << f.path;
        EXPECT_EQ (entry->sizeBytes, (juce::int64) bytes.getSize()) << f.path;
        EXPECT_EQ (entry->sha256, sha256Hex (bytes)) << f.path;
        int w = 0, h = 0;
        ASSERT_TRUE (readPngDimensions (bytes.getData(), bytes.getSize(), w, h)) << f.path;
        // The dimensions in the PNG are compared with the pack list and then with the manifest, so
        // all three must agree.
        EXPECT_EQ (w, f.width) << f.path;
        EXPECT_EQ (h, f.height) << f.path;
        EXPECT_EQ (entry->width, w) << f.path;
        EXPECT_EQ (entry->height, h) << f.path;
    }
}

TEST (GeneratedPack, KnobsTurnThroughTheirFramesAndLightUpInTheOnState)
{
    // Index 1 is a coloured knob with a sheet for each light state; 22 is the white main knob,
    // which has one sheet for both.
    for (int artIndex : { 1, 22 })
    {
        const auto off = decodeFile (knobArtPath (artIndex, false));
        ASSERT_EQ (off.getWidth(), knobSheet.sheetWidth());
        // Consecutive frames differ (the knob turns); the padding between
        // frames stays clear.
        for (int k : { 0, 25, 50, 75 })
            EXPECT_GT (difference (frame (off, knobSheet, k), frame (off, knobSheet, k + 10)), 1.0) << artIndex << " frame " << k;
        // Row 5 lies in the padding above the first row of frames. Steps of 97 pixels give 33
        // samples across the 3132 pixel width.
        for (int x = 0; x < off.getWidth(); x += 97)
            EXPECT_EQ (off.getPixelAt (x, 5).getAlpha(), 0);

        const auto on = decodeFile (knobArtPath (artIndex, true));
        // From index 20 on, both states name the same file, so a comparison would find no
        // difference.
        if (artIndex < 20)
        {
            EXPECT_GT (difference (frame (off, knobSheet, 90), frame (on, knobSheet, 90)), 1.0);
        }
    }
}

TEST (GeneratedPack, SwitchesShowTheirStatesAndRepeatOffAfterFrame17)
{
    // Two coloured sheets, the first and the last, and the neutral one that index 5 falls back to.
    for (int index : { 0, 4, 5 })
    {
        const auto sheet = decodeFile (switchArtPath (index));
        ASSERT_EQ (sheet.getWidth(), 2560);
        EXPECT_GT (difference (frame (sheet, switchSheet, switchOnFrame), frame (sheet, switchSheet, switchOffFrame)), 1.0);
        EXPECT_GT (difference (frame (sheet, switchSheet, 8), frame (sheet, switchSheet, switchOffFrame)), 0.5);
        // Frames 18 to 24 must match the off frame exactly at the sampled pixels; the channel sums
        // are whole numbers, so comparing with 0.0 needs no tolerance.
        for (int k = 18; k < 25; ++k)
            EXPECT_EQ (difference (frame (sheet, switchSheet, k), frame (sheet, switchSheet, switchOffFrame)), 0.0) << k;
    }
}

TEST (GeneratedPack, PanelsAreMachinedFaceplatesInTheirEnginesColour)
{
    // Panel order: green, blue, red, purple, black, white.
    const auto green = meanColour (decodeFile (backpanelArtPath (0, false)));
    // Index 1 is blue for panels but red for knobs and mix knobs, so indices can't be carried over
    // from one kind of art to another.
    const auto blue = meanColour (decodeFile (backpanelArtPath (1, false)));
    const auto red = meanColour (decodeFile (backpanelArtPath (2, false)));
    const auto black = meanColour (decodeFile (backpanelArtPath (4, false)));
    const auto white = meanColour (decodeFile (backpanelArtPath (5, false)));
    EXPECT_GT (green.getGreen(), green.getRed());
    EXPECT_GT (blue.getBlue(), blue.getRed());
    EXPECT_GT (red.getRed(), red.getBlue());
    EXPECT_GT (white.getPerceivedBrightness(), 0.6f);
    EXPECT_LT (black.getPerceivedBrightness(), 0.2f);

    for (int index = 0; index < 6; ++index)
    {
        const auto off = decodeFile (backpanelArtPath (index, false));
        const auto on = decodeFile (backpanelArtPath (index, true));
        ASSERT_EQ (off.getWidth(), panelWidth);
        ASSERT_EQ (on.getHeight(), panelHeight);
        // Opaque body; the light-on panel is the same plate with its lights lit.
        EXPECT_EQ (off.getPixelAt (panelWidth / 2, panelHeight / 2).getAlpha(), 255);
        // This point is on a light: it has to brighten by more than 0.2 on a scale of 0 to 1.
        EXPECT_GT (on.getPixelAt (700, 62).getBrightness(), off.getPixelAt (700, 62).getBrightness() + 0.2f) << index;
        // This patch is bare plate away from the lights, where the two panels may differ by less
        // than half a level per channel on average.
        EXPECT_LT (difference (off.getClippedImage ({ 60, 590, 300, 60 }), on.getClippedImage ({ 60, 590, 300, 60 })), 0.5);
    }
}

TEST (GeneratedPack, ThumbsAndThumbnailsHaveTheirRoleSizes)
{
    // There are five thumbs but six thumbnails: a thumb index past 4 gives the black one again, as
    // white has none of its own.
    for (int index = 0; index < 5; ++index)
    {
        const auto thumb = decodeFile (sliderThumbArtPath (index));
        EXPECT_EQ (thumb.getWidth(), sliderThumbWidth);
        EXPECT_EQ (thumb.getHeight(), sliderThumbHeight);
        EXPECT_EQ (thumb.getPixelAt (100, 200).getAlpha(), 255);
        EXPECT_EQ (thumb.getPixelAt (2, 2).getAlpha(), 0);
    }
    for (int index = 0; index < 6; ++index)
    {
        const auto tile = decodeFile (thumbnailArtPath (index));
        EXPECT_EQ (tile.getWidth(), thumbnailSize);
        EXPECT_EQ (tile.getHeight(), thumbnailSize);
    }
    const auto mix = decodeFile (mixKnobArtPath (5));
    EXPECT_EQ (mix.getWidth(), 1632);
    EXPECT_GT (difference (frame (mix, mixSheet, 10), frame (mix, mixSheet, 60)), 1.0);
}

#endif
