/*
 * Checks how a mouse position over a tuning card or a module's picture becomes a parameter value,
 * and which parameter a press on the picture takes hold of. A card drag first sorts the parameter
 * into a numbered class by its key, label and unit, and that class decides the curve, the axis and
 * the snapping. A picture drag is steered by the module's visual family instead. The picking tests
 * walk the module catalogue itself, so they follow changes in it.
 */
#include "Create/Workspace/CoreDetailLayout.h"
#include "Create/Workspace/TuningDragMapping.h"
#include "Create/Model/LaneTestKit.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>

using namespace marivolute::create;
using R = juce::Rectangle<int>;
using P = juce::Point<int>;

namespace
{
TuningParam param (const char* key, const char* label, const char* unit, float value, float min, float max)
{
    return { key, label, unit, value, min, max, {} };
}

using lanetest::recipeOf;
} // namespace

// Rows with the key "x" show that the label or the unit can decide alone. A parameter that fits
// several classes takes the one tested first: "Slew mix" in ms lands in 2, not 0. Class 3 takes
// what matches nothing else.
TEST (TuningDragMapping, ClassesAreTestedInOrder)
{
    struct Case { TuningParam p; int expected; };
    const Case cases[] = {
        { param ("cutoff", "Cutoff", "Hz", 0, 0, 1), 1 },
        { param ("hpfCutoff", "", "", 0, 0, 1), 1 },
        { param ("x", "Emphasis Frequency", "", 0, 0, 1), 1 },
        { param ("wetLevel", "", "", 0, 0, 1), 2 },
        { param ("slew", "Slew mix", "ms", 0, 0, 1), 2 },   // blend before time
        { param ("voiceCount", "", "", 0, 0, 1), 4 },
        { param ("shapeIndex", "", "", 0, 0, 1), 4 },
        { param ("limiterCeiling", "", "dB", 0, 0, 1), 5 },
        { param ("x", "Threshold", "dB", 0, 0, 1), 5 },
        { param ("spread", "", "ms", 0, 0, 1), 0 },
        { param ("attack", "", "", 0, 0, 1), 0 },
        { param ("depth", "Depth", "", 0, 0, 1), 3 },
        { param ("x", "", "hz", 0, 0, 1), 3 },   // the unit test is case-sensitive
        { param ("x", "", "MS", 0, 0, 1), 3 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (classifyTuningParam (c.p), c.expected) << c.p.key << " " << c.p.label << " " << c.p.unit;
}

TEST (TuningDragMapping, CardValuesByClass)
{
    // The middle of a 122 px card: t = 0.5.
    const R card (100, 50, 122, 20);
    // With 11 px off each side the card leaves 100 px of travel from x = 111, so t = (161 - 111) /
    // 100 = 0.5.
    const P mid (161, 60);
    // Time bends towards the short end: 796.7 fits 20 + 1980 * 0.5^1.35, where a straight line
    // would give 1010.
    EXPECT_NEAR (tuningValueFromDrag (card, mid, param ("delayTime", "", "ms", 0, 20, 2000)), 796.7f, 0.1f);
    EXPECT_NEAR (tuningValueFromDrag (card, mid, param ("f", "", "Hz", 0, 20, 2000)), 200.0f, 0.01f);
    EXPECT_NEAR (tuningValueFromDrag (card, mid, param ("depth", "", "", 0, 20, 2000)), 1010.0f, 0.01f);

    // Ends and margins: 11 px in from each side.
    EXPECT_EQ (tuningValueFromDrag (card, { 111, 60 }, param ("depth", "", "", 0, 20, 2000)), 20.0f);
    EXPECT_EQ (tuningValueFromDrag (card, { 500, 60 }, param ("depth", "", "", 0, 20, 2000)), 2000.0f);

    // A 22 px card maps everything to the minimum.
    EXPECT_EQ (tuningValueFromDrag ({ 0, 0, 22, 40 }, { 20, 5 }, param ("depth", "", "", 0, 3, 9)), 3.0f);

    // Dynamics: across on a 31 px card, down (top = maximum) from 32 px.
    const auto threshold = param ("threshold", "", "dB", -30, -60, 0);
    // At 31 px y is ignored and x = 61 gives t = 0.5, so -60 + 0.5 * 60 = -30. One pixel taller,
    // the same press reads y instead, and the top gives 0.
    EXPECT_NEAR (tuningValueFromDrag ({ 0, 0, 122, 31 }, { 61, 0 }, threshold), -30.0f, 1e-4f);
    EXPECT_EQ (tuningValueFromDrag ({ 0, 0, 122, 32 }, { 61, 0 }, threshold), 0.0f);
    EXPECT_EQ (tuningValueFromDrag ({ 0, 0, 122, 32 }, { 61, 40 }, threshold), -60.0f);

    // Discrete values snap, halves away from zero; a frequency from 0 uses 1.
    EXPECT_EQ (tuningValueFromDrag (card, mid, param ("voiceCount", "", "", 2, 1, 8)), 5.0f);
    EXPECT_EQ (tuningValueFromDrag ({ 0, 0, 122, 20 }, { 0, 0 }, param ("f", "", "Hz", 0, 0, 1000)), 1.0f);
    // The scale runs by ratio, which cannot start at 0. From 1 to 10000 the middle is 10000^0.5 =
    // 100.
    EXPECT_NEAR (tuningValueFromDrag ({ 0, 0, 122, 20 }, { 61, 0 }, param ("f", "", "Hz", 0, 0, 10000)), 100.0f, 0.01f);

    // A range upside down or not finite never gives a value outside it.
    EXPECT_EQ (tuningValueFromDrag (card, mid, param ("depth", "", "", 0, 5, 5)), 5.0f);
    EXPECT_EQ (tuningValueFromDrag (card, mid, param ("depth", "", "", 0, 9, 1)), 9.0f);
    EXPECT_FALSE (std::isfinite (tuningValueFromDrag (card, mid, param ("depth", "", "", 0, NAN, 1))));
}

// Pictures have no side margin: in this area x = 10 is t = 0 and x = 60 is t = 0.5. The last
// argument is the visual family, which can outweigh the unit: the same Hz parameter gives about
// 693 in family 3 and 12010 in family 2.
TEST (TuningDragMapping, PictureValuesByFamily)
{
    const R area (10, 20, 100, 50);
    const auto hz = param ("hpfCutoffHz", "", "Hz", 100, 20, 24000);
    EXPECT_NEAR (visualValueFromDrag (area, { 10, 0 }, hz, 3), 20.0f, 0.01f);
    EXPECT_NEAR (visualValueFromDrag (area, { 60, 0 }, hz, 3), std::sqrt (20.0f * 24000.0f), 0.5f);
    EXPECT_NEAR (visualValueFromDrag (area, { 60, 0 }, hz, 2), 12010.0f, 0.5f) << "linear outside tone pictures";

    // The middle reads -30 for both thresholds, as the position is not spread over the parameter's
    // own range; -20 to 0 would otherwise give -10. The clamp then lifts -30 to -20.
    EXPECT_NEAR (visualValueFromDrag (area, { 60, 0 }, param ("limiterThresholdDb", "", "dB", 0, -60, 0), 5), -30.0f, 1e-4f);
    EXPECT_NEAR (visualValueFromDrag (area, { 60, 0 }, param ("limiterThresholdDb", "", "dB", 0, -20, 0), 5), -20.0f, 1e-4f)
        << "clamped to the parameter's range";

    const auto theta = param ("orbitTheta", "", "", 0, 0, 2);
    // Theta follows height: the top edge y = 20 is the maximum, the bottom y = 70 the minimum. x =
    // 0 lies left of the area and does not matter.
    EXPECT_EQ (visualValueFromDrag (area, { 0, 20 }, theta, 6), 2.0f);
    EXPECT_EQ (visualValueFromDrag (area, { 0, 70 }, theta, 6), 0.0f);
    EXPECT_EQ (visualValueFromDrag ({ 0, 0, 0, 0 }, { 5, 5 }, theta, 6), 2.0f) << "zero height: u = 0";
    EXPECT_EQ (visualValueFromDrag ({ 0, 0, 0, 0 }, { 5, 5 }, param ("d", "", "", 0, 1, 3), 1), 1.0f);
}

TEST (TuningDragMapping, PictureHandlesOnlyForWhatEachFamilyDraws)
{
    // Every module of a family: wherever the press lands, the key picked is
    // one that family draws a handle for, and a press far away still picks.
    struct Case { int family; std::function<bool (const TuningParam&)> grabbable; };
    // Each predicate restates by key or unit what the family draws, so a change to the drawn
    // handles has to be made here as well.
    const Case cases[] = {
        { 3, [] (const TuningParam& p) { return p.unit == "Hz" || p.key.containsIgnoreCase ("gain"); } },
        { 2, [] (const TuningParam& p) { return p.unit == "ms" || p.key.containsIgnoreCase ("delay"); } },
        { 5, [] (const TuningParam& p) { return p.key.containsIgnoreCase ("threshold") || p.key.containsIgnoreCase ("drive"); } },
        { 6, [] (const TuningParam& p) { return p.key.containsIgnoreCase ("theta") || p.key.containsIgnoreCase ("mix") || p.key.containsIgnoreCase ("orbit"); } },
    };
    const R area (0, 0, 300, 120);
    for (const auto& c : cases)
    {
        int modules = 0;
        for (const auto& m : getSoundModuleCatalogue())
        {
            if (m.visualFamily != c.family || m.id == macroLfoModuleId)
                continue;
            const auto core = recipeOf (m.id);
            const auto& stage = core.recipe.components[0];
            // Decides which outcome is right: a module that stores nothing grabbable must give an
            // empty key, not the nearest unsuitable one.
            bool any = false;
            for (const auto& p : stage.tuning)
                any = any || c.grabbable (p);
            for (const auto mouse : { P (0, 0), P (150, 60), P (299, 119), P (-5000, 9000) })
            {
                const auto key = pickVisualDragKey (core, stage, 0, area, mouse);
                if (! any)
                {
                    EXPECT_TRUE (key.isEmpty()) << m.id;
                    continue;
                }
                ASSERT_TRUE (key.isNotEmpty()) << m.id << " " << mouse.toString();
                EXPECT_TRUE (c.grabbable (*findStageParam (stage, key))) << m.id << " picked " << key;
            }
            ++modules;
        }
        // Without this count, a family with no modules in the catalogue would pass with nothing
        // tested.
        EXPECT_GT (modules, 0) << "family " << c.family;
    }
}

TEST (TuningDragMapping, TheNearestHandleWinsAndUnstoredKeysAreSkipped)
{
    // A module whose picture offers every key (a family outside 2, 3, 5, 6).
    juce::String moduleId;
    for (const auto& m : getSoundModuleCatalogue())
        if ((m.visualFamily == 1 || m.visualFamily == 4) && m.id != macroLfoModuleId
            && getEditableTuningKeys (recipeOf (m.id), 0).size() >= 2)
            moduleId = m.id;
    ASSERT_TRUE (moduleId.isNotEmpty());
    auto core = recipeOf (moduleId);
    auto& stage = core.recipe.components[0];
    const auto keys = getEditableTuningKeys (core, 0);
    // The other handles sit at mid-range, which leaves keys[0] alone at the left end and keys[1]
    // alone at the right for the two presses below.
    for (auto& p : stage.tuning)
        p.value = 0.5f * (p.min + p.max);
    findStageParam (stage, keys[0])->value = findStageParam (stage, keys[0])->min;
    findStageParam (stage, keys[1])->value = findStageParam (stage, keys[1])->max;

    const R area (0, 0, 200, 100);
    EXPECT_EQ (pickVisualDragKey (core, stage, 0, area, { 0, 50 }), keys[0]);
    EXPECT_EQ (pickVisualDragKey (core, stage, 0, area, { 200, 50 }), keys[1]);

    // A key the recipe does not store (written before the module had it).
    stage.tuning.erase (std::remove_if (stage.tuning.begin(), stage.tuning.end(),
                                        [&] (const TuningParam& p) { return p.key == keys[0]; }),
                        stage.tuning.end());
    // The list in keys was read before the erase and still names the lost key. Picking must pass
    // over it, as there is no stored value to drag.
    EXPECT_NE (pickVisualDragKey (core, stage, 0, area, { 0, 50 }), keys[0]);
    EXPECT_EQ (findStageParam (stage, keys[0]), nullptr);

    // An unknown module or an empty stage offers nothing.
    auto unknown = recipeOf ("no.such_module");
    EXPECT_TRUE (pickVisualDragKey (unknown, unknown.recipe.components[0], 0, area, { 0, 0 }).isEmpty());
    // The recipe passed along still has a full stage, but picking goes by the stage handed in,
    // which stores no values.
    LaneComponent empty;
    empty.component = moduleId;
    EXPECT_TRUE (pickVisualDragKey (core, empty, 0, area, { 0, 0 }).isEmpty());
}
