#include "UserAssetIndex.h"
#include "UserAssetStore.h"

namespace marivolute
{
namespace
{
/** How many newly read pictures the first full read gathers between showing
    what it has so far. */
constexpr int publishEvery = 500;
} // namespace

bool UserAssetIndex::Listing::isStored (const EngineAssetRef& ref) const
{
    if (ref.source != "user")
        return false;
    if (hashes.count (getAssetContentHash (ref)) > 0)
        return true;
    // Until the first read is whole, a picture not read yet may be on disk.
    return ! complete && getUserAssetFile (ref).existsAsFile();
}

UserAssetIndex::UserAssetIndex()
    : juce::Thread ("User asset index"),
      current (std::make_shared<Listing>())
{
}

UserAssetIndex::~UserAssetIndex()
{
    // The read looks for this between pictures: the wait is one file's read.
    signalThreadShouldExit();
    waitForThreadToExit (-1);
    cancelPendingUpdate();
}

void UserAssetIndex::startBackgroundScan()
{
    {
        const juce::ScopedLock sl (lock);
        if (scanning || scannedOnce)
            return;
        scanning = true;
    }
    if (! startThread())
    {
        const juce::ScopedLock sl (lock);
        scanning = false;
    }
}

std::shared_ptr<const UserAssetIndex::Listing> UserAssetIndex::listing()
{
    bool readBefore = false;
    {
        const juce::ScopedLock sl (lock);
        if (scanning)
            return current;
        readBefore = scannedOnce;
    }

    const auto folder = getUserAssetsFolder();
    if (! (readBefore && folder.getFullPathName() == folderPath && platform::getFolderStamp (folder) == folderStamp))
    {
        refresh (false);
        const juce::ScopedLock sl (lock);
        scannedOnce = true;
    }

    const juce::ScopedLock sl (lock);
    return current;
}

bool UserAssetIndex::refresh (bool fromWorker)
{
    const auto folder = getUserAssetsFolder();
    if (folder.getFullPathName() != folderPath)
    {
        known.clear();
        folderPath = folder.getFullPathName();
    }

    // Taken before the listing: a change made while it runs shows next time.
    // One pass over the folder gives both the pictures and their sidecars.
    const auto stampBefore = platform::getFolderStamp (folder);
    std::map<juce::String, platform::FileStamp> sidecars;
    std::vector<folderscan::Entry> pngs;
    for (auto& e : folderscan::listFiles (folder, {}))
    {
        if (e.name.endsWith (".json"))
            sidecars[e.name.dropLastCharacters (5)] = e.stamp;
        else if (e.name.endsWith (".png"))
            pngs.push_back (std::move (e));
    }

    std::map<juce::String, Known> next;
    int readSinceShown = 0;
    for (const auto& png : pngs)
    {
        if (fromWorker && threadShouldExit())
            return false;

        const auto hash = png.name.dropLastCharacters (4);
        const auto sidecar = sidecars.find (hash);
        const auto sidecarStamp = sidecar != sidecars.end() ? sidecar->second : platform::FileStamp {};

        if (const auto was = known.find (hash); was != known.end() && was->second.png == png.stamp && was->second.sidecar == sidecarStamp)
        {
            next.emplace (hash, std::move (was->second));
            continue;
        }

        next.emplace (hash, Known { png.stamp, sidecarStamp, readUserAssetRecord (folder.getChildFile (png.name)) });
        if (fromWorker && ++readSinceShown >= publishEvery)
        {
            readSinceShown = 0;
            known.swap (next);
            publish (false);
            known.swap (next);
        }
    }

    known = std::move (next);
    folderStamp = stampBefore;
    publish (true);
    return true;
}

void UserAssetIndex::publish (bool complete)
{
    auto list = std::make_shared<Listing>();
    list->records.reserve (known.size());
    list->hashes.reserve (known.size());
    for (const auto& [hash, entry] : known)
    {
        list->records.push_back (entry.record);
        list->hashes.emplace (hash, entry.png.modifiedNs / 1000000);
    }
    list->complete = complete;

    const juce::ScopedLock sl (lock);
    current = std::move (list);
}

void UserAssetIndex::run()
{
    const bool finished = refresh (true);
    {
        const juce::ScopedLock sl (lock);
        scanning = false;
        scannedOnce = finished;
    }
    if (finished)
        triggerAsyncUpdate();
}

void UserAssetIndex::handleAsyncUpdate()
{
    listeners.call ([] (Listener& l) { l.userAssetsIndexed(); });
}
} // namespace marivolute
