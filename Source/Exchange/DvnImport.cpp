/*
 * Checks signed files and turns them into a library engine or a set of host parameter values. The
 * leading bytes choose between bundle and envelope; an envelope passes readVerifiedDvnFile, which
 * tests layout, signature, policy flag, JSON and schema in that order before a payload value is
 * used. The two payload importers run that gate themselves, so they can be handed a path directly,
 * and a bundle's engine file takes the same road. Each importer finishes its refusals before it
 * touches host parameters; the engine importer first creates and activates the library engine.
 */
#include "DvnImport.h"
#include "DvnBundle.h"
#include "SigningClient.h"
#include "../Engines/AssetSets.h"
#include "../DSP/ChorusCoreRegistry.h"
#include "../Engines/CustomEngineManager.h"
#include "../Engines/DocumentValues.h"
#include "../Engines/EngineDocument.h"

#include <cmath>
#include <limits>
#include <optional>

namespace marivolute
{
namespace
{
constexpr int numFactoryEngines = 5;

/** A JSON number that a float holds as a finite value. */
bool isNumber (const juce::var& v)
{
    return (v.isDouble() || v.isInt() || v.isInt64()) && std::isfinite ((double) v)
        && std::abs ((double) v) <= (double) std::numeric_limits<float>::max();
}

/** A number member as a double, else the fallback (also for non-finite). */
double numberOr (const juce::var& object, const char* key, double fallback)
{
    // A number a float cannot hold (1e999 reads as infinity) is no value.
    const auto& v = object[key];
    return isNumber (v) && std::abs ((double) v) <= (double) std::numeric_limits<float>::max() ? (double) v : fallback;
}

bool boolOr (const juce::var& object, const char* key, bool fallback)
{
    const auto& v = object[key];
    return v.isBool() ? (bool) v : fallback;
}

int truncatedInt (double d)
{
    return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), std::trunc (d));
}

int userEngineCount (CustomEngineManager& library)
{
    // The library lists the factory engines too: 7 entries mean 2 user engines, and fewer than 5
    // count as none.
    return juce::jmax (0, (int) library.engines.size() - numFactoryEngines);
}

/** Sets a parameter from a tuned value, as the host would see a user edit. */
void setTunedParameter (ExchangeHost& host, const char* id, float tuned)
{
    if (auto* p = host.getParameter (id))
    {
        // Goes from tuned value to plain value to 0..1. A non-finite result leaves the parameter
        // alone, and has to be caught before jlimit, which lets NaN through.
        const float normalised = p->convertTo0to1 (host.mapFromTunedValue (id, tuned));
        if (std::isfinite (normalised))
            p->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));
    }
}

// Takes a value already in 0..1; a caller with a plain value runs convertTo0to1 first, as the
// preset import does for engineColor.
void setPlainParameter (ExchangeHost& host, const char* id, float normalised)
{
    if (auto* p = host.getParameter (id))
        p->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));
}

struct ImportedValues
{
    float rate, depth, offset, width, color, mix;
    bool hq;
};

/** The six values and HQ of a preset object; depth, width, color and mix
    arrive in percent. */
ImportedValues readValues (const juce::var& o, double widthPercentDefault)
{
    // Defaults are in file units and scaled with the rest: a missing depth gives 50 / 100 = 0.5, a
    // missing width 1.5 for an engine and 1.0 for a preset.
    return { (float) numberOr (o, "rate", 0.65),
             (float) (numberOr (o, "depth", 50.0) / 100.0),
             (float) numberOr (o, "offset", 90.0),
             (float) (numberOr (o, "width", widthPercentDefault) / 100.0),
             (float) (numberOr (o, "color", 50.0) / 100.0),
             (float) (numberOr (o, "mix", 50.0) / 100.0),
             boolOr (o, "hq", false) };
}

void applyValues (ExchangeHost& host, const ImportedValues& v)
{
    // hq is already 0 or 1 on the normalised scale; the other six go through the host's tuned
    // mapping.
    setPlainParameter (host, "hq", v.hq ? 1.0f : 0.0f);
    setTunedParameter (host, "rate", v.rate);
    setTunedParameter (host, "depth", v.depth);
    setTunedParameter (host, "offset", v.offset);
    setTunedParameter (host, "width", v.width);
    setTunedParameter (host, "mix", v.mix);
    setTunedParameter (host, "color", v.color);
}

