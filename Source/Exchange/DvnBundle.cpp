/*
 * Packs a signed engine file and its user PNGs into one ZIP, and takes such a ZIP in again. Both
 * directions work in a staging folder and leave the engine itself to a callback: the export calls
 * it first, because the file must exist before it can be packed, and the import calls it last,
 * after the archive, the payload, the engine limit and the art have passed. Lasting changes come
 * late: the export swaps in a finished temporary file at its end, and the import keeps a list of
 * the store files it added so that it can remove them.
 */
#include "DvnBundle.h"
#include "DvnExport.h"
#include "../Assets/UserAssetStore.h"
#include "../Engines/CustomEngineManager.h"
#include <set>

namespace marivolute
{
namespace
{
// Outside a pool job, as on the message thread, there is no job to ask and the work goes on.
bool currentJobShouldStop()
{
    auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob();
    return job != nullptr && job->shouldExit();
}
} // namespace

DvnExportResult exportSignedBundle (const std::vector<EngineAssetRef>& assets, const juce::File& destination,
                                    const EngineFileWriter& writer)
{
    // A name ending in ".DVN.ZIP" in any case is kept. Otherwise the last extension is replaced,
    // so "Lead.dvn" and "Lead.zip" both become "Lead.dvn.zip".
    const auto bundle = destination.getFileName().endsWithIgnoreCase (".dvn.zip") ? destination
                                                                                   : destination.withFileExtension (".dvn.zip");

    StagingFolderGuard staging (makeStagingFolder ("marivolute-dvn-export-"));
    if (staging.folder == juce::File())
        return DvnExportResult::failure ("Could not create the DVN export staging directory.");

    const auto engineFile = staging.folder.getChildFile ("engine.dvn");
    const auto written = writer (engineFile);
    if (! written.ok)
        return written;

    // Entries are added as streams of the files' bytes: a store file that is
    // a symbolic link must travel as the picture, never as a link.
    juce::ZipFile::Builder builder;
    auto addEntry = [&builder] (const juce::File& file, const juce::String& name)
    {
        auto in = std::make_unique<juce::FileInputStream> (file);
        if (! in->openedOk())
            return false;
        // The builder owns the stream from here and reads it only when the archive is written, so
        // the staging folder has to outlive writeToStream. Level 9 is the strongest compression.
        builder.addEntry (in.release(), 9, name, juce::Time::getCurrentTime());
        return true;
    };

    if (! addEntry (engineFile, "engine.dvn"))
        return DvnExportResult::failure ("Failed to write the signed DVN bundle.");

    std::set<juce::String> added;
    for (const auto& ref : assets)
    {
        if (ref.source != "user")
            continue;

        const auto hash = ref.id.fromFirstOccurrenceOf ("sha256:", false, false);
        const auto png = getUserAssetFile (ref);
        const auto size = png.existsAsFile() ? png.getSize() : 0;
        // Hashing the store file again makes sure the entry name matches the bytes packed. A
        // missing file has size 0 and fails the whole export, so no bundle is written without art
        // its engine names.
        if (! isLowerHexSha256 (hash) || size < 1 || size > bundlelimits::maxPngBytes || hashAssetFile (png) != hash)
            return DvnExportResult::failure ("A user asset no longer matches its saved identity: " + ref.name);

        // Several roles sharing one PNG give one entry.
        const auto entryName = "assets/" + hash + ".png";
        if (added.count (entryName) == 0)
        {
            if (! addEntry (png, entryName))
                return DvnExportResult::failure ("A user asset no longer matches its saved identity: " + ref.name);
            added.insert (entryName);
        }
    }

    if (bundle.getParentDirectory().createDirectory().failed())
        return DvnExportResult::failure ("Failed to write the signed DVN bundle.");

    const auto temp = temporarySiblingOf (bundle);
    // JUCE's output stream continues at the end of an existing file, so a leftover would end up in
    // front of the new archive.
    temp.deleteFile();

    auto failWrite = [&temp] (const char* message)
    {
        temp.deleteFile();
        return DvnExportResult::failure (message);
    };

    {
        // The stream lives in its own block so that the file is closed before it is measured,
        // reopened and moved.
        std::unique_ptr<juce::FileOutputStream> out (temp.createOutputStream (32768));
        if (out == nullptr || out->failedToOpen() || ! builder.writeToStream (*out, nullptr))
            return failWrite ("Failed to write the signed DVN bundle.");
        out->flush();
        if (out->getStatus().failed())
            return failWrite ("Failed to write the signed DVN bundle.");
    }

    // The archive was written in one go: a stream that hit a full disk
    // reports nothing, so the file must also read back as the archive built.
    const auto size = temp.getSize();
    // The extra one is engine.dvn: three roles on two different PNGs give two names in added and
    // three entries. The size limit is the one the import applies to the archive file.
    if (size < 1 || size > bundlelimits::maxBundleBytes || juce::ZipFile (temp).getNumEntries() != (int) added.size() + 1)
        return failWrite ("Failed to finalize the signed DVN bundle.");

    // An owner that went away while the archive was assembled gets nothing.
    if (currentJobShouldStop() || ! temp.replaceFileIn (bundle))
        return failWrite ("Failed to finalize the signed DVN bundle.");

    return DvnExportResult::success();
}

DvnImportResult importSignedBundle (ExchangeHost& host, const juce::File& bundle, const EngineFileImporter& importer)
{
    StagingFolderGuard staging;
    const auto extracted = extractBundleSafely (bundle, staging);
    if (extracted.failed())
        return DvnImportResult::failure (extracted.getErrorMessage());

    const auto engineFile = staging.folder.getChildFile ("engine.dvn");
    VerifiedDvnFile verified;
    const auto read = readVerifiedDvnFile (engineFile, "engine", verified);
    if (! read.ok)
        return read;

    auto* library = host.getEngineLibrary();
    if (library == nullptr)
        return DvnImportResult::failure ("Custom engine manager not available.");
    // Five is taken off the count first, so a list of maxUserEngines + 5 is already refused.
    // Testing before any PNG reaches the store means a full library leaves nothing to take back.
    if ((int) library->engines.size() - 5 >= maxUserEngines)
        return DvnImportResult::failure ("Maximum custom engine limit (" + juce::String (maxUserEngines) + ") reached.");

    std::vector<BundleAssetEntry> entries;
    // The manifest is read from the payload that readVerifiedDvnFile filled, so this may only run
    // after that call has succeeded.
    const auto manifest = validateSignedAssetManifest (staging.folder, verified.payload, entries);
    if (manifest.failed())
        return DvnImportResult::failure (manifest.getErrorMessage());

    std::vector<BundleFileEntry> files;
    const auto registered = registerBundledAssets (entries, files);
    // registerBundledAssets has already taken back its own files when it fails, so no rollback is
    // needed here.
    if (registered.failed())
        return DvnImportResult::failure (registered.getErrorMessage());

    // The PNGs are in the store by now, so the engine being created can find its art there.
    auto result = importer (engineFile);
    // Art is taken back only when no engine that may use it stayed saved.
    if (! result.ok && ! result.enginePersisted)
        rollBackBundledAssets (files);
    return result;
}
} // namespace marivolute
