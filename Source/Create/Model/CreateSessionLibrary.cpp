#include "CreateSession.h"
#include "CreateLibraryItems.h"
#include "CreateLibraryWatch.h"

#include "Assets/PngCheck.h"
#include "Assets/UserAssetStore.h"
#include "Engines/CustomEngineManager.h"
#include "Exchange/DvnBundle.h"
#include "Exchange/DvnExport.h"
#include "Exchange/DvnImport.h"
#include "Processor/CreateHost.h"
#include "Util/ImageHeader.h"

// The Engines and My Assets pages of the Create workspace: listing, loading,
// deleting, exporting and importing library engines, and importing, moving,
// renaming and deleting user assets.

using namespace marivolute;
using namespace marivolute::create;

namespace
{
/** The texts of one guarded store operation on a user asset. */
struct AssetEditTexts
{
    const char* factory;
    const char* missing;
    const char* linked;
};

const AssetEditTexts moveTexts { "Factory assets are locked. Import a copy before editing.",
                                 "The source image is missing from disk. Restore it before moving.",
                                 "This asset is linked by an engine. Remove those links before moving it." };
const AssetEditTexts renameTexts { "Factory assets are locked. Import a copy before editing.",
                                   "The source image is missing from disk. Restore it before renaming.",
                                   "This asset is linked by an engine. Remove those links before renaming it." };
const AssetEditTexts deleteTexts { "Factory assets cannot be deleted.",
                                   "The source image is missing from disk. Restore it before deleting.",
                                   "This asset is linked by an engine. Remove those links before deleting it." };

/** The guards every edit of a stored asset passes, in order: a user asset,
    its PNG on disk, no draft or engine using it; then the store operation. */
juce::String guardedAssetEdit (CreateSession& session, const EngineAssetRef& asset, const AssetEditTexts& texts,
                               const std::function<juce::Result()>& storeOperation)
{
    if (asset.source != "user")
        return texts.factory;
    if (! getUserAssetFile (asset).existsAsFile())
        return texts.missing;

    if (asset.id.isNotEmpty())
    {
        const auto rows = session.listAssets();
        const auto row = std::find_if (rows.begin(), rows.end(), [&asset] (const CreateAssetListItem& r) {
            return r.asset.id.isNotEmpty() && r.asset.id == asset.id;
        });
        if (row != rows.end() && row->useCount > 0)
            return texts.linked;
    }

    const auto result = storeOperation();
    if (result.failed())
        return result.getErrorMessage();
    session.notifyChanged();
    return {};
}

/** A bundle by name: ".dvn.zip" or any ".zip", in any letter case. */
bool isBundleFileName (const juce::File& file)
{
    return file.getFileName().endsWithIgnoreCase (".dvn.zip") || file.hasFileExtension ("zip");
}
} // namespace

std::vector<CreateEngineListItem> CreateSession::listLibraryEngines() const
{
    std::vector<CreateEngineListItem> rows;
    auto* library = host->getEngineLibrary();
    if (library == nullptr)
        return rows;

    // One look at the folder: what another process changed comes in first.
    library->refreshFromDisk();
    libraryWatch->enginesListed();

    const auto customId = host->getCustomEngineId();
    const int activeIndex = host->getActiveEngineIndex();
    rows.reserve (library->engines.size());
    for (const auto& engine : library->engines)
    {
        const bool current = engine.isFactory ? customId.isNull() && activeIndex == engine.factoryIndex
                                              : customId == engine.id;
        rows.push_back (makeEngineListItem (engine, current));
    }
    return rows;
}

std::vector<CreateAssetListItem> CreateSession::listAssets() const
{
    // The store's records come from the process's index (read once, then
    // only what changed), and each row is found again by its key: the
    // list costs what the library holds, once.
    const auto stored = libraryWatch->picturesForListing();
    AssetListBuilder rows ([&stored] (const EngineAssetRef& ref) { return stored->isStored (ref); });
    if (activeDraft != nullptr)
        for (const auto& ref : activeDraft->assets)
            rows.add (ref, "current draft");
    if (suspendedDraft != nullptr)
        for (const auto& ref : suspendedDraft->assets)
            rows.add (ref, "suspended draft");
    if (auto* library = host->getEngineLibrary())
        for (const auto& engine : library->engines)
            for (const auto& ref : engine.visual.assets)
                rows.add (ref, engine.name);

    for (const auto& record : stored->records)
        if (record.id.isEmpty() || ! rows.listsId (record.id))
            rows.add (record, {});

    return rows.takeSortedRows();
}