// An empty expectedType accepts both kinds. The payload's key_id has to be an integer equal to the
// key id in the header; comparing in 64 bits lets an id above 2147483647, which no int holds,
// still match.
bool schemaMatches (const juce::var& p, const juce::String& expectedType, uint32_t envelopeKeyId)
{
    const auto type = p["type"].toString();
    const auto& keyId = p["key_id"];
    const auto& plugin = p["plugin"];

    return p["schema_version"].toString() == "1.0"
        && (type == "preset" || type == "engine")
        && (expectedType.isEmpty() || expectedType == type)
        && (keyId.isInt() || keyId.isInt64()) && (juce::int64) keyId == (juce::int64) envelopeKeyId
        && isValidUuidString (p["file_id"].toString())
        && isValidUuidString (p["creator_id"].toString())
        && plugin.isObject() && plugin["id"].toString() == "marivolute" && plugin["version"].toString().isNotEmpty();
}

/** One side of a signed canvas, truncated: the default when the key is
    absent, nothing when it holds anything but a finite number. The range is
    checked on the double, so no magnitude reaches an int unchecked. */
std::optional<int> signedCanvasSide (const juce::var& visual, const char* key, int fallback, int lo, int hi)
{
    auto* o = visual.getDynamicObject();
    if (o == nullptr || ! o->hasProperty (key))
        return fallback;
    const auto& v = o->getProperty (key);
    if (! (v.isInt() || v.isInt64() || v.isDouble()))
        return std::nullopt;
    // Truncating comes before the range test, so hi + 0.9 passes as hi; infinity stays infinite
    // and is refused.
    const double d = std::trunc ((double) v);
    if (! std::isfinite (d) || d < (double) lo || d > (double) hi)
        return std::nullopt;
    return (int) d;
}

/** A canvas of the supported sizes, whatever the magnitude or kind of what
    the payload holds there. */
bool canvasSizeAllowed (const juce::var& visual)
{
    const auto w = signedCanvasSide (visual, "canvas_width", 1400, minCanvasWidth, maxCanvasWidth);
    const auto h = signedCanvasSide (visual, "canvas_height", 725, minCanvasHeight, maxCanvasHeight);
    return w.has_value() && h.has_value() && isSupportedCanvasSize (*w, *h);
}
} // namespace

// coreIndex is written only on success, so the value the caller put there survives an unknown
// name.
bool findCoreIdByName (const juce::String& text, uint8_t& coreIndex)
{
    const int index = coreIndexForIdText (text);
    if (index < 0)
        return false;
    coreIndex = (uint8_t) index;
    return true;
}

void tuningFromJson (const juce::var& object, EngineInternals& tuning)
{
    readEngineTuning (object, tuning);
}

// Goes by the first four bytes. A file that cannot be opened or is shorter gives unknown, and
// importDvnFile then falls back to the name.
SignedFileKind detectSignedFileKind (const juce::File& file)
{
    juce::FileInputStream in (file);
    char magic[4] = {};
    if (! in.openedOk() || in.read (magic, 4) != 4)
        return SignedFileKind::unknown;
    if (std::memcmp (magic, "DVN1", 4) == 0)
        return SignedFileKind::envelope;
    // A local file header, or the end record of an archive without entries.
    if (std::memcmp (magic, "PK\x03\x04", 4) == 0 || std::memcmp (magic, "PK\x05\x06", 4) == 0)
        return SignedFileKind::bundle;
    return SignedFileKind::unknown;
}

DvnImportResult importDvnFile (ExchangeHost& host, const juce::File& file)
{
    auto kind = detectSignedFileKind (file);
    // With no known magic the name decides which reader reports the error: a three-byte x.zip goes
    // to the bundle importer, other names to the envelope reader.
    if (kind == SignedFileKind::unknown)
        kind = file.getFileName().endsWithIgnoreCase (".dvn.zip") || file.hasFileExtension ("zip")
                   ? SignedFileKind::bundle : SignedFileKind::envelope;

    if (kind == SignedFileKind::bundle)
        return importSignedBundle (host, file, [&host] (const juce::File& engineFile) { return importEnginePayload (host, engineFile); });

    VerifiedDvnFile verified;
    // This pass takes either type and serves to pick the importer, which reads and verifies the
    // file again on its own.
    const auto read = readVerifiedDvnFile (file, {}, verified);
    if (! read.ok)
        return read;

    return verified.payload["type"].toString() == "engine" ? importEnginePayload (host, file)
                                                            : importPresetPayload (host, file);
}

