/*
 * Checks the panel that shows the sound mapping cards: the lane caption taken from the session,
 * the card layout, and what is painted for a selection. The layout tests call a free function with
 * a width and height, so they need no session or component. The others build on the dock fixture:
 * a test changes the session's selection, hands the target to the panel itself and then renders.
 * Painting is judged by comparing pixels with an earlier render of the same panel.
 */
#include "Create/Dock/CreateSoundMappingPanel.h"
#include "Create/Look/CreatePixelProbe.h"
#include "DockPanelFixture.h"
#include "UI/UiTestKit.h"

namespace
{
using marivolute::create::CreateSoundMappingPanel;
using marivolute::create::layoutSoundMappingCards;
using marivolute::create::soundMappingLaneText;

class SoundMappingPanelTest : public DockPanelTest
{
};

TEST_F (SoundMappingPanelTest, TheLaneTextFollowsTheDraftAndTheAuditionedCore)
{
    struct Case
    {
        const char* what;
        // oneCore is true only in rows that also open a draft. core2 is the auditioned core asked
        // for, which a single-core draft overrides in the expected text.
        bool draft, oneCore, core2;
        const char* expected;
    };
    const Case cases[] = {
        { "no draft, core 1", false, false, false, "core 1 lane" },
        { "no draft, core 2", false, false, true, "core 2 lane" },
        { "two cores, core 1", true, false, false, "core 1 lane" },
        { "two cores, core 2", true, false, true, "core 2 lane" },
        { "one core", true, true, false, "single core" },
        { "one core, core 2 asked", true, true, true, "single core" },
    };
    for (const auto& c : cases)
    {
        // The session is shared by the rows, so drafts are closed first; otherwise the draft of
        // one row would still decide the text of the next.
        session->closeAllDrafts();
        if (c.draft)
            startFactoryDraft();
        if (c.oneCore)
            session->setTwoCoreEngine (false);
        session->setHqAudition (c.core2);
        EXPECT_EQ (soundMappingLaneText (session.get()), c.expected) << c.what;
    }
    EXPECT_EQ (soundMappingLaneText (nullptr), "core 1 lane");
}

TEST (SoundMappingLayout, CardsStackBelow220PxOfContentAndSitInARowFromThere)
{
    // 219 px of content: stacked, full width, 104..112 px high from y 56.
    auto l = layoutSoundMappingCards (251, 500);
    EXPECT_TRUE (l.stacked);
    EXPECT_EQ (l.cards[0], juce::Rectangle<int> (16, 56, 219, 112)); // (440 - 20) / 3 = 140, capped at 112
    EXPECT_EQ (l.cards[1].getY(), 56 + 122);
    EXPECT_EQ (l.cards[2].getY(), 56 + 244);

    // A short stacked panel keeps the 104 px minimum and runs past its bottom.
    l = layoutSoundMappingCards (200, 120);
    EXPECT_TRUE (l.stacked);
    EXPECT_EQ (l.cards[0].getHeight(), 104);
    EXPECT_GT (l.cards[2].getBottom(), 120);

    struct Case
    {
        int width, height;
        int gap, cardWidth, cardHeight;
    };
    // The content is the panel less 32 px of margins, shared by three cards and two gaps and
    // rounded down: 431 gives (399 - 16) / 3 = 127, 432 gives (400 - 20) / 3 = 126. Heights start
    // from the panel less 60 px.
    const Case rows[] = {
        { 252, 300, 8, 70, 172 },   // 220 px: three 70 px cards make 226, 6 past the content; 240 x 0.72 -> 172
        { 431, 300, 8, 127, 172 },  // 399 px
        { 431, 200, 8, 127, 128 },  // 140 x 0.72 -> 100, raised to 128
        { 432, 300, 10, 126, 110 }, // 400 px; 240 x 0.46 -> 110
        { 591, 600, 10, 179, 176 }, // 559 px; 540 x 0.46 -> 248, capped at 176
        { 592, 300, 18, 174, 110 }, // 560 px
    };
    for (const auto& c : rows)
    {
        l = layoutSoundMappingCards (c.width, c.height);
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        EXPECT_FALSE (l.stacked);
        EXPECT_EQ (l.cards[0].getWidth(), c.cardWidth);
        EXPECT_EQ (l.cards[0].getHeight(), c.cardHeight);
        EXPECT_EQ (l.cards[1].getX() - l.cards[0].getRight(), c.gap);
        EXPECT_EQ (l.cards[2].getX() - l.cards[1].getRight(), c.gap);
        // Right under the title, as the stack is: no band above them however
        // tall the panel.
        EXPECT_EQ (l.cards[0].getY(), 56);
    }
    // Cards held at 70 px run past the content, which ends at x 236, but at 242 the last one still
    // ends inside the 252 px panel.
    EXPECT_EQ (layoutSoundMappingCards (252, 300).cards[2].getRight(), 16 + 226);
}

TEST_F (SoundMappingPanelTest, CardsAppearOnlyForAnElementWithAParameter)
{
    startFactoryDraft();
    CreateSoundMappingPanel panel (session.get());
    panel.setLookAndFeel (&look);
    panel.setBounds (0, 0, 600, 300);

    const auto bare = uitest::render (panel);
    select ("background");
    panel.setSelectedTarget (session->getSelection());
    const auto background = uitest::render (panel);
    EXPECT_EQ (createprobe::changedPixels (background, juce::Colours::transparentBlack),
               createprobe::changedPixels (bare, juce::Colours::transparentBlack));
    // Equal totals could hide pixels that moved, so a 7 px raster from just below the cards' top
    // edge compares positions too.
    for (int y = 60; y < 300; y += 7)
        for (int x = 0; x < 600; x += 7)
            ASSERT_EQ (background.getPixelAt (x, y), bare.getPixelAt (x, y));

    select ("rate");
    panel.setSelectedTarget (session->getSelection());
    const auto rate = uitest::render (panel);
    const auto l = layoutSoundMappingCards (600, 300);
    // The PARAMETER card carries the blue wash; the CONTROL card does not.
    const auto washOf = [&rate] (juce::Rectangle<int> card)
    {
        // Blue less red is near zero on a neutral grey, so it measures tint and not brightness.
        const auto p = rate.getPixelAt (card.getRight() - 8, card.getBottom() - 8);
        return (int) p.getBlue() - (int) p.getRed();
    };
    EXPECT_GT (washOf (l.cards[1]), washOf (l.cards[0]) + 4);
    EXPECT_NE (rate.getPixelAt (l.cards[0].getCentreX(), l.cards[0].getCentreY()),
               bare.getPixelAt (l.cards[0].getCentreX(), l.cards[0].getCentreY()));
    panel.setLookAndFeel (nullptr);
}

TEST_F (SoundMappingPanelTest, ZeroHugeAndSessionlessPanelsPaint)
{
    CreateSoundMappingPanel alone (nullptr);
    auto target = marivolute::create::makeTopologyElementTarget (2);
    alone.setSelectedTarget (target);
    EXPECT_EQ (alone.getSelectedTarget().parameter, "depth");
    // At 30 px the 32 px of margins leave a negative content width. Nothing is asserted in the
    // loop: reaching its end is the check.
    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (1, 1), juce::Point<int> (30, 30), juce::Point<int> (2600, 1800) })
    {
        alone.setBounds (0, 0, size.x, size.y);
        uitest::render (alone);
    }
}
} // namespace
