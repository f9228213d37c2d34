#pragma once

#include "../Util/FrameGrid.h"

#include <juce_graphics/juce_graphics.h>
#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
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

/** The asset repository's log: "asset_log.txt" in the config folder, beside
    the session logs and the load trace. */
juce::File getAssetLogFile();
/** Past this size the log is moved to "asset_log.old.txt" before the next
    line, so the two files together stay near twice this. */
inline constexpr juce::int64 maxAssetLogBytes = 1024 * 1024;
/** Writes one line of the asset repository's log: appended to the log file
    after the local time and the process id, and handed to the program's
    juce::Logger when it installed one. Never to standard error: inside a DAW
    that is the host's console, and one pass over the art writes hundreds of
    lines. Any thread; a line that cannot be written is dropped. */
void writeAssetLogLine (const juce::String& line);

/** Finds the external asset pack once per process, checks each file it
    reads against the manifest, decodes each image getImage is asked for at
    most once, and logs one line per path and outcome. Safe to call from any
    thread. Every image has one shared answer: the first asker decodes it
    (outside the lock) and everyone who asks meanwhile waits for that same
    answer. File bytes are never kept: whoever needs them again has them
    read (and checked) again, and the faceplate's art keeps its own forms
    (ArtStore) through decodeUncached. */
class AssetRepository
{
public:
    static AssetRepository& getInstance();

    /** A fresh repository (tests); the plug-in uses getInstance. */
    AssetRepository() = default;
    ~AssetRepository();

    /** The bytes of a pack file. A file whose size or digest differs from
        its manifest entry, or a PNG whose header is not a PNG, too large or
        not the size the manifest gives, is refused: status 0, no data.
        Only the outcome is remembered, never the bytes: the caller holds
        the only copy, and a path found before is read (and checked) again. */
    AssetResolution loadAsset (const juce::String& path);
    /** The decoded image of a pack PNG (a software image for either variant;
        both share one decode); null when missing or undecodable. Waits when
        another thread is decoding the same file. */
    AssetImageResolution getImage (const juce::String& path, bool software);

    /** The image when its decode has finished, else nothing; never waits
        and never starts a decode (the message thread asks this). */
    std::optional<juce::Image> findDecodedImage (const juce::String& path) const;

    /** Starts decoding, on worker threads side by side, every path of the
        list that nobody has asked for yet; returns at once. A later
        getImage of those paths waits for (or finds) these decodes. */
    void prefetch (const juce::StringArray& paths);

    /** Which grid of frames a sheet of this size holds, if any. */
    using GridChooser = std::function<std::optional<marivolute::FrameGrid> (int width, int height)>;
    /** Makes a picture from a file's bytes. */
    using Decoder = std::function<juce::Image (const void* data, size_t size)>;

    /** Reads, checks and decodes a pack image as getImage does, keeping
        nothing: the caller holds the only result. decode makes the picture
        from the bytes (the whole picture when none is given). */
    AssetImageResolution decodeUncached (const juce::String& path, const Decoder& decode = nullptr);
    /** decodeUncached into a compact sheet: each frame of gridFor's grid at
        side x side, read a band of rows at a time; the whole picture when
        side is 0, no grid fits or the frames are no larger than side. */
    AssetImageResolution decodeCompactSheetUncached (const juce::String& path, const GridChooser& gridFor, int side);

    /** Runs a job on a thread of its own that the plug-in joins before it
        unloads; the flag is raised when the job should give up. Replaceable
        (tests); the default is the theme preload owner. Throws
        std::system_error when no thread can start. */
    using WorkerStarter = std::function<void (std::shared_ptr<std::atomic<bool>> cancel, std::function<void()> job)>;
    void setWorkerStarter (WorkerStarter starter);

    /** Queues one job for the decode workers that prefetch uses; returns at
        once. When the workers give up their queue (the plug-in is going
        away, or no thread could start) abandon runs instead of run. */
    void runOnDecodeWorker (std::function<void()> run, std::function<void()> abandon);

    /** Runs the jobs side by side on the decode workers and returns once
        all of them have run; a job the workers give up runs on the calling
        thread. Never call it from a job on those workers. */
    void runSideBySide (std::vector<std::function<void()>> jobs);

    /** Threads a prefetch uses at most. */
    static int maxDecodeThreads();

    /** Forgets the pack, every answer and every logged line, so the next
        request searches again (tests that point the search elsewhere). */
    void resetForTests();

    /** How many PNG decodes this repository has run (each file once). */
    int getDecodeCount() const noexcept { return decodeCount.load(); }

    /** Bytes of file data (none since bytes are never kept) and of decoded
        pixels held right now. */
    struct MemoryUse
    {
        size_t fileBytes = 0;
        size_t pixelBytes = 0;
        int images = 0;
    };
    MemoryUse getMemoryUse() const;

private:
    using ImageFuture = std::shared_future<AssetImageResolution>;
    using FileFuture = std::shared_future<AssetResolution>;
    struct PrefetchQueue;
    /** A claimed decode: run does it, abandon gives it up. */
    struct WorkerJob
    {
        std::function<void()> run, abandon;
    };

    void logResolution (const juce::String& path, int status, const juce::String& detail);
    void searchPackLocked();
    AssetResolution readAssetFile (const juce::String& path);
    /** readAssetFile with an unreadable file read as missing, and the outcome logged (takes the lock to log). */
    AssetResolution readAndLogAssetFile (const juce::String& path);
    /** Reads path and decodes it with decode (the whole picture when none
        is given); a null result is logged as undecodable. */
    AssetImageResolution decodeImage (const juce::String& path, const Decoder& decode = nullptr);
    /** Registers a decode of path that the caller must complete; null when
        someone already did or is doing it. Called with the mutex held. */
    std::shared_ptr<std::promise<AssetImageResolution>> claimDecodeLocked (const juce::String& path);
    std::shared_ptr<std::promise<AssetImageResolution>> claimLocked (std::map<juce::String, ImageFuture>& table,
                                                                     const juce::String& key);
    /** The shared answer of key in table: made by run when nobody has
        claimed it, else the claimer's answer (taken over when given up). */
    AssetImageResolution shareOrRun (std::map<juce::String, ImageFuture>& table, const juce::String& key,
                                     const std::function<AssetImageResolution (std::promise<AssetImageResolution>&)>& run);
    static AssetImageResolution fulfil (std::promise<AssetImageResolution>& promise, const juce::String& path,
                                        const std::function<AssetImageResolution()>& make);
    AssetImageResolution runClaimedDecode (const juce::String& path, std::promise<AssetImageResolution>& promise);
    void runOnWorkers (std::vector<WorkerJob> jobs);

    mutable std::mutex mutex;
    bool packSearched = false;
    juce::File packRoot;
    AssetPackManifest manifest;
    bool manifestLoaded = false;
    std::map<juce::String, FileFuture> resolutions;
    std::map<juce::String, ImageFuture> images;
    std::set<juce::String> loggedKeys;
    std::atomic<int> decodeCount { 0 };
    WorkerStarter workerStarter;
    std::shared_ptr<PrefetchQueue> prefetchQueue;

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

