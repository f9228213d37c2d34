#include "UserAssetStore.h"
#include "../Util/UntrustedText.h"
#include "../Platform/Platform.h"
#include "../Platform/FileTraffic.h"
#include "../Util/AtomicFiles.h"
#include "../Util/ImageHeader.h"
#include "../Util/Digest.h"
#include "../Util/PngEncoder.h"
#include "../Util/JsonText.h"
#include "../Util/UserDocuments.h"

namespace marivolute
{
namespace
{
const char* const sidecarIntegerKeys[] = { "width", "height", "frames", "frame_width", "frame_height",
                                           "columns", "rows", "padding", "margin" };

int EngineAssetRef::* const sidecarIntegerMembers[] = {
    &EngineAssetRef::width, &EngineAssetRef::height, &EngineAssetRef::frames,
    &EngineAssetRef::frame_width, &EngineAssetRef::frame_height, &EngineAssetRef::columns,
    &EngineAssetRef::rows, &EngineAssetRef::padding, &EngineAssetRef::margin
};

/** A digest from a ref or a file name may only ever name a file directly in
    the store: no separators, no parent step, nothing home-relative. */
bool isPlainStoreName (const juce::String& hash)
{
    return hash.isNotEmpty() && hash != "." && hash != ".."
        && ! hash.containsAnyOf ("/\\") && ! hash.containsChar (0)
        && ! hash.startsWithChar ('~');
}

juce::File storeChild (const juce::String& hash, const char* extension)
{
    if (! isPlainStoreName (hash))
        return {};
    return juce::File (getUserAssetsFolder().getFullPathName() + "/" + hash + extension);
}

bool writeUtf8Atomically (const juce::File& target, const juce::String& text)
{
    return writeBytesFileAtomically (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::Result failWith (const char* message) { return juce::Result::fail (message); }
} // namespace

juce::File getUserAssetsFolder()
{
    const auto folder = platform::getLibraryDirectory().getChildFile ("UserAssets");
    folder.createDirectory();
    return folder;
}

juce::String hashAssetFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    filetraffic::note (filetraffic::Kind::read, file);
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};
    return sha256Hex (in);
}

juce::String getAssetContentHash (const EngineAssetRef& ref)
{
    auto hash = ref.id.startsWith ("sha256:") ? ref.id.substring (7) : ref.id;
    if (hash.isNotEmpty())
        return hash;

    return ref.path.fromLastOccurrenceOf ("/", false, false).upToLastOccurrenceOf (".", false, false);
}

juce::File getUserAssetFile (const EngineAssetRef& ref)
{
    if (ref.source != "user")
        return {};
    return storeChild (getAssetContentHash (ref), ".png");
}

bool writeUserAssetSidecar (const EngineAssetRef& ref)
{
    const auto hex = getAssetContentHash (ref);
    const auto file = storeChild (hex, ".json");
    if (file == juce::File())
        return false;

    auto* o = new juce::DynamicObject();
    o->setProperty ("source", "user");
    o->setProperty ("role", ref.role.isEmpty() ? juce::String ("library_asset") : ref.role);
    o->setProperty ("name", ref.name);
    o->setProperty ("id", "sha256:" + hex);
    o->setProperty ("kind", ref.kind.isEmpty() ? juce::String ("image/png") : ref.kind);
    o->setProperty ("layout", ref.layout.isEmpty() ? juce::String ("single") : ref.layout);
    o->setProperty ("path", "assets/" + hex + ".png");
    for (size_t i = 0; i < std::size (sidecarIntegerKeys); ++i)
        o->setProperty (sidecarIntegerKeys[i], ref.*sidecarIntegerMembers[i]);

    return writeUtf8Atomically (file, jsontext::toText (juce::var (o), jsontext::Layout::oneLine, 15));
}

namespace
{
/** The format the checked loader would take these bytes for; empty for
    anything it does not recognise. The file name plays no part. */
std::optional<ImageHeaderFormat> formatOfBytes (const juce::MemoryBlock& bytes)
{
    juce::MemoryInputStream in (bytes, false);
    const auto header = readImageHeader (in);
    return header ? std::optional<ImageHeaderFormat> (header->format) : std::nullopt;
}

/** The record of a picture to be stored under hex, and its sidecar,
    written before the picture so that a picture never appears without its
    name and role. The kind names the format the picture came in, as its
    bytes show it. */
bool recordStoredAsset (const juce::File& source, ImageHeaderFormat given, const juce::String& hex, EngineAssetRef& ref)
{
    ref.source = "user";
    ref.id = "sha256:" + hex;
    ref.kind = given == ImageHeaderFormat::jpeg ? "image/jpeg" : "image/png";
    if (ref.layout.isEmpty())
        ref.layout = "single";
    ref.path = "assets/" + hex + ".png";
    ref.name = source.getFileNameWithoutExtension();
    if (ref.role.isEmpty())
        ref.role = "library_asset";

    return writeUserAssetSidecar (ref);
}

const char* const fullVolumeMessage = "The disk is full: the picture was not imported. Free some space and try again.";
const char* const sidecarFailedMessage = "Could not write the picture's record in the Marivolute asset store.";

/** Removes a sidecar written for a picture that then could not be stored
    (unless the picture was there before and keeps its record). */
void dropNewSidecar (const juce::String& hex, bool pictureWasThere)
{
    if (! pictureWasThere)
        storeChild (hex, ".json").deleteFile();
}

using BeforeCommit = std::function<bool (const juce::String& hex)>;

juce::Result storeEncodedPng (const juce::Image& image, juce::String& hex, const StillWanted& stillWanted,
                              const BeforeCommit& beforeCommit)
{
    hex.clear();
    // Encoded straight into a staged file and hashed on the way: no copy of
    // the PNG is held in memory, and the name is the digest of the bytes.
    StagedFile staged (getUserAssetsFolder());
    Sha256Hasher hasher;
    bool sinkFailed = false;
    const auto outcome = encodePng (image, [&] (const void* data, size_t size) {
        hasher.update (data, size);
        sinkFailed = ! staged.write (data, size);
        return ! sinkFailed;
    }, stillWanted);

    if (outcome == PngEncodeOutcome::cancelled)
        return failWith ("The import was cancelled.");
    if (outcome != PngEncodeOutcome::written)
        return failWith (sinkFailed ? "Could not create a converted PNG in the Marivolute asset store."
                                    : "Could not convert the image to PNG for the Marivolute asset store.");

    const auto digest = hasher.finishHex();
    const auto target = storeChild (digest, ".png");
    const bool wasThere = target.existsAsFile();
    if (beforeCommit && ! beforeCommit (digest))
        return failWith (sidecarFailedMessage);
    // The same picture stored before: its file stands; the staged copy goes.
    if (! wasThere && ! staged.commit (target))
    {
        if (beforeCommit)
            dropNewSidecar (digest, wasThere);
        return failWith ("Could not create a converted PNG in the Marivolute asset store.");
    }
    hex = digest;
    return juce::Result::ok();
}
} // namespace

juce::Result storePictureAsPng (const juce::Image& image, juce::String& hex, const StillWanted& stillWanted)
{
    return storeEncodedPng (image, hex, stillWanted, {});
}

juce::Result importUserAsset (const juce::File& source, EngineAssetRef& ref)
{
    if (! source.existsAsFile())
        return failWith ("Asset file does not exist.");

    // One bounded read: the bytes looked at are the bytes stored, whatever
    // happens to the source meanwhile.
    juce::MemoryBlock bytes;
    if (const auto fault = readPictureFile (source, bytes); fault != ImageFault::none)
        return failWith (fault == ImageFault::unreadable ? "Could not hash asset file." : "Could not decode that image file.");

    // A PNG is stored as it is and needs no decode here; anything else is
    // decoded (by its bytes) to be converted.
    const auto format = formatOfBytes (bytes);
    const auto image = format == ImageHeaderFormat::png ? juce::Image()
                                                        : loadImageWithinLimits (bytes.getData(), bytes.getSize());
    return importUserAssetBytes (source, bytes, image, ref);
}

juce::Result importUserAssetBytes (const juce::File& source, const juce::MemoryBlock& bytes, const juce::Image& image,
                                   EngineAssetRef& ref, const std::function<bool()>& stillWanted)
{
    const auto wanted = [&stillWanted] { return stillWanted == nullptr || stillWanted(); };
    const auto format = formatOfBytes (bytes);
    const atomicfile::FullVolumeWatch watch;
    const auto failed = [&watch] (const juce::Result& result)
    {
        return watch.sawFullVolume() ? failWith (fullVolumeMessage) : result;
    };
    // The sidecar goes first and the picture last: a picture is listed only
    // once its record is whole, and a kill in between leaves a record
    // without a picture, which the next start sweeps.
    auto stored = ref;
    if (format == ImageHeaderFormat::png)
    {
        // The bytes that were decoded are the bytes stored: nothing read
        // again from a source that may have changed since.
        const auto hex = sha256Hex (bytes.getData(), bytes.getSize());
        const auto target = storeChild (hex, ".png");
        if (! wanted())
            return failWith ("The import was cancelled.");
        const bool wasThere = target.existsAsFile();
        if (! recordStoredAsset (source, *format, hex, stored))
            return failed (failWith (sidecarFailedMessage));
        if (! wasThere && ! writeBytesFileAtomically (target, bytes))
        {
            dropNewSidecar (hex, wasThere);
            return failed (failWith ("Could not copy asset into the Marivolute asset store."));
        }
    }
    else
    {
        // Whatever its name says, a picture that is not a PNG is stored as
        // the PNG encoding of its decode; one the loader refuses (GIF,
        // damaged, unknown) is not stored at all.
        if (! image.isValid() || format != ImageHeaderFormat::jpeg)
            return failWith ("Could not decode that image file.");
        juce::String hex;
        const auto result = storeEncodedPng (image, hex, stillWanted, [&] (const juce::String& digest)
                                             { return recordStoredAsset (source, *format, digest, stored); });
        if (result.failed())
            return failed (result);
    }

    ref = stored;
    return juce::Result::ok();
}

EngineAssetRef readUserAssetRecord (const juce::File& png)
{
    const auto hex = png.getFileNameWithoutExtension();

    EngineAssetRef ref;
    ref.source = "user";
    ref.role = "library_asset";
    ref.name = hex;
    ref.id = "sha256:" + hex;
    ref.kind = "image/png";
    ref.layout = "single";
    ref.path = "assets/" + hex + ".png";

    const auto sidecar = storeChild (hex, ".json");
    if (! sidecar.existsAsFile())
        return ref;

    const auto read = userdocs::readText (sidecar);
    if (! read.ok())
        userdocs::logSkippedOnce ("My Assets", sidecar, read.problem);
    const auto parsed = marivolute::untrusted::parseJson (read.text, marivolute::untrusted::maxDocumentDepth);
    auto* o = parsed.getDynamicObject();
    if (o == nullptr)
        return ref;

    // The names made into Identifiers once: one made from text takes JUCE's
    // process-wide string-pool lock, and a large library has thousands of
    // sidecars.
    static const juce::Identifier textNames[] { "role", "name", "kind", "layout" };
    static const auto integerNames = []
    {
        std::vector<juce::Identifier> names;
        for (const auto* key : sidecarIntegerKeys)
            names.emplace_back (key);
        return names;
    }();

    for (auto [key, field] : { std::pair { &textNames[0], &EngineAssetRef::role }, std::pair { &textNames[1], &EngineAssetRef::name },
                               std::pair { &textNames[2], &EngineAssetRef::kind }, std::pair { &textNames[3], &EngineAssetRef::layout } })
    {
        if (const auto text = marivolute::untrusted::textOf (o->getProperty (*key)); text.isNotEmpty())
            ref.*field = text;
    }

    for (size_t i = 0; i < std::size (sidecarIntegerKeys); ++i)
    {
        const auto& v = o->getProperty (integerNames[i]);
        const double d = (double) v;
        ref.*sidecarIntegerMembers[i] = o->hasProperty (integerNames[i]) && std::isfinite (d)
                                            ? (int) juce::jlimit (-2147483648.0, 2147483647.0, d)
                                            : 0;
    }
    return ref;
}

juce::StringArray sweepOrphanSidecars (juce::Time cutoff, const StillWanted& stillWanted)
{
    juce::StringArray removed;
    int looked = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (getUserAssetsFolder(), false, "*.json", juce::File::findFiles))
    {
        if (++looked % 64 == 0 && ! isStillWanted (stillWanted))
            break;
        const auto& sidecar = entry.getFile();
        if (sidecar.isHidden() || entry.getModificationTime() >= cutoff)
            continue;
        const auto png = storeChild (sidecar.getFileNameWithoutExtension(), ".png");
        if (png != juce::File() && ! png.exists() && sidecar.deleteFile())
            removed.add (sidecar.getFileName());
    }
    removed.sort (true);
    return removed;
}

