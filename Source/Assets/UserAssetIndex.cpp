#include "UserAssetIndex.h"
#include "UserAssetStore.h"
#include "../Util/ThemePreloadOwner.h"
#include "../Util/UntrustedText.h"

#include <system_error>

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

struct UserAssetIndex::State
{
    struct Known
    {
        platform::FileStamp png, sidecar;
        EngineAssetRef record;
    };

    juce::CriticalSection lock;
    juce::String folderPath;
    platform::FileStamp folderStamp;
    std::map<juce::String, Known> known; // by content hash
    std::shared_ptr<const Listing> current = std::make_shared<Listing>();
    bool scanning = false, scannedOnce = false;
    /** Tells the index that the first read ended; cleared under lock when
        the index goes. */
    std::function<void()> wake;

    /** Brings known and current up to date with the folder; from the worker
        (publishing every so often, stopping once stop is raised) or the
        caller. False when told to stop. */
    bool refresh (const std::atomic<bool>* stop);
    void publish (bool complete);
};

UserAssetIndex::UserAssetIndex() : state (std::make_shared<State>())
{
}

UserAssetIndex::~UserAssetIndex()
{
    // The read ends at its next picture on its own and finds nobody to tell.
    if (scanStop != nullptr)
        scanStop->store (true);
    {
        const juce::ScopedLock sl (state->lock);
        state->wake = nullptr;
    }
    cancelPendingUpdate();
}

void UserAssetIndex::startBackgroundScan()
{
    {
        const juce::ScopedLock sl (state->lock);
        if (state->scanning || state->scannedOnce)
            return;
        state->scanning = true;
        state->wake = [this] { triggerAsyncUpdate(); };
    }
    scanStop = std::make_shared<std::atomic<bool>> (false);
    try
    {
        ThemePreloadOwner::getInstance().startInTurn (scanStop, [s = state, stop = scanStop]
        {
            const bool finished = s->refresh (stop.get());
            const juce::ScopedLock sl (s->lock);
            s->scanning = false;
            s->scannedOnce = finished;
            if (finished && s->wake)
                ThemePreloadOwner::getInstance().postUnlessCancelled (stop, s->wake);
        });
    }
    catch (const std::system_error&)
    {
        const juce::ScopedLock sl (state->lock);
        state->scanning = false;
    }
}

std::shared_ptr<const UserAssetIndex::Listing> UserAssetIndex::listing()
{
    bool readBefore = false;
    {
        const juce::ScopedLock sl (state->lock);
        if (state->scanning)
            return state->current;
        readBefore = state->scannedOnce;
    }

    const auto folder = getUserAssetsFolder();
    if (! (readBefore && folder.getFullPathName() == state->folderPath && platform::getFolderStamp (folder) == state->folderStamp))
    {
        state->refresh (nullptr);
        const juce::ScopedLock sl (state->lock);
        state->scannedOnce = true;
    }

    const juce::ScopedLock sl (state->lock);
    return state->current;
}

bool UserAssetIndex::State::refresh (const std::atomic<bool>* stop)
{
    const bool fromWorker = stop != nullptr;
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
    StillWanted stillWanted;
    if (stop != nullptr)
        stillWanted = [stop] { return ! stop->load(); };
    for (auto& e : folderscan::listFiles (folder, {}, stillWanted))
    {
        if (e.name.endsWith (".json"))
            sidecars[e.name.dropLastCharacters (5)] = e.stamp;
        else if (e.name.endsWith (".png"))
            pngs.push_back (std::move (e));
    }

    std::map<juce::String, Known> next;
    int readSinceShown = 0;
    const untrusted::JsonNames names; // each sidecar name made into an Identifier once, not per picture
    for (const auto& png : pngs)
    {
        if (fromWorker && stop->load())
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
    if (fromWorker && stop->load())
        return false;

    known = std::move (next);
    folderStamp = stampBefore;
    publish (true);
    return true;
}

void UserAssetIndex::State::publish (bool complete)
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

void UserAssetIndex::handleAsyncUpdate()
{
    listeners.call ([] (Listener& l) { l.userAssetsIndexed(); });
}
} // namespace marivolute
