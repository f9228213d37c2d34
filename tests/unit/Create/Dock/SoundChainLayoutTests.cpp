#include "Create/Dock/SoundChainLayout.h"
#include "Create/Stages/StageVisual.h"

#include <gtest/gtest.h>

using namespace marivolute::create;
using R = juce::Rectangle<int>;

TEST (SoundChainLayout, RegionsByWidthClassAndHeight)
{
    struct Case
    {
        int w, h;
        bool coreRow;
        bool compact;
        R title, tabs, tab0, tab4, coreRow_, content;
    };
    const Case cases[] = {
        // Compact and short: 10 px sides, 8 px top and bottom, tabs in two rows of three.
        { 400, 300, false, true, { 10, 8, 380, 24 }, { 10, 40, 380, 72 }, { 10, 40, 122, 34 }, { 138, 78, 122, 34 },
          {}, { 10, 128, 380, 160 } },
        // Below 760 but not compact: stacked title and one row of five tabs.
        { 600, 500, false, false, { 14, 12, 572, 24 }, { 14, 44, 572, 34 }, { 14, 44, 109, 34 }, { 474, 44, 109, 34 },
          {}, { 14, 94, 572, 390 } },
        // Wide: title and tabs share one 36 px row; the core row sits above the content.
        { 900, 700, true, false, { 14, 12, 132, 36 }, { 162, 12, 724, 36 }, { 162, 12, 140, 34 }, { 746, 12, 140, 34 },
          { 14, 64, 872, 34 }, { 14, 106, 872, 578 } },
        // 419 wide still takes three columns; 340 high takes the 12 px rows.
        { 419, 340, true, true, { 10, 12, 399, 24 }, { 10, 44, 399, 72 }, { 10, 44, 129, 34 }, { 145, 82, 129, 34 },
          { 10, 132, 399, 34 }, { 10, 174, 399, 150 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h));
        const auto l = computeSoundChainLayout ({ 0, 0, c.w, c.h }, c.coreRow);
        EXPECT_EQ (l.compact, c.compact);
        EXPECT_EQ (l.title, c.title);
        EXPECT_EQ (l.tabs, c.tabs);
        EXPECT_EQ (l.tabRects[0], c.tab0);
        EXPECT_EQ (l.tabRects[4], c.tab4);
        EXPECT_EQ (l.coreRow, c.coreRow_);
        EXPECT_EQ (l.content, c.content);
    }
}

TEST (SoundChainLayout, EmptyAndHugeBoundsGiveSaneRegions)
{
    for (const auto& b : { R(), R (5, 5, 1, 1), R (0, 0, 30, 2000), R (0, 0, 20000, 15000) })
    {
        for (bool core : { false, true })
        {
            const auto l = computeSoundChainLayout (b, core);
            for (const auto& r : { l.title, l.tabs, l.content, l.coreRow })
            {
                EXPECT_GE (r.getWidth(), 0);
                EXPECT_GE (r.getHeight(), 0);
                EXPECT_TRUE (r.isEmpty() || b.contains (r)) << r.toString() << " in " << b.toString();
            }
            EXPECT_GE (soundChainHeadingBand (l.content.getHeight(), b.getWidth()), 0);
        }
    }

    // The heading band follows the panel width class and never exceeds the content.
    EXPECT_EQ (soundChainHeadingBand (300, 619), 28);
    EXPECT_EQ (soundChainHeadingBand (300, 620), 44);
    EXPECT_EQ (soundChainHeadingBand (30, 900), 30);
    EXPECT_EQ (soundChainViewArea ({ 0, 0, 900, 700 }, false), R (14, 64 + 44, 872, 688 - 64 - 4 - 44));
}

