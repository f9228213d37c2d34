#include "ExportPreflight.h"
#include "BundleSafety.h"
#include "PayloadSections.h"
#include "../Assets/UserAssetStore.h"
#include "../Engines/EngineDocument.h"
#include "../Util/ImageHeader.h"

namespace marivolute
{
namespace
{
juce::String sizeText (int w, int h)
{
    return juce::String (w) + " x " + juce::String (h);
}

/** A member of an object, read without adding it; null when absent. */
const JsonValue* memberOf (const JsonObject* object, const char* key)
{
    if (object == nullptr)
        return nullptr;
    const auto it = object->find (key);
    return it != object->end() ? &it->second : nullptr;
}

/** An integer member of an object, or fallback. */
juce::int64 integerMember (const JsonObject* object, const char* key, juce::int64 fallback)
{
    const auto* v = memberOf (object, key);
    const auto* i = v != nullptr ? v->asInteger() : nullptr;
    return i != nullptr ? *i : fallback;
}

/** The user refs the signed manifest will hold: for each role the last ref
    of the list (the manifest keeps the last one written under a role), and
    only where that ref is user art. */
std::vector<EngineAssetRef> userRefsAsSigned (const std::vector<EngineAssetRef>& refs)
{
    std::vector<EngineAssetRef> result;
    for (size_t i = 0; i < refs.size(); ++i)
    {
        const bool laterSameRole = std::any_of (refs.begin() + (std::ptrdiff_t) i + 1, refs.end(),
                                                [&] (const EngineAssetRef& r) { return r.role == refs[i].role; });
        if (! laterSameRole && refs[i].source == "user")
            result.push_back (refs[i]);
    }
    return result;
}

/** Fills a user ref's kind, path and size from its stored PNG and checks it
    as the import will; an empty text when it passes. */
juce::String prepareUserRef (EngineAssetRef& ref, int canvasWidth, int canvasHeight)
{
    const auto named = "\"" + ref.name + "\" (" + ref.role + ")";
    const auto hash = ref.id.fromFirstOccurrenceOf ("sha256:", false, false);
    const auto png = getUserAssetFile (ref);
    const auto bytes = png.existsAsFile() ? png.getSize() : 0;
    if (ref.id != "sha256:" + hash || ! isLowerHexSha256 (hash) || bytes < 1 || bytes > bundlelimits::maxPngBytes
        || hashAssetFile (png) != hash)
        return "A user asset no longer matches its saved identity: " + ref.name;

    // The store holds PNG bytes whatever the picture was made from.
    const auto header = readImageHeader (png);
    if (! header.has_value() || header->format != ImageHeaderFormat::png)
        return "The user asset " + named + " is not a PNG image.";

    ref.kind = "image/png";
    ref.path = "assets/" + hash + ".png";
    ref.width = header->width;
    ref.height = header->height;
    const int w = ref.width, h = ref.height;

    switch (findBundledImageFault (ref, w, h, canvasWidth, canvasHeight))
    {
        case BundledImageFault::none:
            break;
        case BundledImageFault::invalidSize:
            return "The user asset " + named + " is " + sizeText (w, h) + " pixels; art must be 1 to 8192 pixels a side.";
        case BundledImageFault::panelNotCanvas:
            return "The panel " + named + " is " + sizeText (w, h) + " but the engine's canvas is "
                 + sizeText (canvasWidth, canvasHeight) + ".";
        case BundledImageFault::roleSize:
        {
            const auto rule = getAssetRoleRequirement (ref);
            return "The user asset " + named + " is " + sizeText (w, h) + "; that role needs " + sizeText (rule.width, rule.height) + ".";
        }
        case BundledImageFault::notSquare:
            return "The thumbnail " + named + " is " + sizeText (w, h) + "; a thumbnail must be square.";
    }

    const auto image = loadImageWithinLimits (png);
    if (! image.isValid() || image.getWidth() != w || image.getHeight() != h)
        return "The user asset " + named + " could not be decoded.";
    return {};
}
} // namespace

DvnExportResult prepareExportForImport (ExportJob& job)
{
    const auto* def = memberOf (&job.payload, "engine_def");
    const auto* visualValue = def != nullptr ? memberOf (def->asObject(), "visual") : nullptr;
    const auto* visual = visualValue != nullptr ? visualValue->asObject() : nullptr;
    const auto canvasWidth = integerMember (visual, "canvas_width", bundlelimits::defaultCanvasWidth);
    const auto canvasHeight = integerMember (visual, "canvas_height", bundlelimits::defaultCanvasHeight);
    if (canvasWidth < minCanvasWidth || canvasWidth > maxCanvasWidth || canvasHeight < minCanvasHeight
        || canvasHeight > maxCanvasHeight || ! isSupportedCanvasSize ((int) canvasWidth, (int) canvasHeight))
        return DvnExportResult::failure ("The engine's panel size (canvas_width " + juce::String (canvasWidth) + ", canvas_height "
                                         + juce::String (canvasHeight) + ") cannot be signed. Custom range: 800-2400 W, "
                                         "560-1800 H, aspect 3:4 to 2:1.");

    const auto assets = job.payload.find ("assets");
    auto* manifest = assets != job.payload.end() ? assets->second.asObject() : nullptr;
    if (manifest == nullptr)
        return DvnExportResult::failure ("The engine's asset list could not be prepared for export.");

    // Work on copies: the job changes only once every ref has passed.
    auto signedManifest = *manifest;
    std::vector<EngineAssetRef> shipped;
    for (auto ref : userRefsAsSigned (job.userAssets))
    {
        if (! isShippableAssetRole (ref.role))
        {
            // Art kept without a place on the faceplate stays in this library.
            signedManifest.erase (ref.role.toStdString());
            continue;
        }

        if (const auto fault = prepareUserRef (ref, (int) canvasWidth, (int) canvasHeight); fault.isNotEmpty())
            return DvnExportResult::failure (fault);

        signedManifest[ref.role.toStdString()] = JsonValue (assetRefToJsonValue (ref));
        shipped.push_back (ref);
    }

    if ((int) shipped.size() > bundlelimits::maxUserAssets)
        return DvnExportResult::failure ("This engine names more than " + juce::String (bundlelimits::maxUserAssets)
                                         + " user assets; a signed bundle carries at most that many.");

    signedManifest["schema"] = JsonValue (shipped.empty() ? "factory-v1" : "user-v1");
    *manifest = std::move (signedManifest);
    job.userAssets = std::move (shipped);
    return DvnExportResult::success();
}
} // namespace marivolute
