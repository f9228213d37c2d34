/*
 * Takes an engine bundle from archive to user asset store in three steps that build on each other:
 * extractBundleSafely checks the archive's listing and unpacks it into a staging folder,
 * validateSignedAssetManifest matches the unpacked PNGs against the payload's manifest, and
 * registerBundledAssets copies them into the store. The caller has to verify the payload between
 * the first two steps, because its hashes, sizes and canvas are the reference for the second. Two
 * lists carry the state onwards: the accepted roles with their staged files, and the store files
 * that were new, which rollBackBundledAssets needs to undo the copy.
 */
#include "BundleSafety.h"
#include "../Assets/UserAssetStore.h"
#include "../Util/ImageHeader.h"
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace marivolute
{
namespace
{
using namespace bundlelimits;

const char* const unsafeEntry = "The DVN bundle contains an unsafe entry.";

/** Creates a new file that must not exist yet and is not reached through a
    link (O_EXCL refuses an existing name, links included). */
struct ExclusiveOutputFile
{
    // Mode 0600 keeps the file to its owner. A refused open leaves fd at -1, which the caller has
    // to test before writing.
    explicit ExclusiveOutputFile (const juce::File& f)
        : fd (::open (f.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)) {}
    ~ExclusiveOutputFile() { if (fd >= 0) ::close (fd); }

    bool write (const void* data, size_t n)
    {
        auto* p = static_cast<const char*> (data);
        while (n > 0)
        {
            // The system may take fewer bytes than offered, so the loop moves on by what was
            // taken: if 20000 of 32768 bytes go out, the next round offers the remaining 12768. A
            // result of zero counts as failure too, otherwise the loop could spin without
            // progress.
            const auto written = ::write (fd, p, n);
            if (written <= 0)
                return false;
            p += written;
            n -= (size_t) written;
        }
        return true;
    }

    // Closing by hand lets an error that shows up only at close fail the unpacking. fd becomes -1
    // even then, so the destructor does not close the same number again, which might by that time
    // belong to another file.
    bool close()
    {
        const bool ok = ::close (fd) == 0;
        fd = -1;
        return ok;
    }

    int fd = -1;
};

/** Inflates one entry into target through a budget of its declared size: more
    bytes than declared (a bomb) or fewer (a lie or a damaged stream) fail. */
bool unpackEntryWithinBudget (juce::ZipFile& zip, int index, juce::int64 declared, const juce::File& target)
{
    std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));
    if (in == nullptr)
        return false;

    ExclusiveOutputFile out (target);
    if (out.fd < 0)
        return false;

    juce::HeapBlock<char> buffer (32768);
    juce::int64 total = 0;

    for (;;)
    {
        // Ask for one byte beyond the budget so an overlong stream shows.
        const auto wanted = (int) juce::jmin ((juce::int64) 32768, declared - total + 1);
        // With 40000 bytes declared, the first read asks for 32768 and the second for 7233, one
        // more than the 7232 left. If 7233 arrive, total is 40001 and the check below refuses the
        // block before it is written.
        const int got = in->read (buffer, wanted);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        total += got;
        if (total > declared || ! out.write (buffer, (size_t) got))
            return false;
    }

    // A stream that ended early fails on the first half, and the destructor then closes the file.
    return total == declared && out.close();
}

// Gives the text after the first "sha256:", or an empty string when the id has none. Text in front
// of the prefix is dropped without notice, which is why the manifest check also compares the whole
// id with the rebuilt one.
juce::String manifestHash (const EngineAssetRef& ref)
{
    return ref.id.fromFirstOccurrenceOf ("sha256:", false, false);
}

// A missing member or one of another type leaves target as it was, so defaults set beforehand
// survive.
bool readOptionalString (const juce::var& entry, const char* key, juce::String& target)
{
    const auto& v = entry[key];
    if (! v.isString())
        return false;
    target = v.toString();
    return true;
}

// Accepts integers only; 64.0 or "64" leaves target unchanged. Wide values are clamped, not
// wrapped: 4294967360 becomes 2147483647, where a plain cast would give a believable 64.
void readOptionalInt (const juce::var& entry, const char* key, int& target)
{
    const auto& v = entry[key];
    if (v.isInt())
        target = (int) v;
    else if (v.isInt64())
        target = (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                                     (juce::int64) std::numeric_limits<int>::max(), (juce::int64) v);
}

int signedCanvasSide (const juce::var& payload, const char* key, int fallback)
{
    // A missing object anywhere along this path yields a void value, which is no integer and so
    // ends in the fallback.
    const auto& v = payload["engine_def"]["visual"][key];
    if (v.isInt() || v.isInt64())
        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                                   (juce::int64) std::numeric_limits<int>::max(), (juce::int64) v);
    return fallback;
}
} // namespace

