#include "AssetRepository.h"
#include "../Util/UntrustedText.h"

#include "../Platform/Platform.h"
#include "../Util/Digest.h"
#include "../Util/PngImage.h"

namespace
{
/** A pack file larger than this is refused unread (the largest factory file
    is a few MiB). */
constexpr juce::int64 maxAssetFileBytes = 64 * 1024 * 1024;

/** A JSON number as an integer: integers unchanged, a floating-point number
    to the nearest integer, anything else 0. */
juce::int64 readJsonInteger (const juce::var& v)
{
    if (v.isInt() || v.isInt64())
        return (juce::int64) v;
    if (v.isDouble())
    {
        const double d = (double) v;
        if (! std::isfinite (d) || std::abs (d) > 9.0e18)
            return 0;
        return (juce::int64) std::llround (d);
    }
    return 0;
}

int readJsonInt32 (const juce::var& v)
{
    const auto n = readJsonInteger (v);
    return (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) ? 0 : (int) n;
}

/** The pack file of a relative path, or an empty File when the path would
    leave the pack (absolute, home-relative or climbing out with ".."). */
juce::File packFileFor (const juce::File& root, const juce::String& relativePath)
{
    if (relativePath.isEmpty() || relativePath.startsWithChar ('/') || relativePath.startsWithChar ('~')
        || relativePath.containsChar ('\\'))
        return {};
    const auto file = root.getChildFile (relativePath);
    return file.isAChildOf (root) ? file : juce::File();
}

bool endsWithPng (const juce::String& path) { return path.endsWithIgnoreCase (".png"); }

size_t pixelBytesOf (const juce::Image& image)
{
    if (! image.isValid())
        return 0;
    const juce::Image::BitmapData bd (image, juce::Image::BitmapData::readOnly);
    return (size_t) bd.lineStride * (size_t) bd.height;
}
} // namespace

//==============================================================================
juce::String getAssetResolutionStatusName (int status)
{
    return status == 1 ? "external_pack" : "missing";
}

//==============================================================================
bool AssetPackManifest::load (const juce::File& file)
{
    manifestFile = file;
    packName = {};
    assetPackVersion = {};
    schemaVersion = 0;
    valid = false;
    entries.clear();

    if (! file.existsAsFile() || file.getSize() > maxAssetFileBytes)
        return false;
    const auto text = file.loadFileAsString();
    if (text.isEmpty())
        return false;
    const auto root = marivolute::untrusted::parseJson (text, marivolute::untrusted::maxDocumentDepth);
    auto* object = root.getDynamicObject();
    if (object == nullptr)
        return false;

    schemaVersion = readJsonInt32 (object->getProperty ("schemaVersion"));
    packName = object->getProperty ("packName").isString() ? object->getProperty ("packName").toString() : juce::String();
    const auto& version = object->getProperty ("assetPackVersion");
    assetPackVersion = version.isString() ? version.toString() : juce::String();

    const auto& assets = object->getProperty ("assets");
    if (auto* list = assets.getArray())
    {
        entries.reserve ((size_t) list->size());
        for (const auto& element : *list)
        {
            auto* item = element.getDynamicObject();
            if (item == nullptr)
                continue;
            auto textOf = [item] (const char* key) {
                const auto& v = item->getProperty (key);
                return v.isString() ? v.toString() : juce::String();
            };
            AssetPackEntry entry;
            entry.id = textOf ("id");
            entry.relativePath = textOf ("relativePath");
            entry.sha256 = textOf ("sha256");
            entry.sizeBytes = readJsonInteger (item->getProperty ("sizeBytes"));
            entry.width = readJsonInt32 (item->getProperty ("width"));
            entry.height = readJsonInt32 (item->getProperty ("height"));
            if (entry.id.isNotEmpty() && entry.relativePath.isNotEmpty())
                entries.push_back (std::move (entry));
        }
    }

    valid = assets.isArray() && schemaVersion == 1 && packName.isNotEmpty() && assetPackVersion.isNotEmpty()
            && ! entries.empty();
    return valid;
}

bool AssetPackManifest::isCompatible() const
{
    return valid && schemaVersion == 1 && assetPackVersion == assetPackVersionRequired;
}

const AssetPackEntry* AssetPackManifest::findEntry (const juce::String& path) const
{
    for (const auto& e : entries)
        if (e.id == path)
            return &e;
    return nullptr;
}

juce::String AssetPackManifest::resolveRelativePath (const juce::String& path) const
{
    const auto* e = findEntry (path);
    return e != nullptr ? e->relativePath : path;
}

