#include "Editor/EditorGeometry.h"

#include <gtest/gtest.h>
#include <limits>

using namespace marivolute;
using namespace marivolute::editorgeometry;

namespace
{
CustomEngineVisual customCanvas (int w, int h)
{
    CustomEngineVisual v;
    v.canvas_custom = true;
    v.canvas_shape_id = "custom";
    v.canvas_width = w;
    v.canvas_height = h;
    return v;
}
} // namespace

TEST (EditorGeometry, CanvasGivesTheUnscaledFaceplate)
{
    const struct { int w, h, fw, fh; } cases[] = {
        { 1400, 725, 638, 330 }, { 1000, 1000, 456, 456 }, { 320, 240, 320, 240 },
        { 0, 0, 320, 240 },      { -50, -50, 320, 240 },   { 2000, 600, 911, 273 },
        // Beyond the largest canvas a faceplate may have: that canvas, 2400 x 1800.
        { 2400, 1800, 1094, 820 }, { 2401, 1801, 1094, 820 },
        { std::numeric_limits<int>::max(), 1000, 1094, 456 }, { 1000, std::numeric_limits<int>::max(), 456, 820 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (unscaledFaceplateSize (c.w, c.h), juce::Point<int> (c.fw, c.fh)) << c.w << "x" << c.h;

    // So no canvas in memory can size a window past the largest one's.
    const int most = std::numeric_limits<int>::max();
    const auto size = editorSizeForCanvas (most, most, maxUiScale, true);
    EXPECT_EQ (size.width, editorSizeForCanvas (2400, 1800, maxUiScale, true).width);
    EXPECT_EQ (size.height, editorSizeForCanvas (2400, 1800, maxUiScale, true).height);
    EXPECT_LE (resizeLimitsFor (most, most, 1.0f, 0, 0, true).maxWidth, 1094 * 3 / 2 + 460 + 1);
}

TEST (EditorGeometry, ScaleFollowsTheEditorWidthAfterLoading)
{
    const struct { int width, canvasW, canvasH; bool docked; float qa; float scale; int baseW, baseH; } cases[] = {
        { 638, 1400, 725, false, 0.0f, 1.0f, 638, 386 },
        { 957, 1400, 725, false, 0.0f, 1.5f, 957, 551 },
        { 1276, 1400, 725, false, 0.0f, 1.5f, 957, 551 },
        { 500, 1400, 725, false, 0.0f, 0.78369904f, 500, 315 },
        { 200, 1400, 725, false, 0.0f, 0.5f, 319, 221 },
        { 0, 1400, 725, false, 0.0f, 0.5f, 319, 221 },
        { 638, 320, 240, false, 0.0f, 1.5f, 480, 416 },
        { 1000, 1400, 725, true, 0.0f, 1.0015674f, 639, 387 },
        { 1100, 1400, 725, true, 0.0f, 1.1018809f, 703, 420 },
        { 1300, 1400, 725, true, 0.0f, 1.3166144f, 840, 490 },
        { 300, 1400, 725, false, 1.25f, 1.25f, 798, 468 }, // a forced scale ignores the width
    };

    for (const auto& c : cases)
    {
        const auto s = scaleForEditorWidth (c.width, c.canvasW, c.canvasH, c.docked, c.qa);
        EXPECT_NEAR (s.uiScale, c.scale, 1.0e-6) << c.width;
        EXPECT_NEAR (s.layoutScale, c.scale * 0.9114286f, 1.0e-6) << c.width;
        EXPECT_EQ (s.baseWidth, c.baseW) << c.width;
        EXPECT_EQ (s.baseHeight, c.baseH) << c.width;
    }
}

TEST (EditorGeometry, DockWidthFollowsTheScaleWithinItsLimits)
{
    EXPECT_EQ (dockWidthForScale (1.0f), 360);
    EXPECT_EQ (dockWidthForScale (0.5f), 320);
    EXPECT_EQ (dockWidthForScale (1.5f), 460);
    EXPECT_EQ (dockWidthForScale (1.1f), 396);
}

TEST (EditorGeometry, EditorTakesTheCanvasSize)
{
    const struct { int canvasW, canvasH; float scale; bool docked; int width, height; } cases[] = {
        { 1400, 725, 1.0f, false, 638, 386 },
        { 1400, 725, 1.0f, true, 998, 386 },
        { 1000, 1000, 1.0f, false, 456, 512 },
        { 1400, 725, 1.5f, false, 957, 551 },
        { 1400, 725, 0.5f, true, 319 + 320, 221 },
    };
    for (const auto& c : cases)
    {
        const auto size = editorSizeForCanvas (c.canvasW, c.canvasH, c.scale, c.docked);
        EXPECT_EQ (size.width, c.width) << c.canvasW << " " << c.scale << " " << c.docked;
        EXPECT_EQ (size.height, c.height) << c.canvasW << " " << c.scale << " " << c.docked;
    }
}

TEST (EditorGeometry, ResizeLimitsSpanHalfToOneAndAHalfTimesTheCanvas)
{
    const auto plain = resizeLimitsFor (1400, 725, 1.0f, 638, 386, false);
    EXPECT_EQ (plain.minWidth, 319);
    EXPECT_EQ (plain.minHeight, 221);
    EXPECT_EQ (plain.maxWidth, 957);
    EXPECT_EQ (plain.maxHeight, 551);
    EXPECT_DOUBLE_EQ (plain.aspectRatio, 638.0 / 386.0);

    const auto docked = resizeLimitsFor (1400, 725, 1.0f, 638, 386, true);
    EXPECT_EQ (docked.minWidth, 319 + 320);
    EXPECT_EQ (docked.maxWidth, 957 + 460);
    EXPECT_EQ (docked.minHeight, 221);
    EXPECT_DOUBLE_EQ (docked.aspectRatio, (638.0 + 360.0) / 386.0);

    // Not yet sized: the canvas at the scale stands in.
    const auto unsized = resizeLimitsFor (1000, 1000, 1.0f, 0, 0, false);
    EXPECT_DOUBLE_EQ (unsized.aspectRatio, 456.0 / 512.0);
}

TEST (EditorGeometry, AResizeLandsOnTheSizesOfTheScalesWithTheFaceplateUndistorted)
{
    // The header keeps 56 pixels, so the window's own aspect changes with
    // the scale: from the width (or the height alone) to the editor's size.
    const struct { int w, h; bool fromHeight; int expectedW, expectedH; } cases[] = {
        { 957, 400, false, 957, 551 }, { 638, 900, false, 638, 386 }, { 319, 10, false, 319, 221 },
        { 200, 200, false, 319, 221 }, { 2000, 300, false, 957, 551 },
        { 10, 551, true, 957, 551 },   { 10, 386, true, 638, 386 },   { 10, 221, true, 319, 221 },
        { 10, 100, true, 319, 221 },   { 10, 4000, true, 957, 551 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (constrainedEditorSize (c.w, c.h, c.fromHeight, 1400, 725, false), juce::Point<int> (c.expectedW, c.expectedH))
            << c.w << " x " << c.h << (c.fromHeight ? " by height" : "");

    for (int w = 300; w <= 1000; ++w)
    {
        const auto size = constrainedEditorSize (w, 0, false, 1400, 725, false);
        // The faceplate below the header keeps 638 : 330 to the pixel.
        EXPECT_NEAR ((double) (size.y - 56), size.x * 330.0 / 638.0, 0.501) << w;
        // Asking again for the size given changes nothing, by width or by height.
        EXPECT_EQ (constrainedEditorSize (size.x, size.y, false, 1400, 725, false), size) << w;
        EXPECT_NEAR (constrainedEditorSize (0, size.y, true, 1400, 725, false).x, size.x, 2) << w;
    }

    // A docked Create panel widens the window by its width at that scale.
    EXPECT_EQ (constrainedEditorSize (0, 551, true, 1400, 725, true), juce::Point<int> (957 + 460, 551));
    EXPECT_EQ (constrainedEditorSize (0, 386, true, 1400, 725, true), juce::Point<int> (638 + 360, 386));
    // A custom canvas keeps its own faceplate aspect: 1000 x 1000 gives 456 x 456.
    EXPECT_EQ (constrainedEditorSize (684, 0, false, 1000, 1000, false), juce::Point<int> (684, 684 + 56));
}

TEST (EditorGeometry, FaceplateLiesBelowTheHeader)
{
    const CustomEngineVisual standard;
    FaceplateBoundsInput in;
    in.editorWidth = 638;
    in.editorHeight = 386;
    in.baseWidth = 638;
    in.baseHeight = 386;
    in.visual = &standard;
    EXPECT_EQ (faceplateBounds (in), juce::Rectangle<int> (0, 56, 638, 330));

    // A standard shape ignores its canvas numbers.
    auto oddNumbers = standard;
    oddNumbers.canvas_width = 100;
    oddNumbers.canvas_height = 900;
    in.visual = &oddNumbers;
    EXPECT_EQ (faceplateBounds (in), juce::Rectangle<int> (0, 56, 638, 330));

    // Docked Create: the faceplate keeps the base width.
    in.visual = &standard;
    in.editorWidth = 998;
    in.dockedCreate = true;
    EXPECT_EQ (faceplateBounds (in), juce::Rectangle<int> (0, 56, 638, 330));

    // Without a header the faceplate starts at the top.
    in.dockedCreate = false;
    in.editorWidth = 638;
    in.headerHeight = 0;
    EXPECT_EQ (faceplateBounds (in), juce::Rectangle<int> (0, 0, 638, 386));

    // A window shorter than the base height clips the faceplate.
    in.headerHeight = 56;
    in.editorHeight = 300;
    EXPECT_EQ (faceplateBounds (in), juce::Rectangle<int> (0, 56, 638, 244));
}

TEST (EditorGeometry, CustomCanvasFitsCentredAtItsAspect)
{
    const struct { CustomEngineVisual visual; int editorW, editorH; juce::Rectangle<int> expected; } cases[] = {
        { customCanvas (1000, 1000), 456, 512, { 0, 56, 456, 456 } },
        { customCanvas (1000, 1000), 638, 386, { 154, 56, 330, 330 } },
        { customCanvas (500, 1000), 638, 386, { 237, 56, 165, 330 } },
        { customCanvas (4000, 1000), 638, 386, { 0, 141, 638, 160 } },
        { customCanvas (1, 1000000), 638, 386, { 319, 56, 1, 330 } },
    };

    for (const auto& c : cases)
    {
        FaceplateBoundsInput in;
        in.editorWidth = c.editorW;
        in.editorHeight = c.editorH;
        in.baseWidth = c.editorW;
        in.baseHeight = c.editorH;
        in.visual = &c.visual;
        EXPECT_EQ (faceplateBounds (in), c.expected) << c.visual.canvas_width << "x" << c.visual.canvas_height;
    }

    // A canvas without numbers takes the background picture's shape, else the area's.
    auto noNumbers = customCanvas (0, 0);
    FaceplateBoundsInput in;
    in.editorWidth = 638;
    in.editorHeight = 386;
    in.visual = &noNumbers;
    in.backgroundSize = { 500, 1000 };
    EXPECT_EQ (faceplateBounds (in), juce::Rectangle<int> (237, 56, 165, 330));
    in.backgroundSize = {};
    EXPECT_EQ (faceplateBounds (in), juce::Rectangle<int> (0, 56, 638, 330));

    // No area: the plain rectangle, never a division by zero.
    in.editorWidth = 0;
    EXPECT_EQ (faceplateBounds (in), juce::Rectangle<int> (0, 56, 0, 330));
}
