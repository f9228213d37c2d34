#include "Util/ImageHeader.h"
#include "Util/JpegImage.h"
#include "PictureFixtures.h"

#include <gtest/gtest.h>

using namespace marivolute;

namespace
{
// A stored picture of four flat quarters: red, green over blue, white.
const juce::Colour orientationQuarters[2][2] = { { juce::Colour (230, 20, 20), juce::Colour (20, 220, 20) },
                                      { juce::Colour (20, 20, 230), juce::Colour (240, 240, 240) } };

juce::MemoryBlock orientationQuartersJpeg (int w, int h, bool progressive = false)
{
    imagefixtures::JpegRecipe r;
    r.width = w;
    r.height = h;
    r.progressive = progressive;
    r.quality = 95;
    r.pixel = [w, h] (int x, int y) { return orientationQuarters[y * 2 / h][x * 2 / w]; };
    return imagefixtures::encodeJpeg (r);
}

bool orientationColourNear (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) < 40 && std::abs (a.getGreen() - b.getGreen()) < 40
        && std::abs (a.getBlue() - b.getBlue()) < 40;
}

juce::Image decodeOriented (const juce::MemoryBlock& bytes)
{
    return loadImageWithinLimits (bytes.getData(), bytes.getSize());
}

enum OrientationQuarter { qRed, qGreen, qBlue, qWhite };
juce::Colour orientationQuarterColour (OrientationQuarter q) { return orientationQuarters[q / 2][q % 2]; }
} // namespace

TEST (JpegOrientation, EveryExifOrientationComesUpright)
{
    // What a viewer shows in each corner of a picture stored as
    //   red   green
    //   blue  white
    // under each orientation tag (the EXIF meaning of 1 to 8).
    struct Case { int orientation; bool turned; OrientationQuarter topLeft, topRight, bottomLeft, bottomRight; };
    const Case cases[] = {
        { 1, false, qRed, qGreen, qBlue, qWhite },   // as stored
        { 2, false, qGreen, qRed, qWhite, qBlue },   // mirrored left to right
        { 3, false, qWhite, qBlue, qGreen, qRed },   // turned half round
        { 4, false, qBlue, qWhite, qRed, qGreen },   // mirrored top to bottom
        { 5, true, qRed, qBlue, qGreen, qWhite },    // mirrored along the main diagonal
        { 6, true, qBlue, qRed, qWhite, qGreen },    // turned a quarter clockwise (a phone held upright)
        { 7, true, qWhite, qGreen, qBlue, qRed },    // mirrored along the other diagonal
        { 8, true, qGreen, qWhite, qRed, qBlue },    // turned a quarter anticlockwise
    };
    const int w = 96, h = 64;
    for (bool progressive : { false, true })
        for (bool bigEndian : { false, true })
            for (const auto& c : cases)
            {
                SCOPED_TRACE (testing::Message() << "orientation " << c.orientation << (progressive ? " progressive" : "")
                                                 << (bigEndian ? " MM" : " II"));
                const auto image = decodeOriented (picturefixtures::withExifOrientation (orientationQuartersJpeg (w, h, progressive), c.orientation, bigEndian));
                ASSERT_TRUE (image.isValid());
                const int outW = c.turned ? h : w, outH = c.turned ? w : h;
                ASSERT_EQ (image.getWidth(), outW);
                ASSERT_EQ (image.getHeight(), outH);
                EXPECT_TRUE (orientationColourNear (image.getPixelAt (outW / 4, outH / 4), orientationQuarterColour (c.topLeft)));
                EXPECT_TRUE (orientationColourNear (image.getPixelAt (3 * outW / 4, outH / 4), orientationQuarterColour (c.topRight)));
                EXPECT_TRUE (orientationColourNear (image.getPixelAt (outW / 4, 3 * outH / 4), orientationQuarterColour (c.bottomLeft)));
                EXPECT_TRUE (orientationColourNear (image.getPixelAt (3 * outW / 4, 3 * outH / 4), orientationQuarterColour (c.bottomRight)));
            }
}

