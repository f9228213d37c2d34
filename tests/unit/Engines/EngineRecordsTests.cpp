/*
 * Pins the values a new engine record starts with, how its tuning blocks change hands on a move,
 * and the sprites and colours of the five factory engines. The factory test walks one table and
 * checks the record from makeFactoryEngine() and the faceplate from getFactoryEngineVisual() at
 * the same index. The last test lays a legacy theme over a customised faceplate and separates what
 * is reset from what stays. The tests share no state.
 */
#include "Engines/CustomEngineDefinition.h"
#include "Engines/AssetSets.h"

#include <gtest/gtest.h>

using namespace marivolute;

TEST (EngineRecords, DefaultRecord)
{
    // Two records, because a fixed default id would pass the null check and fail only the
    // comparison.
    const CustomEngineDefinition a, b;
    EXPECT_FALSE (a.id.isNull());
    EXPECT_NE (a.id, b.id);
    EXPECT_EQ (a.nqCore, 0);
    EXPECT_EQ (a.hqCore, 1);
    EXPECT_EQ (a.factoryIndex, -1);
    EXPECT_FALSE (a.isFactory);
    EXPECT_TRUE (a.lanes.isVoid());
    // ASSERT, since the blocks are dereferenced below and a null must end the test first. The two
    // addresses must differ, or a change to one tuning would show up in the other.
    ASSERT_NE (a.nqTuning, nullptr);
    ASSERT_NE (a.hqTuning, nullptr);
    EXPECT_NE (a.nqTuning.get(), a.hqTuning.get());
    EXPECT_EQ (a.nqTuning->get (EngineInternals::hpfCutoffHz), EngineInternals::getDefault (EngineInternals::hpfCutoffHz));
    EXPECT_FALSE (a.defaultPreset.hasDefaults);
    EXPECT_FLOAT_EQ (a.defaultPreset.offset, 90.0f);

    // The faceplate defaults worth pinning: the depth response is the odd one out.
    const CustomEngineVisual v;
    EXPECT_EQ (v.depth_visual_response_ms, 150);
    for (int ms : { v.rate_visual_response_ms, v.offset_visual_response_ms, v.width_visual_response_ms, v.mix_visual_response_ms })
        EXPECT_EQ (ms, 100);
    EXPECT_EQ (v.canvas_width, 1400);
    EXPECT_EQ (v.canvas_height, 725);
    // Zero ARGB is fully transparent; opaque black would be 0xff000000.
    EXPECT_EQ (v.rate_value_colour.getARGB(), 0u);
    EXPECT_TRUE (v.assets.empty());
}

TEST (EngineRecords, MovingTransfersTheTuningBlocks)
{
    CustomEngineDefinition a;
    a.nqTuning->set (EngineInternals::lpfQ, 3.5f);
    // The address is kept so that the test can tell a handed-over block from a cloned one without
    // touching the moved-from record.
    auto* block = a.nqTuning.get();
    const auto id = a.id;

    CustomEngineDefinition b (std::move (a));
    EXPECT_EQ (b.nqTuning.get(), block);
    EXPECT_EQ (b.id, id);
    EXPECT_FLOAT_EQ (b.nqTuning->get (EngineInternals::lpfQ), 3.5f);
    static_assert (! std::is_copy_constructible_v<CustomEngineDefinition>);
}