// A failure can leave out partly filled, even with a parsed payload that broke the schema, so
// callers test ok before using it.
DvnImportResult readVerifiedDvnFile (const juce::File& file, const juce::String& expectedType, VerifiedDvnFile& out)
{
    out = VerifiedDvnFile();

    const auto status = readDvnEnvelope (file, out.envelope);
    if (status == DvnEnvelopeStatus::unsupportedVersion)
        return DvnImportResult::failure ("This DVN file uses a version this beta cannot open. Please update Marivolute or request a fresh export.");
    if (status != DvnEnvelopeStatus::ok)
        return DvnImportResult::failure ("This DVN file is malformed or incomplete and cannot be opened (error "
                                         + juce::String ((int) status) + ").");

    const auto verification = verifyDvnEnvelope (out.envelope);
    switch (verification.kind)
    {
        case (int) DvnVerifyKind::verified:
            break;
        case (int) DvnVerifyKind::unsignedEnvelope:
            return DvnImportResult::failure ("This beta imports only production-signed DVN files. "
                                             "Ask the creator to export it again with this version of Marivolute.");
        case (int) DvnVerifyKind::unknownKey:
            return DvnImportResult::failure ("This DVN file was signed with an unknown key. Update Marivolute or request a fresh export.");
        default:
            return DvnImportResult::failure ("This DVN file failed cryptographic verification and cannot be opened. "
                                             "Request a fresh copy from the original creator.");
    }

    // Exports carry flags 13 = 8 + 4 + 1 and pass; flags 5 would stop here. The test follows
    // verification because the flags are part of the signed header.
    if ((out.envelope.flags & 8u) == 0)
        return DvnImportResult::failure ("This signed DVN file predates the strict beta import policy. Please request a fresh export.");

    // The payload is parsed with the same nesting guard as every document.
    out.payload = docvalues::parseJsonDocument (juce::String::fromUTF8 (out.envelope.payload.data(), (int) out.envelope.payload.size()));
    if (! out.payload.isObject() || out.payload.getDynamicObject() == nullptr)
        return DvnImportResult::failure ("The signed DVN payload is not a JSON object.");

    if (! schemaMatches (out.payload, expectedType, out.envelope.keyId))
        return DvnImportResult::failure ("The signed DVN payload does not match the Marivolute schema.");

    DvnImportResult ok;
    ok.ok = true;
    ok.type = out.payload["type"].toString();
    return ok;
}

