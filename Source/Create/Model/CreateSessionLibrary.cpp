/*
 * Rows for the pages come from libraryWatch, which is handed the playing engine's identity or both
 * drafts along with the request. Changes go through the host's engine library or the user asset
 * store. The import and asset-edit methods answer with a text that is empty on success, and
 * notifyChanged follows success only. Edits of stored assets share one chain of guards, while
 * image import is split into a storing part and a notifying part.
 */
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

#include <algorithm>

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
    // The three texts stand in the order the guards are tried, and the tables below fill them by
    // position, so reordering the fields would swap the messages.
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

/** Whether a draft or a library engine uses the stored picture of this id. */
bool storedArtInUse (const CreateSession& session, CustomEngineManager* library, const juce::String& id)
{
    // Source and id must both match; a reference with the same id but another source does not
    // count as a use.
    auto uses = [&id] (const std::vector<EngineAssetRef>& art) {
        return std::any_of (art.begin(), art.end(), [&id] (const EngineAssetRef& r) { return r.source == "user" && r.id == id; });
    };
    for (const auto* draft : { session.getActiveDraft(), session.getSuspendedDraft() })
        if (draft != nullptr && uses (draft->assets))
            return true;
    // Without a library, the answer rests on the two drafts alone.
    if (library != nullptr)
        for (const auto& engine : library->engines)
            if (uses (engine.visual.assets))
                return true;
    return false;
}

/** The guards every edit of a stored asset passes, in order: a user asset,
    its PNG on disk, no draft or engine using it; then the store operation. */
juce::String guardedAssetEdit (CreateSession& session, CustomEngineManager* library, const EngineAssetRef& asset,
                               const AssetEditTexts& texts, const std::function<juce::Result()>& storeOperation)
{
    if (asset.source != "user")
        return texts.factory;
    // Tested before the links, so an asset that is both missing and linked gets the missing text.
    if (! getUserAssetFile (asset).existsAsFile())
        return texts.missing;
    // Asked of the drafts and the library themselves, never of a list that
    // may still be in the making.
    if (asset.id.isNotEmpty() && storedArtInUse (session, library, asset.id))
        return texts.linked;

    // Runs at once, inside this call, which is why the callers' lambdas may capture their
    // arguments by reference.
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

// The shared pointer is released at the end of the first statement, so the reference lasts only as
// long as libraryWatch holds those rows. A caller that keeps rows for longer takes
// listLibraryEngineRows, whose pointer keeps them alive.
const std::vector<CreateEngineListItem>& CreateSession::listLibraryEngines (std::uint64_t* builtAs) const
{
    const auto& rows = *listLibraryEngineRows();
    // The build number is read after the rows were fetched, since fetching may build them anew;
    // read earlier, it could belong to the previous rows.
    if (builtAs != nullptr)
        *builtAs = libraryWatch->getEngineRowsBuild();
    return rows;
}

std::shared_ptr<const std::vector<CreateEngineListItem>> CreateSession::listLibraryEngineRows() const
{
    return libraryWatch->engineRows (host->getCustomEngineId(), host->getActiveEngineIndex());
}

// Returns a copy of the rows; listAssetRows shares them instead.
std::vector<CreateAssetListItem> CreateSession::listAssets() const
{
    return *listAssetRows();
}

std::shared_ptr<const std::vector<CreateAssetListItem>> CreateSession::listAssetRows() const
{
    // Both drafts are passed, either of which may be null.
    return libraryWatch->assetRows (activeDraft.get(), suspendedDraft.get());
}

std::vector<UserCoreEntry> CreateSession::listUserCores() const
{
    return *libraryWatch->coreRows();
}

std::shared_ptr<const std::vector<UserCoreEntry>> CreateSession::listUserCoreRows (std::uint64_t* builtAs) const
{
    // Rows first, build number second, for the same reason as in listLibraryEngines.
    auto rows = libraryWatch->coreRows();
    if (builtAs != nullptr)
        *builtAs = libraryWatch->getCoreRowsBuild();
    return rows;
}

void CreateSession::loadLibraryEngine (const juce::Uuid& id)
{
    auto* library = host->getEngineLibrary();
    if (library == nullptr)
        return;
    const auto* engine = library->findEngine (id);
    if (engine == nullptr)
        return;

    // Factory engines are activated by index, custom ones by id.
    if (engine->isFactory)
        host->setActiveEngine (engine->factoryIndex);
    else
        host->activateCustomEngine (id);

    // Looked up a second time, so the callback does not rest on a pointer taken before the
    // activation. An engine no longer found skips the callback, but the session still notifies.
    if (const auto* current = library->findEngine (id); current != nullptr && onVisualChanged)
        onVisualChanged (current->visual);
    notifyChanged();
}

bool CreateSession::deleteLibraryEngine (const juce::Uuid& id)
{
    auto* library = host->getEngineLibrary();
    // The delete comes first: if the library refuses, the playing engine and the listeners are
    // left alone.
    if (library == nullptr || ! library->deleteEngine (id))
        return false;
    const bool wasPlaying = host->getCustomEngineId() == id;
    // If the deleted engine was the one playing, the host falls back to the factory engine at the
    // active index, the same one factoryEngineAfterDeleting names.
    if (wasPlaying)
        host->setActiveEngine (host->getActiveEngineIndex());
    if (onEngineDeleted)
        onEngineDeleted (wasPlaying);
    notifyChanged();
    return true;
}

// Foretells the fallback of deleteLibraryEngine without changing anything. The result is empty
// unless the id is the one playing. The null test comes before the comparison because a null id
// would otherwise match a host whose custom id is null as well.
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
    // Wraps the callback because calling an empty std::function throws. An empty message means
    // success.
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

    // The result callback holds its own copy of report, so it does not depend on this call's stack
    // frame.
    exportSignedEngine (pool, *engine, *host, destination,
                        [report] (const DvnExportResult& result) { report (result.ok ? juce::String() : result.message); });
}

