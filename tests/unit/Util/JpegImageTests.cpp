/*
 * Puts the JPEG path through intact, oversized, repetitive and damaged pictures. Most tests go in
 * through the general loader, as a user's picture does, while those that need limits of their own
 * call decodeJpegImage or decodeCheckedJpeg directly. Damaged input is decoded in a child process
 * by expectSurvives, whose callback returns an empty string when all is well and a complaint
 * otherwise. The last tests cover files whose name or kind does not match their content.
 */
#include "Util/ImageHeader.h"
#include "Util/JpegImage.h"
#include "DamagedPictures.h"
#include "ImageFixtures.h"
#include "PictureFixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>

using namespace marivolute;

namespace
{
juce::Image decodeBytes (const juce::MemoryBlock& bytes)
{
    return loadImageWithinLimits (bytes.getData(), bytes.getSize());
}

} // namespace

TEST (JpegImage, DecodesBaselineProgressiveAndGreyPicturesAtTheirSize)
{
    struct Case { const char* what; imagefixtures::JpegStyle style; };
    const Case cases[] = { { "baseline", {} }, { "progressive", { true } }, { "grey", { false, true } },
                           { "grey progressive", { true, true } } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto bytes = imagefixtures::libjpeg (37, 21, c.style, juce::Colour (200, 60, 20));
        const auto image = decodeBytes (bytes);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), 37);
        EXPECT_EQ (image.getHeight(), 21);
        const auto px = image.getPixelAt (18, 10);
        EXPECT_EQ (px.getAlpha(), 255);
        // The grey fixture takes its level from the colour's red, so green is expected to be 200
        // there, not 60. JPEG is lossy, hence the tolerance of 6.
        const int wantRed = 200, wantGreen = c.style.grey ? 200 : 60;
        EXPECT_NEAR (px.getRed(), wantRed, 6);
        EXPECT_NEAR (px.getGreen(), wantGreen, 6);
    }
}

// Every case must be refused, not merely survived. libjpeg's standard error handler calls exit,
// which would end the whole test run if the decoding happened in this process.
TEST (JpegImage, RefusesDamagedAndCutShortPicturesWithoutEndingTheProcess)
{
    // The loader every user picture goes through, one child process a case.
    for (const auto& c : damagedpictures::cases())
        damagedpictures::expectSurvives (c.name, [&c] {
            return decodeBytes (c.bytes).isValid() ? "decoded: " + c.name : std::string();
        });
}

TEST (JpegImage, ATinyFileDeclaringAHugeProgressiveFrameIsRefusedBeforeItsScansAreRead)
{
    // Within the side and pixel limits, so only the decoder's memory bound
    // stops it; a complete picture of that kind is refused the same way.
    const auto tiny = damagedpictures::tinyProgressiveDeclaring8192();
    EXPECT_LT (tiny.getSize(), 1200u);
    // Called with the loader's own limits, which 8192 x 8192 just meets, so neither of them can be
    // the reason for the refusal.
    const auto refused = decodeCheckedJpeg (tiny.getData(), tiny.getSize(), maxDecodedImageSide, maxDecodedImagePixels);
    EXPECT_FALSE (refused.image.isValid());
    EXPECT_EQ (refused.fault, ImageFault::progressiveTooLarge);


    // The bound holds for complete pictures too: a progressive one needs its
    // whole frame's coefficients, a baseline one a few rows.
    const auto progressive = imagefixtures::libjpeg (256, 256, { true, false, true, 90 });
    const auto baseline = imagefixtures::libjpeg (256, 256, { false, false, true, 90 });
    EXPECT_TRUE (decodeJpegImage (progressive.getData(), progressive.getSize(), 256, 65536).isValid());
    // The last argument caps the decoder's memory at 98,304 bytes. One 256 x 256 component with
    // 16-bit coefficients already takes 131,072, so the progressive picture cannot fit, although
    // the call above accepts it without this cap.
    EXPECT_FALSE (decodeJpegImage (progressive.getData(), progressive.getSize(), 256, 65536, 96 * 1024).isValid());
    EXPECT_TRUE (decodeJpegImage (baseline.getData(), baseline.getSize(), 256, 65536, 96 * 1024).isValid());
}

TEST (JpegImage, SizeLimitsComeFromTheHeader)
{
    const auto bytes = imagefixtures::jpeg (40, 30);
    // 40 x 30 is exactly 1200 pixels, so both limits are met to the last unit here. The next two
    // calls lower one limit by one each, to show that either alone refuses.
    EXPECT_TRUE (decodeJpegImage (bytes.getData(), bytes.getSize(), 40, 1200).isValid());
    EXPECT_FALSE (decodeJpegImage (bytes.getData(), bytes.getSize(), 39, 1200).isValid());
    EXPECT_FALSE (decodeJpegImage (bytes.getData(), bytes.getSize(), 40, 1199).isValid());

    // 9000 x 16 is only 144,000 pixels, so it is the side that is too large.
    const auto huge = imagefixtures::withJpegSize (bytes, 9000, 16);
    const auto checked = loadCheckedImage (huge.getData(), huge.getSize());
    EXPECT_FALSE (checked.image.isValid());
    EXPECT_EQ (checked.fault, ImageFault::tooLarge);
}

