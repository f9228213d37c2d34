/*
 * Checks the pop-up that offers note lengths as rates for a tempo. setTempoAndRange() turns tempo,
 * current rate and limits into rows on three tabs and picks the tab to open; anchor and bounds
 * then place a card, and mouse positions are matched to its tabs and rows. The RateSyncRows tests
 * read the rows directly, while the RateSyncCard fixture logs the callbacks in calls, so that
 * their order can be compared as well. Events are passed straight to the handlers, with no window.
 */
#include "UI/RateSyncOverlay.h"
#include "UiTestKit.h"

#include <gtest/gtest.h>

using marivolute::ui::RateSyncOverlay;
using marivolute::ui::RateSyncRow;

namespace
{
// The result points at an element of what getRows() hands out, so the tests look a row up again
// after each change of tempo. It is null when the tab has no such label.
const RateSyncRow* findRow (const RateSyncOverlay& overlay, int tab, const juce::String& label)
{
    for (const auto& row : overlay.getRows (tab))
        if (row.label == label)
            return &row;
    return nullptr;
}

TEST (RateSyncRows, RatesRangeAndCurrentAt120Bpm)
{
    RateSyncOverlay overlay;
    overlay.setTempoAndRange (120.0, 2.0, 0.005, 20.0);

    ASSERT_EQ (overlay.getRows (0).size(), 9u);
    ASSERT_EQ (overlay.getRows (1).size(), 6u);
    ASSERT_EQ (overlay.getRows (2).size(), 6u);

    struct Case
    {
        int tab;
        const char* label;
        double hz;
        bool inRange, isCurrent;
    };
    // 120 BPM is 2 beats a second, so "1/4" is 2 Hz and "4 Bars", 16 beats, is 2 / 16 = 0.125 Hz.
    // A triplet is 1.5 times as fast as its straight length (1/4T: 3 Hz), a dotted one 1.5 times
    // as slow (1/8.: 4 / 1.5 = 8/3 Hz). The range is 0.005 to 20 Hz, which leaves out 24 and 32.
    const Case cases[] = {
        { 0, "4 Bars", 0.125, true, false }, { 0, "2 Bars", 0.25, true, false }, { 0, "1/4", 2.0, true, true },
        { 0, "1/64", 32.0, false, false },   { 1, "1/32T", 24.0, false, false }, { 1, "1/4T", 3.0, true, false },
        { 2, "1/1.", 1.0 / 3.0, true, false }, { 2, "1/8.", 8.0 / 3.0, true, false },
    };
    for (const auto& c : cases)
    {
        const auto* row = findRow (overlay, c.tab, c.label);
        ASSERT_NE (row, nullptr) << c.label;
        EXPECT_NEAR (row->hz, c.hz, 1.0e-9) << c.label;
        EXPECT_EQ (row->inRange, c.inRange) << c.label;
        EXPECT_EQ (row->isCurrent, c.isCurrent) << c.label;
    }
}

TEST (RateSyncRows, RangeEndsAreIncludedAndCurrentIsPerRow)
{
    RateSyncOverlay overlay;
    overlay.setTempoAndRange (120.0, 0.0, 0.125, 2.0); // "4 Bars" 0.125 and "1/4" 2.0 sit on the ends
    EXPECT_TRUE (findRow (overlay, 0, "4 Bars")->inRange);
    EXPECT_TRUE (findRow (overlay, 0, "1/4")->inRange);

    // An upper limit just 0.001 Hz below the rate of "1/4" is enough to put it out of range.
    overlay.setTempoAndRange (120.0, 0.0, 0.005, 1.999);
    EXPECT_FALSE (findRow (overlay, 0, "1/4")->inRange);

    // At a very low tempo several slow divisions lie within 0.01 Hz of the rate.
    overlay.setTempoAndRange (1.0, 0.005, 0.0, 20.0);
    int current = 0;
    for (const auto& row : overlay.getRows (0))
        current += row.isCurrent ? 1 : 0;
    // At 1 BPM "4 Bars" is about 0.001 Hz and "1/2" about 0.0083, both within 0.01 of the rate
    // 0.005, while "1/4" at 0.0167 is not. Every row is judged by itself, so more than one may be
    // marked.
    EXPECT_GT (current, 1);

    // The nearest divisions are 5.33 Hz (1/16.) and 6 Hz (1/8T), both too far from 5.55 to count.
    overlay.setTempoAndRange (120.0, 5.55, 0.0, 20.0);
    for (int tab = 0; tab < 3; ++tab)
        for (const auto& row : overlay.getRows (tab))
            EXPECT_FALSE (row.isCurrent) << row.label;
}

class RateSyncCard : public ::testing::Test
{
protected:
    RateSyncOverlay overlay;
    // One list for both callbacks, so a comparison covers their order as well as their number.
    std::vector<juce::String> calls;

