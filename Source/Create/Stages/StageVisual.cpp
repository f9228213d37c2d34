#include "StageVisual.h"

#include <algorithm>

void paintStageVisual (juce::Graphics&, juce::Rectangle<int>, const SoundChainModule&,
                       const std::vector<SoundChainParam>&, const CreateLiveAnalysis&, float)
{
    // The stage pictures are painted here once they exist; until then the
    // sound chain frames an empty picture.
}

juce::Rectangle<int> bloomPlotArea (juce::Rectangle<int> area) noexcept
{
    return { area.getX() + BloomPlotInsets::left,
             area.getY() + BloomPlotInsets::top,
             std::max (0, area.getWidth() - BloomPlotInsets::left - BloomPlotInsets::right),
             std::max (0, area.getHeight() - BloomPlotInsets::top - BloomPlotInsets::bottom) };
}