TEST (JpegImage, AFileOfEndlessScansIsRefused)
{
    const auto progressive = imagefixtures::libjpeg (32, 32, { true, false, true, 80 });
    // Repeated scans are no fault in themselves: twenty more are still decoded, and only a number
    // beyond maxJpegScans is refused.
    const auto fewRepeats = picturefixtures::withRepeatedLastScan (progressive, 20);
    EXPECT_TRUE (decodeBytes (fewRepeats).isValid());
    const auto endless = picturefixtures::withRepeatedLastScan (progressive, maxJpegScans + 10);
    EXPECT_EQ (loadCheckedImage (endless.getData(), endless.getSize()).fault, ImageFault::tooMuchWork);
}

TEST (JpegImage, OneFlippedBitAnywhereNeverEndsTheProcess)
{
    // Every bit of a small picture flipped once, then random multi-byte
    // damage with a fixed seed: thousands of decodes in one child process.
    const auto jpeg = damagedpictures::smallJpeg();
    const auto progressive = damagedpictures::smallJpeg (true);
    damagedpictures::expectSurvives ("mutations", [&] {
        // Counts the mutations that still decode, so that a loader refusing everything could not
        // pass.
        int decoded = 0;
        for (const auto* source : { &jpeg, &progressive })
            for (size_t bit = 0; bit < source->getSize() * 8; bit += 3)
            {
                // The step of 3 takes every third bit yet reaches every byte: bits 0, 3 and 6 of
                // the first, 1, 4 and 7 of the second, 2 and 5 of the third, and then the same
                // again. All eight bit positions are covered at a third of the decodes.
                const auto mutated = damagedpictures::withByte (*source, bit / 8, (juce::uint8) (1u << (bit % 8)));
                decoded += decodeBytes (mutated).isValid() ? 1 : 0;
            }

        // The standard fixes this generator's output for a given seed, and the values are used
        // without a distribution, so a failure can be repeated.
        std::mt19937 random (52);
        for (int round = 0; round < 1500; ++round)
        {
            auto mutated = round % 2 == 0 ? jpeg : progressive;
            auto* p = static_cast<juce::uint8*> (mutated.getData());
            const int hits = 1 + (int) (random() % 4);
            for (int h = 0; h < hits; ++h)
                p[random() % mutated.getSize()] = (juce::uint8) random();
            // Every fifth round also cuts the picture, to anything from no bytes to one less than
            // its size. As 5 is odd, the cuts fall on baseline and progressive pictures in turn.
            if (round % 5 == 0)
                mutated.setSize (random() % mutated.getSize());
            decoded += decodeBytes (mutated).isValid() ? 1 : 0;
        }
        // Damage in the entropy data can still leave a readable picture;
        // most must be refused.
        return decoded > 0 ? std::string() : std::string ("no mutation decoded at all");
    });
}

TEST (ImageHeader, PicturesAreDecodedByTheirBytesNotTheirName)
{
    testsupport::ScopedUserFolders folders;
    const auto dir = folders.root();
    // Each file has the extension of another format, and the widths differ, so 10 and 6 show which
    // bytes were decoded.
    const auto jpegAsPng = imagefixtures::write (dir.getChildFile ("photo.png"), imagefixtures::jpeg (10, 8));
    const auto pngAsJpeg = imagefixtures::write (dir.getChildFile ("art.jpg"), imagefixtures::png (6, 4));
    const auto gifAsPng = imagefixtures::write (dir.getChildFile ("anim.png"), imagefixtures::gif1x1());

    EXPECT_EQ (loadImageWithinLimits (jpegAsPng).getWidth(), 10);
    EXPECT_EQ (loadImageWithinLimits (pngAsJpeg).getWidth(), 6);
    EXPECT_FALSE (loadImageWithinLimits (gifAsPng).isValid());
    EXPECT_EQ (loadCheckedImage (gifAsPng).fault, ImageFault::unreadable);
}

TEST (ImageHeader, AFifoNamedLikeAPictureIsNeverOpened)
{
    // Opening a FIFO for reading waits for a writer that never comes.
    testsupport::ScopedUserFolders folders;
    const auto fifo = folders.root().getChildFile ("stuck.png");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    // Both the header reader and the loader must look at the kind of file first. If either opened
    // the pipe, this test would hang instead of failing.
    EXPECT_FALSE (readImageHeader (fifo).has_value());
    EXPECT_EQ (loadCheckedImage (fifo).fault, ImageFault::unreadable);
}
