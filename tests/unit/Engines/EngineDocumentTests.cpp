/*
 * Checks that an engine record survives the trip to JSON text and back, and that odd, old or
 * extreme input ends in legal values. Most tests build a var with obj() or parse a literal, hand
 * it to one of the read functions together with a target record, and compare the fields. The
 * readers update the target in place, so what it held beforehand is part of several expectations.
 * The VISUAL_MEMBERS list drives filling, comparing and counting of the faceplate fields, so a new
 * field has to be added there as well.
 */
#include "Engines/EngineDocument.h"
#include "Engines/AssetSets.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace marivolute;

namespace
{
// Every faceplate member, listed here independently of the reader/writer so
// a member the document forgets shows up as a failed comparison.
#define VISUAL_MEMBERS(X) \
    X (rate_knob_sprite) X (depth_knob_sprite) X (offset_knob_sprite) X (width_knob_sprite) \
    X (mix_knob_sprite) X (slider_thumb_sprite) X (background_set) \
    X (canvas_shape_id) X (canvas_shape_label) X (canvas_width) X (canvas_height) X (canvas_custom) \
    X (accent_colour) X (value_text_colour) X (value_text_font_id) X (value_text_size_scale) X (value_text_bold) \
    X (rate_value_text_font_id) X (depth_value_text_font_id) X (offset_value_text_font_id) \
    X (width_value_text_font_id) X (color_value_text_font_id) X (mix_value_text_font_id) \
    X (rate_value_text_size_scale) X (depth_value_text_size_scale) X (offset_value_text_size_scale) \
    X (width_value_text_size_scale) X (color_value_text_size_scale) X (mix_value_text_size_scale) \
    X (rate_value_colour) X (depth_value_colour) X (offset_value_colour) \
    X (width_value_colour) X (color_value_colour) X (mix_value_colour) \
    X (has_custom_rate_value_colour) X (has_custom_depth_value_colour) X (has_custom_offset_value_colour) \
    X (has_custom_width_value_colour) X (has_custom_color_value_colour) X (has_custom_mix_value_colour) \
    X (rate_control_offset_x) X (rate_control_offset_y) X (depth_control_offset_x) X (depth_control_offset_y) \
    X (offset_control_offset_x) X (offset_control_offset_y) X (width_control_offset_x) X (width_control_offset_y) \
    X (color_control_offset_x) X (color_control_offset_y) X (mix_control_offset_x) X (mix_control_offset_y) \
    X (hq_control_offset_x) X (hq_control_offset_y) \
    X (rate_control_scale) X (depth_control_scale) X (offset_control_scale) X (width_control_scale) \
    X (color_control_scale) X (mix_control_scale) X (hq_control_scale) \
    X (rate_control_hidden) X (rate_control_locked) X (depth_control_hidden) X (depth_control_locked) \
    X (offset_control_hidden) X (offset_control_locked) X (width_control_hidden) X (width_control_locked) \
    X (color_control_hidden) X (color_control_locked) X (mix_control_hidden) X (mix_control_locked) \
    X (hq_control_hidden) X (hq_control_locked) \
    X (rate_drag_sensitivity_pct) X (depth_drag_sensitivity_pct) X (offset_drag_sensitivity_pct) \
    X (width_drag_sensitivity_pct) X (color_drag_sensitivity_pct) X (mix_drag_sensitivity_pct) \
    X (rate_scroll_wheel_sensitivity_pct) X (depth_scroll_wheel_sensitivity_pct) X (offset_scroll_wheel_sensitivity_pct) \
    X (width_scroll_wheel_sensitivity_pct) X (color_scroll_wheel_sensitivity_pct) X (mix_scroll_wheel_sensitivity_pct) \
    X (rate_visual_response_ms) X (depth_visual_response_ms) X (offset_visual_response_ms) \
    X (width_visual_response_ms) X (mix_visual_response_ms) \
    X (rate_value_offset_x) X (rate_value_offset_y) X (depth_value_offset_x) X (depth_value_offset_y) \
    X (offset_value_offset_x) X (offset_value_offset_y) X (width_value_offset_x) X (width_value_offset_y) \
    X (color_value_offset_x) X (color_value_offset_y) X (mix_value_offset_x) X (mix_value_offset_y)

// A distinct non-default value for every member, inside its legal range.
void setDistinct (int& m, int n) { m = 11 + n % 13; }
// Runs from 0.70 to 1.19, inside the 0.65 to 1.6 text scale limits and the 0.5 lower limit of the
// control scales, so the reader's limiting cannot alter the value and hide a mismatch.
void setDistinct (float& m, int n) { m = 0.7f + 0.01f * (float) (n % 50); }
// A bool has only one value that differs from its default, so it is flipped and the running number
// is not used.
void setDistinct (bool& m, int) { m = ! m; }
// Lower case on purpose: the reader lower-cases the per-control font ids, so capitals would not
// come back as written.
void setDistinct (juce::String& m, int n) { m = "font" + juce::String (n); }
// The multiplication is done on unsigned values, where overflow is defined to wrap.
void setDistinct (juce::Colour& m, int n) { m = juce::Colour ((juce::uint32) (0x01020304u * (juce::uint32) (n + 1))); }

// Fills the faceplate from the running number n, which goes up by one per member so that
// neighbours of the same type get different values and two swapped fields show up. The members set
// by hand afterwards are those whose legal range the generic value would miss.
CustomEngineVisual makeEveryMemberDiffer()
{
    CustomEngineVisual v;
    int n = 0;
#define SET(name) setDistinct (v.name, n++);
    VISUAL_MEMBERS (SET)
#undef SET
    // A few members need values of their own shape.
    v.canvas_width = 1600;
    // Generic values would make the canvas 20 x 21, far below the smallest size. 1600 x 900 has an
    // aspect of about 1.78, inside 0.75 to 2, so the reader leaves it alone.
    v.canvas_height = 900;
    v.depth_knob_sprite = 17;
    // The generic value here would be 11 + 4 = 15, but the mix knob has six variants, 0 to 5. The
    // slider thumb (0 to 4) and the background (0 to 5) need small numbers for the same reason.
    v.mix_knob_sprite = 4;
    v.slider_thumb_sprite = 3;
    v.background_set = 5;
    // Negative, to show that the sign survives, and still inside the limit of 320 either way.
    v.rate_control_offset_x = -300;
    v.value_text_colour = juce::Colour (0x0000ff00); // leading zeros dropped on write
    return v;
}

// Compares with plain ==, floats included, so the number text must bring back the exact float.
// Each mismatch is reported under its member name instead of stopping at the first. The assets
// list is not in VISUAL_MEMBERS and has to be checked separately.
void expectSameVisual (const CustomEngineVisual& a, const CustomEngineVisual& b)
{
    int differing = 0;
#define CMP(name) if (! (a.name == b.name)) { ++differing; ADD_FAILURE() << #name; }
    VISUAL_MEMBERS (CMP)
#undef CMP
    EXPECT_EQ (differing, 0);
}

// Counts by expanding the list once per member, so the result follows the list and can be held
// against the number of properties written.
int countMembers()
{
    int n = 0;
#define COUNT(name) ++n;
    VISUAL_MEMBERS (COUNT)
#undef COUNT
    return n;
}

// Goes through real text rather than handing the var straight back, so number formatting, escaping
// and parsing are part of what is tested.
juce::var roundTripThroughText (const juce::var& v)
{
    return juce::JSON::parse (engineJsonToText (v));
}

// Builds a JSON object in the order given. Called with {} it yields an empty object, which the
// readers treat differently from a void var. Unlike parsed text, it can also carry infinities and
// NaN.
juce::var obj (std::initializer_list<std::pair<const char*, juce::var>> members)
{
    auto* o = new juce::DynamicObject();
    // The var takes a reference-counted hold on the new object before the properties are set, so
    // the object is owned from here on and needs no delete.
    juce::var result (o);
    for (const auto& [k, value] : members)
        o->setProperty (k, value);
    return result;
}

// Walks the fields by index, so a field added to EngineInternals is covered without a change here.
bool allTuningFinite (const EngineInternals& t)
{
    for (int i = 0; i < EngineInternals::numFields; ++i)
        if (! std::isfinite (t.get (i)))
            return false;
    return true;
}

constexpr double inf = std::numeric_limits<double>::infinity();
const double notANumber = std::numeric_limits<double>::quiet_NaN();
} // namespace

