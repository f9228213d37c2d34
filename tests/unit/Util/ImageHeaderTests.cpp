/*
 * Checks how picture headers are read and how the loader uses them to turn pictures away.
 * readImageHeader finds format and size from the leading bytes alone, loadImageWithinLimits gives
 * an image or an invalid one, and loadCheckedImage adds the fault that describeImageRefusal turns
 * into text for the user. Many inputs are small valid pictures whose header is rewritten to claim
 * another size, so a huge claim can be tested without a huge file. ScopedUserFolders is used where
 * a test needs files on disk.
 */
#include "Util/ImageHeader.h"
#include "Util/JpegImage.h"
#include "DamagedPictures.h"
#include "ImageFixtures.h"
#include "PictureFixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace marivolute;

namespace
{
// The stream reads the caller's block in place, without a copy, so the block must outlive this
// call.
std::optional<ImageHeaderInfo> headerOf (const juce::MemoryBlock& bytes)
{
    juce::MemoryInputStream in (bytes, false);
    return readImageHeader (in);
}

// Builds a block with one byte per value. Only the first byte of each int in memory is taken,
// which on a little-endian machine is the value itself for 0 to 255.
juce::MemoryBlock bytesOf (std::initializer_list<int> values)
{
    juce::MemoryBlock b;
    for (int v : values)
        b.append (&v, 1);
    return b;
}
} // namespace

