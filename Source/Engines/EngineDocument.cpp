/*
 * Converts a custom engine between its in-memory record and the JSON-style juce::var tree stored
 * as an engine document. The faceplate part is driven by one static table that pairs a key with a
 * member pointer, a kind, a rule and a range. The plain reader, the stricter signed reader and the
 * writer all walk that table, so its row order is part of their logic. Tuning blocks work the same
 * way from the rows of EngineInternals, while the default preset has its own short key list. The
 * whole-document reader fills the faceplate before the asset list, because the assets are derived
 * from and completed against the faceplate.
 */
#include "EngineDocument.h"
#include "EngineVisualFields.h"
#include "DocumentValues.h"
#include "AssetSets.h"
#include "../DSP/ChorusCoreRegistry.h"
#include "../Util/JsonText.h"
#include "../Util/UntrustedText.h"

#include <cmath>
#include <limits>

namespace marivolute
{
namespace
{
using V = CustomEngineVisual;
using VisualField = EngineVisualField;

// Builds a row for an int member. A range with lo above hi, such as the 0 and -1 of the canvas
// rows, tells both readers not to clamp the value on its own.
VisualField intField (const char* key, int V::* m, double lo, double hi, VisualField::Rule rule = VisualField::Rule::plain)
{
    VisualField fld { key, VisualField::Kind::integer, rule, lo, hi };
    fld.i = m;
    return fld;
}

// Floating rows always carry a real range: unlike the integer case, the readers clamp them without
// first checking that lo is not above hi.
VisualField floatField (const char* key, float V::* m, double lo, double hi)
{
    VisualField fld { key, VisualField::Kind::floating, VisualField::Rule::plain, lo, hi };
    fld.f = m;
    return fld;
}

// Only the boolean member pointer is set. The signed reader tests that pointer to recognise the
// flag row that follows a colour.
VisualField boolField (const char* key, bool V::* m)
{
    VisualField fld { key, VisualField::Kind::boolean };
    fld.b = m;
    return fld;
}

// The rule decides how the text is cleaned on reading: perControlFont rows are trimmed and
// lower-cased, and blank text leaves the seeded font alone.
VisualField textField (const char* key, juce::String V::* m, VisualField::Rule rule = VisualField::Rule::plain)
{
    VisualField fld { key, VisualField::Kind::text, rule };
    fld.s = m;
    return fld;
}

// Colours travel as text in the document, so the readers parse this member with Colour::fromString
// and the writer emits Colour::toString.
VisualField colourField (const char* key, juce::Colour V::* m)
{
    VisualField fld { key, VisualField::Kind::colour };
    fld.c = m;
    return fld;
}
} // namespace

// Expands to two arguments, the key text and the member pointer: MV_FIELD (canvas_width) becomes
// "canvas_width", &V::canvas_width. Renaming a member therefore renames its JSON key, and
// documents saved earlier would no longer supply that value.
#define MV_FIELD(name) #name, &V::name

// Builds the table on the first call and returns the same vector afterwards; initialisation of a
// function-local static is thread-safe. Rows may not be reordered freely: the four knobs must stay
// first, the global text style must precede the per-control fonts, and a flag must directly follow
// its colour.
const std::vector<EngineVisualField>& engineVisualFields()
{
    using R = VisualField::Rule;
    static const std::vector<VisualField> fields = []
    {
        std::vector<VisualField> t;
        // The positions of these first four rows, 0 to 3, are used as column numbers when the
        // signed reader converts old knob picks. A row inserted before or between them would shift
        // the resulting art.
        t.push_back (intField (MV_FIELD (rate_knob_sprite), 0, 23, R::artIndex));
        t.push_back (intField (MV_FIELD (depth_knob_sprite), 0, 23, R::artIndex));
        t.push_back (intField (MV_FIELD (offset_knob_sprite), 0, 23, R::artIndex));
        t.push_back (intField (MV_FIELD (width_knob_sprite), 0, 23, R::artIndex));
        // The mix knob has its own range of 0 to 5, and the signed reader leaves it out of the old
        // per-family conversion.
        t.push_back (intField (MV_FIELD (mix_knob_sprite), 0, 5, R::artIndex));
        t.push_back (intField (MV_FIELD (slider_thumb_sprite), 0, 4, R::artIndex));
        t.push_back (intField (MV_FIELD (background_set), 0, 5, R::artIndex));
        t.push_back (textField (MV_FIELD (canvas_shape_id)));
        t.push_back (textField (MV_FIELD (canvas_shape_label)));
        // The empty range switches off per-field clamping. Width and height depend on each other
        // through the aspect ratio, so both are corrected together once the loop has finished.
        t.push_back (intField (MV_FIELD (canvas_width), 0, -1, R::canvas));
        t.push_back (intField (MV_FIELD (canvas_height), 0, -1, R::canvas));
        t.push_back (boolField (MV_FIELD (canvas_custom)));
        t.push_back (colourField (MV_FIELD (accent_colour)));
        t.push_back (colourField (MV_FIELD (value_text_colour)));
        // The global font and the size scale below must be read before the first perControlFont
        // row, since that row triggers copying them to the six controls.
        t.push_back (textField (MV_FIELD (value_text_font_id)));
        t.push_back (floatField (MV_FIELD (value_text_size_scale), 0.65, 1.6));
        t.push_back (boolField (MV_FIELD (value_text_bold)));

        // Reaching this row seeds the per-control fonts and scales from the global style. The
        // per-control rows have to come after it, or the seeding would overwrite values already
        // read from the document.
        t.push_back (textField (MV_FIELD (rate_value_text_font_id), R::perControlFont));
        t.push_back (textField (MV_FIELD (depth_value_text_font_id), R::perControlFont));
        t.push_back (textField (MV_FIELD (offset_value_text_font_id), R::perControlFont));
        t.push_back (textField (MV_FIELD (width_value_text_font_id), R::perControlFont));
        t.push_back (textField (MV_FIELD (color_value_text_font_id), R::perControlFont));
        t.push_back (textField (MV_FIELD (mix_value_text_font_id), R::perControlFont));

        // These scales carry no special rule. An absent key leaves the scale that was seeded from
        // value_text_size_scale when the font rows began.
        t.push_back (floatField (MV_FIELD (rate_value_text_size_scale), 0.65, 1.6));
        t.push_back (floatField (MV_FIELD (depth_value_text_size_scale), 0.65, 1.6));
        t.push_back (floatField (MV_FIELD (offset_value_text_size_scale), 0.65, 1.6));
        t.push_back (floatField (MV_FIELD (width_value_text_size_scale), 0.65, 1.6));
        t.push_back (floatField (MV_FIELD (color_value_text_size_scale), 0.65, 1.6));
        t.push_back (floatField (MV_FIELD (mix_value_text_size_scale), 0.65, 1.6));

        // Each per-control colour is followed by its "is set" flag.
        t.push_back (colourField (MV_FIELD (rate_value_colour)));
        // The signed reader sets this flag through the row index after the colour, so nothing may
        // be placed between a colour and its flag.
        t.push_back (boolField (MV_FIELD (has_custom_rate_value_colour)));
        t.push_back (colourField (MV_FIELD (depth_value_colour)));
        t.push_back (boolField (MV_FIELD (has_custom_depth_value_colour)));
        t.push_back (colourField (MV_FIELD (offset_value_colour)));
        t.push_back (boolField (MV_FIELD (has_custom_offset_value_colour)));
        t.push_back (colourField (MV_FIELD (width_value_colour)));
        t.push_back (boolField (MV_FIELD (has_custom_width_value_colour)));
        t.push_back (colourField (MV_FIELD (color_value_colour)));
        t.push_back (boolField (MV_FIELD (has_custom_color_value_colour)));
        t.push_back (colourField (MV_FIELD (mix_value_colour)));
        t.push_back (boolField (MV_FIELD (has_custom_mix_value_colour)));

        t.push_back (intField (MV_FIELD (rate_control_offset_x), -320, 320));
        t.push_back (intField (MV_FIELD (rate_control_offset_y), -320, 320));
        t.push_back (intField (MV_FIELD (depth_control_offset_x), -320, 320));
        t.push_back (intField (MV_FIELD (depth_control_offset_y), -320, 320));
        t.push_back (intField (MV_FIELD (offset_control_offset_x), -320, 320));
        t.push_back (intField (MV_FIELD (offset_control_offset_y), -320, 320));
        t.push_back (intField (MV_FIELD (width_control_offset_x), -320, 320));
        t.push_back (intField (MV_FIELD (width_control_offset_y), -320, 320));
        t.push_back (intField (MV_FIELD (color_control_offset_x), -320, 320));
        t.push_back (intField (MV_FIELD (color_control_offset_y), -320, 320));
        t.push_back (intField (MV_FIELD (mix_control_offset_x), -320, 320));
        t.push_back (intField (MV_FIELD (mix_control_offset_y), -320, 320));
        t.push_back (intField (MV_FIELD (hq_control_offset_x), -320, 320));
        t.push_back (intField (MV_FIELD (hq_control_offset_y), -320, 320));

        t.push_back (floatField (MV_FIELD (rate_control_scale), 0.5, 1.6));
        t.push_back (floatField (MV_FIELD (depth_control_scale), 0.5, 1.6));
        t.push_back (floatField (MV_FIELD (offset_control_scale), 0.5, 1.6));
        t.push_back (floatField (MV_FIELD (width_control_scale), 0.5, 1.6));
        t.push_back (floatField (MV_FIELD (color_control_scale), 0.5, 1.6));
        t.push_back (floatField (MV_FIELD (mix_control_scale), 0.5, 1.6));
        t.push_back (floatField (MV_FIELD (hq_control_scale), 0.5, 1.6));

        t.push_back (boolField (MV_FIELD (rate_control_hidden)));
        t.push_back (boolField (MV_FIELD (rate_control_locked)));
        t.push_back (boolField (MV_FIELD (depth_control_hidden)));
        t.push_back (boolField (MV_FIELD (depth_control_locked)));
        t.push_back (boolField (MV_FIELD (offset_control_hidden)));
        t.push_back (boolField (MV_FIELD (offset_control_locked)));
        t.push_back (boolField (MV_FIELD (width_control_hidden)));
        t.push_back (boolField (MV_FIELD (width_control_locked)));
        t.push_back (boolField (MV_FIELD (color_control_hidden)));
        t.push_back (boolField (MV_FIELD (color_control_locked)));
        t.push_back (boolField (MV_FIELD (mix_control_hidden)));
        t.push_back (boolField (MV_FIELD (mix_control_locked)));
        t.push_back (boolField (MV_FIELD (hq_control_hidden)));
        t.push_back (boolField (MV_FIELD (hq_control_locked)));

        t.push_back (intField (MV_FIELD (rate_drag_sensitivity_pct), 10, 400));
        t.push_back (intField (MV_FIELD (depth_drag_sensitivity_pct), 10, 400));
        t.push_back (intField (MV_FIELD (offset_drag_sensitivity_pct), 10, 400));
        t.push_back (intField (MV_FIELD (width_drag_sensitivity_pct), 10, 400));
        t.push_back (intField (MV_FIELD (color_drag_sensitivity_pct), 10, 400));
        t.push_back (intField (MV_FIELD (mix_drag_sensitivity_pct), 10, 400));

        t.push_back (intField (MV_FIELD (rate_scroll_wheel_sensitivity_pct), 5, 200));
        t.push_back (intField (MV_FIELD (depth_scroll_wheel_sensitivity_pct), 5, 200));
        t.push_back (intField (MV_FIELD (offset_scroll_wheel_sensitivity_pct), 5, 200));
        t.push_back (intField (MV_FIELD (width_scroll_wheel_sensitivity_pct), 5, 200));
        t.push_back (intField (MV_FIELD (color_scroll_wheel_sensitivity_pct), 5, 200));
        t.push_back (intField (MV_FIELD (mix_scroll_wheel_sensitivity_pct), 5, 200));

        // There are five response rows here, not six: the color control has no such field.
        t.push_back (intField (MV_FIELD (rate_visual_response_ms), 0, 500));
        t.push_back (intField (MV_FIELD (depth_visual_response_ms), 0, 500));
        t.push_back (intField (MV_FIELD (offset_visual_response_ms), 0, 500));
        t.push_back (intField (MV_FIELD (width_visual_response_ms), 0, 500));
        t.push_back (intField (MV_FIELD (mix_visual_response_ms), 0, 500));

        t.push_back (intField (MV_FIELD (rate_value_offset_x), -320, 320));
        t.push_back (intField (MV_FIELD (rate_value_offset_y), -320, 320));
        t.push_back (intField (MV_FIELD (depth_value_offset_x), -320, 320));
        t.push_back (intField (MV_FIELD (depth_value_offset_y), -320, 320));
        t.push_back (intField (MV_FIELD (offset_value_offset_x), -320, 320));
        t.push_back (intField (MV_FIELD (offset_value_offset_y), -320, 320));
        t.push_back (intField (MV_FIELD (width_value_offset_x), -320, 320));
        t.push_back (intField (MV_FIELD (width_value_offset_y), -320, 320));
        t.push_back (intField (MV_FIELD (color_value_offset_x), -320, 320));
        t.push_back (intField (MV_FIELD (color_value_offset_y), -320, 320));
        t.push_back (intField (MV_FIELD (mix_value_offset_x), -320, 320));
        t.push_back (intField (MV_FIELD (mix_value_offset_y), -320, 320));
        // Catches an accidentally added or dropped row in debug builds. The number has to change
        // together with the table.
        jassert (t.size() == 105);
        // The Identifiers are made once here because creating one looks the name up in JUCE's
        // string pool; the readers and the writer then reuse them for each document.
        for (auto& fld : t)
            fld.id = juce::Identifier (fld.key);
        return t;
    }();
    return fields;
}

#undef MV_FIELD

namespace
{
using untrusted::textOf;

// Overwrites the font and scale of all six controls with the global ones. It has to run before any
// per-control key is applied. The bold flag and the colours are not copied.
void copyGlobalValueTextStyle (V& v)
{
    for (auto* font : { &v.rate_value_text_font_id, &v.depth_value_text_font_id, &v.offset_value_text_font_id,
                        &v.width_value_text_font_id, &v.color_value_text_font_id, &v.mix_value_text_font_id })
        *font = v.value_text_font_id;
    for (auto* scale : { &v.rate_value_text_size_scale, &v.depth_value_text_size_scale, &v.offset_value_text_size_scale,
                         &v.width_value_text_size_scale, &v.color_value_text_size_scale, &v.mix_value_text_size_scale })
        *scale = v.value_text_size_scale;
}

// The returned var holds a reference-counted DynamicObject, so a raw pointer or reference taken
// from it stays valid only while some var still holds the object.
juce::var newObject() { return juce::var (new juce::DynamicObject()); }

// Folds only A to Z, so the result does not depend on locale and bytes of non-ASCII characters
// must match exactly.
bool asciiEqualsIgnoreCase (const juce::String& a, const char* b)
{
    const auto* p = a.toRawUTF8();
    for (; *p != 0 && *b != 0; ++p, ++b)
    {
        auto lower = [] (char ch) { return (ch >= 'A' && ch <= 'Z') ? (char) (ch - 'A' + 'a') : ch; };
        if (lower (*p) != lower (*b))
            return false;
    }
    // Both texts must end together; otherwise a mere prefix such as "lag" would match "lagrange3".
    return *p == 0 && *b == 0;
}
} // namespace

//==============================================================================
void normaliseCanvasSize (int& width, int& height)
{
    // Clamping first bounds the later aspect correction, so no second clamp is needed. Shrinking
    // the height gives at least 800 x 4 / 3 = 1066, and narrowing the width gives at least 560 x 2
    // = 1120, both inside the limits.
    int w = juce::jlimit (minCanvasWidth, maxCanvasWidth, width);
    int h = juce::jlimit (minCanvasHeight, maxCanvasHeight, height);

    // Too narrow: the width is kept and the height shrinks. For 800 x 1800 the ratio is about
    // 0.44, so the height becomes 3200 / 3 = 1066 and the ratio about 0.7505.
    if ((float) w / (float) h < minCanvasAspect)
    {
        // The tallest height that keeps w / h at or above 0.75; rounding to
        // the nearest could land just below (800 x 1067) and the importer
        // refuses such a canvas.
        h = (w * 4) / 3;
    }
    else if ((float) w / (float) h > maxCanvasAspect)
    {
        // Too wide: the height is kept and the width shrinks. 2400 x 560 has a ratio of about 4.29
        // and becomes 1120 x 560, exactly 2.
        w = h * 2;
    }

    width = w;
    height = h;
}

bool isSupportedCanvasSize (int width, int height)
{
    // The ratio is computed before the range tests, so the lower bound of 1 prevents a division by
    // zero when a caller passes a zero height.
    const float aspect = (float) juce::jmax (1, width) / (float) juce::jmax (1, height);
    return width >= minCanvasWidth && width <= maxCanvasWidth && height >= minCanvasHeight && height <= maxCanvasHeight
        && aspect >= minCanvasAspect && aspect <= maxCanvasAspect;
}

// Applies the table in row order. Most absent keys leave the faceplate as it was, but art indices
// are reset and the per-control text styles are reseeded even when their keys are absent, so this
// is not a pure merge.
void readEngineVisual (const juce::var& object, CustomEngineVisual& visual)
{
    auto* obj = object.getDynamicObject();
    if (obj == nullptr)
        return;

    using Kind = VisualField::Kind;
    using Rule = VisualField::Rule;
    bool copiedGlobalStyle = false;

    for (const auto& fld : engineVisualFields())
    {
        if (fld.rule == Rule::perControlFont && ! copiedGlobalStyle)
        {
            // The global value-text style seeds every control's own style
            // before the per-control keys refine it.
            copyGlobalValueTextStyle (visual);
            // Seeding happens once per read. Repeating it at the next font row would undo the font
            // just read for the previous control.
            copiedGlobalStyle = true;
        }

        const auto& key = fld.id;
        const bool present = obj->hasProperty (key);
        const auto& value = obj->getProperty (key);

        if (fld.rule == Rule::artIndex)
        {
            // Always taken: a missing or unusable index reads as 0.
            const int idx = present ? docvalues::toInt (value, 0) : 0;
            // Clamped to the row's own range, so an index of 30 gives 23 for the rate knob but 5
            // for the background.
            visual.*fld.i = juce::jlimit ((int) fld.lo, (int) fld.hi, idx);
            continue;
        }

        if (! present)
            continue;

        switch (fld.kind)
        {
            case Kind::integer:
            {
                // The current value is passed as the fallback, so an unusable number keeps what
                // the faceplate already holds.
                int n = docvalues::toInt (value, visual.*fld.i);
                if (fld.lo <= fld.hi)
                    n = juce::jlimit ((int) fld.lo, (int) fld.hi, n);
                visual.*fld.i = n;
                break;
            }
            case Kind::floating:
            {
                double d = 0.0;
                // The value is clamped as a double before it is narrowed, so a huge finite number
                // ends at the range limit: 1e300 for a control scale becomes 1.6.
                if (docvalues::toFiniteNumber (value, d))
                    visual.*fld.f = (float) juce::jlimit (fld.lo, fld.hi, d);
                break;
            }
            case Kind::boolean:
                // Uses JUCE's own conversion, so a non-zero number or the text "true" also counts
                // as true. The signed reader accepts real booleans only.
                visual.*fld.b = (bool) value;
                break;
            case Kind::text:
                if (fld.rule == Rule::perControlFont)
                {
                    // Blank text keeps the global font seeded earlier, whereas " Mono " is stored
                    // as "mono".
                    const auto font = textOf (value).trim().toLowerCase();
                    if (font.isNotEmpty())
                        visual.*fld.s = font;
                }
                else
                {
                    // Other texts are stored as they come, without trimming and without a blank
                    // check.
                    visual.*fld.s = textOf (value);
                }
                break;
            case Kind::colour:
                visual.*fld.c = juce::Colour::fromString (textOf (value));
                break;
        }
    }

    // Runs even when neither canvas key was present, so a size already held by the faceplate is
    // brought into the supported range as well.
    normaliseCanvasSize (visual.canvas_width, visual.canvas_height);
}

namespace
{
/** The integer part of a JSON number, saturated to the int range; false for
    anything that is not a finite number. */
bool signedNumberToInt (const juce::var& v, int& out)
{
    // Booleans and numeric text are refused here, unlike in the plain reader. On a false return
    // the output is left untouched.
    if (! (v.isInt() || v.isInt64() || v.isDouble()))
        return false;
    const double d = (double) v;
    if (! std::isfinite (d))
        return false;
    // The fraction is dropped towards zero, so 7.9 gives 7 and -7.9 gives -7. Clamping before the
    // cast matters because converting an out-of-range double to int is undefined.
    out = (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), std::trunc (d));
    return true;
}

/** Knob art of a signed faceplate: 8 to 11 are the old per-family picks of
    the knob's own column (4 x (v - 7) + column), negatives are ignored. */
void readSignedKnobIndex (int v, int column, int& target)
{
    if (v < 0)
        return;
    // For example, 9 on the depth knob (column 1) becomes 4 x 2 + 1 = 9, while 9 on the width knob
    // (column 3) becomes 11. Other values pass through and are capped at 23, so 40 gives 23.
    if (v >= 8 && v <= 11)
        v = 4 * (v - 7) + column;
    target = juce::jmin (v, 23);
}
} // namespace