TEST (EngineDocument, VisualRoundTripsEveryMember)
{
    // Guards the list itself: if members are added to or dropped from VISUAL_MEMBERS, this number
    // must change along with the property count checked below.
    ASSERT_EQ (countMembers(), 105);

    const auto source = makeEveryMemberDiffer();
    // Each source member must differ from a default-constructed one. Otherwise a member the writer
    // or reader forgets would come back as its default and still compare equal.
    const CustomEngineVisual defaults;
#define DIFFERS(name) EXPECT_FALSE (source.name == defaults.name) << #name;
    VISUAL_MEMBERS (DIFFERS)
#undef DIFFERS

    auto written = obj ({});
    // The writer adds its properties to an object the caller owns and does not create one.
    writeEngineVisual (*written.getDynamicObject(), source);
    const auto parsed = roundTripThroughText (written);
    ASSERT_EQ (parsed.getDynamicObject()->getProperties().size(), 105);
    // The colour 0x0000ff00 is written as hex text without padding, and the reader must still
    // restore the full value with alpha 0.
    EXPECT_EQ (parsed["value_text_colour"].toString(), "ff00");
    EXPECT_EQ (parsed["rate_value_colour"].isString(), true);

    // Each per-control colour is followed by its flag.
    const auto& props = parsed.getDynamicObject()->getProperties();
    // Properties keep the order in which they were set, so the position of the flag right behind
    // its colour can be checked by index.
    for (int i = 0; i < props.size(); ++i)
        if (props.getName (i).toString() == "depth_value_colour")
        {
            EXPECT_EQ (props.getName (i + 1).toString(), "has_custom_depth_value_colour");
        }

    // Starts from defaults, so a value equal to the source can only have come from the parsed
    // document.
    CustomEngineVisual back;
    readEngineVisual (parsed, back);
    expectSameVisual (source, back);
}

