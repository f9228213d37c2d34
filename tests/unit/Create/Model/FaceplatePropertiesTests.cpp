/*
 * Checks the functions that turn a canvas size and a selected target into default positions,
 * offsets, limits and document fields. Tables of inputs and expected results drive the numeric
 * tests, with rows placed on and beside each threshold. The last test compares the selectors with
 * the fields that engineVisualFields() lists under text keys, so a selector wired to the wrong
 * member shows up as a mismatch. The tests share only small builders and no mutable state, so they
 * can run in any order.
 */
#include "Create/Model/FaceplateProperties.h"
#include "Engines/EngineVisualFields.h"

#include <gtest/gtest.h>

using namespace marivolute::create;
using V = marivolute::CustomEngineVisual;

namespace
{
CreateSelectedTarget target (const char* id)
{
    // Both strings get the same value, so a result does not depend on which of the two the tested
    // function reads.
    CreateSelectedTarget t;
    t.id = id;
    t.parameter = id;
    return t;
}

V canvas (int w, int h)
{
    V v;
    v.canvas_width = w;
    v.canvas_height = h;
    return v;
}

/** The field the engine document writes under key, found through the
    document's own table rather than the selectors under test. */
const marivolute::EngineVisualField& documentField (const juce::String& key)
{
    for (const auto& f : marivolute::engineVisualFields())
        if (key == f.key)
            return f;
    // A miss records a failure but does not stop the test, so something must still be returned.
    // The blank entry is static because the function returns a reference, which has to outlive the
    // call.
    ADD_FAILURE() << "no visual key " << key;
    static const marivolute::EngineVisualField none {};
    return none;
}
} // namespace

TEST (FaceplateProperties, AssetRoleOfEachTarget)
{
    // Matching is exact: "Rate" with a capital gets no role, and neither does an empty or unlisted
    // id. "color" breaks the id_knob pattern, so a role cannot be built from the id alone.
    const std::pair<const char*, const char*> rows[] = {
        { "rate", "rate_knob" }, { "depth", "depth_knob" }, { "offset", "offset_knob" }, { "width", "width_knob" },
        { "mix", "mix_knob" }, { "color", "slider_thumb" }, { "background", "background" }, { "hq", "hq_switch" },
        { "", "" }, { "Rate", "" }, { "engine", "" },
    };
    for (const auto& [id, role] : rows)
        EXPECT_EQ (assetRoleForTarget (target (id)), role) << id;
}

TEST (FaceplateProperties, DefaultPositionFollowsTheCanvasShapeAtItsThresholds)
{
    // The shape comes from width / height, each side raised to at least 1 first. Above 1.18 is
    // wide, 0.86 to 1.18 inclusive is square, below 0.86 is tall: 1181 / 1000 = 1.181 is wide,
    // while 1180 / 1000 is still square. Ids without a control position fall back to the centre,
    // 0.5 by 0.5, in every shape tried.
    struct Case { int w, h; const char* id; float x, y; };
    const Case cases[] = {
        { 1400, 725, "rate", 0.18f, 0.42f },   // wide
        { 1400, 725, "mix", 0.88f, 0.78f },
        { 1181, 1000, "depth", 0.38f, 0.42f }, // just above 1.18: wide
        { 1180, 1000, "depth", 0.72f, 0.32f }, // 1.18 itself: square
        { 1000, 1000, "mix", 0.86f, 0.83f },
        { 860, 1000, "offset", 0.28f, 0.59f }, // 0.86 itself: square
        { 859, 1000, "offset", 0.31f, 0.49f }, // just below: tall
        { 800, 1000, "mix", 0.5f, 0.87f },
        { 800, 1000, "hq", 0.5f, 0.61f },
        { 0, 0, "hq", 0.5f, 0.47f },            // both sides floor at 1: square
        { 0, 500, "width", 0.69f, 0.49f },      // 1 / 500: tall
        { 1400, 725, "background", 0.5f, 0.5f },
        { 800, 1000, "unknown", 0.5f, 0.5f },
        { 1000, 1000, "", 0.5f, 0.5f },
    };
    for (const auto& c : cases)
    {
        const auto p = defaultControlPosition (canvas (c.w, c.h), target (c.id));
        EXPECT_EQ (p.x, c.x) << c.w << " x " << c.h << " " << c.id;
        EXPECT_EQ (p.y, c.y) << c.w << " x " << c.h << " " << c.id;
    }
}

