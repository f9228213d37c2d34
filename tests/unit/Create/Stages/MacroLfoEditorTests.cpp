/*
 * Tests the macro LFO editor from its geometry up to the finished picture. The geometry tests pin
 * exact rectangles for plot, buttons and nodes, because painting and mouse handling both depend on
 * them and must agree. The preview tests then edit the stored tuning of a factory recipe's first
 * stage, read it back or paint it, and compare pixels under a fixed clock. Stored values are
 * written without clamping, so the code that reads them has to cope with counts, positions and
 * numbers that are out of range.
 */
#include "StagePaintTestKit.h"

#include "Create/Stages/MacroLfoEditor.h"
#include "Create/Workspace/CoreDetailLayout.h"
#include "Create/Workspace/PaintingClock.h"

#include <limits>

using namespace marivolute::create;

namespace
{
const juce::Colour motionAccent (0xff7fb8ffu);

/** Factory core 0's recipe: its first stage is the macro LFO. */
UserCoreEntry lfoCore()
{
    auto core = UserCoreLibrary::makeRecipeFromFactoryCore (0);
    core.name = "Test Core";
    return core;
}

/** The stored value as a file could hold it (unclamped). */
void setValue (UserCoreEntry& core, const juce::String& key, float value)
{
    for (auto& p : core.recipe.components[0].tuning)
        if (p.key == key)
        {
            p.value = value;
            return;
        }
    // A key the stage lacks is added with a range of 0 to 1000, so a test can set node values even
    // after eraseNodeKeys has removed them.
    core.recipe.components[0].tuning.push_back ({ key, key, {}, value, 0.0f, 1000.0f, {} });
}

void eraseNodeKeys (UserCoreEntry& core)
{
    auto& tuning = core.recipe.components[0].tuning;
    // The prefix ends in a digit, so numbered node keys go while "lfoNodeCount" stays. remove_if
    // only moves the kept entries forward; erase then cuts off the rest.
    tuning.erase (std::remove_if (tuning.begin(), tuning.end(), [] (const TuningParam& p) { return p.key.startsWith ("lfoNode0"); }),
                  tuning.end());
}
} // namespace

TEST (MacroLfoGeometry, PlotHeightFollowsWidthAndRoom)
{
    struct Case
    {
        int w, h, expected;
    };
    // At width 430 the available height decides: 200 leaves 90 and 220 leaves 110, which is 110
    // less than the editor. At 150 that would be 40, so the minimum of 58 holds instead. The 1000
    // x 500 case reaches 280, the same height the 1280 wide plot has below.
    for (const auto& c : { Case { 300, 200, 108 }, Case { 700, 400, 226 }, Case { 1000, 500, 280 },
                           Case { 600, 100, 58 }, Case { 430, 150, 58 }, Case { 430, 200, 90 }, Case { 430, 220, 110 } })
    {
        const auto plot = getMacroLfoPlotBounds ({ 5, 7, c.w, c.h });
        EXPECT_EQ (plot.getHeight(), c.expected) << c.w << " x " << c.h;
        EXPECT_EQ (plot.getY(), 7);
    }
    // Wider than 1280: the plot is centred at 1280.
    EXPECT_EQ (getMacroLfoPlotBounds ({ 0, 0, 1480, 500 }), juce::Rectangle<int> (100, 0, 1280, 280));
    // 23 wide or 47 high gives an empty plot, and the buttons depend on that, as the next test
    // shows.
    EXPECT_TRUE (getMacroLfoPlotBounds ({ 0, 0, 23, 300 }).isEmpty());
    EXPECT_TRUE (getMacroLfoPlotBounds ({ 0, 0, 300, 47 }).isEmpty());
    EXPECT_EQ (lfoPlotDesignHeight (0), 90);
    EXPECT_EQ (lfoPlotDesignHeight (-50), 90);
}

