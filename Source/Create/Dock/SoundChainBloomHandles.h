#pragma once

#include "Create/Model/SoundChainModel.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace marivolute::create
{
/** The two dragable handles on the bloom response curve of the stage
    picture: the curve exponent at 0.35 of the plot's width and the wet
    blend at 0.85. The curve is y = clamp(b, 0, 1) x t^max(e, 0.1). */
struct BloomCurve
{
    /** Indexes in params of the last "greenBloomExponent" and
        "greenBloomWetBlend", -1 when absent. */
    int exponentIndex = -1;
    int wetIndex = -1;
    float exponent = 1.6f;
    float wetBlend = 0.48f;
};

BloomCurve findBloomCurve (const std::vector<SoundChainParam>& params);

/** Where a handle sits in the panel for a picture area. */
juce::Point<float> bloomHandlePoint (juce::Rectangle<int> pictureArea, const BloomCurve& curve, bool wetHandle);

/** The index in params of the handle within 16 px of position (the exponent
    handle when both are), or -1: no picture, no curve or a flat plot. */
int pickBloomHandle (const std::vector<SoundChainParam>& params, juce::Rectangle<int> pictureArea,
                     juce::Point<float> position);

struct BloomDragTarget
{
    int paramIndex = -1;
    float value = 0.0f;
};

/** The value a drag of params[dragIndex] to height eventY asks for, clamped
    to the param's range. Nothing for a drag index outside params or beyond
    the controls that can show it (sliderCount), or a flat plot. */
std::optional<BloomDragTarget> bloomDragTarget (const std::vector<SoundChainParam>& params, int dragIndex,
                                                juce::Rectangle<int> pictureArea, float eventY, int sliderCount);
} // namespace marivolute::create