TEST (EngineDocument, WholeDocumentRoundTrip)
{
    CustomEngineDefinition record;
    // The quotes here and the line break in the description need escaping in JSON, which makes the
    // round trip cover that too.
    record.name = "Tide \"Pool\"";
    record.description = "Line one\nline two";
    record.tags = { "Warm", "Wide" };
    record.nqCore = 13;
    record.hqCore = 16;
    record.knobTheme = 3;
    record.accentTheme = 2;
    record.visual = makeEveryMemberDiffer();
    // Only one role gets a user asset. The document still describes 21 roles, so the others must
    // be filled in with refs of their own.
    EngineAssetRef user;
    user.role = "background_on";
    user.source = "user";
    user.id = "sha256:" + juce::String::repeatedString ("ab", 32);
    user.path = "assets/x.png";
    user.frames = 1;
    record.visual.assets = { user };
    // The two ramps would meet only at i = 2.75, so at each index the nq and hq values differ and
    // a mix-up of the tables shows. They are multiples of a quarter, which float holds exactly,
    // hence the plain equality further down.
    for (int i = 0; i < EngineInternals::numFields; ++i)
    {
        record.nqTuning->set (i, 0.25f + 1.5f * (float) i);
        record.hqTuning->set (i, 3.0f + 0.5f * (float) i);
    }
    // The reader limits this field to at most 1, so it gets a small value in place of the ramp's.
    // The nq and hq values differ here as well.
    record.nqTuning->set (EngineInternals::tapePhaseDampingPerSec, 0.375f);
    record.hqTuning->set (EngineInternals::tapePhaseDampingPerSec, 0.5f);
    // Given in the order valid, rate, depth, offset, width, color, mix, hq.
    record.defaultPreset = { true, 2.5f, 0.25f, 45.0f, 1.75f, 0.125f, 0.875f, true };
    record.lanes = obj ({ { "format", "create-lanes-v1" }, { "count", 2 } });

    const auto text = engineJsonToText (engineDocumentToVar (record));
    EXPECT_FALSE (text.containsChar ('\r'));
    const auto doc = juce::JSON::parse (text);

    // The order of keys is part of the check. There is no key for the tags among them, yet the
    // tags must still come back when the document is read.
    const char* expectedKeys[] = { "version", "id", "name", "description", "profile", "nq_core", "hq_core", "knob_theme",
                                   "accent_theme", "visual", "assets", "default_preset", "nq_tuning", "hq_tuning", "lanes" };
    const auto& props = doc.getDynamicObject()->getProperties();
    ASSERT_EQ (props.size(), (int) std::size (expectedKeys));
    for (int i = 0; i < props.size(); ++i)
        EXPECT_EQ (props.getName (i).toString(), expectedKeys[i]);
    EXPECT_EQ ((int) doc["version"], 2);
    EXPECT_EQ (doc["id"].toString(), record.id.toString());
    // Cores are stored as id text rather than as their index: 13 is written as barber_pole and 16
    // as phase_vocoder.
    EXPECT_EQ (doc["nq_core"].toString(), "barber_pole");
    EXPECT_EQ (doc["hq_core"].toString(), "phase_vocoder");
    // The mirror of the damping value gets no key of its own, as the next check shows; reading
    // derives it again.
    EXPECT_EQ (doc["nq_tuning"].getDynamicObject()->getProperties().size(), 133);
    EXPECT_FALSE (doc["nq_tuning"].hasProperty ("tapePhaseDamping"));
    // 21 roles plus the schema entry make 22 properties.
    EXPECT_EQ (doc["assets"].getDynamicObject()->getProperties().size(), 22);
    EXPECT_EQ (doc["assets"]["schema"].toString(), "user-v1");
    // hpfQ is field 9 of the ramp, so the expected number is 0.25 + 13.5 = 13.75.
    EXPECT_EQ ((double) doc["nq_tuning"]["hpfQ"], 0.25 + 1.5 * 9); // shortest text, not a widened float

    CustomEngineDefinition back;
    ASSERT_TRUE (readEngineDocument (doc, back));
    EXPECT_EQ (back.name, record.name);
    EXPECT_EQ (back.description, record.description);
    EXPECT_EQ (back.tags, record.tags);
    EXPECT_EQ (back.nqCore, 13);
    EXPECT_EQ (back.hqCore, 16);
    EXPECT_EQ (back.knobTheme, 3);
    EXPECT_EQ (back.accentTheme, 2);
    expectSameVisual (record.visual, back.visual);
    ASSERT_EQ (back.visual.assets.size(), 21u);
    EXPECT_EQ (back.visual.assets[0].role, "background_on");
    // The ref is stored under background_on, but a lookup by the base role finds it too.
    EXPECT_EQ (findAssetRefByRole (back.visual.assets, "background")->id, user.id);

    for (int i = 0; i < EngineInternals::numFields; ++i)
    {
        SCOPED_TRACE (i);
        // The mirror field held its own ramp value when written, but it comes back as a copy of
        // the per-second damping: 0.375 for nq and 0.5 for hq.
        const int source = (i == EngineInternals::tapePhaseDampingMirror) ? EngineInternals::tapePhaseDampingPerSec : i;
        EXPECT_EQ (back.nqTuning->get (i), record.nqTuning->get (source));
        EXPECT_EQ (back.hqTuning->get (i), record.hqTuning->get (source));
    }

    EXPECT_TRUE (back.defaultPreset.hasDefaults);
    EXPECT_FLOAT_EQ (back.defaultPreset.rate, 2.5f);
    EXPECT_FLOAT_EQ (back.defaultPreset.offset, 45.0f);
    EXPECT_FLOAT_EQ (back.defaultPreset.mix, 0.875f);
    EXPECT_TRUE (back.defaultPreset.hq);
    EXPECT_EQ (back.lanes["format"].toString(), "create-lanes-v1");

    // A record without lanes leaves the key out altogether instead of writing a null.
    CustomEngineDefinition noLanes;
    EXPECT_FALSE (engineDocumentToVar (noLanes).hasProperty ("lanes"));
}

