#pragma once

#include "../Assets/StagingFolder.h"
#include <juce_graphics/juce_graphics.h>
#include <vector>

/** The checks an incoming engine bundle passes before anything of it reaches
    the user asset store: archive shape and sizes, safe unpacking into a
    private staging folder, and the signed asset manifest against the
    unpacked PNGs. */
namespace marivolute
{
namespace bundlelimits
{
constexpr juce::int64 maxBundleBytes = 67108864;   // the archive file and its unpacked total
constexpr int maxEntries = 32;
constexpr int maxEntryNameLength = 160;
constexpr juce::int64 maxEngineFileBytes = 65664;  // 128-byte header + 65,536-byte payload
constexpr juce::int64 maxPngBytes = 25165824;
constexpr int maxUserAssets = 31;
constexpr int defaultCanvasWidth = 1400;
constexpr int defaultCanvasHeight = 725;
} // namespace bundlelimits

/** "engine.dvn" or "assets/" + 64 lower-case hex digits + ".png", exactly. */
bool isAllowedBundleEntryName (const juce::String& name);
/** Exactly 64 characters, each 0-9 or a-f. */
bool isLowerHexSha256 (const juce::String& text);

/** Checks the archive's entries, creates the staging folder (exclusively,
    through makeStagingFolder with prefix) into staging and unpacks every
    entry. Each entry is inflated through a byte budget of its declared
    size: one that yields more or fewer bytes than it declares is refused, so
    the declared sizes that were checked are the sizes written. */
juce::Result extractBundleSafely (const juce::File& bundle, StagingFolderGuard& staging,
                                  const juce::String& prefix = "marivolute-dvn-import-");

/** A manifest entry as a record: source "factory", layout "single", zeros,
    unless the entry says otherwise ("index" is never read). */
EngineAssetRef assetRefFromManifestEntry (const juce::var& entry);

/** A role whose user art travels in a bundle: the knobs, "mix_knob",
    "slider_thumb", "background", "hq_switch" (each with its light states)
    and "engine_thumbnail". Any other user art has no place on a faceplate. */
bool isShippableAssetRole (const juce::String& role);

/** The first size rule a bundled image breaks, in the order the import
    checks them: a size no decoder takes or other than the ref's width and
    height, a panel other than the signed canvas, a fixed-size role's art of
    another size, a thumbnail that is not square. */
enum class BundledImageFault { none, invalidSize, panelNotCanvas, roleSize, notSquare };
BundledImageFault findBundledImageFault (const EngineAssetRef& ref, int imageWidth, int imageHeight,
                                         int canvasWidth, int canvasHeight);

/** The size rules of a bundled image for its role and the signed canvas. */
juce::Result checkBundledImageDimensions (const EngineAssetRef& ref, int imageWidth, int imageHeight,
                                          int canvasWidth, int canvasHeight);

/** Checks every user entry of the payload's "assets" against the unpacked
    PNGs (hash, role, size from the header before any decoding) and that no
    PNG is left unreferenced; fills entries. */
juce::Result validateSignedAssetManifest (const juce::File& stagingFolder, const juce::var& payload,
                                          std::vector<BundleAssetEntry>& entries);

/** Copies the verified PNGs into the user asset store; on a failure takes
    back what this call created. files lists, per digest, what a later
    failure must take back. */
juce::Result registerBundledAssets (const std::vector<BundleAssetEntry>& entries, std::vector<BundleFileEntry>& files);

/** Deletes, in reverse order, the sidecars and PNGs the import created. */
void rollBackBundledAssets (std::vector<BundleFileEntry>& files);
} // namespace marivolute
