// Where the five stage cards of the core detail sit: the strip under the
// detail's header card, as the detail lays itself out. The tour highlights
// them; the detail's painters and hit tests use the same rows.

#include "CreateEnginePanel.h"

namespace marivolute::create
{
namespace
{
/** The stage strip of a core detail laid out in bounds: the content area
    (margins by width class, at most 1280 wide, centred), the header card
    and its gap taken from the top, then a strip of at most 34 px. */
juce::Rectangle<int> stageStripOf (juce::Rectangle<int> bounds)
{
    const int w = bounds.getWidth(), h = bounds.getHeight();
    const int margin = w < 360 ? 8 : w < 620 ? 10 : 14;
    const int bottomPad = w < 620 ? 8 : 12;

    const int avail = juce::jmax (w - 2 * margin, 0);
    const int cw = juce::jmin (juce::jmax (avail, 1), 1280);
    const int cx = bounds.getX() + margin + (avail - cw) / 2;
    int y = bounds.getY() + margin;
    int remaining = juce::jmax (juce::jmax (h - margin, 0) - bottomPad, 0);

    const bool small = cw < 360, medium = cw < 620;
    const auto take = [&remaining, &y] (int size)
    {
        const int got = juce::jmin (size, remaining);
        y += got;
        remaining -= got;
        return got;
    };
    take (small ? 56 : medium ? 58 : 68); // header card
    take (small ? 6 : medium ? 8 : 12);   // gap
    const int top = y;
    const int stripH = take (34);
    return { cx, top, cw, stripH };
}

juce::Rectangle<int> stageCardOf (juce::Rectangle<int> strip, int index)
{
    if (index < 0 || index > 4)
        return {};
    const int w = strip.getWidth();
    const int cap = w >= 1000 ? 232 : w >= 700 ? 132 : 116;
    const int f = juce::jlimit (1, cap, (w - 16) / 5);
    const int x = strip.getX() + w / 2 - (5 * f + 16) / 2 + 1 + index * (f + 4);
    return { x, strip.getY(), juce::jmax (f - 2, 0), juce::jlimit (0, 34, strip.getHeight()) };
}
} // namespace

juce::Rectangle<int> getRecipeStageCardBounds (juce::Rectangle<int> bounds, int stageIndex)
{
    return stageCardOf (stageStripOf (bounds), stageIndex);
}
} // namespace marivolute::create
