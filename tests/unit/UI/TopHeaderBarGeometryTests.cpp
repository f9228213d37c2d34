/*
 * Checks the header's layout functions as plain arithmetic: each test passes widths and state
 * flags and reads back rectangles and flags, with no component or window created. The faceplate
 * tests sweep whole ranges of widths and check limits such as floors, order and overlap, while
 * fixed cases pin the exact widths at which a control appears or goes. The create-section tests
 * fill one input struct, derive flags from it, then the tab strip from input and flags; the full
 * layout returns both along with the tab rectangles. The section starts where the faceplate ends,
 * so its x positions are offset by the faceplate width.
 */
#include "UI/TopHeaderBarGeometry.h"

#include <gtest/gtest.h>
#include <vector>

using namespace marivolute::ui;

TEST (HeaderFaceplateLayout, FullWidthShrinksPresetBoxThenTrimToMakeRoomForTheWordmark)
{
    // The expected numbers form one row. From the left, 78 + 32 + 4 = 114 for save, 114 + 32 + 4 =
    // 150 for the box, which ends at 228. From the right, the trim ends 14 short of 638, and the
    // selector ends at 500, 8 before the trim. The wordmark takes what is left between them less
    // 16 on both sides: 244 to 372.
    const auto l = layoutHeaderFaceplate (638, 56, true);
    EXPECT_EQ (l.deleteButton, juce::Rectangle<int> (78, 12, 32, 32));
    EXPECT_EQ (l.saveButton, juce::Rectangle<int> (114, 12, 32, 32));
    EXPECT_EQ (l.presetBox, juce::Rectangle<int> (150, 12, 78, 32));
    EXPECT_EQ (l.trim, juce::Rectangle<int> (508, 11, 116, 35));
    EXPECT_EQ (l.selector, juce::Rectangle<int> (388, 12, 112, 32));
    EXPECT_EQ (l.wordmark, juce::Rectangle<int> (244, 0, 128, 56));
}

namespace
{
/** The shown controls of the faceplate section, left to right. */
std::vector<juce::Rectangle<int>> shownControls (const HeaderFaceplateLayout& l)
{
    // The order of the pushes is the order on screen. The neighbour check in the sweep below
    // relies on it, so a new control has to be inserted at its visual place.
    std::vector<juce::Rectangle<int>> r;
    if (l.presetButtonsShown)
    {
        r.push_back (l.deleteButton);
        r.push_back (l.saveButton);
    }
    // The box goes in without a look at presetBoxShown, which suits a faceplate that is not
    // covered; the covered variant can hide the box.
    r.push_back (l.presetBox);
    if (l.wordmarkShown)
        r.push_back (l.wordmark);
    if (l.selectorShown)
        r.push_back (l.selector);
    if (l.trimShown)
        r.push_back (l.trim);
    return r;
}

// The same x at which the preset box starts in the 638 case above, so delete and save lie left of
// this edge and the box just clears it.
constexpr int openDrawerRight = 150; // the open tool drawer's panel ends here
} // namespace

// 316 is the narrowest width that still has delete and save in the row; the widths from 182 to 315
// have their own test further down, with lower floors.
TEST (HeaderFaceplateLayout, EveryEditorWidthKeepsTheEngineSelectorAndThePresetButtonsClearOfTheDrawer)
{
    // 319 is the default faceplate at scale 0.5; 957 at 1.5.
    for (int F = 316; F <= 1400; ++F)
    {
        const auto l = layoutHeaderFaceplate (F, 56, true);
        // These two are assertions that end the test, because the checks after them measure
        // controls that must exist. The width is streamed so that a failure names the point of the
        // sweep.
        ASSERT_TRUE (l.selectorShown) << F;
        ASSERT_TRUE (l.presetButtonsShown) << F;
        EXPECT_FALSE (l.savePresetInMenu) << F;
        EXPECT_GE (l.selector.getWidth(), 72) << F;
        EXPECT_GE (l.presetBox.getWidth(), 78) << F;
        EXPECT_GE (l.presetBox.getX(), openDrawerRight) << F << ": the open drawer would cover the preset box";
        EXPECT_LE (l.deleteButton.getRight(), l.saveButton.getX()) << F;

        const auto controls = shownControls (l);
        for (size_t i = 0; i < controls.size(); ++i)
        {
            EXPECT_GE (controls[i].getX(), 0) << F;
            EXPECT_LE (controls[i].getRight(), F) << F;
            // A rectangle's right edge is exclusive, so equal values mean that two controls touch
            // without sharing a pixel. Comparing neighbours is enough, as the list runs left to
            // right.
            if (i > 0)
                EXPECT_LE (controls[i - 1].getRight(), controls[i].getX()) << F << " control " << i;
        }
    }
}