TEST (JpegOrientation, APortraitPhonePhotoIsTurnedPixelForPixel)
{
    // Orientation 6: the stored rows become the picture's columns, the first
    // one on the right. Every pixel, with a height that leaves a part band.
    imagefixtures::JpegRecipe r;
    r.width = 70;
    r.height = 37;
    r.quality = 90;
    r.pixel = [] (int x, int y) { return juce::Colour ((juce::uint8) (x * 3), (juce::uint8) (y * 6), (juce::uint8) ((x + y) * 2)); };
    const auto stored = imagefixtures::encodeJpeg (r);
    const auto plain = decodeOriented (stored);
    const auto upright = decodeOriented (picturefixtures::withExifOrientation (stored, 6));
    ASSERT_TRUE (plain.isValid());
    ASSERT_TRUE (upright.isValid());
    ASSERT_EQ (upright.getWidth(), 37);
    ASSERT_EQ (upright.getHeight(), 70);
    int wrong = 0;
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 37; ++x)
            wrong += upright.getPixelAt (x, y) != plain.getPixelAt (y, 36 - x) ? 1 : 0;
    EXPECT_EQ (wrong, 0);

    // The size the header declares stays the stored frame's.
    const auto checked = loadCheckedImage (picturefixtures::withExifOrientation (stored, 6).getData(),
                                           picturefixtures::withExifOrientation (stored, 6).getSize());
    EXPECT_EQ (checked.width, 70);
    EXPECT_EQ (checked.height, 37);
}

TEST (JpegOrientation, DamagedOrStrangeExifLeavesThePictureAsStored)
{
    const auto stored = orientationQuartersJpeg (48, 32);
    const auto good = picturefixtures::withExifOrientation (stored, 6);
    // Offset of the TIFF header inside the file: SOI, APP1 marker and length, "Exif\0\0".
    const size_t tiff = 2 + 4 + 6;
    auto patched = [&] (size_t at, juce::uint8 value) {
        auto b = good;
        static_cast<juce::uint8*> (b.getData())[tiff + at] = value;
        return b;
    };
    struct Case { const char* what; juce::MemoryBlock bytes; };
    const Case cases[] = {
        { "orientation 9", picturefixtures::withExifOrientation (stored, 9) },
        { "orientation 0", picturefixtures::withExifOrientation (stored, 0) },
        { "no byte order", patched (0, 'X') },
        { "not 42", patched (2, 43) },
        { "directory past the end", patched (5, 0x7f) },
        { "orientation as a LONG", patched (8 + 2 + 12 + 2, 4) },
        { "two values", patched (8 + 2 + 12 + 4, 2) },
    };
    for (const auto& c : cases)
    {
        const auto image = decodeOriented (c.bytes);
        ASSERT_TRUE (image.isValid()) << c.what;
        EXPECT_EQ (image.getWidth(), 48) << c.what;
        EXPECT_TRUE (orientationColourNear (image.getPixelAt (10, 8), orientationQuarterColour (qRed))) << c.what;
    }

    // Only the first Exif segment counts; an XMP one before it is stepped over.
    auto twice = picturefixtures::withExifOrientation (picturefixtures::withExifOrientation (stored, 3), 6);
    EXPECT_EQ (decodeOriented (twice).getWidth(), 32);
    juce::MemoryBlock xmpFirst (good.getData(), 2);
    const char xmp[] = "\xff\xe1\x00\x1chttp://ns.adobe.com/xap/1.0/";
    xmpFirst.append (xmp, 2 + 0x1c);
    xmpFirst.append (static_cast<const char*> (good.getData()) + 2, good.getSize() - 2);
    EXPECT_EQ (decodeOriented (xmpFirst).getWidth(), 32);

    // Every cut of the segment's payload reads as orientation 1 or 6, never
    // past its end.
    const auto* payload = static_cast<const juce::uint8*> (good.getData()) + 6;
    const size_t payloadSize = (size_t) ((payload[-2] << 8) | payload[-1]) - 2;
    for (size_t n = 0; n <= payloadSize; ++n)
    {
        std::vector<juce::uint8> copy (payload, payload + n); // exactly n bytes, for the sanitizer
        const int o = readExifOrientation (copy.data(), n);
        EXPECT_TRUE (o == 1 || o == 6) << n;
    }
    EXPECT_EQ (readExifOrientation (payload, payloadSize), 6);

    // An Exif segment that runs past the end of the file is a cut file.
    auto cut = good;
    cut.setSize (30);
    EXPECT_FALSE (decodeOriented (cut).isValid());
}
