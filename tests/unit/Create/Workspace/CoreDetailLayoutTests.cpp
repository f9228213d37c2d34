#include "Create/Workspace/CoreDetailLayout.h"
#include "Create/Workspace/CreateEnginePanel.h"
#include "Create/Workspace/PaintingKit.h"
#include "Create/Model/LaneTestKit.h"

#include <gtest/gtest.h>

using namespace marivolute::create;
using R = juce::Rectangle<int>;

namespace
{
using lanetest::recipeOf;

/** The first catalogue module (not the macro LFO) with at least that many
    editable keys. */
juce::String moduleWithKeys (size_t atLeast)
{
    for (const auto& m : getSoundModuleCatalogue())
        if (m.id != macroLfoModuleId && getEditableTuningKeys (recipeOf (m.id), 0).size() >= atLeast)
            return m.id;
    return {};
}
} // namespace

TEST (CoreDetailLayout, RowsOfAMediumAndAWideDetail)
{
    // The header is 68 px at every width: its eyebrow and name above the
    // card's action row.
    const auto a = computeCoreDetailLayout ({ 0, 0, 400, 440 });
    EXPECT_EQ (a.content, R (10, 10, 380, 422));
    EXPECT_EQ (a.header.getHeight(), 68);
    EXPECT_EQ (a.stageStrip.getY(), 86);
    EXPECT_EQ (a.stageBanner.getY(), 128);
    EXPECT_EQ (a.visual, R (10, 156, 380, 132));
    EXPECT_EQ (a.captionRow.getY(), 292);
    EXPECT_EQ (a.controls, R (10, 310, 380, 122));
    EXPECT_FALSE (a.compactHeight);

    const auto b = computeCoreDetailLayout ({ 0, 0, 1400, 800 });
    EXPECT_EQ (b.content.getX(), 60);
    EXPECT_EQ (b.content.getWidth(), 1280);
    EXPECT_EQ (b.header.getHeight(), 68);
    EXPECT_EQ (b.visual.getHeight(), 280);
    EXPECT_EQ (b.controls.getHeight(), 156);
    EXPECT_EQ (b.frame.getHeight(), 620);

    // The layout moves with its bounds.
    const auto moved = computeCoreDetailLayout ({ 30, -200, 400, 440 });
    EXPECT_EQ (moved.visual, a.visual.translated (30, -200));
    EXPECT_EQ (moved.frame, a.frame.translated (30, -200));
}

TEST (CoreDetailLayout, ContentWidthClassesChangeRowsAndMinimumHeights)
{
    // Bounds widths giving content widths 359/360, 519/520, 619/620.
    struct Case { int boundsWidth, contentWidth, header, stripY, bannerY; };
    const Case cases[] = {
        { 379, 359, 68, 10 + 68 + 6, 10 + 68 + 6 + 34 + 6 },
        { 380, 360, 68, 10 + 68 + 8, 10 + 68 + 8 + 34 + 8 },
        { 647, 619, 68, 14 + 68 + 8, 14 + 68 + 8 + 34 + 8 },
        { 648, 620, 68, 14 + 68 + 12, 14 + 68 + 12 + 34 + 10 },
    };
    for (const auto& c : cases)
    {
        const auto L = computeCoreDetailLayout ({ 0, 0, c.boundsWidth, 800 });
        EXPECT_EQ (L.content.getWidth(), c.contentWidth) << c.boundsWidth;
        EXPECT_EQ (L.header.getHeight(), c.header) << c.boundsWidth;
        EXPECT_EQ (L.stageStrip.getY(), c.stripY) << c.boundsWidth;
        EXPECT_EQ (L.stageBanner.getY(), c.bannerY) << c.boundsWidth;
    }

    // 519/520: the smallest picture and controls grow from 108 + 88 to
    // 112 + 90, so a shared height of 196 px fits one and not the other.
    EXPECT_FALSE (computeCoreDetailLayout ({ 0, 0, 539, 382 }).compactHeight);
    EXPECT_TRUE (computeCoreDetailLayout ({ 0, 0, 540, 382 }).compactHeight);
}

TEST (CoreDetailLayout, TheDesignHeightIsTheLowestDetailThatIsNotCompact)
{
    // The scroll range is measured against it: a lower page scrolls, and no
    // detail of that height squeezes its picture and controls.
    for (const int width : { 300, 400, 560, 800 })
    {
        const int design = coreDetailDesignHeight (width);
        EXPECT_FALSE (computeCoreDetailLayout ({ 0, 0, width, design }).compactHeight) << width;
        EXPECT_TRUE (computeCoreDetailLayout ({ 0, 0, width, design - 1 }).compactHeight) << width;
    }
}

