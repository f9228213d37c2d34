/*
 * Packs generated pictures and checks that unpacking restores them byte for byte, together with
 * the tags of a compact frame sheet. The generator gives the same pixels for the same kind and
 * size, so a failure can be repeated from its message. The other cases cover the space saved, the
 * change of an RGB picture to ARGB, and the null result for a null picture or a raised cancel
 * flag.
 */
#include "Util/PackedImage.h"
#include "Util/FrameGrid.h"

#include <gtest/gtest.h>
#include <atomic>
#include <cstring>

using marivolute::PackedImage;

namespace
{
/** Pictures that exercise each way a row is stored: noise (stored as it
    is), horizontal and vertical gradients (differences to the left and
    above), half-transparent and clear areas, odd sizes. */
juce::Image picture (int kind, int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Random random (kind * 7919 + w);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            juce::Colour c;
            switch (kind)
            {
                case 0: c = juce::Colour ((juce::uint32) random.nextInt()); break;
                case 1: c = juce::Colour ((juce::uint8) (x * 3), (juce::uint8) (x * 5), (juce::uint8) x, (juce::uint8) 255); break;
                // Each row is one flat colour here, and the alpha wraps at 256: row 37 gives 259,
                // stored as 3.
                case 2: c = juce::Colour ((juce::uint8) y, (juce::uint8) (y * 2), (juce::uint8) (255 - y), (juce::uint8) (y * 7)); break;
                // The disc is measured in whole numbers, so a 1 x 1 picture has the limit 1 / 8 =
                // 0 and is wholly clear, while 300 x 300 gives 11250, a radius of about 106.
                default: c = (x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2) < w * h / 8
                                 ? juce::Colour (0x80ff2040).withAlpha ((juce::uint8) (x + y))
                                 : juce::Colours::transparentBlack;
            }
            image.setPixelAt (x, y, c);
        }
    return image;
}

void expectSamePixels (const juce::Image& a, const juce::Image& b, const std::string& what)
{
    ASSERT_TRUE (b.isValid()) << what;
    ASSERT_EQ (a.getBounds(), b.getBounds()) << what;
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
    // Only width times four bytes of each row are compared, because a line may be padded beyond
    // its pixels; both pictures have to be ARGB for that.
    for (int y = 0; y < a.getHeight(); ++y)
        ASSERT_EQ (std::memcmp (pa.getLinePointer (y), pb.getLinePointer (y), (size_t) a.getWidth() * 4), 0) << what << " row " << y;
}
} // namespace

TEST (PackedImage, UnpackingGivesBackEveryPixelExactly)
{
    const std::pair<int, int> sizes[] = { { 1, 1 }, { 1, 37 }, { 53, 1 }, { 131, 67 }, { 300, 300 } };
    for (int kind = 0; kind < 4; ++kind)
        for (const auto& [w, h] : sizes)
        {
            const auto original = picture (kind, w, h);
            const auto packed = PackedImage::pack (original);
            ASSERT_NE (packed, nullptr);
            EXPECT_EQ (packed->getPixelByteCount(), (size_t) w * (size_t) h * 4);
            expectSamePixels (original, packed->unpack(), "kind " + std::to_string (kind) + " " + std::to_string (w) + "x" + std::to_string (h));
        }
}

TEST (PackedImage, ACompactSheetKeepsItsTagsAndArtTakesAFractionOfItsPixels)
{
    // A sheet of frames kept at the size drawn, as the faceplate keeps knob art.
    const marivolute::FrameGrid grid { 4, 16, 60, 60, 6, 6, 66 };
    // 6 + 4 * 66 = 270 pixels a side hold four 60-pixel cells with a gap of 6 before, between and
    // after them.
    const auto sheet = picture (3, 6 + 4 * 66, 6 + 4 * 66);
    const auto compact = marivolute::makeCompactFrameSheet (sheet, grid, 40);
    ASSERT_EQ (marivolute::compactFrameSide (compact), 40);

    const auto packed = PackedImage::pack (compact);
    const auto back = packed->unpack();
    expectSamePixels (compact, back, "compact sheet");
    EXPECT_EQ (marivolute::compactFrameSide (back), 40);
    EXPECT_EQ (marivolute::compactSourceSize (back), marivolute::compactSourceSize (compact));
    EXPECT_LT (packed->getByteCount() * 4, packed->getPixelByteCount()) << "drawn art packs to under a quarter";

    // An RGB picture comes back as ARGB with the same colours.
    juce::Image rgb (juce::Image::RGB, 20, 10, true);
    rgb.clear (rgb.getBounds(), juce::Colours::teal);
    const auto fromRgb = PackedImage::pack (rgb)->unpack();
    EXPECT_EQ (fromRgb.getFormat(), juce::Image::ARGB);
    EXPECT_EQ (fromRgb.getPixelAt (19, 9), juce::Colours::teal);
}

TEST (PackedImage, NothingIsPackedFromANullPictureOrOnceCancelled)
{
    EXPECT_EQ (PackedImage::pack ({}), nullptr);
    // Raised before the call, so the null result does not depend on timing.
    std::atomic<bool> cancel { true };
    EXPECT_EQ (PackedImage::pack (picture (1, 50, 50), &cancel), nullptr);
}
