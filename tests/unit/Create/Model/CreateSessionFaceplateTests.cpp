/*
 * Checks the session calls that edit a draft's faceplate: placement, scale, visibility, readout
 * style and the feel of its controls. A test selects a target, runs a setter inside changes(), and
 * compares the draft's JSON text before and after along with the notices sent. Setters act on the
 * current selection, or on the shared readout style, so the selection has to be made first, and
 * numbers outside a range are cut to it. Values are also written straight through visual() to set
 * up a state without notices, including values beyond the limits.
 */
#include "CreateSessionFixture.h"

#include "Create/Model/EngineDraftJson.h"

#include <functional>
#include <limits>

using marivolute::create::CreateElementKind;
using marivolute::create::CreateSelectedTarget;

namespace
{
// Builds the selection of a control from its id alone, which also serves as its label and as the
// control it refers to. color is the linear control, hq the toggle, and any other text becomes
// rotary unchecked.
CreateSelectedTarget controlTarget (const juce::String& id)
{
    const auto kind = id == "color" ? CreateElementKind::linearControl
                    : id == "hq"    ? CreateElementKind::toggleControl
                                    : CreateElementKind::rotaryControl;
    return { kind, id, id, id };
}

// A readout label with an id of its own; the last field ties it to the rate control, so edits made
// with it land in the rate_value fields.
const CreateSelectedTarget rateLabel { CreateElementKind::valueLabel, "rate_value", "Rate Value", "rate" };
const CreateSelectedTarget background { CreateElementKind::background, "background", "Background", {} };
} // namespace

class CreateSessionFaceplate : public CreateSessionTest
{
protected:
    void SetUp() override
    {
        CreateSessionTest::SetUp();
        session->startDraft ((int) EngineDraftOrigin::newEngine, {});
    }

    void select (const CreateSelectedTarget& target)
    {
        session->setSelectedTarget (target);
        resetCounts();
    }

    // Dereferences the active draft without a check, so a draft must be open. Writing through the
    // reference skips the limits and notices of the setters.
    marivolute::CustomEngineVisual& visual() { return session->getActiveDraft()->visual; }

    /** Runs op and reports whether it changed the draft's JSON, checking that
        a change came with exactly one visual notice before one change notice
        and that no change came with none. */
    bool changes (const std::function<void()>& op, bool notifiesAnyway = false)
    {
        // The whole draft is compared as text, so a setter that touched an unrelated stored field
        // would show as a change too.
        const auto before = draftJsonText (*session->getActiveDraft());
        resetCounts();
        bool visualFirst = true;
        session->onChanged = [&] { ++notices; };
        session->onVisualChanged = [&] (const marivolute::CustomEngineVisual&) {
            visualFirst = visualFirst && notices == 0;
            ++visuals;
        };
        op();
        const bool changed = draftJsonText (*session->getActiveDraft()) != before;
        // Some setters notify even when the value stays the same; notifiesAnyway expects their one
        // pair of notices, while the return value still tells whether the JSON changed.
        const int expected = changed || notifiesAnyway ? 1 : 0;
        EXPECT_EQ (notices, expected);
        EXPECT_EQ (visuals, expected);
        EXPECT_TRUE (visualFirst);
        return changed;
    }
};

