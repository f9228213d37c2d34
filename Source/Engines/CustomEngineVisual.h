/*
 * Gathers the look of one engine's faceplate as plain values that start at usable defaults, so a
 * new visual can be read without a set-up step. The struct has no methods and checks nothing:
 * ranges, and the agreement between related members such as a colour and its flag, rest with the
 * code that sets them. The function below it works out from the custom flag and the shape id
 * whether the standard canvas applies.
 */
#pragma once

#include "EngineAssetRef.h"
#include <juce_graphics/juce_graphics.h>
#include <vector>

namespace marivolute
{
/** A custom engine's faceplate: factory art choices, canvas, value-text
    style, per-control placement, visibility, lock and feel, and the art the
    user chose. Member names are the keys of the document's "visual" object. */
struct CustomEngineVisual
{
    // Factory art: knob indices 0..23 (family * 4 + knob), mix 0..5,
    // slider thumb 0..4, panel set 0..5.
    int rate_knob_sprite = 0;
    // The defaults 0 to 3 are the four knobs of family 0. Index 9, for example, is 2 * 4 + 1: the
    // depth knob of family 2.
    int depth_knob_sprite = 1;
    int offset_knob_sprite = 2;
    int width_knob_sprite = 3;
    int mix_knob_sprite = 0;
    int slider_thumb_sprite = 0;
    int background_set = 0;

    // usesStandardCanvasShape tests the id and not the label, so changing the label alone leaves
    // the canvas standard.
    juce::String canvas_shape_id { "marivolute_standard" };
    juce::String canvas_shape_label { "Marivolute Standard" };
    int canvas_width = 1400;
    int canvas_height = 725;
    bool canvas_custom = false;

    juce::Colour accent_colour { 0xff80ef80 };
    juce::Colour value_text_colour { 0xff80ef80 };
    juce::String value_text_font_id { "technology" };
    float value_text_size_scale = 1.0f;
    bool value_text_bold = true;

    juce::String rate_value_text_font_id { "technology" };
    juce::String depth_value_text_font_id { "technology" };
    juce::String offset_value_text_font_id { "technology" };
    juce::String width_value_text_font_id { "technology" };
    juce::String color_value_text_font_id { "technology" };
    juce::String mix_value_text_font_id { "technology" };

    float rate_value_text_size_scale = 1.0f;
    float depth_value_text_size_scale = 1.0f;
    float offset_value_text_size_scale = 1.0f;
    float width_value_text_size_scale = 1.0f;
    float color_value_text_size_scale = 1.0f;
    float mix_value_text_size_scale = 1.0f;

    // With alpha 0 these start fully transparent, so text drawn in one without checking its flag
    // would not show.
    juce::Colour rate_value_colour { 0x00000000 };
    juce::Colour depth_value_colour { 0x00000000 };
    juce::Colour offset_value_colour { 0x00000000 };
    juce::Colour width_value_colour { 0x00000000 };
    juce::Colour color_value_colour { 0x00000000 };
    juce::Colour mix_value_colour { 0x00000000 };

    // Flag and colour are separate members: assigning a colour leaves its flag as it was, so code
    // that changes one has to handle the other too.
    bool has_custom_rate_value_colour = false;
    bool has_custom_depth_value_colour = false;
    bool has_custom_offset_value_colour = false;
    bool has_custom_width_value_colour = false;
    bool has_custom_color_value_colour = false;
    bool has_custom_mix_value_colour = false;

    int rate_control_offset_x = 0, rate_control_offset_y = 0;
    int depth_control_offset_x = 0, depth_control_offset_y = 0;
    int offset_control_offset_x = 0, offset_control_offset_y = 0;
    int width_control_offset_x = 0, width_control_offset_y = 0;
    int color_control_offset_x = 0, color_control_offset_y = 0;
    int mix_control_offset_x = 0, mix_control_offset_y = 0;
    // The hq control has offsets, a scale and hidden and locked states, but no value text,
    // sensitivity or response members, so code that treats all seven controls alike must leave it
    // out there.
    int hq_control_offset_x = 0, hq_control_offset_y = 0;

    float rate_control_scale = 1.0f;
    float depth_control_scale = 1.0f;
    float offset_control_scale = 1.0f;
    float width_control_scale = 1.0f;
    float color_control_scale = 1.0f;
    float mix_control_scale = 1.0f;
    float hq_control_scale = 1.0f;

    bool rate_control_hidden = false, rate_control_locked = false;
    bool depth_control_hidden = false, depth_control_locked = false;
    bool offset_control_hidden = false, offset_control_locked = false;
    bool width_control_hidden = false, width_control_locked = false;
    bool color_control_hidden = false, color_control_locked = false;
    bool mix_control_hidden = false, mix_control_locked = false;
    bool hq_control_hidden = false, hq_control_locked = false;

    int rate_drag_sensitivity_pct = 31;
    int depth_drag_sensitivity_pct = 31;
    int offset_drag_sensitivity_pct = 31;
    int width_drag_sensitivity_pct = 31;
    int color_drag_sensitivity_pct = 31;
    int mix_drag_sensitivity_pct = 31;

    int rate_scroll_wheel_sensitivity_pct = 25;
    int depth_scroll_wheel_sensitivity_pct = 25;
    int offset_scroll_wheel_sensitivity_pct = 25;
    int width_scroll_wheel_sensitivity_pct = 25;
    int color_scroll_wheel_sensitivity_pct = 25;
    int mix_scroll_wheel_sensitivity_pct = 25;

    // The colour control has no response time of its own.
    int rate_visual_response_ms = 100;
    // Depth starts at 150 while the other four start at 100, so one shared default would change
    // it.
    int depth_visual_response_ms = 150;
    int offset_visual_response_ms = 100;
    int width_visual_response_ms = 100;
    int mix_visual_response_ms = 100;

    int rate_value_offset_x = 0, rate_value_offset_y = 0;
    int depth_value_offset_x = 0, depth_value_offset_y = 0;
    int offset_value_offset_x = 0, offset_value_offset_y = 0;
    int width_value_offset_x = 0, width_value_offset_y = 0;
    int color_value_offset_x = 0, color_value_offset_y = 0;
    int mix_value_offset_x = 0, mix_value_offset_y = 0;

    // Starts empty. The vector does not keep roles unique, and copying the visual copies the list
    // with it.
    std::vector<EngineAssetRef> assets;
};

/** The visual lays its faceplate out on the standard canvas, the one the
    supplied panels are made for: not marked custom, and its shape id empty
    or "marivolute_standard", whatever its size. */
inline bool usesStandardCanvasShape (const CustomEngineVisual& visual)
{
    // The custom flag wins: with it set, even the standard id gives false. With it clear, a 900 by
    // 400 canvas under the default id still counts as standard. The id comparison is
    // case-sensitive.
    return ! visual.canvas_custom && (visual.canvas_shape_id.isEmpty() || visual.canvas_shape_id == "marivolute_standard");
}
} // namespace marivolute