// Walks the same table as readEngineVisual but insists on the JSON kind of each value, and an
// absent art index keeps the current one instead of going to 0.
void readSignedEngineVisual (const juce::var& object, CustomEngineVisual& visual)
{
    auto* obj = object.getDynamicObject();
    if (obj == nullptr)
        return;

    using Kind = EngineVisualField::Kind;
    using Rule = EngineVisualField::Rule;
    const auto& fields = engineVisualFields();
    bool copiedGlobalStyle = false;

    // An index loop is needed because the row number serves as the knob's column and also locates
    // the flag row after a colour.
    for (size_t n = 0; n < fields.size(); ++n)
    {
        const auto& fld = fields[n];
        if (fld.rule == Rule::perControlFont && ! copiedGlobalStyle)
        {
            copyGlobalValueTextStyle (visual);
            copiedGlobalStyle = true;
        }

        const juce::String key (fld.key);
        // The "is set" flags are not signed: a present colour sets its flag.
        if (key.startsWith ("has_custom_") || ! obj->hasProperty (fld.id))
            continue;

        const auto& value = obj->getProperty (fld.id);
        int number = 0;

        switch (fld.kind)
        {
            case Kind::integer:
                if (! signedNumberToInt (value, number))
                    break;
                // The mix knob, the slider thumb and the background take the plain clamp instead,
                // so a negative number becomes 0 there but leaves one of the four knobs unchanged.
                if (fld.rule == Rule::artIndex && key.endsWith ("_knob_sprite") && ! key.startsWith ("mix"))
                    readSignedKnobIndex (number, (int) n, visual.*fld.i); // the four knobs lead the table
                else
                    visual.*fld.i = fld.lo <= fld.hi ? juce::jlimit ((int) fld.lo, (int) fld.hi, number) : number;
                break;
            case Kind::floating:
                // A number written as text is ignored here, although the plain reader may convert
                // it.
                if ((value.isInt() || value.isInt64() || value.isDouble()) && std::isfinite ((double) value))
                    visual.*fld.f = juce::jlimit ((float) fld.lo, (float) fld.hi, (float) (double) value);
                break;
            case Kind::boolean:
                if (value.isBool())
                    visual.*fld.b = (bool) value;
                break;
            case Kind::text:
            {
                if (! value.isString())
                    break;
                // Three cases follow: per-control fonts are trimmed and lower-cased, shape ids and
                // labels are trimmed and cut to 64 or 96 characters, and any other text is stored
                // exactly as given.
                auto text = value.toString();
                if (fld.rule == Rule::perControlFont)
                    text = text.trim().toLowerCase();
                else if (key == "canvas_shape_id" || key == "canvas_shape_label")
                    text = text.trim().substring (0, key == "canvas_shape_id" ? 64 : 96);
                else
                {
                    visual.*fld.s = text;
                    break;
                }
                // Text that is blank after trimming does not replace the current value, which for
                // a font is the global one seeded above.
                if (text.isNotEmpty())
                    visual.*fld.s = text;
                break;
            }
            case Kind::colour:
                if (! value.isString())
                    break;
                visual.*fld.c = juce::Colour::fromString (value.toString());
                // The "_value_colour" ending selects the six per-control colours;
                // value_text_colour and accent_colour do not match it and have no flag. The flag's
                // own row is skipped earlier in the loop, so it cannot reset what is set here.
                if (key.endsWith ("_value_colour") && n + 1 < fields.size() && fields[n + 1].b != nullptr)
                    visual.*fields[n + 1].b = true;
                break;
        }
    }

    // An integer canvas field takes any int (1e39 saturates to INT_MAX): the
    // faceplate sizes the editor's window, so it never leaves this reader
    // outside the sizes a document may hold.
    normaliseCanvasSize (visual.canvas_width, visual.canvas_height);
}