TEST (MacroLfoGeometry, ButtonsShareThePlotsTopStrip)
{
    const juce::Rectangle<int> narrow (0, 0, 300, 200);
    // Shape buttons are 40 wide with gaps of 4, starting 12 in from the left. The last ends at
    // 228, "+" follows after a gap of 8, and "-" ends at 288, again 12 from the edge.
    const int xs[] = { 12, 56, 100, 144, 188 };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (getLfoEditorButtonBounds (narrow, i), juce::Rectangle<int> (xs[i], 8, 40, 18)) << i;
    EXPECT_EQ (getLfoAddNodeButtonBounds (narrow), juce::Rectangle<int> (236, 8, 24, 18));
    EXPECT_EQ (getLfoRemoveNodeButtonBounds (narrow), juce::Rectangle<int> (264, 8, 24, 18));
    // An index outside the five shapes gives an empty rectangle, so it can neither be drawn nor
    // hit.
    EXPECT_TRUE (getLfoEditorButtonBounds (narrow, 5).isEmpty());
    EXPECT_TRUE (getLfoEditorButtonBounds (narrow, -1).isEmpty());

    const juce::Rectangle<int> wide (0, 0, 1280, 500);
    // The shape buttons take up the spare width: five of 236 and four gaps of 4 end at 1208, which
    // leaves 8 before the two node buttons of fixed width.
    EXPECT_EQ (getLfoEditorButtonBounds (wide, 0).getWidth(), 236);
    EXPECT_EQ (getLfoRemoveNodeButtonBounds (wide).getRight(), 1280 - 12);

    // No plot, no buttons.
    EXPECT_TRUE (getLfoAddNodeButtonBounds ({ 0, 0, 300, 40 }).isEmpty());
}

TEST (MacroLfoGeometry, InnerAreaInsetsByPlotHeight)
{
    // The insets change at a height of 110: from there on they are 13 and 10 a side, below it 8
    // and 4. That is why the lower plot has the taller inner area, 101 against 90.
    EXPECT_EQ (getLfoPlotInnerArea ({ 0, 0, 300, 110 }), juce::Rectangle<float> (13, 10, 274, 90));
    EXPECT_EQ (getLfoPlotInnerArea ({ 0, 0, 300, 109 }), juce::Rectangle<float> (8, 4, 284, 101));
    // A plot smaller than its insets gives a size of zero, never a negative one.
    EXPECT_EQ (getLfoPlotInnerArea ({ 0, 0, 10, 6 }), juce::Rectangle<float> (10, 8, 0, 0));
}

TEST (MacroLfoGeometry, NodePickingAndMousePointsUseTheEditInsets)
{
    // Insets of 10 and 8 put the nodes between x = 110 and 310 and between y = 158 and 58, with
    // level 1 at the top.
    const juce::Rectangle<int> plot (100, 50, 220, 116); // node span 200 x 100
    LfoNodes nodes {};
    nodes[0] = { 0.0f, 0.0f };
    nodes[1] = { 0.5f, 0.5f };
    // These two nodes sit at x = 210 and x = 214, close enough for both to be within reach of one
    // click. The nearer one wins, and a tie goes to the lower index.
    nodes[2] = { 0.52f, 0.5f };
    nodes[3] = { 1.0f, 1.0f };

    EXPECT_EQ (pickLfoNode (plot, nodes, 4, { 110, 158 }), 0);
    EXPECT_EQ (pickLfoNode (plot, nodes, 4, { 310, 58 }), 3);
    EXPECT_EQ (pickLfoNode (plot, nodes, 4, { 319, 58 }), 3); // 9 px away
    // At 10 px the node is already out of reach, so the limit itself does not count as a hit.
    EXPECT_EQ (pickLfoNode (plot, nodes, 4, { 320, 58 }), -1);
    EXPECT_EQ (pickLfoNode (plot, nodes, 4, { 212, 108 }), 1); // 2 px from both: the lower index
    EXPECT_EQ (pickLfoNode (plot, nodes, 4, { 214, 108 }), 2);
    // Only the first count entries are searched; the array has a fixed size and may hold nodes
    // that are not in use.
    EXPECT_EQ (pickLfoNode (plot, nodes, 0, { 110, 158 }), -1);

    EXPECT_EQ (lfoPointFromMouse (plot, { 210, 108 }), juce::Point<float> (0.5f, 0.5f));
    // Points outside the plot are held to its corners, so a drag that leaves the editor still
    // gives values from 0 to 1.
    EXPECT_EQ (lfoPointFromMouse (plot, { 0, 0 }), juce::Point<float> (0.0f, 1.0f));
    EXPECT_EQ (lfoPointFromMouse (plot, { 900, 900 }), juce::Point<float> (1.0f, 0.0f));
    // A plot too small for the insets divides by 1.
    EXPECT_EQ (lfoPointFromMouse ({ 0, 0, 21, 40 }, { 10, 8 }), juce::Point<float> (0.0f, 1.0f));
}

