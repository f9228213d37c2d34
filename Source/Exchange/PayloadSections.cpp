/*
 * Converts an engine's tuning, asset refs and visual settings into JsonObject members for signing.
 * Tuning and visual fields are driven by tables (EngineInternals::rows and engineVisualFields), so
 * a field added to a table reaches the signed payload without a change here. The manifest is built
 * from the completed asset refs, one assetRefToJsonValue object per role, and varToJsonValue takes
 * in trees that already exist as juce::var. The functions keep no state, and the order in which
 * members are added does not matter because the map sorts them by key.
 */
#include "PayloadSections.h"
#include "../Engines/AssetSets.h"
#include "../DSP/ChorusCoreRegistry.h"
#include "../Engines/EngineVisualFields.h"

#include <iterator>

namespace marivolute
{
namespace
{
using V = CustomEngineVisual;

/** The per-control value colours, each written only while its flag is set;
    the flags themselves are not signed. */
const std::pair<juce::Colour V::*, bool V::*> flaggedValueColours[] = {
    { &V::rate_value_colour, &V::has_custom_rate_value_colour },
    { &V::depth_value_colour, &V::has_custom_depth_value_colour },
    { &V::offset_value_colour, &V::has_custom_offset_value_colour },
    { &V::width_value_colour, &V::has_custom_width_value_colour },
    { &V::color_value_colour, &V::has_custom_color_value_colour },
    { &V::mix_value_colour, &V::has_custom_mix_value_colour },
};

std::string utf8 (const juce::String& s) { return s.toStdString(); }
} // namespace

//==============================================================================
void addTuningSection (JsonObject& target, const EngineInternals& tuning, TuningFamily family)
{
    // A row of another family, or one without a key, is skipped. Values are widened to double
    // here, and the canonical writer still prints a whole one such as 2.0 as "2".
    for (int i = 0; i < EngineInternals::numFields; ++i)
        if (EngineInternals::rows[i].family == family)
            if (const char* key = EngineInternals::getKey (i))
                target[key] = (double) tuning.get (i);
}

JsonObject tuningToJsonValue (const EngineInternals& tuning, uint8_t coreId)
{
    JsonObject object;
    addTuningSection (object, tuning, TuningFamily::common);
    // The check comes before the lookup because getChorusCoreInfo also answers for an unknown id,
    // and that other core's family would then be signed as if it belonged to this one.
    if (coreId < numChorusCores)
        addTuningSection (object, tuning, getChorusCoreInfo (coreId).tuningFamily);
    return object;
}

//==============================================================================
JsonObject assetRefToJsonValue (const EngineAssetRef& ref)
{
    JsonObject o;
    o["name"] = utf8 (ref.name);
    o["role"] = utf8 (ref.role);
    o["source"] = utf8 (ref.source);

    // The comparison is exact and case-sensitive: any other source text, even an empty one, takes
    // the long user form below.
    if (ref.source == "factory")
    {
        o["index"] = ref.index;
        return o;
    }

    o["id"] = utf8 (ref.id);
    o["kind"] = utf8 (ref.kind);
    o["path"] = utf8 (ref.path);
    o["layout"] = utf8 (ref.layout);
    o["width"] = ref.width;
    o["height"] = ref.height;
    o["frames"] = ref.frames;
    o["frame_width"] = ref.frame_width;
    o["frame_height"] = ref.frame_height;
    o["columns"] = ref.columns;
    o["rows"] = ref.rows;
    o["padding"] = ref.padding;
    o["margin"] = ref.margin;
    return o;
}

JsonObject assetManifestToJsonValue (const CustomEngineVisual& visual)
{
    const auto refs = completeAssetRefs (visual, visual.assets);

    JsonObject manifest;
    manifest["schema"] = hasUserAssetRefs (refs) ? "user-v1" : "factory-v1";
    // Roles are keys, so a later ref with the same role replaces the earlier one.
    // prepareExportForImport relies on this when it picks the refs to ship.
    for (const auto& ref : refs)
        manifest[utf8 (ref.role)] = assetRefToJsonValue (ref);
    return manifest;
}

//==============================================================================
JsonValue varToJsonValue (const juce::var& value)
{
    if (value.isVoid() || value.isUndefined())
        return {};
    if (value.isBool())
        return (bool) value;
    if (value.isInt() || value.isInt64())
        return (int64_t) (juce::int64) value;
    // A double stays a number even when it is whole, but its canonical text equals that of the
    // integer: 2.0 and 2 both sign as "2".
    if (value.isDouble())
        return (double) value;
    if (value.isString())
        return utf8 (value.toString());

    // Elements that have no JSON form become null instead of being dropped, so the others keep
    // their positions.
    if (const auto* elements = value.getArray())
    {
        JsonArray array;
        array.reserve ((size_t) elements->size());
        for (const auto& element : *elements)
            array.push_back (varToJsonValue (element));
        return array;
    }

    if (auto* object = value.getDynamicObject())
    {
        JsonObject result;
        for (const auto& property : object->getProperties())
            result[property.name.toString().toStdString()] = varToJsonValue (property.value);
        return result;
    }

    return {};
}

//==============================================================================
JsonObject engineVisualToJsonValue (const CustomEngineVisual& visual)
{
    using Kind = EngineVisualField::Kind;

    // Flags are recognised by member pointer, not by key text, so a field's key can change without
    // touching flaggedValueColours.
    auto isFlag = [] (bool V::* member)
    {
        for (const auto& pair : flaggedValueColours)
            if (pair.second == member)
                return true;
        return false;
    };

    // A colour without an entry in the table has no flag, so the answer is false and it is always
    // written.
    auto flaggedColourIsOff = [&visual] (juce::Colour V::* member)
    {
        for (const auto& pair : flaggedValueColours)
            if (pair.first == member)
                return ! (visual.*pair.second);
        return false;
    };

    JsonObject o;

    // With all six flags clear no flagged colour is written; each flag that is set adds one
    // member. A reader can therefore tell the flag from the presence of its colour.
    for (const auto& field : engineVisualFields())
    {
        switch (field.kind)
        {
            case Kind::integer:  o[field.key] = visual.*field.i; break;
            case Kind::floating: o[field.key] = (double) (visual.*field.f); break;
            case Kind::text:     o[field.key] = utf8 (visual.*field.s); break;
            case Kind::boolean:
                if (! isFlag (field.b))
                    o[field.key] = visual.*field.b;
                break;
            case Kind::colour:
                if (! flaggedColourIsOff (field.c))
                    o[field.key] = utf8 ((visual.*field.c).toString());
                break;
        }
    }

    return o;
}

std::string registryIdForCore (uint8_t coreId)
{
    return getChorusCoreInfo (coreId).id;
}
} // namespace marivolute