TEST (EngineDocument, VersionOneDocumentsUseTheLegacyTheme)
{
    // Version 1 takes its look from knob_theme and ignores the visual object, so the 20 and 2000
    // in it must not appear in the result.
    const auto doc = juce::JSON::parse (R"({"version": 1, "name": "Old", "knob_theme": 9,
        "visual": {"rate_knob_sprite": 20, "canvas_width": 2000}, "nq_core": "tape", "tags": ["Vintage"]})");

    CustomEngineDefinition record;
    ASSERT_TRUE (readEngineDocument (doc, record));
    EXPECT_EQ (record.name, "Old");
    EXPECT_EQ (record.knobTheme, 9);
    EXPECT_EQ (record.visual.rate_knob_sprite, 11); // legacy row 4, not the ignored "visual"
    EXPECT_EQ (record.visual.canvas_width, 1400);
    EXPECT_FLOAT_EQ (record.visual.color_control_scale, 1.25f);
    EXPECT_EQ (record.visual.accent_colour.getARGB(), 0xff808080u);
    EXPECT_EQ (record.nqCore, 5);
    // The document has no hq_core, so the hq core comes out as 1 while the nq core is read from
    // its text.
    EXPECT_EQ (record.hqCore, 1);
    EXPECT_EQ (record.tags, (std::vector<juce::String> { "Vintage" }));
    ASSERT_EQ (record.visual.assets.size(), 21u);
    // The refs are made from the resolved faceplate: the knob's ref carries the same index 11 as
    // rate_knob_sprite.
    EXPECT_EQ (findAssetRefByRole (record.visual.assets, "rate_knob_on")->index, 11);

    // Version 2 with a "visual" that is not an object keeps the default faceplate.
    CustomEngineDefinition v2;
    ASSERT_TRUE (readEngineDocument (juce::JSON::parse (R"({"version": 2, "visual": "none"})"), v2));
    EXPECT_EQ (v2.visual.depth_knob_sprite, 1);
    EXPECT_FLOAT_EQ (v2.visual.color_control_scale, 1.0f);

    // A faceplate object without an art index reads it as 0.
    CustomEngineDefinition v3;
    ASSERT_TRUE (readEngineDocument (juce::JSON::parse (R"({"version": 2, "visual": {"rate_knob_sprite": 40}})"), v3));
    // The depth index ends at 0 although a fresh record starts at 1, as the case above shows. The
    // 40 is brought down to 23, the last of the 24 knob indices, and the response time still comes
    // out as 150.
    EXPECT_EQ (v3.visual.depth_knob_sprite, 0);
    EXPECT_EQ (v3.visual.rate_knob_sprite, 23);
    EXPECT_EQ (v3.visual.depth_visual_response_ms, 150);
}