bool isShippableAssetRole (const juce::String& role)
{
    static const char* const roles[] = { "rate_knob", "depth_knob", "offset_knob", "width_knob", "mix_knob",
                                         "slider_thumb", "background", "hq_switch", "engine_thumbnail" };
    // The role is reduced to its base form first, so variants of a listed role need no entry of
    // their own.
    const auto base = toBaseAssetRole (role);
    return std::any_of (std::begin (roles), std::end (roles), [&] (const char* r) { return base == r; });
}

bool isLowerHexSha256 (const juce::String& text)
{
    // Both tests are needed, since containsOnly says nothing about length and is true for an empty
    // string. Refusing upper case gives each digest one spelling, which the plain text comparisons
    // of ids, paths and hashes rely on.
    return text.length() == 64 && text.containsOnly ("0123456789abcdef");
}

bool isAllowedBundleEntryName (const juce::String& name)
{
    if (name == "engine.dvn")
        return true;
    // The prefix takes 7 characters and the suffix 4, so an accepted name has 7 + 64 + 4 = 75. A
    // deeper folder such as "assets/x/..." fails because a slash is not a hex digit.
    return name.startsWith ("assets/") && name.endsWith (".png")
        && isLowerHexSha256 (name.substring (7, name.length() - 4));
}

juce::Result extractBundleSafely (const juce::File& bundle, StagingFolderGuard& staging, const juce::String& prefix)
{
    const auto fail = [] (const char* message) { return juce::Result::fail (message); };

    // A missing file counts as size 0 and gets the same answer as an empty one.
    const auto size = bundle.existsAsFile() ? bundle.getSize() : 0;
    if (size < 1 || size > maxBundleBytes)
        return fail ("The DVN bundle is empty or too large.");

    juce::ZipFile zip (bundle);
    const int numEntries = zip.getNumEntries();
    if (numEntries < 1 || numEntries > maxEntries)
        return fail ("The DVN bundle has an invalid number of entries.");

    // This first pass looks at the listing only and writes nothing, so a bad last entry is refused
    // before a staging folder exists.
    std::set<juce::String> seen;
    int engineFiles = 0;
    juce::int64 total = 0;

    for (int i = 0; i < numEntries; ++i)
    {
        const auto* entry = zip.getEntry (i);
        if (entry == nullptr || entry->isSymbolicLink)
            return fail (unsafeEntry);

        const auto& name = entry->filename;
        if (name.isEmpty() || name.length() > maxEntryNameLength || name.containsChar ('\\') || name.startsWithChar ('/'))
            return fail (unsafeEntry);
        if (name.contains ("..") || ! isAllowedBundleEntryName (name) || entry->uncompressedSize < 1)
            return fail (unsafeEntry);

        // Two entries of one name would unpack to the same target, where the exclusive open would
        // refuse the second; finding them here gives a clearer message and stops before any
        // writing.
        if (! seen.insert (name.toLowerCase()).second)
            return fail ("The DVN bundle contains duplicate entries.");

        if (name == "engine.dvn")
        {
            ++engineFiles;
            if (entry->uncompressedSize > maxEngineFileBytes)
                return fail ("The bundled engine file is too large.");
        }
        else if (entry->uncompressedSize > maxPngBytes)
        {
            return fail ("A bundled PNG is too large.");
        }

        // Each size has passed its own limit and there are at most 32, so the sum cannot overflow.
        // Three PNGs of 25165824 bytes each fit alone, but their 75497472 exceed the total of
        // 67108864.
        total += entry->uncompressedSize;
        if (total > maxBundleBytes)
            return fail ("The expanded DVN bundle is too large.");
    }

    // Repeated names were refused in the loop, so this catches a bundle without an engine file.
    if (engineFiles != 1)
        return fail ("The DVN bundle must contain exactly one engine.dvn.");

    // The folder is handed to the caller's guard before anything is unpacked, so a failure halfway
    // leaves it in the guard's hands.
    staging.folder = makeStagingFolder (prefix);
    if (staging.folder == juce::File())
        return fail ("Could not create the secure import staging directory.");

    const auto assets = staging.folder.getChildFile ("assets");
    for (int i = 0; i < numEntries; ++i)
    {
        const auto* entry = zip.getEntry (i);
        const bool isAsset = entry->filename != "engine.dvn";
        // The subfolder is made when the first PNG turns up, so a bundle that holds only
        // engine.dvn has none.
        if (isAsset && ! assets.isDirectory() && ::mkdir (assets.getFullPathName().toRawUTF8(), 0700) != 0)
            return fail ("The DVN bundle could not be extracted safely.");

        // Names were checked above: a fixed file name or assets/<hex>.png.
        const auto target = isAsset ? juce::File (assets.getFullPathName() + "/" + entry->filename.substring (7))
                                    : juce::File (staging.folder.getFullPathName() + "/engine.dvn");
        if (! unpackEntryWithinBudget (zip, i, entry->uncompressedSize, target))
            return fail ("The DVN bundle could not be extracted safely.");
    }

    return juce::Result::ok();
}

