#pragma once

#include "Create/Model/CreateLibraryItems.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

/** Small helpers of the library page layout of the engine workspace. */
namespace marivolute::create
{
/** 0 (compact: only the More-actions button) .. 4 by content size. */
int actionWidthClass (juce::Rectangle<int> v);

/** Places component at the left of row (1 px inset top and bottom) and takes
    width + min(gap, what is left) from the row; a row narrower than width
    gives the component empty bounds. The component is a transparent hit
    area (alpha 0): the page painters draw its face. */
void placeActionButton (juce::Component& component, juce::Rectangle<int>& row, int width, int gap);

/** The width of each of the three owner filter chips in a row that many px
    wide: 78, or narrower down to 50 ("Factory" still fits its font), or 0
    when they do not fit. */
int ownerFilterChipWidth (int available);

/** Position of the selected engine in a list of visible engine indices; -1
    when it is not among them (or null). */
int indexOfSelectedEngine (const std::vector<int>& visible, const std::vector<CreateEngineListItem>& engines,
                           const juce::Uuid& selected);
} // namespace marivolute::create