TEST (HeaderFaceplateLayout, TheTrimAndTheWordmarkGiveWayFirst)
{
    // 415 and 416 pin the exact width at which the trim appears. The wordmark needs more room: it
    // is still absent at 479 and present at 560.
    const struct { int F; bool trim, wordmark; } cases[] = {
        { 319, false, false }, { 415, false, false }, { 416, true, false },
        { 479, true, false },  { 560, true, true },   { 638, true, true },
    };
    for (const auto& c : cases)
    {
        const auto l = layoutHeaderFaceplate (c.F, 56, true);
        EXPECT_EQ (l.trimShown, c.trim) << c.F;
        // A hidden trim must also have an empty rectangle, so code that reads the rectangle
        // without the flag gets no area.
        EXPECT_EQ (l.trim.isEmpty(), ! c.trim) << c.F;
        EXPECT_EQ (l.wordmarkShown, c.wordmark) << c.F;
    }

    // At the smallest default size the selector sits at the right edge, and
    // at 0.75 the trim keeps its meter beside it.
    EXPECT_EQ (layoutHeaderFaceplate (319, 56, true).selector, juce::Rectangle<int> (236, 12, 72, 32));
    // 465 is 479 - 14, the same right margin as at 638, where the trim ends at 624. Without a
    // trim, at 319, the selector ends at 236 + 72 = 308 instead, 11 from the edge.
    EXPECT_EQ (layoutHeaderFaceplate (479, 56, true).trim.getRight(), 465);
}

// One pixel below the sweep above the row changes its form: the buttons leave, the menu flag goes
// up, and the floors of box and selector drop from 78 and 72 to 40 each.
TEST (HeaderFaceplateLayout, NarrowerSectionsMoveSaveAndDeleteIntoThePresetMenuAndKeepTheSelector)
{
    // A custom engine's narrow canvas at a small scale gives such widths.
    for (int F = 182; F < 316; ++F)
    {
        const auto l = layoutHeaderFaceplate (F, 56, true);
        EXPECT_FALSE (l.presetButtonsShown) << F;
        EXPECT_TRUE (l.savePresetInMenu) << F;
        EXPECT_TRUE (l.deleteButton.isEmpty()) << F;
        ASSERT_TRUE (l.selectorShown) << F;
        EXPECT_GE (l.selector.getWidth(), 40) << F;
        EXPECT_GE (l.presetBox.getWidth(), 40) << F;
        EXPECT_LE (l.presetBox.getRight(), l.selector.getX()) << F;
        EXPECT_LE (l.selector.getRight(), F) << F;
    }

    // Without a selector the box has the row to itself.
    const auto alone = layoutHeaderFaceplate (250, 56, false);
    // With no selector requested the flag stays down even though 250 is a width at which one would
    // fit.
    EXPECT_FALSE (alone.selectorShown);
    EXPECT_LE (alone.presetBox.getRight(), 250);
}

TEST (HeaderFaceplateLayout, NarrowSectionsKeepEveryWidthAtItsFloorAndNeverNegative)
{
    // Starts at 0 to cover a header that has not been given a size yet. The step of 7 samples the
    // range, so exact switching widths belong in the case tables.
    for (int F = 0; F <= 1200; F += 7)
    {
        const auto l = layoutHeaderFaceplate (F, 56, true);
        EXPECT_GE (l.presetBox.getWidth(), 0) << F;
        // The floor of 84 holds for a visible trim; a hidden one is empty and would fail it.
        if (l.trimShown)
        {
            EXPECT_GE (l.trim.getWidth(), 84) << F;
        }
        EXPECT_GE (l.selector.getWidth(), 0) << F;
        EXPECT_GE (l.wordmark.getWidth(), 0) << F;
        if (l.trimShown && l.selectorShown)
        {
            EXPECT_LE (l.selector.getRight(), l.trim.getX()) << F;
        }
    }
}