TEST (EngineDocument, VisualReadingRules)
{
    CustomEngineVisual v;
    // Must be overwritten: the global font is copied into each control before the control's own
    // key is looked at, so an older value does not survive.
    v.rate_value_text_font_id = "keep";
    readEngineVisual (juce::JSON::parse (R"({
        "value_text_font_id": "Mono", "value_text_size_scale": 9,
        "depth_value_text_font_id": "  TECHNOLOGY ", "offset_value_text_font_id": "",
        "mix_value_text_size_scale": 0.1, "rate_control_offset_x": 999, "rate_value_offset_y": -999,
        "hq_control_scale": 0.2, "rate_drag_sensitivity_pct": 1, "mix_scroll_wheel_sensitivity_pct": 900,
        "width_visual_response_ms": -5, "accent_colour": "ff00ff00", "canvas_custom": true})"), v);

    // 9 is cut to the upper limit 1.6. The rate scale below has no key and takes this limited
    // value, so the global keys have to be handled before the per-control ones.
    EXPECT_FLOAT_EQ (v.value_text_size_scale, 1.6f);
    // The global id keeps its capital letter, whereas a per-control id is trimmed and lower-cased.
    EXPECT_EQ (v.rate_value_text_font_id, "Mono");         // seeded from the global font
    EXPECT_EQ (v.depth_value_text_font_id, "technology");  // trimmed and lower-cased
    EXPECT_EQ (v.offset_value_text_font_id, "Mono");       // empty keeps the global one
    EXPECT_FLOAT_EQ (v.rate_value_text_size_scale, 1.6f);
    EXPECT_FLOAT_EQ (v.mix_value_text_size_scale, 0.65f);
    // Control and value offsets share one limit: 999 becomes 320 and -999 becomes -320.
    EXPECT_EQ (v.rate_control_offset_x, 320);
    EXPECT_EQ (v.rate_value_offset_y, -320);
    EXPECT_FLOAT_EQ (v.hq_control_scale, 0.5f);
    // Sensitivities are held between 10 and 200 percent, so 1 is raised and 900 is cut. A negative
    // response time becomes 0.
    EXPECT_EQ (v.rate_drag_sensitivity_pct, 10);
    EXPECT_EQ (v.mix_scroll_wheel_sensitivity_pct, 200);
    EXPECT_EQ (v.width_visual_response_ms, 0);
    EXPECT_EQ (v.accent_colour.getARGB(), 0xff00ff00u);
    EXPECT_TRUE (v.canvas_custom);

    // Not an object: nothing changes, not even the art indices.
    CustomEngineVisual untouched;
    readEngineVisual (juce::var ("x"), untouched);
    EXPECT_EQ (untouched.depth_knob_sprite, 1);
}

TEST (EngineDocument, CanvasIsAlwaysOneTheImporterAccepts)
{
    // Stored size first, expected size second.
    struct Case { int w, h, ew, eh; };
    // In the first row the size limits give 800 x 1800, an aspect of 0.44. The height then drops
    // to 800 / 0.75 = 1066.67, cut to 1066, because 800 / 1067 is just under 0.75. A canvas that
    // is too wide loses width instead: 2400 x 560 becomes 2 * 560 = 1120 wide.
    const Case cases[] = {
        { 500, 2000, 800, 1066 }, // nearest-integer rounding would give 1067, which is refused on import
        { 3000, 600, 1200, 600 },
        { 1000, 1400, 1000, 1333 },
        { 2400, 560, 1120, 560 },
        { 1500, 2500, 1500, 1800 },
        { 1400, 725, 1400, 725 },
        { 1200, 1600, 1200, 1600 }, // exactly 0.75 stays
    };
    for (const auto& c : cases)
    {
        CustomEngineVisual v;
        readEngineVisual (obj ({ { "canvas_width", c.w }, { "canvas_height", c.h } }), v);
        EXPECT_EQ (v.canvas_width, c.ew) << c.w << "x" << c.h;
        EXPECT_EQ (v.canvas_height, c.eh) << c.w << "x" << c.h;
    }

    // Numbers no int holds (they saturate) still end inside the supported
    // sizes, through the library's reader and through the signed one.
    const juce::var hostile[] = { 1e39, -1e39, 1e300, -1e300, (juce::int64) 1 << 40, 4294968096.0, 2147483647 };
    for (const auto& big : hostile)
        for (const bool onWidth : { true, false })
            for (auto* read : { &readEngineVisual, &readSignedEngineVisual })
            {
                // A fresh record per combination, so no size left over from an earlier reader can
                // make the check pass.
                CustomEngineVisual v;
                // The huge value goes on one axis and a normal 1000 on the other, so each axis
                // meets it alone. 4294968096 is 2^32 + 800, which would look like a plausible 800
                // if it were cut to 32 bits rather than saturated.
                read (obj ({ { "canvas_width", onWidth ? big : juce::var (1000) }, { "canvas_height", onWidth ? juce::var (1000) : big } }), v);
                EXPECT_TRUE (isSupportedCanvasSize (v.canvas_width, v.canvas_height))
                    << big.toString() << (onWidth ? " wide: " : " high: ") << v.canvas_width << " x " << v.canvas_height;
            }

    // Whatever the stored size, the result passes the import check.
    for (int w = 700; w <= 2500; w += 7)
        for (int h = 500; h <= 1900; h += 3)
        {
            // The function changes both values in place, so it gets copies and the loop counters
            // stay as they are.
            int nw = w, nh = h;
            normaliseCanvasSize (nw, nh);
            // The aspect is worked out in float, so a size that sits right at 0.75 or 2 is judged
            // after the same rounding.
            const float aspect = (float) nw / (float) nh;
            ASSERT_TRUE (nw >= 800 && nw <= 2400 && nh >= 560 && nh <= 1800 && aspect >= 0.75f && aspect <= 2.0f)
                << w << "x" << h << " -> " << nw << "x" << nh;
            // Holds the written-out limits above and the library's own check against each other,
            // so that one cannot move without the other.
            ASSERT_TRUE (isSupportedCanvasSize (nw, nh));
        }
}

