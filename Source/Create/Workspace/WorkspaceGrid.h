#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The paged card grids of the library pages: the content and grid areas of
    the panel, the grid layout (width class, columns, rows, card size, page),
    card placement, the page arrows and the page slide's easing. Integer
    pixel arithmetic; divisions truncate toward zero. */
namespace marivolute::create
{
/** One computed page of a card grid. */
struct GridLayout
{
    juce::Rectangle<int> bounds;
    /** 0..4 from the panel's content size; 0 is list mode. */
    int widthClass = 0;
    int itemCount = 0;
    int columns = 1;
    int rows = 1;
    int perPage = 1;
    int pageCount = 1;
    int pageIndex = 0;
    int cardWidth = 0;
    int cardHeight = 0;
    int gap = 0;
    int artSize = 0;
    bool roomyCards = false;
    bool largeCards = false;
    bool showPageArrows = false;
    bool listMode = false;

    /** The card of an item on the shown page: each row, a short last row too,
        centred on its own and the block of rows centred vertically (a short
        page of several keeps a full page's top); empty for an item that is
        not on the page. */
    juce::Rectangle<int> getCardBounds (int item) const;
};

/** Every library grid: column hint 3, cards of at least 54 x 54, six a page. */
inline constexpr int gridColumnHint = 3;
inline constexpr int gridMinCardSize = 54;
inline constexpr int gridMaxPerPage = 6;
inline constexpr double pageSlideMs = 245.0;

/** The library's search field: a row of its own at the top of every library
    page, above the page's content, on panels at least this large (the
    editor's dock and window always give one); smaller panels open the
    search over the page (Ctrl+F, or the actions menu). */
inline constexpr int librarySearchMinWidth = 240, librarySearchMinHeight = 400;
inline constexpr int librarySearchTop = 6, librarySearchHeight = 26, librarySearchGap = 2;

/** The search field's row on a panel of that size; empty where it has none. */
juce::Rectangle<int> getLibrarySearchBounds (int width, int height);

/** The content bounds of a panel of the given size (or of a component): the
    page's own, under the search field's row where there is one. */
juce::Rectangle<int> getInsetContentBounds (int width, int height);
juce::Rectangle<int> getInsetContentBounds (const juce::Component& component);

/** selectedIndex -1 for none; maxCardHeight 0 for none. */
GridLayout computeGridLayout (juce::Rectangle<int> contentBounds, juce::Rectangle<int> area, int itemCount,
                              int selectedIndex, int columnHint, int minCardWidth, int minCardHeight, int maxPerPage,
                              int requestedPage, int gap, int maxCardHeight);

int computeVisibleCardCount (int width, int height, int columns, int maxCount);
int estimateSingleRowCardHeight (int width, int height, int columns, int maxCount);

/** The narrowest card that draws its name under its picture (and the
    lowest): the card painters' roomy size. */
inline constexpr int namedCardWidth = 86;
inline constexpr int namedCardHeight = 82;

/** The grid a page shows, for the grid area's shrinking to its rows. */
struct GridPageSpec
{
    int itemCount = 0;
    int page = 0;
    int gap = 8;
    int maxCardHeight = 0;
    /** Where the rows the page header draws end, from the content's top;
        0 for the standard header height. The grid starts 8 px below (never
        lower than under the standard header, unless filterRow). */
    int headerBottom = 0;
    /** The owner filters take a row of their own under the header's row
        (they do not fit beside the page arrows): the grid starts under it. */
    bool filterRow = false;
};

/** The grid area under the page header. Given a page's grid, the area is
    shrunk to the rows a page uses (a full page's rows when there are
    several pages; none while the core detail is open). */
juce::Rectangle<int> computeGridBounds (juce::Rectangle<int> content, const GridPageSpec* shrinkToRows);

/** The grid bounds less the card inset: 4, 6, 9 or 12 px by size, and 4 px
    where the larger inset would leave three columns too narrow to carry
    their names while 4 px lets them reach it. */
juce::Rectangle<int> getGridCardArea (juce::Rectangle<int> gridBounds);

/** The standard layout of a library grid in its card area. */
GridLayout computeLibraryGrid (juce::Rectangle<int> content, juce::Rectangle<int> cardArea, int itemCount,
                               int selectedIndex, int page, int gap, int maxCardHeight);

/** The strip of the page header that holds the page arrows and, between
    them, the page number ("PAGE 12/12" fits at its 8.6 px font). */
inline constexpr int pageArrowStripWidth = 108;

/** The previous or next page arrow of the page header; empty on small panels. */
juce::Rectangle<int> computePageArrowBounds (juce::Rectangle<int> content, bool previous);

/** The page number's box between the two arrows (empty when either is). */
juce::Rectangle<int> computePageNumberBounds (juce::Rectangle<int> previousArrow, juce::Rectangle<int> nextArrow);

/** The slide's smoothstep progress after elapsed ms: 0..1, 1 from 245 ms on. */
float pageSlideProgress (double elapsedMs);
} // namespace marivolute::create