// The fourth argument marks the faceplate as covered. Box and selector then act as a pair: both
// are shown with their full floors of 78 and 72, or both are empty. They do not shrink to 40 as
// they do in the uncovered narrow row.
TEST (HeaderFaceplateLayout, OverACoveredFaceplateTheBoxAndSelectorKeepTheirFloorsOrStepAside)
{
    // Over the dock in overlay mode the section can be as narrow as the
    // tool drawer: a box narrower than its floor would read "...".
    for (int F = 150; F <= 700; ++F)
    {
        const auto l = layoutHeaderFaceplate (F, 56, true, true);
        EXPECT_EQ (l.presetBoxShown, l.selectorShown) << F;
        if (l.presetBoxShown)
        {
            EXPECT_GE (l.presetBox.getWidth(), 78) << F;
            EXPECT_GE (l.selector.getWidth(), 72) << F;
            EXPECT_LE (l.selector.getRight(), F) << F;
        }
        else
        {
            EXPECT_TRUE (l.presetBox.isEmpty() && l.selector.isEmpty()) << F;
        }
    }
    // The sweep would also pass if the pair were hidden at every width, or shown at every width
    // with its floors kept. These two widths prove that both outcomes occur.
    EXPECT_FALSE (layoutHeaderFaceplate (160, 56, true, true).presetBoxShown);
    EXPECT_TRUE (layoutHeaderFaceplate (280, 56, true, true).presetBoxShown);
}