TEST (EngineDocument, TuningLegacyRules)
{
    // Some stored coefficients are translated rather than taken as they are: 0.0802 reads as 0.25,
    // and 0.0548 and 0.06 both as 0.337. 0.004 is raised to the floor of 0.01, and 0.2 passes
    // unchanged.
    struct ToneCase { double in; float out; };
    for (const auto& c : { ToneCase { 0.0802, 0.25f }, ToneCase { 0.0548, 0.337f }, ToneCase { 0.06, 0.337f },
                           ToneCase { 0.004, 0.01f }, ToneCase { 0.2, 0.2f } })
    {
        EngineInternals t;
        readEngineTuning (obj ({ { "tapeToneSmoothingCoeff", c.in } }), t);
        EXPECT_FLOAT_EQ (t.get (EngineInternals::tapeToneSmoothingCoeff), c.out) << c.in;
    }

    EngineInternals legacy;
    // The old key holds a factor per sample. Raised to the power 48000 it becomes the factor for
    // one second at 48 kHz.
    readEngineTuning (obj ({ { "tapePhaseDamping", 0.9999 } }), legacy);
    EXPECT_NEAR (legacy.get (EngineInternals::tapePhaseDampingPerSec), std::pow (0.9999, 48000.0), 1e-6);
    // A fixed number beside the computed one: 48000 * ln 0.9999 is about -4.8, and e to that power
    // is about 0.0082.
    EXPECT_NEAR (legacy.get (EngineInternals::tapePhaseDampingPerSec), 0.00822, 1e-5);
    EXPECT_EQ (legacy.get (EngineInternals::tapePhaseDampingMirror), legacy.get (EngineInternals::tapePhaseDampingPerSec));

    EngineInternals both;
    // The per-second key wins when both are there, and 1.5 is cut to 1. Had the old key won, 0.5
    // to the power 48000 would have given practically 0.
    readEngineTuning (obj ({ { "tapePhaseDampingPerSec", 1.5 }, { "tapePhaseDamping", 0.5 } }), both);
    EXPECT_EQ (both.get (EngineInternals::tapePhaseDampingPerSec), 1.0f);
    EXPECT_EQ (both.get (EngineInternals::tapePhaseDampingMirror), 1.0f);

    // Neither key: the pair keeps its value, and the mirror is re-aligned.
    EngineInternals neither;
    neither.set (EngineInternals::tapePhaseDampingPerSec, 0.3f);
    neither.set (EngineInternals::tapePhaseDampingMirror, 0.9f);
    readEngineTuning (obj ({ { "hpfQ", 2.0 } }), neither);
    EXPECT_FLOAT_EQ (neither.get (EngineInternals::hpfQ), 2.0f);
    EXPECT_FLOAT_EQ (neither.get (EngineInternals::tapePhaseDampingPerSec), 0.3f);
    EXPECT_FLOAT_EQ (neither.get (EngineInternals::tapePhaseDampingMirror), 0.3f);

    // The faceless fields are part of the document too.
    EngineInternals faceless;
    readEngineTuning (obj ({ { "facelessPhaseVocoderDetuneHighCents", 42.0 } }), faceless);
    EXPECT_FLOAT_EQ (faceless.get (EngineInternals::facelessPhaseVocoderDetuneHighCents), 42.0f);
}

TEST (EngineDocument, TuningTextIsStable)
{
    // Every field a different value; the written text is pinned byte for
    // byte (keys in field order, the mirror left out, shortest number text).
    EngineInternals tuning;
    for (int i = 0; i < EngineInternals::numFields; ++i)
        tuning.set (i, 0.25f + 1.5f * (float) i);
    // The damping value has to stay at or below 1, or reading it back would change it and the
    // comparison at the end would fail.
    tuning.set (EngineInternals::tapePhaseDampingPerSec, 0.375f);

    const auto text = engineJsonToText (engineTuningToVar (tuning));
    // Each byte is mixed in before the multiplication (64-bit FNV-1a), so the order of bytes
    // counts as well as their values. The unsigned product wraps by definition.
    uint64_t hash = 0xcbf29ce484222325ull;
    // The cast to uint8_t matters where char is signed: a byte above 127 would otherwise be
    // sign-extended and disturb the upper bits of the hash.
    for (auto* p = text.toRawUTF8(); *p != 0; ++p)
        hash = (hash ^ (uint8_t) *p) * 0x100000001b3ull;
    // Checked apart from the hash, because a different length tells more about what changed than a
    // different hash does. A deliberate change to the fields or the number format means new values
    // for both.
    EXPECT_EQ (text.getNumBytesAsUTF8(), 4462u);
    EXPECT_EQ (hash, 0x3a0b07a48d4cfd14ull);
    EXPECT_TRUE (text.startsWith ("{\n  \"rateSmoothingMs\": 0.25,")) << text.substring (0, 80);

    // Read back, every keyed field holds what was written; the mirror
    // follows the damping value it mirrors.
    EngineInternals back;
    engineTuningFromVar (juce::JSON::parse (text), back);
    for (int i = 0; i < EngineInternals::numFields; ++i)
    {
        const int source = i == EngineInternals::tapePhaseDampingMirror ? (int) EngineInternals::tapePhaseDampingPerSec : i;
        EXPECT_EQ (back.get (i), tuning.get (source)) << i;
    }
}