TEST_F (CreateSessionFaceplate, WithoutADraftGettersGiveDefaultsAndSettersDoNothing)
{
    session->closeAllDrafts();
    // A control is selected although no draft is open, so the getters below fall back for want of
    // a draft and not for want of a selection.
    session->setSelectedTarget (controlTarget ("depth"));
    resetCounts();

    EXPECT_EQ (session->getGlobalValueTextColour(), juce::Colour (0xff80ef80));
    EXPECT_EQ (session->getSelectedValueColour(), juce::Colour (0xff80ef80));
    EXPECT_EQ (session->getGlobalValueTextFontId(), "technology");
    EXPECT_EQ (session->getSelectedValueFontId(), "technology");
    EXPECT_FALSE (session->isGlobalValueTextBold());
    EXPECT_EQ (session->getGlobalValueTextSizeScale(), 1.0f);
    EXPECT_EQ (session->getSelectedValueSizeScale(), 1.0f);
    EXPECT_EQ (session->getSelectedControlScale(), 1.0f);
    EXPECT_EQ (session->getSelectedControlOffset(), juce::Point<int>());
    EXPECT_EQ (session->getSelectedDragSensitivity(), 31);
    EXPECT_EQ (session->getSelectedWheelSensitivity(), 25);
    EXPECT_EQ (session->getSelectedVisualResponseMs(), 0);
    EXPECT_FALSE (session->selectionHasValueReadout() || session->isControlSelected() || session->selectionHasPlacement()
                  || session->selectedHasInteractionFeel() || session->selectedHasVisualResponse());

    session->setGlobalValueTextColour (juce::Colours::red);
    session->setGlobalValueTextFont ("mono");
    session->applyGlobalReadoutStyleToAll();
    session->setSelectedControlX (0.2f);
    session->setSelectedControlScale (1.4f);
    session->snapSelectedPlacement (8);
    session->setSelectedDragSensitivity (90);
    session->resetSelectedInteractionFeel();
    EXPECT_EQ (notices + visuals, 0);
}

TEST_F (CreateSessionFaceplate, PlacingAControlFollowsTheCanvasShape)
{
    // stored is the noted factor times half the canvas side, rounded and limited to 320 either
    // way: on 1400 x 725 half the width is 700, and 700 x 0.32 = 224. The widths 859, 860, 1180
    // and 1181 at a height of 1000 sit on both sides of the shape limits: ratios 0.86 and 1.18
    // still count as square, 0.859 as tall and 1.181 as wide.
    struct Case { int w, h; const char* id; bool vertical; float position; int stored; };
    const Case cases[] = {
        { 1400, 725, "rate", false, 0.5f, 224 },   // wide: 700 x 0.32
        { 1400, 725, "width", false, 0.95f, 91 },  // 700 x 0.13
        { 800, 1000, "mix", true, 0.05f, -320 },   // tall: 500 x -0.82 = -410, limited
        { 860, 1000, "rate", false, 0.5f, 95 },    // square: 430 x 0.22 = 94.6
        { 859, 1000, "rate", false, 0.5f, 82 },    // tall: 429.5 x 0.19 = 81.6
        { 1180, 1000, "depth", true, 0.5f, 90 },   // square: 500 x 0.18
        { 1181, 1000, "depth", true, 0.5f, 40 },   // wide: 500 x 0.08
        { 200, 100, "hq", true, 0.95f, 48 },       // half height floors at 120: 120 x 0.4
        { 1400, 725, "color", true, 0.7f, 0 },     // already at its default
    };
    for (const auto& c : cases)
    {
        visual().canvas_width = c.w;
        visual().canvas_height = c.h;
        select (controlTarget (c.id));
        const bool moved = changes ([&] {
            if (c.vertical)
                session->setSelectedControlY (c.position);
            else
                session->setSelectedControlX (c.position);
        });
        const auto offset = session->getSelectedControlOffset();
        EXPECT_EQ (c.vertical ? offset.y : offset.x, c.stored) << c.id << " on " << c.w << " x " << c.h;
        // Offsets carry over between cases, and this check holds because each non-zero result
        // differs from what its control had before: rate goes 0, 224, 95, 82. color lands on its
        // default of 0 and does not move.
        EXPECT_EQ (moved, c.stored != 0) << c.id;

        // The same place again changes nothing and says nothing.
        EXPECT_FALSE (changes ([&] { c.vertical ? session->setSelectedControlY (c.position) : session->setSelectedControlX (c.position); }));
    }

    for (const auto& notAControl : { rateLabel, background })
    {
        select (notAControl);
        EXPECT_FALSE (changes ([&] { session->setSelectedControlX (0.9f); })) << notAControl.label;
        EXPECT_FALSE (session->isControlSelected());
    }
}

