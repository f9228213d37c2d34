#pragma once

#include "PictureWork.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <optional>

// Sprite sheets kept at the size they are shown: every frame of a grid
// resampled into a tight grid of square cells, tagged with the geometry it
// came from so that drawing code finds its frames.

namespace marivolute
{
/** A grid of frames: frame k sits at column k % columns, row k / columns,
    its top-left at (left + column * stride, top + row * stride). */
struct FrameGrid
{
    int columns = 1;
    int frames = 1;
    int frameWidth = 0, frameHeight = 0;
    int left = 0, top = 0;
    int stride = 0;

    juce::Rectangle<int> frameBounds (int frame) const noexcept
    {
        return { left + (frame % columns) * stride, top + (frame / columns) * stride, frameWidth, frameHeight };
    }
};

/** A copy of the sheet whose frames are each resampled (JUCE's high quality,
    as the faceplate draws them) into cells of side x side pixels without
    gaps: frame k at ((k % columns) * side, (k / columns) * side). The copy
    remembers the size and the side (compactFrameSide, compactSourceSize).
    A null image when the sheet lacks a frame of the grid. */
juce::Image makeCompactFrameSheet (const juce::Image& sheet, const FrameGrid& grid, int side,
                                   const StillWanted& stillWanted = {});

/** The same compact sheet made straight from PNG bytes, one row of frames
    at a time: the whole picture is never held, so a 3132 x 3132 sheet costs
    one band of frame rows instead of 37 MiB that each have to be faulted in
    and written. gridFor names the grid for the picture's size. Null when
    this way cannot give the pixels of makeCompactFrameSheet over
    decodePngImage (no grid for the size, frames no larger than side, rows
    of frames that overlap, an interlaced picture or one the simplified
    decoder would colour-convert) and when the bytes are damaged: the caller
    then decodes the whole picture, unless stillWanted (asked before each
    row of frames, as by makeCompactFrameSheet) said no. */
juce::Image decodeCompactFrameSheet (const void* data, size_t size,
                                     const std::function<std::optional<FrameGrid> (int width, int height)>& gridFor,
                                     int side, int maxSide, const StillWanted& stillWanted = {});

/** The cell side of a compact sheet, or 0 for any other image. */
int compactFrameSide (const juce::Image& sheet);

/** The size of the picture a compact sheet (or a picture resampled with
    tagSourceSize) was made from; the image's own size for any other image. */
juce::Point<int> compactSourceSize (const juce::Image& sheet);

/** Remembers on a resampled picture the size of the file's picture it was
    made from (compactSourceSize gives it back). */
void tagSourceSize (juce::Image& picture, juce::Point<int> sourceSize);

/** Where frames lie in an image: the grid as given for a full sheet, the
    tight grid of cells for a compact one. */
FrameGrid frameGridOf (const juce::Image& sheet, const FrameGrid& fullGrid);
} // namespace marivolute
