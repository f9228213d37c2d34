#pragma once

#include "JsonValue.h"
#include "../Engines/CustomEngineVisual.h"
#include "../DSP/EngineInternals.h"
#include <juce_core/juce_core.h>

/** The pieces of a custom engine as members of the signed payload. Every
    name, type and presence rule here is part of the signed format: the
    canonical text of these objects is what the signing service signs.
    Strings go in as UTF-8, ints as 64-bit integers, floats widen exactly to
    doubles (0.65f is signed as 0.6499999761581421) and colours as
    juce::Colour::toString text ("ff80ef80"; no leading zeros). */
namespace marivolute
{
/** The common tuning section (23 members) plus the section of the core's
    family; a core id above 16 gets the common section alone. */
JsonObject tuningToJsonValue (const EngineInternals& tuning, uint8_t coreId);

/** Adds the fields of one tuning family under their keys (the keyless
    mirror has no member). */
void addTuningSection (JsonObject& target, const EngineInternals& tuning, TuningFamily family);

/** "name", "role", "source"; then "index" for source "factory" (exactly),
    otherwise the user form's id, kind, path, layout and nine sizes. */
JsonObject assetRefToJsonValue (const EngineAssetRef& ref);

/** "schema" ("user-v1" when a user ref is present, else "factory-v1") and
    one asset object per role of the completed role set. */
JsonObject assetManifestToJsonValue (const CustomEngineVisual& visual);

/** A var tree as JSON values; methods, binary data and objects that are not
    DynamicObjects become null. */
JsonValue varToJsonValue (const juce::var& value);

/** The visual object: the document's visual members without the six
    "has custom value colour" flags, each per-control value colour present
    only when its flag is set (93 to 99 members). */
JsonObject engineVisualToJsonValue (const CustomEngineVisual& visual);

/** Registry id of a core ("lagrange3" for ids above 16). */
std::string registryIdForCore (uint8_t coreId);
} // namespace marivolute
