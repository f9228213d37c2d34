#pragma once

#include "AssetRoles.h"

/** Private folders in which signed bundles are assembled and unpacked, and
    the records the bundle exchange keeps while it copies PNGs in and out of
    the user asset store. */
namespace marivolute
{
/** Creates a new folder in the temporary folder named prefix followed by 32
    random lower-case hex digits, exclusively (mode 0700; an existing entry
    of that name is never reused, so nobody can plant it beforehand). An
    invalid File when it cannot be created. */
juce::File makeStagingFolder (const juce::String& prefix);

/** Deletes its folder with everything in it (links are removed, never
    followed) when it goes, on every path out of the operation owning it. */
struct StagingFolderGuard
{
    StagingFolderGuard() = default;
    explicit StagingFolderGuard (juce::File f) : folder (std::move (f)) {}
    ~StagingFolderGuard()
    {
        if (folder != juce::File())
            folder.deleteRecursively (false);
    }
    StagingFolderGuard (const StagingFolderGuard&) = delete;
    StagingFolderGuard& operator= (const StagingFolderGuard&) = delete;

    juce::File folder;
};

/** One verified user asset of an incoming bundle. */
struct BundleAssetEntry
{
    EngineAssetRef ref;
    juce::File stagedFile;
};

/** One store file pair an import may have to take back; the flags say which
    of the two did not exist before the import. */
struct BundleFileEntry
{
    juce::File pngFile;
    juce::File sidecarFile;
    bool pngCreated = false;
    bool sidecarCreated = false;
};
} // namespace marivolute
