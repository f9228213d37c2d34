#include "FrameGrid.h"

namespace marivolute
{
namespace
{
const juce::Identifier sideKey ("compactFrameSide");
const juce::Identifier sourceWidthKey ("compactSourceWidth");
const juce::Identifier sourceHeightKey ("compactSourceHeight");
} // namespace

juce::Image makeCompactFrameSheet (const juce::Image& sheet, const FrameGrid& grid, int side)
{
    if (! sheet.isValid() || side <= 0 || grid.columns <= 0 || grid.frames <= 0)
        return {};

    const int rows = (grid.frames + grid.columns - 1) / grid.columns;
    if (! sheet.getBounds().contains (grid.frameBounds (grid.frames - 1))
        || ! sheet.getBounds().contains (grid.frameBounds (0)))
        return {};

    juce::Image compact (juce::Image::ARGB, grid.columns * side, rows * side, true, juce::SoftwareImageType());
    {
        juce::Graphics g (compact);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        for (int k = 0; k < grid.frames; ++k)
        {
            const juce::Rectangle<float> cell ((float) ((k % grid.columns) * side), (float) ((k / grid.columns) * side),
                                               (float) side, (float) side);
            g.drawImage (sheet.getClippedImage (grid.frameBounds (k)), cell);
        }
    }

    if (auto* props = compact.getProperties())
    {
        props->set (sideKey, side);
        props->set (sourceWidthKey, sheet.getWidth());
        props->set (sourceHeightKey, sheet.getHeight());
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
    if (compactFrameSide (sheet) <= 0)
        return { sheet.getWidth(), sheet.getHeight() };
    const auto* props = sheet.getProperties();
    return { (int) props->getWithDefault (sourceWidthKey, 0), (int) props->getWithDefault (sourceHeightKey, 0) };
}

FrameGrid frameGridOf (const juce::Image& sheet, const FrameGrid& fullGrid)
{
    const int side = compactFrameSide (sheet);
    if (side <= 0)
        return fullGrid;
    return { fullGrid.columns, fullGrid.frames, side, side, 0, 0, side };
}
} // namespace marivolute
