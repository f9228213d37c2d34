/*
 * Measures the content and hands out space in the action bar and the filter row. The placing
 * functions take the bar by reference and cut off what they use, so the order of calls decides who
 * gets room first. A control that does not fit gets empty bounds and so takes no clicks. Placed
 * buttons are made transparent, as their faces are painted elsewhere.
 */
#include "LibraryActionLayout.h"

#include <algorithm>

namespace marivolute::create
{
// Either side can hold the class down: 600 x 300 is class 1 because of its height, while 600 x 400
// is class 4. From class 2 up only the width counts.
int actionWidthClass (juce::Rectangle<int> v)
{
    if (v.getWidth() < 220 || v.getHeight() < 230)
        return 0;
    if (v.getWidth() < 285 || v.getHeight() < 310)
        return 1;
    return v.getWidth() < 410 ? 2 : v.getWidth() < 535 ? 3 : 4;
}

void placeActionButton (juce::Component& component, juce::Rectangle<int>& row, int width, int gap)
{
    if (row.getWidth() < width)
    {
        component.setBounds ({});
        component.setAlpha (0.0f);
        return;
    }
    component.setBounds (row.getX(), row.getY() + 1, width, std::max (row.getHeight() - 2, 0));
    component.setAlpha (0.0f);
    row.removeFromLeft (width);
    row.removeFromLeft (std::min (gap, row.getWidth()));
}

void placeActionButtonRight (juce::Component& c, juce::Rectangle<int>& bar, int width)
{
    // Unlike the left-hand variants, this one shrinks the button instead of dropping it: a 20 px
    // bar gives a 36 px button 20 px.
    const int w = std::min (bar.getWidth(), width);
    c.setBounds (bar.getRight() - w, bar.getY() + 1, w, std::max (bar.getHeight() - 2, 0));
    c.setAlpha (0.0f);
    bar.setWidth (bar.getWidth() - w);
    bar.setWidth (bar.getWidth() - std::min (4, bar.getWidth()));
}

void placeActionButtonIfRoom (juce::Component& c, juce::Rectangle<int>& bar, int width)
{
    if (bar.getWidth() < width)
    {
        c.setBounds ({});
        return;
    }
    c.setBounds (bar.getX(), bar.getY() + 1, width, std::max (bar.getHeight() - 2, 0));
    c.setAlpha (0.0f);
    bar.removeFromLeft (width);
    bar.removeFromLeft (std::min (4, bar.getWidth()));
}

void hideAndEmptyAction (juce::Component& c)
{
    c.setVisible (false);
    c.setBounds ({});
}

int ownerFilterChipWidth (int available)
{
    // Three chips of 78 px and two gaps of 5 px make 244. Below that the chips share what the gaps
    // leave: 160 px gives 50 each, 159 gives 49 and therefore 0.
    if (available >= 244)
        return 78;
    const int third = (available - 10) / 3;
    return third >= 50 ? third : 0;
}

// With x 10, 300 px available and an arrow at 200, the chips have 184 px and are 58 wide. They
// start at 10, 73 and 136 and end at 194, 6 px before the arrow.
void placeOwnerFilterChips (juce::TextButton* chips, const FilterChipRow& row, int shift, bool shown)
{
    shift = std::min (std::max (row.available, 0), shift);
    int x = row.x + shift, available = row.available - shift;
    if (row.besideArrow)
        available = std::min (available, row.arrowX - 6 - x);
    const int chipWidth = ownerFilterChipWidth (available);
    int remaining = std::max (available, 0);
    for (int i = 0; i < 3; ++i)
    {
        if (shown && chipWidth > 0 && remaining >= chipWidth)
        {
            chips[i].setBounds (x, row.y, chipWidth, 24);
            x += chipWidth;
            remaining -= chipWidth;
            const int gap = std::min (5, remaining);
            x += gap;
            remaining -= gap;
        }
        else
            chips[i].setBounds ({});
    }
}

void LibraryActionLayout::placeStandardBar (bool profileTabs, bool shown)
{
    // Both sets fill 156 px: four buttons of 36 with three gaps of 4, or two tabs of 56 and More
    // with two gaps. More is placed first, so it keeps its room when the bar is short.
    auto bar = frame.getActionBarBounds (156);
    placeActionButtonRight (buttons.moreActionsButton, bar, 36);
    if (widthClass > 0)
    {
        const int width = profileTabs ? 56 : 36;
        if (! profileTabs)
            placeActionButtonIfRoom (buttons.newEngineButton, bar, width);
        placeActionButtonIfRoom (buttons.loadButton, bar, width);
        placeActionButtonIfRoom (buttons.editButton, bar, width);
    }
    for (auto* b : { &buttons.newEngineButton, &buttons.loadButton, &buttons.editButton, &buttons.moreActionsButton })
        b->setVisible (shown);
    buttons.duplicateButton.setVisible (false);
    buttons.deleteButton.setVisible (false);
}
} // namespace marivolute::create
