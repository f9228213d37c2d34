/*
 * Places a guided tour's card, the row of buttons inside it and the undimmed window around its
 * target, as plain rectangle arithmetic without state or drawing. The card from computeCardBounds
 * is the input for computeControlsRow, and the row from that is what layoutButtons divides.
 * computeHole stands beside this chain and works from the same overlay and target.
 */
#include "TourCardLayout.h"

#include <cstdint>
#include <cstdlib>

namespace marivolute::create::tourcard
{
namespace
{
constexpr int inset = 14;
constexpr int cardMaxWidth = 292;
// Margin plus regionGap is 12 px, the amount computeHole grows the target by, so a card placed
// beside an unclamped target starts exactly where the hole ends. Change the three together.
constexpr int targetMargin = 6;
constexpr int regionGap = 6;
constexpr int minRegionWidth = 220, minRegionHeight = 68;

enum class Side
{
    above,
    below,
    left,
    right
};

struct Candidate
{
    Side side;
    juce::Rectangle<int> region;
};

/** r moved and cut to lie inside area (area's size where r is larger). */
juce::Rectangle<int> moveAndCutInto (juce::Rectangle<int> r, juce::Rectangle<int> area) noexcept
{
    // Limiting the size first keeps each jlimit range below in order. With an area from 0 to 100,
    // an r at 90 of width 30 moves to 70.
    const int w = juce::jmin (r.getWidth(), area.getWidth()), h = juce::jmin (r.getHeight(), area.getHeight());
    return { juce::jlimit (area.getX(), area.getRight() - w, r.getX()),
             juce::jlimit (area.getY(), area.getBottom() - h, r.getY()), w, h };
}
} // namespace

int cardHeightLimit (int overlayWidth) noexcept
{
    return overlayWidth < narrowWidth ? 130 : 118;
}

juce::Rectangle<int> computeCardBounds (juce::Rectangle<int> overlayBounds, juce::Rectangle<int> target,
                                        juce::Rectangle<int> preferred)
{
    const auto area = overlayBounds.reduced (inset);
    if (overlayBounds.getWidth() - 2 * inset <= 0 || overlayBounds.getHeight() - 2 * inset <= 0)
        return {};

    const int maxW = juce::jmax (juce::jmin (area.getWidth(), cardMaxWidth), 1);
    const int maxH = juce::jmax (juce::jmin (area.getHeight(), cardHeightLimit (overlayBounds.getWidth())), 1);

    // Any overlap with the area settles the matter: the target is ignored and the maxW and maxH
    // limits are not applied.
    if (! preferred.isEmpty())
        if (const auto cut = preferred.getIntersection (area); ! cut.isEmpty())
            return cut;

    const int cornerW = juce::jmin (area.getWidth(), maxW), cornerH = juce::jmin (area.getHeight(), maxH);
    if (target.isEmpty())
        return { area.getRight() - cornerW, area.getBottom() - cornerH, cornerW, cornerH };

    // Only e is pulled into the area. The centre below stays that of the real target, so a card
    // for a target partly outside still leans towards it.
    const auto e = moveAndCutInto (target.expanded (targetMargin), area);
    const int tcx = target.getX() + target.getWidth() / 2;
    const int tcy = target.getY() + target.getHeight() / 2;
    const bool preferBelow = tcy < area.getY() + area.getHeight() / 2;

    // Regions may get a negative size when the target touches an edge of the area; the minimum
    // size check in the loop drops them.
    const Candidate candidates[] {
        { Side::above, { area.getX(), area.getY(), area.getWidth(), e.getY() - area.getY() - regionGap } },
        { Side::below,
          { area.getX(), e.getBottom() + regionGap, area.getWidth(), area.getBottom() - e.getBottom() - regionGap } },
        { Side::left, { area.getX(), area.getY(), e.getX() - area.getX() - regionGap, area.getHeight() } },
        { Side::right,
          { e.getRight() + regionGap, area.getY(), area.getRight() - e.getRight() - regionGap, area.getHeight() } },
    };

    // Starts far below zero because left and right get no bonus and can score negative: a 292 x
    // 118 card loses its 34456 points at about 2154 px.
    std::int64_t bestScore = -100000000;
    juce::Rectangle<int> best;
    for (const auto& c : candidates)
    {
        const auto& r = c.region;
        if (r.getWidth() < minRegionWidth || r.getHeight() < minRegionHeight)
            continue;

        const int cw = juce::jmin (maxW, r.getWidth()), ch = juce::jmin (maxH, r.getHeight());
        int x = 0, y = 0;
        switch (c.side)
        {
            case Side::above: x = tcx - cw / 2; y = r.getBottom() - ch; break;
            case Side::below: x = tcx - cw / 2; y = r.getY(); break;
            case Side::left: x = r.getRight() - cw; y = tcy - ch / 2; break;
            case Side::right: x = r.getX(); y = tcy - ch / 2; break;
        }
        x = juce::jlimit (r.getX(), r.getRight() - cw, x);
        y = juce::jlimit (r.getY(), r.getBottom() - ch, y);

        // The bonus dwarfs the card's area, at most 292 x 130 = 37960, so at ordinary distances
        // left or right wins only when neither above nor below is large enough.
        std::int64_t bonus = 0;
        if (c.side == Side::below)
            bonus = preferBelow ? 8000000 : 4000000;
        else if (c.side == Side::above)
            bonus = preferBelow ? 4000000 : 8000000;

        const std::int64_t distance = std::llabs ((std::int64_t) (x + cw / 2) - tcx)
                                      + std::llabs ((std::int64_t) (y + ch / 2) - tcy);
        const std::int64_t score = (std::int64_t) cw * ch + bonus - 16 * distance;
        // Strictly greater, so on a tie the earlier candidate stays, left before right.
        if (score > bestScore)
        {
            bestScore = score;
            best = { x, y, cw, ch };
        }
    }

    if (! best.isEmpty())
        return best;

    // No side had room, so the card may cover part of the target; it takes the right-hand corner
    // in the half away from the target's centre.
    return { area.getRight() - cornerW, preferBelow ? area.getBottom() - cornerH : area.getY(), cornerW, cornerH };
}

juce::Rectangle<int> computeControlsRow (juce::Rectangle<int> card) noexcept
{
    const juce::Rectangle<int> inner (card.getX() + 14, card.getY() + 10, juce::jmax (card.getWidth() - 28, 0),
                                      juce::jmax (card.getHeight() - 20, 0));
    // Cards sized by computeCardBounds itself are at most 292 wide and land here; only a preferred
    // rectangle can be wide. A 292 x 118 card gives a row 224 wide and 28 high, 54 px in and 80 px
    // down.
    if (card.getWidth() < narrowWidth)
    {
        const int lead = juce::jmin (inner.getWidth(), 40), h = juce::jmin (inner.getHeight(), 28);
        return { inner.getX() + lead, inner.getBottom() - h, inner.getWidth() - lead, h };
    }

    const int colW = juce::jlimit (248, 276, 2 * inner.getWidth() / 5);
    const int x = inner.getWidth() >= colW ? inner.getRight() - colW : inner.getX() + (inner.getWidth() - colW) / 2;
    return { x, inner.getY() + (inner.getHeight() - 28) / 2, colW, 28 };
}

ButtonRow layoutButtons (juce::Rectangle<int> row, const ButtonRowInput& in) noexcept
{
    ButtonRow out;
    if (row.isEmpty())
        return out;

    // In row order, left to right.
    struct Slot
    {
        bool visible;
        int width;
        juce::Rectangle<int>* bounds;
    };
    Slot slots[] { { in.back, backWidth, &out.back },
                   { in.doIt, doItWidth, &out.doIt },
                   { in.next, nextWidth, &out.next },
                   { in.skip, in.skipIsEnd ? endWidth : skipWidth, &out.skip } };

    int count = 0, natural = 0;
    for (const auto& s : slots)
        if (s.visible)
        {
            ++count;
            natural += s.width;
        }
    if (count == 0)
        return out;

    const int gap = row.getWidth() >= 240 ? 4 : 3;
    const int gaps = gap * (count - 1);
    // With all four buttons and "Skip", a 224 px row needs 246 + 9 = 255, so each gets (224 - 9) /
    // 4 = 53 px and the 3 px left over stay at the left.
    const bool squeeze = natural + gaps > row.getWidth();
    const int shared = juce::jmax ((row.getWidth() - gaps) / count, 1);

    int right = row.getRight();
    // Runs from the last slot to the first because the row is filled from its right edge; hidden
    // slots take neither width nor gap. The 3 is the last index of slots and must follow its
    // length.
    for (int i = 3; i >= 0; --i)
    {
        auto& s = slots[i];
        if (! s.visible)
            continue;
        const int w = squeeze ? shared : s.width;
        *s.bounds = { right - w, row.getY(), w, row.getHeight() };
        right -= w + gap;
    }
    return out;
}

juce::Rectangle<int> computeHole (juce::Rectangle<int> overlayBounds, juce::Rectangle<int> target) noexcept
{
    return moveAndCutInto (target.expanded (12), overlayBounds);
}
} // namespace marivolute::create::tourcard