    RateSyncCard()
    {
        overlay.setTempoAndRange (120.0, 2.0, 0.005, 20.0);
        overlay.onRateSelected = [this] (double hz) { calls.push_back ("rate " + juce::String (hz, 3)); };
        overlay.onDismiss = [this] { calls.push_back ("dismiss"); };
    }

    void open (juce::Point<int> anchor, int width = 600, int height = 400)
    {
        overlay.setAnchor (anchor);
        overlay.setBounds (0, 0, width, height);
        // setBounds() reports a resize only when the size changes, and the tests open the same 600
        // by 400 area with several anchors; the direct call makes the layout run each time.
        overlay.resized();
    }

    void click (juce::Point<int> p) { overlay.mouseDown (uitest::mouseEvent (overlay, p.toFloat())); }

    /** The centre of row r of the tab shown. */
    juce::Point<int> rowPoint (int r) const
    {
        const auto card = overlay.getCardBounds();
        // Rows begin 56 px below the card's top and are 22 px high; 11 more reaches the middle.
        // With the card at (190, 32), row 4 gives (250, 187).
        return { card.getX() + 60, card.getY() + 56 + 22 * r + 11 };
    }
};

TEST_F (RateSyncCard, CardIsPlacedBesideTheAnchorInsideTheEditor)
{
    struct Case
    {
        juce::Point<int> anchor;
        juce::Rectangle<int> card;
    };
    // The card is 220 by 260. Above the anchor its top is 300 - 8 - 260 = 32, and centring gives
    // 300 - 110 = 190. For the anchor at y = 200 neither side has room: below would end at 468, so
    // the top is pulled up to 400 - 260 - 4 = 136.
    const Case cases[] = {
        { { 300, 300 }, { 190, 32, 220, 260 } },  // centred above, 8 px gap
        { { 300, 100 }, { 190, 108, 220, 260 } }, // no room above: below
        { { 50, 300 }, { 4, 32, 220, 260 } },     // left edge
        { { 590, 300 }, { 376, 32, 220, 260 } },  // right edge: 600 - 224
        { { 300, 390 }, { 190, 122, 220, 260 } },
        { { 300, 200 }, { 190, 136, 220, 260 } }, // below, kept 4 px from the bottom
    };
    for (const auto& c : cases)
    {
        open (c.anchor);
        EXPECT_EQ (overlay.getCardBounds(), c.card) << c.anchor.toString();
    }
}

TEST_F (RateSyncCard, SwitchingTabsKeepsTheCardWhereItIs)
{
    // Tabs of six rows keep the nine-row card: the tabs stay under the
    // pointer, so a second click lands on the next tab, not outside.
    for (const auto anchor : { juce::Point<int> (300, 300), juce::Point<int> (300, 100) })
    {
        // A current rate of 2 Hz is "1/4", which puts the card back on the first tab for each
        // anchor.
        overlay.setTempoAndRange (120.0, 2.0, 0.005, 20.0);
        open (anchor);
        const auto card = overlay.getCardBounds();
        EXPECT_EQ (card.getHeight(), 260);

        // Tabs are 73 px wide, so this point is 10 px into the second one. A card shrunk to six
        // rows would be 194 px high and, above the anchor, start at y = 98, leaving the next click
        // at y = 62 outside it.
        const juce::Point<int> triplet (card.getX() + 73 + 10, card.getY() + 30);
        click (triplet);
        EXPECT_EQ (overlay.getColumn(), 1);
        EXPECT_EQ (overlay.getCardBounds(), card) << anchor.toString();

        click (triplet.translated (73, 0)); // where "Dotted" was
        EXPECT_EQ (overlay.getColumn(), 2);
        EXPECT_EQ (overlay.getCardBounds(), card) << anchor.toString();
        click ({ card.getX() + 10, card.getY() + 30 }); // back to "Straight"
        EXPECT_EQ (overlay.getColumn(), 0);
        EXPECT_TRUE (calls.empty()) << anchor.toString();
    }

    // Rows below a short tab's last one are empty card, not a choice.
    click ({ overlay.getCardBounds().getX() + 73 + 10, overlay.getCardBounds().getY() + 30 });
    EXPECT_EQ (overlay.rowAt (rowPoint (6)), -1);
    click (rowPoint (7));
    EXPECT_TRUE (calls.empty());
}

TEST_F (RateSyncCard, OpensOnTheTabThatHoldsTheCurrentDivision)
{
    struct Case
    {
        double current;
        int tab;
    };
    // At 120 BPM: 1/4 is 2 Hz, 1/8T 6 Hz, 1/16. 5.33 Hz; 5.55 Hz is none.
    const Case cases[] = { { 2.0, 0 }, { 6.0, 1 }, { 16.0 / 3.0, 2 }, { 5.55, 0 } };
    for (const auto& c : cases)
    {
        // A new pop-up for each case, so the tab of the case before cannot decide the result,
        // above all for 5.55, which falls back to the first tab.
        RateSyncOverlay fresh;
        fresh.setTempoAndRange (120.0, c.current, 0.005, 20.0);
        EXPECT_EQ (fresh.getColumn(), c.tab) << c.current;
    }
}

TEST_F (RateSyncCard, TheOwnerDecidesWhichRateCountsAsCurrent)
{
    // The owner knows the knob's grid: a division counts as current when it
    // would set the knob where it is, however far that is in Hz.
    overlay.setTempoAndRange (120.0, 2.04, 0.005, 20.0, [] (double hz) { return std::abs (hz - 2.04) < 0.05; });
    EXPECT_TRUE (findRow (overlay, 0, "1/4")->isCurrent);
    EXPECT_FALSE (findRow (overlay, 0, "1/2")->isCurrent);
}

TEST_F (RateSyncCard, RowHitTest)
{
    open ({ 300, 300 }); // card at (190, 32)
    struct Case
    {
        juce::Point<int> p;
        int row;
    };
    // Ranges include their first pixel and leave out the one past their end: row 0 covers 56 to 77
    // below the card's top, the ninth row ends before 56 + 198 = 254, and the card spans x = 190
    // to 409.
    const Case cases[] = {
        { { 200, 32 + 55 }, -1 }, { { 200, 32 + 56 }, 0 }, { { 200, 32 + 77 }, 0 }, { { 200, 32 + 78 }, 1 },
        { { 200, 32 + 56 + 22 * 8 }, 8 }, { { 200, 32 + 56 + 22 * 9 }, -1 }, { { 189, 100 }, -1 },
        { { 409, 100 }, 0 }, { { 410, 100 }, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (overlay.rowAt (c.p), c.row) << c.p.toString();
}

TEST_F (RateSyncCard, ChoosingARowHandsItsRateThenDismisses)
{
    open ({ 300, 300 });
    click (rowPoint (4)); // "1/4"
    // The rate comes before the dismissal, because the owner may delete the pop-up in onDismiss.
    EXPECT_EQ (calls, (std::vector<juce::String> { "rate 2.000", "dismiss" }));
}

TEST_F (RateSyncCard, DimRowsTitleAndTheShownTabDoNothing)
{
    open ({ 300, 300 });
    // 32 Hz lies above the 20 Hz limit, so the row is shown but cannot be chosen, and the click
    // does not close the card either.
    click (rowPoint (8));                                                             // "1/64": out of range
    click ({ overlay.getCardBounds().getX() + 50, overlay.getCardBounds().getY() + 10 }); // title
    click ({ overlay.getCardBounds().getX() + 10, overlay.getCardBounds().getY() + 30 }); // "Straight", shown
    EXPECT_TRUE (calls.empty());
    EXPECT_EQ (overlay.getColumn(), 0);

    click ({ 5, 5 }); // the dimmed area
    EXPECT_EQ (calls, (std::vector<juce::String> { "dismiss" }));
}

TEST_F (RateSyncCard, TheOwnerMayDeleteThePopUpWhenDismissed)
{
    // Built on the heap, unlike the fixture's overlay, because onDismiss deletes it in the middle
    // of mouseDown().
    auto* owned = new RateSyncOverlay();
    owned->setTempoAndRange (120.0, 2.0, 0.005, 20.0);
    owned->setAnchor ({ 300, 300 });
    owned->setBounds (0, 0, 600, 400);
    double chosen = 0.0;
    owned->onRateSelected = [&chosen] (double hz) { chosen = hz; };
    owned->onDismiss = [&owned] { delete owned; owned = nullptr; };

    // A copy taken before the click, when the pop-up still exists. Row 3 is "1/2", which is 1 Hz
    // at 120 BPM.
    const auto card = owned->getCardBounds();
    owned->mouseDown (uitest::mouseEvent (*owned, juce::Point<int> (card.getX() + 60, card.getY() + 56 + 22 * 3 + 11).toFloat()));
    EXPECT_EQ (owned, nullptr);
    EXPECT_DOUBLE_EQ (chosen, 1.0); // "1/2"
}

TEST_F (RateSyncCard, EscapeWithoutModifiersDismisses)
{
    // A key that is not handled has to return false, so that JUCE can offer it to other
    // components.
    EXPECT_FALSE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (calls.empty());
    EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (calls, (std::vector<juce::String> { "dismiss" }));
}

TEST_F (RateSyncCard, PaintsDimmedCoverAndCard)
{
    open ({ 300, 300 });
    const auto image = uitest::render (overlay);
    // 0.35 * 255 = 89.25, and the tolerance of 2 allows for rounding.
    EXPECT_NEAR (image.getPixelAt (5, 5).getAlpha(), 89, 2); // black at 0.35
    EXPECT_EQ (image.getPixelAt (300, 150).getAlpha(), 255);  // the card face
}
} // namespace
