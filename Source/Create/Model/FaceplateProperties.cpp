/*
 * Maps the id of a faceplate element to the members of FaceplateVisual that belong to it, so an
 * editor can change any control without a branch for each one. A single table holds the member
 * pointers, findElement looks up the row, and the field functions hand out one group of pointers
 * that the caller applies to a visual of its choice. An unknown id and an element without that
 * group both give nullopt. The remaining functions are plain arithmetic for default positions,
 * offsets, snapping and value limits.
 */
#include "FaceplateProperties.h"

namespace marivolute::create
{
namespace
{
using V = FaceplateVisual;

/** One faceplate element and every visual field it owns. A null member means
    the element has no such field. */
struct ElementRow
{
    const char* id;
    const char* assetRole;
    // Default centre as fractions of the canvas, one for each class of canvas shape;
    // defaultControlPosition picks among them.
    juce::Point<float> tall, square, wide;

    // The pointers come in groups, and the functions below mostly test just the first one of a
    // group before handing out the rest. A row must therefore fill a group completely or leave it
    // null; the response time is the one exception.
    int V::* offsetX;
    int V::* offsetY;
    float V::* scale;
    bool V::* hidden;
    bool V::* locked;

    juce::String V::* fontId;
    float V::* sizeScale;
    juce::Colour V::* colour;
    bool V::* hasCustomColour;
    int V::* valueX;
    int V::* valueY;

