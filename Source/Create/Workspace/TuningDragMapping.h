#pragma once

#include "Create/Model/UserCoreLibrary.h"

#include <juce_graphics/juce_graphics.h>
#include <optional>

namespace marivolute::create
{
/** How a tuning value is dragged, from its key, label and unit: 0 time,
    1 frequency, 2 blend, 3 other, 4 discrete, 5 dynamics. Tested in the
    order frequency, blend, discrete, dynamics, time; the first hit wins. */
int classifyTuningParam (const TuningParam& param);

/** The value under the mouse on a tuning card: across the card inside
    11 px margins (time on a 1.35 power curve, frequency logarithmic,
    discrete values rounded), down the card for dynamics on cards at least
    32 px high (top = maximum); clamped to the parameter's range. */
float tuningValueFromDrag (juce::Rectangle<int> card, juce::Point<int> mouse, const TuningParam& param);

/** The value under the mouse inside a stage picture of that visual family:
    a 20 Hz..24 kHz log axis for frequencies of a tone picture, -60..0 dB for
    a dynamics threshold, vertical for an orbit's theta, else linear across. */
float visualValueFromDrag (juce::Rectangle<int> area, juce::Point<int> mouse, const TuningParam& param, int visualFamily);

/** Where the handle of a parameter sits in a picture of that visual family,
    or nothing when that family offers no handle for it. */
std::optional<juce::Point<float>> getVisualDragHandle (juce::Rectangle<int> area, const TuningParam& param,
                                                       int visualFamily);

/** The editable key whose handle is nearest to the mouse (ties keep the
    earlier key, no distance limit); empty when the module is unknown or no
    key has a handle and a stored value. */
juce::String pickVisualDragKey (const UserCoreEntry& core, const LaneComponent& stage, int stageIndex,
                                juce::Rectangle<int> area, juce::Point<int> mouse);

/** The first stored parameter with that key, or null. */
TuningParam* findStageParam (LaneComponent& stage, const juce::String& key);
const TuningParam* findStageParam (const LaneComponent& stage, const juce::String& key);
} // namespace marivolute::create
