/*
 * Turns a custom engine into a signed file in two stages. The first reads the engine and the
 * host's parameters into an ExportJob; the second runs on a pool thread and works from that job,
 * adding the session's creator and key ids, fixing the payload text, having it signed and writing
 * it. A job with user assets becomes a bundle, yet its engine file goes through the same staged
 * write as a plain export. The ids have to be in the payload before it is serialized, because the
 * signature covers that text.
 */
#include "DvnExport.h"
#include "DvnBundle.h"
#include "ExportPreflight.h"
#include "PayloadSections.h"
#include "../Engines/AssetSets.h"

namespace marivolute
{
namespace
{
/** True when the pool running this job is shutting down: its owner is
    going away and nothing may be written or reported any more. */
bool ownerIsGone()
{
    // Off a pool thread there is no current job, so a direct call counts as having a living owner.
    auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob();
    return job != nullptr && job->shouldExit();
}

JsonObject defaultPresetObject (const CustomEngineDefinition& engine, ExchangeHost& host)
{
    const auto& d = engine.defaultPreset;
    double rate, depth, offset, width, color, mix;
    bool hq;

    // A stored default is exported as it stands; without one, the host's current settings become
    // the engine's default preset.
    if (d.hasDefaults)
    {
        rate = d.rate; depth = d.depth; offset = d.offset; width = d.width; color = d.color; mix = d.mix; hq = d.hq;
    }
    else
    {
        rate = host.mapToTunedValue ("rate", (float) getParameterValue (host, "rate"));
        // Each 32-bit value is widened before it is scaled.
        depth = (double) (float) getParameterValue (host, "depth");
        offset = (double) (float) getParameterValue (host, "offset");
        width = (double) (float) getParameterValue (host, "width");
        color = (double) (float) getParameterValue (host, "color");
        mix = (double) (float) getParameterValue (host, "mix");
        hq = host.isHqEnabled();
    }

    JsonObject o;
    o["name"] = JsonValue ((engine.name + " Init").toStdString());
    o["rate"] = JsonValue ((double) (float) rate);
    // Fractions leave as percent, 0.5 as 50.0, and readValues on import divides by 100 again; rate
    // and offset are not scaled on either side.
    o["depth"] = JsonValue (depth * 100.0);
    o["offset"] = JsonValue (offset);
    o["width"] = JsonValue (width * 100.0);
    o["color"] = JsonValue (color * 100.0);
    o["mix"] = JsonValue (mix * 100.0);
    o["hq"] = JsonValue (hq);
    return o;
}

// Needs an engine with both tunings set, since they are dereferenced; each is written for the core
// it belongs to.
JsonObject engineDefObject (const CustomEngineDefinition& engine)
{
    JsonObject o;
    o["name"] = JsonValue (engine.name.toStdString());
    o["description"] = JsonValue (engine.description.toStdString());
    o["nq_core"] = JsonValue (registryIdForCore (engine.nqCore));
    o["hq_core"] = JsonValue (registryIdForCore (engine.hqCore));
    o["nq_tuning"] = JsonValue (tuningToJsonValue (*engine.nqTuning, engine.nqCore));
    o["hq_tuning"] = JsonValue (tuningToJsonValue (*engine.hqTuning, engine.hqCore));
    o["knob_theme"] = JsonValue ((std::int64_t) engine.knobTheme);
    o["accent_theme"] = JsonValue ((std::int64_t) engine.accentTheme);
    o["profile"] = varToJsonValue (engineProfileToVar (engine.tags));
    o["visual"] = JsonValue (engineVisualToJsonValue (engine.visual));
    if (engine.lanes.getDynamicObject() != nullptr)
        o["lanes"] = varToJsonValue (engine.lanes);
    return o;
}

} // namespace

// Staying in the target's folder lets the final step be a rename; the UUID keeps two exports to
// one target from sharing a temporary file.
juce::File temporarySiblingOf (const juce::File& target)
{
    return target.getSiblingFile ("." + target.getFileName() + "." + juce::Uuid().toString() + ".tmp");
}

std::string getGeneratorString()
{
    return "Marivolute Commercial v1.0.5";
}

double getParameterValue (ExchangeHost& host, const juce::String& id)
{
    auto* p = host.getParameter (id);
    return p != nullptr ? (double) p->convertFrom0to1 (p->getValue()) : 0.0;
}

// Has no failing path, so exportSignedEngine ignores the result; a failure added here would have
// to be handled there.
DvnExportResult buildExportPayload (const CustomEngineDefinition& engine, ExchangeHost& host, ExportJob& job)
{
    JsonObject plugin;
    plugin["id"] = JsonValue ("marivolute");
    plugin["version"] = JsonValue ("1.0");

    auto& p = job.payload;
    p["assets"] = JsonValue (assetManifestToJsonValue (engine.visual));
    p["created_at"] = JsonValue (juce::Time::getCurrentTime().toISO8601 (true).toStdString());
    p["default_preset"] = JsonValue (defaultPresetObject (engine, host));
    p["engine_def"] = JsonValue (engineDefObject (engine));
    p["file_id"] = JsonValue (juce::Uuid().toDashedString().toStdString());
    p["generator"] = JsonValue (getGeneratorString());
    p["plugin"] = JsonValue (plugin);
    p["schema_version"] = JsonValue ("1.0");
    p["type"] = JsonValue ("engine");

    // The whole completed list is kept as soon as it holds one user asset; an empty list makes
    // signAndWriteEngine write a single file.
    const auto completed = completeAssetRefs (engine.visual, engine.visual.assets);
    job.userAssets = hasUserAssetRefs (completed) ? completed : std::vector<EngineAssetRef>();
    auto service = getSigningService();
    job.endpoints = service.endpoints;
    job.transport = std::move (service.transport);
    return DvnExportResult::success();
}

DvnExportResult writeSignedEngineFile (const DvnEnvelope& envelope, const juce::File& destination)
{
    if (destination == juce::File())
        return DvnExportResult::failure ("Choose a destination for the signed DVN file.");

    if (destination.getParentDirectory().createDirectory().failed())
        return DvnExportResult::failure ("The selected DVN destination is not writable.");

    const auto staged = temporarySiblingOf (destination);
    staged.deleteFile();

    const auto status = writeDvnEnvelope (staged, envelope);
    if (status != DvnEnvelopeStatus::ok)
    {
        staged.deleteFile();
        return DvnExportResult::failure ("Failed to stage the signed DVN file (error " + juce::String ((int) status) + ").");
    }

    DvnEnvelope readBack;
    // Checks the bytes on disk, not the record in memory. A key missing from this build's table
    // fails here too, and comparing payloads shows that the verified file is this export.
    if (readDvnEnvelope (staged, readBack) != DvnEnvelopeStatus::ok
        || verifyDvnEnvelope (readBack).kind != (int) DvnVerifyKind::verified
        || readBack.payload != envelope.payload)
    {
        staged.deleteFile();
        return DvnExportResult::failure ("The staged DVN file failed final signature verification.");
    }

    // Shutdown is tested first, so nothing is put in place for an owner that is going away; either
    // failure removes the staged file.
    if (ownerIsGone() || ! staged.replaceFileIn (destination))
    {
        staged.deleteFile();
        return DvnExportResult::failure ("Failed to finalize the signed DVN file.");
    }
    return DvnExportResult::success();
}

DvnExportResult signAndWriteEngine (ExportJob& job, const juce::File& destination)
{
    // Nothing is sent for signing that this build's import would refuse.
    if (const auto prepared = prepareExportForImport (job); ! prepared.ok)
        return prepared;

    const auto session = openSigningSession (job.endpoints, job.transport);
    if (! session.ok)
        return DvnExportResult::failure (session.message);

    // Known only once the session is open; import later requires key_id to equal the envelope's
    // key id.
    job.payload["creator_id"] = JsonValue (session.creatorId.toStdString());
    job.payload["key_id"] = JsonValue ((std::int64_t) session.keyId);

    const auto text = toCanonicalJson (job.payload);
    if (text.empty())
        return DvnExportResult::failure ("Failed to serialize the canonical DVN payload.");
    // 65,536 bytes still pass and 65,537 do not, the same limit the envelope has.
    if (text.size() > maxSignedPayloadBytes)
        return DvnExportResult::failure ("This DVN payload is too large to sign.");

    DvnEnvelope envelope;
    envelope.payload = text;
    const auto signedResult = requestEnvelopeSignature (envelope, session, job.endpoints, job.transport);
    if (! signedResult.ok)
        return signedResult;

    // The signing request may have taken long, so shutdown is tested again before files are
    // written.
    if (ownerIsGone())
        return DvnExportResult::failure ("The export was cancelled.");

    if (job.userAssets.empty())
        return writeSignedEngineFile (envelope, destination);

    // The lambda borrows the local envelope, so it has to run before this function returns.
    return exportSignedBundle (job.userAssets, destination,
                               [&envelope] (const juce::File& engineFile) { return writeSignedEngineFile (envelope, engineFile); });
}

void postSigningJob (juce::ThreadPool& pool, ExportJob job, const juce::File& destination, ExportCallback callback)
{
    // The lambda is mutable because signing adds the ids to the job it owns.
    pool.addJob ([job = std::move (job), destination, callback = std::move (callback)]() mutable
    {
        auto result = signAndWriteEngine (job, destination);
        if (ownerIsGone())
            return; // nobody is left to tell

        juce::MessageManager::callAsync ([result, callback]
        {
            if (callback)
                callback (result);
        });
    });
}

void exportSignedEngine (juce::ThreadPool& pool, const CustomEngineDefinition& engine, ExchangeHost& host,
                         const juce::File& destination, ExportCallback callback)
{
    ExportJob job;
    // Engine and host are read here, before posting; the posted lambda captures neither of them.
    buildExportPayload (engine, host, job);
    postSigningJob (pool, std::move (job), destination, std::move (callback));
}
} // namespace marivolute
