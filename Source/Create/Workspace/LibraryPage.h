#pragma once

#include "LibraryActionLayout.h"
#include "LibraryFrame.h"
#include "LibraryPagePainting.h"
#include "WorkspaceGrid.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <optional>
#include <utility>

namespace marivolute::create
{
/** The action bar's buttons by what they do: each page gives them its own
    verb (New Engine or New Core, Load or Choose, ...). */
enum class LibraryAction
{
    newItem,
    load,
    edit,
    duplicate,
    exportItem,
    remove
};

/** A page of the library as the workspace's shell sees it: the shell asks
    the page shown (and only that one) for its header, grid, paint, hit
    test, presses, the layout of its action bar and what its buttons do, so
    the shell never asks which page is shown. Every call is made while the
    page is the one shown, unless it says otherwise. Message thread only. */
class LibraryPage
{
public:
    virtual ~LibraryPage() = default;

    //==============================================================================
    // Header
    /** The page's name for the owner's section notice: "engines", "assets" or "cores". */
    virtual juce::String getSectionName() const = 0;
    /** The header's title and blurb with no card under the pointer. */
    virtual std::pair<juce::String, juce::String> getHeaderText() const = 0;
    /** The header's title and blurb naming a card of this page's (the id's
        index already parsed); nothing for an id of another page or a card
        that is gone. Asked of every page. */
    virtual std::optional<std::pair<juce::String, juce::String>> getCardHeaderText (const juce::String& id, int index) const = 0;
    /** The tooltip of a card of this page's; nothing for another page's id.
        Asked of every page. */
    virtual std::optional<juce::String> describeCard (const juce::String& id, int index) const = 0;
    /** The header draws a second line (an open group's or family's name). */
    virtual bool hasSubHeader() const { return false; }
    /** Where the page's detail or second line cuts the header's text short;
        hitId is the card under the pointer. */
    virtual void limitHeaderText (PageHeaderLimits&, juce::Rectangle<int> /*content*/, const juce::String& /*hitId*/) const {}

    //==============================================================================
    // The grid
    /** The grid the page pages through, and the rows its header draws above
        it; no rows where the grid only sizes a detail (the profile). */
    struct ShownGrid
    {
        GridPageSpec spec;
        std::optional<PageHeaderRow> headerRow;
    };
    virtual ShownGrid getShownGrid() const = 0;
    /** The owner filters fit the header's row only without the page arrows beside them. */
    virtual bool filtersCrowdedByArrows (juce::Rectangle<int> /*content*/) const { return false; }
    virtual LibraryFrame::PagedGrid getArrowGrid() = 0;
    /** An arrow or the wheel turned the grid: the selection follows. */
    virtual void pageTurned() {}
    /** The actions menu's page items: one page back or on, with the slide. */
    virtual void stepPage (int delta) = 0;
    /** Back with no history: one level up on the page (none at its top). */
    virtual void stepBack() = 0;

    //==============================================================================
    // Paint and the pointer
    virtual void paintPage (juce::Graphics&, juce::Rectangle<int> content) = 0;
    /** The cards the pointer can hit: their id prefix, count and layout. */
    struct HitGrid
    {
        const char* prefix = "";
        int count = 0;
        GridLayout layout;
    };
    /** The grid of cards the pointer hits now; nothing where a detail shows. */
    virtual std::optional<HitGrid> getHitGrid() const = 0;
    /** What the pointer hits in a detail (the open core's stage cards). */
    virtual juce::String getDetailHitIdAt (juce::Point<int>) const { return {}; }
    /** A card's rectangle as laid out and the grid that slides it (the shell
        moves it by the slide and clips it to the cards' area); no grid id for
        a final rectangle, empty bounds for an id the page does not show. */
    struct CardBounds
    {
        juce::Rectangle<int> bounds;
        juce::String gridId;
    };
    virtual CardBounds getCardBounds (const juce::String& id, int index) const = 0;
    /** The cursor over a detail; nothing leaves it to the cards under the pointer. */
    virtual std::optional<juce::MouseCursor> getDetailCursor (juce::Point<int>) const { return std::nullopt; }
    /** A press off Back and the page arrows; hitId is the card under it. */
    virtual void press (const juce::MouseEvent&, const juce::String& hitId) = 0;
    virtual void drag (juce::Point<int>) {}
    virtual void release() {}

    //==============================================================================
    // The action bar
    /** Every layout, on every page, before the page shown lays out the bar:
        each page shows its own controls (filter chips, its buttons) only
        where it is the one shown. */
    virtual void prepareActions (bool /*shown*/) {}
    /** Keeps the view's page of the grid in range before the layout. */
    virtual void keepPageInRange() {}
    /** Places the page's buttons on the bar the frame gives. */
    virtual void layoutActions (LibraryActionLayout&) = 0;
    /** Places the page's filter chips, on every page: only the shown one's show. */
    virtual void placeFilterChips (const FilterChipRow&, bool /*shown*/) {}
    virtual juce::String getActionsMenuName() const { return "More actions"; }
    /** What the bar cannot show (a filter, a page arrow) goes into the menu. */
    virtual bool needsActionsMenu (int widthClass, bool noPreviousArrow) const = 0;
    /** A click on a bar button; false leaves it to the library's engine verbs. */
    virtual bool actionClicked (LibraryAction) = 0;
};
} // namespace marivolute::create
