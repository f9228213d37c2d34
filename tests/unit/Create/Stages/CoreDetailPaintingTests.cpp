/*
 * Paints the core detail views into images and judges them by their pixels. Most tests render a
 * view twice, with one argument changed or against a reference painted by hand, then compare the
 * whole pictures or one rectangle taken from the layout functions. A painter that stops following
 * those functions therefore fails here. The last test compares no pictures: it needs the painters
 * to return on damaged input.
 */
#include "Create/Stages/CoreDetailPainting.h"
#include "Create/Workspace/CoreDetailLayout.h"
#include "Create/Workspace/PaintingClock.h"
#include "Create/Workspace/PaintingKit.h"
#include "DSP/ChorusCoreRegistry.h"
#include "StagePaintTestKit.h"

#include <gtest/gtest.h>

using namespace marivolute::create;
using R = juce::Rectangle<int>;

namespace
{
UserCoreEntry recipe (uint8_t core = 0)
{
    return UserCoreLibrary::makeRecipeFromFactoryCore (core);
}

juce::Colour accentOf (int core)
{
    return colourFamilyAccent (getChorusCoreInfo (core));
}
} // namespace

TEST (CoreDetailPainting, TooNarrowShowsOnlyTheNotice)
{
    const auto core = recipe (4);
    // 219 is the widest case that must fall back to the notice; one pixel more, tested below,
    // gives the full detail.
    for (const int width : { 219, 120, 30 })
    {
        const R bounds (0, 0, width, 420);
        const auto notice = [&] (juce::Graphics& g) { paintCompactCoreNotice (g, bounds, accentOf (4)); };
        EXPECT_TRUE (stagetest::samePicture (width, 420, [&] (juce::Graphics& g) { paintLockedFactoryCore (g, bounds, 4, 0, -1); }, notice)) << width;
        EXPECT_TRUE (stagetest::samePicture (width, 420, [&] (juce::Graphics& g)
                                             { paintUserCoreRecipe (g, bounds, core, 0, -1, false, false, {}, nullptr, -1); },
                                             notice))
            << width;
    }
    // At 220 the detail itself: its stage strip is drawn.
    const R wide (0, 0, 220, 420);
    const auto image = stagetest::paint (220, 420, [&] (juce::Graphics& g) { paintLockedFactoryCore (g, wide, 4, 0, -1); });
    const auto notice = stagetest::paint (220, 420, [&] (juce::Graphics& g) { paintCompactCoreNotice (g, wide, accentOf (4)); });
    EXPECT_GT (stagetest::differingPixels (image, notice), 0);
}

TEST (CoreDetailPainting, SelectedStagesOutOfRangeFallBackToTheEnds)
{
    // With a fixed time, two paints of one view can differ only through the stage index under
    // test.
    const ScopedPaintingClock still ([] { return 5000.0; });
    const auto core = recipe (2);
    // This count comes from the user recipe but is also used for the locked view of core 2, so
    // both must have the same number of stages. Two are needed because the last check compares
    // stage 0 with stage 1.
    const int n = (int) core.recipe.components.size();
    ASSERT_GE (n, 2);
    const R bounds (0, 0, 640, 480);
    const auto user = [&] (int s) { return [&, s] (juce::Graphics& g) { paintUserCoreRecipe (g, bounds, core, s, -1, false, false, {}, nullptr, -1); }; };
    const auto locked = [&] (int s) { return [&, s] (juce::Graphics& g) { paintLockedFactoryCore (g, bounds, 2, s, -1); }; };

    struct Case { int asked, shown; };
    // A negative index shows stage 0 and one past the end shows the last stage: with three stages,
    // asking for 6 must paint the same as asking for 2.
    for (const auto& c : { Case { -7, 0 }, Case { n + 3, n - 1 }, Case { 1000, n - 1 } })
    {
        EXPECT_TRUE (stagetest::samePicture (640, 480, user (c.asked), user (c.shown))) << c.asked;
        EXPECT_TRUE (stagetest::samePicture (640, 480, locked (c.asked), locked (c.shown))) << c.asked;
    }
    EXPECT_FALSE (stagetest::samePicture (640, 480, user (0), user (1))) << "the selection shows";
}

