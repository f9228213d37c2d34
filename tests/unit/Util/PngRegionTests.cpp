/*
 * Holds decodePngRegion to one rule: a region must equal the same rectangle cut from what
 * decodePngImage gives for the whole file. Files come from JUCE's writer and from libpng's
 * simplified one, which adds the grey formats, and firstDifference turns a mismatch into readable
 * text. The second test covers rectangles, limits and damaged bytes for which no image may come
 * back.
 */
#include "Util/PngImage.h"
#include "Util/PngRegion.h"

#include "PngFixtures.h"

#include <gtest/gtest.h>
#include <png.h>

using namespace marivolute;
using pngfixtures::jucePng;
using pngfixtures::patterned;

namespace
{
/** A PNG in one of libpng's simplified formats (grey, grey with alpha, RGB),
    from the picture's red channel or its colours. */
juce::MemoryBlock libpngPng (const juce::Image& image, png_uint_32 format)
{
    // The simplified API wants the struct zeroed and its version set before any call.
    png_image png {};
    png.version = PNG_IMAGE_VERSION;
    png.width = (png_uint_32) image.getWidth();
    png.height = (png_uint_32) image.getHeight();
    png.format = format;
    const int channels = (int) PNG_IMAGE_SAMPLE_CHANNELS (format);
    std::vector<unsigned char> pixels ((size_t) (image.getWidth() * image.getHeight() * channels));
    size_t i = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // One or two channels mean grey, taken from red. The picture's own alpha is not used:
            // the second channel gets a made-up ramp from 40 to 239, so no pixel is fully
            // transparent or fully opaque.
            if (channels <= 2)
            {
                pixels[i++] = c.getRed();
                if (channels == 2)
                    pixels[i++] = (unsigned char) (40 + (x * 3 + y) % 200);
            }
            else
            {
                pixels[i++] = c.getRed();
                pixels[i++] = c.getGreen();
                pixels[i++] = c.getBlue();
            }
        }
    png_alloc_size_t size = 0;
    // With no buffer the call only works out the size needed; the second call writes into a block
    // of that size. The stride of 0 means tightly packed rows, which is how the loop above filled
    // them.
    EXPECT_NE (png_image_write_to_memory (&png, nullptr, &size, 0, pixels.data(), 0, nullptr), 0);
    juce::MemoryBlock block (size);
    EXPECT_NE (png_image_write_to_memory (&png, block.getData(), &size, 0, pixels.data(), 0, nullptr), 0);
    block.setSize (size);
    return block;
}

/** The first pixel where the region differs from the whole decode, or "". */
std::string firstDifference (const juce::Image& region, const juce::Image& whole, juce::Rectangle<int> area)
{
    if (! region.isValid())
        return "no region";
    // The size is checked before any pixel, since the loops below index the region by the area's
    // width and height and would read outside a smaller one. The area itself must lie inside the
    // whole picture.
    if (region.getWidth() != area.getWidth() || region.getHeight() != area.getHeight())
        return "size " + std::to_string (region.getWidth()) + " x " + std::to_string (region.getHeight());
    // Pixels are read as colours, not raw bytes, so the two images need not share a pixel format.
    const juce::Image::BitmapData a (region, juce::Image::BitmapData::readOnly), b (whole, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            if (a.getPixelColour (x, y) != b.getPixelColour (area.getX() + x, area.getY() + y))
                return "pixel " + std::to_string (x) + ", " + std::to_string (y);
    return {};
}
} // namespace