// Writes members as they stand, without clamping, in table order. Properties of the target that
// are not in the table are left alone.
void writeEngineVisual (juce::DynamicObject& target, const CustomEngineVisual& visual)
{
    using Kind = VisualField::Kind;

    for (const auto& fld : engineVisualFields())
    {
        const auto& key = fld.id;
        switch (fld.kind)
        {
            case Kind::integer:  target.setProperty (key, visual.*fld.i); break;
            case Kind::floating: target.setProperty (key, docvalues::floatForJson (visual.*fld.f)); break;
            case Kind::boolean:  target.setProperty (key, visual.*fld.b); break;
            case Kind::text:     target.setProperty (key, visual.*fld.s); break;
            // The text is the hexadecimal ARGB form, which Colour::fromString reads back to the
            // same colour.
            case Kind::colour:   target.setProperty (key, (visual.*fld.c).toString()); break;
        }
    }
}

//==============================================================================
/** The tuning keys as Identifiers, made once (see EngineVisualField::id);
    null where a field has no key. */
const juce::Identifier& tuningName (int i)
{
    static const auto names = []
    {
        // Entries start as null Identifiers, and a field without a key stays that way, so callers
        // must skip such a field before using its name. The index itself is not range-checked.
        std::vector<juce::Identifier> t ((size_t) EngineInternals::numFields);
        for (int n = 0; n < EngineInternals::numFields; ++n)
            if (const char* key = EngineInternals::getKey (n))
                t[(size_t) n] = juce::Identifier (key);
        return t;
    }();
    return names[(size_t) i];
}