TEST (FaceplateProperties, HalfCanvasFactorsHaveFloors)
{
    // Half of 1400 is 700 and half of 725 is 362.5, so the fraction is kept. A 100 x 100 canvas
    // would give 50 for both, which the floors raise to 160 and 120; a negative size ends at the
    // floor too.
    EXPECT_EQ (visualHalfWidth (canvas (1400, 725)), 700.0f);
    EXPECT_EQ (visualHalfHeight (canvas (1400, 725)), 362.5f);
    EXPECT_EQ (visualHalfWidth (canvas (100, 100)), 160.0f);
    EXPECT_EQ (visualHalfHeight (canvas (100, 100)), 120.0f);
    EXPECT_EQ (visualHalfWidth (canvas (-5, -5)), 160.0f);
}

TEST (FaceplateProperties, PlacedOffsetRoundsInSinglePrecisionAndClamps)
{
    // The offset is half * (p - d), with p first limited to 0.05..0.95, then rounded with halves
    // to even and clamped to -320..320. For example 700 * (0.5 - 0.18) = 224, and 2000 * (0.95 -
    // 0.05) = 1800 ends at 320.
    struct Case { float half, p, d; int offset; };
    const Case cases[] = {
        { 700.0f, 0.5f, 0.18f, 224 },   // rate on the standard canvas
        { 700.0f, 0.95f, 0.82f, 91 },   // width
        { 500.0f, 0.05f, 0.87f, -320 }, // -410 clamps
        { 700.0f, 0.0f, 0.18f, -91 },   // p limited to 0.05
        { 700.0f, 1.0f, 0.5f, 315 },    // p limited to 0.95
        { 3.0f, 0.75f, 0.25f, 2 },      // 1.5 goes to 2
        { 5.0f, 0.75f, 0.25f, 2 },      // 2.5 goes to 2
        { 7.0f, 0.75f, 0.25f, 4 },      // 3.5 goes to 4
        { 5.0f, 0.25f, 0.75f, -2 },     // -2.5 goes to -2
        { 2000.0f, 0.95f, 0.05f, 320 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (placedControlOffset (c.half, c.p, c.d), c.offset) << c.half << " " << c.p << " " << c.d;
}

TEST (FaceplateProperties, SnapToStepRoundsHalvesToEven)
{
    // The value is divided by the step, rounded with halves to even and multiplied back. So 24 /
    // 16 = 1.5 and 40 / 16 = 2.5 both become 2 steps, 32, while 8 / 16 = 0.5 becomes 0. A zero or
    // negative step returns the value unchanged, which also avoids dividing by zero.
    struct Case { int value, step, snapped; };
    const Case cases[] = {
        { 24, 16, 32 }, { 40, 16, 32 }, { 8, 16, 0 }, { 25, 16, 32 }, { 23, 16, 16 },
        { -24, 16, -32 }, { -40, 16, -32 }, { 300, 8, 304 }, { 292, 8, 288 }, { 320, 16, 320 },
        { 5, 0, 5 }, { -7, -3, -7 }, { 0, 8, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (snapToStep (c.value, c.step), c.snapped) << c.value << " / " << c.step;
}

TEST (FaceplateProperties, Limits)
{
    // Function pointers let one loop serve several limits. Each function gets a value past its
    // limits and one inside, which must come back unchanged.
    struct FloatCase { float (*clamp) (float); float in, out; };
    const FloatCase floats[] = {
        { clampControlScale, 1.6001f, 1.6f }, { clampControlScale, 0.2f, 0.5f }, { clampControlScale, 1.2f, 1.2f },
        { clampReadoutSizeScale, 0.6f, 0.65f }, { clampReadoutSizeScale, 2.0f, 1.6f }, { clampReadoutSizeScale, 1.0f, 1.0f },
    };
    for (const auto& c : floats)
        EXPECT_EQ (c.clamp (c.in), c.out) << c.in;

    struct IntCase { int (*clamp) (int); int in, out; };
    const IntCase ints[] = {
        { clampDragSensitivityPct, 5, 10 }, { clampDragSensitivityPct, 401, 400 }, { clampDragSensitivityPct, 31, 31 },
        { clampWheelSensitivityPct, 500, 200 }, { clampWheelSensitivityPct, 4, 5 }, { clampWheelSensitivityPct, 25, 25 },
        { clampVisualResponseMs, -1, 0 }, { clampVisualResponseMs, 501, 500 }, { clampVisualResponseMs, 150, 150 },
        { clampFaceplateOffset, -321, -320 }, { clampFaceplateOffset, 321, 320 }, { clampFaceplateOffset, -17, -17 },
    };
    for (const auto& c : ints)
        EXPECT_EQ (c.clamp (c.in), c.out) << c.in;
}

TEST (FaceplateProperties, SelectorsNameTheDocumentFieldsOfEachElement)
{
    for (const juce::String c : { "rate", "depth", "offset", "width", "color", "mix", "hq" })
    {
        const auto offsets = controlOffsetFields (c);
        const auto scale = controlScaleField (c);
        const auto flags = controlHiddenLockedFields (c);
        // The optionals are dereferenced below, so a missing one must end the test here.
        ASSERT_TRUE (offsets && scale && flags) << c;
        EXPECT_EQ (offsets->x, documentField (c + "_control_offset_x").i) << c;
        EXPECT_EQ (offsets->y, documentField (c + "_control_offset_y").i) << c;
        EXPECT_EQ (*scale, documentField (c + "_control_scale").f) << c;
        EXPECT_EQ (flags->hidden, documentField (c + "_control_hidden").b) << c;
        EXPECT_EQ (flags->locked, documentField (c + "_control_locked").b) << c;
    }

    for (const juce::String c : { "rate", "depth", "offset", "width", "color", "mix" })
    {
        EXPECT_TRUE (hasValueReadout (c));
        const auto style = valueTextStyleFields (c);
        const auto colour = valueColourFields (c);
        const auto offsets = valueOffsetFields (c);
        const auto feel = getControlFeelFields (c);
        ASSERT_TRUE (style && colour && offsets && feel) << c;
        EXPECT_EQ (style->fontId, documentField (c + "_value_text_font_id").s) << c;
        EXPECT_EQ (style->sizeScale, documentField (c + "_value_text_size_scale").f) << c;
        EXPECT_EQ (colour->colour, documentField (c + "_value_colour").c) << c;
        EXPECT_EQ (colour->hasCustom, documentField ("has_custom_" + c + "_value_colour").b) << c;
        EXPECT_EQ (offsets->x, documentField (c + "_value_offset_x").i) << c;
        EXPECT_EQ (offsets->y, documentField (c + "_value_offset_y").i) << c;
        EXPECT_EQ (feel->drag, documentField (c + "_drag_sensitivity_pct").i) << c;
        EXPECT_EQ (feel->wheel, documentField (c + "_scroll_wheel_sensitivity_pct").i) << c;
        // "color" has drag and wheel fields but no response field, so its member pointer is null.
        // Code that uses the response must check for this first.
        if (c == "color")
            EXPECT_EQ (feel->response, nullptr);
        else
            EXPECT_EQ (feel->response, documentField (c + "_visual_response_ms").i) << c;
    }

    // The reset defaults are those of a new faceplate.
    const V fresh;
    // "color" is left out because applying its null member pointer to an object would be undefined
    // behaviour. The optionals are dereferenced unchecked since the loop above has already
    // asserted them.
    for (const char* c : { "rate", "depth", "offset", "width", "mix" })
        EXPECT_EQ (getControlFeelFields (c)->defaultResponseMs, fresh.*(getControlFeelFields (c)->response)) << c;
    EXPECT_EQ (getControlFeelFields ("depth")->defaultResponseMs, 150);

    // "hq" can be moved, scaled, hidden and locked like the others, but it has no value readout
    // and no feel settings.
    EXPECT_FALSE (hasValueReadout ("hq"));
    EXPECT_FALSE (valueOffsetFields ("hq"));
    EXPECT_FALSE (getControlFeelFields ("hq"));
    for (const char* other : { "background", "", "Rate", "bypass" })
    {
        EXPECT_FALSE (controlOffsetFields (other)) << other;
        EXPECT_FALSE (controlScaleField (other)) << other;
        EXPECT_FALSE (controlHiddenLockedFields (other)) << other;
        EXPECT_FALSE (valueTextStyleFields (other)) << other;
        EXPECT_FALSE (valueColourFields (other)) << other;
        EXPECT_FALSE (valueOffsetFields (other)) << other;
        EXPECT_FALSE (getControlFeelFields (other)) << other;
        EXPECT_FALSE (hasValueReadout (other)) << other;
    }
}