juce::String CreateSession::importEngineFile (const juce::File& file)
{
    auto& exchange = *host;
    // Both branches end in importEnginePayload: a plain file goes there directly, a bundle hands
    // over the engine file through the callback.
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

// Checks go from cheap to costly: existence, file type, reading, decoding, layout, storing. The
// asset is taken by value, filled in along the way and returned beside an empty error; a refusal
// returns the error with an empty asset. No session member is touched and nobody is notified,
// which is left to importAssetFile.
CreateSession::StoredAsset CreateSession::storeAssetFile (const juce::File& file, EngineAssetRef asset,
                                                          const std::function<bool()>& stillWanted)
{
    if (! file.existsAsFile())
        return { "Choose an image asset to import.", {} };
    if (! isSupportedImageFile (file))
        return { "My Assets accepts PNG, JPG, and JPEG images.", {} };

    // Read once and decoded once, only after its header showed a size within
    // the decode limits; the bytes decoded are the bytes stored.
    juce::MemoryBlock bytes;
    CheckedImage decoded;
    // A read fault is kept in the same object a decode would fill. The image then stays invalid,
    // and the one test below refuses both kinds of failure.
    decoded.fault = readPictureFile (file, bytes);
    if (decoded.fault == ImageFault::none)
        decoded = loadCheckedImage (bytes.getData(), bytes.getSize(), stillWanted);
    if (! decoded.image.isValid())
        return { describeImageRefusal (decoded), {} };

    // Taken from the decoded format, not the file name: JPEG data in a file called cover.png is
    // recorded as image/jpeg.
    asset.kind = decoded.format == ImageHeaderFormat::jpeg ? "image/jpeg" : "image/png";
    // Needs the decoded picture, and runs before the store so that a layout refusal writes
    // nothing.
    if (auto layoutMessage = validateAssetLayout (asset, decoded.image); layoutMessage.isNotEmpty())
        return { layoutMessage, {} };

    // The store fills in the name it gave the picture (a converted JPEG is
    // named by the digest of the PNG written, not of the source).
    const auto stored = importUserAssetBytes (file, bytes, decoded.image, asset, stillWanted);
    if (stored.failed())
        return { stored.getErrorMessage(), {} };
    return { {}, asset };
}

juce::String CreateSession::importAssetFile (const juce::File& file, EngineAssetRef asset)
{
    const auto stored = storeAssetFile (file, std::move (asset));
    // The pages are told only when something was stored; a refusal just hands back its text.
    if (stored.error.isEmpty())
        notifyChanged();
    return stored.error;
}

juce::String CreateSession::moveAsset (const EngineAssetRef& asset, const juce::String& collection)
{
    return guardedAssetEdit (*this, host->getEngineLibrary(), asset, moveTexts, [&] { return moveUserAsset (asset, collection); });
}

juce::String CreateSession::renameAsset (const EngineAssetRef& asset, const juce::String& name)
{
    return guardedAssetEdit (*this, host->getEngineLibrary(), asset, renameTexts, [&] { return renameUserAsset (asset, name); });
}

juce::String CreateSession::deleteAsset (const EngineAssetRef& asset)
{
    return guardedAssetEdit (*this, host->getEngineLibrary(), asset, deleteTexts, [&] { return deleteUserAsset (asset); });
}
