/*
 * Locates an external asset pack on disk, checks its files against the pack's manifest and hands
 * out bytes or decoded pictures. getImage and prefetch claim a path in a table of shared futures;
 * the claimer runs decodeImage, which calls loadAsset, which searches for the pack on first use
 * and then reads and checks the file. Queued jobs are drained by a few worker threads, and a
 * prefetch that is dropped answers with a special status that sends its waiters back to decode for
 * themselves. One mutex guards the pack, the tables and the log keys, another the queue; asset
 * reads and decodes run with neither held. Functions ending in Locked expect the caller to hold
 * the matching lock.
 */
#include "AssetRepository.h"

#include "../Platform/Platform.h"
#include "../Util/Digest.h"
#include "../Util/FrameGrid.h"
#include "../Util/PictureWork.h"
#include "../Util/PngImage.h"
#include "../Util/ThemePreloadOwner.h"
#include "../Util/UntrustedText.h"
#include "../Util/UserDocuments.h"

#include <condition_variable>
#include <deque>
#include <thread>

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
        // The bound sits just under the int64 limit of about 9.22e18, so llround cannot overflow.
        // NaN and infinity also become 0.
        if (! std::isfinite (d) || std::abs (d) > 9.0e18)
            return 0;
        return (juce::int64) std::llround (d);
    }
    return 0;
}

// Out-of-range numbers become 0 instead of wrapping. A schemaVersion of 4294967297 would be cut
// down to 1 by a plain cast and pass the schema test; here it reads as 0 and fails it.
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
    // getChildFile resolves ".." parts, so the test has to come after it: "../b.png" under
    // /packs/a becomes /packs/b.png, which is no child of the root. The empty File returned then
    // fails existsAsFile in readAssetFile, and the asset counts as missing.
    const auto file = root.getChildFile (relativePath);
    return file.isAChildOf (root) ? file : juce::File();
}

bool endsWithPng (const juce::String& path) { return path.endsWithIgnoreCase (".png"); }

size_t pixelBytesOf (const juce::Image& image)
{
    if (! image.isValid())
        return 0;
    const juce::Image::BitmapData bd (image, juce::Image::BitmapData::readOnly);
    // Uses the stride rather than width times pixel size, so padding at the end of each row is
    // counted as well.
    return (size_t) bd.lineStride * (size_t) bd.height;
}
} // namespace

//==============================================================================
juce::String getAssetResolutionStatusName (int status)
{
    // Statuses -1 and -2 would read as "missing" here too; logResolution names -1 itself before
    // asking.
    return status == 1 ? "external_pack" : "missing";
}

juce::File getAssetLogFile()
{
    return marivolute::platform::getConfigDirectory().getChildFile ("asset_log.txt");
}

// logResolution and the pack search call this with the repository's mutex held, so nothing reached
// from here, an installed logger included, may call back into the repository: that mutex is not
// recursive.
void writeAssetLogLine (const juce::String& line)
{
    // A logger the program installed itself (a test, a tool) still gets the
    // line; without one JUCE would print it to standard error, so it is not
    // asked.
    if (juce::Logger::getCurrentLogger() != nullptr)
        juce::Logger::writeToLog (line);

    // One writer at a time in this process, so a move to the old file never
    // falls between another thread's size check and its append.
    static std::mutex writerLock;
    const std::lock_guard<std::mutex> lock (writerLock);
    const auto file = getAssetLogFile();
    // The size is tested before the append, so the log may pass the limit by one line and is moved
    // at the next one. An earlier old file is replaced.
    if (marivolute::platform::getFileStamp (file).size > maxAssetLogBytes)
        file.moveFileTo (file.getSiblingFile ("asset_log.old.txt"));
    marivolute::platform::appendToFile (file, juce::Time::getCurrentTime().formatted ("%Y-%m-%d %H:%M:%S") + " ["
                                                  + juce::String (marivolute::platform::getCurrentProcessId()) + "] " + line
                                                  + "\n");
}

