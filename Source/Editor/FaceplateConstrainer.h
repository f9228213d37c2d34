#pragma once

// Resizing the editor by dragging: the header keeps its 56 pixels at every
// scale, so no fixed width-to-height ratio of the whole window can hold the
// faceplate undistorted. This constrainer sizes the window from the dragged
// width (or, dragging the top or bottom edge alone, the height) through the
// editor's own size rules, so a drag lands exactly on the sizes the editor
// takes at every scale from 0.5 to 1.5.

#include <juce_gui_basics/juce_gui_basics.h>

class FaceplateConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    FaceplateConstrainer();

    /** The shown canvas and whether a docked Create panel widens the editor;
        also sets the size limits (half to one and a half times the canvas). */
    void setCanvas (int canvasWidth, int canvasHeight, bool dockedCreate);

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                      const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                      bool isStretchingBottom, bool isStretchingRight) override;

private:
    int canvasWidth = 1400, canvasHeight = 725;
    bool dockedCreate = false;
};
