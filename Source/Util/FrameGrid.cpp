#include "FrameGrid.h"
#include "PngRegion.h"
#include "PageImage.h"


namespace marivolute
{
namespace
{
const juce::Identifier sideKey ("compactFrameSide");
const juce::Identifier sourceWidthKey ("compactSourceWidth");
const juce::Identifier sourceHeightKey ("compactSourceHeight");

bool gridFitsSheet (const FrameGrid& grid, int width, int height, int side)
{
    if (side <= 0 || grid.columns <= 0 || grid.frames <= 0)
        return false;
    const juce::Rectangle<int> sheet (0, 0, width, height);
    return sheet.contains (grid.frameBounds (grid.frames - 1)) && sheet.contains (grid.frameBounds (0));
}

int frameRowsOf (const FrameGrid& grid) { return (grid.frames + grid.columns - 1) / grid.columns; }

juce::Image makeEmptyCompactSheet (const FrameGrid& grid, int side, int sourceWidth, int sourceHeight)
{
    // In pages of its own: made on a worker, it is often packed and let go
    // at once, and from the allocator it would stay in that worker's arena.
    auto compact = makePageImage (grid.columns * side, frameRowsOf (grid) * side);
    if (! compact.isValid())
        compact = juce::Image (juce::Image::ARGB, grid.columns * side, frameRowsOf (grid) * side, true, juce::SoftwareImageType());
    if (auto* props = compact.getProperties())
    {
        props->set (sideKey, side);
        props->set (sourceWidthKey, sourceWidth);
        props->set (sourceHeightKey, sourceHeight);
    }
    return compact;
}

/** Resamples the frames of one row of the grid into their cells; source
    holds the sheet's rows from sourceTop down. Drawing each frame from its
    own clipped image keeps the resampler from reading a neighbour's pixels,
    so a band of rows gives the same cells as the whole sheet. */
void drawFrameRow (juce::Graphics& g, const juce::Image& source, int sourceTop, const FrameGrid& grid, int row, int side)
{
    const int first = row * grid.columns, end = juce::jmin (grid.frames, first + grid.columns);
    for (int k = first; k < end; ++k)
    {
        const juce::Rectangle<float> cell ((float) ((k % grid.columns) * side), (float) ((k / grid.columns) * side),
                                           (float) side, (float) side);
        g.drawImage (source.getClippedImage (grid.frameBounds (k).translated (0, -sourceTop)), cell);
    }
}
} // namespace

juce::Image makeCompactFrameSheet (const juce::Image& sheet, const FrameGrid& grid, int side, const StillWanted& stillWanted)
{
    if (! sheet.isValid() || ! gridFitsSheet (grid, sheet.getWidth(), sheet.getHeight(), side))
        return {};

    auto compact = makeEmptyCompactSheet (grid, side, sheet.getWidth(), sheet.getHeight());
    juce::Graphics g (compact);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    for (int row = 0; row < frameRowsOf (grid); ++row)
    {
        if (stillWanted && ! isPieceWanted (stillWanted, PicturePiece::decode))
            return {};
        drawFrameRow (g, sheet, 0, grid, row, side);
    }
    return compact;
}

juce::Image decodeCompactFrameSheet (const void* data, size_t size,
                                     const std::function<std::optional<FrameGrid> (int, int)>& gridFor, int side, int maxSide,
                                     const StillWanted& stillWanted)
{
    PngRowReader reader (data, size, maxSide);
    if (! reader.matchesWholeDecode() || gridFor == nullptr)
        return {};
    const int width = reader.getWidth(), height = reader.getHeight();
    const auto grid = gridFor (width, height);
    if (! grid.has_value() || side >= juce::jmax (grid->frameWidth, grid->frameHeight)
        || ! gridFitsSheet (*grid, width, height, side) || (frameRowsOf (*grid) > 1 && grid->frameHeight > grid->stride))
        return {};

    // The band is several MiB on each worker: pages, handed back at once.
    const auto band = makePageImage (width, grid->frameHeight);
    if (! band.isValid())
        return {};
    auto compact = makeEmptyCompactSheet (*grid, side, width, height);
    juce::Graphics g (compact);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    for (int row = 0; row < frameRowsOf (*grid); ++row)
    {
        // A row of frames is a band of a few hundred pixel rows.
        if (stillWanted && ! isPieceWanted (stillWanted, PicturePiece::decode))
            return {};
        const int top = grid->top + row * grid->stride;
        bool read = false;
        {
            juce::Image::BitmapData bits (band, juce::Image::BitmapData::writeOnly);
            read = bits.pixelStride == 4 && reader.readRows (top - reader.getNextRow(), nullptr, 0, 0, 0)
                   && reader.readRows (grid->frameHeight, bits.data, bits.lineStride, 0, width);
        }
        if (! read)
            return {};
        drawFrameRow (g, band, top, *grid, row, side);
    }
    return compact;
}

int compactFrameSide (const juce::Image& sheet)
{
    if (! sheet.isValid())
        return 0;
    const auto* props = sheet.getProperties();
    return props != nullptr ? (int) props->getWithDefault (sideKey, 0) : 0;
}

juce::Point<int> compactSourceSize (const juce::Image& sheet)
{
    const auto* props = sheet.isValid() ? sheet.getProperties() : nullptr;
    if (props == nullptr || ! props->contains (sourceWidthKey))
        return { sheet.getWidth(), sheet.getHeight() };
    return { (int) props->getWithDefault (sourceWidthKey, 0), (int) props->getWithDefault (sourceHeightKey, 0) };
}

void tagSourceSize (juce::Image& picture, juce::Point<int> sourceSize)
{
    if (auto* props = picture.isValid() ? picture.getProperties() : nullptr)
    {
        props->set (sourceWidthKey, sourceSize.x);
        props->set (sourceHeightKey, sourceSize.y);
    }
}

FrameGrid frameGridOf (const juce::Image& sheet, const FrameGrid& fullGrid)
{
    const int side = compactFrameSide (sheet);
    if (side <= 0)
        return fullGrid;
    return { fullGrid.columns, fullGrid.frames, side, side, 0, 0, side };
}
} // namespace marivolute