TEST_F (CreateSessionFaceplate, OffsetsScaleAndFlagsOfTheSelectedControl)
{
    select (controlTarget ("offset"));
    EXPECT_TRUE (changes ([&] { session->setSelectedControlOffset ({ 500, -17 }); }));
    EXPECT_EQ (session->getSelectedControlOffset(), juce::Point<int> (320, -17));
    EXPECT_EQ (visual().offset_control_offset_x, 320);
    EXPECT_FALSE (changes ([&] { session->setSelectedControlOffset ({ 320, -17 }); }, true)); // always notifies

    EXPECT_TRUE (changes ([&] { session->setSelectedControlScale (1.6001f); }));
    EXPECT_EQ (visual().offset_control_scale, 1.6f);
    EXPECT_TRUE (changes ([&] { session->resetSelectedControlScale(); }));
    // A value 0.00005 away from the stored 1.0 is taken as the same, so it neither alters the
    // draft nor notifies.
    EXPECT_FALSE (changes ([&] { session->setSelectedControlScale (1.00005f); }));
    EXPECT_FALSE (changes ([&] { session->resetSelectedControlScale(); }));
    // Put in past the setter: the getter limits what it reads, so an out-of-range stored scale
    // still comes out as 1.6.
    visual().offset_control_scale = 7.0f;
    EXPECT_EQ (session->getSelectedControlScale(), 1.6f);

    EXPECT_TRUE (changes ([&] { session->setSelectedControlHidden (true); }));
    EXPECT_TRUE (session->isSelectedControlHidden());
    EXPECT_FALSE (changes ([&] { session->setSelectedControlHidden (true); }));
    EXPECT_TRUE (changes ([&] { session->setSelectedControlLocked (true); }));
    EXPECT_TRUE (visual().offset_control_locked);
    EXPECT_FALSE (visual().rate_control_locked);
}

TEST_F (CreateSessionFaceplate, SnappingAndResettingOffsets)
{
    select (controlTarget ("mix"));
    visual().mix_control_offset_x = 24;
    visual().mix_control_offset_y = 40;
    visual().mix_value_offset_x = -24;
    visual().mix_value_offset_y = 317;

    // Each offset goes to the nearest multiple of 16, with ties to the even one: 24 / 16 = 1.5
    // becomes 2 and gives 32, 40 / 16 = 2.5 also becomes 2 and gives 32, and -1.5 becomes -2 and
    // gives -32. 317 / 16 = 19.8 becomes 20 and gives 320.
    EXPECT_TRUE (changes ([&] { session->snapSelectedPlacement (16); }));
    EXPECT_EQ (session->getSelectedControlOffset(), juce::Point<int> (32, 32));
    EXPECT_EQ (session->getSelectedValueOffset(), juce::Point<int> (-32, 320)); // 320 stays inside the limit
    EXPECT_FALSE (changes ([&] { session->snapSelectedPlacement (16); }));
    EXPECT_FALSE (changes ([&] { session->snapSelectedPlacement (0); })); // a step of 1

    EXPECT_TRUE (changes ([&] { session->resetSelectedOffsets(); }));
    EXPECT_EQ (session->getSelectedControlOffset(), juce::Point<int>());
    EXPECT_EQ (session->getSelectedValueOffset(), juce::Point<int>());
    EXPECT_FALSE (changes ([&] { session->resetSelectedOffsets(); }));

    // A value label snaps and resets only its readout offset.
    visual().rate_control_offset_x = 5;
    // Both offsets start at 5. With a step of 8 the readout goes to 8, as 5 / 8 = 0.625 rounds to
    // 1, while the control keeps its 5.
    visual().rate_value_offset_x = 5;
    select (rateLabel);
    EXPECT_TRUE (session->selectionHasPlacement());
    EXPECT_TRUE (changes ([&] { session->snapSelectedPlacement (8); }));
    EXPECT_EQ (visual().rate_value_offset_x, 8);
    EXPECT_EQ (visual().rate_control_offset_x, 5);
}