TEST (ImageHeader, ReadsTheSizeEachDecoderWouldAllocate)
{
    struct Case { const char* what; juce::MemoryBlock bytes; ImageHeaderFormat format; int w, h; };
    // The sizes are those the header states, even when the data behind it is far smaller, as in
    // the rewritten pictures. In the hand-made JPEG the frame header holds 0, 7 and then 0, 5, and
    // since JPEG stores the height first, the result is 5 wide and 7 high.
    const Case cases[] = {
        { "png", imagefixtures::png (37, 11), ImageHeaderFormat::png, 37, 11 },
        { "png with a rewritten IHDR", imagefixtures::withPngSize (imagefixtures::png (2, 2), 100000, 3), ImageHeaderFormat::png, 100000, 3 },
        { "jpeg", imagefixtures::jpeg (40, 9), ImageHeaderFormat::jpeg, 40, 9 },
        { "jpeg with a rewritten frame", imagefixtures::withJpegSize (imagefixtures::jpeg (8, 8), 60000, 50000), ImageHeaderFormat::jpeg, 60000, 50000 },
        // Garbage and fill bytes between segments, then a progressive frame header.
        { "jpeg progressive after junk", bytesOf ({ 0xff, 0xd8, 0xff, 0xe0, 0, 4, 1, 2, 0x11, 0x22, 0xff, 0xff, 0xc2, 0, 11, 8, 0, 7, 0, 5, 1, 1, 0x11, 0 }),
          ImageHeaderFormat::jpeg, 5, 7 },
        { "gif (image descriptor, not the screen size)", imagefixtures::gif1x1(), ImageHeaderFormat::gif, 1, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto h = headerOf (c.bytes);
        // Stops the test here, since the checks below read through the optional.
        ASSERT_TRUE (h.has_value());
        EXPECT_EQ (h->format, c.format);
        EXPECT_EQ (h->width, c.w);
        EXPECT_EQ (h->height, c.h);
    }
}

TEST (ImageHeader, GifSizeComesFromTheFirstImageDescriptorAfterExtensions)
{
    // Screen 1 x 1, but the image descriptor asks for 65535 x 65535: that is
    // what the decoder would allocate.
    auto gif = imagefixtures::gif1x1();
    auto* p = static_cast<juce::uint8*> (gif.getData());
    // The comma is the byte that introduces an image descriptor. Writing the bound as i + 9 keeps
    // p[i + 8] inside the block and avoids subtracting from an unsigned size.
    for (size_t i = 0; i + 9 < gif.getSize(); ++i)
        if (p[i] == ',')
        {
            // Four bytes of left and top position follow the comma, then two each for width and
            // height. With all four set to 0xff both read as 65535 in either byte order.
            p[i + 5] = p[i + 6] = p[i + 7] = p[i + 8] = 0xff;
            break;
        }

    const auto h = headerOf (gif);
    ASSERT_TRUE (h.has_value());
    EXPECT_EQ (h->width, 65535);
    EXPECT_EQ (h->height, 65535);
}

TEST (ImageHeader, RefusesUnknownAndCutShortHeaders)
{
    const auto png = imagefixtures::png (4, 4);
    // The PNG is cut at 20 bytes: 8 of signature, 4 of chunk length, 4 of chunk type and 4 of
    // width, so the height is missing. In the fifth case the segment claims 40 bytes but only two
    // follow its length. A header that stops early must give no value, not a partly filled one.
    const juce::MemoryBlock cases[] = {
        {},
        bytesOf ({ 'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0 }),
        juce::MemoryBlock (png.getData(), 20),              // IHDR cut off
        bytesOf ({ 0xff, 0xd8, 0xff, 0xda, 0, 2 }),         // scan before any frame header
        bytesOf ({ 0xff, 0xd8, 0xff, 0xe0, 0, 40, 1, 2 }),  // segment runs past the end
        juce::MemoryBlock (imagefixtures::gif1x1().getData(), 24),
    };

    for (size_t i = 0; i < std::size (cases); ++i)
        EXPECT_FALSE (headerOf (cases[i]).has_value()) << "case " << i;
}

TEST (ImageHeader, SizeLimits)
{
    struct Case { int w, h; bool ok; };
    // Both limits are inclusive: 8192 x 8192 is 67,108,864 pixels, the very number the JPEG
    // refusal text quotes. The 8193 cases have few pixels, so only the side limit can refuse them.
    const Case cases[] = { { 1, 1, true }, { 8192, 8192, true }, { 8193, 1, false }, { 1, 8193, false },
                           { 0, 5, false }, { 5, 0, false }, { -1, 5, false } };
    for (const auto& c : cases)
        EXPECT_EQ (isDecodableImageSize (c.w, c.h), c.ok) << c.w << " x " << c.h;
}

TEST (ImageHeader, OversizedImagesAreRefusedBeforeDecodingWhileJuceAloneWouldDecodeThem)
{
    testsupport::ScopedUserFolders folders;

    // Real, complete images one pixel beyond the side limit: JUCE decodes
    // them, the guarded loader must not.
    for (auto [w, h] : { std::pair { 8193, 1 }, std::pair { 1, 8193 } })
    {
        const auto bytes = imagefixtures::png (w, h);
        // Shows that the picture itself is sound, so the refusal below can only come from the
        // limit.
        ASSERT_TRUE (juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize()).isValid());
        EXPECT_FALSE (loadImageWithinLimits (bytes.getData(), bytes.getSize()).isValid());

        const auto file = imagefixtures::write (folders.root().getChildFile ("big.png"), bytes);
        EXPECT_FALSE (loadImageWithinLimits (file).isValid());
    }

    // A header claiming a huge frame is refused without allocating it.
    const auto huge = imagefixtures::withPngSize (imagefixtures::png (2, 2), 60000, 60000);
    EXPECT_FALSE (loadImageWithinLimits (huge.getData(), huge.getSize()).isValid());
    // JPEG stores each side in 16 bits, so 65000 is close to the largest claim its header can
    // make.
    const auto hugeJpeg = imagefixtures::withJpegSize (imagefixtures::jpeg (8, 8), 65000, 65000);
    EXPECT_FALSE (loadImageWithinLimits (hugeJpeg.getData(), hugeJpeg.getSize()).isValid());
}

TEST (ImageHeader, DecodesPngAndJpegWithinLimits)
{
    testsupport::ScopedUserFolders folders;
    const juce::MemoryBlock images[] = { imagefixtures::png (12, 5), imagefixtures::jpeg (16, 8) };
    for (const auto& bytes : images)
    {
        const auto image = loadImageWithinLimits (bytes.getData(), bytes.getSize());
        ASSERT_TRUE (image.isValid());
        // Ties the two paths together: the size read from the header must be the size of the
        // decoded image.
        const auto header = headerOf (bytes);
        EXPECT_EQ (image.getWidth(), header->width);
        EXPECT_EQ (image.getHeight(), header->height);
    }

    EXPECT_FALSE (loadImageWithinLimits (folders.root().getChildFile ("missing.png")).isValid());
}

TEST (ImageHeader, EachRefusalNamesItsReasonInTheFormatGiven)
{
    auto cmyk = [] (J_COLOR_SPACE stored) {
        imagefixtures::JpegRecipe r;
        r.width = r.height = 16;
        r.stored = stored;
        return imagefixtures::encodeJpeg (r);
    };
    struct Case { const char* what; juce::MemoryBlock bytes; ImageFault fault; const char* text; };
    // Each row pins the fault and the exact text, so a change of wording has to be made here too.
    // 8192 x 8192 passes the side and pixel limits, and the progressive file is refused only by
    // its own lower limit of 40,000,000 pixels. One repeat more than maxJpegScans is enough for
    // tooMuchWork. The GIF counts as unreadable although readImageHeader can read its size,
    // because the loader does not take that format.
    const Case cases[] = {
        { "png without columns", imagefixtures::withPngSize (imagefixtures::png (2, 2), 0, 4), ImageFault::emptyFrame,
          "PNG holds no pixels: it declares 0 x 4." },
        { "jpeg without rows", imagefixtures::withJpegSize (imagefixtures::jpeg (8, 8), 8, 0), ImageFault::emptyFrame,
          "JPEG holds no pixels: it declares 8 x 0." },
        { "png beyond the side", imagefixtures::withPngSize (imagefixtures::png (2, 2), 8193, 1), ImageFault::tooLarge,
          "PNG is too large for a real-time plugin asset." },
        { "jpeg beyond the side", imagefixtures::withJpegSize (imagefixtures::jpeg (8, 8), 9000, 16), ImageFault::tooLarge,
          "JPEG is too large for a real-time plugin asset: at most 8192 x 8192 and 67,108,864 pixels." },
        { "progressive jpeg beyond its pixels", damagedpictures::tinyProgressiveDeclaring8192(), ImageFault::progressiveTooLarge,
          "Progressive JPEG is too large for a real-time plugin asset: at most 40,000,000 pixels." },
        { "cmyk", cmyk (JCS_CMYK), ImageFault::unsupportedColour,
          "JPEG is in CMYK or another colour model that cannot be imported: save it as RGB or greyscale." },
        { "ycck", cmyk (JCS_YCCK), ImageFault::unsupportedColour,
          "JPEG is in CMYK or another colour model that cannot be imported: save it as RGB or greyscale." },
        { "endless scans", picturefixtures::withRepeatedLastScan (imagefixtures::libjpeg (32, 32, { true }), maxJpegScans + 1),
          ImageFault::tooMuchWork, "JPEG has too many scans to decode in time for its size: save it again as a standard JPEG." },
        { "gif", imagefixtures::gif1x1(), ImageFault::unreadable, "That image could not be read." },
        { "cut jpeg", damagedpictures::cutAt (damagedpictures::smallJpeg(), 614), ImageFault::unreadable, "That image could not be read." },
        { "not a picture", juce::MemoryBlock ("not a png", 9), ImageFault::unreadable, "That image could not be read." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The whole result goes to describeImageRefusal, not just the fault, since some texts also
        // name the format and the declared size.
        const auto checked = loadCheckedImage (c.bytes.getData(), c.bytes.getSize());
        EXPECT_FALSE (checked.image.isValid());
        EXPECT_EQ (checked.fault, c.fault);
        EXPECT_EQ (describeImageRefusal (checked), c.text);
    }

    // A file beyond the read limit is refused by its size before a byte is read.
    testsupport::ScopedUserFolders folders;
    const auto big = folders.root().getChildFile ("big.jpg");
    ASSERT_TRUE (big.create().wasOk());
    // Growing the empty file with truncate sets its size without writing any data, so a file one
    // byte over the limit costs almost nothing to make.
    ASSERT_EQ (::truncate (big.getFullPathName().toRawUTF8(), (off_t) maxDecodedImageFileBytes + 1), 0);
    const auto checked = loadCheckedImage (big);
    EXPECT_EQ (checked.fault, ImageFault::fileTooLarge);
    EXPECT_EQ (describeImageRefusal (checked), "That image file is too large: at most 64 MiB.");
    // With no fault there is nothing to explain, so the text must be empty.
    CheckedImage fine;
    fine.fault = ImageFault::none;
    EXPECT_EQ (describeImageRefusal (fine), "");
}
