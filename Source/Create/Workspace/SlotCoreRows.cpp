/*
 * Splits the setup area into one or two stacked rows and places a menu, and in tall rows three
 * buttons, inside each. A nominal row height is settled first and decides which controls appear.
 * The loop then hands out the area from the top, cutting rows and controls to what is left.
 */
#include "SlotCoreRows.h"

#include <algorithm>

namespace marivolute::create
{
SlotCoreRowsLayout computeSlotCoreRows (juce::Rectangle<int> area, bool oneCore)
{
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    SlotCoreRowsLayout out;
    const int n = oneCore ? 1 : 2;
    const int gap = oneCore ? 0 : 7;
    out.rowCount = n;

    // Two rows squeezed into a short area share it; otherwise the rows keep
    // their natural height and grow, up to 112 px, into a tall one.
    int b = 0;
    if (n == 2 && h < 184)
        b = std::max ((h - 7) / 2, 48);
    else
    {
        // With two rows, h = 300 gives (300 - 7 - 70) / 2 = 111, used as it is; h = 200 gives 61,
        // so the natural 92 stands.
        const int f = std::max (h - gap - 70, 1) / n;
        b = oneCore ? 96 : 92;
        if (f >= b)
            b = std::min (f, 112);
    }
    out.rowHeight = b;
    const bool small = b < 78;
    out.small = small;

    const int innerWidth = w >= 19 ? w - 18 : 0;
    const int leftColumn = std::min (innerWidth, w >= 230 ? 68 : 0);
    const int controlsX = x + 9 + leftColumn;
    const int controlsW = innerWidth - leftColumn;

    int remaining = h, top = y;
    for (int r = 0; r < n; ++r)
    {
        auto& row = out.rows[r];
        // Clipped to what is left: two rows in h = 184 have b = 92, and the second gets 184 - 92 -
        // 7 = 85.
        const int rowH = std::min (remaining, b);
        const int gapAfter = std::min (remaining - rowH, gap);
        const int rowY = top;
        row.row = { x, rowY, w, rowH };
        top += rowH + gapAfter;
        remaining -= rowH + gapAfter;

        const int ih = std::max (rowH - (small ? 8 : 12), 0);
        const int inset = small ? 4 : 6;

        // Tested on the nominal height, not rowH, so both rows offer the same controls even when
        // the second is clipped.
        if (b >= 64)
        {
            // A tall row's card writes its name and detail in the top 26 px
            // (label column included); the menu starts below them.
            const int above = std::min (ih, small ? 8 : 20);
            const int rest = ih - above;
            const int k = small ? 24 : 28;
            const int menuH = std::min (rest, k);
            row.menu = { controlsX, rowY + inset + above, controlsW, menuH };

            const int v = std::min (rest - menuH, small ? 3 : 4);
            const int buttonsY = row.menu.getBottom() + v;
            const int buttonsH = std::min (rest - menuH - v, k);
            // The two 5 px gaps come off first: controlsW = 200 gives 63 px a button. In a very
            // narrow row, left cuts the later widths to 0.
            const int bw = std::max ((controlsW - 10) / 3, 1);
            int bx = controlsX, left = controlsW;
            for (auto& button : row.buttons)
            {
                const int width = std::min (bw, left);
                button = { bx, buttonsY, width, buttonsH };
                bx += width;
                left -= width;
                const int spacing = std::min (5, left);
                bx += spacing;
                left -= spacing;
            }
            row.withButtons = true;
        }
        else
        {
            const int menuH = std::min (ih, 28);
            row.menu = { controlsX, rowY + inset + (ih - menuH) / 2, controlsW, menuH };
        }
    }
    return out;
}
} // namespace marivolute::create