TEST (MacroLfoGeometry, EditorTakesTheLowerDetailOnlyForTheMacroLfo)
{
    const auto core = lfoCore();
    const juce::Rectangle<int> bounds (0, 0, 400, 440);
    const auto L = computeCoreDetailLayout (bounds);
    // The editor replaces the picture, the caption row and the controls together, so its area is
    // the union of all three.
    EXPECT_EQ (computeMacroLfoEditorBounds (bounds, core, 0), L.visual.getUnion (L.captionRow).getUnion (L.controls));
    EXPECT_TRUE (computeMacroLfoEditorBounds (bounds, core, 1).isEmpty());
    // An index out of range gives no editor at all. It is not moved to the nearest stage, as the
    // detail painters do with their selection.
    EXPECT_TRUE (computeMacroLfoEditorBounds (bounds, core, -1).isEmpty());
    EXPECT_TRUE (computeMacroLfoEditorBounds (bounds, core, 99).isEmpty());
}

TEST (MacroLfoPreview, PlayheadSpeedAndPhaseFollowTheSlews)
{
    // A rate slew of 20 takes 0.036 off the base of 0.75 and a depth slew of 2 adds 0.07, giving
    // 0.784. The next lines drive the result to its floor of 0.08 and its ceiling of 1.6; NaN ends
    // at the floor.
    EXPECT_FLOAT_EQ (lfoPlayheadSpeed (20.0f, 2.0f), 0.75f - 0.036f + 0.07f);
    EXPECT_FLOAT_EQ (lfoPlayheadSpeed (1000.0f, 0.0f), 0.08f);
    EXPECT_FLOAT_EQ (lfoPlayheadSpeed (0.0f, 100.0f), 1.6f);
    EXPECT_FLOAT_EQ (lfoPlayheadSpeed (std::numeric_limits<float>::quiet_NaN(), 2.0f), 0.08f);
    // The time is in milliseconds: 2.5 s at speed 0.5 makes 1.25 turns, of which the fraction 0.25
    // is the phase. An infinite time gives 0 because it has no usable fraction.
    EXPECT_NEAR (lfoPlayheadPhase (2500.0, 0.5f), 0.25f, 1e-6f);
    EXPECT_EQ (lfoPlayheadPhase (std::numeric_limits<double>::infinity(), 0.5f), 0.0f);
}

TEST (MacroLfoPreview, NodesShowAsStoredAndMoveThePicture)
{
    auto core = lfoCore();
    // Without stored nodes the reader spreads them evenly. The stored count of 12 is cut to 8, so
    // node 3 sits at 3 / 7 and the last one at 1.
    eraseNodeKeys (core);
    setValue (core, "lfoNodeCount", 12.0f);
    int count = 0;
    auto nodes = readLfoNodesForPreview (core, core.recipe.components[0], count);
    EXPECT_EQ (count, 8);
    EXPECT_FLOAT_EQ (nodes[7].x, 1.0f);
    EXPECT_FLOAT_EQ (nodes[3].x, 3.0f / 7.0f);
    // Unsorted as stored: the preview shows what the file holds.
    setValue (core, makeLfoNodeXKey (1), 0.9f);
    nodes = readLfoNodesForPreview (core, core.recipe.components[0], count);
    // Node 1 is now to the right of node 3, so the reader has neither sorted the nodes nor held
    // them between their neighbours.
    EXPECT_FLOAT_EQ (nodes[1].x, 0.9f);

    marivolute::create::ScopedPaintingClock clock ([] { return 1234.0; });
    const juce::Rectangle<int> editor (0, 0, 420, 300);
    // The core is caught by reference and must outlive the returned lambda; the other values are
    // copied.
    auto drawn = [&] (const UserCoreEntry& c, int dragNode, bool active) {
        return [&c, dragNode, active, editor] (juce::Graphics& g) {
            const auto& module = *findSoundModule ("motion.macro_lfo");
            paintMotionPreview (g, editor, c, c.recipe.components[0], module, motionAccent, dragNode, active);
        };
    };
    // Draw shape: nodes drawn; the dragged node gets a halo and its level box.
    setValue (core, "lfoShapeIndex", 4.0f);
    EXPECT_FALSE (stagetest::samePicture (420, 300, drawn (core, -1, false), drawn (core, 2, true)));
    // Both pictures of this copy pass active as false, so the drag node index is the only thing
    // that differs.
    auto sine = core;
    setValue (sine, "lfoShapeIndex", 0.0f);
    // Not Draw: no nodes, so no node can be marked.
    EXPECT_TRUE (stagetest::samePicture (420, 300, drawn (sine, -1, false), drawn (sine, 2, false)));
}