//==============================================================================
bool AssetPackManifest::load (const juce::File& file)
{
    // Everything is cleared first, so a load that fails early leaves an invalid, empty manifest
    // and not a mix with the previous one.
    manifestFile = file;
    packName = {};
    assetPackVersion = {};
    schemaVersion = 0;
    valid = false;
    entries.clear();

    // Only a regular file, its size read before it is: a FIFO named like
    // the manifest would block the read for ever.
    const auto read = marivolute::userdocs::readText (file, maxAssetFileBytes);
    const auto& text = read.text;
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
            // An element that is not an object is passed over; it does not make the whole manifest
            // invalid.
            if (item == nullptr)
                continue;
            // Made once: an Identifier made from text takes JUCE's
            // process-wide string-pool lock, here for every entry.
            static const juce::Identifier idName ("id"), relativePathName ("relativePath"), sha256Name ("sha256"),
                sizeBytesName ("sizeBytes"), widthName ("width"), heightName ("height");
            // A value of another type reads as empty text. An entry whose id is the number 7
            // therefore has no id and is dropped below.
            auto textOf = [item] (const juce::Identifier& key) {
                const auto& v = item->getProperty (key);
                return v.isString() ? v.toString() : juce::String();
            };
            AssetPackEntry entry;
            entry.id = textOf (idName);
            entry.relativePath = textOf (relativePathName);
            entry.sha256 = textOf (sha256Name);
            // A missing or non-numeric size, width or height becomes 0, which readAssetFile takes
            // as not declared and does not compare.
            entry.sizeBytes = readJsonInteger (item->getProperty (sizeBytesName));
            entry.width = readJsonInt32 (item->getProperty (widthName));
            entry.height = readJsonInt32 (item->getProperty (heightName));
            if (entry.id.isNotEmpty() && entry.relativePath.isNotEmpty())
                entries.push_back (std::move (entry));
        }
    }

    // The pack version only has to be present here. Whether it is the one this build reads is left
    // to isCompatible, so the search can log a wrong version apart from a broken manifest.
    valid = assets.isArray() && schemaVersion == 1 && packName.isNotEmpty() && assetPackVersion.isNotEmpty()
            && ! entries.empty();
    return valid;
}

bool AssetPackManifest::isCompatible() const
{
    // The version must match exactly as text: 2.0.54 is as incompatible as 1.0.0.
    return valid && schemaVersion == 1 && assetPackVersion == assetPackVersionRequired;
}

// A linear, case-sensitive search; with duplicate ids the first entry wins. The pointer leads into
// entries and is good only until the manifest is loaded again or replaced.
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
    // Keeps the earliest position of a folder reached by several routes, so its rank in the search
    // holds and its manifest is tried once.
    if (! candidates.contains (folder))
        candidates.add (folder);
}

