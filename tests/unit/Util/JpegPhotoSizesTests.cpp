#include "Util/ImageHeader.h"
#include "Util/JpegImage.h"
#include "ImageFixtures.h"
#include "PictureFixtures.h"

#include <gtest/gtest.h>
#include <chrono>

using namespace marivolute;

// Camera-sized pictures: each decode holds hundreds of megabytes, so these
// stay out of the sanitizer runs.
namespace
{
imagefixtures::JpegRecipe cameraPhotoRecipe (int w, int h, bool progressive, bool fullChroma)
{
    imagefixtures::JpegRecipe r;
    r.width = w;
    r.height = h;
    r.progressive = progressive;
    r.fullChroma = fullChroma;
    r.quality = 80;
    r.pixel = [w, h] (int x, int y) {
        return juce::Colour ((juce::uint8) (x * 255 / w), (juce::uint8) (y * 255 / h), (juce::uint8) (((x / 64) + (y / 64)) % 2 * 200 + 30));
    };
    return r;
}

double secondsForPhotoDecode (const std::function<void()>& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}
} // namespace

TEST (JpegPhotoSizes, ProgressiveFullChromaCameraPhotosDecode)
{
    // A 24 MP and a 35 MP photo re-saved as progressive 4:4:4 by an editor:
    // their coefficients alone are 144 and 210 MB.
    for (auto [w, h] : { std::pair { 6000, 4000 }, std::pair { 7000, 5000 } })
    {
        SCOPED_TRACE (testing::Message() << w << " x " << h);
        const auto bytes = imagefixtures::encodeJpeg (cameraPhotoRecipe (w, h, true, true));
        const auto checked = loadCheckedImage (bytes.getData(), bytes.getSize());
        ASSERT_EQ (checked.fault, ImageFault::none);
        ASSERT_EQ (checked.image.getWidth(), w);
        ASSERT_EQ (checked.image.getHeight(), h);
        const auto px = checked.image.getPixelAt (w / 2 + 10, h / 4 + 10);
        EXPECT_NEAR (px.getRed(), (w / 2 + 10) * 255 / w, 12);
        EXPECT_NEAR (px.getGreen(), (h / 4 + 10) * 255 / h, 12);
    }
}

TEST (JpegPhotoSizes, ProgressivePicturesAreLimitedByTheirPixelsAndSaySo)
{
    // At the limit the frame is taken (then found cut short); one row more
    // is refused from the header, with the limit named.
    const auto small = imagefixtures::libjpeg (64, 64, { true, false, false, 50 });
    const auto atLimit = imagefixtures::withJpegSize (small, 8000, 5000);
    const auto beyond = imagefixtures::withJpegSize (small, 8000, 5001);
    EXPECT_EQ (loadCheckedImage (atLimit.getData(), atLimit.getSize()).fault, ImageFault::unreadable);
    const auto refused = loadCheckedImage (beyond.getData(), beyond.getSize());
    EXPECT_EQ (refused.fault, ImageFault::progressiveTooLarge);
    EXPECT_EQ (describeImageRefusal (refused),
               "Progressive JPEG is too large for a real-time plugin asset: at most 40,000,000 pixels.");

    // A baseline picture is not buffered: the whole pixel limit holds.
    const auto baseline = imagefixtures::withJpegSize (imagefixtures::jpeg (64, 64), 8192, 8192);
    EXPECT_EQ (loadCheckedImage (baseline.getData(), baseline.getSize()).fault, ImageFault::unreadable);
}

TEST (JpegPhotoSizes, ManyScansOverALargeFrameAreRefusedBeforeTheyAreDecoded)
{
    // A flat 6000 x 4000 progressive picture whose last scan is repeated:
    // 150 repeats (148 KB) took 3.8 s to accept, 1000 took 2.3 s to refuse.
    imagefixtures::JpegRecipe flat;
    flat.width = 6000;
    flat.height = 4000;
    flat.progressive = true;
    const auto base = imagefixtures::encodeJpeg (flat);

    for (int repeats : { 150, 1000 })
    {
        const auto bytes = picturefixtures::withRepeatedLastScan (base, repeats);
        EXPECT_LT (bytes.getSize(), 200000u);
        CheckedImage checked;
        EXPECT_LT (secondsForPhotoDecode ([&] { checked = loadCheckedImage (bytes.getData(), bytes.getSize()); }), 0.5) << repeats;
        EXPECT_EQ (checked.fault, ImageFault::tooMuchWork) << repeats;
        EXPECT_EQ (describeImageRefusal (checked), "JPEG has too many scans to decode in time for its size: save it again as a standard JPEG.");
    }

    // The picture itself and a few extra scans are ordinary work.
    for (int repeats : { 0, 5 })
    {
        const auto bytes = picturefixtures::withRepeatedLastScan (base, repeats);
        EXPECT_EQ (loadCheckedImage (bytes.getData(), bytes.getSize()).fault, ImageFault::none) << repeats;
    }
}