TEST (EngineDocument, TuningValuesConvertAsNumbers)
{
    struct Case { juce::var in; float out; };
    const Case cases[] { { juce::var ("12"), 12.0f }, { juce::var (" 2.5 "), 2.5f }, { juce::var (true), 1.0f },
                         { juce::var (false), 0.0f }, { juce::var (7), 7.0f } };
    for (const auto& c : cases)
    {
        EngineInternals t;
        // 99 is none of the expected results, so a value that was ignored instead of converted is
        // noticed.
        t.set (EngineInternals::hpfCutoffHz, 99.0f);
        readEngineTuning (obj ({ { "hpfCutoffHz", c.in } }), t);
        EXPECT_FLOAT_EQ (t.get (EngineInternals::hpfCutoffHz), c.out) << c.in.toString();
    }

    // Non-finite values, containers and null keep the value there was.
    for (const auto& refused : { juce::var ("nan"), juce::var ("inf"), juce::var ("1e400"), juce::var(), obj ({}),
                                 juce::var (std::numeric_limits<double>::infinity()) })
    {
        EngineInternals t;
        // Here 99 is the expected result: the reader must leave the field as it found it. Among
        // the refused texts, 1e400 is beyond the range of a double.
        t.set (EngineInternals::hpfCutoffHz, 99.0f);
        readEngineTuning (obj ({ { "hpfCutoffHz", refused } }), t);
        EXPECT_FLOAT_EQ (t.get (EngineInternals::hpfCutoffHz), 99.0f) << refused.toString();
    }
}

TEST (EngineDocument, CoreIdsMatchIgnoringAsciiCase)
{
    struct Case { juce::var text; int nq; };
    // Only the whole id matches, so bbd2 and lagrange give 0. The number 4 does too, although 4 is
    // the index of bbd: an index is not accepted in place of the text.
    const Case cases[] = { { "BBD", 4 }, { "bbd2", 0 }, { "Phase_Vocoder", 16 }, { "", 0 }, { 4, 0 }, { "lagrange", 0 } };
    for (const auto& c : cases)
    {
        CustomEngineDefinition r;
        readEngineDocument (obj ({ { "version", 2 }, { "nq_core", c.text } }), r);
        EXPECT_EQ (r.nqCore, c.nq) << c.text.toString();
    }

    // 17 is the last core. Larger indices are held to it, so 200 gives the same text.
    EXPECT_EQ (coreIdTextForIndex (17), "lagrange3");
    EXPECT_EQ (coreIdTextForIndex (200), "lagrange3");
    EXPECT_EQ (coreIdTextForIndex (7), "orbit");
}