//==============================================================================
void addAssetPackCandidate (juce::Array<juce::File>& candidates, const juce::File& folder)
{
    if (! candidates.contains (folder))
        candidates.add (folder);
}

void addAssetPackCandidateVariants (juce::Array<juce::File>& candidates, const juce::File& root)
{
    if (root == juce::File())
        return;
    const juce::String version (assetPackVersionRequired);
    addAssetPackCandidate (candidates, root.getChildFile ("MarivoluteAssets-" + version));
    addAssetPackCandidate (candidates, root.getChildFile (version));
    addAssetPackCandidate (candidates, root);
}

juce::File getCommonAssetPackFolder()
{
    return marivolute::platform::getCommonApplicationDataDirectory()
        .getChildFile ("Dorvan").getChildFile ("Marivolute").getChildFile ("Assets");
}

juce::Array<juce::File> buildAssetPackCandidates()
{
    // For the plug-in this is its module file, so a pack installed beside the
    // bundle (or a few folders up) is found.
    return buildAssetPackCandidates (juce::File::getSpecialLocation (juce::File::currentExecutableFile));
}

juce::Array<juce::File> buildAssetPackCandidates (const juce::File& module)
{
    juce::Array<juce::File> candidates;

    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("MARIVOLUTE_ASSET_PACK_DIR", {});
    // Only absolute folders: a relative value would depend on the host's
    // working folder.
    if (fromEnvironment.isNotEmpty() && juce::File::isAbsolutePath (fromEnvironment))
    {
        const juce::File root (fromEnvironment);
        addAssetPackCandidateVariants (candidates, root);
        addAssetPackCandidate (candidates, root);
    }

    if (module != juce::File())
    {
        auto dir = module.getParentDirectory();
        for (int i = 0; i < 6 && dir != juce::File(); ++i)
        {
            addAssetPackCandidateVariants (candidates, dir.getChildFile ("Assets"));
            addAssetPackCandidateVariants (candidates, dir);
            const auto parent = dir.getParentDirectory();
            if (parent == dir)
                break;
            dir = parent;
        }
    }

    addAssetPackCandidateVariants (candidates, marivolute::platform::getUserApplicationDataDirectory()
                                                   .getChildFile ("Dorvan").getChildFile ("Marivolute").getChildFile ("Assets"));
    addAssetPackCandidateVariants (candidates, getCommonAssetPackFolder());
    return candidates;
}

juce::File findAssetPackRoot()
{
    return findAssetPackRoot (buildAssetPackCandidates());
}

juce::File findAssetPackRoot (const juce::Array<juce::File>& candidates)
{
    for (const auto& candidate : candidates)
    {
        if (! candidate.isDirectory())
            continue;
        const auto file = candidate.getChildFile ("manifest.json");
        AssetPackManifest m;
        const bool valid = m.load (file);
        if (valid && m.isCompatible())
            return candidate;
        // A folder with a manifest that cannot be used says why, once: the
        // search runs once per process.
        if (file.exists())
            juce::Logger::writeToLog ("AssetRepository: " + file.getFullPathName() + " -> skipped ("
                                      + (valid ? "pack version " + m.assetPackVersion + ", this build reads " + assetPackVersionRequired
                                               : juce::String ("not a valid manifest"))
                                      + ")");
    }
    return {};
}

//==============================================================================
AssetRepository& AssetRepository::getInstance()
{
    static AssetRepository instance;
    return instance;
}

void AssetRepository::searchPackLocked()
{
    packRoot = juce::File();
    manifestLoaded = false;
    packRoot = findAssetPackRoot();
    if (packRoot.isDirectory())
    {
        manifestLoaded = manifest.load (packRoot.getChildFile ("manifest.json"));
        if (! manifestLoaded || ! manifest.isCompatible())
        {
            packRoot = juce::File();
            manifestLoaded = false;
        }
    }
    packSearched = true;
}

