#include "Util/ImageHeader.h"
#include "Util/PngChunkFilter.h"
#include "Util/PngImage.h"
#include "Util/PngRegion.h"
#include "PictureFixtures.h"
#include "PngFixtures.h"

#include <gtest/gtest.h>
#include <chrono>

using namespace marivolute;

namespace
{
// What each zTXt chunk of the hostile files inflates to: just under libpng's
// default limit for one chunk.
constexpr size_t zTxtInflatedBytes = 7900000;

juce::MemoryBlock bytesThroughChunkFilter (const juce::MemoryBlock& png, int* skipped = nullptr)
{
    PngChunkFilter filter (png.getData(), png.getSize());
    juce::MemoryBlock out;
    char buffer[333]; // odd, so pieces straddle reads
    for (size_t n; (n = filter.read (buffer, sizeof (buffer))) > 0;)
        out.append (buffer, n);
    if (skipped != nullptr)
        *skipped = filter.getSkippedChunks();
    return out;
}

double secondsForChunkedDecode (const std::function<void()>& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

std::string firstPixelDifference (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return "sizes differ";
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                return std::to_string (x) + "," + std::to_string (y);
    return {};
}
} // namespace

TEST (PngChunkFilter, TextChunksBeforeTheImageAreNeverInflated)
{
    // 64 x 48 with 20 zTXt chunks of 7.9 MB each: libpng's simplified reader
    // inflated and kept them all (over a second and 143 MiB).
    const auto plain = pngfixtures::jucePng (pngfixtures::patterned (64, 48, true));
    const auto hostile = picturefixtures::withTextChunks (plain, 20, zTxtInflatedBytes);
    ASSERT_LT (hostile.getSize(), 200000u);

    int skipped = 0;
    EXPECT_EQ (bytesThroughChunkFilter (hostile, &skipped), plain) << "libpng sees the file without its text";
    EXPECT_EQ (skipped, 20);

    const auto reference = decodePngImage (plain.getData(), plain.getSize(), 4096);
    juce::Image whole, region, checked;
    const double seconds = secondsForChunkedDecode ([&] {
        whole = decodePngImage (hostile.getData(), hostile.getSize(), 4096);
        region = decodePngRegion (hostile.getData(), hostile.getSize(), {}, 4096);
        checked = loadImageWithinLimits (hostile.getData(), hostile.getSize());
    });
    EXPECT_LT (seconds, 0.25);
    EXPECT_EQ (firstPixelDifference (whole, reference), "");
    EXPECT_EQ (firstPixelDifference (region, reference), "");
    EXPECT_EQ (firstPixelDifference (checked, reference), "");
}

TEST (PngChunkFilter, NineHundredTextChunksCostNoMoreThanTwenty)
{
    // 6.9 MB that took 200 s and 7 GB to accept.
    const auto plain = pngfixtures::jucePng (pngfixtures::patterned (64, 48, false));
    const auto hostile = picturefixtures::withTextChunks (plain, 900, zTxtInflatedBytes);
    int skipped = 0;
    EXPECT_EQ (bytesThroughChunkFilter (hostile, &skipped).getSize(), plain.getSize());
    EXPECT_EQ (skipped, 900);

    juce::Image image;
    EXPECT_LT (secondsForChunkedDecode ([&] { image = loadImageWithinLimits (hostile.getData(), hostile.getSize()); }), 0.25);
    EXPECT_EQ (firstPixelDifference (image, decodePngImage (plain.getData(), plain.getSize(), 4096)), "");
}

TEST (PngChunkFilter, KeepsWhatShapesThePixelsAndStepsOverTheRest)
{
    struct Case { const char* type; bool decoded; };
    const Case cases[] = { { "IHDR", true }, { "PLTE", true }, { "IDAT", true }, { "IEND", true },
                           { "tRNS", true }, { "gAMA", true }, { "cHRM", true }, { "sRGB", true }, { "sBIT", true },
                           { "XYZW", true }, // unknown but critical: libpng must see it to refuse it
                           { "tEXt", false }, { "zTXt", false }, { "iTXt", false }, { "iCCP", false },
                           { "eXIf", false }, { "sPLT", false }, { "tIME", false }, { "xyzw", false } };
    for (const auto& c : cases)
        EXPECT_EQ (isPngChunkDecoded (reinterpret_cast<const unsigned char*> (c.type)), c.decoded) << c.type;

    // Text after the image data is stepped over too; the gamma chunk stays.
    const auto plain = pngfixtures::jucePng (pngfixtures::patterned (8, 8, true));
    const auto* p = static_cast<const char*> (plain.getData());
    juce::MemoryBlock withGamma (p, 33), expected (p, 33);
    const juce::uint8 gamma[] = { 0, 1, 0x86, 0xa0 };
    picturefixtures::appendPngChunk (withGamma, "gAMA", gamma, 4);
    picturefixtures::appendPngChunk (expected, "gAMA", gamma, 4);
    picturefixtures::appendPngChunk (withGamma, "tEXt", "Title\0x", 7);
    withGamma.append (p + 33, plain.getSize() - 33 - 12);
    expected.append (p + 33, plain.getSize() - 33 - 12);
    picturefixtures::appendPngChunk (withGamma, "iTXt", "k\0\0\0\0\0v", 7);
    withGamma.append (p + plain.getSize() - 12, 12);
    expected.append (p + plain.getSize() - 12, 12);
    int skipped = 0;
    EXPECT_EQ (bytesThroughChunkFilter (withGamma, &skipped), expected);
    EXPECT_EQ (skipped, 2);
}

TEST (PngChunkFilter, CutShortOrLyingChunksReachLibpngWhichRefusesThem)
{
    const auto plain = pngfixtures::jucePng (pngfixtures::patterned (16, 16, true));
    const auto hostile = picturefixtures::withTextChunks (plain, 3, 1000);

    // Every cut before the end chunk: the filter passes what is there, nothing
    // is read past the end, and libpng refuses it.
    for (size_t n = 0; n < hostile.getSize() - 12; n += 7)
    {
        const juce::MemoryBlock cut (hostile.getData(), n);
        EXPECT_LE (bytesThroughChunkFilter (cut).getSize(), n);
        EXPECT_FALSE (decodePngImage (cut.getData(), cut.getSize(), 4096).isValid()) << n;
        EXPECT_FALSE (decodePngRegion (cut.getData(), cut.getSize(), {}, 4096).isValid()) << n;
    }

    // A text chunk whose length runs past the end (2 GB) ends the bytes
    // libpng sees: it would allocate that length before finding no data.
    auto lying = hostile;
    static_cast<juce::uint8*> (lying.getData())[33] = 0x7f;
    int skipped = 0;
    EXPECT_EQ (bytesThroughChunkFilter (lying, &skipped).getSize(), 33u);
    EXPECT_EQ (skipped, 1);
    EXPECT_FALSE (loadImageWithinLimits (lying.getData(), lying.getSize()).isValid());
    EXPECT_FALSE (decodePngRegion (lying.getData(), lying.getSize(), {}, 4096).isValid());
}
