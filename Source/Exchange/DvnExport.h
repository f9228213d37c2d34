#pragma once

#include "DvnExportResult.h"
#include "ExchangeHost.h"
#include "JsonValue.h"
#include "SigningClient.h"
#include "../Assets/AssetRoles.h"
#include "../Engines/CustomEngineDefinition.h"
#include <functional>

/** The signed export: the payload is built on the message thread, signing
    and writing run as one job on a thread pool, and the result comes back
    on the message thread. */
namespace marivolute
{
/** Everything the pool thread needs, copied so that the job shares nothing
    with the library or the processor. */
struct ExportJob
{
    JsonObject payload;                   // without "creator_id" and "key_id"
    SigningEndpoints endpoints;
    std::vector<EngineAssetRef> userAssets; // non-empty: the export is a bundle
    /** How the signing requests travel; empty uses the network. */
    JsonTransport transport;
};

using ExportCallback = std::function<void (const DvnExportResult&)>;

/** Builds the job and posts it; the callback runs once on the message thread
    (an empty callback is allowed). */
void exportSignedEngine (juce::ThreadPool& pool, const CustomEngineDefinition& engine, ExchangeHost& host,
                         const juce::File& destination, ExportCallback callback);

DvnExportResult buildExportPayload (const CustomEngineDefinition& engine, ExchangeHost& host, ExportJob& job);

/** A hidden, unique name beside target for a file written whole and then
    renamed over it. */
juce::File temporarySiblingOf (const juce::File& target);

std::string getGeneratorString();

/** The parameter's plain value, or 0 when there is no such parameter. */
double getParameterValue (ExchangeHost& host, const juce::String& id);

/** Adds one job to the pool. A job whose pool is being shut down (its owner
    went away) stops at its next step, writes nothing and reports nothing. */
void postSigningJob (juce::ThreadPool& pool, ExportJob job, const juce::File& destination, ExportCallback callback);

/** Pool thread: signs through the service and writes the file or bundle. */
DvnExportResult signAndWriteEngine (ExportJob& job, const juce::File& destination);

/** The staged write of one envelope: a hidden temporary sibling, read back
    and verified, then put in place. */
DvnExportResult writeSignedEngineFile (const DvnEnvelope& envelope, const juce::File& destination);

constexpr size_t maxSignedPayloadBytes = 65536;
} // namespace marivolute