// Updates the block field by field, and how a value is treated depends on the read mode of its
// row. A non-object leaves the whole block unchanged.
void readEngineTuning (const juce::var& object, EngineInternals& tuning)
{
    auto* obj = object.getDynamicObject();
    if (obj == nullptr)
        return;

    for (int i = 0; i < EngineInternals::numFields; ++i)
    {
        const auto read = EngineInternals::rows[(size_t) i].read;
        // The mirror has no key to look up; it is filled when the loop handles the damping row it
        // belongs to.
        if (read == TuningRead::mirror)
            continue;

        if (read == TuningRead::dampingPerSec)
        {
            // This reader gets the whole object rather than one value. NaN is passed as the
            // fallback so that a result without a usable damping can be told apart from a real
            // number, zero included.
            const float damping = readTapePhaseDamping (object, std::numeric_limits<float>::quiet_NaN());
            if (! std::isnan (damping))
                tuning.set (i, damping);
            // The mirror has no key of its own: it always follows the stored value.
            tuning.set (EngineInternals::mirrorOf (i), tuning.get (i));
            continue;
        }

        const auto& value = obj->getProperty (tuningName (i));
        // Numbers, booleans and numeric text convert as JUCE converts them;
        // a value a float cannot hold (or no value) is refused.
        double d = 0.0;
        if (! docvalues::toFiniteNumber (value, d))
            continue;

        float f = (float) d;
        // This field passes through its own normalisation before being stored, so the stored
        // number can differ from the one in the document.
        if (read == TuningRead::toneSmoothing)
            f = EngineInternals::normaliseTapeToneSmoothing (f);
        tuning.set (i, f);
    }
}