TEST (EngineDocument, HostileValuesNeverCrashOrBecomeNonFinite)
{
    // Values JSON text cannot express but a var can.
    const auto hostileVisual = obj ({ { "value_text_size_scale", notANumber }, { "rate_control_scale", inf },
                                      { "canvas_width", inf }, { "canvas_height", -inf }, { "rate_knob_sprite", notANumber },
                                      { "rate_control_offset_x", 1e300 }, { "mix_control_scale", "nan" },
                                      { "accent_colour", obj ({}) }, { "canvas_shape_id", juce::var (juce::Array<juce::var> { 1 }) } });
    // 1e39 is finite as a double but too large for a float, so it has to be refused before it is
    // narrowed. The usable text "12" sits among the refused values to show that one bad field does
    // not stop the others.
    const auto hostileTuning = obj ({ { "hpfQ", inf }, { "lpfQ", notANumber }, { "lpfCutoffHz", 1e39 }, { "hpfCutoffHz", "12" },
                                      { "tapePhaseDampingPerSec", notANumber }, { "tapeToneSmoothingCoeff", -inf },
                                      { "bbdStages", obj ({}) } });
    // Mixes refused numbers with a usable one given as text.
    const auto hostilePreset = obj ({ { "rate", inf }, { "depth", notANumber }, { "mix", "0.25" }, { "valid", "yes" } });

    // The first document is hostile throughout, the next two have a version that is not a plain
    // number, the fourth overflows while its text is parsed, and the last has no keys.
    const juce::var documents[] = {
        obj ({ { "version", 2 }, { "visual", hostileVisual }, { "nq_tuning", hostileTuning }, { "hq_tuning", hostileTuning },
               { "default_preset", hostilePreset }, { "name", obj ({}) }, { "knob_theme", notANumber }, { "lanes", juce::var (juce::Array<juce::var> { 1 }) },
               { "assets", obj ({ { "rate_knob", obj ({ { "frames", inf }, { "index", notANumber } }) } }) } }),
        obj ({ { "version", notANumber }, { "knob_theme", 1e300 }, { "profile", 3 }, { "tags", obj ({ { "profile", obj ({}) } }) } }),
        obj ({ { "version", "2" }, { "visual", juce::var() }, { "default_preset", 4 }, { "nq_tuning", "x" } }),
        juce::JSON::parse (R"({"version": 2, "visual": {"value_text_size_scale": 1e400, "canvas_width": -1e400},
                               "nq_tuning": {"hpfQ": 1e400, "lpfQ": -1e400}, "default_preset": {"rate": 1e400}})"),
        obj ({}),
    };

    for (size_t i = 0; i < std::size (documents); ++i)
    {
        SCOPED_TRACE (i);
        CustomEngineDefinition r;
        // Being an object is enough for a document to be accepted; unusable values inside it do
        // not make the read fail.
        ASSERT_TRUE (readEngineDocument (documents[i], r));
        EXPECT_TRUE (allTuningFinite (*r.nqTuning));
        EXPECT_TRUE (allTuningFinite (*r.hqTuning));
        const auto& v = r.visual;
        for (float f : { v.value_text_size_scale, v.rate_control_scale, v.mix_control_scale, v.rate_value_text_size_scale })
            EXPECT_TRUE (std::isfinite (f) && f >= 0.5f && f <= 1.6f);
        for (float f : { r.defaultPreset.rate, r.defaultPreset.depth, r.defaultPreset.mix })
            EXPECT_TRUE (std::isfinite (f));
        EXPECT_GE (v.canvas_width, 800);
        EXPECT_LE (v.canvas_width, 2400);
        // Lanes are taken only in the form of an object, so the array in the first document leaves
        // them void.
        EXPECT_TRUE (r.lanes.isVoid());
        // The list of refs is complete even when the document has no assets or unusable ones.
        EXPECT_EQ (r.visual.assets.size(), 21u);
    }

    // Refused values keep what was there before.
    CustomEngineDefinition r;
    readEngineDocument (documents[0], r);
    EXPECT_EQ (r.nqTuning->get (EngineInternals::hpfQ), EngineInternals::getDefault (EngineInternals::hpfQ));
    EXPECT_EQ (r.nqTuning->get (EngineInternals::lpfQ), EngineInternals::getDefault (EngineInternals::lpfQ));
    EXPECT_EQ (r.nqTuning->get (EngineInternals::lpfCutoffHz), EngineInternals::getDefault (EngineInternals::lpfCutoffHz));
    EXPECT_EQ (r.nqTuning->get (EngineInternals::tapePhaseDampingPerSec),
               EngineInternals::getDefault (EngineInternals::tapePhaseDampingPerSec));
    EXPECT_FLOAT_EQ (r.visual.value_text_size_scale, 1.0f);
    EXPECT_FLOAT_EQ (r.visual.rate_control_scale, 1.0f);
    // An index that is not a number ends at 0, unlike the scales above, which fall back to 1. An
    // offset too large for an int is limited like any other, so 1e300 becomes 320.
    EXPECT_EQ (r.visual.rate_knob_sprite, 0);
    EXPECT_EQ (r.visual.rate_control_offset_x, 320);
    EXPECT_FLOAT_EQ (r.defaultPreset.rate, 0.65f);
    EXPECT_FLOAT_EQ (r.defaultPreset.depth, 0.5f);
    EXPECT_TRUE (r.name.isEmpty());

    CustomEngineDefinition notObject;
    EXPECT_FALSE (readEngineDocument (juce::var (3), notObject));
}

TEST (EngineDocument, DefaultPresetObject)
{
    auto target = obj ({});
    // The function adds to an existing object. The flag hasDefaults is stored under the key valid.
    writeDefaultPreset (*target.getDynamicObject(), { true, 1.25f, 0.5f, 120.0f, 1.5f, 0.25f, 0.75f, true });
    const auto& props = target.getDynamicObject()->getProperties();
    const char* keys[] = { "valid", "rate", "depth", "offset", "width", "color", "mix", "hq" };
    ASSERT_EQ (props.size(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (props.getName (i).toString(), keys[i]);

    // Present keys only, no clamping.
    CustomEngineDefaultPreset p;
    readDefaultPreset (obj ({ { "offset", 500.0 }, { "hq", true } }), p);
    // Without the key valid the flag stays false, even though other preset values were read.
    EXPECT_FALSE (p.hasDefaults);
    EXPECT_FLOAT_EQ (p.offset, 500.0f);
    EXPECT_FLOAT_EQ (p.rate, 0.65f);
    EXPECT_TRUE (p.hq);
}
