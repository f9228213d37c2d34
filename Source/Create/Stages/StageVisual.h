#pragma once

#include "Create/Model/CreateLiveAnalysis.h"
#include "Create/Model/SoundChainModel.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace marivolute::create
{
/** Paints the picture of a sound-chain stage into area, in the stage's
    accent colour: the bloom response curve for "character.bloom", else the
    module's own picture where one fits, else the live view of its
    visualizer key (motion, delay voice, transfer, spectrum, blend). params
    are the module's values as the inspector shows them (read by the bloom
    and transfer views). Live views use the analysis when it is valid; the
    caller's phase (radians) animates the others. Paints nothing into an
    area smaller than 13 px in either direction. Message thread, inside a
    paint call; keeps no state. */
void paintStageVisual (juce::Graphics& g, juce::Rectangle<int> area, const SoundChainModule& module,
                       const std::vector<SoundChainParam>& params, const CreateLiveAnalysis& live, float phase);

/** The module's picture on the stage card (frame and module name as
    caption), or its glyph where the picture does not fit. True when either
    drew; false at once for an empty id. When false after the frame, the
    frame and caption stay for the generic view to paint over. */
bool paintStageModulePicture (juce::Graphics& g, juce::Rectangle<int> area, const SoundChainModule& module, juce::Colour accent);

/** The accent of a stage by its display name: "Movement" blue, "Voice"
    green, "Character" red, "Tone" gold, anything else (the output) grey. */
juce::Colour stageAccentColour (const juce::String& stageName);

/** The module's values as the pictures read them. */
std::vector<TuningParam> toTuningParams (const std::vector<SoundChainParam>& params);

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

/** The least height at which a module's picture is worth drawing: the
    bloom graph keeps 60 px of plot between its insets; other pictures draw
    at any height (0). */
int stageVisualMinimumHeight (const juce::String& moduleId) noexcept;

/** The two curve handles sit at these positions along the plot (0 left, 1 right). */
constexpr float bloomExponentHandleX = 0.35f;
constexpr float bloomWetHandleX = 0.85f;
} // namespace marivolute::create