TEST (SoundChainLayout, ChainCardsFormCentredRows)
{
    struct Case
    {
        R area;
        int modules;
        int count;
        R grid, first, last;
    };
    const Case cases[] = {
        // Narrow with five modules: rows of three and two, each centred.
        { { 10, 20, 330, 300 }, 5, 5, { 10, 20, 330, 132 }, { 10, 20, 106, 63 }, { 10 + 56 + 112, 89, 106, 63 } },
        // Nine modules show as eight cards in one row of a tall wide area.
        { { 0, 0, 900, 500 }, 9, 8, { 0, 0, 900, 100 }, { 1, 0, 107, 100 }, { 1 + 7 * 113, 0, 107, 100 } },
        // A short area keeps the small grid height even when wide.
        { { 0, 0, 900, 250 }, 5, 5, { 0, 0, 900, 64 }, { 1, 0, 175, 64 }, { 725, 0, 175, 64 } },
        // Three modules in a narrow area stay in one row.
        { { 0, 0, 330, 400 }, 3, 3, { 0, 0, 330, 78 }, { 0, 0, 106, 78 }, { 224, 0, 106, 78 } },
        // A grid never grows beyond its area.
        { { 0, 0, 500, 40 }, 2, 2, { 0, 0, 500, 40 }, { 0, 0, 247, 40 }, { 253, 0, 247, 40 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.area.toString() + " / " + juce::String (c.modules));
        const auto g = computeChainCardGrid (c.area, c.modules);
        ASSERT_EQ (g.count, c.count);
        EXPECT_EQ (g.grid, c.grid);
        EXPECT_EQ (g.cards[0], c.first);
        EXPECT_EQ (g.cards[(size_t) c.count - 1], c.last);
    }

    EXPECT_EQ (computeChainCardGrid ({ 0, 0, 400, 300 }, 0).count, 0);
    EXPECT_EQ (computeChainCardGrid ({ 0, 0, 400, 300 }, -3).count, 0);
    EXPECT_EQ (computeChainCardGrid ({ 0, 0, 0, 300 }, 5).count, 0);

    // A tiny area still yields cards of at least one pixel.
    const auto tiny = computeChainCardGrid ({ 0, 0, 10, 10 }, 5);
    ASSERT_EQ (tiny.count, 5);
    for (int i = 0; i < tiny.count; ++i)
        EXPECT_GE (tiny.cards[(size_t) i].getWidth(), 1);
}

TEST (SoundChainLayout, ModuleAndTuneLayouts)
{
    const auto wide = computeModuleViewLayout ({ 0, 0, 1060, 420 });
    EXPECT_FALSE (wide.narrow);
    EXPECT_TRUE (wide.head.isEmpty());
    EXPECT_EQ (wide.side, R (760, 7, 292, 406));
    EXPECT_EQ (wide.body, R (8, 7, 740, 406));
    EXPECT_EQ (computeModuleViewLayout ({ 0, 0, 760, 300 }).side.getWidth(), 220);   // side column clamps
    EXPECT_EQ (computeModuleViewLayout ({ 0, 0, 1400, 300 }).side.getWidth(), 300);

    EXPECT_EQ (computeModuleTuneLayout ({ 0, 0, 1060, 420 }).body, wide.body);
    const auto narrow = computeModuleTuneLayout ({ 0, 0, 500, 400 });
    EXPECT_TRUE (narrow.narrow);
    EXPECT_EQ (narrow.head, R (12, 12, 380, 30));
    EXPECT_EQ (narrow.side, R (392, 12, 96, 30));
    EXPECT_EQ (narrow.body, R (12, 52, 476, 336));

    struct Case
    {
        R rect;
        int params;
        bool show, narrow;
        R header, block, labelRow, visual;
    };
    const Case cases[] = {
        { { 0, 0, 740, 440 }, 6, true, false, { 0, 0, 740, 52 }, { 0, 52, 740, 202 }, { 0, 266, 740, 24 }, { 0, 290, 740, 150 } },
        { { 0, 0, 740, 439 }, 6, true, false, { 0, 0, 740, 52 }, { 0, 52, 740, 202 }, {}, {} },
        { { 0, 0, 740, 440 }, 6, false, false, { 0, 0, 740, 52 }, { 0, 52, 740, 202 }, {}, {} },
        { { 0, 0, 740, 391 }, 2, true, false, { 0, 0, 740, 52 }, { 0, 52, 740, 202 }, {}, {} },        // 137 left: no picture
        { { 0, 0, 299, 500 }, 2, true, false, { 0, 0, 299, 52 }, { 0, 52, 299, 202 }, {}, {} },        // too narrow for one
        { { 0, 0, 476, 382 }, 3, true, true, { 0, 0, 476, 44 }, { 0, 44, 476, 160 }, { 0, 208, 476, 24 }, { 0, 232, 476, 150 } },
        { { 0, 0, 476, 336 }, 0, true, true, { 0, 0, 476, 44 }, { 0, 44, 476, 0 }, { 0, 48, 476, 24 }, { 0, 72, 476, 264 } },
        // Narrow at the dock's width: a picture under 150 px high (a plot under
        // 60 px) is left out rather than squashed.
        { { 0, 0, 290, 381 }, 3, true, true, { 0, 0, 290, 44 }, { 0, 44, 290, 160 }, {}, {} },
        { { 0, 0, 290, 330 }, 4, true, true, { 0, 0, 290, 44 }, { 0, 44, 290, 216 }, {}, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rect.toString() + " n=" + juce::String (c.params));
        if (! c.visual.isEmpty())
            EXPECT_GE (bloomPlotArea (c.visual).getHeight(), 60);
        const auto t = computeTuneViewLayout (c.rect, c.params, c.show, c.narrow);
        EXPECT_EQ (t.header, c.header);
        EXPECT_EQ (t.paramBlock, c.block);
        EXPECT_EQ (t.labelRow, c.labelRow);
        EXPECT_EQ (t.visual, c.visual);
    }
}

TEST (SoundChainLayout, VisualViewPlacesTheInfoCardBesideOrBelow)
{
    const auto off = computeVisualViewLayout ({ 0, 0, 800, 300 }, false);
    EXPECT_EQ (off.info, R (0, 0, 800, 300));
    EXPECT_TRUE (off.visual.isEmpty());

    const auto side = computeVisualViewLayout ({ 0, 0, 800, 300 }, true);
    EXPECT_TRUE (side.side);
    EXPECT_EQ (side.info, R (552, 0, 248, 300));
    EXPECT_EQ (side.title, R (0, 0, 544, 18));
    EXPECT_EQ (side.visual, R (0, 18, 544, 282));

    const auto below = computeVisualViewLayout ({ 0, 0, 400, 400 }, true);
    EXPECT_FALSE (below.side);
    EXPECT_EQ (below.visual, R (0, 18, 400, 235));
    EXPECT_EQ (below.info, R (0, 261, 400, 94));

    const auto shortArea = computeVisualViewLayout ({ 0, 0, 400, 150 }, true);
    EXPECT_EQ (shortArea.visual, R (0, 18, 400, 80));
    EXPECT_EQ (shortArea.info, R (0, 106, 400, 44));

    const auto empty = computeVisualViewLayout ({}, true);
    EXPECT_TRUE (empty.visual.isEmpty() && empty.info.isEmpty());
}

TEST (SoundChainLayout, APictureLowerThanItNeedsIsLeftOutForTheInfoCard)
{
    // The bloom graph needs 150 px (60 px of plot between its insets).
    const int bloom = stageVisualMinimumHeight ("character.bloom");
    EXPECT_EQ (bloom, 150);
    EXPECT_EQ (stageVisualMinimumHeight ("tone.vintage"), 0);

    // Below it, the whole area goes to the info card, with no title either.
    const auto cramped = computeVisualViewLayout ({ 0, 0, 400, 150 }, true, bloom);
    EXPECT_TRUE (cramped.visual.isEmpty());
    EXPECT_TRUE (cramped.title.isEmpty());
    EXPECT_EQ (cramped.info, R (0, 0, 400, 150));
    const auto wideLow = computeVisualViewLayout ({ 0, 0, 800, 160 }, true, bloom);
    EXPECT_TRUE (wideLow.visual.isEmpty());
    EXPECT_EQ (wideLow.info, R (0, 0, 800, 160));

    // Tall enough: as without a minimum.
    EXPECT_EQ (computeVisualViewLayout ({ 0, 0, 400, 400 }, true, bloom).visual, R (0, 18, 400, 235));
    EXPECT_EQ (computeVisualViewLayout ({ 0, 0, 800, 300 }, true, bloom).visual, R (0, 18, 544, 282));
}

TEST (SoundChainLayout, InspectorAreaIsCentredAndHeldInHeight)
{
    const R area (0, 100, 1500, 900);
    EXPECT_EQ (soundChainInspectorArea (area, SoundChainView::module), R (220, 100, 1060, 420));
    EXPECT_EQ (soundChainInspectorArea (area, SoundChainView::tune), R (220, 100, 1060, 900));
    EXPECT_EQ (soundChainInspectorArea ({ 0, 0, 700, 900 }, SoundChainView::module), R (0, 0, 700, 520));
    EXPECT_EQ (soundChainInspectorArea ({ 0, 0, 700, 300 }, SoundChainView::module), R (0, 0, 700, 300));
}
