#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <optional>

namespace marivolute
{
/** Reads a PNG's rows top to bottom, one pass, into premultiplied 8-bit
    B, G, R, A (juce::PixelARGB's memory order). Only one row of the picture
    is held at a time, so a caller that keeps a band of rows pays for the
    band, not for the picture. */
class PngRowReader
{
public:
    /** Reads the header; not ready when the bytes are damaged or not a PNG,
        a side exceeds maxSide, or the rows come interlaced (in passes over
        the whole picture). */
    PngRowReader (const void* data, size_t size, int maxSide);
    ~PngRowReader();

    bool isReady() const noexcept;
    bool isInterlaced() const noexcept;
    int getWidth() const noexcept;
    int getHeight() const noexcept;
    /** The row the next read starts at. */
    int getNextRow() const noexcept;

    /** True when the rows equal those of decodePngImage: 8 bits a sample and
        no gamma or colour-space chunk (what the simplified reader would
        convert). */
    bool matchesWholeDecode() const noexcept;

    /** Reads count rows and keeps columns [firstColumn, firstColumn + columns)
        of each into out, lineStride bytes apart; out null skips the rows.
        False on damage, past the last row or outside the columns; the reader
        is spent then. */
    bool readRows (int count, unsigned char* out, int lineStride, int firstColumn, int columns);

private:
    struct State;
    std::unique_ptr<State> state;
};

/** Decodes one rectangle of PNG bytes into a premultiplied ARGB software
    image of the rectangle's size, reading the picture row by row: only one
    row of the whole picture is held at a time and nothing below the
    rectangle is inflated, so one frame of a large sprite sheet costs its
    rows' share of the time and none of the sheet's memory. The pixels equal
    those of decodePngImage cropped to the rectangle for 8-bit pictures
    without colour-space chunks (what the pack holds). Null when the bytes are
    damaged or not a PNG, a side of the picture exceeds maxSide, or the
    rectangle does not lie wholly inside the picture; an empty rectangle
    means the whole picture. */
juce::Image decodePngRegion (const void* data, size_t size, juce::Rectangle<int> area, int maxSide);

/** One pixel of PNG bytes (premultiplied), reading the rows down to it
    only; nothing when the bytes are damaged, the pixel lies outside or the
    picture is interlaced. */
std::optional<juce::PixelARGB> readPngPixel (const void* data, size_t size, int x, int y, int maxSide);
} // namespace marivolute
