/*
 * Shows four motion-smoothing values of a stage, as a one-line strip or as a titled grid of cells,
 * depending on the height available. paintMotionGuard asks layoutMotionGuard for the form and the
 * rectangles, reads the values from the core and stage, and formats them as one summary or one
 * text per cell. The row table ties this together: the same index selects a row's key, label,
 * value and cell. Nothing is written back to the core or the stage.
 */
#include "MotionGuard.h"

#include "CoreStageGraphs.h"
#include "StagePictureKit.h"
#include "Create/Look/CreateStyle.h"
#include "Create/Workspace/PaintingKit.h"
#include "UI/UiFonts.h"

#include <algorithm>
#include <cmath>

namespace marivolute::create
{
// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. motionGuardSummary names its entries by fixed position, so reordering the rows here
// means changing it too.
const std::array<MotionGuardRow, 4>& motionGuardRows()
{
    static const std::array<MotionGuardRow, 4> rows { {
        { "rateSmoothingMs", "Rate Slew", 20.0f, " ms" },
        { "depthSmoothingMs", "Depth Slew", 50.0f, " ms" },
        { "depthRateLimit", "Depth Limit", 2.0f, "x" },
        { "widthSmoothingMs", "Width Slew", 20.0f, " ms" },
    } };
    return rows;
}

// Looks the keys up in table order, so values[i] belongs to row i.
std::array<float, 4> readMotionGuardValues (const UserCoreEntry& core, const LaneComponent& stage)
{
    std::array<float, 4> values {};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = stageTuningValue (core, stage, motionGuardRows()[i].key, motionGuardRows()[i].fallback);
    return values;
}

juce::String motionGuardValueText (int row, float value)
{
    // An index outside the table is pulled to the nearest row: -1 reads row 0 and 7 reads row 3.
    const auto& r = motionGuardRows()[(size_t) juce::jlimit (0, 3, row)];
    return juce::String (value, 1) + r.suffix;
}

juce::String motionGuardSummary (const std::array<float, 4>& v)
{
    // juce::String (x, 0) prints every digit: whole numbers are rounded here.
    const auto whole = [] (float x) { return juce::String (juce::roundToInt (std::isfinite (x) ? x : 0.0f)); };
    // The limit keeps one decimal because rounding would hide much of a small factor such as 1.5,
    // while 49.6 ms can read as 50ms. A slew that is not finite is shown as 0, having no whole
    // number to round to.
    return "Rate " + whole (v[0]) + "ms" + "  Depth " + whole (v[1]) + "ms" + "  Limit " + juce::String (v[2], 1) + "x"
           + "  Width " + whole (v[3]) + "ms";
}

MotionGuardLayout layoutMotionGuard (juce::Rectangle<int> r)
{
    MotionGuardLayout L;
    const int h = r.getHeight(), w = r.getWidth();
    // The layout goes back with form none and empty rectangles, which the painter takes as nothing
    // to draw.
    if (h < 16 || w <= 0)
        return L;

    if (h <= 41)
    {
        L.form = MotionGuardLayout::compact;
        const int sw = std::min (w, 620);
        // The strip is at most 620 px wide and centred: in 700 px it starts 40 px in. Height
        // beyond 20 px stays empty below it.
        L.strip = { r.getX() + (w - sw) / 2, r.getY(), sw, std::min (h, 20) };
        return L;
    }

    L.form = MotionGuardLayout::full;
    L.title = r.withHeight (12);
    const int top = r.getY() + 12;
    int rest = h - 12;
    // At least 42 px of height reach this point, so 30 or more remain under the title and the gap
    // gets its full 4 px.
    const int gap = std::min (rest, 4);
    rest -= gap;
    const int y0 = top + gap;

    L.columns = w < 220 ? 1 : 2;
    const int rows = L.columns == 1 ? 4 : 2;
    // Rows share the remaining height but stay within 18 to 26 px. At 80 px high with two columns,
    // (64 - 6) / 2 = 29 becomes 26. At 42 px, 10 becomes 18, and the two rows then reach below r,
    // which the painter's clip cuts off.
    const int rowH = juce::jlimit (18, 26, (rest - (rows - 1) * 6) / rows);
    // No gap follows the last row, hence the - 6: two rows of 26 take 2 * 32 - 6 = 58.
    const int blockH = std::min (rows * (rowH + 6) - 6, rest);
    int blockW = w, blockX = r.getX();
    if (blockH > 0)
    {
        blockW = std::min (w, 620);
        blockX = r.getX() + (w - blockW) / 2;
    }
    // The 6 px gap between columns comes off first: a 620 px block gives two cells of 307. The
    // minimum of 1 keeps the width positive in very narrow areas.
    const int cellW = std::max ((blockW - 6 * (L.columns - 1)) / L.columns, 1);
    // Cells fill row by row: with two columns, cell 2 opens the second row; with one column, they
    // simply stack.
    for (int i = 0; i < 4; ++i)
        L.cells[(size_t) i] = { blockX + (i % L.columns) * (cellW + 6), y0 + (i / L.columns) * (rowH + 6), cellW, rowH };
    // The block, not the cells, is cut to the height that remains.
    L.title = L.title.withWidth (w);
    return L;
}

void paintMotionGuard (juce::Graphics& g, juce::Rectangle<int> r, const UserCoreEntry& core,
                       const LaneComponent& stage, juce::Colour accent)
{
    if (! stagekit::fitsPicture (r, 1, 16))
        return;
    const auto L = layoutMotionGuard (r);
    const auto values = readMotionGuardValues (core, stage);

    if (L.form == MotionGuardLayout::compact)
    {
        const auto s = L.strip;
        // Half a pixel in on each side keeps the thin outline within the strip.
        const juce::Rectangle<float> face ((float) s.getX() + 0.5f, (float) s.getY() + 0.5f,
                                           std::max (0.0f, (float) s.getWidth() - 1.0f),
                                           std::max (0.0f, (float) s.getHeight() - 1.0f));
        g.setColour (juce::Colours::black.withAlpha (0.26f));
        g.fillRoundedRectangle (face, 3.0f);
        g.setColour (accent.withAlpha (0.3f));
        g.drawRoundedRectangle (face, 3.0f, 0.5f);
        const int innerW = std::max (s.getWidth() - 14, 0);
        stagekit::fittedText (g, "Motion Guard", { s.getX() + 7, s.getY(), std::min (innerW, 78), s.getHeight() },
              CreateStyle::textPrimary().withAlpha (0.86f), 7.8f, true, juce::Justification::centredLeft);
        // The summary is aligned right across the whole inner width, while the name on the left is
        // held to 78 px.
        stagekit::fittedText (g, motionGuardSummary (values), { s.getX() + 7, s.getY(), innerW, s.getHeight() },
              accent.withAlpha (0.92f), 7.6f, true, juce::Justification::centredRight);
        return;
    }
    if (L.form != MotionGuardLayout::full)
        return;

    // Drawn before the clip below is set, because that clip leaves out the title row.
    stagekit::fittedText (g, "Motion Guard", L.title, CreateStyle::textPrimary().withAlpha (0.86f), 8.6f, true,
          juce::Justification::centredLeft);

    // Restores the caller's clip region on return; without it the reduced clip would stay in force
    // for whatever is painted next.
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (r.withTrimmedTop (12));
    for (size_t i = 0; i < 4; ++i)
    {
        const auto c = L.cells[i];
        const float x = (float) c.getX(), y = (float) c.getY(), w = (float) c.getWidth(), h = (float) c.getHeight();
        paintSelectionCardRect (g, c, false, accent, 0.08f);

        const juce::Rectangle<float> shade (x + 1.5f, y + 1.5f, std::max (0.0f, w - 3.0f), std::max (0.0f, h - 3.0f));
        // The gradient uses absolute coordinates, so each cell needs its own.
        g.setGradientFill ({ juce::Colours::white.withAlpha (0.04f), x, shade.getY(), juce::Colours::black.withAlpha (0.24f),
                             x, shade.getBottom(), false });
        g.fillRoundedRectangle (shade, 4.0f);

        g.setColour (accent.withAlpha (0.26f));
        // The accent bar is 2 px wide and shrinks to nothing in cells of 12 px or less.
        g.fillRoundedRectangle (x + 6.0f, y + 5.0f, std::min (std::max (w - 12.0f, 0.0f), 2.0f),
                                std::max (h - 10.0f, 0.0f), 1.0f);

        const int textW = std::max (c.getWidth() - 18, 0);
        stagekit::fittedText (g, motionGuardRows()[i].label,
              { c.getX() + 9, c.getY() + 3, textW, std::min (std::max (c.getHeight() - 6, 0), 11) },
              CreateStyle::textPrimary().withAlpha (0.88f), 8.6f, true, juce::Justification::centredLeft);
        const int vh = std::min (std::max (c.getHeight() - 8, 0), 9);
        // The value ends 4 px above the cell's bottom. In a 26 px cell it covers 13 to 22 px,
        // about a line below the label at 3 to 14. In an 18 px cell it covers 5 to 14 and shares
        // the label's line, kept apart by left and right alignment.
        const int bottom = c.getY() + std::max (c.getHeight() - 8, 0) + 4;
        stagekit::fittedText (g, motionGuardValueText ((int) i, values[i]), { c.getX() + 9, bottom - vh, textW, vh },
              accent.withAlpha (0.9f), 8.0f, true, juce::Justification::centredRight);
    }
}
} // namespace marivolute::create