    int V::* drag;
    int V::* wheel;
    int V::* response;
    // Goes with the response pointer and is 0 in rows where that pointer is null.
    int defaultResponseMs;
};

// Pastes the element name into the member names, so "rate" yields &V::rate_control_offset_x and
// its four companions. The rows are initialised by position, so the order here must match the
// order of the members in ElementRow.
#define MARIVOLUTE_CONTROL_FIELDS(c) \
    &V::c##_control_offset_x, &V::c##_control_offset_y, &V::c##_control_scale, &V::c##_control_hidden, &V::c##_control_locked
// Six pointers, from fontId to valueY in ElementRow; the same rule of order holds.
#define MARIVOLUTE_READOUT_FIELDS(c) \
    &V::c##_value_text_font_id, &V::c##_value_text_size_scale, &V::c##_value_colour, &V::has_custom_##c##_value_colour, \
    &V::c##_value_offset_x, &V::c##_value_offset_y
#define MARIVOLUTE_FEEL_FIELDS(c) &V::c##_drag_sensitivity_pct, &V::c##_scroll_wheel_sensitivity_pct

// The color row has drag and wheel fields but no response time. The hq row has only the control
// group, and background has no fields at all, just an asset role and positions. The role cannot be
// derived from the id: color maps to "slider_thumb" and hq to "hq_switch".
const ElementRow elements[] = {
    { "rate", "rate_knob", { 0.31f, 0.25f }, { 0.28f, 0.32f }, { 0.18f, 0.42f },
      MARIVOLUTE_CONTROL_FIELDS (rate), MARIVOLUTE_READOUT_FIELDS (rate), MARIVOLUTE_FEEL_FIELDS (rate), &V::rate_visual_response_ms, 100 },
    { "depth", "depth_knob", { 0.69f, 0.25f }, { 0.72f, 0.32f }, { 0.38f, 0.42f },
      MARIVOLUTE_CONTROL_FIELDS (depth), MARIVOLUTE_READOUT_FIELDS (depth), MARIVOLUTE_FEEL_FIELDS (depth), &V::depth_visual_response_ms, 150 },
    { "offset", "offset_knob", { 0.31f, 0.49f }, { 0.28f, 0.59f }, { 0.62f, 0.42f },
      MARIVOLUTE_CONTROL_FIELDS (offset), MARIVOLUTE_READOUT_FIELDS (offset), MARIVOLUTE_FEEL_FIELDS (offset), &V::offset_visual_response_ms, 100 },
    { "width", "width_knob", { 0.69f, 0.49f }, { 0.72f, 0.59f }, { 0.82f, 0.42f },
      MARIVOLUTE_CONTROL_FIELDS (width), MARIVOLUTE_READOUT_FIELDS (width), MARIVOLUTE_FEEL_FIELDS (width), &V::width_visual_response_ms, 100 },
    { "color", "slider_thumb", { 0.5f, 0.7f }, { 0.5f, 0.77f }, { 0.5f, 0.7f },
      MARIVOLUTE_CONTROL_FIELDS (color), MARIVOLUTE_READOUT_FIELDS (color), MARIVOLUTE_FEEL_FIELDS (color), nullptr, 0 },
    { "mix", "mix_knob", { 0.5f, 0.87f }, { 0.86f, 0.83f }, { 0.88f, 0.78f },
      MARIVOLUTE_CONTROL_FIELDS (mix), MARIVOLUTE_READOUT_FIELDS (mix), MARIVOLUTE_FEEL_FIELDS (mix), &V::mix_visual_response_ms, 100 },
    { "hq", "hq_switch", { 0.5f, 0.61f }, { 0.5f, 0.47f }, { 0.5f, 0.55f },
      MARIVOLUTE_CONTROL_FIELDS (hq), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0 },
    { "background", "background", { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 0.5f, 0.5f },
      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
      nullptr, nullptr, nullptr, 0 },
};

#undef MARIVOLUTE_CONTROL_FIELDS
#undef MARIVOLUTE_READOUT_FIELDS
#undef MARIVOLUTE_FEEL_FIELDS

// Exact, case-sensitive match; null for an unknown or empty id, which every caller has to test.
const ElementRow* findElement (const juce::String& id)
{
    for (const auto& row : elements)
        if (id == row.id)
            return &row;
    return nullptr;
}
} // namespace

// The ids of the six rows that own readout fields, in table order. A change to those rows has to
// be made here too.
const char* const readoutParameterIds[6] = { "rate", "depth", "offset", "width", "color", "mix" };

juce::String assetRoleForTarget (const CreateSelectedTarget& target)
{
    const auto* row = findElement (target.id);
    return row != nullptr ? juce::String (row->assetRole) : juce::String();
}

juce::Point<float> defaultControlPosition (const FaceplateVisual& visual, const CreateSelectedTarget& target)
{
    const auto* row = findElement (target.id);
    if (row == nullptr)
        return { 0.5f, 0.5f };

    // The lower bound of 1 keeps an unset canvas from dividing by zero. An 800 x 1200 canvas gives
    // 0.67 and is tall, 1000 x 1000 gives 1 and is square, 1600 x 1000 gives 1.6 and is wide;
    // exactly 0.86 already counts as square.
    const float aspect = (float) juce::jmax (visual.canvas_width, 1) / (float) juce::jmax (visual.canvas_height, 1);
    if (aspect < 0.86f)
        return row->tall;
    if (aspect <= 1.18f)
        return row->square;
    return row->wide;
}

float visualHalfWidth (const FaceplateVisual& visual)
{
    // Half the canvas width, with a floor of 160, so a missing or tiny width still gives a usable
    // extent to scale offsets by.
    return (float) juce::jmax (visual.canvas_width, 320) * 0.5f;
}

float visualHalfHeight (const FaceplateVisual& visual)
{
    return (float) juce::jmax (visual.canvas_height, 240) * 0.5f;
}

// Turns a wanted position p into an offset from the default position d. With a half extent of 500,
// p = 0.6 and d = 0.5 the offset is 50, provided the limits leave both values alone. The position
// is limited before the subtraction and the offset after it, so both ranges hold.
int placedControlOffset (float halfExtent, float p, float d)
{
    const float position = juce::jlimit (minPlacePosition, maxPlacePosition, p);
    return clampFaceplateOffset (juce::roundToInt (halfExtent * (position - d)));
}

int snapToStep (int value, int step)
{
    // A step of zero or less counts as 1, which avoids a division by zero and returns the value
    // unchanged. With a step of 10, 27 becomes 30 and -27 becomes -30.
    const int s = juce::jmax (step, 1);
    return s * juce::roundToInt ((float) value / (float) s);
}

int clampFaceplateOffset (int v) { return juce::jlimit (-maxFaceplateOffset, maxFaceplateOffset, v); }
float clampControlScale (float v) { return juce::jlimit (minControlScale, maxControlScale, v); }
float clampReadoutSizeScale (float v) { return juce::jlimit (minReadoutSizeScale, maxReadoutSizeScale, v); }
// Neither sensitivity can reach zero, which keeps drag and wheel from going dead, while a response
// time of 0 ms is allowed.
int clampDragSensitivityPct (int v) { return juce::jlimit (10, 400, v); }
int clampWheelSensitivityPct (int v) { return juce::jlimit (5, 200, v); }
int clampVisualResponseMs (int v) { return juce::jlimit (0, 500, v); }

// Gives member pointers, not values, so the result stays usable for any visual. The background has
// no offset fields and gives nullopt.
std::optional<ControlOffsetFields> controlOffsetFields (const juce::String& id)
{
    if (const auto* row = findElement (id); row != nullptr && row->offsetX != nullptr)
        return ControlOffsetFields { row->offsetX, row->offsetY };
    return std::nullopt;
}

std::optional<float FaceplateVisual::*> controlScaleField (const juce::String& id)
{
    if (const auto* row = findElement (id); row != nullptr && row->scale != nullptr)
        return row->scale;
    return std::nullopt;
}

// Tests the hidden pointer only; the locked one comes from the same group and is set with it.
std::optional<ControlFlagFields> controlHiddenLockedFields (const juce::String& id)
{
    if (const auto* row = findElement (id); row != nullptr && row->hidden != nullptr)
        return ControlFlagFields { row->hidden, row->locked };
    return std::nullopt;
}

// Only rows with a readout answer, so "hq" and "background" give nullopt although both ids exist
// in the table.
std::optional<ValueTextStyleFields> valueTextStyleFields (const juce::String& parameter)
{
    if (const auto* row = findElement (parameter); row != nullptr && row->fontId != nullptr)
        return ValueTextStyleFields { row->fontId, row->sizeScale };
    return std::nullopt;
}

std::optional<ValueColourFields> valueColourFields (const juce::String& parameter)
{
    if (const auto* row = findElement (parameter); row != nullptr && row->colour != nullptr)
        return ValueColourFields { row->colour, row->hasCustomColour };
    return std::nullopt;
}

// Uses the same result type as controlOffsetFields, but these fields move the readout and not the
// control; the type alone does not tell the two apart.
std::optional<ControlOffsetFields> valueOffsetFields (const juce::String& parameter)
{
    if (const auto* row = findElement (parameter); row != nullptr && row->valueX != nullptr)
        return ControlOffsetFields { row->valueX, row->valueY };
    return std::nullopt;
}

// Decided by the drag pointer alone. For "color" the result is present but its response pointer is
// null and its default 0, so a caller must test that pointer before using it.
std::optional<ControlFeelFields> getControlFeelFields (const juce::String& id)
{
    if (const auto* row = findElement (id); row != nullptr && row->drag != nullptr)
        return ControlFeelFields { row->drag, row->wheel, row->response, row->defaultResponseMs };
    return std::nullopt;
}

bool hasValueReadout (const juce::String& parameter)
{
    // Having a font field is what makes a readout, so the answer is true for exactly the ids in
    // readoutParameterIds.
    return valueTextStyleFields (parameter).has_value();
}

bool isControlKind (CreateElementKind kind)
{
    return kind == CreateElementKind::rotaryControl || kind == CreateElementKind::linearControl
        || kind == CreateElementKind::toggleControl;
}

juce::String normaliseFontId (const juce::String& fontId)
{
    // Gives ids one spelling for comparison: " Mono Bold " becomes "mono bold". Spaces inside the
    // id stay.
    return fontId.trim().toLowerCase();
}
} // namespace marivolute::create