void engineTuningFromVar (const juce::var& object, EngineInternals& tuning)
{
    readEngineTuning (object, tuning);
}

void writeEngineTuning (juce::DynamicObject& target, const EngineInternals& tuning)
{
    // Skipping fields without a key keeps the mirror out of the document; its null Identifier
    // would not be a valid property name.
    for (int i = 0; i < EngineInternals::numFields; ++i)
        if (EngineInternals::getKey (i) != nullptr)
            target.setProperty (tuningName (i), docvalues::floatForJson (tuning.get (i)));
}

juce::var engineTuningToVar (const EngineInternals& tuning)
{
    auto result = newObject();
    writeEngineTuning (*result.getDynamicObject(), tuning);
    return result;
}

//==============================================================================
void readDefaultPreset (const juce::var& object, CustomEngineDefaultPreset& preset)
{
    auto* obj = object.getDynamicObject();
    if (obj == nullptr)
        return;

    // Made once (see EngineVisualField::id).
    static const juce::Identifier validName ("valid"), hqName ("hq");
    // Pairs a key with a member pointer so that one loop applies the same finite-number check to
    // the six values.
    static const std::pair<juce::Identifier, float CustomEngineDefaultPreset::*> numbers[] = {
        { "rate", &CustomEngineDefaultPreset::rate },   { "depth", &CustomEngineDefaultPreset::depth },
        { "offset", &CustomEngineDefaultPreset::offset }, { "width", &CustomEngineDefaultPreset::width },
        { "color", &CustomEngineDefaultPreset::color }, { "mix", &CustomEngineDefaultPreset::mix },
    };

    if (obj->hasProperty (validName))
        preset.hasDefaults = (bool) obj->getProperty (validName);

    for (const auto& [key, member] : numbers)
    {
        double d = 0.0;
        // The values are stored without a range clamp; an absent or non-finite one keeps what the
        // preset already holds.
        if (obj->hasProperty (key) && docvalues::toFiniteNumber (obj->getProperty (key), d))
            preset.*member = (float) d;
    }

    if (obj->hasProperty (hqName))
        preset.hq = (bool) obj->getProperty (hqName);
}