TEST_F (CreateSessionFaceplate, ReadoutStyleOfOneReadoutAndOfAll)
{
    select (controlTarget ("width"));
    EXPECT_TRUE (changes ([&] { session->setSelectedValueFont ("  DORVAN  "); }));
    EXPECT_EQ (visual().width_value_text_font_id, "dorvan");
    EXPECT_EQ (session->getSelectedValueFontId(), "dorvan");
    visual().value_text_font_id = "plex";
    EXPECT_TRUE (changes ([&] { session->setSelectedValueFont ("   "); }));
    EXPECT_EQ (visual().width_value_text_font_id, "plex");

    EXPECT_TRUE (changes ([&] { session->setSelectedValueSizeScale (0.1f); }));
    EXPECT_EQ (session->getSelectedValueSizeScale(), 0.65f);

    EXPECT_TRUE (changes ([&] { session->setSelectedValueColour (juce::Colour (0xff112233)); }));
    EXPECT_TRUE (session->selectedHasCustomValueColour());
    EXPECT_EQ (session->getSelectedValueColour(), juce::Colour (0xff112233));

    // Applying the global style to all hides each custom colour but keeps it.
    EXPECT_TRUE (changes ([&] { session->applyGlobalReadoutStyleToAll(); }));
    EXPECT_EQ (session->getSelectedValueColour(), visual().value_text_colour);
    EXPECT_EQ (visual().width_value_colour, juce::Colour (0xff112233));
    EXPECT_FALSE (visual().has_custom_width_value_colour);
    EXPECT_EQ (visual().width_value_text_size_scale, 1.0f);
    EXPECT_EQ (visual().color_value_text_font_id, "plex");

    // An empty global font means technology, and it is copied into the six readouts, replacing the
    // plex set before.
    EXPECT_TRUE (changes ([&] { session->setGlobalValueTextFont (""); }));
    EXPECT_EQ (visual().value_text_font_id, "technology");
    for (const auto* font : { &visual().rate_value_text_font_id, &visual().depth_value_text_font_id, &visual().offset_value_text_font_id,
                              &visual().width_value_text_font_id, &visual().color_value_text_font_id, &visual().mix_value_text_font_id })
        EXPECT_EQ (*font, "technology");

    EXPECT_TRUE (changes ([&] { session->setGlobalValueTextSizeScale (3.0f); }));
    EXPECT_EQ (visual().value_text_size_scale, 1.6f);
    EXPECT_EQ (visual().mix_value_text_size_scale, 1.6f);

    // Reset to the global style says something only when something changed.
    EXPECT_FALSE (changes ([&] { session->resetSelectedReadoutStyle(); }));
    visual().width_value_text_size_scale = 0.8f;
    EXPECT_TRUE (changes ([&] { session->resetSelectedReadoutStyle(); }));
    EXPECT_EQ (visual().width_value_text_size_scale, 1.6f);
    session->setSelectedValueColour (juce::Colours::blue);
    EXPECT_TRUE (changes ([&] { session->resetSelectedReadoutStyle(); }));
    // This time the custom-colour flag was on, so the reset clears the stored colour as well, to
    // transparent black.
    EXPECT_EQ (visual().width_value_colour, juce::Colour (0x00000000));

    EXPECT_FALSE (changes ([&] { session->clearSelectedValueColour(); }, true));

    // The core switch has no readout: its readout setters do nothing.
    select (controlTarget ("hq"));
    EXPECT_FALSE (session->selectionHasValueReadout());
    EXPECT_FALSE (changes ([&] { session->setSelectedValueColour (juce::Colours::red); }));
    EXPECT_FALSE (changes ([&] { session->setSelectedValueFont ("mono"); }));
    EXPECT_EQ (session->getSelectedValueFontId(), "technology");
}