TEST (CoreDetailLayout, ShortDetailsAreCompactAndNothingGoesNegative)
{
    const auto L = computeCoreDetailLayout ({ 0, 0, 400, 300 });
    EXPECT_TRUE (L.compactHeight);
    EXPECT_EQ (L.visual.getHeight(), 114 * 5 / 9) << "the picture gets at most 5/9 of the shared height";
    EXPECT_EQ (L.controls.getHeight(), 114 - 114 * 5 / 9);

    for (const auto bounds : { R (0, 0, 0, 0), R (0, 0, 1, 1), R (0, 0, 400, 60), R (0, 0, 5000, 20), R (0, 0, -10, -10) })
    {
        const auto T = computeCoreDetailLayout (bounds);
        for (const auto& r : { T.content, T.header, T.stageStrip, T.stageBanner, T.visual, T.captionRow, T.controls, T.frame })
        {
            EXPECT_GE (r.getWidth(), 0) << bounds.toString();
            EXPECT_GE (r.getHeight(), 0) << bounds.toString();
            EXPECT_LE (r.getBottom(), juce::jmax (T.content.getBottom(), T.frame.getBottom())) << bounds.toString();
        }
        EXPECT_GE (T.frame.getHeight(), 1);
    }
}

TEST (CoreDetailLayout, StageCardsFormOneCentredRow)
{
    const R strip (10, 76, 380, 34);
    EXPECT_EQ (getStageCardBounds (strip, 0), R (13, 76, 70, 34));
    EXPECT_EQ (getStageCardBounds (strip, 4), R (317, 76, 70, 34));
    for (int bad : { -1, 5, 99 })
        EXPECT_TRUE (getStageCardBounds (strip, bad).isEmpty()) << bad;
    // Wide strips cap the cards; the row stays centred.
    const auto wide = R (0, 0, 1280, 34);
    EXPECT_EQ (getStageCardBounds (wide, 0).getWidth(), 230);
    EXPECT_EQ (getStageCardBounds (wide, 0).getX() - wide.getX(), wide.getRight() - getStageCardBounds (wide, 4).getRight());

    // The pointer code's cards are the painters' cards.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (getRecipeStageCardBounds ({ 0, 0, 400, 440 }, i),
                   getStageCardBounds (computeCoreDetailLayout ({ 0, 0, 400, 440 }).stageStrip, i));
}