AssetResolution AssetRepository::loadAsset (const juce::String& path)
{
    const std::lock_guard<std::mutex> lock (mutex);

    if (! packSearched)
        searchPackLocked();

    if (auto it = resolutions.find (path); it != resolutions.end())
        return it->second;

    AssetResolution res;
    res.path = path;

    juce::String rejection;
    if (packRoot.isDirectory())
    {
        const bool useManifest = manifestLoaded && manifest.valid;
        const auto* entry = useManifest ? manifest.findEntry (path) : nullptr;
        const auto relative = entry != nullptr ? entry->relativePath : path;
        const auto file = packFileFor (packRoot, relative);

        if (file.existsAsFile())
        {
            const auto size = file.getSize();
            if (entry != nullptr && entry->sizeBytes > 0 && size != entry->sizeBytes)
                rejection = "size " + juce::String (size) + " bytes, manifest says " + juce::String (entry->sizeBytes);
            else if (size > maxAssetFileBytes)
                rejection = "file too large (" + juce::String (size) + " bytes)";
            else if (file.loadFileAsData (res.data))
            {
                int w = 0, h = 0;
                if (entry != nullptr && entry->sha256.isNotEmpty() && ! res.data.isEmpty()
                    && marivolute::sha256Hex (res.data) != entry->sha256.toLowerCase())
                    rejection = "sha256 mismatch";
                else if (endsWithPng (path) && ! res.data.isEmpty())
                {
                    if (! marivolute::readPngDimensions (res.data.getData(), res.data.getSize(), w, h))
                        rejection = "not a PNG";
                    else if (w > maxAssetPackImageSide || h > maxAssetPackImageSide)
                        rejection = "image too large (" + juce::String (w) + " x " + juce::String (h) + ")";
                    else if (entry != nullptr && entry->width > 0 && entry->height > 0
                             && (w != entry->width || h != entry->height))
                        rejection = "image is " + juce::String (w) + " x " + juce::String (h) + ", manifest says "
                                    + juce::String (entry->width) + " x " + juce::String (entry->height);
                }

                if (rejection.isEmpty())
                {
                    res.status = 1;
                    res.detail = file.getFullPathName();
                }
            }

            if (rejection.isNotEmpty())
            {
                res.data.reset();
                res.status = 0;
                res.detail = "asset_rejected: " + rejection + " (" + file.getFullPathName() + ")";
            }
        }
    }

    if (res.data.isEmpty() && rejection.isEmpty())
        res.detail = "asset_missing";

    logResolution (path, res.status, res.detail);
    // Stored by copy construction: JUCE's MemoryBlock copy assignment hands
    // memcpy the null pointer of an empty block (a missing or refused file).
    resolutions.emplace (path, res);
    return res;
}

AssetImageResolution AssetRepository::getImage (const juce::String& path, bool software)
{
    const auto key = path + (software ? "|software" : "|native");
    {
        const std::lock_guard<std::mutex> lock (mutex);
        if (auto it = images.find (key); it != images.end())
            return it->second;
    }

    const auto res = loadAsset (path);
    AssetImageResolution answer;
    answer.status = res.status;
    answer.path = path;
    answer.detail = res.detail;

    if (! res.data.isEmpty())
    {
        // The pack holds PNG files only; they are decoded by the checked
        // decoder (a software image, whatever the variant asked for).
        answer.image = marivolute::decodePngImage (res.data.getData(), res.data.getSize(), maxAssetPackImageSide);
    }

    const std::lock_guard<std::mutex> lock (mutex);
    if (! res.data.isEmpty() && ! answer.image.isValid())
        logResolution (path, -1, "image_undecodable: " + res.detail);
    images.emplace (key, answer); // a concurrent first store wins
    return answer;
}

void AssetRepository::logResolution (const juce::String& path, int status, const juce::String& detail)
{
    // Status -1 marks a file that was read but does not decode; it is logged
    // under its own key so it is reported once beside the read itself.
    const auto name = status == -1 ? juce::String ("undecodable") : getAssetResolutionStatusName (status);
    const auto key = path + "|" + name;
    if (! loggedKeys.insert (key).second)
        return;
    juce::String line = "AssetRepository: " + path + " -> " + name;
    if (detail.isNotEmpty())
        line << " (" << detail << ")";
    juce::Logger::writeToLog (line);
}

void AssetRepository::resetForTests()
{
    const std::lock_guard<std::mutex> lock (mutex);
    packSearched = false;
    packRoot = juce::File();
    manifest = AssetPackManifest();
    manifestLoaded = false;
    resolutions.clear();
    images.clear();
    loggedKeys.clear();
}

AssetRepository::MemoryUse AssetRepository::getMemoryUse() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    MemoryUse use;
    for (const auto& [path, res] : resolutions)
        use.fileBytes += res.data.getSize();
    std::set<const void*> seen;
    for (const auto& [key, img] : images)
    {
        if (! img.image.isValid())
            continue;
        const juce::Image::BitmapData bd (img.image, juce::Image::BitmapData::readOnly);
        if (seen.insert (bd.data).second)
        {
            use.pixelBytes += pixelBytesOf (img.image);
            ++use.images;
        }
    }
    return use;
}
