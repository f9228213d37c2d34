/*
 * Turns a panel or page rectangle into the rectangles of the setup's parts, with nothing kept
 * between calls. computeSetupFrame cuts the panel from the top down, and its strip, identity row,
 * page and controls are the inputs that the other functions split further. The pattern throughout
 * is to take the smaller of a wanted size and what is left, so a cramped panel shrinks the later
 * parts first. Painters and control placement must use the same results, so a number changed here
 * moves both.
 */
#include "SetupLayout.h"
#include "PaintingKit.h"

#include <algorithm>

namespace marivolute::create
{
namespace
{
/** A rectangle whose width and height are clamped at 0. */

/** Cuts widths off the left of a row, never more than what is left. */
struct RowCutter
{
    int x, y, h, remaining;

    juce::Rectangle<int> take (int width)
    {
        // The upper bound is what is left, so once the row is used up each further cut is an empty
        // rectangle at its right end. The inner max keeps the clamp's bounds in order.
        const int w = std::clamp (width, 0, std::max (remaining, 0));
        const juce::Rectangle<int> r { x, y, w, h };
        x += w;
        remaining -= w;
        return r;
    }
    void skip (int gap) { take (gap); }
};
} // namespace

juce::Rectangle<int> setupFrameArea (juce::Rectangle<int> panelBounds)
{
    // Only the size of panelBounds is read: the result is in the panel's own coordinates. A 1280
    // px panel gives w = 1256, so x becomes 12 + 88 = 100 and w 1080.
    int x = 12, w = std::max (panelBounds.getWidth() - 24, 0);
    if (w > 1080)
    {
        x += (w - 1080) / 2;
        w = 1080;
    }
    return box (x, 10, w, panelBounds.getHeight() - 20);
}

SetupFrameLayout computeSetupFrame (juce::Rectangle<int> panelBounds, int setupStep)
{
    SetupFrameLayout l;
    l.area = setupFrameArea (panelBounds);
    auto rest = l.area;
    // The strip comes first on every step, so Back and Next never move
    // under the pointer when a step adds the name row.
    l.strip = rest.removeFromTop (std::min (rest.getHeight(), 46));
    // In a 700 px high panel the strip takes 10 to 56. Without the name row the page starts at 66;
    // with it, the 8 px gap and 46 px row push the page to 120.
    if (setupStep == 1 || setupStep == 2)
    {
        rest.removeFromTop (std::min (rest.getHeight(), 8));
        l.identityRow = rest.removeFromTop (std::min (rest.getHeight(), 46));
    }
    rest.removeFromTop (std::min (rest.getHeight(), 10));
    l.page = rest;
    l.controls = rest.withTrimmedTop (std::min (rest.getHeight(), 54));
    return l;
}

std::array<juce::Rectangle<int>, 2> undoRedoBounds (juce::Rectangle<int> page)
{
    // Beside the heading's title; narrower where the page is.
    const int w = page.getWidth() >= 300 ? 46 : 40, h = std::min (page.getHeight(), 22);
    // From 300 px up the buttons are 46 wide, from 200 to 299 they are 40, and below 200 both
    // rectangles are empty. The 120 is the room kept for the title.
    if (page.getWidth() < 2 * w + 120 || h < 16)
        return {};
    const auto redo = box (page.getRight() - w, page.getY(), w, h);
    return { redo.translated (-(w + 4), 0), redo };
}

juce::Rectangle<int> identityNameEditorBounds (juce::Rectangle<int> row)
{
    const int rowH = row.getHeight(), w = row.getWidth();
    const int cell = std::min (w, 48);
    // The 8 is 4 px after the thumbnail cell and 4 at the row's end. A 600 px row gives avail 544,
    // so the editor starts 110 px in and is 486 wide.
    const int avail = std::max (w - cell - 8, 0);
    const int label = std::min (avail, 58);
    const int top = std::min (rowH, 5);
    return box (row.getX() + cell + 4 + label, row.getY() + top + 1, avail - label, std::min (rowH - top, 26) - 2);
}

juce::Rectangle<int> identityCaptionBounds (juce::Rectangle<int> row)
{
    const int rowH = row.getHeight(), w = row.getWidth();
    // The same cell and top as in identityNameEditorBounds; change them together or caption and
    // editor leave their common line.
    const int cell = std::min (w, 48), top = std::min (rowH, 5);
    return box (row.getX() + cell + 4, row.getY() + top, std::min (w - cell - 8, 64), std::min (rowH - top, 26));
}

StepStripLayout layoutStepStrip (juce::Rectangle<int> strip, bool withNext)
{
    int inner = std::max (strip.getWidth() - 12, 0);
    int x = strip.getX() + 6;
    const bool roomy = inner >= 360;
    const int nav = roomy ? 44 : 36;
    const int chipGap = roomy ? 10 : inner >= 280 ? 5 : 3;
    const int navGap = roomy ? 10 : inner >= 280 ? 6 : 4;
    // What the four chips share once both nav buttons and all gaps are paid for. A 612 px strip
    // has inner 600, so space is 600 - 30 - 108 = 462 and each chip stops at 112.
    const int space = std::max (inner - 3 * chipGap - 2 * (navGap + nav), 1);

    std::array<int, 4> widths {};
    if (roomy)
    {
        widths.fill (std::min (space / 4, 112));
    }
    else
    {
        const int k = std::max (space / 4, 1);
        // The last chip takes the division's remainder: inner 300 leaves space 201, which gives
        // 50, 50, 50 and 51.
        widths = { k, k, k, std::max (k + (space - 4 * k), 0) };
    }

    int total = 3 * chipGap + 2 * (navGap + nav);
    for (auto w : widths)
        total += w;
    if (total < inner)
    {
        // Capped chips leave slack, and half of it goes to the left. With inner 600 the total is
        // 586, so the row moves 7 px.
        const int shift = (inner - total) / 2;
        x += shift;
        inner -= shift;
    }

    RowCutter row { x, strip.getY() + 5, std::max (strip.getHeight() - 10, 0), inner };
    StepStripLayout l;
    l.back = row.take (nav);
    row.skip (navGap);
    for (int i = 0; i < 4; ++i)
    {
        if (i > 0)
            row.skip (chipGap);
        l.chips[(size_t) i] = row.take (widths[(size_t) i]);
    }
    row.skip (navGap);
    // The room for Next stays reserved when it is not shown, so Back and the chips keep their
    // places on the last step.
    if (withNext)
        l.next = row.take (nav);
    return l;
}

std::array<juce::Rectangle<int>, 2> splitCoreCountCards (juce::Rectangle<int> a)
{
    if (a.getWidth() >= 220 && a.getHeight() >= 120)
    {
        // Under the page's heading, not centred in what is left: in a short
        // view a centred pair sits below the edge behind an empty band.
        const int cardH = std::min (a.getHeight(), a.getWidth() < 400 ? 172 : a.getWidth() < 1040 ? 290 : 220);
        const int y = a.getY();
        // The second card takes the odd pixel: 501 px splits into 246, a gap of 8 and 247.
        const int first = std::min ((a.getWidth() - 8) / 2, a.getWidth());
        const int gap = std::min (a.getWidth() - first, 8);
        return { box (a.getX(), y, first, cardH), box (a.getX() + first + gap, y, a.getWidth() - first - gap, cardH) };
    }

    // Stacked cards are cut in order, so the second is the one that shrinks. At 150 px high the
    // first keeps 88 and the second gets the 54 left after the gap.
    const int cardH = std::clamp ((a.getHeight() - 8) / 2, 88, 142);
    const auto first = box (a.getX(), a.getY(), a.getWidth(), std::min (a.getHeight(), cardH));
    int remaining = a.getHeight() - first.getHeight();
    const int gap = std::min (remaining, 8);
    remaining -= gap;
    return { first, box (a.getX(), first.getBottom() + gap, a.getWidth(), std::min (remaining, cardH)) };
}

std::vector<juce::Rectangle<int>> layoutAssetGroupGrid (juce::Rectangle<int> p, int n)
{
    std::vector<juce::Rectangle<int>> cells;
    if (n <= 0)
        return cells;
    const int h = std::min (p.getHeight(), 300);
    const int rows2 = std::max ((n + 1) / 2, 1);
    // Two columns serve low pages only while their rows stay at least 24 px high. Five buttons in
    // 100 px get two columns with 29 px rows; in 80 px those would be 22, so three are used.
    const int columns = (h >= 150 || (h - 6 * rows2 + 6) / rows2 < 24) ? 3 : 2;
    const int rows = std::max ((n + columns - 1) / columns, 1);
    const int cellW = std::max ((p.getWidth() - 6 * columns + 6) / columns, 0);
    const int rowH = std::max ((h - 6 * rows + 6) / rows, 0);
    const int cellH = h >= 150 ? std::min (rowH, cellW) : rowH;
    // The block starts under the heading (see splitCoreCountCards).
    const int top = p.getY();

    for (int k = 0; k < n; ++k)
    {
        const int r = k / columns, c = k % columns;
        const int m = std::min (columns, n - r * columns);
        // m is the number of buttons in this row, so a short last row is centred by its own width.
        // With 100 px cells in a 312 px page, two buttons start at 53 and 159.
        const int x = p.getX() + p.getWidth() / 2 + c * (cellW + 6) - (m * cellW + 6 * (m - 1)) / 2;
        cells.push_back (box (x, top + r * (cellH + 6), cellW, cellH));
    }
    return cells;
}

DetailsEditorLayout layoutDetailsEditors (juce::Rectangle<int> p)
{
    DetailsEditorLayout l;
    l.compact = p.getHeight() < 188;
    if (! l.compact)
    {
        // At least 188 here means hh is at least 164, while title, description, gap and tags need
        // 160, so the full sizes fit.
        const int fieldH = std::clamp (p.getHeight() - 104, 188, 260);
        const int avail = std::max (p.getWidth() - 24, 0);
        const int label = std::min (avail, 86);
        const int x = p.getX() + 12 + label, w = avail - label;
        const int hh = fieldH - 24;
        const int t = std::min (hh, 22);
        const int d = std::min (hh - t, 78);
        l.description = box (x, p.getY() + 12 + t + 1, w, d - 2);
        const int gap = std::min (hh - t - d, 28);
        const int tags = std::min (hh - t - d - gap, 32);
        l.tags = box (x, p.getY() + 12 + t + d + gap + 1, w, tags - 2);
        return l;
    }

    const int avail = std::max (p.getWidth() - 16, 0);
    const int label = std::min (avail, 58);
    const int g = std::min (avail - label, 6);
    const int x = p.getX() + 8 + label + g, w = avail - label - g;
    const int hh = std::max (p.getHeight() - 12, 0);
    const int t = std::min (hh, 7);
    const int rest = hh - t;
    // Both fields share what the 9 px gap leaves. A 150 px page has rest 131, hence 61 for each.
    const int d = std::min (std::max (48, rest - 9) / 2, rest);
    l.description = box (x, p.getY() + 6 + t, w, d);
    const int gap = std::min (rest - d, 9);
    l.tags = box (x, p.getY() + 6 + t + d + gap, w, rest - d - gap);
    return l;
}

juce::Rectangle<int> panelImportCardBounds (juce::Rectangle<int> p)
{
    int hc = 0;
    if (p.getWidth() < 400)
        hc = std::min (p.getHeight(), 168);
    else
        hc = std::min (std::min (p.getWidth() >= 620 ? 220 : 240, std::max (p.getHeight() - 38, 130)), p.getHeight());
    return box (p.getX() + 1, p.getY() + 1, p.getWidth() - 2, hc - 2);
}

CanvasSizeLayout layoutCanvasSizePage (juce::Rectangle<int> p, bool customCanvas)
{
    CanvasSizeLayout l;
    const bool narrow = p.getWidth() < 300;
    const int reserve = narrow ? 72 : 48;
    // The reserve covers the gap of 7 and the custom row of 40, or 64 when narrow. A 300 px high
    // wide page gives a grid of 252; below 238 the grid holds at 190 and the row shrinks.
    const int grid = std::min (std::clamp (p.getHeight() - reserve, 190, 320), p.getHeight());
    const int cellW = std::max ((p.getWidth() - 10) / 3, 0);
    const int cellH = std::max ((grid - 5) / 2, 0);
    for (int k = 0; k < 6; ++k)
        l.profiles[(size_t) k] = box (p.getX() + (k % 3) * (cellW + 5), p.getY() + (k / 3) * (cellH + 5), cellW, cellH);

    const int gap7 = std::min (p.getHeight() - grid, 7);
    const int rowH = std::min (narrow ? 64 : 40, p.getHeight() - grid - gap7);
    l.customRow = box (p.getX() + 9, p.getY() + grid + 5 + gap7, p.getWidth() - 18, rowH - 10);
    if (! customCanvas)
        return l;

    auto row = l.customRow;
    if (narrow)
        row.removeFromTop (std::min (row.getHeight(), 24));
    else
        row.removeFromLeft (std::min (row.getWidth(), 82));
    // Cut from the right, so the order on screen is width, height, apply. Either branch above
    // leaves 30 px of height at full size.
    l.applyButton = row.removeFromRight (std::min (row.getWidth(), 58));
    row.removeFromRight (std::min (row.getWidth(), 6));
    l.heightEditor = row.removeFromRight (std::min (row.getWidth(), 54));
    row.removeFromRight (std::min (row.getWidth(), 6));
    l.widthEditor = row.removeFromRight (std::min (row.getWidth(), 54));
    return l;
}
} // namespace marivolute::create