void writeDefaultPreset (juce::DynamicObject& target, const CustomEngineDefaultPreset& preset)
{
    using docvalues::floatForJson;
    // The key "valid" holds hasDefaults. The numbers are written even when it is false, so the
    // object has the same keys either way.
    target.setProperty ("valid", preset.hasDefaults);
    target.setProperty ("rate", floatForJson (preset.rate));
    target.setProperty ("depth", floatForJson (preset.depth));
    target.setProperty ("offset", floatForJson (preset.offset));
    target.setProperty ("width", floatForJson (preset.width));
    target.setProperty ("color", floatForJson (preset.color));
    target.setProperty ("mix", floatForJson (preset.mix));
    target.setProperty ("hq", preset.hq);
}

//==============================================================================
juce::String coreIdTextForIndex (int coreIndex)
{
    // An out-of-range index, negative ones included, falls back to row 0, so the document receives
    // an id that the registry knows.
    if (! juce::isPositiveAndBelow (coreIndex, numChorusCores))
        coreIndex = 0;
    return chorusCoreRegistry[(size_t) coreIndex].id;
}

int coreIndexForIdText (const juce::String& text)
{
    for (const auto& row : chorusCoreRegistry)
        if (asciiEqualsIgnoreCase (text, row.id))
            return (int) row.index;
    return -1;
}

