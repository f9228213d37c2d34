/*
 * Checks the PNG encoder by round trip: patterned pictures go through encodePng into a memory
 * block, come back through loadCheckedImage and are compared pixel by pixel. Other tests reuse the
 * same collecting helper to compare the bytes of two runs, to stop a run part way with the
 * stillWanted callback and to count how often that callback is asked. The failure test calls
 * encodePng directly, because it needs sinks of its own.
 */
#include "Util/PngEncoder.h"
#include "Util/ImageHeader.h"

#include <gtest/gtest.h>
#include <functional>

using marivolute::encodePng;
using marivolute::PngEncodeOutcome;

namespace
{
/** A picture whose every pixel differs from its neighbours: a ramp with a
    hash on top, so that a wrong row, column or channel shows. */
juce::Image patternedPicture (juce::Image::PixelFormat format, int w, int h, bool withAlpha)
{
    juce::Image image (format, w, h, false, juce::SoftwareImageType());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // The unsigned constants make both products unsigned, so they wrap in a defined way.
            // The hash's low four bits go into red, the next four into green and bits 8 to 15 into
            // blue; each cast keeps its value modulo 256, so large coordinates wrap round.
            const auto n = (juce::uint32) (x * 2654435761u ^ y * 2246822519u);
            const auto alpha = withAlpha ? (juce::uint8) ((x * 37 + y * 11) % 256) : (juce::uint8) 255;
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 3 + (n & 15)), (juce::uint8) (y * 5 + ((n >> 4) & 15)),
                                                  (juce::uint8) (n >> 8), alpha));
        }
    return image;
}

juce::MemoryBlock encodedBytes (const juce::Image& image, const marivolute::StillWanted& stillWanted = {},
                          PngEncodeOutcome* outcome = nullptr)
{
    juce::MemoryBlock bytes;
    // This sink accepts every piece, so a run through this helper never fails for a refusal. After
    // a cancelled run the pieces written so far are still returned.
    const auto o = encodePng (image, [&bytes] (const void* d, size_t n) { bytes.append (d, n); return true; }, stillWanted);
    if (outcome != nullptr)
        *outcome = o;
    return bytes;
}

/** The PNG colour type from IHDR: 2 RGB, 6 RGBA. */
int pngColourType (const juce::MemoryBlock& png)
{
    // Byte 25 comes after the signature (8), the chunk's length and type (4 + 4), width and height
    // (4 + 4) and the bit depth (1). Output too short to hold it gives -1, which no case expects.
    return png.getSize() > 25 ? (int) static_cast<const juce::uint8*> (png.getData())[25] : -1;
}
} // namespace

TEST (PngEncoder, EveryPixelComesBackThroughTheCheckedDecoder)
{
    struct Case
    {
        const char* what;
        juce::Image image;
        int colourType;
        int tolerance; // premultiplied, made straight and premultiplied again, rounds twice
    };
    const Case cases[] = {
        { "an opaque ARGB picture (a decoded photo) is written as RGB", patternedPicture (juce::Image::ARGB, 67, 45, false), 2, 0 },
        { "a picture with transparency keeps its alpha", patternedPicture (juce::Image::ARGB, 67, 45, true), 6, 2 },
        { "an RGB picture", patternedPicture (juce::Image::RGB, 33, 70, false), 2, 0 },
        { "one pixel", patternedPicture (juce::Image::ARGB, 1, 1, false), 2, 0 },
        { "one row of more than a band's width", patternedPicture (juce::Image::ARGB, 500, 1, false), 2, 0 },
        { "a column taller than a band", patternedPicture (juce::Image::ARGB, 1, marivolute::pngEncodeBandRows * 3 + 5, false), 2, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PngEncodeOutcome outcome {};
        const auto png = encodedBytes (c.image, {}, &outcome);
        ASSERT_EQ (outcome, PngEncodeOutcome::written);
        EXPECT_EQ (pngColourType (png), c.colourType);
        const auto back = marivolute::loadCheckedImage (png.getData(), png.getSize());
        ASSERT_TRUE (back.image.isValid());
        ASSERT_EQ (back.image.getBounds(), c.image.getBounds());
        int worst = 0;
        for (int y = 0; y < c.image.getHeight(); ++y)
            for (int x = 0; x < c.image.getWidth(); ++x)
            {
                // The comparison is made on premultiplied values: a fully transparent pixel loses
                // its colour in storage, so its straight colour could not be expected back.
                const auto a = c.image.getPixelAt (x, y).getPixelARGB(), b = back.image.getPixelAt (x, y).getPixelARGB();
                for (auto [p, q] : { std::pair { a.getRed(), b.getRed() }, std::pair { a.getGreen(), b.getGreen() },
                                     std::pair { a.getBlue(), b.getBlue() }, std::pair { a.getAlpha(), b.getAlpha() } })
                    worst = juce::jmax (worst, std::abs ((int) p - (int) q));
            }
        EXPECT_LE (worst, c.tolerance);
    }
}

TEST (PngEncoder, TheSamePixelsGiveTheSameBytes)
{
    // The store names a converted picture by the digest of these bytes: a
    // picture converted twice must land on the same file.
    const auto image = patternedPicture (juce::Image::ARGB, 120, 90, false);
    // The copy has pixel memory of its own, so the bytes must follow from the pixel values and not
    // from where they lie.
    EXPECT_EQ (encodedBytes (image), encodedBytes (image.createCopy()));
}

TEST (PngEncoder, ItAsksBetweenBandsAndStopsAtTheFirstNo)
{
    const auto image = patternedPicture (juce::Image::ARGB, 64, marivolute::pngEncodeBandRows * 10, false);
    const auto whole = encodedBytes (image);

    int asked = 0;
    PngEncodeOutcome outcome {};
    // Calls 1, 2 and 3 get a yes and call 4 a no, so a count that stays at 4 shows the encoder did
    // not ask again.
    const auto part = encodedBytes (image, [&asked] { return ++asked < 4; }, &outcome);
    EXPECT_EQ (outcome, PngEncodeOutcome::cancelled);
    EXPECT_EQ (asked, 4) << "no band after the no";
    EXPECT_LT (part.getSize(), whole.getSize());

    asked = 0;
    encodedBytes (image, [&asked] { ++asked; return true; });
    EXPECT_EQ (asked, 10) << "once a band";
}

TEST (PngEncoder, ARefusingSinkOrNoPictureFails)
{
    const auto image = patternedPicture (juce::Image::ARGB, 64, 64, false);
    size_t taken = 0;
    // The sink counts a piece before judging it, so the piece that brings the total to 100 bytes
    // or more is refused. The picture has to encode to at least that much for the refusal to
    // happen.
    EXPECT_EQ (encodePng (image, [&taken] (const void*, size_t n) { taken += n; return taken < 100; }), PngEncodeOutcome::failed);
    EXPECT_EQ (encodePng (juce::Image(), [] (const void*, size_t) { return true; }), PngEncodeOutcome::failed);
}