EngineAssetRef assetRefFromManifestEntry (const juce::var& entry)
{
    EngineAssetRef ref;
    ref.source = "factory";
    ref.layout = "single";
    // Each pair ties a key to the member it fills, so a new text field needs just one more pair. A
    // value of the wrong type keeps its default instead of failing, which leaves refusing it to
    // validateSignedAssetManifest.
    for (auto [key, field] : { std::pair { "role", &EngineAssetRef::role }, std::pair { "source", &EngineAssetRef::source },
                               std::pair { "name", &EngineAssetRef::name }, std::pair { "id", &EngineAssetRef::id },
                               std::pair { "kind", &EngineAssetRef::kind }, std::pair { "layout", &EngineAssetRef::layout },
                               std::pair { "path", &EngineAssetRef::path } })
        readOptionalString (entry, key, ref.*field);

    for (auto [key, field] : { std::pair { "width", &EngineAssetRef::width }, std::pair { "height", &EngineAssetRef::height },
                               std::pair { "frames", &EngineAssetRef::frames }, std::pair { "frame_width", &EngineAssetRef::frame_width },
                               std::pair { "frame_height", &EngineAssetRef::frame_height }, std::pair { "columns", &EngineAssetRef::columns },
                               std::pair { "rows", &EngineAssetRef::rows }, std::pair { "padding", &EngineAssetRef::padding },
                               std::pair { "margin", &EngineAssetRef::margin } })
        readOptionalInt (entry, key, ref.*field);
    return ref;
}

BundledImageFault findBundledImageFault (const EngineAssetRef& ref, int w, int h, int canvasWidth, int canvasHeight)
{
    if (! isDecodableImageSize (w, h) || w != ref.width || h != ref.height)
        return BundledImageFault::invalidSize;

    // The first rule that applies decides alone. A role that must match a 1400 x 725 canvas is
    // refused at 1400 x 724 as panelNotCanvas, and its fixed size or squareness is not looked at.
    const auto rule = getAssetRoleRequirement (ref);
    if (rule.matchesCanvas)
        return w != canvasWidth || h != canvasHeight ? BundledImageFault::panelNotCanvas : BundledImageFault::none;
    if (rule.width > 0 && rule.height > 0)
        return w != rule.width || h != rule.height ? BundledImageFault::roleSize : BundledImageFault::none;
    if (rule.squareRequired && w != h)
        return BundledImageFault::notSquare;
    return BundledImageFault::none;
}

juce::Result checkBundledImageDimensions (const EngineAssetRef& ref, int w, int h, int canvasWidth, int canvasHeight)
{
    switch (findBundledImageFault (ref, w, h, canvasWidth, canvasHeight))
    {
        case BundledImageFault::none:           return juce::Result::ok();
        case BundledImageFault::invalidSize:    return juce::Result::fail ("A bundled PNG has invalid dimensions.");
        case BundledImageFault::panelNotCanvas: return juce::Result::fail ("A bundled panel does not match its signed canvas.");
        case BundledImageFault::roleSize:       return juce::Result::fail ("A bundled asset does not match its signed role.");
        case BundledImageFault::notSquare:      return juce::Result::fail ("A bundled thumbnail must be square.");
    }
    // Reached only by a value outside the enumeration, which is refused rather than let through.
    return juce::Result::fail ("A bundled PNG has invalid dimensions.");
}