std::vector<EngineAssetRef> listUserAssets()
{
    const marivolute::untrusted::JsonNames names; // each sidecar name made into an Identifier once
    std::vector<EngineAssetRef> refs;
    for (const auto& png : getUserAssetsFolder().findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles,
                                                                 false, "*.png"))
        refs.push_back (readUserAssetRecord (png));
    return refs;
}

juce::Result moveUserAsset (const EngineAssetRef& ref, const juce::String& newRole)
{
    if (ref.source != "user")
        return failWith ("Choose a user asset to move.");
    if (newRole.isEmpty())
        return failWith ("Choose a destination collection.");
    if (! getUserAssetFile (ref).existsAsFile())
        return failWith ("Asset file is missing.");

    auto moved = ref;
    moved.role = newRole;
    if (! writeUserAssetSidecar (moved))
        return failWith (sidecarFailedMessage);
    return juce::Result::ok();
}

juce::Result renameUserAsset (const EngineAssetRef& ref, const juce::String& newName)
{
    if (ref.source != "user")
        return failWith ("Choose a user asset to rename.");
    const auto name = newName.trim();
    if (name.isEmpty())
        return failWith ("Asset name cannot be empty.");
    if (! getUserAssetFile (ref).existsAsFile())
        return failWith ("Asset file is missing.");

    auto renamed = ref;
    renamed.name = name;
    if (! writeUserAssetSidecar (renamed))
        return failWith (sidecarFailedMessage);
    return juce::Result::ok();
}