TEST (EngineRecords, FactoryEngines)
{
    struct Row { const char* id; const char* name; int knobs[4]; int mix, thumb, background; juce::uint32 accent, text; };
    // Sprite numbers do not follow from the row index, so they are spelled out: row 1 uses knobs 8
    // to 11, mix and thumb 2, but background 1. The knobs run rate, depth, offset, width.
    const Row rows[] = {
        { "00000000000000000000000000000001", "Green", { 0, 1, 2, 3 }, 0, 0, 0, 0xff80ef80, 0xff9dbd78 },
        { "00000000000000000000000000000002", "Blue", { 8, 9, 10, 11 }, 2, 2, 1, 0xff7fb8ff, 0xff7fb8ff },
        { "00000000000000000000000000000003", "Red", { 4, 5, 6, 7 }, 1, 1, 2, 0xffff8d8b, 0xffff8d8b },
        { "00000000000000000000000000000004", "Purple", { 12, 13, 14, 15 }, 3, 3, 3, 0xffb88dd8, 0xffb88dd8 },
        { "00000000000000000000000000000005", "Black", { 16, 17, 18, 19 }, 4, 4, 4, 0xffffffff, 0xffd4d4d4 },
    };

    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (i);
        const auto& row = rows[i];
        const auto e = makeFactoryEngine (i);
        EXPECT_EQ (e.id.toString(), row.id);
        EXPECT_EQ (e.name, row.name);
        // Row 3 gives cores 6 and 7; row 0 gives 0 and 1, the same pair as a default record.
        EXPECT_EQ (e.nqCore, 2 * i);
        EXPECT_EQ (e.hqCore, 2 * i + 1);
        EXPECT_EQ (e.tags, (std::vector<juce::String> { "Factory" }));
        EXPECT_TRUE (e.isFactory);
        EXPECT_EQ (e.factoryIndex, i);
        EXPECT_FALSE (e.description.isEmpty());
        EXPECT_FALSE (e.defaultPreset.hasDefaults);

        const auto& v = getFactoryEngineVisual (i);
        EXPECT_EQ (v.rate_knob_sprite, row.knobs[0]);
        EXPECT_EQ (v.depth_knob_sprite, row.knobs[1]);
        EXPECT_EQ (v.offset_knob_sprite, row.knobs[2]);
        EXPECT_EQ (v.width_knob_sprite, row.knobs[3]);
        EXPECT_EQ (v.mix_knob_sprite, row.mix);
        EXPECT_EQ (v.slider_thumb_sprite, row.thumb);
        EXPECT_EQ (v.background_set, row.background);
        EXPECT_EQ (v.accent_colour.getARGB(), row.accent);
        EXPECT_EQ (v.value_text_colour.getARGB(), row.text);
        EXPECT_TRUE (v.assets.empty());

        // The record's art is the seven factory refs its faceplate names.
        ASSERT_EQ (e.visual.assets.size(), 7u);
        // Slot 0 holds the rate knob's sprite and slot 6 the background. The size check above is
        // an ASSERT so that these cannot index past the end.
        EXPECT_EQ (e.visual.assets[0].index, row.knobs[0]);
        EXPECT_EQ (e.visual.assets[6].role, "background");
        EXPECT_EQ (e.visual.assets[6].index, row.background);
    }

    EXPECT_EQ (makeFactoryEngine (-3).name, "Green");
    EXPECT_EQ (makeFactoryEngine (9).name, "Black");
    // Comparing addresses shows that a clamped index returns the very same object, not an equal
    // copy.
    EXPECT_EQ (&getFactoryEngineVisual (-3), &getFactoryEngineVisual (0));
    EXPECT_EQ (&getFactoryEngineVisual (9), &getFactoryEngineVisual (4));
}

TEST (EngineRecords, LegacyThemeKeepsTheCanvas)
{
    // The fields due to be reset get values unlike the ones expected afterwards, so a field left
    // untouched would fail.
    CustomEngineVisual v;
    v.canvas_width = 2000;
    v.canvas_height = 1000;
    v.canvas_custom = true;
    v.canvas_shape_id = "wide";
    v.mix_value_colour = juce::Colour (0xff123456);
    v.has_custom_mix_value_colour = true;
    v.rate_control_offset_x = 40;
    v.hq_control_locked = true;
    v.mix_drag_sensitivity_pct = 200;
    v.depth_visual_response_ms = 3;
    v.width_value_offset_y = -9;
    v.color_value_text_font_id = "mono";

    applyLegacyThemeVisual (v, 7); // clamps to row 4

    EXPECT_EQ (v.rate_knob_sprite, 11);
    EXPECT_EQ (v.width_knob_sprite, 11);
    EXPECT_EQ (v.mix_knob_sprite, 4);
    EXPECT_EQ (v.background_set, 4);
    EXPECT_EQ (v.accent_colour.getARGB(), 0xff808080u);
    EXPECT_EQ (v.value_text_colour.getARGB(), 0xff808080u);
    EXPECT_FLOAT_EQ (v.color_control_scale, 1.25f);
    EXPECT_FLOAT_EQ (v.rate_control_scale, 1.0f);
    EXPECT_EQ (v.rate_control_offset_x, 0);
    EXPECT_FALSE (v.hq_control_locked);
    EXPECT_EQ (v.mix_drag_sensitivity_pct, 31);
    EXPECT_EQ (v.depth_visual_response_ms, 150);
    EXPECT_EQ (v.width_value_offset_y, 0);
    EXPECT_EQ (v.color_value_text_font_id, "technology");
    // Just the flag is cleared; the colour it refers to stays, as checked below.
    EXPECT_FALSE (v.has_custom_mix_value_colour);

    // Kept: the canvas and the per-control colour values.
    EXPECT_EQ (v.canvas_width, 2000);
    EXPECT_EQ (v.canvas_height, 1000);
    EXPECT_TRUE (v.canvas_custom);
    EXPECT_EQ (v.canvas_shape_id, "wide");
    EXPECT_EQ (v.mix_value_colour.getARGB(), 0xff123456u);

    ASSERT_EQ (v.assets.size(), 7u);
    EXPECT_EQ (v.assets[0].index, 11);
    // The name follows the sprite, not the slot: slot 0 is the rate knob, yet sprite 11 is Blue's
    // width knob in the factory table.
    EXPECT_EQ (v.assets[0].name, "Blue Width");

    CustomEngineVisual low;
    applyLegacyThemeVisual (low, -2);
    EXPECT_EQ (low.accent_colour.getARGB(), 0xff80ef80u);
}
