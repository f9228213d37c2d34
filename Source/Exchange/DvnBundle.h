#pragma once

#include "BundleSafety.h"
#include "DvnExportResult.h"
#include "DvnImport.h"
#include <functional>

/** The engine bundle: a ZIP holding the signed "engine.dvn" and the user
    PNGs it names ("assets/<sha256>.png"). */
namespace marivolute
{
using EngineFileWriter = std::function<DvnExportResult (const juce::File& engineFile)>;
using EngineFileImporter = std::function<DvnImportResult (const juce::File& engineFile)>;

/** Packs the engine file (written by writer) and the user PNGs of assets
    through a private staging folder into a temporary sibling, which then
    replaces the bundle ("<destination>.dvn.zip" unless the name already
    ends so). Pool thread or message thread; reads the asset store only. */
DvnExportResult exportSignedBundle (const std::vector<EngineAssetRef>& assets, const juce::File& destination,
                                    const EngineFileWriter& writer);

/** Unpacks and checks a bundle, copies its PNGs into the store and lets
    importer create the engine. A refused engine takes back the store files
    this import created, unless the engine stayed saved. Message thread. */
DvnImportResult importSignedBundle (ExchangeHost& host, const juce::File& bundle, const EngineFileImporter& importer);
} // namespace marivolute