juce::Result deleteUserAsset (const EngineAssetRef& ref)
{
    if (ref.source != "user")
        return failWith ("Choose a user asset to delete.");
    const auto png = getUserAssetFile (ref);
    if (! png.existsAsFile())
        return failWith ("Asset file is already missing.");
    const auto hex = getAssetContentHash (ref);
    if (hex.isEmpty())
        return failWith ("Could not identify this asset.");

    const bool pngDeleted = png.deleteFile();
    const auto sidecar = storeChild (hex, ".json");
    const bool sidecarDeleted = ! sidecar.exists() || sidecar.deleteFile();

    if (! pngDeleted || ! sidecarDeleted)
        return failWith ("Could not delete the asset from disk.");
    return juce::Result::ok();
}

AssetImageCache& AssetImageCache::getInstance()
{
    static AssetImageCache cache;
    return cache;
}

juce::Image AssetImageCache::getImage (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    const auto key = file.getFullPathName();
    if (auto it = images.find (key); it != images.end())
        return it->second;

    auto image = loadImageWithinLimits (file);
    if (image.isValid())
        images[key] = image;
    return image;
}

PngImportResult importPngAsLibraryAsset (const juce::String& role, const juce::File& png,
                                         int canvasWidth, int canvasHeight, const std::function<bool()>& stillWanted)
{
    PngImportResult result;

    juce::MemoryBlock bytes;
    juce::Image decoded;
    const auto check = validateCustomPng (role, png, canvasWidth, canvasHeight, bytes, decoded, stillWanted);
    if (! check.ok)
    {
        result.error = check.message;
        return result;
    }

    EngineAssetRef ref;
    ref.role = normalizeAssetRole (role);
    ref.width = check.width;
    ref.height = check.height;
    ref.frames = check.frames;
    ref.frame_width = check.frame_width;
    ref.frame_height = check.frame_height;
    ref.padding = check.padding;

    const auto imported = importUserAssetBytes (png, bytes, decoded, ref, stillWanted);
    if (imported.failed())
    {
        result.error = imported.getErrorMessage();
        return result;
    }

    result.ok = true;
    result.ref = ref;
    return result;
}
} // namespace marivolute
