#include "Create/Workspace/WorkspaceGrid.h"

#include <gtest/gtest.h>

using namespace marivolute::create;
using R = juce::Rectangle<int>;

namespace
{
struct LayoutCase
{
    const char* name;
    R content, area;
    int count, selected, page, gap, maxHeight;
    // expected
    int widthClass, columns, rows, perPage, pageCount, pageIndex, cardWidth, cardHeight, artSize;
    bool roomy, large, arrows, list;
};
} // namespace

TEST (WorkspaceGrid, LayoutAtEachWidthClass)
{
    // Expected values worked through by hand from the layout rules.
    const LayoutCase cases[] = {
        // Narrower than 220 (or lower than 230): one full-width card a page.
        { "class 0 narrow", { 0, 0, 219, 400 }, { 0, 0, 200, 100 }, 5, -1, 2, 8, 0,
          0, 1, 1, 1, 5, 2, 200, 62, 24, false, false, false, true },
        { "class 0 low", { 0, 0, 600, 229 }, { 0, 0, 500, 40 }, 3, -1, 0, 8, 0,
          0, 1, 1, 1, 3, 0, 500, 38, 20, false, false, false, true },
        // Class 1 always drops a 3-column hint to 2 columns.
        { "class 1", { 0, 0, 284, 400 }, { 0, 0, 260, 200 }, 6, -1, 0, 8, 0,
          1, 2, 2, 4, 2, 0, 126, 92, 60, true, false, true, false },
        // Class 2 keeps 3 columns while they are wider than 81 px...
        { "class 2 wide", { 0, 0, 400, 400 }, { 0, 0, 380, 300 }, 6, -1, 0, 8, 0,
          2, 3, 2, 6, 1, 0, 121, 131, 64, true, true, false, false },
        // ...and drops to 2 when the third would leave 81 px or less.
        { "class 2 narrow", { 0, 0, 400, 400 }, { 0, 0, 240, 300 }, 6, -1, 0, 8, 0,
          2, 2, 2, 4, 2, 0, 116, 125, 64, true, true, true, false },
        { "class 3", { 0, 0, 500, 500 }, { 0, 0, 460, 300 }, 7, -1, 0, 8, 0,
          3, 3, 2, 6, 2, 0, 148, 142, 64, true, true, true, false },
        // Class 4: the asset grid's maximum card height, and the 156 px stop without one.
        { "class 4 max 192", { 0, 0, 600, 500 }, { 0, 0, 560, 500 }, 6, -1, 0, 7, 192,
          4, 3, 2, 6, 1, 0, 182, 192, 64, true, true, false, false },
        { "class 4 no max", { 0, 0, 600, 500 }, { 0, 0, 560, 500 }, 6, -1, 0, 7, 0,
          4, 3, 2, 6, 1, 0, 182, 156, 64, true, true, false, false },
        // Paging: a selected item wins over the requested page; pages are clamped.
        { "selected item 7", { 0, 0, 500, 500 }, { 0, 0, 460, 300 }, 12, 7, 0, 8, 0,
          3, 3, 2, 6, 2, 1, 148, 142, 64, true, true, true, false },
        { "page past the end", { 0, 0, 500, 500 }, { 0, 0, 460, 300 }, 12, -1, 99, 8, 0,
          3, 3, 2, 6, 2, 1, 148, 142, 64, true, true, true, false },
        { "negative page", { 0, 0, 500, 500 }, { 0, 0, 460, 300 }, 12, -1, -3, 8, 0,
          3, 3, 2, 6, 2, 0, 148, 142, 64, true, true, true, false },
        { "empty grid", { 0, 0, 500, 500 }, { 0, 0, 460, 300 }, 0, -1, 4, 8, 0,
          3, 3, 2, 6, 1, 0, 148, 142, 64, true, true, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto L = computeGridLayout (c.content, c.area, c.count, c.selected, 3, 54, 54, 6, c.page, c.gap, c.maxHeight);
        EXPECT_EQ (L.bounds, c.area);
        EXPECT_EQ (L.widthClass, c.widthClass);
        EXPECT_EQ (L.columns, c.columns);
        EXPECT_EQ (L.rows, c.rows);
        EXPECT_EQ (L.perPage, c.perPage);
        EXPECT_EQ (L.pageCount, c.pageCount);
        EXPECT_EQ (L.pageIndex, c.pageIndex);
        EXPECT_EQ (L.cardWidth, c.cardWidth);
        EXPECT_EQ (L.cardHeight, c.cardHeight);
        EXPECT_EQ (L.artSize, c.artSize);
        EXPECT_EQ (L.roomyCards, c.roomy);
        EXPECT_EQ (L.largeCards, c.large);
        EXPECT_EQ (L.showPageArrows, c.arrows);
        EXPECT_EQ (L.listMode, c.list);
        EXPECT_EQ (L.gap, c.list ? 0 : c.gap);
    }
}

TEST (WorkspaceGrid, DegenerateArgumentsNeverDivideByZero)
{
    const R zero;
    const auto L = computeGridLayout ({ 0, 0, 600, 500 }, zero, 1000000, -1, 0, 0, 0, 0, 0, -5, -1);
    EXPECT_EQ (L.perPage, 1);
    EXPECT_EQ (L.pageCount, 1000000);
    EXPECT_GE (L.cardWidth, 0);
    EXPECT_GE (L.cardHeight, 1);
    EXPECT_EQ (L.gap, 0);

    const auto negative = computeGridLayout ({ 0, 0, -5, -5 }, { 3, 4, -10, -10 }, -3, -1, 3, 54, 54, 6, 0, 8, 0);
    EXPECT_TRUE (negative.listMode);
    EXPECT_EQ (negative.itemCount, 0);
    EXPECT_EQ (negative.pageCount, 1);
}

TEST (WorkspaceGrid, CardsCentrePerRowAndPerPage)
{
    GridLayout L;
    L.bounds = { 0, 0, 300, 200 };
    L.columns = 3;
    L.perPage = 6;
    L.itemCount = 5;
    L.cardWidth = 80;
    L.cardHeight = 60;
    L.gap = 10;

    // A full first row and a short second row of two, each centred; the two
    // rows centred vertically.
    const std::pair<int, R> page0[] = {
        { 0, { 20, 35, 80, 60 } }, { 1, { 110, 35, 80, 60 } }, { 2, { 200, 35, 80, 60 } },
        { 3, { 65, 105, 80, 60 } }, { 4, { 155, 105, 80, 60 } }, { 5, {} }, { -1, {} },
    };
    for (const auto& [item, expected] : page0)
        EXPECT_EQ (L.getCardBounds (item), expected) << item;

    L.itemCount = 8;
    L.pageIndex = 1;
    EXPECT_EQ (L.getCardBounds (6), R (65, 70, 80, 60)); // one row of two, centred both ways
    EXPECT_EQ (L.getCardBounds (7), R (155, 70, 80, 60));
    EXPECT_TRUE (L.getCardBounds (2).isEmpty()) << "an item of another page has no card";
}

TEST (WorkspaceGrid, CardCountAndSingleRowEstimates)
{
    const std::tuple<int, int, int, int, int> visible[] = {
        { 460, 300, 3, 6, 6 }, { 300, 80, 3, 6, 3 }, { 100, 5, 3, 6, 3 }, { 460, 300, 3, 2, 2 }, { 460, 300, 0, 6, 3 },
    };
    for (const auto& [w, h, cols, max, expected] : visible)
        EXPECT_EQ (computeVisibleCardCount (w, h, cols, max), expected) << w << "x" << h;

    EXPECT_EQ (estimateSingleRowCardHeight (400, 150, 3, 6), 132); // 1.5 x width, capped at 132
    EXPECT_EQ (estimateSingleRowCardHeight (400, 80, 3, 6), 72);   // the row is under its floor
    EXPECT_EQ (estimateSingleRowCardHeight (400, 10, 3, 6), 28);
}

TEST (WorkspaceGrid, ContentGridAndArrowBounds)
{
    const std::pair<juce::Point<int>, R> content[] = {
        { { 300, 300 }, { 8, 8, 284, 283 } },
        { { 600, 500 }, { 8, 34, 584, 452 } }, // under the search's row
        { { 600, 399 }, { 8, 12, 584, 373 } }, // too short for the row
        { { 100, 10 }, { 8, 5, 84, 0 } },
        { { 10, 500 }, { 8, 12, 0, 474 } },
        { { -4, -4 }, { 8, 0, 0, 0 } },
    };
    for (const auto& [size, expected] : content)
        EXPECT_EQ (getInsetContentBounds (size.x, size.y), expected) << size.toString();
    EXPECT_EQ (getLibrarySearchBounds (600, 500), R (8, 6, 584, 26));
    EXPECT_TRUE (getLibrarySearchBounds (239, 500).isEmpty());
    EXPECT_TRUE (getLibrarySearchBounds (600, 399).isEmpty());

    const R c { 8, 12, 584, 474 };
    GridPageSpec three { 3, 0, 8, 0, 0 }, six { 6, 0, 8, 0, 0 };
    EXPECT_EQ (computeGridBounds (c, nullptr), R (18, 109, 564, 354));
    EXPECT_EQ (computeGridBounds (c, &six), R (18, 109, 564, 350));   // two rows of cards
    EXPECT_EQ (computeGridBounds (c, &three), R (18, 109, 564, 162)); // one row: the one-row cap
    EXPECT_EQ (computeGridBounds ({ 8, 5, 284, 40 }, &three).getHeight(), 36) << "raised to 36 px";

    EXPECT_EQ (getGridCardArea ({ 18, 109, 564, 354 }), R (30, 121, 540, 330));
    EXPECT_EQ (getGridCardArea ({ 0, 0, 149, 300 }), R (4, 4, 141, 292));
    EXPECT_EQ (getGridCardArea ({ 0, 0, 5, 5 }), R (4, 4, 0, 0));

    // No arrows on a panel 219 px wide or 229 px high.
    EXPECT_TRUE (computePageArrowBounds (getInsetContentBounds (219, 400), true).isEmpty());
    EXPECT_TRUE (computePageArrowBounds (getInsetContentBounds (400, 229 + 11), false).isEmpty());
    const auto small = getInsetContentBounds (280, 300);
    const auto previous = computePageArrowBounds (small, true);
    EXPECT_EQ (previous, R (144, 50, 28, 24));
    const auto next = computePageArrowBounds (small, false);
    EXPECT_EQ (next, R (220, 50, 28, 24));
    EXPECT_EQ (small.getRight() - next.getX(), 52);
    // Between them, room for "PAGE 12/12".
    EXPECT_EQ (computePageNumberBounds (previous, next), R (174, 50, 44, 24));
    EXPECT_TRUE (computePageNumberBounds ({}, next).isEmpty());
}

namespace
{
/** The content of Create's workspace as the docked editor first shows it:
    332 x 520 px, scrolled in a view 310 px high. */
const R dockedContent = getInsetContentBounds (332, 520);
} // namespace

TEST (WorkspaceGrid, ThreeColumnsShortOfCarryingNamesTakeTheSmallestInset)
{
    struct Case { R grid; int inset; };
    const Case cases[] = {
        { { 0, 0, 296, 216 }, 4 },  // 85 px columns at 12 px, 90 px at 4
        { { 0, 0, 290, 150 }, 4 },  // lower: 9 px would leave 85 px
        { { 0, 0, 300, 216 }, 12 }, // 86 px columns already
        { { 0, 0, 281, 216 }, 12 }, // not even 4 px reaches 86
        { { 0, 0, 564, 354 }, 12 },
        { { 0, 0, 149, 300 }, 4 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (getGridCardArea (c.grid), c.grid.reduced (c.inset)) << c.grid.toString();

    // The docked workspace's engine grid: three named columns.
    const GridPageSpec engines { 7, 0, 8, 0, 0 };
    const auto area = getGridCardArea (computeGridBounds (dockedContent, &engines));
    const auto L = computeLibraryGrid (dockedContent, area, 7, -1, 0, 8, 0);
    EXPECT_EQ (L.columns, 3);
    EXPECT_GE (L.cardWidth, namedCardWidth);
    EXPECT_GE (L.cardHeight, namedCardHeight);
    EXPECT_TRUE (L.roomyCards);
}

TEST (WorkspaceGrid, TheGridStartsUnderTheRowsTheHeaderDraws)
{
    const auto top = [] (int headerBottom)
    {
        const GridPageSpec spec { 6, 0, 8, 0, headerBottom };
        return computeGridBounds (dockedContent, &spec).getY() - dockedContent.getY();
    };
    EXPECT_EQ (top (0), 97) << "the standard header";
    EXPECT_EQ (top (64), 64 + 8) << "title and blurb";
    EXPECT_EQ (top (76), 76 + 8) << "and a row of filters";
    EXPECT_EQ (top (300), 97) << "never lower than under the standard header";
}

TEST (WorkspaceGrid, APagedGridIsAsTallAsAFullPageOnEveryPage)
{
    const R unshrunk = computeGridBounds (dockedContent, nullptr);
    const GridPageSpec first { 7, 0, 8, 0, 76 }, last { 7, 1, 8, 0, 76 };
    const auto grid = computeGridBounds (dockedContent, &first);
    EXPECT_EQ (computeGridBounds (dockedContent, &last), grid);
    EXPECT_LT (grid.getHeight(), unshrunk.getHeight() - 100) << "no band under the cards' rows";

    // Every page holds as many cards as in the whole area, and the last
    // page's short row starts where the first page's rows start.
    const auto area = getGridCardArea (grid);
    const auto L0 = computeLibraryGrid (dockedContent, area, 7, -1, 0, 8, 0);
    const auto L1 = computeLibraryGrid (dockedContent, area, 7, -1, 1, 8, 0);
    EXPECT_EQ (L0.perPage, computeLibraryGrid (dockedContent, getGridCardArea (unshrunk), 7, -1, 0, 8, 0).perPage);
    EXPECT_EQ (L0.perPage, 6);
    EXPECT_EQ (L1.getCardBounds (6).getY(), L0.getCardBounds (0).getY());
    EXPECT_LE (L0.getCardBounds (5).getBottom(), area.getBottom());
    EXPECT_LE (L0.getCardBounds (0).getY() - area.getY(), 4);
}

TEST (WorkspaceGrid, SlideEasesOver245Ms)
{
    const std::pair<double, float> cases[] = { { -5.0, 0.0f }, { 0.0, 0.0f }, { 61.25, 0.15625f },
                                                { 122.5, 0.5f }, { 245.0, 1.0f }, { 900.0, 1.0f } };
    for (const auto& [ms, progress] : cases)
        EXPECT_FLOAT_EQ (pageSlideProgress (ms), progress) << ms;
}
