/*
 * Turns a draft into a tree of JSON objects and then into one line of text.
 * writeEngineDefinitionJson assembles the tree from the visual, tuning, lane, preset and asset
 * writers, and draftJsonText prints it. The texts are compared with each other, so key order and
 * number form must depend on nothing but the draft. JUCE's dynamic objects keep their properties
 * in the order they were set, which makes the order of the setProperty calls part of the result.
 */
#include "EngineDraftJson.h"

#include "Engines/AssetSets.h"
#include "Engines/DocumentValues.h"
#include "Engines/EngineDocument.h"
#include "Engines/EngineVisualFields.h"
#include "Util/JsonText.h"

#include <algorithm>
#include <cstring>

namespace
{
// The var holds a counted reference to the object. That is why the writers can fill it through a
// plain reference and return the var, with nothing to delete.
juce::var newObject()
{
    return juce::var (new juce::DynamicObject());
}

/** The keys Create writes first; the rest follow in the store's order. */
const char* const leadingVisualKeys[] = {
    "accent_colour", "background_set", "depth_knob_sprite", "mix_knob_sprite", "offset_knob_sprite",
    "rate_knob_sprite", "slider_thumb_sprite", "value_text_colour", "value_text_font_id",
    "value_text_size_scale", "value_text_bold",
    "rate_value_text_font_id", "depth_value_text_font_id", "offset_value_text_font_id",
    "width_value_text_font_id", "color_value_text_font_id", "mix_value_text_font_id",
    "rate_value_text_size_scale", "depth_value_text_size_scale", "offset_value_text_size_scale",
    "width_value_text_size_scale", "color_value_text_size_scale", "mix_value_text_size_scale",
    "width_knob_sprite",
    "canvas_shape_id", "canvas_shape_label", "canvas_width", "canvas_height", "canvas_custom",
};

/** A colour as 8 lower-case hex digits AARRGGBB (JUCE 7's toString drops
    leading zeros). */
juce::String colourText (juce::Colour colour)
{
    // Works on the raw ARGB number and pads it: 0x0a303030 prints as "a303030", seven digits, and
    // becomes "0a303030".
    return juce::String::toHexString ((int) colour.getARGB()).paddedLeft ('0', 8);
}

// Reads the one member that the field's kind stands for; the kind has to agree with the member
// pointer that is set in the field. A kind outside the switch gives a void var.
juce::var fieldValue (const marivolute::EngineVisualField& field, const marivolute::CustomEngineVisual& visual)
{
    using Kind = marivolute::EngineVisualField::Kind;
    switch (field.kind)
    {
        case Kind::integer:  return visual.*field.i;
        case Kind::floating: return marivolute::docvalues::floatForJson (visual.*field.f);
        case Kind::boolean:  return visual.*field.b;
        case Kind::text:     return visual.*field.s;
        case Kind::colour:   return colourText (visual.*field.c);
    }
    return {};
}
} // namespace

juce::var writeCustomEngineVisualJson (const marivolute::CustomEngineVisual& visual)
{
    const auto& fields = marivolute::engineVisualFields();
    auto json = newObject();
    auto& o = *json.getDynamicObject();

    // First pass, in the order of the list above. The second pass skips keys already present, so
    // each field is written once and the leading keys keep their place.
    for (const auto* key : leadingVisualKeys)
    {
        const auto field = std::find_if (fields.begin(), fields.end(),
                                         [key] (const auto& f) { return std::strcmp (f.key, key) == 0; });
        // A leading key that the store does not know stops a debug build here; a release build
        // leaves the key out and carries on.
        jassert (field != fields.end());
        if (field != fields.end())
            o.setProperty (field->key, fieldValue (*field, visual));
    }

    // Then every other key in the store's order.
    for (const auto& field : fields)
        if (! o.hasProperty (field.key))
            o.setProperty (field.key, fieldValue (field, visual));

    return json;
}

juce::var writeDefaultPresetJson (const EngineDraft& draft)
{
    const auto& d = draft.defaults;
    auto json = newObject();
    auto& o = *json.getDynamicObject();
    // Fractions become percentages, so a color of 0.5 is written as 50 and a width of 2.0 as 200.
    // Offset and rate below are only widened to double.
    o.setProperty ("color", (double) (d.color * 100.0f));
    o.setProperty ("depth", (double) (d.depth * 100.0f));
    o.setProperty ("hq", d.hq);
    o.setProperty ("mix", (double) (d.mix * 100.0f));
    // The preset name follows the draft's name, so a rename changes the text here as well as in
    // the engine definition.
    o.setProperty ("name", draft.name + " Init");
    o.setProperty ("offset", (double) d.offset);
    o.setProperty ("rate", (double) d.rate);
    o.setProperty ("width", (double) (d.width * 100.0f));
    return json;
}

juce::var writeEngineDefinitionJson (const EngineDraft& draft)
{
    auto def = newObject();
    auto& e = *def.getDynamicObject();
    e.setProperty ("name", draft.name);
    e.setProperty ("description", draft.description);
    e.setProperty ("profile", marivolute::engineProfileToVar (draft.tags));
    // Cores are written as id text, not as the index the draft holds, so the text does not hang on
    // the numbering of the cores.
    e.setProperty ("nq_core", marivolute::coreIdTextForIndex (draft.nqCore));
    e.setProperty ("hq_core", marivolute::coreIdTextForIndex (draft.hqCore));
    e.setProperty ("visual", writeCustomEngineVisualJson (draft.visual));
    e.setProperty ("nq_tuning", marivolute::engineTuningToVar (*draft.nqTuning));
    e.setProperty ("hq_tuning", marivolute::engineTuningToVar (*draft.hqTuning));
    e.setProperty ("lanes", writeLanesJson (draft.lanes[0], draft.lanes[1]));

    auto json = newObject();
    auto& o = *json.getDynamicObject();
    o.setProperty ("schema_version", "1.0");
    o.setProperty ("type", "engine");
    o.setProperty ("engine_def", def);
    o.setProperty ("default_preset", writeDefaultPresetJson (draft));
    // The role set is completed on a temporary list, as the draft is const. A draft whose list is
    // not yet complete can therefore be written without calling syncAssetRefs first.
    o.setProperty ("assets", marivolute::assetRefsToVar (marivolute::completeAssetRefs (draft.visual, draft.assets)));
    return json;
}

juce::String draftJsonText (const EngineDraft& draft)
{
    // Layout and decimals are fixed here, so a draft and its baseline must both be printed through
    // this function to be comparable.
    return marivolute::jsontext::toText (writeEngineDefinitionJson (draft), marivolute::jsontext::Layout::oneLine, 15);
}