// Builds a new tree without changing the record. The id is included here, but readEngineDocument
// does not read it back, so the caller has to supply it.
juce::var engineDocumentToVar (const CustomEngineDefinition& record)
{
    auto doc = newObject();
    auto& d = *doc.getDynamicObject();

    d.setProperty ("version", engineDocumentVersion);
    d.setProperty ("id", record.id.toString());
    d.setProperty ("name", record.name);
    d.setProperty ("description", record.description);
    d.setProperty ("profile", engineProfileToVar (record.tags));
    d.setProperty ("nq_core", coreIdTextForIndex (record.nqCore));
    d.setProperty ("hq_core", coreIdTextForIndex (record.hqCore));
    d.setProperty ("knob_theme", record.knobTheme);
    d.setProperty ("accent_theme", record.accentTheme);

    auto visual = newObject();
    writeEngineVisual (*visual.getDynamicObject(), record.visual);
    d.setProperty ("visual", visual);
    // Completion works on a result of its own, so a record with an incomplete asset list is
    // written in full while the record itself stays as it was.
    d.setProperty ("assets", assetRefsToVar (completeAssetRefs (record.visual, record.visual.assets)));

    auto preset = newObject();
    writeDefaultPreset (*preset.getDynamicObject(), record.defaultPreset);
    d.setProperty ("default_preset", preset);

    // A record may have no tuning blocks. Default values are written in their place, so both
    // tuning objects are present in the document.
    const EngineInternals defaults;
    d.setProperty ("nq_tuning", engineTuningToVar (record.nqTuning != nullptr ? *record.nqTuning : defaults));
    d.setProperty ("hq_tuning", engineTuningToVar (record.hqTuning != nullptr ? *record.hqTuning : defaults));

    // Lanes are written only when they are an object. Copying the var shares that object rather
    // than cloning it, so later changes to it would show in both the record and this tree.
    if (record.lanes.getDynamicObject() != nullptr)
        d.setProperty ("lanes", record.lanes);

    return doc;
}

