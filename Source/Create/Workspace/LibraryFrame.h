#pragma once

#include "CardHover.h"
#include "WorkspaceGrid.h"
#include "WorkspaceNavigator.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <optional>

namespace marivolute::create
{
/** The frame every library page shares: the grid well and its card area,
    the page arrows with their two buttons (hit areas the painter draws),
    the page slide and the page indicator, where Back and the action bar
    sit, where a menu drops from, the card hover and the wheel's remainder.
    The pages hold it by reference. What depends on the page shown (its
    grid, what the arrows page, its cards' hit ids, a detail's header card)
    and the panel's timer the frame asks its Host; the panel it frames is
    only a component it measures and repaints. Message thread only. */
class LibraryFrame
{
public:
    /** The grid the page arrows step through: the view's page member
        (null when the page shown has none), its page count, the id its
        slide is known by, and whether the wheel pages it too. */
    struct PagedGrid
    {
        int* page = nullptr;
        int pageCount = 0;
        juce::String gridId;
        bool wheelPages = true;
    };

    /** The header card of a detail that holds Back and the action bar (the
        engine profile, an open core). A card that gives its actions a row of
        their own under its text may hand them that whole row. */
    struct HeaderCard
    {
        juce::Rectangle<int> bounds;
        bool actionsMayTakeRow = false;
    };

    /** What the frame asks of the workspace that shows it. */
    class Host
    {
    public:
        virtual ~Host() = default;
        /** The grid of the page shown, for the well's shrink to its rows;
            nothing while a detail takes the grid's place. */
        virtual std::optional<GridPageSpec> getShownGridSpec() const = 0;
        virtual PagedGrid getArrowGrid() const = 0;
        /** An arrow or the wheel turned the grid of the page shown: its
            selection follows onto the page. */
        virtual void pageTurned() = 0;
        /** The header card Back and the actions ride in; nothing for the
            page's standard header. */
        virtual std::optional<HeaderCard> getHeaderCard() const = 0;
        /** The id of the card at the point ("engine-card:3"), empty for none. */
        virtual juce::String getHitIdAt (juce::Point<int> point) const = 0;
        virtual bool isTimerRunning() const = 0;
        virtual void startTimerHz (int timerFrequencyHz) = 0;
    };

    /** surface is the panel the pages paint on; clock gives the
        milliseconds of the hover effects. Both outlive the frame. */
    LibraryFrame (juce::Component& surface, WorkspaceNavigator& navigator, Host& host, std::function<double()> clock);

    /** The action bar every library page shares: each page gives the
        buttons its captions, faces and states; the panel adds them among its
        children. Menus drop from "More actions". */
    struct ActionButtons
    {
        juce::TextButton newEngineButton, loadButton, editButton, duplicateButton, deleteButton, moreActionsButton;
    };
    ActionButtons& getActions() noexcept { return actions; }
    const ActionButtons& getActions() const noexcept { return actions; }

    //==============================================================================
    // The grid and the page arrows
    /** The grid well under the page header, shrunk to the rows of the grid shown. */
    juce::Rectangle<int> getGridBounds() const;
    juce::Rectangle<int> getGridCardArea() const;
    /** Where an arrow sits in the header; empty on small panels. */
    juce::Rectangle<int> getPageArrowBounds (bool previous) const;
    /** The arrow's bounds when the grid shown has pages to step through, else empty. */
    juce::Rectangle<int> getActivePageArrowBounds (bool previous) const;
    bool hitPageArrow (juce::Point<int> point) const;
    /** A press on an active arrow turns the page (and starts its slide):
        true when the press was an arrow's. */
    bool handlePageArrowClick (juce::Point<int> point);
    /** Places, shows and enables the arrows' buttons for the grid shown. */
    void updatePageButtons();
    void hidePageButtons();
    /** Hides the action bar while a draft is shown. */
    void hideActionBar();
    /** The arrows' buttons: the keyboard's and accessibility's way to page. */
    juce::TextButton& getPageButton (bool previous) noexcept { return previous ? previousPageButton : nextPageButton; }

    //==============================================================================
    // The page slide and the painting
    void startPageSlide (const juce::String& gridId, int fromPage, int toPage);
    bool isPageSlideActive() const;
    /** Paints the shown page of a grid, or during its slide the page left and
        the page entered; pageMember holds the page painted while paintPage runs. */
    void paintGridPages (juce::Graphics& g, const juce::String& gridId, juce::Rectangle<int> cardArea, int& pageMember,
                         const std::function<void (int pageIndex, int offsetX)>& paintPage) const;
    /** The arrows, or the "2/5" count in the header row; nothing for one page. */
    void paintPageIndicator (juce::Graphics& g, const GridLayout& layout, juce::Rectangle<int> content,
                             bool withPageText) const;
    /** Starts the panel's timer at that rate unless it runs already. */
    void startTimerUnlessRunning (int timerFrequencyHz);

    //==============================================================================
    // Back, the action bar and menus
    /** Empty where there is nothing to go back to. */
    juce::Rectangle<int> getBackButtonBounds() const;
    /** The right end of the action bar, width px wide at most, left of Back. */
    juce::Rectangle<int> getActionBarBounds (int width) const;
    /** Where a menu drops from: the shown menu button, else a corner of the
        part of the panel on screen. */
    juce::Rectangle<int> getMenuAnchorOnScreen() const;
    /** The part of a control of the panel on screen; empty when hidden. */
    juce::Rectangle<int> getShownScreenArea (const juce::Component& control) const;

    //==============================================================================
    // The pointer
    juce::String getHitIdAt (juce::Point<int> point) const { return host.getHitIdAt (point); }
    const CardHover& getHover() const noexcept { return hover; }
    /** Moves the hover onto the card of that id (empty: none); the id left,
        or nothing when the card is hovered already. */
    std::optional<juce::String> moveHover (const juce::String& id);
    /** The painters' sheen progress of a card; -1 while no effect runs on it. */
    float getCardEffectProgress (const juce::String& id) const;
    /** One timer step of the slide and the hover: true while either runs.
        fadedId is set to the card whose exit fade ran before the step. */
    bool tickAnimations (juce::String& fadedId);

    /** Whole paging steps of a wheel event; the remainder is kept. */
    int takeWheelSteps (const juce::MouseWheelDetails& wheel);
    /** Wheel steps over the card area turn the page of a grid the wheel
        pages (and start its slide): true when the page changed. */
    bool turnPageByWheel (juce::Point<int> point, int steps);
    /** The wheel's remainder starts over (the view moved). */
    void resetWheel() noexcept { wheelAccumulator = 0.0f; }
    float getWheelRemainder() const noexcept { return wheelAccumulator; }

private:
    juce::Component& surface;
    WorkspaceNavigator& navigator;
    Host& host;
    std::function<double()> clock;

    ActionButtons actions;
    juce::TextButton previousPageButton, nextPageButton;
    CardHover hover;
    float wheelAccumulator = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (LibraryFrame)
};
} // namespace marivolute::create
