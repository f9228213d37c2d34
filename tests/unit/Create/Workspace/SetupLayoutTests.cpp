/*
 * Pins the rectangles that the setup layouts compute, with plain numbers and no component or
 * image. The frame comes first, then what goes into it, from the step strip to the import card;
 * the review page follows, with the order and wording of its rows. Many sizes sit at the limits
 * where a layout switches, and others are too small for it, where widths and heights must end at 0
 * and not below.
 */
#include "Create/Workspace/SetupLayout.h"
#include "Create/Workspace/SetupReview.h"

#include <gtest/gtest.h>

using namespace marivolute::create;
using R = juce::Rectangle<int>;

TEST (SetupLayout, FrameIsCentredAtMost1080WideWithTheStripFirstAndTheIdentityRowUnderItOnVisualsAndDetails)
{
    struct Case { const char* name; int w, h, step; R area, identity, strip, page, controls; };
    // Margins are 12 px at the sides and 10 above and below. For 1200 x 700 the width stops at
    // 1080, so x is (1200 - 1080) / 2 = 60 and the height 680. The strip takes 46 and a gap 10, so
    // the page starts at 66 with 624 left; its controls start 54 lower. On visuals the name row
    // sits at 10 + 46 + 8 = 64 and pushes the page to 120.
    const Case cases[] = {
        { "wide, setup", 1200, 700, 0, { 60, 10, 1080, 680 }, {}, { 60, 10, 1080, 46 }, { 60, 66, 1080, 624 }, { 60, 120, 1080, 570 } },
        // The strip (Back, Next) stays where it is on every step; the name row goes under it.
        { "wide, visuals", 1200, 700, 1, { 60, 10, 1080, 680 }, { 60, 64, 1080, 46 }, { 60, 10, 1080, 46 }, { 60, 120, 1080, 570 }, { 60, 174, 1080, 516 } },
        { "details has the row", 700, 400, 2, { 12, 10, 676, 380 }, { 12, 64, 676, 46 }, { 12, 10, 676, 46 }, { 12, 120, 676, 270 }, { 12, 174, 676, 216 } },
        { "review has none", 700, 400, 3, { 12, 10, 676, 380 }, {}, { 12, 10, 676, 46 }, { 12, 66, 676, 324 }, { 12, 120, 676, 270 } },
        { "1104: exactly 1080", 1104, 400, 0, { 12, 10, 1080, 380 }, {}, { 12, 10, 1080, 46 }, { 12, 66, 1080, 324 }, { 12, 120, 1080, 270 } },
        { "1106: centred by 1", 1106, 400, 0, { 13, 10, 1080, 380 }, {}, { 13, 10, 1080, 46 }, { 13, 66, 1080, 324 }, { 13, 120, 1080, 270 } },
        // Under 46 px of height the strip takes it all and the page is empty.
        { "strip takes everything", 400, 60, 0, { 12, 10, 376, 40 }, {}, { 12, 10, 376, 40 }, { 12, 50, 376, 0 }, { 12, 50, 376, 0 } },
        { "nothing at all", 10, 10, 1, { 12, 10, 0, 0 }, { 12, 10, 0, 0 }, { 12, 10, 0, 0 }, { 12, 10, 0, 0 }, { 12, 10, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto f = computeSetupFrame ({ 0, 0, c.w, c.h }, c.step);
        EXPECT_EQ (f.area, c.area);
        EXPECT_EQ (f.identityRow, c.identity);
        EXPECT_EQ (f.strip, c.strip);
        EXPECT_EQ (f.page, c.page);
        EXPECT_EQ (f.controls, c.controls);
    }
}

TEST (SetupLayout, UndoAndRedoSitAtTheRightOfThePagesHeadingRowWhereTheTitleKeepsRoom)
{
    // The pair is placed from the right edge, 688: [1] at 688 - 46 = 642, then a 4 px gap, then
    // [0] at 592.
    const auto wide = undoRedoBounds ({ 12, 120, 676, 270 });
    EXPECT_EQ (wide[1], R (12 + 676 - 46, 120, 46, 22));
    EXPECT_EQ (wide[0], R (12 + 676 - 46 - 4 - 46, 120, 46, 22));
    // Less width first shrinks the buttons to 40 px; at 150 wide, or in a row only 10 px high,
    // they go away altogether.
    const auto narrow = undoRedoBounds ({ 0, 0, 250, 100 });
    EXPECT_EQ (narrow[0].getWidth(), 40);
    EXPECT_TRUE (undoRedoBounds ({ 0, 0, 150, 100 })[0].isEmpty()) << "no room beside a title: none";
    EXPECT_TRUE (undoRedoBounds ({ 0, 0, 400, 10 })[1].isEmpty());
}

TEST (SetupLayout, IdentityRowPutsTheNameEditorAfterThumbnailAndCaption)
{
    // 48 px of thumbnail, 4 of gap and 58 of caption put the editor at x = 122; 4 px stay free at
    // the right, so it ends at 684. Editor and caption are both centred on y = 28.
    EXPECT_EQ (identityNameEditorBounds ({ 12, 10, 676, 46 }), R (12 + 48 + 4 + 58, 16, 676 - 48 - 8 - 58, 24));
    EXPECT_EQ (identityCaptionBounds ({ 12, 10, 676, 46 }), R (64, 15, 64, 26));
    // A row narrower than the thumbnail cell leaves the editor nothing.
    EXPECT_EQ (identityNameEditorBounds ({ 0, 0, 40, 46 }).getWidth(), 0);
    EXPECT_EQ (identityNameEditorBounds ({ 0, 0, 300, 4 }).getHeight(), 0);
}

TEST (SetupLayout, StepStripSwitchesButtonsAndGapsAt360AndCentresTheCappedChips)
{
    struct Case { const char* name; int stripWidth; bool next; R back; std::array<R, 4> chips; R nextButton; };
    // The strip loses 6 px on each side, so 371 gives an inner 359. Two buttons take 72, two
    // navigation gaps 12 and three chip gaps 15; the other 260 make four chips of 65. At 360 the
    // fixed parts take 138, and 222 / 4 gives 55 with 2 left, which moves the row 1 px to the
    // right.
    const Case cases[] = {
        // Inner 359: 36 px buttons, 5 px chip gaps, 6 px navigation gaps, four equal chips filling the row.
        { "inner 359", 371, true, { 6, 5, 36, 36 }, { R { 48, 5, 65, 36 }, { 118, 5, 65, 36 }, { 188, 5, 65, 36 }, { 258, 5, 65, 36 } }, { 329, 5, 36, 36 } },
        // Inner 360: 44 px buttons and 10 px gaps; the 2 px left over centre the row.
        { "inner 360", 372, true, { 7, 5, 44, 36 }, { R { 61, 5, 55, 36 }, { 126, 5, 55, 36 }, { 191, 5, 55, 36 }, { 256, 5, 55, 36 } }, { 321, 5, 44, 36 } },
        // Chips stop at 112 px and the row sits in the middle.
        { "inner 1000", 1012, true, { 213, 5, 44, 36 }, { R { 267, 5, 112, 36 }, { 389, 5, 112, 36 }, { 511, 5, 112, 36 }, { 633, 5, 112, 36 } }, { 755, 5, 44, 36 } },
        // Under 280: 3 px chip gaps, 4 px navigation gaps; the last chip takes the remainder.
        { "inner 200", 212, true, { 6, 5, 36, 36 }, { R { 46, 5, 27, 36 }, { 76, 5, 27, 36 }, { 106, 5, 27, 36 }, { 136, 5, 30, 36 } }, { 170, 5, 36, 36 } },
        { "review: no next", 372, false, { 7, 5, 44, 36 }, { R { 61, 5, 55, 36 }, { 126, 5, 55, 36 }, { 191, 5, 55, 36 }, { 256, 5, 55, 36 } }, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto l = layoutStepStrip ({ 0, 0, c.stripWidth, 46 }, c.next);
        EXPECT_EQ (l.back, c.back);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ (l.chips[i], c.chips[i]) << "chip " << i;
        // Empty on review, yet Back and the chips have the same bounds as with Next, so they don't
        // jump on the last step.
        EXPECT_EQ (l.next, c.nextButton);
    }

    // A strip too small for Back alone gives Back what there is, the rest nothing.
    const auto tiny = layoutStepStrip ({ 0, 0, 20, 8 }, true);
    EXPECT_EQ (tiny.back, R (6, 5, 8, 0));
    for (const auto& chip : tiny.chips)
        EXPECT_EQ (chip.getWidth(), 0);
    EXPECT_EQ (tiny.next.getWidth(), 0);
}

TEST (SetupLayout, CoreCountCardsStartAtTheTopStackUnder220By120AndPickTheirHeightByWidth)
{
    struct Case { const char* name; R area; R first, second; };
    // Cards are 8 px apart. Side by side at 1039 wide, (1039 - 8) / 2 is 515 and the odd pixel
    // goes to the second card, which starts at 10 + 515 + 8 = 533. Stacked in 100 px, the first
    // card keeps its 88 and the second gets the 4 px left from y = 96.
    const Case cases[] = {
        { "219 wide stacks, 142 high", { 0, 0, 219, 300 }, { 0, 0, 219, 142 }, { 0, 150, 219, 142 } },
        { "short stack: at least 88, second clipped", { 0, 0, 219, 100 }, { 0, 0, 219, 88 }, { 0, 96, 219, 4 } },
        { "119 high stacks", { 0, 0, 220, 119 }, { 0, 0, 220, 88 }, { 0, 96, 220, 23 } },
        { "narrow side by side: 172", { 0, 0, 300, 300 }, { 0, 0, 146, 172 }, { 154, 0, 146, 172 } },
        { "400 wide: 290", { 0, 0, 400, 400 }, { 0, 0, 196, 290 }, { 204, 0, 196, 290 } },
        { "1039 wide: 290", { 10, 20, 1039, 400 }, { 10, 20, 515, 290 }, { 533, 20, 516, 290 } },
        { "1040 wide: the lower 220", { 0, 0, 1040, 400 }, { 0, 0, 516, 220 }, { 524, 0, 516, 220 } },
        { "a card never taller than the area", { 0, 0, 500, 150 }, { 0, 0, 246, 150 }, { 254, 0, 246, 150 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto cards = splitCoreCountCards (c.area);
        EXPECT_EQ (cards[0], c.first);
        EXPECT_EQ (cards[1], c.second);
    }
}

TEST (SetupLayout, AssetGroupGridCentresShortRows)
{
    // Five groups (a one-core draft): 3 + 2, the second row centred.
    const auto five = layoutAssetGroupGrid ({ 0, 0, 600, 300 }, 5);
    // Gaps are 6 px: (600 - 12) / 3 = 196 wide and (300 - 6) / 2 = 147 high. Two cells take 398,
    // so the second row starts at (600 - 398) / 2 = 101.
    const std::vector<R> expectFive { { 0, 0, 196, 147 }, { 202, 0, 196, 147 }, { 404, 0, 196, 147 },
                                      { 101, 153, 196, 147 }, { 303, 153, 196, 147 } };
    EXPECT_EQ (five, expectFive);

    // Under 150 px of height two columns, while a row stays at least 24 px.
    const auto twoColumns = layoutAssetGroupGrid ({ 0, 0, 300, 100 }, 6);
    ASSERT_EQ (twoColumns.size(), 6u);
    EXPECT_EQ (twoColumns[0], R (0, 0, 147, 29));
    EXPECT_EQ (twoColumns[1], R (153, 0, 147, 29));
    EXPECT_EQ (twoColumns[5], R (153, 70, 147, 29));

    const auto threeColumns = layoutAssetGroupGrid ({ 0, 0, 300, 60 }, 6);
    // Two columns would need three rows of (60 - 12) / 3 = 16 px, under the 24 px minimum, so the
    // grid goes back to three columns and two rows of 27.
    EXPECT_EQ (threeColumns[2], R (204, 0, 96, 27));
    EXPECT_EQ (threeColumns[3], R (0, 33, 96, 27));

    // Tall areas keep square-ish cells; the block starts at the top.
    const auto tall = layoutAssetGroupGrid ({ 0, 0, 150, 300 }, 6);
    // (150 - 12) / 3 = 46 wide; two rows could be 147 high but stop at the width.
    EXPECT_EQ (tall[0], R (0, 0, 46, 46)) << "cell height capped by the cell width, block at the top";

    EXPECT_TRUE (layoutAssetGroupGrid ({ 0, 0, 300, 300 }, 0).empty());
}

TEST (SetupLayout, DetailsEditorsCompactBelow188)
{
    // 187 and 188 sit on either side of the switch; the compact form starts its fields at x = 72
    // and not 98.
    const auto compact = layoutDetailsEditors ({ 0, 0, 500, 187 });
    EXPECT_TRUE (compact.compact);
    EXPECT_EQ (compact.description, R (72, 13, 420, 79));
    EXPECT_EQ (compact.tags, R (72, 101, 420, 80));

    const auto roomy = layoutDetailsEditors ({ 0, 0, 500, 188 });
    EXPECT_FALSE (roomy.compact);
    EXPECT_EQ (roomy.description, R (98, 35, 390, 76));
    EXPECT_EQ (roomy.tags, R (98, 141, 390, 30));

    // A much taller page keeps the field block at 260.
    EXPECT_EQ (layoutDetailsEditors ({ 0, 0, 500, 900 }).tags.getBottom(),
               layoutDetailsEditors ({ 0, 0, 500, 364 }).tags.getBottom());

    const auto none = layoutDetailsEditors ({ 0, 0, 5, 3 });
    EXPECT_GE (none.description.getWidth(), 0);
    EXPECT_GE (none.tags.getHeight(), 0);
}

TEST (SetupLayout, CanvasGridAndCustomRow)
{
    const auto plain = layoutCanvasSizePage ({ 0, 0, 600, 400 }, false);
    EXPECT_EQ (plain.profiles[0], R (0, 0, 196, 157));
    EXPECT_EQ (plain.profiles[4], R (201, 162, 196, 157));
    EXPECT_EQ (plain.customRow, R (9, 332, 582, 30));
    EXPECT_TRUE (plain.applyButton.isEmpty() && plain.widthEditor.isEmpty() && plain.heightEditor.isEmpty());

    // Custom on a wide area: an 82 px caption column, then width, height and Apply from the right.
    const auto wide = layoutCanvasSizePage ({ 0, 0, 600, 400 }, true);
    // Counted from the row's right edge at 591: Apply takes 58, then 6 px gaps separate the two 54
    // px editors.
    EXPECT_EQ (wide.applyButton, R (533, 332, 58, 30));
    EXPECT_EQ (wide.heightEditor, R (473, 332, 54, 30));
    EXPECT_EQ (wide.widthEditor, R (413, 332, 54, 30));

    // Narrow areas put the caption on a 24 px line above.
    const auto narrow = layoutCanvasSizePage ({ 0, 0, 280, 400 }, true);
    // 54 is 24 for the caption line plus 30 for the fields, which therefore start at y = 332 + 24
    // = 356.
    EXPECT_EQ (narrow.customRow, R (9, 332, 262, 54));
    EXPECT_EQ (narrow.applyButton, R (213, 356, 58, 30));
    EXPECT_EQ (narrow.widthEditor, R (93, 356, 54, 30));

    // The grid keeps 190 px even on a short page, which leaves no custom row.
    const auto shortPage = layoutCanvasSizePage ({ 0, 0, 600, 150 }, true);
    EXPECT_EQ (shortPage.profiles[3].getY(), 77);
    EXPECT_EQ (shortPage.customRow.getHeight(), 0);
    EXPECT_EQ (shortPage.applyButton.getWidth(), 58);
}

TEST (SetupLayout, PanelImportCardHeightByWidth)
{
    struct Case { R page; R card; };
    // The card sits 1 px inside the page, so 399 gives 397. A low page limits the height: of 100
    // px, 98 are left. At 1 x 1 the size ends at 0, not -1.
    const Case cases[] = {
        { { 0, 0, 399, 300 }, { 1, 1, 397, 166 } },
        { { 0, 0, 620, 300 }, { 1, 1, 618, 218 } },
        { { 0, 0, 500, 150 }, { 1, 1, 498, 128 } },
        { { 0, 0, 500, 100 }, { 1, 1, 498, 98 } },
        { { 0, 0, 1, 1 }, { 1, 1, 0, 0 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (panelImportCardBounds (c.page), c.card) << c.page.toString();
}

//==============================================================================
namespace
{
// Builds title and detail from the key, so the wording tests can tell an item's own text from one
// that replaces it.
ReviewItem item (const char* key, ReviewStatus status)
{
    return { key, juce::String (key) + " title", juce::String (key) + " detail", status };
}
} // namespace

TEST (SetupReview, LayoutGivesTheArtworkCardFrom640)
{
    // Not const, because computeReviewLayout takes the area by reference and uses it up.
    auto wideArea = R (0, 0, 800, 500);
    const auto wide = computeReviewLayout (wideArea);
    EXPECT_TRUE (wide.wide);
    // The footer takes 52 px and a gap 16, which leaves 500 - 68 = 432 for the rows. Save is 164
    // wide at the right, 6 px inside the footer. Artwork of 336 and a gap of 26 put the rows at x
    // = 362.
    EXPECT_EQ (wide.footer, R (0, 448, 636, 52));
    EXPECT_EQ (wide.saveButton, R (636, 454, 164, 40));
    EXPECT_EQ (wide.art, R (0, 0, 336, 432));
    EXPECT_EQ (wide.rows, R (362, 0, 438, 432));
    EXPECT_TRUE (wideArea.isEmpty()) << "the layout takes the whole area";

    auto narrowArea = R (0, 0, 639, 300);
    const auto narrow = computeReviewLayout (narrowArea);
    EXPECT_FALSE (narrow.wide);
    EXPECT_TRUE (narrow.art.isEmpty());
    EXPECT_EQ (narrow.rows, R (0, 0, 639, 232));
    EXPECT_EQ (narrow.saveButton, R (475, 254, 164, 40));

    auto tinyArea = R (0, 0, 100, 20);
    const auto tiny = computeReviewLayout (tinyArea);
    EXPECT_EQ (tiny.footer, R (0, 0, 50, 20));
    // With 100 px of width Save gets half and not its 164; 6 px off the top and bottom of 20 leave
    // it 8.
    EXPECT_EQ (tiny.saveButton, R (50, 6, 50, 8));
    EXPECT_EQ (tiny.rows.getHeight(), 0);
}

TEST (SetupReview, RowsNeedingActionComeFirstAndAReadyNameLeavesTheWideList)
{
    ReviewSummary review;
    review.items = { item ("name", ReviewStatus::ready),      item ("canvas", ReviewStatus::polish),
                     item ("backpanels", ReviewStatus::blocker), item ("lanes", ReviewStatus::ready),
                     item ("readouts", ReviewStatus::polish),  item ("profile", ReviewStatus::blocker) };
    const auto keys = [] (const std::vector<const ReviewItem*>& items)
    {
        juce::StringArray k;
        for (const auto* i : items)
            k.add (i->key);
        return k.joinIntoString (",");
    };
    // Blockers come first, then polish, then ready; inside a group the original order stays, so
    // canvas is before readouts.
    EXPECT_EQ (keys (getOrderedReviewItems (review, false)), "backpanels,profile,canvas,readouts,name,lanes");
    EXPECT_EQ (keys (getOrderedReviewItems (review, true)), "backpanels,profile,canvas,readouts,lanes");

    review.items[0].status = ReviewStatus::blocker;
    EXPECT_EQ (keys (getOrderedReviewItems (review, true)), "name,backpanels,profile,canvas,readouts,lanes")
        << "a name that blocks stays in the wide list";
}

TEST (SetupReview, RowSlotsAndTheirWording)
{
    const auto rows = layoutReviewRows ({ 0, 0, 400, 232 }, 6);
    ASSERT_EQ (rows.size(), 6u);
    // A heading takes 32 px and (232 - 32) / 6 gives 33 per row, so the last starts at 32 + 5 x 33
    // = 197.
    EXPECT_EQ (rows[0], R (0, 32, 400, 33));
    EXPECT_EQ (rows[5], R (0, 197, 400, 33));
    // Rows stay at least 30 px; those past the bottom get what is left.
    const auto crowded = layoutReviewRows ({ 0, 0, 400, 100 }, 6);
    EXPECT_EQ (crowded[1], R (0, 62, 400, 30));
    EXPECT_EQ (crowded[2], R (0, 92, 400, 8));
    EXPECT_EQ (crowded[3].getHeight(), 0);
    EXPECT_EQ (reviewFixButtonBounds ({ 0, 32, 400, 33 }), R (350, 34, 48, 28));

    auto panel = [] (PanelShown shown)
    {
        auto row = item ("backpanels", ReviewStatus::polish);
        row.panel = shown;
        return row;
    };
    struct Case { ReviewItem row; const char* title; const char* detail; };
    // A ready row has no suffix, polish adds Optional and a blocker Required. backpanels, canvas
    // and profile have titles of their own, while readouts and name keep the item's. The detail is
    // replaced for a supplied panel, a ready profile and polish readouts.
    const Case cases[] = {
        { panel (PanelShown::supplied), "Panel artwork / Optional", "Supplied artwork selected. You can add your own later." },
        { panel (PanelShown::drawn), "Panel artwork / Optional", "backpanels detail" },
        { panel (PanelShown::fitted), "Panel artwork / Optional", "backpanels detail" },
        { item ("backpanels", ReviewStatus::blocker), "Panel artwork / Required", "backpanels detail" },
        { item ("canvas", ReviewStatus::ready), "Panel size", "canvas detail" },
        { item ("profile", ReviewStatus::ready), "Description and tags", "Description, tags and thumbnail added." },
        { item ("profile", ReviewStatus::polish), "Description and tags / Optional", "profile detail" },
        { item ("readouts", ReviewStatus::polish), "readouts title / Optional", "Number style is ready." },
        { item ("readouts", ReviewStatus::blocker), "readouts title / Required", "readouts detail" },
        { item ("name", ReviewStatus::blocker), "name title / Required", "name detail" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        EXPECT_EQ (reviewRowTitle (c.row), c.title);
        EXPECT_EQ (reviewRowDetail (c.row), c.detail);
    }
}

TEST (SetupReview, DefaultNameInAnyCase)
{
    // Spaces at the ends and letter case are ignored, and an empty name counts as the default.
    for (const char* name : { "", "   ", "Untitled Engine", "untitled engine", " UNTITLED ENGINE ", "uNtItLeD eNgInE" })
        EXPECT_TRUE (isDefaultEngineName (name)) << '"' << name << '"';
    // The whole name has to match, and a double space inside it is not reduced to one.
    for (const char* name : { "Untitled Engines", "Untitled", "My Engine", "Untitled  Engine" })
        EXPECT_FALSE (isDefaultEngineName (name)) << '"' << name << '"';
}
