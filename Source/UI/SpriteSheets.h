#pragma once

#include "../Assets/FactoryArt.h"
#include <juce_graphics/juce_graphics.h>

// Reading frames out of the knob sprite sheets: which frame a knob angle
// shows, where that frame lies in its sheet, and the cross-fade between a
// knob's HQ-off and HQ-on sheets.

namespace marivolute::ui
{
/** A sheet's grid: frames row by row from the top left. */
struct SpriteLayout
{
    int columns;
    int frames;
    int frameWidth, frameHeight;
    int left, top; // first frame's top-left
    int stride;    // frame size plus gap
    bool reversed; // the last frame shows the minimum
};

constexpr SpriteLayout makeSpriteLayout (const factoryart::SheetGeometry& g, bool reversed)
{
    return { g.columns, g.frames, g.frameWidth, g.frameHeight, g.padding, g.padding, g.stride, reversed };
}

// Rate, Depth, Offset, Width: 3132 x 3132.
constexpr SpriteLayout knobSheetLayout = makeSpriteLayout (factoryart::knobSheet, false);
// A Mix sheet of exactly 1632 x 1632.
constexpr SpriteLayout smallMixSheetLayout = makeSpriteLayout (factoryart::mixSheet, false);
constexpr int smallMixSheetSize = factoryart::mixSheet.padding + factoryart::mixSheet.columns * factoryart::mixSheet.stride;
// Any other Mix sheet.
constexpr SpriteLayout largeMixSheetLayout = makeSpriteLayout (factoryart::largeMixSheet, true);

struct SpriteFrameChoice
{
    int first = 0;
    int second = 0;
    float fraction = 0.0f;

    /** The frame drawn: the second from halfway on. */
    int shown() const noexcept { return fraction >= 0.5f ? second : first; }
};

/** The frames either side of the normalised angle t (0 <= t < 1) on a sheet
    of n frames. The frame-count property is only range-checked: the sheet,
    not the layout setting, decides the frames. */
SpriteFrameChoice computeSpriteFrame (int frameCountProperty, double t, int frames, bool reversed);

/** t of a knob position p (0..1) on the sweep start..end degrees, each
    clamped to 0..360, the end at least one degree past the start. A full
    turn wraps back to 0 at the maximum. */
double knobSweepFraction (double position, int sweepStartDeg, int sweepEndDeg);

juce::Rectangle<int> spriteFrameSource (const SpriteLayout& layout, int frame);

/** Draws one frame scaled into the area; false (nothing drawn) when the
    opacity is too small or the frame does not lie inside the sheet. */
bool drawSpriteFrame (juce::Graphics& g, const juce::Image& sheet, const SpriteLayout& layout, int frame,
                      float opacity, juce::Rectangle<float> area);

/** The frame-sized mix of the same frame of two sheets, alpha-weighted in
    straight colour at on amount a (0 = off sheet only). A null image when the
    frame does not lie inside both sheets. */
juce::Image blendSpriteFrames (const juce::Image& offSheet, const juce::Image& onSheet,
                               const SpriteLayout& layout, int frame, float onAmount);

bool drawBlendedSpriteFrame (juce::Graphics& g, const juce::Image& offSheet, const juce::Image& onSheet,
                             const SpriteLayout& layout, int frame, float onAmount, juce::Rectangle<float> area);
} // namespace marivolute::ui
