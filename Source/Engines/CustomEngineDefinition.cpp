/*
 * Builds the five factory engines and their faceplates from constant tables, deep-copies engine
 * records, and resets a faceplate to one of five legacy looks. Both tables feed the same helper,
 * which spreads a row's art indices over the faceplate fields; colours are set beside it. Asset
 * refs are then derived from those indices, so the indices must be in place before the refs are
 * made. Out-of-range indices and themes are clamped, not rejected. The only shared state is a set
 * of factory faceplates built on first use and constant afterwards.
 */
#include "CustomEngineDefinition.h"
#include "AssetSets.h"

#include <array>

namespace marivolute
{
namespace
{
// One constant row per factory engine. The colours are ARGB with alpha first, so 0xff80ef80 is
// opaque with red 0x80, green 0xef and blue 0x80.
struct FactoryEngineRow
{
    const char* id;
    const char* name;
    uint8_t nqCore, hqCore;
    const char* description;
    // In the order rate, depth, offset, width, as setArtIndices reads them.
    int knobs[4];
    int mix, thumb, background;
    juce::uint32 accent, valueText;
};

// A row's position is the engine's factoryIndex, so reordering rows changes which engine an index
// gives. Adding a row also means raising the 0..4 clamps and the size of the array in
// getFactoryEngineVisual.
const FactoryEngineRow factoryEngineRows[5] = {
    { "00000000-0000-0000-0000-000000000001", "Green", 0, 1,
      "Classic green chorus face with smooth Lagrange movement and open stereo width.",
      { 0, 1, 2, 3 }, 0, 0, 0, 0xff80ef80, 0xff9dbd78 },
    { "00000000-0000-0000-0000-000000000002", "Blue", 2, 3,
      "Bright blue factory voice with clean interpolation and a tighter high-definition lane.",
      { 8, 9, 10, 11 }, 2, 2, 1, 0xff7fb8ff, 0xff7fb8ff },
    { "00000000-0000-0000-0000-000000000003", "Red", 4, 5,
      "Red factory engine with bucket-brigade color and tape-weighted modulation.",
      { 4, 5, 6, 7 }, 1, 1, 2, 0xffff8d8b, 0xffff8d8b },
    { "00000000-0000-0000-0000-000000000004", "Purple", 6, 7,
      "Purple motion profile with phase-warped NQ travel and orbital HQ spread.",
      { 12, 13, 14, 15 }, 3, 3, 3, 0xffb88dd8, 0xffb88dd8 },
    { "00000000-0000-0000-0000-000000000005", "Black", 8, 9,
      "Black utility profile with linear NQ behavior and ensemble HQ density.",
      { 16, 17, 18, 19 }, 4, 4, 4, 0xffffffff, 0xffd4d4d4 },
};

struct LegacyThemeRow
{
    int knobs[4];
    // One index serves the mix knob, the slider thumb and the background alike.
    int mixThumbBackground;
    juce::uint32 colour;
};

// Indexed by theme. These differ from the factory rows: theme 1 puts art 9 on all four knobs,
// while factory row 1 uses 8, 9, 10 and 11.
const LegacyThemeRow legacyThemeRows[5] = {
    { { 0, 1, 2, 3 }, 0, 0xff80ef80 },
    { { 9, 9, 9, 9 }, 2, 0xff4080ef },
    { { 4, 5, 6, 7 }, 1, 0xffef4040 },
    { { 10, 10, 10, 10 }, 3, 0xff9040ef },
    { { 11, 11, 11, 11 }, 4, 0xff808080 },
};

// Taking the array by reference to exactly four ints makes the compiler refuse a row of any other
// length.
void setArtIndices (CustomEngineVisual& v, const int (&knobs)[4], int mix, int thumb, int background)
{
    v.rate_knob_sprite = knobs[0];
    v.depth_knob_sprite = knobs[1];
    v.offset_knob_sprite = knobs[2];
    v.width_knob_sprite = knobs[3];
    v.mix_knob_sprite = mix;
    v.slider_thumb_sprite = thumb;
    v.background_set = background;
}
} // namespace

const CustomEngineVisual& getFactoryEngineVisual (int index)
{
    // Built once, on the first call; C++ makes that initialisation thread-safe. The returned
    // reference stays valid until program exit. Asset refs are not filled in here;
    // makeFactoryEngine adds them to its own copy.
    static const std::array<CustomEngineVisual, 5> visuals = []
    {
        std::array<CustomEngineVisual, 5> built;
        for (size_t i = 0; i < built.size(); ++i)
        {
            const auto& row = factoryEngineRows[i];
            auto& v = built[i];
            setArtIndices (v, row.knobs, row.mix, row.thumb, row.background);
            v.accent_colour = juce::Colour (row.accent);
            v.value_text_colour = juce::Colour (row.valueText);
        }
        return built;
    }();

    // Index 7 gives the last faceplate and -1 the first.
    return visuals[(size_t) juce::jlimit (0, 4, index)];
}

// Copies field by field because the type's copy operations are deleted. A field added to the
// struct must be added here too, or copies will silently carry its default.
CustomEngineDefinition copyEngineDefinition (const CustomEngineDefinition& source)
{
    CustomEngineDefinition copy;
    copy.id = source.id;
    copy.name = source.name;
    copy.description = source.description;
    copy.tags = source.tags;
    copy.nqCore = source.nqCore;
    copy.hqCore = source.hqCore;
    copy.knobTheme = source.knobTheme;
    copy.accentTheme = source.accentTheme;
    // The copy already owns a fresh block, so only the values move across. If the source has none,
    // as after being moved from, the copy keeps its default tuning.
    if (source.nqTuning != nullptr)
        source.nqTuning->copyToAtomic (*copy.nqTuning);
    if (source.hqTuning != nullptr)
        source.hqTuning->copyToAtomic (*copy.hqTuning);
    copy.visual = source.visual;
    copy.defaultPreset = source.defaultPreset;
    // A plain var assignment would share the same underlying object, and an edit to the copy would
    // then reach the source.
    copy.lanes = source.lanes.clone();
    copy.isFactory = source.isFactory;
    copy.factoryIndex = source.factoryIndex;
    return copy;
}

CustomEngineDefinition makeFactoryEngine (int index)
{
    // Clamped before the table lookup, which has no bounds check, and reused so that factoryIndex
    // holds the row really used.
    const int i = juce::jlimit (0, 4, index);
    const auto& row = factoryEngineRows[i];

    CustomEngineDefinition def;
    // Replaces the random id of a new record, so a factory engine has the same id in every run.
    def.id = juce::Uuid (juce::String (row.id));
    def.name = row.name;
    def.description = row.description;
    def.tags = { "Factory" };
    def.nqCore = row.nqCore;
    def.hqCore = row.hqCore;
    def.visual = getFactoryEngineVisual (i);
    // Needs the art indices copied in the line above.
    def.visual.assets = factoryAssetRefsForVisual (def.visual);
    def.isFactory = true;
    def.factoryIndex = i;
    return def;
}

void applyLegacyThemeVisual (CustomEngineVisual& v, int theme)
{
    const auto& row = legacyThemeRows[juce::jlimit (0, 4, theme)];

    setArtIndices (v, row.knobs, row.mixThumbBackground, row.mixThumbBackground, row.mixThumbBackground);
    v.accent_colour = v.value_text_colour = juce::Colour (row.colour);

    v.value_text_font_id = "technology";
    v.value_text_size_scale = 1.0f;
    v.value_text_bold = true;
    for (auto* font : { &v.rate_value_text_font_id, &v.depth_value_text_font_id, &v.offset_value_text_font_id,
                        &v.width_value_text_font_id, &v.color_value_text_font_id, &v.mix_value_text_font_id })
        *font = "technology";
    for (auto* scale : { &v.rate_value_text_size_scale, &v.depth_value_text_size_scale, &v.offset_value_text_size_scale,
                         &v.width_value_text_size_scale, &v.color_value_text_size_scale, &v.mix_value_text_size_scale })
        *scale = 1.0f;
    // Only the switches are cleared; the colours behind them stay stored.
    for (auto* flag : { &v.has_custom_rate_value_colour, &v.has_custom_depth_value_colour, &v.has_custom_offset_value_colour,
                        &v.has_custom_width_value_colour, &v.has_custom_color_value_colour, &v.has_custom_mix_value_colour })
        *flag = false;

    for (auto* offset : { &v.rate_control_offset_x, &v.rate_control_offset_y, &v.depth_control_offset_x, &v.depth_control_offset_y,
                          &v.offset_control_offset_x, &v.offset_control_offset_y, &v.width_control_offset_x, &v.width_control_offset_y,
                          &v.color_control_offset_x, &v.color_control_offset_y, &v.mix_control_offset_x, &v.mix_control_offset_y,
                          &v.hq_control_offset_x, &v.hq_control_offset_y })
        *offset = 0;
    // The colour control is left out because its scale differs and is set below.
    for (auto* scale : { &v.rate_control_scale, &v.depth_control_scale, &v.offset_control_scale, &v.width_control_scale,
                         &v.mix_control_scale, &v.hq_control_scale })
        *scale = 1.0f;
    v.color_control_scale = 1.25f; // the legacy colour slider was drawn larger
    for (auto* flag : { &v.rate_control_hidden, &v.rate_control_locked, &v.depth_control_hidden, &v.depth_control_locked,
                        &v.offset_control_hidden, &v.offset_control_locked, &v.width_control_hidden, &v.width_control_locked,
                        &v.color_control_hidden, &v.color_control_locked, &v.mix_control_hidden, &v.mix_control_locked,
                        &v.hq_control_hidden, &v.hq_control_locked })
        *flag = false;

    for (auto* drag : { &v.rate_drag_sensitivity_pct, &v.depth_drag_sensitivity_pct, &v.offset_drag_sensitivity_pct,
                        &v.width_drag_sensitivity_pct, &v.color_drag_sensitivity_pct, &v.mix_drag_sensitivity_pct })
        *drag = 31;
    for (auto* wheel : { &v.rate_scroll_wheel_sensitivity_pct, &v.depth_scroll_wheel_sensitivity_pct, &v.offset_scroll_wheel_sensitivity_pct,
                         &v.width_scroll_wheel_sensitivity_pct, &v.color_scroll_wheel_sensitivity_pct, &v.mix_scroll_wheel_sensitivity_pct })
        *wheel = 25;
    v.rate_visual_response_ms = 100;
    v.depth_visual_response_ms = 150;
    v.offset_visual_response_ms = 100;
    v.width_visual_response_ms = 100;
    v.mix_visual_response_ms = 100;
    for (auto* offset : { &v.rate_value_offset_x, &v.rate_value_offset_y, &v.depth_value_offset_x, &v.depth_value_offset_y,
                          &v.offset_value_offset_x, &v.offset_value_offset_y, &v.width_value_offset_x, &v.width_value_offset_y,
                          &v.color_value_offset_x, &v.color_value_offset_y, &v.mix_value_offset_x, &v.mix_value_offset_y })
        *offset = 0;

    // Done last, from the indices set at the top. The whole list is replaced, including any user
    // refs it held.
    v.assets = factoryAssetRefsForVisual (v);
}
} // namespace marivolute