TEST (CoreDetailPainting, UserRecipesShowACardPerStage)
{
    const ScopedPaintingClock still ([] { return 5000.0; });
    auto core = recipe (0);
    core.recipe.components.resize (2);
    const R bounds (0, 0, 640, 480);
    const auto L = computeCoreDetailLayout (bounds);
    const auto withTwo = stagetest::paint (640, 480, [&] (juce::Graphics& g)
                                           { paintUserCoreRecipe (g, bounds, core, 0, -1, false, false, {}, nullptr, -1); });
    // The reference holds only the background and the card frame, so a differing pixel inside a
    // slot was put there by the view's own contents.
    const auto background = stagetest::paint (640, 480, [&] (juce::Graphics& g)
                                              {
                                                  fillWorkspaceBackground (g, bounds);
                                                  paintCardFrame (g, L.frame, accentOf (0), true);
                                              });
    // Five slots are measured though the recipe has two stages: slots 0 and 1 need more than 50
    // changed pixels, while slots 2 to 4 must match the bare background exactly.
    for (int i = 0; i < 5; ++i)
    {
        const auto card = getStageCardBounds (L.stageStrip, i);
        int changed = 0;
        for (int y = card.getY(); y < card.getBottom(); ++y)
            for (int x = card.getX(); x < card.getRight(); ++x)
                changed += withTwo.getPixelAt (x, y) != background.getPixelAt (x, y) ? 1 : 0;
        if (i < 2)
            EXPECT_GT (changed, 50) << i;
        else
            EXPECT_EQ (changed, 0) << i;
    }
}

TEST (CoreDetailPainting, TheDuplicateTabOnlyOnTheLockedView)
{
    const R bounds (0, 0, 700, 480);
    const auto tab = getFactoryCoreDuplicateTabBounds (bounds);
    ASSERT_FALSE (tab.isEmpty());
    const auto lane = makeDefaultLane (5, true);
    const auto& info = getChorusCoreInfo (5);
    const auto view = [&] (bool withTab)
    {
        return stagetest::paint (700, 480, [&] (juce::Graphics& g)
                                 { paintCoreRecipeView (g, bounds, 5, lane, 0, "CORE 2 RECIPE", info.displayName, info.description,
                                                        "LIVE LANE", true, withTab, -1); });
    };
    const auto a = view (true), b = view (false);
    int inTab = 0;
    for (int y = tab.getY(); y < tab.getBottom(); ++y)
        for (int x = tab.getX(); x < tab.getRight(); ++x)
            inTab += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    // More than a quarter of the tab's area must change, so a few stray pixels are not enough.
    EXPECT_GT (inTab, tab.getWidth() * tab.getHeight() / 4);
}

TEST (CoreDetailPainting, DamagedRecipesAndTinyAreasPaintWithoutHarm)
{
    auto unknown = recipe (1);
    for (auto& c : unknown.recipe.components)
        c.component = "no.such_module";
    auto empty = recipe (1);
    empty.recipe.components.clear();
    auto nonFinite = recipe (1);
    // Setting max to min also leaves a range of zero width, where scaling a value by max - min
    // would divide by zero.
    for (auto& c : nonFinite.recipe.components)
        for (auto& p : c.tuning)
            p.value = NAN, p.max = p.min;
    LaneRecipe noStages;

    // The areas cover a normal size, a low strip, zero height, a single pixel, and one that starts
    // outside the 640 x 480 image and reaches past its far edges.
    for (const auto bounds : { R (0, 0, 640, 480), R (0, 0, 300, 60), R (0, 0, 240, 0), R (0, 0, 1, 1), R (-50, -900, 900, 2000) })
        for (const auto* core : { &unknown, &empty, &nonFinite })
            stagetest::paint (640, 480, [&] (juce::Graphics& g)
            {
                paintUserCoreRecipe (g, bounds, *core, 3, 2, true, true, "hpfCutoffHz", nullptr, 9);
                // An empty lane together with stage -1 leaves no stage to fall back to, so moving
                // the index to the nearest end cannot help here.
                paintCoreRecipeView (g, bounds, 200, noStages, -1, "", "", "", "LOCKED", false, true, 7);
                paintLockedFactoryCore (g, bounds, 255, 99, 99);
                paintCompactCoreNotice (g, bounds, juce::Colours::red);
            });

    // A null module gives an empty summary, which matters because a component's name may match no
    // module.
    EXPECT_EQ (makeUserStageSummary (nullptr), juce::String());
    EXPECT_TRUE (makeUserStageSummary (findSoundModule (recipe (0).recipe.components[0].component))
                     .endsWith ("Rate moves playhead; Depth sets range; Width offsets stereo."));
}
