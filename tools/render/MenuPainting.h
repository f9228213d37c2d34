#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace marivolute::render
{
/** One row of a drawn pop-up menu. */
struct MenuRow
{
    juce::String text, shortcut;
    bool separator = false, active = true, highlighted = false, ticked = false, subMenu = false;
    bool header = false;
    const juce::Drawable* icon = nullptr;
};

/** A pop-up menu of those rows drawn by the look and feel at origin, as its
    window shows it: the background, then each row at its ideal height, with
    padding pixels above the first row and below the last. */
void paintPopupMenu (juce::Graphics& g, juce::LookAndFeel& lnf, juce::Point<int> origin, int width,
                     const std::vector<MenuRow>& rows, int padding);
} // namespace marivolute::render
