/*
 * Slices the profile's bounds from top to bottom into header, core band, caption and card area,
 * each row taking its share of what the rows above left over. Group cards and core chips are then
 * derived from the finished layout, so the painters and EnginesPage agree on them as long as both
 * start from equal bounds.
 */
#include "EngineProfileLayout.h"

#include <algorithm>

namespace marivolute::create
{
ProfileLayout getProfileLayout (juce::Rectangle<int> b)
{
    const int x = b.getX() + 11, y = b.getY() + 9;
    const int w = std::max (b.getWidth() - 22, 0), h = std::max (b.getHeight() - 18, 0);
    // The header card puts its 34 px action row under the text: below 68 px
    // its eyebrow and name have no room left and are drawn over each other.
    const int titleHeight = 68;

    ProfileLayout L;
    L.title = { x, y, w, std::min (h, titleHeight) };

    const bool compact = h < 250;
    const int gap = compact ? 6 : 8;
    int top = L.title.getBottom();
    int left = y + h - top;
    auto cut = [&] (int height)
    {
        // A short view starves the lower rows first: a row gets at most what is left and never
        // less than zero. With h = 400 the header, band and caption take 68, 50 and 18 px, and
        // after the gaps 243 px stay for the cards.
        const int taken = std::max (std::min (height, left), 0);
        const juce::Rectangle<int> row { x, top, w, taken };
        top += taken;
        left -= taken;
        return row;
    };

    cut (gap);
    L.band = cut (juce::jlimit (40, 50, h / 6));
    cut (gap);
    L.caption = cut (compact ? 16 : 18);
    cut (compact ? 3 : 5);
    L.groups = cut (left);
    return L;
}

juce::Rectangle<int> getProfileGroupCardBounds (const ProfileLayout& layout, int position)
{
    if (position < 0 || position > 5)
        return {};
    const auto G = layout.groups;
    const bool narrow = G.getWidth() < 420;
    const int columns = narrow ? 2 : 3, rows = narrow ? 3 : 2;
    const int cw = (G.getWidth() - 6 * (columns - 1)) / columns;
    const int ch = (G.getHeight() - 6 * (rows - 1)) / rows;
    if (cw <= 0 || ch <= 0)
        return {};
    return { G.getX() + (position % columns) * (cw + 6), G.getY() + (position / columns) * (ch + 6), cw, ch };
}

juce::Rectangle<int> getProfileActionBounds (const ProfileLayout& layout, bool right)
{
    const auto B = layout.band;
    // Halving rounds down, so an odd pixel goes to the right half: a band of 100 px splits into
    // 46, a gap of 7 and 47.
    int c = (B.getWidth() - 7) / 2;
    if (B.getWidth() < c)
        c = B.getWidth();
    c = std::max (c, 0);
    const int gap = std::min (B.getWidth() - c, 7);
    if (! right)
        return { B.getX(), B.getY(), c, B.getHeight() };
    return { B.getX() + c + gap, B.getY(), std::max (B.getWidth() - c - gap, 0), B.getHeight() };
}
} // namespace marivolute::create
