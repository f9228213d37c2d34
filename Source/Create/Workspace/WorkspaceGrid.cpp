/*
 * Computes the geometry of the card library in whole pixels: the content area inside a component,
 * the grid's frame inside that, the cards on a page, and the page arrows. The functions share no
 * mutable state. computeGridBounds first tries computeLibraryGrid on the full height, then shrinks
 * the frame to the rows that are needed. getGridCardArea takes the inset off a frame,
 * computeLibraryGrid divides that area into a GridLayout, and GridLayout::getCardBounds places
 * single items from it. Frame and cards agree only while they use the same insets, gap and limits.
 */
#include "WorkspaceGrid.h"

#include <algorithm>

namespace marivolute::create
{
namespace
{
// Rounds halves up, for non-negative values only: the cast truncates towards zero.
int nearest (double x) { return (int) (x + 0.5); }
int ceilDiv (int a, int b) { return b > 0 ? (a + b - 1) / b : 0; }

/** The height a card targets from its width. */
int targetForWidth (int cardWidth)
{
    // Narrow cards use fixed steps, wider ones 1.08 times the width within limits: width 130 gives
    // 140, while width 112 gives 121 and is raised to 124.
    if (cardWidth < 82)  return 84;
    if (cardWidth < 96)  return 98;
    if (cardWidth < 112) return 118;
    return juce::jlimit (124, 158, nearest (1.08 * cardWidth));
}

/** What a card of several rows may grow to. */
int capForWidth (int cardWidth)
{
    // The width steps match targetForWidth, and each cap lies above the target of the same width:
    // at 130 the cap is 148 against a target of 140.
    if (cardWidth < 82)  return 88;
    if (cardWidth < 96)  return 104;
    if (cardWidth < 112) return 124;
    return juce::jlimit (128, 166, nearest (1.14 * cardWidth));
}

// Limits the target to between the minimum and the row height, where the row wins over the
// minimum. With a minimum of 64, target 118 in a row of 90 gives 90, target 50 gives 64, and a row
// of 40 gives 40.
int fitHeight (int target, int rowH, int minH)
{
    const int m = std::min (minH, std::max (rowH, 1));
    return m <= target ? std::min (target, std::max (rowH, 1)) : m;
}

/** The tallest narrow card of two rows on a narrow panel (see computeGridLayout). */
constexpr int narrowTwoRowCardCap = 88;

int narrowColumnCap (int width) { return width >= 430 ? 150 : width >= 370 ? 136 : 116; }

int rowHeightForColumn (int columnWidth)
{
    return columnWidth < 70 ? 62 : columnWidth < 96 ? 74 : columnWidth < 112 ? 84 : 100;
}

// Assumes gaps of 8 and needs cols to be at least 1, which the callers ensure. Width 320 with
// three columns gives (320 - 16) / 3 = 101, below the cap of 116.
int estimateColumnWidth (int width, int cols)
{
    const int cw = (width - 8 * (cols - 1)) / cols;
    return std::max (std::min (cw, narrowColumnCap (width)), 1);
}

// Declared ahead because computeGridBounds calls it before its definition further down.
juce::Rectangle<int> finishGridBounds (int x, int y, int width, int height);

int standardCardInset (int width, int height)
{
    if (width < 150 || height < 82)  return 4;
    if (width < 190 || height < 118) return 6;
    if (width < 260 || height < 170) return 9;
    return 12;
}

int cardInset (int width, int height)
{
    const int r = standardCardInset (width, height);
    // Three columns a few pixels short of carrying their names would leave
    // the user guessing from pictures: the smallest inset gives them the
    // width where that reaches it.
    const auto column = [width] (int inset) { return (width - 2 * inset - (gridColumnHint - 1) * 8) / gridColumnHint; };
    // The smaller inset is used only if it really reaches the named width; otherwise the normal
    // margin stays.
    if (r > 4 && column (r) < namedCardWidth && column (4) >= namedCardWidth)
        return 4;
    return r;
}
} // namespace

// Gives an empty rectangle for an index out of range or an item on another page, so a caller can
// ask about each item without checking the page first.
juce::Rectangle<int> GridLayout::getCardBounds (int item) const
{
    if (item < 0 || item >= itemCount)
        return {};
    const int per = std::max (perPage, 1);
    const int a = item - per * pageIndex;
    if (a < 0 || a >= per)
        return {};

    const int n = juce::jlimit (0, per, itemCount - per * pageIndex);
    const int cols = std::max (columns, 1);
    // The number of cards in this item's own row, so that an incomplete last row is centred. With
    // three columns, five items, cards of 100, gap 8 and width 320, the last row holds 2 cards and
    // has 112 pixels over: they start at 56 and 164.
    const int t = std::max (std::min (n - cols * (a / cols), cols), 1);
    const int f = bounds.getWidth() - (t - 1) * gap - t * cardWidth;
    const int x = bounds.getX() + (a % cols) * (cardWidth + gap) + (f > 1 ? f / 2 : 0);

    // A short page among several starts where a full page's rows start.
    const int u = std::max (ceilDiv (n, cols), pageCount > 1 ? std::max (rows, 1) : 1);
    // Rows taller than the area make this negative; they then start at the top edge rather than
    // above it.
    const int v = (bounds.getHeight() - (u - 1) * gap - u * cardHeight) / 2;
    const int y = bounds.getY() + (a / cols) * (cardHeight + gap) + std::max (v, 0);
    return { x, y, cardWidth, cardHeight };
}

juce::Rectangle<int> getLibrarySearchBounds (int w, int h)
{
    // An empty result means there is no search row, and getInsetContentBounds then reserves
    // nothing for it.
    if (w < librarySearchMinWidth || h < librarySearchMinHeight)
        return {};
    return { 8, librarySearchTop, w - 16, librarySearchHeight };
}

juce::Rectangle<int> getInsetContentBounds (int w, int h)
{
    int y = 0;
    int height = std::max (h, 0);
    const int topInset = h < 240 ? 5 : h < 360 ? 8 : 12;
    const int bottomInset = h < 240 ? 6 : h < 360 ? 9 : 14;
    // Each inset is limited to the height left, so a tiny component ends with height 0 rather than
    // a negative one.
    const int top = std::min (topInset, height);
    y += top;
    height -= top;
    height -= std::min (bottomInset, height);
    // The search field's row comes first, above the page.
    if (const auto search = getLibrarySearchBounds (w, h); ! search.isEmpty())
    {
        // y already includes the top inset, so only the remaining distance to the page's start
        // comes off the height.
        const int below = search.getBottom() + librarySearchGap - y;
        y += below;
        height -= below;
    }
    return { 8, y, w > 16 ? w - 16 : 0, height };
}

juce::Rectangle<int> getInsetContentBounds (const juce::Component& component)
{
    return getInsetContentBounds (component.getWidth(), component.getHeight());
}

// Chooses a width class from the content bounds, then columns, rows and card size from the area,
// and the page last, since it depends on how many cards fit. Sizes, counts and the gap are raised
// to usable minimums first, so empty input still gives one page.
GridLayout computeGridLayout (juce::Rectangle<int> contentBounds, juce::Rectangle<int> area, int itemCount,
                              int selectedIndex, int columnHint, int minCardWidth, int minCardHeight, int maxPerPage,
                              int requestedPage, int gap, int maxCardHeight)
{
    GridLayout L;
    L.bounds = area;
    const int W = std::max (area.getWidth(), 1), H = std::max (area.getHeight(), 1);
    int cols = std::max (columnHint, 1);
    const int minW = std::max (minCardWidth, 1), minH = std::max (minCardHeight, 1);
    const int maxPer = std::max (maxPerPage, 1);
    gap = std::max (gap, 0);
    const int count = std::max (itemCount, 0);
    L.itemCount = count;

    const int cw = contentBounds.getWidth(), ch = contentBounds.getHeight();
    // Height counts as well as width: content of 300 x 400 is class 2, but 300 x 300 falls to
    // class 1 because it is lower than 310.
    const int cls = (cw < 220 || ch < 230) ? 0 : (cw < 285 || ch < 310) ? 1 : cw < 410 ? 2 : cw < 535 ? 3 : 4;
    L.widthClass = cls;

    int colW = (W - (cols - 1) * gap) / cols;
    // Three or more columns fall back to two where cards would be too narrow. In class 2 with gap
    // 8, area width 256 gives columns of 80 and so becomes two of 124; width 270 gives 84 and
    // keeps three.
    if (cols >= 3 && (cls == 1 || (cls == 2 && colW <= 81)))
    {
        cols = 2;
        colW = (W - gap) / 2;
    }
    L.columns = cols;
    L.gap = gap;

    // The smallest class shows one item per page across the full width. Its height follows the
    // area between 38 and 62 but never exceeds it: 100 gives 62, and 30 gives 30.
    if (cls == 0)
    {
        L.columns = L.rows = L.perPage = 1;
        L.gap = 0;
        L.cardWidth = W;
        L.cardHeight = std::min (juce::jlimit (38, 62, H - 2), H);
        L.artSize = juce::jlimit (18, 24, L.cardHeight - 18);
        L.listMode = true;
    }
    else
    {
        if (cls == 1)
        {
            L.cardWidth = std::max (colW, 1);
            const int avail = std::max (H - 8, 1);
            int rt = L.cardWidth < 70 ? 54 : L.cardWidth < 96 ? 66 : L.cardWidth < 112 ? 76 : 92;
            // Lowers the row target so that two rows fit where they can: 124 is two rows of 58
            // plus a gap of 8. With 150 available and a target of 92, one row would fit; lowered
            // to 71, (150 + 8) / (71 + 8) gives two.
            if (avail > 123)
                rt = std::min (rt, std::max ((avail - gap) / 2, 58));
            L.rows = juce::jlimit (1, 3, (avail + gap) / (rt + gap));
            L.perPage = std::min (L.rows * cols, maxPer);
            const int rowH = std::max ((avail - (L.rows - 1) * gap) / L.rows, 1);

            if (L.rows == 1)
            {
                L.cardHeight = std::min (juce::jlimit (44, 104, std::max (minH, H - 8)), H);
            }
            else
            {
                // With several rows, a card may grow past its width's target to fill the row, up
                // to the cap: width 120 has target 130 and cap 137, so a row of 134 gives 134.
                const int target = std::max (targetForWidth (L.cardWidth), std::min (rowH, capForWidth (L.cardWidth)));
                L.cardHeight = fitHeight (target, rowH, minH);
            }
        }
        else
        {
            const int widthCap = cls == 4 ? 280 : narrowColumnCap (W);
            // A column no wider than the minimum is used as it is, since raising the card to the
            // minimum would make it overlap its neighbour. Width left over by the cap is shared
            // out as side margins in getCardBounds.
            L.cardWidth = colW <= minW ? colW : std::max (minW, std::min (colW, widthCap));

            int perPage;
            if (cls == 2)
            {
                // Adding one gap to the height accounts for the last row having none below it.
                const int rowsFit = juce::jlimit (1, 2, (H - 8 + gap) / (minH + gap));
                perPage = std::min (rowsFit * cols, maxPer);
            }
            else
            {
                perPage = computeVisibleCardCount (W, H, cols, maxPer);
            }
            L.perPage = std::max (perPage, 1);
            L.rows = std::max (ceilDiv (L.perPage, cols), 1);
            // A single page of fewer items than it holds gets only the rows
            // they fill: the area shrinks to those rows, and rows for items
            // that are not there would leave each card too low to carry
            // its name.
            if (count > 0 && count < L.perPage)
                L.rows = std::min (L.rows, std::max (ceilDiv (count, cols), 1));

            // Computed after the rows were reduced, so fewer rows become taller: height 308 with
            // gap 8 gives 146 for two rows and 300 for one.
            int rowH = std::max ((std::max (H - 8, 1) - (L.rows - 1) * gap) / L.rows, 1);
            int target = targetForWidth (L.cardWidth);
            if (L.rows >= 2 && cls != 2)
                target = std::max (target, std::min (capForWidth (L.cardWidth), rowH));

            if (cls == 4)
            {
                if (maxCardHeight > 0)
                {
                    // In the widest class a given maximum replaces the target derived from the
                    // width, so a row of 240 with a maximum of 200 gives cards of 200.
                    target = std::min (rowH, maxCardHeight);
                    rowH = std::min (rowH, maxCardHeight);
                }
                else
                {
                    target = std::min (target, 156);
                }
            }
            else if (maxCardHeight > 0)
            {
                // Here the width's target stays, and the maximum only lowers the ceiling.
                // fitHeight lets the row win, so this holds even against minCardHeight.
                rowH = std::min (rowH, maxCardHeight);
            }
            if (cls == 2 && L.rows >= 2 && L.cardWidth < 96)
            {
                // Two rows of narrow cards stay short enough to sit, with the
                // search's row and the page header above them, in the docked
                // panel's first view; they still carry their names.
                rowH = std::min (rowH, narrowTwoRowCardCap);
            }
            L.cardHeight = fitHeight (target, rowH, minH);
        }

        L.roomyCards = L.cardWidth >= 86 && L.cardHeight >= 82;
        L.largeCards = L.cardWidth >= 96 && L.cardHeight >= 94;
        // The shorter side decides the art's size, so the picture fits either way: a 100 x 118
        // card gives 68, cut to 64, and an 80 x 84 card gives 62, cut to 30.
        const int s = std::min (L.cardWidth, L.cardHeight);
        L.artSize = L.roomyCards ? juce::jlimit (34, 64, s - 32) : juce::jlimit (22, 30, s - 18);
        L.listMode = false;
    }

    L.perPage = std::max (std::min (L.perPage, maxPer), 1);
    L.pageCount = std::max (ceilDiv (count, L.perPage), 1);
    // A selected item overrides the requested page: item 7 with six per page opens page 1, counted
    // from 0. The limit on the next line catches a selection beyond the last item.
    int page = selectedIndex >= 0 ? selectedIndex / L.perPage : std::min (std::max (requestedPage, 0), L.pageCount - 1);
    L.pageIndex = juce::jlimit (0, L.pageCount - 1, page);
    L.showPageArrows = ! L.listMode && L.pageCount > 1;
    return L;
}

// Estimates from typical row heights, before real card sizes exist. For 320 x 300, three columns
// and at most 6 cards, columns of 101 mean rows of 84: three fit, two are needed, so 6. At height
// 160 one row fits, so 3.
int computeVisibleCardCount (int W, int H, int cols, int maxCount)
{
    cols = std::max (cols, 1);
    const int rh = rowHeightForColumn (estimateColumnWidth (W, cols));
    const int rowsFit = std::max ((H > 8 ? H : 8) / rh, 1);
    const int rowsNeeded = std::max (ceilDiv (maxCount, cols), 1);
    return std::min (cols * std::min (rowsFit, rowsNeeded), maxCount);
}

int estimateSingleRowCardHeight (int W, int H, int cols, int maxCount)
{
    cols = std::max (cols, 1);
    const int cw = estimateColumnWidth (W, cols);
    // The same steps as targetForWidth, written with inclusive limits; keep the two in agreement.
    int base = cw <= 81 ? 84 : cw <= 95 ? 98 : cw <= 111 ? 118 : juce::jlimit (124, 158, nearest (1.08 * cw));
    const int m = std::max (ceilDiv (computeVisibleCardCount (W, H, cols, maxCount), cols), 1);
    const int rowH = std::max ((std::max (H - 8, 1) - 8 * (m - 1)) / m, 1);
    const int floorH = cw >= 112 ? 92 : cw >= 96 ? 76 : cw >= 70 ? 66 : 54;
    // A row below the least useful height for its width is returned as it is, though not under 28.
    if (rowH < floorH)
        return std::max (rowH, 28);
    // A lone row aims for 1.5 times the column width, limited to 132: a column of 101 gives 152
    // and so 132. The row height still has the last word below.
    if (m == 1)
    {
        const int t = nearest (1.5 * cw);
        if (t >= base)
            base = std::min (t, 132);
    }
    return std::min (base, rowH);
}

juce::Rectangle<int> getGridCardArea (juce::Rectangle<int> g)
{
    // computeGridBounds counts the same inset when it sizes the frame; a different one here would
    // leave the rows too little or too much room.
    const int r = cardInset (g.getWidth(), g.getHeight());
    return { g.getX() + r, g.getY() + r, std::max (g.getWidth() - 2 * r, 0), std::max (g.getHeight() - 2 * r, 0) };
}

GridLayout computeLibraryGrid (juce::Rectangle<int> content, juce::Rectangle<int> cardArea, int itemCount,
                               int selectedIndex, int page, int gap, int maxCardHeight)
{
    // Fixes the library's columns, minimum sizes and page limit in one place, so the trial layouts
    // in computeGridBounds follow the same rules as the final one.
    return computeGridLayout (content, cardArea, itemCount, selectedIndex, gridColumnHint, gridMinCardSize,
                              gridMinCardSize, gridMaxPerPage, page, gap, maxCardHeight);
}

// Without a spec, or with no items, the frame fills the space under the header. With items it
// shrinks to the rows they need, as long as that moves no card to another page.
juce::Rectangle<int> computeGridBounds (juce::Rectangle<int> c, const GridPageSpec* spec)
{
    const int x = c.getX() + 10;
    const int width = c.getWidth() > 20 ? c.getWidth() - 20 : 0;
    const int ch = c.getHeight();
    int hd = ch <= 149 ? 53 : ch <= 229 ? 61 : ch <= 309 ? 75 : 88;
    // The header only as tall as the rows it draws: a band reserved for rows
    // that are not there pushes the cards out of the first view.
    if (spec != nullptr && spec->headerBottom > 0)
        hd = spec->filterRow ? spec->headerBottom - 1 : std::min (hd, spec->headerBottom - 1);
    const int avail = ch > 18 ? ch - 18 : 0;
    const int top = std::min (avail, hd);
    const int y = c.getY() + top + 9;
    const int margin = ch < 230 ? 7 : 14;
    // Content 400 high without a spec leaves 382 - 88 - 14 = 280. The minimum of 36 holds even
    // when the content has no room for it.
    int height = std::max (avail - top - std::min (avail - top, margin), 36);

    if (spec != nullptr && spec->itemCount > 0)
    {
        const int r = cardInset (width, height);
        const juce::Rectangle<int> area { x + r, y + r, std::max (width - 2 * r, 0), std::max (height - 2 * r, 0) };
        // The selection is passed as -1 so that the spec's page decides, not a selected item.
        const auto L = computeLibraryGrid (c, area, spec->itemCount, -1, spec->page, spec->gap, spec->maxCardHeight);
        // A grid of several pages is as tall as a full page on every page:
        // the cards a page holds depend on the area's height, so a height
        // per page would move cards between pages.
        const int n = L.pageCount > 1 ? L.perPage : juce::jlimit (0, L.perPage, spec->itemCount - L.perPage * L.pageIndex);
        const int u = std::max (ceilDiv (n, L.columns), 1);
        // Two insets, the rows, the gaps between them and 6 spare pixels: inset 9 with two rows of
        // 100 and gap 8 needs 232.
        const int needed = std::max (2 * r + u * L.cardHeight + (u - 1) * L.gap + 6, 36);
        if (needed < height)
        {
            bool keepsPages = L.pageCount <= 1;
            // A lower frame can change the inset and the number of rows that fit, so the layout is
            // run again on the shrunk area. If the page size or columns differ, the full height
            // stays.
            if (! keepsPages)
            {
                const int r2 = cardInset (width, needed);
                const juce::Rectangle<int> shrunk { x + r2, y + r2, std::max (width - 2 * r2, 0), std::max (needed - 2 * r2, 0) };
                const auto S = computeLibraryGrid (c, shrunk, spec->itemCount, -1, spec->page, spec->gap, spec->maxCardHeight);
                keepsPages = S.perPage == L.perPage && S.columns == L.columns;
            }
            if (keepsPages)
                height = needed;
        }
    }

    return finishGridBounds (x, y, width, height);
}

namespace
{
juce::Rectangle<int> finishGridBounds (int x, int y, int width, int height)
{
    // However the rows came out, a panel with room for one row only gets a
    // grid no taller than one row of cards.
    const int g = 2 * cardInset (width, height);
    const int w2 = std::max (width - g, 1), h2 = std::max (height - g, 1);
    // Uses the three columns and gaps of 8 that the estimate below is also asked for, not the
    // columns of the finished layout.
    const int cw = std::max (std::min ((w2 - 16) / 3, narrowColumnCap (w2)), 1);
    const int rowsFit = std::max (std::max (height - g, 8) / rowHeightForColumn (cw), 1);
    if (rowsFit == 1)
        height = std::max (std::min (estimateSingleRowCardHeight (w2, h2, 3, 6) + g + 6, height), 36);

    return { x, y, width, height };
}
} // namespace

juce::Rectangle<int> computePageArrowBounds (juce::Rectangle<int> c, bool previous)
{
    // The same limits as the one-item class in computeGridLayout, which shows no arrows.
    if (c.getWidth() < 220 || c.getHeight() < 230)
        return {};
    const int hd = c.getHeight() < 310 ? 60 : 70;
    // Room for "PAGE n/m" between the two arrows.
    const int s = std::min (std::max (c.getWidth() - 44, 0), pageArrowStripWidth);
    const int e = std::max (s - 2, 0);
    if (e < 60)
        return {};
    const int left = c.getRight() - 21 - s;
    const int f = std::min (std::max (c.getHeight() - 16, 0), hd);
    const int q = std::min (f, 27);
    // Centres the 24-pixel arrow in the lowest 27 pixels of the header band: content 400 high puts
    // it at 8 + 70 - 27 + 1 = 52 below the top.
    const int y = c.getY() + 8 + f - q + (q - 24) / 2;
    // Each arrow has a 30-pixel slot, one at either end of the strip, and sits one pixel inside
    // it.
    const int slotX = previous ? left : left + e - 30;
    return { slotX + 1, y, 28, 24 };
}

juce::Rectangle<int> computePageNumberBounds (juce::Rectangle<int> prev, juce::Rectangle<int> next)
{
    // No arrows means no number either, so a caller can pass on empty arrow bounds unchecked.
    if (prev.isEmpty() || next.isEmpty())
        return {};
    const int x = prev.getRight() + 2;
    return { x, prev.getY(), std::max (next.getX() - 2 - x, 0), prev.getHeight() };
}

float pageSlideProgress (double elapsedMs)
{
    const float t = (float) juce::jlimit (0.0, 1.0, elapsedMs / pageSlideMs);
    // Eases in and out with zero speed at both ends: a quarter of the time gives about 0.16, half
    // gives 0.5. Times before the start or past pageSlideMs hold at 0 and 1.
    return t * t * (3.0f - 2.0f * t);
}
} // namespace marivolute::create