// The object check comes before the first assignment, so a false return leaves the record
// untouched. After that, unusable parts fall back individually and do not fail the read.
bool readEngineDocument (const juce::var& document, CustomEngineDefinition& record)
{
    auto* doc = document.getDynamicObject();
    if (doc == nullptr)
        return false;

    // Made once (see EngineVisualField::id).
    static const struct Names
    {
        juce::Identifier accent_theme { "accent_theme" },
            assets { "assets" },
            default_preset { "default_preset" },
            description { "description" },
            hq_core { "hq_core" },
            hq_tuning { "hq_tuning" },
            knob_theme { "knob_theme" },
            lanes { "lanes" },
            name { "name" },
            nq_core { "nq_core" },
            nq_tuning { "nq_tuning" },
            profile { "profile" },
            tags { "tags" },
            version { "version" },
            visual { "visual" };
    } names {};

    record.name = textOf (doc->getProperty (names.name));
    record.description = textOf (doc->getProperty (names.description));

    // Tags are looked for in three places, and the first non-empty result wins: the "profile"
    // value, then "tags", then the document's own top level.
    record.tags = parseProfileTags (doc->getProperty (names.profile));
    if (record.tags.empty())
        record.tags = parseProfileTags (doc->getProperty (names.tags));
    if (record.tags.empty())
        record.tags = parseProfileTags (document);

    // An unknown core id gives -1 and leaves the record's core as it was.
    if (const int nq = coreIndexForIdText (textOf (doc->getProperty (names.nq_core))); nq >= 0)
        record.nqCore = (uint8_t) nq;
    if (const int hq = coreIndexForIdText (textOf (doc->getProperty (names.hq_core))); hq >= 0)
        record.hqCore = (uint8_t) hq;

    record.knobTheme = docvalues::toInt (doc->getProperty (names.knob_theme), 0);
    record.accentTheme = docvalues::toInt (doc->getProperty (names.accent_theme), 0);

    const int version = docvalues::toInt (doc->getProperty (names.version), 0);
    // An absent version reads as 0, so such a document gets its faceplate from the theme even if
    // it has a "visual" object. A version 2 document without that object takes the same path.
    if (version >= 2 && doc->hasProperty (names.visual))
        readEngineVisual (doc->getProperty (names.visual), record.visual);
    else
        applyLegacyThemeVisual (record.visual, juce::jlimit (0, 4, record.knobTheme));

    if (doc->hasProperty (names.assets))
        record.visual.assets = assetRefsFromVar (doc->getProperty (names.assets));
    // Covers both an absent asset list and one that yielded no entries. The faceplate must be
    // final by now, because the factory art is chosen from it.
    if (record.visual.assets.empty())
        record.visual.assets = factoryAssetRefsForVisual (record.visual);
    record.visual.assets = completeAssetRefs (record.visual, record.visual.assets);

    readDefaultPreset (doc->getProperty (names.default_preset), record.defaultPreset);

    // The tuning readers write through a reference, so the blocks must exist first. A block the
    // caller already provided is kept and updated in place.
    if (record.nqTuning == nullptr)
        record.nqTuning = std::make_unique<EngineInternals>();
    if (record.hqTuning == nullptr)
        record.hqTuning = std::make_unique<EngineInternals>();
    readEngineTuning (doc->getProperty (names.nq_tuning), *record.nqTuning);
    readEngineTuning (doc->getProperty (names.hq_tuning), *record.hqTuning);

    const auto& lanes = doc->getProperty (names.lanes);
    // Anything other than an object clears the lanes instead of keeping earlier ones. An accepted
    // object is shared with the parsed document, not copied.
    record.lanes = lanes.getDynamicObject() != nullptr ? lanes : juce::var();

    return true;
}

// Fixes the layout and the number argument in one place, so documents turned into text through it
// share one format.
juce::String engineJsonToText (const juce::var& value)
{
    return jsontext::toText (value, jsontext::Layout::lines, 15);
}
} // namespace marivolute