TEST_F (CreateSessionFaceplate, InteractionFeelLimitsAndResets)
{
    select (controlTarget ("depth"));
    // Drag sensitivity runs from 10 to 400, wheel sensitivity goes up to 200 and response time up
    // to 500; the setters cut values beyond that before storing them.
    EXPECT_TRUE (changes ([&] { session->setSelectedDragSensitivity (5); }));
    EXPECT_EQ (session->getSelectedDragSensitivity(), 10);
    EXPECT_TRUE (changes ([&] { session->setSelectedWheelSensitivity (500); }));
    EXPECT_EQ (visual().depth_scroll_wheel_sensitivity_pct, 200);
    EXPECT_TRUE (changes ([&] { session->setSelectedVisualResponseMs (900); }));
    EXPECT_EQ (session->getSelectedVisualResponseMs(), 500);
    // 501 is cut to 500 before it is compared with the stored value, so it counts as no change.
    EXPECT_FALSE (changes ([&] { session->setSelectedVisualResponseMs (501); }));

    EXPECT_TRUE (changes ([&] { session->resetSelectedInteractionFeel(); }));
    EXPECT_EQ (visual().depth_drag_sensitivity_pct, 31);
    EXPECT_EQ (visual().depth_scroll_wheel_sensitivity_pct, 25);
    EXPECT_EQ (visual().depth_visual_response_ms, 150);
    EXPECT_FALSE (changes ([&] { session->resetSelectedInteractionFeel(); }));

    visual().depth_drag_sensitivity_pct = 9999;
    EXPECT_EQ (session->getSelectedDragSensitivity(), 400);

    // A linear control has drag and wheel settings but no visual response: the setter is ignored
    // and the getter gives 0.
    select (controlTarget ("color"));
    EXPECT_TRUE (session->selectedHasInteractionFeel());
    EXPECT_FALSE (session->selectedHasVisualResponse());
    EXPECT_FALSE (changes ([&] { session->setSelectedVisualResponseMs (300); }));
    EXPECT_EQ (session->getSelectedVisualResponseMs(), 0);

    select (controlTarget ("hq"));
    EXPECT_FALSE (session->selectedHasInteractionFeel());
    EXPECT_FALSE (changes ([&] { session->setSelectedDragSensitivity (100); }));
    EXPECT_EQ (session->getSelectedDragSensitivity(), 31);
}

TEST_F (CreateSessionFaceplate, ANumberThatIsNotFiniteChangesNothingAndTellsNobody)
{
    // Every setter of the faceplate properties that takes a number, on a
    // selection where a finite value would change something.
    struct Case { const char* what; CreateSelectedTarget target; std::function<void (float)> set; float finite; };
    // Each finite value differs from what the rows before left behind: the global size of 0.7 is
    // copied to the readouts, and 1.2 and 1.3 then still change depth and rate.
    const Case cases[] = {
        { "global readout size", controlTarget ("rate"), [this] (float v) { session->setGlobalValueTextSizeScale (v); }, 0.7f },
        { "readout size", controlTarget ("depth"), [this] (float v) { session->setSelectedValueSizeScale (v); }, 1.2f },
        { "readout size of a value label", rateLabel, [this] (float v) { session->setSelectedValueSizeScale (v); }, 1.3f },
        { "control scale", controlTarget ("width"), [this] (float v) { session->setSelectedControlScale (v); }, 0.7f },
        { "control x", controlTarget ("mix"), [this] (float v) { session->setSelectedControlX (v); }, 0.7f },
        { "control y", controlTarget ("hq"), [this] (float v) { session->setSelectedControlY (v); }, 0.7f },
    };
    // A range limit alone would not stop these: infinity would be cut to a legal maximum and
    // stored, and NaN compares false with both bounds and could pass through. They have to be
    // turned away before any limiting.
    const float values[] = { std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() };

    for (const auto& c : cases)
    {
        select (c.target);
        for (const float v : values)
            EXPECT_FALSE (changes ([&] { c.set (v); })) << c.what << " " << v;
        // Shows that the refusals above were not simply due to a selection on which the setter
        // does nothing.
        EXPECT_TRUE (changes ([&] { c.set (c.finite); })) << c.what << ": a finite value still applies";
    }

    const auto& v = visual();
    // The scales are the float fields written above; the placement offsets are stored as whole
    // numbers, which cannot be NaN or infinite.
    for (const float scale : { v.value_text_size_scale, v.depth_value_text_size_scale, v.rate_value_text_size_scale,
                               v.width_control_scale })
        EXPECT_TRUE (std::isfinite (scale));
}