TEST (MacroLfoPreview, BadInputAndTinyAreasPaintSafely)
{
    auto core = lfoCore();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto& key : { juce::String ("lfoShapeIndex"), juce::String ("lfoNodeCount"), makeLfoPointKey (3),
                             makeLfoNodeXKey (2), juce::String ("rateSmoothingMs"), juce::String ("depthRateLimit") })
        for (auto& p : core.recipe.components[0].tuning)
            if (p.key == key)
                p.value = nan;
    // Has to follow the loop above, which made the shape NaN as well. With Draw selected again,
    // the bad node and point values are actually read.
    setValue (core, "lfoShapeIndex", 4.0f);
    // Added without looking for an existing entry, so the list may hold this key twice.
    core.recipe.components[0].tuning.push_back ({ "lfoPoint05", "x", "", nan, 0.0f, 1.0f, {} });

    // The clock itself returns NaN, which the playhead has to survive.
    marivolute::create::ScopedPaintingClock clock ([] { return std::numeric_limits<double>::quiet_NaN(); });
    const auto& module = *findSoundModule ("motion.macro_lfo");
    for (const auto& editor : { juce::Rectangle<int> (0, 0, 0, 0), juce::Rectangle<int> (0, 0, 23, 400),
                                juce::Rectangle<int> (0, 0, 400, 47), juce::Rectangle<int> (0, 0, 60, 48),
                                juce::Rectangle<int> (0, 0, 1600, 900), juce::Rectangle<int> (0, 0, 100000, 100000) })
    {
        const auto image = stagetest::paint (400, 300, [&] (juce::Graphics& g) {
            paintMotionPreview (g, editor, core, core.recipe.components[0], module, motionAccent, 3, true);
        });
        // Areas that are too narrow, too low or wider than 65536 must leave the image untouched.
        // The 60 x 48 and 1600 x 900 editors only have to return, the second being larger than the
        // image it is painted on.
        if (editor.getWidth() <= 23 || editor.getHeight() < 48 || editor.getWidth() > 65536)
            EXPECT_EQ (stagetest::changedIn (image, image.getBounds()), 0) << editor.toString();
    }
}

TEST (MacroLfoPreview, TheCurveAndItsNodesKeepClearOfTheShapeButtons)
{
    // A curve at its top and one at its bottom: the shape buttons and "+"
    // and "-" look the same over both, so no part of the curve, its fill,
    // its nodes or the playhead is drawn over them. The 300 x 200 editor is
    // the size of the docked detail's lower part.
    marivolute::create::ScopedPaintingClock clock ([] { return 500.0; });
    const auto& module = *findSoundModule ("motion.macro_lfo");
    // Nodes and curve points all get the same level, which makes the curve a flat line along the
    // top or the bottom of its area. These are the two extremes at which it could touch the
    // buttons.
    const auto at = [] (float level)
    {
        auto core = lfoCore();
        setValue (core, "lfoShapeIndex", 4.0f);
        setValue (core, "lfoNodeCount", 5.0f);
        for (int i = 0; i < 5; ++i)
            setValue (core, makeLfoNodeYKey (i), level);
        for (int i = 0; i < lfoPointCount; ++i)
            setValue (core, makeLfoPointKey (i), level);
        return core;
    };
    const auto top = at (1.0f), bottom = at (0.0f);
    for (const auto& editor : { juce::Rectangle<int> (0, 0, 300, 200), juce::Rectangle<int> (0, 0, 420, 300),
                                juce::Rectangle<int> (0, 0, 700, 400) })
    {
        SCOPED_TRACE (editor.toString());
        const auto picture = [&] (const UserCoreEntry& core)
        {
            return stagetest::paint (editor.getWidth(), editor.getHeight(), [&] (juce::Graphics& g)
            { paintMotionPreview (g, editor, core, core.recipe.components[0], module, motionAccent, -1, false); });
        };
        const auto high = picture (top), low = picture (bottom);
        std::vector<juce::Rectangle<int>> buttons { getLfoAddNodeButtonBounds (editor), getLfoRemoveNodeButtonBounds (editor) };
        for (int shape = 0; shape < lfoShapeCount; ++shape)
            buttons.push_back (getLfoEditorButtonBounds (editor, shape));
        for (const auto& b : buttons)
        {
            // An empty button would make the pixel loop below run zero times and pass without
            // testing anything.
            ASSERT_FALSE (b.isEmpty());
            int differing = 0;
            for (int y = b.getY(); y < b.getBottom(); ++y)
                for (int x = b.getX(); x < b.getRight(); ++x)
                    differing += high.getPixelAt (x, y) != low.getPixelAt (x, y) ? 1 : 0;
            EXPECT_EQ (differing, 0) << b.toString();
        }
        // The pointer finds a node where it is drawn, under the buttons.
        const auto curve = getLfoCurvePlotBounds (editor);
        for (const auto& b : buttons)
            EXPECT_LE (b.getBottom(), curve.getY()) << b.toString();
    }
}