// Settles what can be refused from the payload, the panel size and the engine limit before
// creating anything, then creates, activates and applies values in that order.
DvnImportResult importEnginePayload (ExchangeHost& host, const juce::File& file)
{
    VerifiedDvnFile verified;
    const auto read = readVerifiedDvnFile (file, "engine", verified);
    if (! read.ok)
        return read;

    const auto& payload = verified.payload;
    const auto& def = payload["engine_def"];
    if (! def.isObject() || def.getDynamicObject() == nullptr)
        return DvnImportResult::failure ("Missing engine_def in payload");

    const auto& visual = def["visual"];
    // An engine without a visual object skips the size test and later gets a visual derived from
    // its knob theme.
    const bool hasVisual = visual.getDynamicObject() != nullptr;
    if (hasVisual && ! canvasSizeAllowed (visual))
        return DvnImportResult::failure ("The signed engine uses unsupported panel dimensions.");

    auto* library = host.getEngineLibrary();
    if (library == nullptr)
        return DvnImportResult::failure ("Custom engine manager not available");

    auto name = def["name"].isString() ? def["name"].toString() : juce::String();
    if (name.isEmpty())
        name = "Imported Engine";
    // These defaults stay when a core is missing, not a string or unknown.
    uint8_t nqCore = 0, hqCore = 1;
    if (def["nq_core"].isString())
        findCoreIdByName (def["nq_core"].toString(), nqCore);
    if (def["hq_core"].isString())
        findCoreIdByName (def["hq_core"].toString(), hqCore);

    if (userEngineCount (*library) >= maxUserEngines)
        return DvnImportResult::failure ("Maximum custom engine limit (" + juce::String (maxUserEngines) + ") reached");

    // The engine's first document holds all of it: an import cut short never
    // leaves a blank engine under the imported name.
    const auto& preset = payload["default_preset"];
    const bool hasPreset = preset.getDynamicObject() != nullptr;
    const auto presetValues = hasPreset ? readValues (preset, 150.0) : ImportedValues {};
    // Borrows locals by reference, so createEngine has to run it before returning.
    const auto fill = [&] (CustomEngineDefinition& engine)
    {
        engine.nqCore = nqCore;
        engine.hqCore = hqCore;
        if (def["description"].isString())
            engine.description = def["description"].toString();
        engine.tags = parseProfileTags (def);
        // Truncated, then held to 0..4: 7.8 becomes 7 and then 4, and a missing theme is 0.
        engine.knobTheme = juce::jlimit (0, 4, truncatedInt (numberOr (def, "knob_theme", 0.0)));
        engine.accentTheme = juce::jlimit (0, 4, truncatedInt (numberOr (def, "accent_theme", 0.0)));

        // knobTheme has to be set by now, since the fallback visual is built from it.
        if (hasVisual)
            readSignedEngineVisual (visual, engine.visual);
        else
            applyLegacyThemeVisual (engine.visual, engine.knobTheme);

        tuningFromJson (def["nq_tuning"], *engine.nqTuning);
        tuningFromJson (def["hq_tuning"], *engine.hqTuning);
        if (def["lanes"].getDynamicObject() != nullptr)
            engine.lanes = def["lanes"];

        // Depends on engine.visual being filled above: a payload without asset refs takes the
        // factory ones for that visual, and completeAssetRefs then works against it.
        auto refs = assetRefsFromVar (payload["assets"]);
        if (refs.empty())
            refs = factoryAssetRefsForVisual (engine.visual);
        engine.visual.assets = completeAssetRefs (engine.visual, refs);

        if (hasPreset)
        {
            const auto& v = presetValues;
            // Kept as fractions, 50 percent as 0.5, the scale defaultPresetObject multiplies back
            // on export.
            engine.defaultPreset = { true, v.rate, v.depth, v.offset, v.width, v.color, v.mix, v.hq };
        }
    };

    const auto id = library->createEngine (name, fill);
    if (id.isNull())
        return DvnImportResult::failure ("The imported engine could not be saved. Another instance may have changed or deleted it.");

    // Activation comes first so that the payload's values are the last ones written; without a
    // preset the parameters are not set here.
    host.activateCustomEngine (id);
    if (hasPreset)
        applyValues (host, presetValues);

    DvnImportResult ok;
    ok.ok = true;
    ok.name = name;
    ok.type = "engine";
    return ok;
}

// Creates no library engine: it picks one of five built-in ids and sets parameters, after each
// refusal has been ruled out.
DvnImportResult importPresetPayload (ExchangeHost& host, const juce::File& file)
{
    VerifiedDvnFile verified;
    const auto read = readVerifiedDvnFile (file, "preset", verified);
    if (! read.ok)
        return read;

    const auto& engine = verified.payload["engine"];
    if (engine.getDynamicObject() == nullptr)
        return DvnImportResult::failure ("Missing engine object in payload");

    juce::String name ("Imported Preset");
    if (const auto& preset = verified.payload["preset"]; preset.getDynamicObject() != nullptr && preset["name"].isString())
        name = preset["name"].toString();

    if (! engine["id"].isString())
        return DvnImportResult::failure ("Missing engine id");

    const auto engineId = engine["id"].toString();
    // The order matters: the position found here becomes engineColor's plain value, so "Red" gives
    // 2.
    static const char* const engineKeys[] = { "green", "blue", "red", "purple", "black" };
    int engineIndex = -1;
    for (int i = 0; i < 5; ++i)
        if (engineId.equalsIgnoreCase (engineKeys[i]) && engineId.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"))
            engineIndex = i;
    if (engineIndex < 0)
        return DvnImportResult::failure ("Unknown engine id: " + engineId);

    // The values come from the engine object, not from preset, and a missing width means 100
    // percent.
    const auto values = readValues (engine, 100.0);
    if (auto* p = host.getParameter ("engineColor"))
        setPlainParameter (host, "engineColor", p->convertTo0to1 ((float) engineIndex));
    applyValues (host, values);

    DvnImportResult ok;
    ok.ok = true;
    ok.name = name;
    ok.type = "preset";
    return ok;
}
} // namespace marivolute