void addAssetPackCandidateVariants (juce::Array<juce::File>& candidates, const juce::File& root)
{
    // An empty File means there is no such place; without this test its children would be listed
    // as candidates.
    if (root == juce::File())
        return;
    const juce::String version (assetPackVersionRequired);
    // The versioned folders come before the bare root, so with packs of several versions side by
    // side the matching one is tried first. For /x the order is /x/MarivoluteAssets-2.0.53,
    // /x/2.0.53, /x.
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
        // Visits the module's folder and up to five above it, nearest first. For /a/b/plugin.so
        // these are /a/b, /a and /, after which the parent equals the folder itself and the loop
        // ends early.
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
        // Most candidates need not exist; they are passed over without a log line.
        if (! candidate.isDirectory())
            continue;
        const auto file = candidate.getChildFile ("manifest.json");
        AssetPackManifest m;
        // Kept apart from the compatibility test so the log line below can tell an unreadable
        // manifest from one of another pack version.
        const bool valid = m.load (file);
        if (valid && m.isCompatible())
            return candidate;
        // A folder with a manifest that cannot be used says why, once: the
        // search runs once per process.
        if (file.exists())
            writeAssetLogLine ("AssetRepository: " + file.getFullPathName() + " -> skipped ("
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

// Called with the mutex held, which makes other threads wait until the first search has finished.
void AssetRepository::searchPackLocked()
{
    packRoot = juce::File();
    manifestLoaded = false;
    packRoot = findAssetPackRoot();
    if (packRoot.isDirectory())
    {
        // The search returns only the folder, so the manifest is parsed again into the member. The
        // file may have changed in between, hence the second compatibility test.
        manifestLoaded = manifest.load (packRoot.getChildFile ("manifest.json"));
        if (! manifestLoaded || ! manifest.isCompatible())
        {
            packRoot = juce::File();
            manifestLoaded = false;
        }
    }
    // Set even when no pack was found, so a missing pack costs one search and not one per request.
    packSearched = true;
}

namespace
{
/** The answer a prefetch gives up on (the plug-in is going away): whoever
    waits for it decodes the file itself. */
constexpr int abandonedStatus = -2;
} // namespace

// Jobs waiting for a worker and the count of workers. The repository and each worker's job hold it
// by shared_ptr, so a worker leaving its last locked section still has a live mutex after the
// destructor has been woken.
struct AssetRepository::PrefetchQueue
{
    using Item = WorkerJob;

    std::mutex lock;
    // Signalled when a worker is counted out; the repository's destructor waits on it for workers
    // to reach 0.
    std::condition_variable idle;
    std::deque<Item> items;
    // Workers started or about to be started. It is raised under the lock before the threads
    // exist, so two callers cannot both fill the same free places.
    int workers = 0;

    // The abandon callbacks run while the queue's lock is held, so they must be short and must not
    // queue new work. The ones made here set a promise or record the job in a latch.
    void abandonAllLocked()
    {
        for (auto& item : items)
            item.abandon();
        items.clear();
    }
};

namespace
{
template <typename Promise>
void giveUp (Promise& promise)
{
    // Completing the promise, instead of just dropping it, wakes the waiters with a value they can
    // recognise; a dropped promise would make their get() throw.
    AssetImageResolution gaveUp;
    gaveUp.status = abandonedStatus;
    promise.set_value (gaveUp);
}
} // namespace

AssetRepository::~AssetRepository()
{
    std::shared_ptr<PrefetchQueue> queue;
    {
        // Only the pointer is taken under this mutex. Decodes under way need the mutex to log and
        // finish, so holding it during the wait below would deadlock.
        const std::lock_guard<std::mutex> lock (mutex);
        queue = prefetchQueue;
    }
    if (queue == nullptr)
        return;

    std::unique_lock<std::mutex> lock (queue->lock);
    queue->abandonAllLocked();
    // Prefetch jobs capture this repository, so it must not go away while one runs. Queued jobs
    // were given up just above, which leaves only the running ones to wait for.
    queue->idle.wait (lock, [&queue] { return queue->workers == 0; });
}

// The first asker registers a future and reads the file; others wait for its outcome. If three
// threads ask for the same present file at once, one reads it first and the other two then read it
// again for their own copy of the bytes. A status of 0 is handed out from memory without touching
// the disk again.
AssetResolution AssetRepository::loadAsset (const juce::String& path)
{
    std::promise<AssetResolution> promise;
    {
        std::unique_lock<std::mutex> lock (mutex);

        if (! packSearched)
            searchPackLocked();

        if (auto it = resolutions.find (path); it != resolutions.end())
        {
            auto future = it->second;
            // Waiting happens without the lock: another thread reads the file.
            lock.unlock();
            auto answer = future.get();
            // The bytes were not kept: a file found before is read again,
            // and checked again (it may have changed on disk since).
            return answer.status == 1 ? readAndLogAssetFile (path) : answer;
        }

        // Registered before the lock is released, so that a second asker finds the future and does
        // not start a first read of its own.
        resolutions.emplace (path, promise.get_future().share());
    }

    auto res = readAndLogAssetFile (path);
    auto outcome = res;
    // The stored outcome drops the bytes, while this caller gets res with them.
    outcome.data.reset();
    promise.set_value (outcome);
    return res;
}

AssetResolution AssetRepository::readAndLogAssetFile (const juce::String& path)
{
    AssetResolution res;
    try
    {
        res = readAssetFile (path);
    }
    catch (...)
    {
        // Any exception becomes a missing asset, so that loadAsset still reaches set_value and its
        // waiters get an answer.
        res = {};
        res.path = path;
        res.detail = "asset_missing";
    }

    // The lock is taken only now, after the slow read; callers must not hold it.
    const std::lock_guard<std::mutex> lock (mutex);
    logResolution (path, res.status, res.detail);
    return res;
}

AssetResolution AssetRepository::readAssetFile (const juce::String& path)
{
    AssetResolution res;
    res.path = path;

    juce::File root;
    const AssetPackEntry* entry = nullptr;
    {
        // The manifest never changes once searched (only resetForTests,
        // which callers do not race with).
        const std::lock_guard<std::mutex> lock (mutex);
        root = packRoot;
        // With no manifest entry the asked path itself is looked up under the root, and the checks
        // that need declared values are skipped.
        if (manifestLoaded && manifest.valid)
            entry = manifest.findEntry (path);
    }

    juce::String rejection;
    if (root.isDirectory())
    {
        const auto relative = entry != nullptr ? entry->relativePath : path;
        const auto file = packFileFor (root, relative);

        if (file.existsAsFile())
        {
            // The size is compared before loading, so a file of the wrong or an excessive length
            // is refused without being read into memory.
            const auto size = file.getSize();
            if (entry != nullptr && entry->sizeBytes > 0 && size != entry->sizeBytes)
                rejection = "size " + juce::String (size) + " bytes, manifest says " + juce::String (entry->sizeBytes);
            else if (size > maxAssetFileBytes)
                rejection = "file too large (" + juce::String (size) + " bytes)";
            else if (file.loadFileAsData (res.data))
            {
                int w = 0, h = 0;
                // The checks run from digest to header to dimensions, and the first failure gives
                // the reason. The manifest's digest is lowered, so upper-case hex digits there do
                // not matter.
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
                // A refused file must not leak its bytes to the caller. Its detail keeps the
                // reason, which sets it apart from a file that is simply absent though both have
                // status 0.
                res.data.reset();
                res.status = 0;
                res.detail = "asset_rejected: " + rejection + " (" + file.getFullPathName() + ")";
            }
        }
    }

    if (res.data.isEmpty() && rejection.isEmpty())
        res.detail = "asset_missing";
    return res;
}

AssetImageResolution AssetRepository::decodeImage (const juce::String& path, const Decoder& decode)
{
    const auto res = loadAsset (path);
    AssetImageResolution answer;
    // The status tells about the read alone. It stays 1 when the bytes do not decode, so callers
    // must test the image and not the status.
    answer.status = res.status;
    answer.path = path;
    answer.detail = res.detail;

    if (! res.data.isEmpty())
    {
        // The pack holds PNG files only; they are decoded by the checked
        // decoder (a software image, whatever the variant asked for).
        ++decodeCount;
        answer.image = decode != nullptr ? decode (res.data.getData(), res.data.getSize())
                                         : marivolute::decodePngImage (res.data.getData(), res.data.getSize(), maxAssetPackImageSide);
        // A decode cut short because its worker was stopped also gives a null image, but that says
        // nothing about the file, so it is not logged as undecodable.
        if (! answer.image.isValid() && ! marivolute::isCurrentWorkerStopped())
        {
            const std::lock_guard<std::mutex> lock (mutex);
            logResolution (path, -1, "image_undecodable: " + res.detail);
        }
    }
    return answer;
}

// Looking up and inserting under one hold of the mutex gives each key a single claimer. Whoever
// gets the promise must complete it, by an answer or by giveUp, since others may already be
// waiting. It is a shared_ptr because the jobs capturing it live in std::function, which needs
// copyable captures.
std::shared_ptr<std::promise<AssetImageResolution>> AssetRepository::claimLocked (std::map<juce::String, ImageFuture>& table,
                                                                                 const juce::String& key)
{
    if (table.find (key) != table.end())
        return nullptr;
    auto promise = std::make_shared<std::promise<AssetImageResolution>>();
    table.emplace (key, promise->get_future().share());
    return promise;
}

std::shared_ptr<std::promise<AssetImageResolution>> AssetRepository::claimDecodeLocked (const juce::String& path)
{
    return claimLocked (images, path);
}

// Always completes the promise: if make throws, the waiters and the caller get an empty answer
// with status 0 and the path, and the exception goes no further.
AssetImageResolution AssetRepository::fulfil (std::promise<AssetImageResolution>& promise, const juce::String& path,
                                              const std::function<AssetImageResolution()>& make)
{
    AssetImageResolution answer;
    try
    {
        answer = make();
    }
    catch (...)
    {
        answer = {};
        answer.path = path;
    }
    promise.set_value (answer);
    return answer;
}

AssetImageResolution AssetRepository::shareOrRun (std::map<juce::String, ImageFuture>& table, const juce::String& key,
                                                  const std::function<AssetImageResolution (std::promise<AssetImageResolution>&)>& run)
{
    for (;;)
    {
        std::shared_ptr<std::promise<AssetImageResolution>> claim;
        ImageFuture future;
        {
            const std::lock_guard<std::mutex> lock (mutex);
            claim = claimLocked (table, key);
            // The future is copied, so waiting on it below does not depend on the table's entry,
            // which another thread may erase.
            if (claim == nullptr)
                future = table.at (key);
        }

        // Runs without the mutex, since decoding takes it again to load and to log.
        if (claim != nullptr)
            return run (*claim);

        // Someone else is making it: wait for that same answer.
        auto answer = future.get();
        if (answer.status != abandonedStatus)
            return answer;

        // A prefetch gave this one up: take it over.
        const std::lock_guard<std::mutex> lock (mutex);
        // Several waiters can wake with the same given-up answer. Say A erases the entry and
        // claims the key anew; when B gets here the entry is A's pending one, which must stay, so
        // B checks again that it is finished and given up. The zero wait comes first because get()
        // on a pending future would block with the mutex held. B then loops and waits for A.
        if (auto it = table.find (key); it != table.end()
            && it->second.wait_for (std::chrono::seconds (0)) == std::future_status::ready
            && it->second.get().status == abandonedStatus)
            table.erase (it);
    }
}

AssetImageResolution AssetRepository::runClaimedDecode (const juce::String& path,
                                                        std::promise<AssetImageResolution>& promise)
{
    // This answer stays in the images table for later askers. No stop test is passed to the
    // decoder here, unlike in decodeUncached, which keeps nothing.
    return fulfil (promise, path, [this, &path] { return decodeImage (path); });
}

AssetImageResolution AssetRepository::getImage (const juce::String& path, bool /*software*/)
{
    // Both variants are the same software image, so they share one decode.
    return shareOrRun (images, path, [this, &path] (auto& promise) { return runClaimedDecode (path, promise); });
}

std::optional<juce::Image> AssetRepository::findDecodedImage (const juce::String& path) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    const auto it = images.find (path);
    // A zero timeout only asks whether the answer is there. An empty optional means not finished;
    // a finished decode that failed returns an optional holding a null image, so callers can tell
    // the two apart.
    if (it == images.end() || it->second.wait_for (std::chrono::seconds (0)) != std::future_status::ready)
        return std::nullopt;
    const auto& answer = it->second.get();
    // A given-up prefetch counts as not decoded, since a later getImage will take it over.
    if (answer.status == abandonedStatus)
        return std::nullopt;
    return answer.image;
}

int AssetRepository::maxDecodeThreads()
{
    // Leave room for the host's own threads; a PNG decode is one core's
    // work. The CPUs counted are those this process may use: a host pinned
    // to two of eight gets one decode at a time, not four.
    return juce::jlimit (1, 4, marivolute::platform::getUsableCpuCount() - 1);
}

void AssetRepository::setWorkerStarter (WorkerStarter starter)
{
    const std::lock_guard<std::mutex> lock (mutex);
    // runOnWorkers copies the starter for each batch, so a change affects batches queued later and
    // not threads already started.
    workerStarter = std::move (starter);
}

void AssetRepository::prefetch (const juce::StringArray& paths)
{
    std::vector<WorkerJob> jobs;
    {
        // The whole list is claimed in one hold, so a getImage that follows waits for these
        // decodes and starts none of its own. A path listed twice gets one job, because the second
        // claim returns null. Queuing happens after the release, as runOnWorkers takes the mutex
        // itself.
        const std::lock_guard<std::mutex> lock (mutex);
        for (const auto& path : paths)
            if (path.isNotEmpty())
                if (auto claim = claimDecodeLocked (path))
                    jobs.push_back ({ [this, path, claim] { runClaimedDecode (path, *claim); },
                                      [claim] { giveUp (*claim); } });
    }
    runOnWorkers (std::move (jobs));
}

void AssetRepository::runOnDecodeWorker (std::function<void()> run, std::function<void()> abandon)
{
    std::vector<WorkerJob> jobs;
    // Neither callback should throw: the worker loop catches nothing, and an exception leaving it
    // would skip the step that counts the worker out.
    jobs.push_back ({ std::move (run), std::move (abandon) });
    runOnWorkers (std::move (jobs));
}

// Each queued job ends in one of two ways, run or given up, and both lower the latch's count. It
// must not be called from a worker because with a single decode thread that worker would wait for
// jobs which only it could take.
void AssetRepository::runSideBySide (std::vector<std::function<void()>> jobs)
{
    struct Latch
    {
        std::mutex lock;
        std::condition_variable done;
        size_t remaining = 0;
        // Jobs the workers dropped, kept for the calling thread to run after the wait.
        std::vector<std::function<void()>> givenUp;
    };
    // Shared with the queued callbacks, because the last worker may still be releasing the latch's
    // lock when the caller has woken and returned.
    auto latch = std::make_shared<Latch>();
    latch->remaining = jobs.size();

    std::vector<WorkerJob> queued;
    for (auto& job : jobs)
    {
        auto shared = std::make_shared<std::function<void()>> (std::move (job));
        queued.push_back ({ [latch, shared]
                            {
                                // An exception is swallowed so that the count below is still
                                // lowered; otherwise the caller would wait for ever.
                                try
                                {
                                    (*shared)();
                                }
                                catch (...)
                                {
                                }
                                const std::lock_guard<std::mutex> lock (latch->lock);
                                --latch->remaining;
                                latch->done.notify_all();
                            },
                            [latch, shared]
                            {
                                // Runs under the queue's lock, so the job is only noted here and
                                // not run. The latch's lock is thus taken inside the queue's, an
                                // order that must not be reversed elsewhere.
                                const std::lock_guard<std::mutex> lock (latch->lock);
                                latch->givenUp.push_back (*shared);
                                --latch->remaining;
                                latch->done.notify_all();
                            } });
    }
    runOnWorkers (std::move (queued));

    std::unique_lock<std::mutex> lock (latch->lock);
    // With an empty list the count starts at 0 and this returns at once.
    latch->done.wait (lock, [&latch] { return latch->remaining == 0; });
    // Moved out under the lock and run after releasing it. An exception from a job run here does
    // reach the caller.
    auto left = std::move (latch->givenUp);
    lock.unlock();
    for (auto& job : left)
        job();
}

void AssetRepository::runOnWorkers (std::vector<WorkerJob> jobs)
{
    if (jobs.empty())
        return;

    std::shared_ptr<PrefetchQueue> queue;
    WorkerStarter starter;
    {
        // The queue and the starter are copied out so the mutex is free again before the queue's
        // lock is taken; the two are not nested.
        const std::lock_guard<std::mutex> lock (mutex);
        if (prefetchQueue == nullptr)
            prefetchQueue = std::make_shared<PrefetchQueue>();
        queue = prefetchQueue;
        starter = workerStarter;
    }
    if (starter == nullptr)
        starter = [] (std::shared_ptr<std::atomic<bool>> cancel, std::function<void()> job) {
            marivolute::ThemePreloadOwner::getInstance().start (std::move (cancel), std::move (job));
        };

    int threads = 0;
    {
        const std::lock_guard<std::mutex> queueLock (queue->lock);
        for (auto& job : jobs)
            queue->items.push_back (std::move (job));
        // New threads only fill the free places. With a limit of 4, three workers and ten queued
        // jobs, one thread is added; with four workers none is, as the running ones keep taking
        // jobs until the queue is empty.
        threads = juce::jmin ((int) queue->items.size(), maxDecodeThreads() - queue->workers);
        // The usable CPU count is asked for each time and may have shrunk, which would make
        // threads negative; the count must not go down for that.
        queue->workers += juce::jmax (0, threads);
    }

    for (int t = 0; t < threads; ++t)
    {
        // An editor closing leaves the queue alone: its images serve the
        // next one. The flag is raised when the last processor goes (the
        // plug-in may unload next): then what is queued is given up, so the
        // join waits only for the decodes under way.
        auto cancel = std::make_shared<std::atomic<bool>> (false);
        // The job holds the queue and the flag by value, as it outlives this call.
        auto job = [queue, cancel] {
            for (;;)
            {
                WorkerJob item;
                {
                    const std::lock_guard<std::mutex> queueLock (queue->lock);
                    // The flag is read between jobs, not during one. The first worker to see it
                    // empties the queue for all of them and then leaves through the branch below.
                    if (cancel->load())
                        queue->abandonAllLocked();
                    // Finding the queue empty and counting the worker out happen in one hold of
                    // the lock. A caller adding jobs therefore sees either a worker that will
                    // still find them or a free place to start a new one.
                    if (queue->items.empty())
                    {
                        --queue->workers;
                        queue->idle.notify_all();
                        return;
                    }
                    item = std::move (queue->items.front());
                    queue->items.pop_front();
                }
                // Run without the queue's lock, so other workers can take jobs meanwhile. The item
                // is destroyed at the end of each pass, releasing its captures before the worker
                // can be counted out.
                item.run();
            }
        };

        try
        {
            starter (cancel, job);
        }
        catch (const std::system_error&)
        {
            // No thread: the askers decode what is left themselves.
            const std::lock_guard<std::mutex> queueLock (queue->lock);
            // The place reserved above is returned. Threads yet to be started in this loop are
            // still counted, so the queue is given up only when no worker is left or expected;
            // otherwise its jobs would have nobody to run or drop them.
            --queue->workers;
            if (queue->workers == 0)
                queue->abandonAllLocked();
            queue->idle.notify_all();
        }
    }
}

//==============================================================================
namespace
{
/** The compact sheet of PNG bytes: straight to the frames' size, a band of
    rows at a time; the whole picture when that cannot give the same pixels,
    made compact afterwards when a grid fits. */
juce::Image compactSheetFromBytes (const void* data, size_t size, const AssetRepository::GridChooser& gridFor, int side)
{
    // Made for whoever asks (a store shared by every editor): it stops only
    // when its worker is told to, the last processor going.
    const auto stillWanted = marivolute::whileWorkerWanted();
    // A null result has two meanings, told apart here: when the worker was stopped it is returned
    // as it is, otherwise the banded way did not work for this sheet and the whole picture is
    // decoded.
    if (auto compact = marivolute::decodeCompactFrameSheet (data, size, gridFor, side, maxAssetPackImageSide, stillWanted);
        compact.isValid() || ! marivolute::isStillWanted (stillWanted))
        return compact;
    auto whole = marivolute::decodePngImage (data, size, maxAssetPackImageSide, stillWanted);
    // Only frames larger than side are shrunk, judged by their longer edge: with side 64, frames
    // of 48 x 100 are made compact and frames of 64 x 64 are returned as the whole picture.
    if (whole.isValid() && gridFor != nullptr)
        if (const auto grid = gridFor (whole.getWidth(), whole.getHeight());
            grid.has_value() && side < juce::jmax (grid->frameWidth, grid->frameHeight))
            if (auto compact = marivolute::makeCompactFrameSheet (whole, *grid, side, stillWanted);
                compact.isValid() || ! marivolute::isStillWanted (stillWanted))
                return compact;
    return whole;
}
} // namespace

AssetImageResolution AssetRepository::decodeUncached (const juce::String& path, const Decoder& decode)
{
    // A decoder passed in is used as it stands; if it should stop with its worker, it must test
    // for that itself.
    if (decode != nullptr)
        return decodeImage (path, decode);
    // Nothing is kept here, so a decode stopped part-way is simply made again.
    return decodeImage (path, [] (const void* data, size_t size)
                        { return marivolute::decodePngImage (data, size, maxAssetPackImageSide, marivolute::whileWorkerWanted()); });
}

AssetImageResolution AssetRepository::decodeCompactSheetUncached (const juce::String& path, const GridChooser& gridFor, int side)
{
    if (side <= 0 || gridFor == nullptr)
        return decodeImage (path);
    // Capturing by reference is enough, because decodeImage calls the decoder before it returns
    // and does not keep it.
    return decodeImage (path, [&] (const void* data, size_t size) { return compactSheetFromBytes (data, size, gridFor, side); });
}

// Called with the mutex held, which guards loggedKeys.
void AssetRepository::logResolution (const juce::String& path, int status, const juce::String& detail)
{
    // Status -1 marks a file that was read but does not decode; it is logged
    // under its own key so it is reported once beside the read itself.
    const auto name = status == -1 ? juce::String ("undecodable") : getAssetResolutionStatusName (status);
    // The key leaves out the detail, so a path logged as missing because its file was absent is
    // not logged again when it is later refused: both use "path|missing".
    const auto key = path + "|" + name;
    if (! loggedKeys.insert (key).second)
        return;
    juce::String line = "AssetRepository: " + path + " -> " + name;
    if (detail.isNotEmpty())
        line << " (" << detail << ")";
    writeAssetLogLine (line);
}

void AssetRepository::resetForTests()
{
    const std::lock_guard<std::mutex> lock (mutex);
    packSearched = false;
    packRoot = juce::File();
    // Replacing the manifest frees the entries that a running readAssetFile may point into, so no
    // load may be under way. The decode count, the worker starter and the queue are kept.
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
    // get() is called only on futures that pass this test, so counting does not wait for a decode
    // while holding the mutex.
    auto ready = [] (const auto& future) {
        return future.valid() && future.wait_for (std::chrono::seconds (0)) == std::future_status::ready;
    };
    for (const auto& [path, res] : resolutions)
        if (ready (res))
            use.fileBytes += res.get().data.getSize();
    // JUCE images can share one block of pixels. The block's address identifies it, so two answers
    // with the same pixels add their bytes and count once.
    std::set<const void*> seen;
    std::vector<const ImageFuture*> all;
    for (const auto& [key, answer] : images)
        all.push_back (&answer);
    for (const auto* future : all)
    {
        const auto& answer = *future;
        if (! ready (answer) || ! answer.get().image.isValid())
            continue;
        const auto& img = answer.get().image;
        const juce::Image::BitmapData bd (img, juce::Image::BitmapData::readOnly);
        if (seen.insert (bd.data).second)
        {
            use.pixelBytes += pixelBytesOf (img);
            ++use.images;
        }
    }
    return use;
}
