#pragma once

#include <juce_graphics/juce_graphics.h>

namespace marivolute::create::tourcard
{
/** Geometry of the guided tour's card, pure functions of rectangles in the
    overlay's coordinates, shared by the overlay's paint and layout and by
    the dock, which keeps body space for the card. */

/** Cards narrower than this, and overlays narrower than this, use the
    narrow arrangement. */
constexpr int narrowWidth = 560;

/** The tallest card an overlay of this width shows: 130 when narrow, else
    118. */
int cardHeightLimit (int overlayWidth) noexcept;

/** The card in an overlay of this size: the preferred rectangle (cut to the
    area inset by 14 px) when it overlaps that area; else beside the target
    where the most of a card fits closest to it, preferring the side towards
    the overlay's middle; else a corner. Empty when the overlay is too small
    for the inset. */
juce::Rectangle<int> computeCardBounds (juce::Rectangle<int> overlayBounds, juce::Rectangle<int> target,
                                        juce::Rectangle<int> preferred);

/** The row that holds the card's buttons: along the bottom of a narrow card
    (after the badge), in a right column of a wide one. */
juce::Rectangle<int> computeControlsRow (juce::Rectangle<int> card) noexcept;

/** Which buttons show and whether the skip button reads "End". */
struct ButtonRowInput
{
    bool back = false, doIt = false, next = false, skip = false;
    bool skipIsEnd = false;
};

struct ButtonRow
{
    juce::Rectangle<int> back, doIt, next, skip;
};

/** Natural widths of the buttons. */
constexpr int backWidth = 54, doItWidth = 82, nextWidth = 62, skipWidth = 48, endWidth = 54;

/** The visible buttons right-aligned in the row in the order back, doIt,
    next, skip, at their natural widths, or at equal shares of the row when
    those do not fit; hidden ones, and all in a row without area, empty. */
ButtonRow layoutButtons (juce::Rectangle<int> row, const ButtonRowInput& input) noexcept;

/** The undimmed window around the target: the target grown by 12 px on
    every side, moved and cut to lie inside the overlay. */
juce::Rectangle<int> computeHole (juce::Rectangle<int> overlayBounds, juce::Rectangle<int> target) noexcept;
} // namespace marivolute::create::tourcard
