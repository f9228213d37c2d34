#include "Util/FrameGrid.h"
#include "Util/PngImage.h"

#include "PngFixtures.h"

#include <gtest/gtest.h>

using namespace marivolute;
using pngfixtures::jucePng;
using pngfixtures::patterned;

namespace
{
using GridFor = std::function<std::optional<FrameGrid> (int, int)>;

GridFor always (FrameGrid grid)
{
    return [grid] (int, int) { return std::optional<FrameGrid> (grid); };
}

/** The first pixel where two compact sheets differ, or "". */
std::string firstDifference (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || ! b.isValid())
        return "missing";
    if (a.getBounds() != b.getBounds())
        return "size " + a.getBounds().toString().toStdString() + " against " + b.getBounds().toString().toStdString();
    if (compactFrameSide (a) != compactFrameSide (b) || compactSourceSize (a) != compactSourceSize (b))
        return "tags";
    const juce::Image::BitmapData x (a, juce::Image::BitmapData::readOnly), y (b, juce::Image::BitmapData::readOnly);
    for (int row = 0; row < a.getHeight(); ++row)
        for (int col = 0; col < a.getWidth(); ++col)
            if (x.getPixelColour (col, row) != y.getPixelColour (col, row))
                return "pixel " + std::to_string (col) + ", " + std::to_string (row);
    return {};
}

/** A PNG chunk of the given type and body, with its CRC. */
juce::MemoryBlock chunk (const char* type, std::initializer_list<unsigned char> body)
{
    juce::MemoryOutputStream out;
    const auto n = (juce::uint32) body.size();
    out.writeIntBigEndian ((int) n);
    std::vector<unsigned char> crcInput (type, type + 4);
    crcInput.insert (crcInput.end(), body.begin(), body.end());
    out.write (crcInput.data(), crcInput.size());
    juce::uint32 crc = 0xffffffffu;
    for (auto byte : crcInput)
    {
        crc ^= byte;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    out.writeIntBigEndian ((int) (crc ^ 0xffffffffu));
    return out.getMemoryBlock();
}
} // namespace

// A sheet decoded a band of frame rows at a time must give exactly the cells
// of the whole decode resampled, whatever the grid's margins, gaps and last
// partial row.
TEST (CompactFrameSheetDecode, EqualsTheWholeDecodeResampledForEveryGrid)
{
    const auto bytes = jucePng (patterned (230, 170, true));
    const struct
    {
        const char* what;
        FrameGrid grid;
        int side;
    } cases[] = {
        { "tight grid", { 5, 20, 46, 42, 0, 0, 42 }, 20 },
        { "margins and gaps, last row partial", { 4, 11, 40, 40, 3, 5, 52 }, 17 },
        { "one row", { 5, 5, 44, 44, 1, 60, 45 }, 31 },
        { "one frame", { 1, 1, 120, 90, 50, 40, 120 }, 64 },
        { "cells of one pixel", { 4, 8, 40, 40, 0, 0, 40 }, 1 },
    };
    const auto whole = decodePngImage (bytes.getData(), bytes.getSize(), 4096);
    ASSERT_TRUE (whole.isValid());
    for (const auto& c : cases)
    {
        const auto banded = decodeCompactFrameSheet (bytes.getData(), bytes.getSize(), always (c.grid), c.side, 4096);
        EXPECT_EQ (compactFrameSide (banded), c.side) << c.what;
        EXPECT_EQ (firstDifference (banded, makeCompactFrameSheet (whole, c.grid, c.side)), "") << c.what;
    }
}

// Whenever the band cannot give the same pixels, or the bytes are bad, the
// answer is null so that the caller decodes the whole picture (which finds
// the damage itself).
TEST (CompactFrameSheetDecode, DeclinesWhatItCannotMakeTheSame)
{
    const auto bytes = jucePng (patterned (120, 120, true));
    const FrameGrid fits { 3, 9, 40, 40, 0, 0, 40 };
    const struct
    {
        const char* what;
        GridFor gridFor;
        int side;
    } cases[] = {
        { "no grid for the size", [] (int, int) { return std::optional<FrameGrid>(); }, 20 },
        { "no chooser", nullptr, 20 },
        { "frames no larger than the side", always (fits), 40 },
        { "rows of frames overlapping", always ({ 3, 9, 40, 50, 0, 0, 35 }), 20 },
        { "a frame outside the picture", always ({ 3, 12, 40, 40, 0, 0, 40 }), 20 },
        { "no columns", always ({ 0, 9, 40, 40, 0, 0, 40 }), 20 },
        { "side 0", always (fits), 0 },
    };
    for (const auto& c : cases)
        EXPECT_FALSE (decodeCompactFrameSheet (bytes.getData(), bytes.getSize(), c.gridFor, c.side, 4096).isValid()) << c.what;

    EXPECT_FALSE (decodeCompactFrameSheet (bytes.getData(), bytes.getSize(), always (fits), 20, 119).isValid()) << "above the limit";
    EXPECT_FALSE (decodeCompactFrameSheet (nullptr, 0, always (fits), 20, 4096).isValid());

    juce::MemoryBlock cut (bytes.getData(), bytes.getSize() * 2 / 3);
    EXPECT_FALSE (decodeCompactFrameSheet (cut.getData(), cut.getSize(), always (fits), 20, 4096).isValid()) << "cut short";

    // A gamma chunk after the header: the whole decoder converts colours, so
    // the band must not answer.
    juce::MemoryBlock withGamma (bytes.getData(), 33);
    withGamma.append (chunk ("gAMA", { 0x00, 0x00, 0xb1, 0x8f }).getData(), 16);
    withGamma.append (static_cast<const char*> (bytes.getData()) + 33, bytes.getSize() - 33);
    ASSERT_TRUE (decodePngImage (withGamma.getData(), withGamma.getSize(), 4096).isValid());
    EXPECT_FALSE (decodeCompactFrameSheet (withGamma.getData(), withGamma.getSize(), always (fits), 20, 4096).isValid());
}
