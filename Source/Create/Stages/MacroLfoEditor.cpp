/*
 * Divides an editor rectangle into a plot, a button row and a curve area, and paints one stored
 * LFO cycle into them with a moving playhead. Nothing is cached here: the geometry functions
 * recompute their rectangles from the editor bounds on each call, so hit tests and painting agree
 * as long as both pass the same rectangle. paintMotionPreview reads the stage's values through
 * stageTuningValue, derives the playhead from the painting clock and then paints from back to
 * front. The curve comes from the stored points alone; the nodes only add handles on top of it
 * when the Draw shape is selected.
 */
#include "MacroLfoEditor.h"

#include "CoreStageGraphs.h"
#include "MotionGuard.h"
#include "StagePictureKit.h"
#include "Create/Look/CreateStyle.h"
#include "Create/Workspace/CoreDetailLayout.h"
#include "Create/Workspace/PaintingClock.h"
#include "Create/Workspace/PaintingKit.h"
#include "UI/UiFonts.h"

#include <algorithm>
#include <cmath>

namespace marivolute::create
{
namespace
{


using stagekit::clamp01;

// Spreads sixteen points over fifteen equal steps, so point 0 lies on the left edge and point 15
// on the right. The level is clamped and measured up from the bottom, which keeps an out-of-range
// stored value inside the area.
juce::Point<float> curvePoint (juce::Rectangle<float> area, const LfoPoints& points, int i)
{
    return { area.getX() + area.getWidth() * ((float) i / 15.0f),
             area.getBottom() - area.getHeight() * clamp01 (points[(size_t) i]) };
}

// The button rectangles of one layout pass; they stay empty when the plot is empty.
struct LfoButtonRow
{
    juce::Rectangle<int> shapes[lfoShapeCount];
    juce::Rectangle<int> add, remove;
};

// Places the row from the right: "-" first, "+" beside it, and the shape buttons share what is
// left. For a plot 400 px wide at x 0, "-" starts at 364, "+" at 336, and each shape button gets
// (317 - 16) / 5 = 60 px.
LfoButtonRow layoutLfoButtons (juce::Rectangle<int> editor)
{
    LfoButtonRow row;
    const auto plot = getMacroLfoPlotBounds (editor);
    if (plot.isEmpty())
        return row;
    const int y = plot.getY() + 8;
    // Both sizes shrink to zero rather than go negative in a tiny plot.
    const int h = std::min (std::max (plot.getHeight() - 16, 0), 18);
    const int bw = std::min (std::max (plot.getWidth() - 24, 0), 24);
    row.remove = { plot.getRight() - 12 - bw, y, bw, h };
    row.add = { row.remove.getX() - 4 - bw, y, bw, h };
    const int x0 = plot.getX() + 12;
    const int rest = row.add.getX() - x0 - 7;
    // The 16 px are the four 4 px gaps between five buttons. The integer division drops the
    // remainder, so the row can end a few pixels early but never runs into "+".
    const int w = std::max ((rest - 16) / 5, 0);
    for (int i = 0; i < lfoShapeCount; ++i)
        row.shapes[i] = { x0 + i * (w + 4), y, w, h };
    return row;
}
} // namespace

//==============================================================================
juce::Rectangle<int> computeMacroLfoEditorBounds (juce::Rectangle<int> bounds, const UserCoreEntry& core, int stage)
{
    // The index is tested before the element is read, so a stale or negative stage gives an empty
    // rectangle.
    const auto& components = core.recipe.components;
    if (stage < 0 || stage >= (int) components.size() || components[(size_t) stage].component != macroLfoModuleId)
        return {};
    const auto L = computeCoreDetailLayout (bounds);
    juce::Rectangle<int> editor;
    // Hidden parts are skipped and the first visible one starts the union, so the result is empty
    // only when all three are.
    for (const auto& part : { L.visual, L.captionRow, L.controls })
        if (! part.isEmpty())
            editor = editor.isEmpty() ? part : editor.getUnion (part);
    return editor;
}

int lfoPlotDesignHeight (int width)
{
    const int base = width < 360 ? 90 : width < 520 ? 108 : 112;
    const double w = std::min (std::max (width, 1), 1280);
    // A width of 400 gives 118 + 20 = 138. At 200 px the sum is 79 and the base of 90 wins; from
    // about 884 px the cap of 280 holds.
    return juce::jlimit (base, 280, (int) std::round (w / 3.4) + 20);
}

juce::Rectangle<int> getMacroLfoPlotBounds (juce::Rectangle<int> editor)
{
    const int w = editor.getWidth(), h = editor.getHeight();
    if (w <= 23 || h < 48)
        return {};
    // c is the plot height the tight case aims for, d the height kept for the Motion Guard, and 22
    // the gaps between them. paintMotionPreview removes the same 22 px, so the two must change
    // together.
    const int c = w >= 520 ? 112 : w >= 420 ? 108 : 76;
    const int d = w >= 520 ? 90 : w >= 420 ? 88 : 70;
    const int e = h - d - 22;
    int f;
    // When both heights do not fit, the plot gives way first, down to 58 px, and below that the
    // guard's share shrinks. An editor of 400 x 200 has room: e is 108, less than the design
    // height of 138, so the plot is 108 high and the guard keeps 70. At 400 x 140, e is only 48
    // and the plot takes 58.
    if (h - 22 < c + d)
        f = e >= 58 ? std::min (c, e) : 58;
    else
        f = std::min (e, lfoPlotDesignHeight (w));
    const int pw = std::min (w, 1280);
    // Plots wider than 1280 px are centred. The height never exceeds the editor's, so a 48 px
    // editor is all plot.
    return { editor.getX() + (w - pw) / 2, editor.getY(), pw, std::min (h, std::max (f, 1)) };
}

juce::Rectangle<int> getLfoEditorButtonBounds (juce::Rectangle<int> editor, int shape)
{
    if (shape < 0 || shape >= lfoShapeCount)
        return {};
    return layoutLfoButtons (editor).shapes[shape];
}

juce::Rectangle<int> getLfoAddNodeButtonBounds (juce::Rectangle<int> editor)
{
    return layoutLfoButtons (editor).add;
}

juce::Rectangle<int> getLfoRemoveNodeButtonBounds (juce::Rectangle<int> editor)
{
    return layoutLfoButtons (editor).remove;
}

juce::Rectangle<int> getLfoCurvePlotBounds (juce::Rectangle<int> editor)
{
    const auto plot = getMacroLfoPlotBounds (editor);
    const auto row = layoutLfoButtons (editor);
    if (plot.isEmpty() || row.add.isEmpty())
        return plot;
    // Only the top edge moves; the bottom stays. A plot 108 px high at y 0 has buttons down to 26,
    // so the curve part starts at 30 and is 78 high.
    return plot.withTop (std::min (row.add.getBottom() + 4, plot.getBottom()));
}

juce::Rectangle<float> getLfoPlotInnerArea (juce::Rectangle<int> plot)
{
    const auto r = plot.toFloat();
    const auto insetBy = [&r] (float dx, float dy) {
        return juce::Rectangle<float> (r.getX() + dx, r.getY() + dy, std::max (0.0f, r.getWidth() - 2.0f * dx),
                                       std::max (0.0f, r.getHeight() - 2.0f * dy));
    };
    // Low plots get thinner margins to save room for the curve. The fallback helps a tall, very
    // narrow plot: at 24 px wide the 13 px insets leave nothing, the 10 px ones leave 4. The
    // result can still be empty, which paintLfoCurve checks.
    auto area = plot.getHeight() > 109 ? insetBy (13.0f, 10.0f) : insetBy (8.0f, 4.0f);
    if (area.isEmpty())
        area = insetBy (10.0f, 8.0f);
    return area;
}

// Uses the same 10 and 8 px insets as lfoPointFromMouse, its inverse; change them in both or a
// grabbed node will jump.
int pickLfoNode (juce::Rectangle<int> plot, const LfoNodes& nodes, int count, juce::Point<int> mouse)
{
    const int n = juce::jlimit (0, lfoMaxNodes, count);
    const float spanX = (float) std::max (plot.getWidth() - 20, 0);
    const float spanY = (float) std::max (plot.getHeight() - 16, 0);
    int best = -1;
    float bestDistance = 9.0f;
    for (int i = 0; i < n; ++i)
    {
        const juce::Point<float> at ((float) plot.getX() + 10.0f + nodes[(size_t) i].x * spanX,
                                     (float) plot.getY() + 8.0f + spanY * (1.0f - nodes[(size_t) i].y));
        const float d = at.getDistanceFrom (mouse.toFloat());
        // The first hit may lie exactly 9 px away, while later ones must be strictly nearer, which
        // leaves ties with the lower index.
        if (d <= bestDistance && (best < 0 || d < bestDistance))
        {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

juce::Point<float> lfoPointFromMouse (juce::Rectangle<int> plot, juce::Point<int> mouse)
{
    // A plot too small for its insets divides by 1 instead of by zero or a negative span. In a 220
    // x 116 plot at the origin, the point (110, 58) gives 100 / 200 and 1 - 50 / 100, so (0.5,
    // 0.5).
    const float dx = plot.getWidth() < 22 || plot.getHeight() < 18 ? 1.0f : (float) (plot.getWidth() - 20);
    const float dy = plot.getWidth() < 22 || plot.getHeight() < 18 ? 1.0f : (float) (plot.getHeight() - 16);
    return { clamp01 ((float) (mouse.x - plot.getX() - 10) / dx),
             clamp01 (1.0f - (float) (mouse.y - plot.getY() - 8) / dy) };
}

LfoNodes readLfoNodesForPreview (const UserCoreEntry& core, const LaneComponent& stage, int& count)
{
    const float stored = stageTuningValue (core, stage, "lfoNodeCount", (float) lfoDefaultNodeCount);
    // The float is limited before the cast because converting a value outside the int range is
    // undefined. The lower limit of two nodes also keeps count - 1 from being zero below.
    count = juce::jlimit (lfoMinNodes, lfoMaxNodes, (int) juce::jlimit (-1000.0f, 1000.0f, std::round (stored)));
    LfoNodes nodes {};
    for (int i = 0; i < count; ++i)
    {
        // The key is a temporary string whose text lives until the end of this statement, long
        // enough for the call. Missing positions are spread evenly: four nodes default to 0, 1/3,
        // 2/3 and 1.
        const float x = stageTuningValue (core, stage, makeLfoNodeXKey (i).toRawUTF8(), (float) i / (float) (count - 1));
        const float y = stageTuningValue (core, stage, makeLfoNodeYKey (i).toRawUTF8(), defaultLfoPointValue (i));
        nodes[(size_t) i] = { x, y };
    }
    return nodes;
}

float lfoPlayheadSpeed (float rateSmoothingMs, float depthRateLimit)
{
    // Longer rate smoothing slows the playhead and a higher depth limit speeds it up. The defaults
    // 20 and 2 give 0.75 - 0.036 + 0.07 = 0.784 cycles per second. The finite test is needed
    // because clamp would let a NaN through.
    const float s = 0.75f - rateSmoothingMs * 0.0018f + depthRateLimit * 0.035f;
    return std::isfinite (s) ? std::clamp (s, 0.08f, 1.6f) : 0.08f;
}

float lfoPlayheadPhase (double clockMs, float speed)
{
    if (! std::isfinite (clockMs))
        return 0.0f;
    // The phase is derived from the clock alone, with nothing accumulated between paints. Working
    // in double keeps the fraction exact enough at large clock values: 10000 ms at 0.784 is 7.84
    // cycles, so 0.84. A negative clock clamps to 0.
    const double cycles = std::fmod (clockMs * 0.001 * (double) speed, 1.0);
    return std::isfinite (cycles) ? std::clamp ((float) cycles, 0.0f, 1.0f) : 0.0f;
}

juce::Path makeLfoCurvePath (juce::Rectangle<int> plot, const LfoPoints& points)
{
    const auto area = getLfoPlotInnerArea (plot);
    juce::Path path;
    path.startNewSubPath (curvePoint (area, points, 0));
    for (int i = 1; i < lfoPointCount; ++i)
        path.lineTo (curvePoint (area, points, i));
    return path;
}

juce::Path makeLfoFillPath (juce::Rectangle<int> plot, const LfoPoints& points)
{
    const auto area = getLfoPlotInnerArea (plot);
    // The curve ends on the right edge, so going down, back along the bottom and closing encloses
    // just the area beneath it.
    auto path = makeLfoCurvePath (plot, points);
    path.lineTo (area.getRight(), area.getBottom());
    path.lineTo (area.getX(), area.getBottom());
    path.closeSubPath();
    return path;
}

void paintLfoCurve (juce::Graphics& g, juce::Rectangle<int> plot, const LfoPoints& points, juce::Colour accent)
{
    const auto area = getLfoPlotInnerArea (plot);
    if (area.isEmpty())
        return;

    juce::ColourGradient fill (accent.withAlpha (0.2f), area.getX(), area.getY(), accent.withAlpha (0.0f), area.getX(),
                               area.getBottom(), false);
    fill.addColour (0.58, accent.withAlpha (0.055f));
    fill.addColour (0.98, juce::Colours::black.withAlpha (0.08f));
    g.setGradientFill (fill);
    g.fillPath (makeLfoFillPath (plot, points));

    // The strokes go from back to front: a shadow shifted down 5 px, a wide faint glow, a thin
    // highlight and the nearly opaque line last. One path serves all four.
    const auto curve = makeLfoCurvePath (plot, points);
    g.setColour (juce::Colours::black.withAlpha (0.34f));
    g.strokePath (curve, stagekit::curvedRounded (4.0f), juce::AffineTransform::translation (0.0f, 5.0f));
    g.setColour (accent.withAlpha (0.15f));
    g.strokePath (curve, stagekit::curvedRounded (7.0f), juce::AffineTransform::translation (0.0f, 1.0f));
    g.setColour (accent.brighter (0.45f).withAlpha (0.38f));
    g.strokePath (curve, stagekit::curvedRounded (1.0f));
    g.setColour (accent.withAlpha (0.98f));
    g.strokePath (curve, stagekit::curvedRounded (1.85f));

    g.setColour (juce::Colours::black.withAlpha (0.22f));
    g.drawLine (area.getX(), area.getBottom() - 1.0f, area.getRight(), area.getBottom() - 1.0f, 1.0f);
}

// The enabled flag only changes the label's colour; the click handling has to apply the node
// limits itself.
void paintLfoNodeButton (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& label, bool enabled,
                         juce::Colour accent)
{
    if (r.isEmpty())
        return;
    CreateStyle::paintSelectionCard (g, r, false, accent.withAlpha (0.0f), 0.0f);
    stagekit::fittedText (g, label, r.reduced (2, 0), enabled ? accent.withAlpha (0.9f) : CreateStyle::textSecondary().withAlpha (0.42f),
          9.0f, true, juce::Justification::centred);
}

//==============================================================================
void paintMotionPreview (juce::Graphics& g, juce::Rectangle<int> editor, const UserCoreEntry& core,
                         const LaneComponent& stage, const SoundModule& module, juce::Colour accent, int dragNode,
                         bool dragActive)
{
    juce::ignoreUnused (module);
    if (! stagekit::fitsPicture (editor, 24, 48))
        return;
    const int shape = lfoShapeIndexFromValue (stageTuningValue (core, stage, "lfoShapeIndex", 0.0f));
    int count = lfoDefaultNodeCount;
    const auto nodes = readLfoNodesForPreview (core, stage, count);
    const auto plot = getMacroLfoPlotBounds (editor);
    if (plot.isEmpty())
        return;
    LfoPoints points {};
    for (int i = 0; i < lfoPointCount; ++i)
        points[(size_t) i] = stageTuningValue (core, stage, makeLfoPointKey (i).toRawUTF8(), defaultLfoPointValue (i));
    // The curve, its grid, playhead and nodes keep under the shape buttons.
    const auto curvePlot = getLfoCurvePlotBounds (editor);
    // The grid, band, playhead, curve and nodes all use this one area, which is what keeps them
    // aligned.
    const auto area = getLfoPlotInnerArea (curvePlot);

    // Playhead.
    const float rateSlew = stageTuningValue (core, stage, "rateSmoothingMs", 20.0f);
    const float depthLimit = stageTuningValue (core, stage, "depthRateLimit", 2.0f);
    const float phase = lfoPlayheadPhase (paintingClockMs(), lfoPlayheadSpeed (rateSlew, depthLimit));
    // Finds the segment under the playhead and interpolates as the curve's straight lines do, so
    // the level lies on the curve at headX. Phase 0.84 gives 12.6: k is 12, f is 0.6 and the level
    // is 0.4 of point 12 plus 0.6 of point 13. At phase 1, k and next are both 15, so no point
    // past the end is read.
    const int k = juce::jlimit (0, 15, (int) std::floor (15.0f * phase));
    const int next = std::min (k + 1, 15);
    const float f = 15.0f * phase - (float) k;
    const float level = (1.0f - f) * clamp01 (points[(size_t) k]) + f * clamp01 (points[(size_t) next]);
    const float headY = area.getBottom() - area.getHeight() * level;
    const float headX = area.getX() + phase * area.getWidth();

    // The card covers the whole plot, button strip included, so it has to come before everything
    // else drawn there.
    paintCachedCardBackground (g, plot, accent, dragActive);

    // Grid.
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    for (int i = 1; i <= 3; ++i)
    {
        const float y = area.getY() + area.getHeight() * (float) i / 4.0f;
        g.drawLine (area.getX(), y, area.getRight(), y, 0.5f);
    }
    for (int i = 1; i <= 7; ++i)
    {
        const float t = (float) i / 8.0f;
        // Lights the vertical lines near the playhead. They are 0.125 apart, so two light up when
        // it is midway between them; at phase 0.84 only the line at 0.875 does.
        g.setColour (std::abs (t - phase) < 0.08f ? accent.withAlpha (0.13f) : juce::Colours::white.withAlpha (0.045f));
        const float x = area.getX() + area.getWidth() * t;
        g.drawLine (x, area.getY(), x, area.getBottom(), 0.48f);
    }

    // Depth band.
    const float b = std::clamp (depthLimit * 0.026f + 0.12f, 0.1f, 0.46f);
    g.setColour (accent.withAlpha (0.055f));
    g.fillRoundedRectangle (area.getX(), area.getCentreY() - b * area.getHeight(), area.getWidth(),
                            2.0f * b * area.getHeight(), 4.0f);

    paintLfoCurve (g, curvePlot, points, accent);

    // Playhead and its slew markers.
    g.setColour (accent.withAlpha (dragActive ? 0.34f : 0.24f));
    g.drawLine (headX, area.getY(), headX, area.getBottom(), 0.75f);
    // Moves the two dots apart by twice the depth limit: 4 px to each side at 2, and no more than
    // 10 px from 5 upwards.
    const float dx = std::min (std::max (2.0f * depthLimit, 0.0f), 10.0f);
    for (const int side : { -1, 1 })
    {
        const juce::Point<float> c (headX + (float) side * dx, headY);
        g.setColour (accent.withAlpha (side < 0 ? 0.22f : 0.32f));
        g.fillEllipse (juce::Rectangle<float> (12.0f, 12.0f).withCentre (c));
        g.setColour (accent.withAlpha (0.94f));
        g.fillEllipse (juce::Rectangle<float> (4.6f, 4.6f).withCentre (c));
    }
    g.setColour (accent.withAlpha (0.11f));
    g.drawLine (headX - 18.0f, headY, headX, headY, 2.0f);

    stagekit::fittedText (g, "1 Cycle", { plot.getX() + 6, plot.getBottom() - 10, std::max (plot.getWidth() - 12, 0), 10 },
          CreateStyle::textSecondary().withAlpha (0.66f), 7.5f, true, juce::Justification::centred);

    // Shape buttons.
    static const char* const shortNames[lfoShapeCount] = { "Sin", "Tri", "Rmp", "Sqr", "Drw" };
    for (int i = 0; i < lfoShapeCount; ++i)
    {
        const auto r = getLfoEditorButtonBounds (editor, i);
        if (r.isEmpty())
            continue;
        const bool current = i == shape;
        // The half-pixel inset centres the thin outline within the pixels at the edge, and the
        // widths stop at zero for tiny buttons.
        const juce::Rectangle<float> face ((float) r.getX() + 0.5f, (float) r.getY() + 0.5f,
                                           std::max (0.0f, (float) r.getWidth() - 1.0f),
                                           std::max (0.0f, (float) r.getHeight() - 1.0f));
        g.setColour (juce::Colours::black.withAlpha (current ? 0.46f : 0.3f));
        g.fillRoundedRectangle (face, 4.0f);
        if (current)
        {
            g.setColour (accent.withAlpha (0.16f));
            g.fillRoundedRectangle (face.reduced (1.0f), 3.0f);
            g.setColour (accent.withAlpha (0.72f));
            g.drawRoundedRectangle (face, 4.0f, 0.75f);
        }
        else
        {
            g.setColour (CreateStyle::textSecondary().withAlpha (0.28f));
            g.drawRoundedRectangle (face, 4.0f, 0.5f);
        }
        // Names need a button of at least 30 px; narrower ones show the three-letter form.
        stagekit::fittedText (g, r.getWidth() >= 30 ? juce::String (lfoShapeName (i)) : juce::String (shortNames[i]), r.reduced (2, 0),
              current ? CreateStyle::textPrimary().withAlpha (0.96f) : CreateStyle::textSecondary().withAlpha (0.78f),
              8.2f, true, juce::Justification::centred);
    }

    // Index 4 is the Draw shape, the only one whose nodes can be edited. "-" is dimmed at two
    // nodes, so the count looks reducible only while two would remain.
    const bool draw = shape == 4;
    paintLfoNodeButton (g, getLfoAddNodeButtonBounds (editor), "+", draw && count < lfoMaxNodes, accent);
    paintLfoNodeButton (g, getLfoRemoveNodeButtonBounds (editor), "-", draw && count >= 3, accent);

    // Motion Guard below the plot.
    auto below = editor.withTop (plot.getBottom());
    // The gaps add up to the 22 px reserved in getMacroLfoPlotBounds. In the 400 x 200 editor, 92
    // px lie below the plot and 70 remain for the guard.
    for (const int gap : { 4, 12, 6 })
        below.removeFromTop (std::min (gap, below.getHeight()));
    paintMotionGuard (g, below, core, stage, accent);

    // Returning here leaves the other shapes without handles, so anything that must show for every
    // shape belongs above this line.
    if (! draw || count < 1)
        return;
    for (int j = 0; j < count; ++j)
    {
        const auto& node = nodes[(size_t) j];
        const juce::Point<float> at (area.getX() + clamp01 (node.x) * area.getWidth(),
                                     area.getBottom() - clamp01 (node.y) * area.getHeight());
        // A dragNode of -1 matches no node, so nothing is highlighted.
        const bool dragged = j == dragNode;
        if (dragged)
        {
            g.setColour (accent.withAlpha (dragActive ? 0.23f : 0.14f));
            g.fillEllipse (juce::Rectangle<float> (17.0f, 17.0f).withCentre (at));
        }
        g.setColour (juce::Colours::black.withAlpha (0.72f));
        g.fillEllipse (juce::Rectangle<float> (9.2f, 9.2f).withCentre (at));
        g.setColour (accent.withAlpha (dragged ? 1.0f : 0.88f));
        g.drawEllipse (juce::Rectangle<float> (8.4f, 8.4f).withCentre (at), dragged ? 1.35f : 1.0f);
        g.setColour (juce::Colours::black.withAlpha (0.42f));
        g.fillEllipse (juce::Rectangle<float> (3.6f, 3.6f).withCentre (at));

        if (dragged && dragActive)
        {
            // The level label sits 8 px to the right of the node. Where it would pass the right
            // edge it flips to the left: 66 is its width of 58 plus the same 8 px gap.
            juce::Rectangle<float> box (at.x + 8.0f, at.y - 20.0f, 58.0f, 16.0f);
            if (box.getRight() > area.getRight())
                box.setX (at.x - 66.0f);
            g.setColour (juce::Colours::black.withAlpha (0.58f));
            g.fillRoundedRectangle (box, 3.0f);
            stagekit::fittedText (g, juce::String (juce::roundToInt (clamp01 (node.y) * 100.0f)) + "%", box.toNearestInt().reduced (5, 0),
                  CreateStyle::textPrimary().withAlpha (0.92f), 8.0f, true, juce::Justification::centred);
        }
    }
}
} // namespace marivolute::create
