/*
 * Compares decodePngImage with JUCE's own loader on a small picture, then feeds it cut, altered
 * and foreign bytes that must give an invalid image. The inputs start as PNGs written by JUCE, and
 * the bad ones are mostly made by editing copies of those bytes. The size limit is tried on both
 * sides of its edge.
 */
#include "Util/PngImage.h"

#include <gtest/gtest.h>
#include <zlib.h>

using namespace marivolute;

namespace
{
juce::MemoryBlock encode (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

// PNG stores its integers big-endian. The casts come before the shifts because a byte promoted to
// int and shifted by 24 could run into the sign bit.
uint32_t be32 (const unsigned char* p) { return ((uint32_t) p[0] << 24) | ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 8) | p[3]; }

/** Flips a byte inside the first IDAT chunk's data and mends the chunk's CRC,
    so only the compressed stream is damaged. */
juce::MemoryBlock withDamagedImageData (juce::MemoryBlock png)
{
    auto* p = static_cast<unsigned char*> (png.getData());
    size_t pos = 8;
    // A chunk is length (4), type (4), data and CRC (4), hence the 12 bytes beside the data; the
    // first one starts after the 8-byte signature.
    while (pos + 12 <= png.getSize())
    {
        const uint32_t len = be32 (p + pos);
        if (std::memcmp (p + pos + 4, "IDAT", 4) == 0 && len > 8)
        {
            // Starting at 2 leaves the two-byte zlib header whole, so the damage (bytes 2, 5, 8
            // and so on) lies in the deflate data behind it.
            for (uint32_t i = 2; i < len; i += 3)
                p[pos + 8 + i] ^= 0xa5;
            // The CRC covers the type and the data but not the length field, so it starts at pos +
            // 4 and runs over len + 4 bytes.
            const uint32_t crc = (uint32_t) crc32 (crc32 (0, nullptr, 0), p + pos + 4, len + 4);
            for (unsigned k = 0; k < 4; ++k)
                p[pos + 8 + len + k] = (unsigned char) (crc >> (24 - 8 * k));
            break;
        }
        pos += 12 + len;
    }
    return png;
}
} // namespace

TEST (PngImage, DecodesColourAndAlphaAsJuceDoes)
{
    // The picture starts cleared, so (1, 1) below tests a transparent pixel, beside two opaque
    // ones and a half-transparent blue.
    juce::Image source (juce::Image::ARGB, 7, 5, true);
    source.setPixelAt (0, 0, juce::Colour (0xffff0000));
    source.setPixelAt (3, 2, juce::Colour (0x800000ff));
    source.setPixelAt (6, 4, juce::Colour (0xff10e020));
    const auto png = encode (source);

    const auto decoded = decodePngImage (png.getData(), png.getSize(), 64);
    ASSERT_TRUE (decoded.isValid());
    EXPECT_EQ (decoded.getWidth(), 7);
    EXPECT_EQ (decoded.getHeight(), 5);
    const auto reference = juce::ImageFileFormat::loadFrom (png.getData(), png.getSize());
    for (auto [x, y] : { std::pair { 0, 0 }, { 3, 2 }, { 6, 4 }, { 1, 1 } })
        EXPECT_EQ (decoded.getPixelAt (x, y).getARGB(), reference.getPixelAt (x, y).getARGB()) << x << "," << y;

    int w = 0, h = 0;
    EXPECT_TRUE (readPngDimensions (png.getData(), png.getSize(), w, h));
    EXPECT_EQ (w, 7);
    EXPECT_EQ (h, 5);
}

TEST (PngImage, DamagedOrOversizedDataGivesANullImage)
{
    juce::Image source (juce::Image::ARGB, 64, 64, true);
    source.clear ({ 10, 10, 40, 30 }, juce::Colours::orange);
    const auto png = encode (source);

    auto huge = png;
    // The width fills bytes 16 to 19. 64 is 00 00 00 40, and setting the second byte makes it 00
    // 40 00 40.
    static_cast<unsigned char*> (huge.getData())[17] = 0x40; // width 0x400040

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
    };
    // The 40-byte cut keeps the signature and the whole IHDR chunk (8 + 25 = 33 bytes) and seven
    // bytes of what follows, so the size can be read but no pixels can.
    const std::vector<Case> cases = {
        { "cut after the header", juce::MemoryBlock (png.getData(), 40) },
        { "cut in half", juce::MemoryBlock (png.getData(), png.getSize() / 2) },
        { "damaged compressed data", withDamagedImageData (png) },
        { "header claims a huge width", huge },
        { "not a PNG", juce::MemoryBlock ("GIF89a and some more bytes to read", 34) },
        { "empty", juce::MemoryBlock() },
    };
    for (const auto& c : cases)
        EXPECT_FALSE (decodePngImage (c.bytes.getData(), c.bytes.getSize(), 4096).isValid()) << c.what;

    // Above the caller's limit: refused from the header.
    EXPECT_FALSE (decodePngImage (png.getData(), png.getSize(), 63).isValid());
    // The limit is inclusive: a side of 64 passes at 64 and is refused at 63.
    EXPECT_TRUE (decodePngImage (png.getData(), png.getSize(), 64).isValid());
}
