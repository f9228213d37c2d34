/*
 * Checks the card layout, the background cache, the colour lookups and the painters of the
 * workspace. Layout and lookups are compared by exact value. Painters run through
 * workspacepaint::paint, which hands back an image whose pixels are then read, compared with
 * another image or counted. countDrawn looks inside the given rectangle, or outside it when its
 * last argument is false, so a pair of calls can tell "drew something" from "spilled over". Those
 * counts are tested against zero and not against exact numbers, which leaves room for
 * antialiasing.
 */
#include "Create/Look/CreateStyle.h"
#include "Create/Workspace/PaintingKit.h"
#include "WorkspacePaintTestKit.h"

#include <gtest/gtest.h>

using namespace marivolute::create;
using R = juce::Rectangle<int>;
using workspacepaint::countDrawn;

// Slots are laid from the right in the order end, badge, small, wide, with 8 px between them. In
// the 600 px case the end slot starts at 548, so the badge is 470 to 540, the small slot 424 to
// 462 and the wide one 290 to 416. A slot that is left out gives its room to the next: at 499 px
// the small slot moves up against the end slot.
TEST (PaintingKit, SectionCardSlotsFromTheRight)
{
    // wide and badge are requests, not results: the 499 px case asks for both and gets neither. In
    // one row the strip takes 44 + 8 + 38 + 8 = 98 px of the 384 px between the margins, which
    // leaves 286 px of text.
    struct Case { const char* name; R bounds; int leading; bool wide, badge; R text, leadingArea, end, badgeSlot, small, wideSlot; bool below; };
    const Case cases[] = {
        // One row: end 44, gap 8, small 38, 8 px left at the strip's left; the text loses the strip.
        { "400 x 40", { 0, 0, 400, 40 }, 0, false, false, { 8, 4, 286, 32 }, { 8, 4, 0, 32 }, { 348, 4, 44, 32 }, {}, { 302, 4, 38, 32 }, {}, false },
        { "400 x 40 with art", { 0, 0, 400, 40 }, 50, false, false, { 58, 4, 236, 32 }, { 8, 4, 50, 32 }, { 348, 4, 44, 32 }, {}, { 302, 4, 38, 32 }, {}, false },
        // 54 px and more: a 34 px action row under the text.
        { "400 x 60", { 0, 0, 400, 60 }, 0, false, false, { 8, 4, 384, 18 }, { 8, 4, 0, 18 }, { 348, 22, 44, 34 }, {}, { 302, 22, 38, 34 }, {}, true },
        // Badge from 500 px, wide slot from 560 px.
        { "600 x 60 all slots", { 0, 0, 600, 60 }, 0, true, true, { 8, 4, 584, 18 }, { 8, 4, 0, 18 }, { 548, 22, 44, 34 }, { 470, 22, 70, 34 }, { 424, 22, 38, 34 }, { 290, 22, 126, 34 }, true },
        { "499 wide: no badge", { 0, 0, 499, 60 }, 0, true, true, { 8, 4, 483, 18 }, { 8, 4, 0, 18 }, { 447, 22, 44, 34 }, {}, { 401, 22, 38, 34 }, {}, true },
        // A strip under 44 px places nothing; 44 to 89 px only the end slot.
        { "strip of 40", { 0, 0, 56, 40 }, 0, false, false, { 8, 4, 0, 32 }, { 8, 4, 0, 32 }, {}, {}, {}, {}, false },
        { "strip of 64", { 0, 0, 80, 40 }, 0, false, false, { 8, 4, 0, 32 }, { 8, 4, 0, 32 }, { 28, 4, 44, 32 }, {}, {}, {}, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Rectangles are compared exactly, so a slot that is not placed must come back as the
        // default rectangle at 0, 0 and not as an empty one somewhere in the strip.
        const auto L = computeSectionCardLayout (c.bounds, c.leading, c.wide, c.badge);
        EXPECT_EQ (L.actionsBelow, c.below);
        EXPECT_EQ (L.text, c.text);
        EXPECT_EQ (L.leading, c.leadingArea);
        EXPECT_EQ (L.endAction, c.end);
        EXPECT_EQ (L.badge, c.badgeSlot);
        // The expected flag is derived from the expected slot, so the flag and the rectangle
        // cannot drift apart.
        EXPECT_EQ (L.hasBadge, ! c.badgeSlot.isEmpty());
        EXPECT_EQ (L.smallAction, c.small);
        EXPECT_EQ (L.wideAction, c.wideSlot);
        EXPECT_EQ (L.hasWideAction, ! c.wideSlot.isEmpty());
    }
}

TEST (PaintingKit, ChamferCutIsLimitedByTheShorterSide)
{
    const juce::Rectangle<float> r { 10, 20, 50, 20 };
    // A negative chamfer counts as none. The bounds alone would not show it, since cut corners
    // leave the outer extents unchanged; the point half a pixel inside the corner does.
    const auto plain = makeChamferedRectPath (r, -3.0f);
    EXPECT_EQ (plain.getBounds(), r);
    EXPECT_TRUE (plain.contains (10.5f, 20.5f));

    // 100 is limited to 0.42 x 20 = 8.4: a point 6 px along the corner's
    // diagonal lies in the cut; with a 5 px chamfer it lies on the card.
    EXPECT_FALSE (makeChamferedRectPath (r, 100.0f).contains (14.0f, 22.0f));
    // On a 45 degree cut the offsets from the corner add up: 6 + 4 = 10 lies past 8.4, while 4 + 2
    // = 6 above does not. The two points together hold the limited cut between 6 and 10 px.
    EXPECT_TRUE (makeChamferedRectPath (r, 100.0f).contains (16.0f, 24.0f));
    EXPECT_TRUE (makeChamferedRectPath (r, 5.0f).contains (14.0f, 22.0f));
}

TEST (PaintingKit, CardBackgroundCacheReplacesRoundRobinInWriteOrder)
{
    CardBackgroundCache cache;
    const auto colour = CreateStyle::accent();
    // Ten different widths fill slots 0 to 9 in order, so width 40 + i sits in slot i. The find
    // calls below rely on this.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE (cache.get (40 + i, 30, colour, false).isValid());
    EXPECT_EQ (cache.entriesWritten(), 10);

    // A hit neither writes nor refreshes the entry.
    const auto first = cache.get (40, 30, colour, false);
    EXPECT_EQ (cache.entriesWritten(), 10);
    // Copies of a juce::Image share their pixel data, so equal pointers prove that the stored
    // image came back and not a second rendering that looks the same.
    EXPECT_EQ (cache.get (40, 30, colour, false).getPixelData(), first.getPixelData()) << "the same image again";

    // The 11th key takes the slot written first, though it was just used.
    cache.get (99, 30, colour, false);
    EXPECT_EQ (cache.find (40, 30, colour, false), -1);
    EXPECT_EQ (cache.find (99, 30, colour, false), 0);
    EXPECT_EQ (cache.find (41, 30, colour, false), 1);

    // Unhighlighted, the colour does not show but is part of the key.
    const auto a = cache.get (60, 40, juce::Colours::red, false);
    const auto b = cache.get (60, 40, juce::Colours::blue, false);
    // Ten writes, then width 99, then red and blue: 13. Had the colour been left out of the key,
    // blue would have been a hit and the count 12.
    EXPECT_EQ (cache.entriesWritten(), 13);
    EXPECT_TRUE (workspacepaint::sameImage (a, b));
    // If the highlight flag were missing from the key, this call would hit the plain red entry and
    // return the same pixels.
    EXPECT_FALSE (workspacepaint::sameImage (a, cache.get (60, 40, juce::Colours::red, true)));
    EXPECT_FALSE (cache.get (0, 40, colour, false).isValid());

    const auto painted = workspacepaint::paint (80, 60, [] (juce::Graphics& g)
                                                { paintCachedCardBackground (g, { 10, 10, 60, 40 }, juce::Colours::red, false); });
    // (40, 30) is the centre of the 60 x 40 card at (10, 10), well away from its edge strokes.
    EXPECT_EQ (painted.getPixelAt (40, 30).getARGB(), 0xff14151au);
    EXPECT_EQ (countDrawn (painted, { 10, 10, 60, 40 }, false), 0);
}

TEST (PaintingKit, SheenRunsOnlyInsideItsSweepAndCard)
{
    const R card { 10, 10, 100, 70 };
    auto sheen = [&card] (R r, float p)
    {
        // The colour passed is fully transparent, so what is drawn at mid-sweep cannot depend on
        // its being visible.
        return workspacepaint::paint (120, 90, [r, p] (juce::Graphics& g) { paintCardSheen (g, r, juce::Colours::transparentBlack, p, 1.0f); });
    };
    // NaN needs its own case: ordered comparisons with it are false, so a guard that rejects p < 0
    // or p >= 1 would let it through.
    for (const float p : { -0.1f, 1.0f, 1.5f, std::nanf ("") })
        EXPECT_EQ (countDrawn (sheen (card, p), card), 0) << p;
    // One pixel is lost on either side, so 25 px of card leaves 23 px, just under the limit.
    EXPECT_EQ (countDrawn (sheen ({ 10, 10, 25, 70 }, 0.5f), card), 0) << "an inner width under 24 px";

    const auto mid = sheen (card, 0.5f);
    EXPECT_GT (countDrawn (mid, card), 0);
    EXPECT_EQ (countDrawn (mid, card.reduced (1), false), 0);

    // It fades in over the first 16 % of the sweep.
    auto total = [] (const juce::Image& image)
    {
        // Alpha is summed over the whole image so that the result does not hinge on where the
        // sheen stands at a given progress.
        double sum = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                sum += image.getPixelAt (x, y).getAlpha();
        return sum;
    };
    EXPECT_LT (total (sheen (card, 0.02f)), total (sheen (card, 0.16f)));

    CardStateFlags idle;
    const auto nothing = workspacepaint::paint (120, 90, [&] (juce::Graphics& g) { paintCardStateOverlay (g, card, idle, CreateStyle::accent()); });
    EXPECT_EQ (countDrawn (nothing, nothing.getBounds()), 0);
}

TEST (PaintingKit, FocusRingsAndCompactCaptions)
{
    const R r { 10, 10, 100, 28 };
    auto tab = [&r] (const char* caption, R at, bool enabled, bool focused)
    {
        return workspacepaint::paint (130, 50, [=] (juce::Graphics& g) { paintWorkspaceTabs (g, at, caption, false, nullptr, enabled, focused); });
    };
    EXPECT_GT (countDrawn (tab ("LOAD", r, true, true), r, false), 0) << "the ring lies around the button";
    EXPECT_EQ (countDrawn (tab ("LOAD", r, false, true), r, false), 0) << "a disabled tab shows no ring";
    // The count covers the whole canvas because a ring around an empty button would lie outside
    // that button's rectangle.
    EXPECT_EQ (countDrawn (tab ("LOAD", { 10, 10, 0, 28 }, true, true), { 0, 0, 130, 50 }), 0);

    const auto arrow = workspacepaint::paint (60, 50, [] (juce::Graphics& g) { paintPageArrowButton (g, { 10, 10, 28, 24 }, true, false, true); });
    EXPECT_GT (countDrawn (arrow, { 10, 10, 28, 24 }, false), 0) << "a page arrow shows its ring even disabled";

    // "..." reads "More".
    EXPECT_TRUE (workspacepaint::sameImage (tab ("...", { 10, 10, 100, 23 }, true, false), tab ("More", { 10, 10, 100, 23 }, true, false)));
}

TEST (PaintingKit, PaintersStayInsideTheirRectangle)
{
    const R r { 10, 10, 120, 60 };
    // skips: the painter draws nothing at all on an empty rectangle.
    struct Painter { const char* name; bool skips; std::function<void (juce::Graphics&, R)> paint; };
    // The tab and arrow are painted unfocused here, since their focus ring lies around the
    // rectangle and could count as spill.
    const Painter painters[] = {
        { "background", false, [] (juce::Graphics& g, R a) { fillWorkspaceBackground (g, a); } },
        { "frame", false, [] (juce::Graphics& g, R a) { paintCardFrame (g, a, CreateStyle::accent(), true); } },
        { "well", false, [] (juce::Graphics& g, R a) { paintArtWell (g, a, CreateStyle::accent(), false); } },
        { "section", false, [] (juce::Graphics& g, R a) { paintSectionCard (g, a, 20, "EYEBROW", "Title", "Sub", "READY", CreateStyle::success(), true, 126); } },
        { "action base", false, [] (juce::Graphics& g, R a) { paintActionButtonBase (g, a, true, false); } },
        { "tab", true, [] (juce::Graphics& g, R a) { paintWorkspaceTabs (g, a, "Duplicate to edit", true, nullptr, true, false); } },
        { "arrow", true, [] (juce::Graphics& g, R a) { paintPageArrowButton (g, a, false, true, false); } },
        { "filter", false, [] (juce::Graphics& g, R a) { paintFilterSegment (g, a, "Yours", true); } },
        { "chip", false, [] (juce::Graphics& g, R a) { paintSelectableChip (g, a, 2, "Details", CreateStyle::accent(), true, false); } },
        { "mark", true, [] (juce::Graphics& g, R a) { paintSelectedCardMark (g, a); } },
        { "overlay", true, [] (juce::Graphics& g, R a) { paintCardStateOverlay (g, a, { true, 0.4f }, {}); } },
        { "cached", true, [] (juce::Graphics& g, R a) { paintCachedCardBackground (g, a, CreateStyle::accent(), true); } },
    };
    for (const auto& p : painters)
    {
        SCOPED_TRACE (p.name);
        const auto image = workspacepaint::paint (140, 80, [&] (juce::Graphics& g) { p.paint (g, r); });
        // Without this check a painter that drew nothing would pass the spill test below. The
        // canvas leaves 10 px around r, so an overshoot has room to show.
        EXPECT_GT (countDrawn (image, r), 0);
        // Strokes on the card's edge may reach into the pixel around it, no further.
        EXPECT_EQ (countDrawn (image, r.expanded (1), false), 0);

        for (const R degenerate : { R (10, 10, 0, 60), R (10, 10, 120, 0), R (10, 10, -5, -5) })
        {
            const auto none = workspacepaint::paint (140, 80, [&] (juce::Graphics& g) { p.paint (g, degenerate); });
            // The others place their fixed-size parts by the rule even then; they only must not fail.
            if (p.skips)
                EXPECT_EQ (countDrawn (none, none.getBounds()), 0) << degenerate.toString();
        }
    }
}

TEST (PaintingKit, SelectionMarkIsBlueWhateverTheColourPassed)
{
    const auto image = workspacepaint::paint (110, 90, [] (juce::Graphics& g) { paintSelectedCardMark (g, { 0, 0, 100, 80 }, juce::Colours::red); });
    const auto badge = image.getPixelAt (83, 7); // inside the 14 x 14 badge at the top right
    // The margin of 60 rules out grey and white as well as the red passed in, because their blue
    // does not exceed their red.
    EXPECT_GT ((int) badge.getBlue(), (int) badge.getRed() + 60);
    EXPECT_GT (badge.getAlpha(), 240);
}

TEST (PaintingKit, AccentLookups)
{
    // Two cores per colour family, then the seven faceless cores.
    const juce::uint32 expected[numChorusCores] = { 0xff6bdc78, 0xff6bdc78, 0xff65b5ff, 0xff65b5ff, 0xffff7067, 0xffff7067,
                                                    0xffc7cbd2, 0xffc7cbd2, 0xffaaaaaa, 0xffaaaaaa, 0xffb8bbc2, 0xffb8bbc2,
                                                    0xffb8bbc2, 0xffb8bbc2, 0xffb8bbc2, 0xffb8bbc2, 0xffb8bbc2 };
    // The table is sized by numChorusCores and ordered by id. A core added without a value here is
    // compared with 0 and fails, unless its accent is transparent black.
    for (int id = 0; id < numChorusCores; ++id)
        EXPECT_EQ (colourFamilyAccent (getChorusCoreInfo (id)).getARGB(), expected[id]) << getChorusCoreInfo (id).profileName;

    // Kinds 5 and -1 lie just outside the known range 0 to 4 and must return the fallback, which
    // equals none of the five stage colours and so cannot be mistaken for one.
    const std::pair<int, juce::uint32> stages[] = { { 0, 0xff7fb8ff }, { 1, 0xff80ef80 }, { 2, 0xffff8d8b },
                                                    { 3, 0xffd7bd74 }, { 4, 0xffd4d4d4 }, { 5, 0xff123456 }, { -1, 0xff123456 } };
    for (const auto& [kind, colour] : stages)
        EXPECT_EQ (stageKindAccent (kind, juce::Colour (0xff123456)).getARGB(), colour) << kind;
}
