#pragma once

#include "../Processor/ReadoutText.h"

#include <juce_graphics/juce_graphics.h>
#include <array>

// The header's output trim readout and its 24-segment level meter: the text
// of a trim value, the meter's fill for a level, the clip latch and the
// rectangle and colour of every segment (the painting only fills them).

namespace marivolute::ui
{
/** The trim's text, the one the host shows for the parameter too. */
using marivolute::readout::formatTrimDecibels;

/** Lowest level the meter shows; 0 dB fills it. */
constexpr float meterFloorDb = -54.0f;
/** A level at or above this lights the clip indicator. */
constexpr float clipThresholdDb = -0.25f;
constexpr int meterSegmentCount = 24;
/** Segments from this index up turn red once the clip indicator is lit. */
constexpr int meterFirstClipSegment = 21;

/** (level + 54) / 54 limited to 0..1; 0 for a level that is not finite. */
float meterFractionForLevel (float levelDb) noexcept;

/** Lights the latch for a finite level at or above the threshold; true only
    when it was dark and is lit now. Levels that are not finite never light it. */
bool latchClipIndicator (bool& clipLatched, float levelDb) noexcept;

struct MeterSegment
{
    juce::Rectangle<float> bounds;
    juce::Colour colour;
};

/** The 24 segments of a meter drawn in area at scale c: gap max(1, c),
    segment width max((w - 23 gap) / 24, 1), each blended from the off colour
    towards its on colour by how far the fill reaches into it. */
std::array<MeterSegment, meterSegmentCount> layoutTrimMeterSegments (juce::Rectangle<float> area, float fraction,
                                                                     bool clipLit, float c) noexcept;

/** The trough behind the segments and then every segment; nothing for an
    area without a positive size. */
void drawTrimLevelMeter (juce::Graphics& g, juce::Rectangle<float> area, float fraction, bool clipLit, float c);
} // namespace marivolute::ui