TEST (PngRegion, EveryRegionEqualsTheWholeDecodeCroppedInEveryPixelFormat)
{
    const auto picture = patterned (67, 45, true);
    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
    } files[] = {
        { "RGBA (JUCE)", jucePng (picture) },
        { "RGB (JUCE)", jucePng (patterned (67, 45, false).convertedToFormat (juce::Image::RGB)) },
        { "grey", libpngPng (picture, PNG_FORMAT_GRAY) },
        { "grey with alpha", libpngPng (picture, PNG_FORMAT_GA) },
        { "RGB (libpng)", libpngPng (picture, PNG_FORMAT_RGB) },
    };
    // The areas cover the top left corner, the inside, a block ending exactly at the right and
    // bottom edges (50 + 17 = 67, 30 + 15 = 45), the last pixel, the last row and the full
    // picture.
    const juce::Rectangle<int> areas[] = { { 0, 0, 10, 9 }, { 20, 13, 17, 11 }, { 50, 30, 17, 15 }, { 66, 44, 1, 1 },
                                           { 0, 44, 67, 1 }, { 0, 0, 67, 45 } };
    for (const auto& f : files)
    {
        const auto whole = decodePngImage (f.bytes.getData(), f.bytes.getSize(), 4096);
        ASSERT_TRUE (whole.isValid()) << f.what;
        for (const auto& area : areas)
            EXPECT_EQ (firstDifference (decodePngRegion (f.bytes.getData(), f.bytes.getSize(), area, 4096), whole, area), "")
                << f.what << " at " << area.toString();
        // An empty rectangle: the whole picture.
        EXPECT_EQ (firstDifference (decodePngRegion (f.bytes.getData(), f.bytes.getSize(), {}, 4096), whole, whole.getBounds()), "")
            << f.what;
    }
}

TEST (PngRegion, RegionsOutsideThePictureAndDamagedBytesGiveNothing)
{
    const auto bytes = jucePng (patterned (40, 40, true));
    const auto* data = bytes.getData();
    const auto size = bytes.getSize();

    // Areas that overlap the picture only in part are refused, not clipped: 30 + 11 = 41 is one
    // column too many for a width of 40.
    for (const auto& area : { juce::Rectangle<int> { 30, 0, 11, 5 }, { 0, 30, 5, 11 }, { -1, 0, 5, 5 }, { 0, -3, 5, 5 },
                              { 40, 40, 1, 1 } })
        EXPECT_FALSE (decodePngRegion (data, size, area, 4096).isValid()) << area.toString();
    // The limit is held against the picture's side of 40, although the region asked for is only 4
    // by 4.
    EXPECT_FALSE (decodePngRegion (data, size, { 0, 0, 4, 4 }, 39).isValid()) << "a side above the limit";
    EXPECT_FALSE (decodePngRegion (nullptr, 0, {}, 4096).isValid());
    // The text begins with the real PNG signature, so a check of the first eight bytes alone would
    // let it through.
    const char junk[] = "\x89PNG\r\n\x1a\n this is not a picture at all, only words";
    EXPECT_FALSE (decodePngRegion (junk, sizeof (junk), {}, 4096).isValid());

    // Cut short: the rows still there decode, a region reaching past them does not.
    juce::MemoryBlock cut (data, size * 2 / 3);
    // Rows 30 to 39 lie at the end of the compressed stream, in the part cut off.
    EXPECT_FALSE (decodePngRegion (cut.getData(), cut.getSize(), { 0, 30, 10, 10 }, 4096).isValid());
    juce::MemoryBlock headerOnly (data, 40);
    // Forty bytes end just inside the chunk after IHDR, so even the first rows have no data.
    EXPECT_FALSE (decodePngRegion (headerOnly.getData(), headerOnly.getSize(), { 0, 0, 4, 4 }, 4096).isValid());

    // Damage in the compressed rows: every byte of the middle flipped.
    juce::MemoryBlock damaged (bytes);
    // The chunk CRCs are not mended here. The region runs to the last row, and rows are
    // decompressed in order, so decoding it has to pass through the flipped bytes.
    for (size_t i = size / 3; i < size * 2 / 3; ++i)
        static_cast<unsigned char*> (damaged.getData())[i] ^= 0x5a;
    EXPECT_FALSE (decodePngRegion (damaged.getData(), damaged.getSize(), { 0, 20, 40, 20 }, 4096).isValid());
}