void CreateSession::loadLibraryEngine (const juce::Uuid& id)
{
    auto* library = host->getEngineLibrary();
    if (library == nullptr)
        return;
    const auto* engine = library->findEngine (id);
    if (engine == nullptr)
        return;

    if (engine->isFactory)
        host->setActiveEngine (engine->factoryIndex);
    else
        host->activateCustomEngine (id);

    if (const auto* current = library->findEngine (id); current != nullptr && onVisualChanged)
        onVisualChanged (current->visual);
    notifyChanged();
}

bool CreateSession::deleteLibraryEngine (const juce::Uuid& id)
{
    auto* library = host->getEngineLibrary();
    if (library == nullptr || ! library->deleteEngine (id))
        return false;
    const bool wasPlaying = host->getCustomEngineId() == id;
    if (wasPlaying)
        host->setActiveEngine (host->getActiveEngineIndex());
    if (onEngineDeleted)
        onEngineDeleted (wasPlaying);
    notifyChanged();
    return true;
}

juce::String CreateSession::factoryEngineAfterDeleting (const juce::Uuid& id) const
{
    auto* library = host->getEngineLibrary();
    if (library == nullptr || id.isNull() || host->getCustomEngineId() != id)
        return {};
    const auto* factory = library->getFactoryEngine (host->getActiveEngineIndex());
    return factory != nullptr ? factory->name : juce::String();
}

void CreateSession::exportLibraryEngine (juce::ThreadPool& pool, const juce::Uuid& engineId, const juce::File& destination,
                                         std::function<void (juce::String)> onDone)
{
    const auto report = [done = std::move (onDone)] (const juce::String& message) {
        if (done)
            done (message);
    };

    auto* library = host->getEngineLibrary();
    if (library == nullptr)
        return report ("No engine library is available.");
    const auto* engine = library->findEngine (engineId);
    if (engine == nullptr)
        return report ("Choose an engine to export.");

    exportSignedEngine (pool, *engine, *host, destination,
                        [report] (const DvnExportResult& result) { report (result.ok ? juce::String() : result.message); });
}

juce::String CreateSession::importEngineFile (const juce::File& file)
{
    auto& exchange = *host;
    const auto result = isBundleFileName (file)
                            ? importSignedBundle (exchange, file, [&exchange] (const juce::File& engineFile) {
                                  return importEnginePayload (exchange, engineFile);
                              })
                            : importEnginePayload (exchange, file);
    if (! result.ok)
        return result.message;
    notifyChanged();
    return {};
}

juce::String CreateSession::storeAssetFile (const juce::File& file, EngineAssetRef asset,
                                            const std::function<bool()>& stillWanted)
{
    if (! file.existsAsFile())
        return "Choose an image asset to import.";
    if (! isSupportedImageFile (file))
        return "My Assets accepts PNG, JPG, and JPEG images.";

    // Read once and decoded once, only after its header showed a size within
    // the decode limits; the bytes decoded are the bytes stored.
    juce::MemoryBlock bytes;
    CheckedImage decoded;
    decoded.fault = readPictureFile (file, bytes);
    if (decoded.fault == ImageFault::none)
        decoded = loadCheckedImage (bytes.getData(), bytes.getSize(), stillWanted);
    if (! decoded.image.isValid())
        return describeImageRefusal (decoded);

    asset.kind = decoded.format == ImageHeaderFormat::jpeg ? "image/jpeg" : "image/png";
    if (auto layoutMessage = validateAssetLayout (asset, decoded.image); layoutMessage.isNotEmpty())
        return layoutMessage;

    const auto stored = importUserAssetBytes (file, bytes, decoded.image, asset, stillWanted);
    return stored.failed() ? stored.getErrorMessage() : juce::String();
}

juce::String CreateSession::importAssetFile (const juce::File& file, EngineAssetRef asset)
{
    const auto error = storeAssetFile (file, std::move (asset));
    if (error.isEmpty())
        notifyChanged();
    return error;
}

juce::String CreateSession::moveAsset (const EngineAssetRef& asset, const juce::String& collection)
{
    return guardedAssetEdit (*this, asset, moveTexts, [&] { return moveUserAsset (asset, collection); });
}

juce::String CreateSession::renameAsset (const EngineAssetRef& asset, const juce::String& name)
{
    return guardedAssetEdit (*this, asset, renameTexts, [&] { return renameUserAsset (asset, name); });
}

juce::String CreateSession::deleteAsset (const EngineAssetRef& asset)
{
    return guardedAssetEdit (*this, asset, deleteTexts, [&] { return deleteUserAsset (asset); });
}
