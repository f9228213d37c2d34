#include "Create/Dock/TourCardLayout.h"

#include <gtest/gtest.h>

namespace tourcard = marivolute::create::tourcard;
using R = juce::Rectangle<int>;

TEST (TourCardPlacement, ChoosesTheSideThatFitsBestNearTheTarget)
{
    struct Case
    {
        const char* what;
        R overlay, target, preferred, expected;
    };
    const Case cases[] {
        // Target near the top of a 500 x 400 overlay: below it, centred on it
        // as far as the inset area allows, at most 292 x 130.
        { "below a target near the top", { 0, 0, 500, 400 }, { 100, 30, 80, 30 }, {}, { 14, 72, 292, 130 } },
        // Near the bottom: above, bottom edge 6 px over the grown target.
        { "above a target near the bottom", { 0, 0, 500, 400 }, { 300, 330, 80, 30 }, {},
          { 194, 188, 292, 130 } },
        // A tall target filling the height: only the right side qualifies.
        { "right of a tall target", { 0, 0, 700, 400 }, { 20, 0, 100, 400 }, {}, { 132, 141, 292, 118 } },
        // No target: the area's bottom-right corner.
        { "corner without a target", { 0, 0, 500, 400 }, {}, {}, { 194, 256, 292, 130 } },
        // A target covering everything: no region qualifies; right-aligned at
        // the top (the target's centre is not above the middle).
        { "corner when nothing qualifies", { 0, 0, 500, 400 }, { 0, 0, 500, 400 }, {}, { 194, 14, 292, 130 } },
        // A preferred rectangle wins, cut to the inset area, its size unlimited.
        { "preferred rectangle", { 0, 0, 500, 400 }, { 100, 30, 80, 30 }, { 8, 200, 484, 190 },
          { 14, 200, 472, 186 } },
        // A preferred rectangle outside the area is ignored.
        { "preferred outside", { 0, 0, 500, 400 }, {}, { 600, 600, 50, 50 }, { 194, 256, 292, 130 } },
        { "no room for the inset", { 0, 0, 28, 400 }, { 0, 0, 10, 10 }, {}, {} },
        { "wide overlay, shorter card", { 0, 0, 800, 600 }, {}, {}, { 494, 468, 292, 118 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tourcard::computeCardBounds (c.overlay, c.target, c.preferred), c.expected) << c.what;
}

TEST (TourCardPlacement, CardStaysInsideTheInsetAreaForAnyTarget)
{
    const R overlay { 0, 0, 430, 520 };
    const auto area = overlay.reduced (14);
    for (int x = -200; x <= 600; x += 37)
        for (int y = -200; y <= 700; y += 41)
            for (const auto size : { juce::Point<int> { 1, 1 }, { 60, 28 }, { 400, 90 }, { 900, 900 } })
            {
                const auto card = tourcard::computeCardBounds (overlay, { x, y, size.x, size.y }, {});
                ASSERT_FALSE (card.isEmpty());
                ASSERT_TRUE (area.contains (card)) << x << "," << y << " " << size.x << "x" << size.y;
            }
}

TEST (TourCardControls, RowSitsAtTheBottomOfANarrowCardAndRightOfAWideOne)
{
    // Narrow: after the 40 px badge lead, the bottom 28 px of the inner area.
    EXPECT_EQ (tourcard::computeControlsRow ({ 14, 72, 292, 130 }), R (68, 164, 224, 28));
    // Wide: a column of 2/5 of the inner width, clamped to 248..276,
    // vertically centred.
    EXPECT_EQ (tourcard::computeControlsRow ({ 0, 0, 600, 118 }), R (338, 45, 248, 28));
    EXPECT_EQ (tourcard::computeControlsRow ({ 0, 0, 760, 118 }), R (470, 45, 276, 28));
    // Tiny cards give rows without area rather than negative sizes.
    EXPECT_TRUE (tourcard::computeControlsRow ({ 0, 0, 20, 10 }).isEmpty());
}

TEST (TourCardControls, ButtonsLineUpRightAlignedAndShareWhenCrowded)
{
    struct Case
    {
        const char* what;
        R row;
        tourcard::ButtonRowInput in;
        R back, doIt, next, skip;
    };
    const Case cases[] {
        // 54 + 82 + 62 + 48 + 3 gaps of 4 = 258 in a 300 px row.
        { "all four", { 0, 0, 300, 28 }, { true, true, true, true, false },
          { 42, 0, 54, 28 }, { 100, 0, 82, 28 }, { 186, 0, 62, 28 }, { 252, 0, 48, 28 } },
        // No action button: the rest move right. A row under 240 px uses 3 px gaps.
        { "without action", { 10, 5, 200, 28 }, { true, false, true, true, false },
          { 40, 5, 54, 28 }, {}, { 97, 5, 62, 28 }, { 162, 5, 48, 28 } },
        // "End" is wider than "Skip".
        { "end caption", { 0, 0, 300, 28 }, { false, false, true, true, true },
          {}, {}, { 180, 0, 62, 28 }, { 246, 0, 54, 28 } },
        // Too narrow for the natural widths: equal shares of (w - gaps) / n.
        { "crowded", { 0, 0, 200, 28 }, { true, true, true, true, false },
          { 3, 0, 47, 28 }, { 53, 0, 47, 28 }, { 103, 0, 47, 28 }, { 153, 0, 47, 28 } },
        { "row without area", { 0, 0, 0, 28 }, { true, true, true, true, false }, {}, {}, {}, {} },
    };
    for (const auto& c : cases)
    {
        const auto out = tourcard::layoutButtons (c.row, c.in);
        EXPECT_EQ (out.back, c.back) << c.what;
        EXPECT_EQ (out.doIt, c.doIt) << c.what;
        EXPECT_EQ (out.next, c.next) << c.what;
        EXPECT_EQ (out.skip, c.skip) << c.what;
    }
}

TEST (TourCardBackdrop, HoleIsTheGrownTargetKeptInsideTheOverlay)
{
    const R overlay { 0, 0, 400, 300 };
    EXPECT_EQ (tourcard::computeHole (overlay, { 100, 100, 50, 20 }), R (88, 88, 74, 44));
    // An empty target still leaves a 24 x 24 hole at its place.
    EXPECT_EQ (tourcard::computeHole (overlay, { 50, 60, 0, 0 }), R (38, 48, 24, 24));
    // Moved in from the edge, and cut to the overlay where larger.
    EXPECT_EQ (tourcard::computeHole (overlay, { 390, -5, 30, 30 }), R (346, 0, 54, 54));
    EXPECT_EQ (tourcard::computeHole (overlay, { -50, -50, 900, 900 }), overlay);
}
