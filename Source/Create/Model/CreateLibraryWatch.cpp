#include "CreateLibraryWatch.h"

#include "Assets/UserAssetStore.h"
#include "Util/FolderScan.h"
#include "Util/ThemePreloadOwner.h"

#include <atomic>
#include <system_error>
#include <tuple>

namespace marivolute::create
{
namespace
{
bool sameArt (const std::vector<EngineAssetRef>& a, const std::vector<EngineAssetRef>& b)
{
    auto fields = [] (const EngineAssetRef& r) {
        return std::tie (r.role, r.source, r.index, r.name, r.id, r.kind, r.layout, r.path, r.width, r.height,
                         r.frames, r.frame_width, r.frame_height, r.columns, r.rows, r.padding, r.margin);
    };
    return std::equal (a.begin(), a.end(), b.begin(), b.end(),
                       [&] (const EngineAssetRef& x, const EngineAssetRef& y) { return fields (x) == fields (y); });
}

/** One owner of art references, by the label its rows show. */
struct ArtOwner
{
    juce::String label;
    std::vector<EngineAssetRef> art;
};

/** The asset rows: the owners' references (each counts a use), then the
    engines' when given (their rows list the engines' own art, and factory
    art beside it, which no asset row lists), then every stored picture no
    row lists yet. Any thread. */
std::vector<CreateAssetListItem> buildAssetRows (const std::vector<ArtOwner>& owners, const std::vector<CreateEngineListItem>* engines,
                                                 const UserAssetIndex::Listing& stored)
{
    AssetListBuilder rows ([&stored] (const EngineAssetRef& ref) { return stored.isStored (ref); });
    for (const auto& owner : owners)
        for (const auto& ref : owner.art)
            rows.add (ref, owner.label);
    if (engines != nullptr)
        for (const auto& engine : *engines)
            for (const auto& ref : engine.assets)
                rows.add (ref, engine.name);
    for (const auto& record : stored.records)
        if (record.id.isEmpty() || ! rows.listsId (record.id))
            rows.add (record, {});
    auto sorted = rows.takeSortedRows();
    for (auto& row : sorted)
        if (const auto found = stored.hashes.find (getAssetContentHash (row.asset)); found != stored.hashes.end() && row.asset.source == "user")
            row.storedMs = found->second;
    return sorted;
}
} // namespace

bool CreateLibraryWatch::EngineRowsKey::operator== (const EngineRowsKey& o) const
{
    return revision == o.revision && engines == o.engines && customId == o.customId && activeIndex == o.activeIndex;
}

bool CreateLibraryWatch::AssetRowsKey::operator== (const AssetRowsKey& o) const
{
    return pictures == o.pictures && revision == o.revision && engines == o.engines && hasDraft == o.hasDraft
        && hasSuspended == o.hasSuspended && sameArt (draftArt, o.draftArt) && sameArt (suspendedArt, o.suspendedArt);
}
CreateLibraryWatch::CreateLibraryWatch (CustomEngineManager* l, std::function<void()> change)
    : library (l), onChange (std::move (change))
{
    pictureIndex->addListener (this);
    if (library != nullptr)
        library->addListener (this);
}

CreateLibraryWatch::~CreateLibraryWatch()
{
    // The reads under way stop at their next file; nobody waits for them.
    ThemePreloadOwner::cancel (workStop);
    cancelPendingUpdate();
    stopTimer();
    pictureIndex->removeListener (this);
    if (library != nullptr)
        library->removeListener (this);
}

std::shared_ptr<const UserAssetIndex::Listing> CreateLibraryWatch::picturesForListing()
{
    shownPictures = pictureIndex->listing();
    picturesStale = false;
    return shownPictures;
}

std::shared_ptr<const std::vector<CreateEngineListItem>> CreateLibraryWatch::engineRows (const juce::Uuid& customId, int activeIndex)
{
    enginesStale = false;
    wantedCustomId = customId;
    wantedActiveIndex = activeIndex;
    if (library == nullptr)
    {
        stopEngineRowsSlices();
        if (! engineRowsCache->empty())
        {
            engineRowsCache = std::make_shared<std::vector<CreateEngineListItem>>();
            ++engineRowsBuild;
        }
        return engineRowsCache;
    }

    // One look at the folder: what another process changed comes in first.
    library->refreshFromDisk();
    const EngineRowsKey key { library->getLibraryRevision(), library->engines.size(), customId, activeIndex };
    if (key == engineRowsKey)
        return engineRowsCache;

    if (key.engines > engineRowsBuiltAtOnce)
    {
        if (engineRowsMatchLibrary())
        {
            // Only the playing engine moved.
            stopEngineRowsSlices();
            markCurrentEngineRows (*engineRowsCache);
            engineRowsKey = key;
            ++engineRowsBuild;
            return engineRowsCache;
        }
        // Slices only while most of the library is not listed yet (Create
        // just opened, or the first read just arrived). An edit of a listed
        // library is made at once, so what the edit leads to (a new
        // engine's profile, its current mark) finds its row.
        if (engineRowsCache->size() + engineRowsBuiltAtOnce < key.engines)
        {
            startEngineRowsSlices();
            return engineRowsCache;
        }
    }

    stopEngineRowsSlices();
    auto rows = std::make_shared<std::vector<CreateEngineListItem>>();
    rows->reserve (library->engines.size());
    for (const auto& engine : library->engines)
        rows->push_back (makeEngineListItem (engine, false));
    markCurrentEngineRows (*rows);
    engineRowsCache = std::move (rows);
    engineRowsKey = key;
    ++engineRowsBuild;
    return engineRowsCache;
}

bool CreateLibraryWatch::engineRowsMatchLibrary() const
{
    return library != nullptr && engineRowsKey.revision == library->getLibraryRevision()
        && engineRowsKey.engines == library->engines.size();
}

void CreateLibraryWatch::markCurrentEngineRows (std::vector<CreateEngineListItem>& rows) const
{
    for (auto& row : rows)
        row.isCurrent = row.isFactory ? wantedCustomId.isNull() && wantedActiveIndex == row.factoryIndex
                                      : wantedCustomId == row.id;
}

void CreateLibraryWatch::startEngineRowsSlices()
{
    const auto revision = library->getLibraryRevision();
    const auto engines = library->engines.size();
    if (engineRowsUnderWay == nullptr)
        engineRowsUnderWay = std::make_unique<EngineRowsSlices>();
    auto& underWay = *engineRowsUnderWay;
    if (underWay.revision != revision || underWay.engines != engines)
    {
        // What was made so far may be out of date: the rows start again.
        underWay.revision = revision;
        underWay.engines = engines;
        underWay.rows.clear();
        underWay.rows.reserve (engines);
    }
    // A timer, not a posted message: the host's loop runs between slices,
    // where a chain of posted messages would all run in one go.
    if (! isTimerRunning())
        startTimer (1);
}

void CreateLibraryWatch::stopEngineRowsSlices()
{
    stopTimer();
    engineRowsUnderWay.reset();
}

void CreateLibraryWatch::timerCallback()
{
    if (engineRowsUnderWay == nullptr || library == nullptr)
        return stopEngineRowsSlices();
    startEngineRowsSlices(); // follows a library that changed since the last slice
    auto& underWay = *engineRowsUnderWay;

    const auto& engines = library->engines;
    const double until = juce::Time::getMillisecondCounterHiRes() + engineRowsSliceMs;
    while (underWay.rows.size() < engines.size() && juce::Time::getMillisecondCounterHiRes() < until)
        underWay.rows.push_back (makeEngineListItem (engines[underWay.rows.size()], false));
    if (underWay.rows.size() < engines.size())
        return;

    auto rows = std::make_shared<std::vector<CreateEngineListItem>> (std::move (underWay.rows));
    markCurrentEngineRows (*rows);
    engineRowsKey = { underWay.revision, underWay.engines, wantedCustomId, wantedActiveIndex };
    engineRowsCache = std::move (rows);
    stopEngineRowsSlices();
    ++engineRowsBuild;
    engineRowsArrived = true;
    triggerAsyncUpdate();
}

std::shared_ptr<const std::vector<CreateAssetListItem>> CreateLibraryWatch::assetRows (const EngineDraft* active, const EngineDraft* suspended)
{
    AssetRowsKey key;
    key.pictures = picturesForListing();
    key.revision = library != nullptr ? library->getLibraryRevision() : 0;
    key.engines = library != nullptr ? library->engines.size() : 0;
    key.hasDraft = active != nullptr;
    key.hasSuspended = suspended != nullptr;
    if (active != nullptr)
        key.draftArt = active->assets;
    if (suspended != nullptr)
        key.suspendedArt = suspended->assets;

    if (assetRowsKey != nullptr && *assetRowsKey == key)
        return assetRowsCache;
    renewStoppedWork();
    if (assetRowsWanted != nullptr)
        return assetRowsCache; // its answer asks again when it is out of date

    std::vector<ArtOwner> owners;
    size_t refs = key.pictures->records.size();
    if (active != nullptr)
        owners.push_back ({ "current draft", active->assets });
    if (suspended != nullptr)
        owners.push_back ({ "suspended draft", suspended->assets });
    for (const auto& owner : owners)
        refs += owner.art.size();
    if (library != nullptr)
        for (const auto& engine : library->engines)
            refs += engine.visual.assets.size();

    if (refs <= assetRefsBuiltAtOnce)
    {
        if (library != nullptr)
            for (const auto& engine : library->engines)
                if (! engine.visual.assets.empty())
                    owners.push_back ({ engine.name, engine.visual.assets });
        assetRowsCache = std::make_shared<const std::vector<CreateAssetListItem>> (buildAssetRows (owners, nullptr, *key.pictures));
        assetRowsKey = std::make_unique<AssetRowsKey> (std::move (key));
        return assetRowsCache;
    }

    // The worker reads the engines' art from their rows, shared as they
    // are: nothing of a thousand engines is copied here. Rows not made yet
    // are made first; their arrival asks for these rows again.
    std::shared_ptr<const std::vector<CreateEngineListItem>> engines;
    if (library != nullptr)
    {
        if (! engineRowsMatchLibrary())
            engineRows (wantedCustomId, wantedActiveIndex);
        if (! engineRowsMatchLibrary())
            return assetRowsCache;
        engines = engineRowsCache;
    }

    assetRowsWanted = std::make_unique<AssetRowsKey> (key);
    auto job = [owners = std::move (owners), engines, stored = key.pictures, key, weak = std::weak_ptr<int> (alive), stop = workStop, this]() mutable
    {
        auto rows = buildAssetRows (owners, engines.get(), *stored);
        ThemePreloadOwner::getInstance().postUnlessCancelled (stop, [&]
        {
            juce::MessageManager::callAsync ([weak, this, key = std::move (key), rows = std::move (rows)]() mutable {
                if (weak.lock() != nullptr)
                    adoptAssetRows (std::move (key), std::move (rows));
            });
        });
    };
    try
    {
        // The build ends on its own; its answer is dropped when the watch
        // is gone. It waits for no other job, so it takes a turn.
        ThemePreloadOwner::getInstance().startInTurn (workStop, std::move (job));
    }
    catch (const std::system_error&)
    {
        assetRowsWanted.reset();
    }
    return assetRowsCache;
}

std::shared_ptr<const std::vector<UserCoreEntry>> CreateLibraryWatch::coreRows()
{
    const auto known = coreRowsGeneration;
    if (UserCoreLibrary::loadAllIfCurrent (coreRowsCache, &coreRowsGeneration))
    {
        if (coreRowsGeneration != known)
            ++coreRowsBuild;
        return coreRowsCache;
    }
    renewStoppedWork();
    if (coreReadRunning)
        return coreRowsCache;

    // Counted from the names alone (no stat per file): this runs on the
    // message thread as Create opens.
    if ((int) folderscan::countFiles (UserCoreLibrary::getFolder(), ".json") <= CustomEngineManager::documentsReadAtOnce)
    {
        coreRowsCache = std::make_shared<const std::vector<UserCoreEntry>> (UserCoreLibrary::loadAll());
        coreRowsGeneration = 0;
        ++coreRowsBuild;
        return coreRowsCache;
    }

    coreReadRunning = true;
    try
    {
        // A read that waits for no other job: it takes a turn, so it does not
        // run beside Create's opening and first paint on a host held to few
        // CPUs (the opening holds new turns back until then).
        ThemePreloadOwner::getInstance().startInTurn (workStop, [weak = std::weak_ptr<int> (alive), stop = workStop, this]
        {
            UserCoreLibrary::loadAll (stop.get()); // fills the library's cache
            ThemePreloadOwner::getInstance().postUnlessCancelled (stop, [&]
            {
                juce::MessageManager::callAsync ([weak, this] {
                    if (weak.lock() == nullptr)
                        return;
                    coreReadRunning = false;
                    coresArrived = true;
                    triggerAsyncUpdate();
                });
            });
        });
    }
    catch (const std::system_error&)
    {
        coreReadRunning = false;
    }
    return coreRowsCache;
}

void CreateLibraryWatch::renewStoppedWork()
{
    // Only the last processor's going stops the workers of a live watch:
    // one made again reads again.
    if (! workStop->load())
        return;
    workStop = std::make_shared<std::atomic<bool>> (false);
    assetRowsWanted.reset();
    coreReadRunning = false;
}

void CreateLibraryWatch::adoptAssetRows (AssetRowsKey key, std::vector<CreateAssetListItem> rows)
{
    assetRowsWanted.reset();
    assetRowsCache = std::make_shared<const std::vector<CreateAssetListItem>> (std::move (rows));
    assetRowsKey = std::make_unique<AssetRowsKey> (std::move (key));
    assetRowsArrived = true;
    triggerAsyncUpdate();
}

void CreateLibraryWatch::changeAnnounced()
{
    enginesStale = picturesStale = assetRowsArrived = coresArrived = engineRowsArrived = false;
    cancelPendingUpdate();
}

void CreateLibraryWatch::markEnginesStale()
{
    enginesStale = true;
    triggerAsyncUpdate();
}

void CreateLibraryWatch::userAssetsIndexed()
{
    // Only a list built from a partial read can miss something.
    if (shownPictures == nullptr || shownPictures->complete)
        return;
    if (pictureIndex->listing()->hashes == shownPictures->hashes)
        return;
    picturesStale = true;
    triggerAsyncUpdate();
}

void CreateLibraryWatch::handleAsyncUpdate()
{
    if ((enginesStale || picturesStale || assetRowsArrived || coresArrived || engineRowsArrived) && onChange)
        onChange();
}
} // namespace marivolute::create
