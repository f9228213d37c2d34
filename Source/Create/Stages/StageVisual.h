#pragma once

#include "Create/Model/CreateLiveAnalysis.h"
#include "Create/Model/SoundChainModel.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** Paints the picture of a sound-chain stage into area, in the stage's
    accent colour: the bloom response curve for "character.bloom", else the
    module's own picture where one exists, else the picture of its visualizer
    key. Live views use the analysis when it is valid; phase (radians)
    animates the others. Paints nothing into an area smaller than 13 px in
    either direction. Message thread, inside a paint call. */
void paintStageVisual (juce::Graphics& g, juce::Rectangle<int> area, const SoundChainModule& module,
                       const std::vector<SoundChainParam>& params, const CreateLiveAnalysis& live, float phase);

/** Where the bloom response curve is plotted inside a stage picture's area.
    The sound chain's handle drag hit-tests against the same rectangle, so
    both read these insets. */
struct BloomPlotInsets
{
    static constexpr int left = 48;
    static constexpr int top = 58;
    static constexpr int right = 18;
    static constexpr int bottom = 32;
};

/** The plot area of the bloom curve inside a picture area:
    (x + 48, y + 58, max(0, w - 48 - 18), max(0, h - 58 - 32)). */
juce::Rectangle<int> bloomPlotArea (juce::Rectangle<int> area) noexcept;

/** The two curve handles sit at these positions along the plot (0 left, 1 right). */
constexpr float bloomExponentHandleX = 0.35f;
constexpr float bloomWetHandleX = 0.85f;
