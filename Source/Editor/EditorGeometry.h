#pragma once

// The editor's size arithmetic as pure functions: the faceplate size a
// canvas gives, the UI scale that follows the editor's width once loading
// has finished, the size the editor takes for a canvas, the host resize
// limits, the docked Create panel's width and the faceplate rectangle below
// the header. The editor feeds them its members and applies the results.

#include "../Engines/CustomEngineVisual.h"

#include <juce_graphics/juce_graphics.h>

namespace marivolute::editorgeometry
{
/** 638 / 700: the faceplate is drawn at canvas size x this x 0.5 x UI scale. */
inline constexpr float faceplateCanvasFactor = 0.9114286f;
inline constexpr int defaultHeaderHeight = 56;
inline constexpr float minUiScale = 0.5f, maxUiScale = 1.5f;

/** Docked Create panel width at a UI scale: clamp([scale x 360], 320, 460). */
int dockWidthForScale (float uiScale);

/** Unscaled faceplate size of a canvas: max([max(w, 320) x 0.9114286 x 0.5], 320)
    by the same from max(h, 240) with 240 (1400 x 725 gives 638 x 330). A
    canvas side beyond the largest a faceplate may have (2400 x 1800) counts
    as that largest, so no value in memory can ask for a bigger window. */
juce::Point<int> unscaledFaceplateSize (int canvasWidth, int canvasHeight);

struct EditorScale
{
    float uiScale = 1.0f;
    float layoutScale = faceplateCanvasFactor;
    int baseWidth = 0;   // without a docked Create panel
    int baseHeight = 0;  // including the header strip
};

/** The scale once loading has finished: a forced QA scale (> 0) as it is,
    else the editor width over the faceplate width (for docked Create the
    dock's share found in three passes), limited to 0.5 .. 1.5. */
EditorScale scaleForEditorWidth (int editorWidth, int canvasWidth, int canvasHeight, bool dockedCreate, float qaScale);

struct CanvasEditorSize
{
    int baseWidth = 0, baseHeight = 0;
    int width = 0, height = 0; // what setSize gets (with a docked panel)
};

/** The editor size for a canvas at a UI scale. */
CanvasEditorSize editorSizeForCanvas (int canvasWidth, int canvasHeight, float uiScale, bool dockedCreate);

struct ResizeLimits
{
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    double aspectRatio = 1.0;
};

/** Host resize limits and the fixed aspect ratio; baseWidth or baseHeight
    not above 0 stand for the canvas size at uiScale. */
ResizeLimits resizeLimitsFor (int canvasWidth, int canvasHeight, float uiScale, int baseWidth, int baseHeight, bool dockedCreate);

/** The editor size a resize asks for, kept so the faceplate keeps its
    canvas's aspect below the header, whose height does not scale: the scale
    comes from the requested width (from the height alone when fromHeight),
    limited to 0.5 .. 1.5, and the height is the faceplate's at that scale
    plus the header. A docked Create panel adds its width at that scale. */
juce::Point<int> constrainedEditorSize (int requestedWidth, int requestedHeight, bool fromHeight, int canvasWidth,
                                        int canvasHeight, bool dockedCreate);

/** The aspect ratio resized() keeps: max(1, baseWidth + dock) / max(1, baseHeight). */
double fixedAspectRatio (int baseWidth, int baseHeight, float uiScale, bool dockedCreate);

struct FaceplateBoundsInput
{
    int editorWidth = 0, editorHeight = 0;
    int baseWidth = 0, baseHeight = 0;
    int headerHeight = defaultHeaderHeight; // 0 without a header
    bool dockedCreate = false;
    const CustomEngineVisual* visual = nullptr; // null: standard canvas
    juce::Point<int> backgroundSize;            // size of the "light off" background, 0 when none
};

/** The faceplate rectangle in editor coordinates: the area below the header
    (baseWidth wide for docked Create), and for a custom canvas the largest
    centred rectangle of the canvas's aspect inside it. */
juce::Rectangle<int> faceplateBounds (const FaceplateBoundsInput& input);
} // namespace marivolute::editorgeometry
