#pragma once

#include <juce_graphics/juce_graphics.h>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <vector>

/** Version of the external asset pack this build reads. */
inline constexpr const char* assetPackVersionRequired = "2.0.53";
/** Largest width or height of a pack image; larger headers are refused
    before anything is decoded (the largest factory sheet is 3132 square). */
inline constexpr int maxAssetPackImageSide = 4096;

/** One asset of the pack's manifest. width and height are optional
    (0 = not declared); when declared, an image of another size is refused. */
struct AssetPackEntry
{
    juce::String id;           // the asset path callers ask for
    juce::String relativePath; // where its file lies under the pack root
    juce::String sha256;       // 64 hex digits, or empty (not checked)
    juce::int64 sizeBytes = 0; // 0 = not declared
    int width = 0;
    int height = 0;
};

/** The parsed "manifest.json" of an asset pack. */
struct AssetPackManifest
{
    juce::File manifestFile;
    juce::String packName;
    juce::String assetPackVersion;
    int schemaVersion = 0;
    bool valid = false;
    std::vector<AssetPackEntry> entries;

    /** Reads the manifest; true when it is valid (schema 1, names set, at
        least one entry with an id and a relative path). */
    bool load (const juce::File& file);
    /** Valid, schema 1 and the pack version this build reads. */
    bool isCompatible() const;
    /** The relative path of the entry for this asset path, else the path. */
    juce::String resolveRelativePath (const juce::String& path) const;
    /** The entry for this asset path, or null. */
    const AssetPackEntry* findEntry (const juce::String& path) const;
};

/** The answer for one asset path. status 1: read from the pack; 0: missing. */
struct AssetResolution
{
    juce::MemoryBlock data;
    int status = 0;
    juce::String path;
    juce::String detail;
};

/** The answer of AssetRepository::getImage; a null image means the art is
    not available. */
struct AssetImageResolution
{
    juce::Image image;
    int status = 0;
    juce::String path;
    juce::String detail;
};

/** "external_pack" for 1, "missing" for anything else. */
juce::String getAssetResolutionStatusName (int status);

/** Finds the external asset pack once per process, reads each of its files
    at most once and decodes each image at most once (per software/native
    variant), and logs one line per path and outcome. Safe to call from any
    thread; decoding runs outside the lock. */
class AssetRepository
{
public:
    static AssetRepository& getInstance();

    /** A fresh repository (tests); the plug-in uses getInstance. */
    AssetRepository() = default;

    /** The bytes of a pack file. A file whose size or digest differs from
        its manifest entry, or a PNG whose header is not a PNG, too large or
        not the size the manifest gives, is refused: status 0, no data. */
    AssetResolution loadAsset (const juce::String& path);
    /** The decoded image of a pack PNG (a software image for either variant;
        they are cached separately); null when missing or undecodable. */
    AssetImageResolution getImage (const juce::String& path, bool software);

    /** Forgets the pack, every answer and every logged line, so the next
        request searches again (tests that point the search elsewhere). */
    void resetForTests();

    /** Bytes of file data and of decoded pixels held right now. */
    struct MemoryUse
    {
        size_t fileBytes = 0;
        size_t pixelBytes = 0;
        int images = 0;
    };
    MemoryUse getMemoryUse() const;

private:
    void logResolution (const juce::String& path, int status, const juce::String& detail);
    void searchPackLocked();

    mutable std::mutex mutex;
    bool packSearched = false;
    juce::File packRoot;
    AssetPackManifest manifest;
    bool manifestLoaded = false;
    std::map<juce::String, AssetResolution> resolutions;
    std::map<juce::String, AssetImageResolution> images;
    std::set<juce::String> loggedKeys;

    JUCE_DECLARE_NON_COPYABLE (AssetRepository)
};

/** Candidate pack roots in search order: $MARIVOLUTE_ASSET_PACK_DIR, the
    plug-in module's folder and five parents (each with its "Assets" child),
    the user and the common application-data folders. */
juce::Array<juce::File> buildAssetPackCandidates();
/** The same list for a given module file in place of this process's own. */
juce::Array<juce::File> buildAssetPackCandidates (const juce::File& moduleFile);
/** Appends folder unless an equal one is listed already. */
void addAssetPackCandidate (juce::Array<juce::File>& candidates, const juce::File& folder);
/** root/MarivoluteAssets-<version>, root/<version>, root. */
void addAssetPackCandidateVariants (juce::Array<juce::File>& candidates, const juce::File& root);
/** <common application data>/Dorvan/Marivolute/Assets */
juce::File getCommonAssetPackFolder();
/** The first candidate holding a valid, compatible manifest; else an empty File. */
juce::File findAssetPackRoot();
juce::File findAssetPackRoot (const juce::Array<juce::File>& candidates);

