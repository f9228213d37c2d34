#pragma once

// The panel the faceplate draws for a canvas the supplied panels do not
// fit. The supplied panels are made for the standard canvas and print a
// ring, a slot and a name where the standard layout puts each control;
// stretched over a canvas of another shape those marks no longer meet the
// controls. The drawn panel is brushed metal in the supplied panel's
// finish, engraved with a ring round each knob and the switch, the Color
// slider's slot and each control's name, all where the faceplate places
// the controls on that canvas.
//
// Planned on the message thread (the lettering is cut from the caption
// face there), painted on any thread.

#include "EditorLayout.h"
#include "FaceplateArrangement.h"
#include "FaceplateMarkings.h"

#include <juce_graphics/juce_graphics.h>
#include <array>
#include <vector>

namespace marivolute::faceplate
{
struct DrawnPanel
{
    /** The picture's size in pixels; empty for no drawn panel. */
    juce::Point<int> size;
    /** The finish: the supplied panel set's (0 green .. 5 white). */
    int panelIndex = 5;
    /** Rings, slot and names in the picture's pixels. A ring of radius 0
        and a name without text are left out (a hidden control, the switch
        of a one-core engine, a name without room). */
    PanelMarkings marks;
    /** Each name's letters, placed in its box. */
    std::array<juce::Path, PanelMarkings::numCaptions> lettering;
    /** The knob sweep's ends, degrees clockwise from straight down. */
    float sweepStartDeg = 14.0f, sweepEndDeg = 346.0f;
    /** Corner screws that meet nothing the faceplate shows. */
    std::vector<juce::Point<float>> screws;
    float screwRadius = 0.0f;
    /** Picture pixels per pixel of the supplied panels: engraving widths. */
    float unit = 1.0f;

    bool isEmpty() const noexcept { return size.x <= 0 || size.y <= 0; }
};

/** The panel drawn for a visual in a picture of size pixels: the controls
    placed as the faceplate places them at that size (engine colour
    engineIndex's layout values), the rings and names round them. Empty when
    the visual shows no drawn panel (drawsOwnPanel) or the size is empty.
    Message thread. */
DrawnPanel planDrawnPanel (const CustomEngineVisual& visual, const EditorLayout& layout, int engineIndex, juce::Point<int> size);

/** The same from an arrangement already made for a faceplate of the
    picture's size at its origin. */
DrawnPanel planDrawnPanel (const FaceplateArrangement& arrangement, juce::Point<int> size, int panelIndex,
                           const juce::Font& captionFont);

/** The drawn panel's picture with the light off or on (the lit one glows
    round its rings and in its slot). Any thread; a null image when empty. */
juce::Image paintDrawnPanel (const DrawnPanel& plan, bool lightOn);
} // namespace marivolute::faceplate
