/*
 * Decodes three generated pictures with a callback that can refuse to go on, and checks that the
 * decoder gives up at the first refusal with a fault of its own and no image. An uninterrupted run
 * first counts how often the callback is asked, and that count places one of the later refusals.
 */
#include "Util/ImageHeader.h"
#include "Util/PngEncoder.h"
#include "ImageFixtures.h"

#include <gtest/gtest.h>

using marivolute::ImageFault;

namespace
{
juce::MemoryBlock noisyPngToStop (int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, false, juce::SoftwareImageType());
    juce::Random random (7);
    // The alpha is forced to opaque; random colours hardly compress, so the file stays large.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt() | 0xff000000u));
    juce::MemoryBlock bytes;
    marivolute::encodePng (image, [&bytes] (const void* d, size_t n) { bytes.append (d, n); return true; });
    return bytes;
}

juce::MemoryBlock gradientJpegToStop (int w, int h, bool progressive)
{
    imagefixtures::JpegStyle style;
    style.progressive = progressive;
    style.gradient = true;
    return imagefixtures::libjpeg (w, h, style);
}

struct PictureToStop
{
    const char* what;
    juce::MemoryBlock bytes;
};

std::vector<PictureToStop> picturesToStop()
{
    return { { "baseline JPEG", gradientJpegToStop (640, 480, false) },
             { "progressive JPEG", gradientJpegToStop (640, 480, true) },
             { "PNG", noisyPngToStop (640, 480) } };
}
} // namespace

TEST (PictureCancellation, ADecodeAsksBetweenPiecesAndStopsAtTheFirstNo)
{
    for (const auto& p : picturesToStop())
    {
        SCOPED_TRACE (p.what);
        int whole = 0;
        const auto full = marivolute::loadCheckedImage (p.bytes.getData(), p.bytes.getSize(), [&whole] { ++whole; return true; });
        ASSERT_EQ (full.fault, ImageFault::none);
        ASSERT_GE (whole, 8) << "asked in pieces, not once for the whole picture";

        // Stops at the very first question, early on and half way; as whole is at least 8, the
        // last value is 4 or more and differs from the 3.
        for (const int yesAnswers : { 0, 3, whole / 2 })
        {
            int asked = 0;
            // With yesAnswers at 3, the first three calls see 0, 1 and 2 and go on; the fourth
            // sees 3 and stops, leaving asked at 4.
            const auto stopped = marivolute::loadCheckedImage (p.bytes.getData(), p.bytes.getSize(),
                                                               [&asked, yesAnswers] { return asked++ < yesAnswers; });
            EXPECT_EQ (stopped.fault, ImageFault::cancelled) << yesAnswers;
            EXPECT_FALSE (stopped.image.isValid());
            EXPECT_EQ (asked, yesAnswers + 1) << "nothing decoded after the no";
        }
    }
}

TEST (PictureCancellation, AStoppedDecodeNamesWhyNotADamagedFile)
{
    // Filled in by hand, with a format set, to show that the cancellation decides the wording.
    marivolute::CheckedImage stopped;
    stopped.fault = ImageFault::cancelled;
    stopped.format = marivolute::ImageHeaderFormat::jpeg;
    EXPECT_EQ (marivolute::describeImageRefusal (stopped), "The import was cancelled.");
}
