// Editor size, scale, resize limits and faceplate rectangle: arithmetic
// only, with every rounding done the one way ([x]: halves to even, clamped
// into the int range) so huge canvas values never overflow.

#include "EditorGeometry.h"

#include "../Engines/EngineDocument.h"
#include "../Util/Rounding.h"

namespace marivolute::editorgeometry
{
namespace
{
// The dock is 360 wide at scale 1. The limits take over below a scale of about 0.89 and above
// about 1.28, so outside that range its width no longer follows the scale.
constexpr int dockBaseWidth = 360, dockMinWidth = 320, dockMaxWidth = 460;

int clampDock (double value)
{
    return juce::jlimit (dockMinWidth, dockMaxWidth, roundHalfEven (value));
}

float limitScale (float s)
{
    // Written as a negated comparison so that NaN, which fails every comparison, also ends up at
    // the minimum scale.
    if (! (s >= minUiScale))
        return minUiScale;
    return juce::jmin (s, maxUiScale);
}

/** Scaled length: [length x scale], kept far inside the int range. */
int scaled (int length, float scale)
{
    // 16777216 leaves ample room for adding a header height or dock width to the result without
    // integer overflow.
    constexpr int limit = 1 << 24;
    return juce::jlimit (-limit, limit, roundHalfEven ((double) length * (double) scale));
}
} // namespace

int dockWidthForScale (float uiScale)
{
    return clampDock ((double) uiScale * dockBaseWidth);
}

juce::Point<int> unscaledFaceplateSize (int canvasWidth, int canvasHeight)
{
    // Single precision products, as the canvas size has always been turned into pixels.
    const float w = (float) juce::jlimit (320, maxCanvasWidth, canvasWidth) * faceplateCanvasFactor * 0.5f;
    const float h = (float) juce::jlimit (240, maxCanvasHeight, canvasHeight) * faceplateCanvasFactor * 0.5f;
    // The minimums decide for small canvases: a width of 600 gives 273, raised to 320, so all
    // canvases narrower than about 702 share one faceplate width.
    return { juce::jmax (roundHalfEven (w), 320), juce::jmax (roundHalfEven (h), 240) };
}

EditorScale scaleForEditorWidth (int editorWidth, int canvasWidth, int canvasHeight, bool dockedCreate, float qaScale)
{
    const auto face = unscaledFaceplateSize (canvasWidth, canvasHeight);
    const double fw = (double) juce::jmax (1, face.x);
    float s = 0.0f;

    // A forced scale skips limitScale, so it may lie outside 0.5 to 1.5.
    if (qaScale > 0.0f)
    {
        s = qaScale;
    }
    else
    {
        const double w = (double) editorWidth;

        if (dockedCreate)
        {
            // The dock's width depends on the scale it helps to find.
            const int d1 = clampDock (juce::jmax (1.0, w) / juce::jmax (1.0, fw + dockBaseWidth) * dockBaseWidth);
            // Each pass takes the previous dock width off the editor width and works out the dock
            // again from what is left. With a 638 wide faceplate and an editor width of 1200, all
            // three passes give 433, so the scale is 767 / 638, about 1.2.
            const int d2 = clampDock (juce::jmax (1.0, w - d1) / fw * dockBaseWidth);
            const int d3 = clampDock (juce::jmax (1.0, w - d2) / fw * dockBaseWidth);
            s = (float) (juce::jmax (1.0, w - d3) / fw);
        }
        else
        {
            s = (float) (juce::jmax (1.0, w) / fw);
        }

        s = limitScale (s);
    }

    EditorScale result;
    result.uiScale = s;
    result.layoutScale = s * faceplateCanvasFactor;
    result.baseWidth = scaled (face.x, s);
    // The header is added after scaling because its height stays the same at every scale.
    result.baseHeight = scaled (juce::jmax (0, face.y), s) + defaultHeaderHeight;
    return result;
}

CanvasEditorSize editorSizeForCanvas (int canvasWidth, int canvasHeight, float uiScale, bool dockedCreate)
{
    const auto face = unscaledFaceplateSize (canvasWidth, canvasHeight);
    CanvasEditorSize size;
    size.baseWidth = scaled (face.x, uiScale);
    size.baseHeight = scaled (face.y, uiScale) + defaultHeaderHeight;
    // The dock is added to the width only; baseWidth stays the faceplate's own width, which
    // faceplateBounds relies on when docked.
    size.width = size.baseWidth + (dockedCreate ? dockWidthForScale (uiScale) : 0);
    size.height = size.baseHeight;
    return size;
}

ResizeLimits resizeLimitsFor (int canvasWidth, int canvasHeight, float uiScale, int baseWidth, int baseHeight, bool dockedCreate)
{
    const auto face = unscaledFaceplateSize (canvasWidth, canvasHeight);
    ResizeLimits limits;
    // The dock's own limits fit the scale limits: at 0.5 it would be 180 wide and is raised to
    // 320, at 1.5 it would be 540 and is cut to 460.
    limits.minWidth = scaled (face.x, 0.5f) + (dockedCreate ? dockMinWidth : 0);
    limits.minHeight = scaled (face.y, 0.5f) + defaultHeaderHeight;
    limits.maxWidth = scaled (face.x, 1.5f) + (dockedCreate ? dockMaxWidth : 0);
    limits.maxHeight = scaled (face.y, 1.5f) + defaultHeaderHeight;

    const int w = baseWidth > 0 ? baseWidth : scaled (face.x, uiScale);
    const int h = baseHeight > 0 ? baseHeight : scaled (face.y, uiScale) + defaultHeaderHeight;
    limits.aspectRatio = fixedAspectRatio (w, h, uiScale, dockedCreate);
    return limits;
}

juce::Point<int> constrainedEditorSize (int requestedWidth, int requestedHeight, bool fromHeight, int canvasWidth,
                                        int canvasHeight, bool dockedCreate)
{
    // Scale 1 and the zero base sizes affect only the aspect ratio, which is not used here; the
    // width limits do not depend on them.
    const auto limits = resizeLimitsFor (canvasWidth, canvasHeight, 1.0f, 0, 0, dockedCreate);
    int width = requestedWidth;

    if (fromHeight)
    {
        const auto face = unscaledFaceplateSize (canvasWidth, canvasHeight);
        // The fixed header comes off before dividing: for a 330 high faceplate, a requested height
        // of 386 gives 330 / 330, scale 1.
        const float s = limitScale ((float) (requestedHeight - defaultHeaderHeight) / (float) juce::jmax (1, face.y));
        width = scaled (face.x, s) + (dockedCreate ? dockWidthForScale (s) : 0);
    }

    width = juce::jlimit (limits.minWidth, limits.maxWidth, width);
    // The scale is found again from the limited width, so the height matches the width returned,
    // whichever side the request came from.
    const auto scale = scaleForEditorWidth (width, canvasWidth, canvasHeight, dockedCreate, 0.0f);
    return { width, scale.baseHeight };
}

double fixedAspectRatio (int baseWidth, int baseHeight, float uiScale, bool dockedCreate)
{
    const int dock = dockedCreate ? dockWidthForScale (uiScale) : 0;
    return (double) juce::jmax (1, baseWidth + dock) / (double) juce::jmax (1, baseHeight);
}

juce::Rectangle<int> faceplateBounds (const FaceplateBoundsInput& in)
{
    const int w = juce::jmax (0, in.dockedCreate ? in.baseWidth : in.editorWidth);
    const int h0 = juce::jmax (0, in.headerHeight);
    const int tall = in.baseHeight > 0 ? in.baseHeight : in.editorHeight;
    // The base height may exceed the editor's real height, so the smaller of the two remaining
    // heights is used and the faceplate never reaches below the editor.
    const int h = juce::jmin (juce::jmax (0, tall - h0), juce::jmax (0, in.editorHeight - h0));

    const juce::Rectangle<int> whole (0, h0, w, h);

    if (w <= 0 || h <= 0 || in.visual == nullptr || usesStandardCanvasShape (*in.visual))
        return whole;

    const auto& v = *in.visual;
    // Each side falls back on its own: the canvas, then the background picture, then the available
    // area.
    const int cw = v.canvas_width > 0 ? v.canvas_width : (in.backgroundSize.x > 0 ? in.backgroundSize.x : w);
    const int ch = v.canvas_height > 0 ? v.canvas_height : (in.backgroundSize.y > 0 ? in.backgroundSize.y : h);
    const double aspect = (double) juce::jmax (cw, 1) / (double) juce::jmax (ch, 1);

    int fitW = w, fitH = h;
    // When the area is wider than the canvas's aspect, the height decides. A square canvas in a
    // 638 x 330 area becomes 330 x 330, starting at x = 319 - 165 = 154.
    if ((double) w / (double) juce::jmax (h, 1) > aspect)
        fitW = roundHalfEven ((double) h * aspect);
    else
        fitH = roundHalfEven ((double) w / aspect);

    // The early return above guarantees that w and h are at least 1, so these ranges are valid,
    // and rounding can neither exceed the area nor give an empty side.
    fitW = juce::jlimit (1, w, fitW);
    fitH = juce::jlimit (1, h, fitH);
    return { w / 2 - fitW / 2, h0 + h / 2 - fitH / 2, fitW, fitH };
}
} // namespace marivolute::editorgeometry
