#pragma once

#include "LibraryFrame.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The rules of the library pages' action bar and filter chips: how wide the
    content lets the bar be, where each button and chip goes. The shell lays
    out the bar with them and each page places its own buttons with them; the
    buttons are transparent hit areas (alpha 0) whose faces the painters draw. */
namespace marivolute::create
{
/** 0 (compact: only the More-actions button) .. 4 by content size. */
int actionWidthClass (juce::Rectangle<int> v);

/** Places component at the left of row (1 px inset top and bottom) and takes
    width + min(gap, what is left) from the row; a row narrower than width
    gives the component empty bounds. */
void placeActionButton (juce::Component& component, juce::Rectangle<int>& row, int width, int gap);

/** Takes width px from the right of bar (1 px inset top and bottom) for c,
    then a gap of up to 4 px. */
void placeActionButtonRight (juce::Component& c, juce::Rectangle<int>& bar, int width);

/** The same from the left, only when width px remain; empty otherwise. */
void placeActionButtonIfRoom (juce::Component& c, juce::Rectangle<int>& bar, int width);

void hideAndEmptyAction (juce::Component& c);

/** The width of each of the three owner filter chips in a row that many px
    wide: 78, or narrower down to 50 ("Factory" still fits its font), or 0
    when they do not fit. */
int ownerFilterChipWidth (int available);

/** Where the owner filter chips of the page shown go: in the header's row
    clear of the page arrows, or on a row of their own under it. */
struct FilterChipRow
{
    int x = 0, y = 0, available = 0;
    /** The chips stop 6 px before the first page arrow at arrowX. */
    bool besideArrow = false;
    int arrowX = 0;
};

/** Lays chips (three) along row from shift px in (at most what the row
    has), or empties them when not shown or out of room. */
void placeOwnerFilterChips (juce::TextButton* chips, const FilterChipRow& row, int shift, bool shown);

/** What a page's layout of the action bar works on: the frame's buttons and
    bar, and the width class of the content. */
struct LibraryActionLayout
{
    LibraryFrame& frame;
    LibraryFrame::ActionButtons& buttons;
    int widthClass = 0;

    /** New, Load and Edit (36 px), or the profile's wider Load and Edit
        tabs, beside More at the bar's right; each shown or hidden. */
    void placeStandardBar (bool profileTabs, bool shown);
};
} // namespace marivolute::create
