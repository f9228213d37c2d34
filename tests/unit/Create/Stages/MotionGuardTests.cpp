/*
 * Checks how the motion guard reads four slew values from a recipe stage, lays out their cells and
 * paints them. The values travel in one array in the order rate, depth, limit, width, and cell
 * text and expectations share its indices. The text and paint tests start from a core stripped of
 * stored slews, so what they show comes from fallbacks or from values the test puts in.
 */
#include "StagePaintTestKit.h"

#include "Create/Model/LfoNodeEditing.h"
#include "Create/Stages/MotionGuard.h"

using namespace marivolute::create;

namespace
{
UserCoreEntry coreWithoutSlews()
{
    auto core = UserCoreLibrary::makeRecipeFromFactoryCore (0);
    auto& tuning = core.recipe.components[0].tuning;
    tuning.erase (std::remove_if (tuning.begin(), tuning.end(),
                                  [] (const TuningParam& p) {
                                      // The suffix catches the rate, depth and width smoothing
                                      // keys at once; depthRateLimit ends differently and has to
                                      // be named.
                                      return p.key.endsWith ("SmoothingMs") || p.key == "depthRateLimit";
                                  }),
                  tuning.end());
    return core;
}
} // namespace

TEST (MotionGuardText, MissingSlewsReadAsTheirFallbacks)
{
    const auto core = coreWithoutSlews();
    const auto values = readMotionGuardValues (core, core.recipe.components[0]);
    const char* expected[] = { "20.0 ms", "50.0 ms", "2.0x", "20.0 ms" };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (motionGuardValueText (i, values[(size_t) i]), expected[i]) << i;
    EXPECT_EQ (motionGuardSummary (values), "Rate 20ms  Depth 50ms  Limit 2.0x  Width 20ms");
}

TEST (MotionGuardText, StoredSlewsAreShownRoundedPerForm)
{
    auto core = coreWithoutSlews();
    auto& stage = core.recipe.components[0];
    upsertTuningParam (stage, "rateSmoothingMs", "", 12.46f, 500.0f);
    upsertTuningParam (stage, "depthSmoothingMs", "", 80.0f, 500.0f);
    upsertTuningParam (stage, "depthRateLimit", "", 3.26f, 10.0f);
    upsertTuningParam (stage, "widthSmoothingMs", "", 5.6f, 500.0f);
    const auto values = readMotionGuardValues (core, stage);
    EXPECT_EQ (motionGuardValueText (0, values[0]), "12.5 ms");
    EXPECT_EQ (motionGuardValueText (2, values[2]), "3.3x");
    // The summary goes to whole milliseconds where a cell keeps one decimal: 12.46 reads 12.5 ms
    // there but 12 here. 5.6 gives 6, so it rounds and does not cut off. The limit keeps its
    // decimal in both.
    EXPECT_EQ (motionGuardSummary (values), "Rate 12ms  Depth 80ms  Limit 3.3x  Width 6ms");
}

TEST (MotionGuardForms, HeightPicksTheFormAndWidthTheColumns)
{
    struct Case
    {
        int w, h;
        MotionGuardLayout::Form form;
        int columns;
    };
    for (const auto& c : { Case { 300, 15, MotionGuardLayout::none, 0 }, Case { 300, 16, MotionGuardLayout::compact, 0 },
                           Case { 300, 41, MotionGuardLayout::compact, 0 }, Case { 300, 42, MotionGuardLayout::full, 2 },
                           Case { 219, 120, MotionGuardLayout::full, 1 }, Case { 220, 120, MotionGuardLayout::full, 2 } })
    {
        const auto L = layoutMotionGuard ({ 10, 20, c.w, c.h });
        EXPECT_EQ (L.form, c.form) << c.w << " x " << c.h;
        EXPECT_EQ (L.columns, c.columns) << c.w << " x " << c.h;
    }
    const auto strip = layoutMotionGuard ({ 0, 0, 900, 30 }).strip;
    // (900 - 620) / 2 = 140 px stay free on either side, and the strip takes the top 20 of the 30
    // px.
    EXPECT_EQ (strip, juce::Rectangle<int> (140, 0, 620, 20));
}

TEST (MotionGuardForms, CellsStayBetween18And26PxHigh)
{
    // Two rows of two: (rest - 6) / 2 with rest = h - 16.
    struct Case
    {
        int h, cellHeight;
    };
    // Before limiting, 42 gives (42 - 16 - 6) / 2 = 10, raised to 18; 80 gives 29 and 400 gives
    // 189, both cut to 26; 70 gives 24 and is kept.
    for (const auto& c : { Case { 42, 18 }, Case { 80, 26 }, Case { 400, 26 }, Case { 70, 24 } })
    {
        const auto L = layoutMotionGuard ({ 0, 0, 400, c.h });
        for (const auto& cell : L.cells)
            EXPECT_EQ (cell.getHeight(), c.cellHeight) << c.h;
        EXPECT_EQ (L.cells[0].getY(), 16);
        EXPECT_EQ (L.cells[2].getY(), 16 + c.cellHeight + 6);
        EXPECT_EQ (L.cells[1].getX(), L.cells[0].getRight() + 6);
    }
    // One column, four rows, centred at 620 wide at most.
    const auto column = layoutMotionGuard ({ 0, 0, 200, 200 });
    EXPECT_EQ (column.cells[3].getY(), 16 + 3 * (26 + 6));
    const auto wide = layoutMotionGuard ({ 0, 0, 1000, 100 });
    EXPECT_EQ (wide.cells[0].getX(), 190);
    EXPECT_EQ (wide.cells[1].getRight(), 810);
}

TEST (MotionGuardPaint, DrawsOnlyInsideItsAreaAndNothingWhenTooLow)
{
    const auto core = coreWithoutSlews();
    const juce::Colour accent (0xff7fb8ffu);
    // The 150 px area is below the 220 px limit and gets one column, whose four rows of at least
    // 18 px cannot fit in 42 px, so the painter has to hold its drawing inside the area.
    for (const juce::Rectangle<int> r : { juce::Rectangle<int> (20, 20, 300, 15), juce::Rectangle<int> (20, 20, 300, 30),
                                          juce::Rectangle<int> (20, 20, 300, 60), juce::Rectangle<int> (20, 20, 150, 42) })
    {
        const auto image = stagetest::paint (400, 200, [&] (juce::Graphics& g) {
            paintMotionGuard (g, r, core, core.recipe.components[0], accent);
        });
        const int inside = stagetest::changedIn (image, r);
        // Equal counts mean that no pixel outside the area was touched.
        EXPECT_EQ (stagetest::changedIn (image, image.getBounds()), inside) << r.toString();
        if (r.getHeight() < 16)
            EXPECT_EQ (inside, 0);
        else
            EXPECT_GT (inside, 0) << r.toString();
    }
}