TEST (CoreDetailLayout, TuningAreaInsets)
{
    struct Case { R in, out; };
    const Case cases[] = {
        { { 0, 0, 23, 200 }, {} },
        { { 0, 0, 24, 47 }, {} },
        { { 0, 0, 24, 48 }, { 8, 4, 8, 40 } },
        { { 5, 5, 100, 109 }, { 13, 9, 84, 101 } },
        { { 5, 5, 100, 110 }, { 18, 15, 74, 90 } },
        { { 0, 0, 25, 200 }, { 13, 10, 0, 180 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (getTuningControlAreaBounds (c.in), c.out) << c.in.toString();

    EXPECT_TRUE (isCompactWidth ({ 0, 0, 219, 500 }));
    EXPECT_FALSE (isCompactWidth ({ 0, 0, 220, 500 }));
}

TEST (CoreDetailLayout, DuplicateTabOnlyOnDetailsWideEnough)
{
    EXPECT_TRUE (getFactoryCoreDuplicateTabBounds ({ 0, 0, 219, 400 }).isEmpty());
    const auto tab = getFactoryCoreDuplicateTabBounds ({ 0, 0, 620, 400 });
    ASSERT_FALSE (tab.isEmpty());
    EXPECT_TRUE (computeCoreDetailLayout ({ 0, 0, 620, 400 }).header.contains (tab));
}

TEST (CoreDetailLayout, TheDuplicateTabSitsInTheActionRowOfHeadersNarrowerThanItsWideSlot)
{
    // The docked detail (about 316 px at scale 1.0, 420 at 1.5) has no wide
    // action slot; the tab still shows, left of Back and More and right of
    // the core's art, whenever its caption fits.
    int firstShown = 0;
    for (int w = 220; w <= 1400; w += 2)
    {
        SCOPED_TRACE (w);
        const juce::Rectangle<int> bounds (0, 0, w, 400);
        const auto header = computeCoreDetailLayout (bounds).header;
        const auto S = computeSectionCardLayout (header, 44, true, true);
        const auto tab = getFactoryCoreDuplicateTabBounds (bounds);
        if (tab.isEmpty())
        {
            EXPECT_EQ (firstShown, 0) << "shown from some width on, and at every wider one";
            continue;
        }
        if (firstShown == 0)
            firstShown = w;
        EXPECT_GE (tab.getWidth(), duplicateTabMinimumWidth);
        EXPECT_LE (tab.getWidth(), 126);
        EXPECT_TRUE (header.contains (tab));
        EXPECT_GE (tab.getX(), header.getX() + 44) << "clear of the art column";
        for (const auto& slot : { S.endAction, S.smallAction, S.badge })
            EXPECT_FALSE (tab.intersects (slot)) << slot.toString();
    }
    EXPECT_GT (firstShown, 0);
    EXPECT_LE (firstShown, 300);
}

TEST (CoreDetailLayout, EditableKeysLeaveOutTheLfoShapeAndBadStages)
{
    const auto module = moduleWithKeys (1);
    ASSERT_TRUE (module.isNotEmpty());
    const auto core = recipeOf (module);
    std::vector<juce::String> catalogue;
    for (const auto& group : findSoundModule (module)->tuningGroups)
        for (const auto& p : group.params)
            catalogue.push_back (p.key);
    EXPECT_EQ (getEditableTuningKeys (core, 0), catalogue);

    EXPECT_TRUE (getEditableTuningKeys (core, -1).empty());
    EXPECT_TRUE (getEditableTuningKeys (core, 1).empty());
    EXPECT_TRUE (getEditableTuningKeys (recipeOf ("no.such_module"), 0).empty());
    EXPECT_TRUE (getEditableTuningKeys (recipeOf (macroLfoModuleId), 0).empty());
    EXPECT_TRUE (getTuningControlBounds ({ 0, 0, 800, 600 }, recipeOf (macroLfoModuleId), 0).empty());

    // No lfoPoint / lfoNode key of any module gets a card.
    for (const auto& m : getSoundModuleCatalogue())
        for (const auto& key : getEditableTuningKeys (recipeOf (m.id), 0))
            EXPECT_FALSE (key.startsWith ("lfoPoint") || key.startsWith ("lfoNode")) << m.id << " " << key;
}

TEST (CoreDetailLayout, TuningCardsByWidthAndCount)
{
    // The module with the most keys (at least four).
    juce::String many;
    size_t most = 0;
    for (const auto& m : getSoundModuleCatalogue())
        if (const auto n = getEditableTuningKeys (recipeOf (m.id), 0).size(); n > most)
            most = n, many = m.id;
    ASSERT_GE (most, 4u);
    const auto core = recipeOf (many);
    const auto count = std::min<size_t> (most, 5);

    // Narrow: one column of 26 px cards under a 16 px caption band.
    const R narrow (0, 0, 400, 600);
    const auto controls = computeCoreDetailLayout (narrow).controls;
    const auto cards = getTuningControlBounds (narrow, core, 0);
    ASSERT_EQ (cards.size(), count);
    EXPECT_EQ (cards[0], R (controls.getX(), controls.getY() + 16, controls.getWidth(), 26));
    EXPECT_EQ (cards[1].getY(), cards[0].getY() + 31);

    // Wide: two columns of 42 px cards in a 620 px row centred in the controls.
    const R wide (0, 0, 1400, 800);
    const auto wc = computeCoreDetailLayout (wide).controls;
    const auto two = getTuningControlBounds (wide, core, 0);
    ASSERT_EQ (two.size(), count);
    const int x0 = wc.getX() + (wc.getWidth() - 620) / 2;
    EXPECT_EQ (two[0], R (x0, wc.getY() + 16, 307, 42));
    EXPECT_EQ (two[1], R (x0 + 313, wc.getY() + 16, 307, 42));
    EXPECT_EQ (two[2].getY(), wc.getY() + 16 + 47);

    // Fewer than four keys on a narrow detail: 36 px cards; a single key
    // keeps one column even where two would fit.
    for (const auto& m : getSoundModuleCatalogue())
    {
        const auto c = recipeOf (m.id);
        const auto n = getEditableTuningKeys (c, 0).size();
        if (n == 0 || n > 3)
            continue;
        const auto narrowCards = getTuningControlBounds (narrow, c, 0);
        ASSERT_EQ (narrowCards.size(), n) << m.id;
        EXPECT_EQ (narrowCards[0].getHeight(), 36) << m.id;
        if (n == 1)
            EXPECT_EQ (getTuningControlBounds (wide, c, 0)[0].getWidth(), 620) << m.id;
    }
}