TEST (HeaderFaceplateLayout, FaceplateWidthFollowsTheMode)
{
    // With the section closed the faceplate takes the full 1098. Open, it takes the requested 638,
    // but a request of 0 means no request and gives the full width again. A request of 900 in a
    // header of 500 is cut to 500, and a header of width 0 still yields 1. Detached, there is no
    // faceplate, so the result is 0.
    const struct { int width; bool open, detached; int requested, expected; } cases[] = {
        { 1098, false, false, 638, 1098 }, { 1098, true, false, 638, 638 }, { 1098, true, false, 0, 1098 },
        { 500, true, false, 900, 500 },    { 0, true, false, 10, 1 },       { 460, true, true, 0, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (headerFaceplateWidth (c.width, c.open, c.detached, c.requested), c.expected) << c.width << " " << c.requested;
}

namespace
{
// Builds a header whose create section is exactly createWidth wide, beginning at x = 638. The
// slide position and the open flag are separate arguments because tabs become visible by the first
// and take clicks by both. Fields not set here keep the struct's defaults.
HeaderCreateInput createInput (int createWidth, bool draft = false, bool unsaved = false, float anim = 0.0f,
                               bool toolsOpen = false)
{
    HeaderCreateInput in;
    in.faceplateWidth = 638;
    in.width = 638 + createWidth;
    in.createOpen = true;
    in.draftOpen = draft;
    in.draftUnsaved = unsaved;
    in.toolsAnim = anim;
    in.toolsOpen = toolsOpen;
    return in;
}
} // namespace

// Pairs of neighbouring widths pin the thresholds: tabs from 121, save from 158, library from 196.
// Width alone is not enough. At 158 save also needs an unsaved draft, and at 460 with a draft open
// the library tabs stay away although there is ample room. Sound room at 184 is checked with a
// draft.
TEST (HeaderCreateLayout, SectionWidthDecidesWhichControlsExist)
{
    struct Case
    {
        int cw;
        bool draft, unsaved;
        bool tabs, home, save, sound, library;
    };
    const Case cases[] = {
        { 120, false, false, false, false, false, false, false },
        { 121, false, false, true, false, false, false, false },
        { 130, false, false, true, true, false, false, false },
        { 157, true, true, true, true, false, false, false },
        { 158, true, true, true, true, true, false, false },
        { 158, true, false, true, true, false, false, false },
        { 184, true, false, true, true, false, true, false },
        { 195, false, false, true, true, false, false, false },
        { 196, false, false, true, true, false, false, true },
        { 460, true, true, true, true, true, true, false },
    };
    for (const auto& c : cases)
    {
        const auto f = headerCreateFlags (createInput (c.cw, c.draft, c.unsaved));
        EXPECT_EQ (f.tabsShown, c.tabs) << c.cw;
        EXPECT_EQ (f.homeRoom, c.home) << c.cw;
        EXPECT_EQ (f.saveShown, c.save) << c.cw;
        EXPECT_EQ (f.soundRoom, c.sound) << c.cw;
        EXPECT_EQ (f.libraryShown, c.library) << c.cw;
    }

    // A dock too small for the library's pages: no library tabs at any width.
    auto withoutLibrary = createInput (460);
    // 460 is wide enough for the library tabs, so their absence here comes from this flag alone.
    // The flags and the finished layout must agree on it, and the other tabs are not affected.
    withoutLibrary.libraryOffered = false;
    EXPECT_FALSE (headerCreateFlags (withoutLibrary).libraryShown);
    EXPECT_FALSE (layoutHeaderCreate (withoutLibrary).libraryTabsFit);
    EXPECT_TRUE (headerCreateFlags (withoutLibrary).tabsShown);

    auto closed = createInput (460);
    // A closed section must give empty rectangles however wide it is, or tabs would be placed in a
    // section that is not there.
    closed.createOpen = false;
    const auto l = layoutHeaderCreate (closed);
    EXPECT_FALSE (l.flags.tabsShown);
    EXPECT_TRUE (l.closeTab.isEmpty());
    EXPECT_TRUE (l.toolsToggle.isEmpty());
}

TEST (HeaderCreateLayout, SlotWidthIsCappedBelowSevenHundredAndFloored)
{
    // Strip figures depend on the flags, so the flags are computed first from the same input.
    // Mixing flags and input of different widths would give a strip that no header has.
    const auto f = headerCreateFlags (createInput (460));
    const auto st = headerStrip (createInput (460), f);
    // The slots get 38 at 460, 58 at 900, where the lower cap no longer applies, and 28 at 130,
    // the floor.
    EXPECT_EQ (st.slots, 4);
    EXPECT_FLOAT_EQ (st.slotW, 38.0f);

    const auto wide = headerStrip (createInput (900), headerCreateFlags (createInput (900)));
    EXPECT_FLOAT_EQ (wide.slotW, 58.0f);

    const auto narrow = headerStrip (createInput (130), headerCreateFlags (createInput (130)));
    EXPECT_FLOAT_EQ (narrow.slotW, 28.0f);
}

TEST (HeaderCreateLayout, ClosedStripShowsOnlyCloseAtTheRightEdgeAndOpenStripPutsToolTabsFirst)
{
    const auto closed = layoutHeaderCreate (createInput (460));
    for (size_t t = 0; t < closed.toolTabs.size(); ++t)
        EXPECT_TRUE (closed.toolTabs[t].isEmpty()) << t;
    // Close sits in slot 0 of the collapsed strip: (48 + 38 / 2 ... ) from the right edge.
    EXPECT_NEAR ((float) closed.closeTab.getCentreX(), closed.strip.stripX + closed.strip.slotCentre (0), 1.0f);
    // The tab is as wide as a slot at this section width, 38, while its height of 22 is a separate
    // figure.
    EXPECT_EQ (closed.closeTab.getWidth(), 38);
    EXPECT_EQ (closed.closeTab.getHeight(), 22);
    EXPECT_LE (closed.closeTab.getRight(), 638 + 460);
    EXPECT_TRUE (closed.libraryTabsFit);

    // Fully slid in and open. The strip's left edge moves left to make room for the tools in
    // front, which is why stripX must be smaller than in the closed layout and Close ends up last.
    const auto open = layoutHeaderCreate (createInput (460, false, false, 1.0f, true));
    EXPECT_TRUE (open.toolsInteractive);
    EXPECT_FALSE (open.toolTabs[HeaderCreateLayout::home].isEmpty());
    EXPECT_TRUE (open.toolTabs[HeaderCreateLayout::controls].isEmpty()) << "Look needs a draft";
    EXPECT_LT (open.toolTabs[HeaderCreateLayout::home].getX(), open.toolTabs[HeaderCreateLayout::guide].getX());
    EXPECT_LT (open.toolTabs[HeaderCreateLayout::guide].getX(), open.toolTabs[HeaderCreateLayout::options].getX());
    EXPECT_GT (open.closeTab.getX(), open.toolTabs[HeaderCreateLayout::options].getRight()) << "Close moves behind the tools";
    EXPECT_LT (open.strip.stripX, closed.strip.stripX);
}

// Runs 7 headers, 3 page states and 4 slide positions. The create section is 320, 360 and 460 wide
// beside the faceplate, and the whole header when the faceplate is 0.
TEST (HeaderCreateLayout, TheToolGroupEndsWholeInsideTheHeaderWhereverTheStripHasSlid)
{
    // The headers the editor makes at 0.75, 1.0 and 1.5: docked beside the
    // faceplate, and alone in the Engine Builder's window (as it opens, and
    // dragged to its widest).
    const struct { int width, faceplate; } headers[] = {
        { 798, 478 }, { 998, 638 }, { 1417, 957 }, { 478, 0 }, { 518, 0 }, { 698, 0 }, { 1398, 0 },
    };
    const struct { bool draft, unsaved; } pages[] = { { false, false }, { true, false }, { true, true } };
    for (const auto& h : headers)
        for (const auto& p : pages)
            for (const float anim : { 0.0f, 0.3f, 0.7f, 1.0f })
            {
                HeaderCreateInput in;
                in.width = h.width;
                in.faceplateWidth = h.faceplate;
                in.createOpen = true;
                in.draftOpen = p.draft;
                in.draftUnsaved = p.unsaved;
                in.toolsAnim = anim;
                // A strip that has begun to slide counts as open here. Closing strips, where the
                // slide is above 0 with the flag down, are covered by the threshold test below.
                in.toolsOpen = anim > 0.0f;
                const auto l = layoutHeaderCreate (in);
                const auto where = juce::String (h.width) + " wide, draft " + juce::String ((int) p.draft) + juce::String ((int) p.unsaved)
                                   + ", slid " + juce::String (anim);
                ASSERT_TRUE (l.flags.tabsShown) << where;

                // The frame is checked in mid-slide as well, before the skip below, because it
                // must stay on the header throughout. The extra 1 leaves room for the outline
                // drawn outside its edge.
                const auto frame = l.strip.groupFrame();
                EXPECT_GT (frame.getWidth(), 0.0f) << where;
                // Its rounded right end and outline stay on the header.
                EXPECT_LE (frame.getRight() + 1.0f, (float) h.width) << where;
                EXPECT_GE (frame.getX(), (float) h.faceplate) << where;

                // Mid-slide the tool tabs ride in from past the edge with
                // the strip; at rest each one is whole.
                if (anim > 0.0f && anim < 1.0f)
                    continue;
                // Close and the toggle are expected in all these headers. Save and the tool tabs
                // join by their flags, since a control that is not shown may have an empty
                // rectangle and would fail the checks.
                std::vector<juce::Rectangle<int>> controls { l.closeTab, l.toolsToggle };
                if (l.flags.saveShown)
                    controls.push_back (l.saveTab);
                for (size_t t = 0; t < l.toolTabs.size(); ++t)
                    if (l.toolShown[t])
                        controls.push_back (l.toolTabs[t]);
                for (const auto& c : controls)
                {
                    EXPECT_FALSE (c.isEmpty()) << where;
                    EXPECT_GE (c.getX(), h.faceplate) << where;
                    EXPECT_LE (c.getRight(), h.width) << where;
                }
                EXPECT_LE ((float) l.closeTab.getRight(), frame.getRight()) << where << ": Close inside the group's frame";
            }
}

TEST (HeaderCreateLayout, ToolTabsShowAboveAThresholdAndTakeClicksOnlyWhenNearlyOpen)
{
    // Visibility starts between 0.035 and 0.04, clicks between 0.92 and 0.93. The last row is a
    // strip on its way out: at 0.99 it is still drawn but no longer takes clicks, because open is
    // false.
    const struct { float anim; bool open; bool shown, interactive; } cases[] = {
        { 0.035f, true, false, false }, { 0.04f, true, true, false }, { 0.92f, true, true, false },
        { 0.93f, true, true, true },    { 0.99f, false, true, false },
    };
    for (const auto& c : cases)
    {
        const auto l = layoutHeaderCreate (createInput (460, false, false, c.anim, c.open));
        EXPECT_EQ (l.toolShown[HeaderCreateLayout::guide], c.shown) << c.anim;
        EXPECT_EQ (l.toolsInteractive, c.interactive) << c.anim;
    }
}

TEST (HeaderCreateLayout, LibraryTabsShareTheRoomInThirds)
{
    const auto l = layoutHeaderCreate (createInput (460));
    ASSERT_TRUE (l.libraryTabsFit);
    EXPECT_EQ (l.libraryTabs[0].getX(), 638 + 22);
    EXPECT_EQ (l.libraryTabs[0].getWidth(), l.libraryTabs[1].getWidth());
    EXPECT_EQ (l.libraryTabs[1].getX() - l.libraryTabs[0].getRight(), 12);
    // The three tabs share 178 pixels. Two gaps of 12 leave 154, which does not divide by three,
    // so the first two are compared for equal width and the third is pinned by its right edge.
    EXPECT_EQ (l.libraryTabs[2].getRight(), 638 + 22 + 178);
    for (const auto& r : l.libraryTabs)
        EXPECT_EQ (r.getHeight(), 32);
}

TEST (HeaderFaceplateLayout, TrimReadoutStaysInsideTheHeaderAtEveryWidth)
{
    // The controls keep their height as the header widens; the text scale
    // follows the width only as far as the readout still fits.
    EXPECT_FLOAT_EQ (headerFaceplateTextScale (638, 56), 1.0f);
    // Below the full width of 638 the scale is the mean of 1 and the width ratio, so text shrinks
    // half as fast as the header: 390 / 638 is about 0.61, giving about 0.81.
    EXPECT_FLOAT_EQ (headerFaceplateTextScale (390, 56), (1.0f + 390.0f / 638.0f) / 2.0f);
    for (int F = 319; F <= 1600; ++F)
    {
        const auto l = layoutHeaderFaceplate (F, 56, true);
        if (! l.trimShown)
            continue;
        const auto box = trimReadoutBounds (l.trim.toFloat(), headerFaceplateTextScale (F, 56));
        // With the trim at y = 11, as in the 638 case, the readout has to fit between 25 and the
        // header's bottom at 56, and still be at least 11 high to be legible.
        EXPECT_GE (box.getY(), l.trim.getY() + 14) << F << ": below the TRIM label and meter";
        EXPECT_LE (box.getBottom(), 56) << F;
        EXPECT_GE (box.getHeight(), 11) << F;
        EXPECT_EQ (box.getX(), l.trim.getX()) << F;
        EXPECT_EQ (box.getWidth(), l.trim.getWidth()) << F;
    }
}

TEST (HeaderFaceplateLayout, WordmarkShowsOnlyWhereItsRectangleCanHoldItReadably)
{
    EXPECT_FALSE (layoutHeaderFaceplate (389, 56, true).wordmarkShown);
    EXPECT_FALSE (layoutHeaderFaceplate (400, 56, true).wordmarkShown);
    EXPECT_TRUE (layoutHeaderFaceplate (520, 56, true).wordmarkShown);
    EXPECT_TRUE (layoutHeaderFaceplate (638, 56, true).wordmarkShown);
    for (int F = 0; F <= 1600; F += 3)
        for (bool selector : { false, true })
        {
            const auto l = layoutHeaderFaceplate (F, 56, selector);
            // Flag and width must agree in both directions. A hidden wordmark may keep a
            // rectangle, provided it is narrower than the minimum. Both selector states are swept
            // because the selector takes room from the wordmark.
            EXPECT_EQ (l.wordmarkShown, l.wordmark.getWidth() >= minWordmarkWidth) << F << " " << selector;
        }
}