juce::Result validateSignedAssetManifest (const juce::File& stagingFolder, const juce::var& payload,
                                          std::vector<BundleAssetEntry>& entries)
{
    // On failure the list may still hold the entries accepted before the bad one, so callers have
    // to go by the result and not by its contents.
    entries.clear();
    const auto& assets = payload["assets"];
    if (! assets.isObject())
        return juce::Result::fail ("The signed engine is missing its asset manifest.");

    const int canvasWidth = signedCanvasSide (payload, "canvas_width", defaultCanvasWidth);
    const int canvasHeight = signedCanvasSide (payload, "canvas_height", defaultCanvasHeight);

    auto* manifest = assets.getDynamicObject();
    if (manifest == nullptr)
        return juce::Result::fail ("The signed asset manifest is invalid.");

    // Paths are kept as a set because several roles may share one PNG, which then counts once in
    // the comparison with the folder.
    std::set<juce::String> referenced;
    for (const auto& member : manifest->getProperties())
    {
        const auto key = member.name.toString();
        if (key == "schema")
            continue;
        if (! member.value.isObject() || member.value.getDynamicObject() == nullptr)
            return juce::Result::fail ("The signed asset manifest contains an invalid entry.");

        const auto ref = assetRefFromManifestEntry (member.value);
        if (ref.source != "user")
            continue; // factory art is never shipped

        const auto hash = manifestHash (ref);
        // Key and role must agree, and id and path must be exactly what the digest gives, so the
        // path used below consists of "assets/", 64 hex digits and ".png" and cannot point
        // elsewhere. The count is tested before adding: 31 user entries pass and the 32nd is
        // refused.
        if ((int) entries.size() >= maxUserAssets || key != ref.role || ! isShippableAssetRole (ref.role)
            || ref.kind != "image/png" || ref.id != "sha256:" + hash || ! isLowerHexSha256 (hash)
            || ref.path != "assets/" + hash + ".png")
            return juce::Result::fail ("The signed asset manifest contains an unsafe reference.");

        referenced.insert (ref.path);
        const auto png = juce::File (stagingFolder.getFullPathName() + "/" + ref.path);
        const auto size = png.existsAsFile() ? png.getSize() : 0;
        // The size is tested ahead of the hash, so a missing or oversized file is refused without
        // being read.
        if (! png.hasFileExtension ("png") || size < 1 || size > maxPngBytes || hashAssetFile (png) != hash)
            return juce::Result::fail ("A bundled PNG does not match its signed hash.");

        // Sizes come from the header; pixels are decoded only within limits.
        const auto header = readImageHeader (png);
        const bool isPng = header.has_value() && header->format == ImageHeaderFormat::png;
        // A missing header or one of another format is passed on as 0 x 0, which cannot equal the
        // real size an entry states.
        const auto checked = checkBundledImageDimensions (ref, isPng ? header->width : 0, isPng ? header->height : 0,
                                                          canvasWidth, canvasHeight);
        if (checked.failed())
            return checked;

        // So far the sizes rest on the header alone; the decoded picture has to confirm them
        // before the entry is accepted.
        const auto image = loadImageWithinLimits (png);
        if (! image.isValid() || image.getWidth() != header->width || image.getHeight() != header->height)
            return juce::Result::fail ("A bundled PNG has invalid dimensions.");

        entries.push_back ({ ref, png });
    }

    // Every referenced file was found above, so equal counts and no unknown name together mean
    // that folder and manifest name the same PNGs. Without an assets folder both counts are 0.
    const auto pngs = stagingFolder.getChildFile ("assets").findChildFiles (juce::File::findFiles, false, "*.png");
    if ((size_t) pngs.size() != referenced.size())
        return juce::Result::fail ("The DVN bundle contains unreferenced PNG files.");
    for (const auto& f : pngs)
        if (referenced.count ("assets/" + f.getFileName()) == 0)
            return juce::Result::fail ("The DVN bundle contains an unreferenced PNG file.");

    return juce::Result::ok();
}

// Files that were in the store before the import stay, as their flags are false. The list is
// emptied afterwards, so a second call does nothing.
void rollBackBundledAssets (std::vector<BundleFileEntry>& files)
{
    for (auto it = files.rbegin(); it != files.rend(); ++it)
    {
        if (it->sidecarCreated)
            it->sidecarFile.deleteFile();
        if (it->pngCreated)
            it->pngFile.deleteFile();
    }
    files.clear();
}

juce::Result registerBundledAssets (const std::vector<BundleAssetEntry>& entries, std::vector<BundleFileEntry>& files)
{
    files.clear();
    std::set<juce::String> hashesSeen;
    const auto store = getUserAssetsFolder();

    for (const auto& entry : entries)
    {
        const auto hash = manifestHash (entry.ref);
        // A digest is recorded once, on its first use. With two roles on one PNG, a second record
        // would find the files the first import made and take them for old ones. The import itself
        // still runs for each role.
        if (hashesSeen.insert (hash).second)
        {
            BundleFileEntry f;
            f.pngFile = juce::File (store.getFullPathName() + "/" + hash + ".png");
            f.sidecarFile = juce::File (store.getFullPathName() + "/" + hash + ".json");
            // Existence has to be noted before importUserAsset runs, since afterwards a new file
            // looks like an old one. Recording first also covers an import that fails partway.
            f.pngCreated = ! f.pngFile.exists();
            f.sidecarCreated = ! f.sidecarFile.exists();
            files.push_back (f);
        }

        auto ref = entry.ref;
        const auto imported = importUserAsset (entry.stagedFile, ref);
        if (imported.failed())
        {
            rollBackBundledAssets (files);
            return imported;
        }
    }
    return juce::Result::ok();
}
} // namespace marivolute
