#pragma once

#include "AssetRoles.h"
#include "PngCheck.h"
#include <juce_graphics/juce_graphics.h>
#include <functional>
#include <map>
#include <vector>

/** The user asset store: one PNG per content in <library>/UserAssets, named
    by the SHA-256 of its bytes ("<hex>.png"), with an optional one-line JSON
    sidecar ("<hex>.json") holding what the user made of it (role, name,
    frame grid). Message thread only, but for importUserAssetBytes; no lock
    guards the folder, which other instances and processes share. */
namespace marivolute
{
/** <library>/UserAssets, created (with its parents) on every call. */
juce::File getUserAssetsFolder();

/** Lower-case hex SHA-256 of an existing file's bytes; empty otherwise. */
juce::String hashAssetFile (const juce::File& file);

/** The digest naming a user asset's files: the id without "sha256:", else
    the last path segment up to its last '.'. */
juce::String getAssetContentHash (const EngineAssetRef& ref);

/** "<hash>.png" in the store for a user ref; an empty File for any other ref
    and for a hash that is not a plain file name. Existence is not tested. */
juce::File getUserAssetFile (const EngineAssetRef& ref);

/** Stores a picture and fills ref (source, id, kind, layout, path, name,
    role) and its sidecar. The format is read from the file's bytes, never
    from its name: a PNG is stored byte for byte; a JPEG is decoded within
    the loader's limits and stored as the PNG encoding of its picture, named
    by the digest of the PNG bytes written; anything else is refused. The
    file is read once (a regular file within the loader's size limit) and
    written through a temporary sibling, so a store file always holds the
    complete bytes its name is the digest of. kind becomes "image/jpeg" for
    JPEG bytes, else "image/png". */
juce::Result importUserAsset (const juce::File& source, EngineAssetRef& ref);

/** importUserAsset for a picture its caller read and decoded once already:
    bytes are the source file's bytes and image their decode. PNG bytes are
    stored exactly; JPEG bytes are stored as the PNG encoding of image;
    other bytes are refused, whatever the file is called. source gives the
    name only and is not read again. stillWanted, when given, is asked
    before anything is written and between bands of the PNG encoding; false
    writes nothing and fails. Safe on a worker thread while no other thread
    writes the same picture. */
juce::Result importUserAssetBytes (const juce::File& source, const juce::MemoryBlock& bytes, const juce::Image& image,
                                   EngineAssetRef& ref, const StillWanted& stillWanted = {});

/** Stores a decoded picture as a PNG in the store (encodePng, written through
    a staged file), named by the digest of the PNG's bytes, which it gives in
    hex. A picture stored before keeps its file. stillWanted is asked
    between bands of rows; a no stores nothing ("The import was cancelled.").
    Any thread. */
juce::Result storePictureAsPng (const juce::Image& image, juce::String& hex, const StillWanted& stillWanted = {});

/** Rewrites "<hex>.json" for the ref's digest (nothing without one); false
    when it could not be written. */
bool writeUserAssetSidecar (const EngineAssetRef& ref);

/** Removes the sidecars last modified before cutoff whose picture is not in
    the store (an import killed between the two); gives their names. A no
    from stillWanted (asked every few entries) ends the sweep there. */
juce::StringArray sweepOrphanSidecars (juce::Time cutoff, const StillWanted& stillWanted = {});

/** The record of a stored PNG: identity from its file name, the rest from
    its sidecar where that parses. */
EngineAssetRef readUserAssetRecord (const juce::File& png);

/** One record per stored PNG (not recursive; hidden files are skipped). */
std::vector<EngineAssetRef> listUserAssets();

juce::Result moveUserAsset (const EngineAssetRef& ref, const juce::String& newRole);
juce::Result renameUserAsset (const EngineAssetRef& ref, const juce::String& newName);
juce::Result deleteUserAsset (const EngineAssetRef& ref);

/** Decoded user images by full path; decoded on first request, never
    evicted (a file replaced under the same path keeps its first image).
    Message thread only. */
class AssetImageCache
{
public:
    static AssetImageCache& getInstance();

    /** Null for a missing file, an unknown format, a header above the size
        limits or a decode error; null results are not kept. */
    juce::Image getImage (const juce::File& file);

private:
    AssetImageCache() = default;
    std::map<juce::String, juce::Image> images;
};

struct PngImportResult
{
    bool ok = false;
    juce::String error;
    EngineAssetRef ref;
};

/** Checks a PNG for a role and canvas (validateCustomPng) and imports it
    under the normalised role with the check's image size and frame grid;
    a JPEG under a PNG's name is stored converted, as importUserAsset stores
    it. The file is read once: the bytes checked are the bytes stored.
    Nothing is written when the check fails, nor once stillWanted (when
    given) answers false. */
PngImportResult importPngAsLibraryAsset (const juce::String& role, const juce::File& png,
                                         int canvasWidth, int canvasHeight,
                                         const std::function<bool()>& stillWanted = nullptr);
} // namespace marivolute
