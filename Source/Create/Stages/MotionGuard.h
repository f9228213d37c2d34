#pragma once

#include "Create/Model/UserCoreLibrary.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

/** "Motion Guard": the read-only readout, under the macro LFO's plot, of how
    fast the modulation may change (rate, depth and width slews and the depth
    rate limit), read from the stage's stored tuning. Message thread. */
namespace marivolute::create
{
struct MotionGuardRow
{
    const char* key;
    const char* label;
    float fallback;
    const char* suffix;
};

/** Rate Slew, Depth Slew, Depth Limit, Width Slew, in display order. */
const std::array<MotionGuardRow, 4>& motionGuardRows();

/** The four values of the stage, each its fallback when missing. */
std::array<float, 4> readMotionGuardValues (const UserCoreEntry& core, const LaneComponent& stage);

/** "20.0 ms", "2.0x": one decimal and the row's suffix. */
juce::String motionGuardValueText (int row, float value);
/** "Rate 20ms  Depth 50ms  Limit 2.0x  Width 20ms". */
juce::String motionGuardSummary (const std::array<float, 4>& values);

/** Which form r gets and where its parts sit. */
struct MotionGuardLayout
{
    enum Form
    {
        none,
        compact,
        full
    } form = none;
    /** The compact strip. */
    juce::Rectangle<int> strip;
    /** The full form's title row and its four cells. */
    juce::Rectangle<int> title;
    std::array<juce::Rectangle<int>, 4> cells;
    int columns = 0;
};
/** Full above 41 px high, compact from 16 px, nothing below. */
MotionGuardLayout layoutMotionGuard (juce::Rectangle<int> r);

void paintMotionGuard (juce::Graphics& g, juce::Rectangle<int> r, const UserCoreEntry& core,
                       const LaneComponent& stage, juce::Colour accent);
} // namespace marivolute::create
