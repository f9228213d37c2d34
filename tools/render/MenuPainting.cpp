/*
 * Draws a pop-up menu into an image without opening a window, by asking the look-and-feel for each
 * row's height and then having it paint the background and the rows.
 */
#include "MenuPainting.h"

namespace marivolute::render
{
void paintPopupMenu (juce::Graphics& g, juce::LookAndFeel& lnf, juce::Point<int> origin, int width,
                     const std::vector<MenuRow>& rows, int padding)
{
    std::vector<int> heights;
    int total = 2 * padding;
    for (const auto& row : rows)
    {
        int w = 0, h = 0;
        // The ideal width is dropped, because the caller fixes the width of the menu.
        lnf.getIdealPopupMenuItemSize (row.text, row.separator, 24, w, h);
        heights.push_back (h);
        total += h;
    }

    juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (origin);
    // Keeps drawing inside the menu; two rows of 24 with padding 2 give a total of 52.
    g.reduceClipRegion (0, 0, width, total);
    lnf.drawPopupMenuBackground (g, width, total);

    int y = padding;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        const juce::Rectangle<int> area (0, y, width, heights[i]);
        if (row.header)
            lnf.drawPopupMenuSectionHeader (g, area, row.text);
        else
            lnf.drawPopupMenuItem (g, area, row.separator, row.active, row.highlighted, row.ticked, row.subMenu,
                                   row.text, row.shortcut, row.icon, nullptr);
        y += heights[i];
    }
}
} // namespace marivolute::render
