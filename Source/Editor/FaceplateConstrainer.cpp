/*
 * Turns a dragged window rectangle into a size the editor accepts: setCanvas stores the canvas
 * that checkBounds later sizes against, so it must be called again whenever the canvas or docking
 * changes.
 */
#include "FaceplateConstrainer.h"

#include "EditorGeometry.h"

namespace geometry = marivolute::editorgeometry;

FaceplateConstrainer::FaceplateConstrainer()
{
    // Applies the default canvas, so size limits exist before the first outside call.
    setCanvas (canvasWidth, canvasHeight, dockedCreate);
}

void FaceplateConstrainer::setCanvas (int width, int height, bool docked)
{
    canvasWidth = width;
    canvasHeight = height;
    dockedCreate = docked;
    const auto limits = geometry::resizeLimitsFor (width, height, 1.0f, 0, 0, docked);
    setSizeLimits (limits.minWidth, limits.minHeight, limits.maxWidth, limits.maxHeight);
}

// The base version is not called, so the size comes from constrainedEditorSize alone and the
// limits rectangle is ignored.
void FaceplateConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                                        const juce::Rectangle<int>&, bool isStretchingTop, bool isStretchingLeft,
                                        bool isStretchingBottom, bool isStretchingRight)
{
    // An edge drag sizes from its own direction; a corner drag from the
    // direction that moved further, measured on the faceplate (the header's
    // height does not count).
    const bool vertical = isStretchingTop || isStretchingBottom, horizontal = isStretchingLeft || isStretchingRight;
    // Side drags, and calls with no edge flagged, leave this false and size from the width.
    bool fromHeight = vertical && ! horizontal;
    if (vertical && horizontal)
    {
        // From 1400 x 781 to 1470 x 800, dw is 70 / 1400 = 0.05 and dh 19 / 725 = 0.026, so width
        // leads; jmax prevents division by zero.
        const double dw = std::abs (bounds.getWidth() - previousBounds.getWidth()) / (double) juce::jmax (1, previousBounds.getWidth());
        const double dh = std::abs (bounds.getHeight() - previousBounds.getHeight())
                          / (double) juce::jmax (1, previousBounds.getHeight() - geometry::defaultHeaderHeight);
        // A tie goes to the width.
        fromHeight = dh > dw;
    }
    const auto size = geometry::constrainedEditorSize (bounds.getWidth(), bounds.getHeight(), fromHeight, canvasWidth,
                                                       canvasHeight, dockedCreate);

    // The edge not being dragged stays where it was.
    const int x = isStretchingLeft && ! isStretchingRight ? previousBounds.getRight() - size.x : bounds.getX();
    const int y = isStretchingTop && ! isStretchingBottom ? previousBounds.getBottom() - size.y : bounds.getY();
    bounds = { x, y, size.x, size.y };
}
