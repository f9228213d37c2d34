#pragma once

#include "CreateLibraryItems.h"
#include "EngineDraft.h"
#include "UserCoreLibrary.h"

#include "Assets/UserAssetIndex.h"
#include "Engines/CustomEngineManager.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace marivolute::create
{
/** What a Create session keeps an eye on: the engine library (which other
    instances of the process change too) and the index of the user's
    pictures (whose first read may still run). A change its lists do not
    show yet reaches onChange once, on a later message, so a page shows what
    was ready and fills in the rest; a change the session's lists already
    took in (its own, or one listed since) sends nothing.

    It also keeps the lists the pages show, built again only when what they
    are made of moved. A large asset list is built on a worker, and a
    large engine list a slice per timer tick: until one arrives the last
    one built stands, and its arrival is a notice like the others. Message
    thread. */
class CreateLibraryWatch : private UserAssetIndex::Listener,
                           private CustomEngineManager::Listener,
                           private juce::AsyncUpdater,
                           private juce::Timer
{
public:
    CreateLibraryWatch (CustomEngineManager* library, std::function<void()> onChange);
    ~CreateLibraryWatch() override;

    /** The pictures' records for a list the session builds; a later notice
        is only sent when the first full read ends with more than this
        showed. */
    std::shared_ptr<const UserAssetIndex::Listing> picturesForListing();
    /** The Engines page's rows, after one look at the engine folder; never
        null. Shared, never copied: a page keeps the list it was handed.
        A library of more than engineRowsBuiltAtOnce engines that the rows
        shown are far from listing has its rows made a slice per timer
        tick: until the last slice the rows built last stand, and their
        arrival is a notice like the others. A change of the playing engine
        alone only moves the rows' current marks, in place. */
    std::shared_ptr<const std::vector<CreateEngineListItem>> engineRows (const juce::Uuid& customEngineId, int activeEngineIndex);
    /** Moves whenever the rows engineRows hands out change: a holder knows
        when it is out of date without comparing a thousand rows. */
    std::uint64_t getEngineRowsBuild() const noexcept { return engineRowsBuild; }

    /** Rows missing more engines than this are made in slices. */
    static constexpr size_t engineRowsBuiltAtOnce = 256;
    /** The message thread's time for one slice of rows. */
    static constexpr double engineRowsSliceMs = 4.0;
    /** Moves whenever coreRows() hands out a changed list. */
    std::uint64_t getCoreRowsBuild() const noexcept { return coreRowsBuild; }

    /** The asset rows of the drafts' and engines' art and every stored
        picture; the last built while a larger list is made on a worker. */
    /** Shared, never copied: a page keeps the list it was handed until a
        new one is built, so showing a page again costs nothing. */
    std::shared_ptr<const std::vector<CreateAssetListItem>> assetRows (const EngineDraft* activeDraft, const EngineDraft* suspendedDraft);

    /** The user's cores; for a large folder not read yet, the last known
        while a worker reads it. Shared with the library's own list, never
        copied, and never null. */
    std::shared_ptr<const std::vector<UserCoreEntry>> coreRows();

    /** Lists with more art references and pictures than this are built on a worker. */
    static constexpr size_t assetRefsBuiltAtOnce = 2000;

    /** The session just told its listeners of a change, so every list is
        built again: a pending notice (often the echo of that same change)
        is covered by it. */
    void changeAnnounced();

private:
    juce::SharedResourcePointer<UserAssetIndex> pictureIndex;
    CustomEngineManager* library;
    std::function<void()> onChange;
    std::shared_ptr<const UserAssetIndex::Listing> shownPictures;
    bool enginesStale = false, picturesStale = false, assetRowsArrived = false;
    bool coreReadRunning = false, coresArrived = false;
    std::shared_ptr<const std::vector<UserCoreEntry>> coreRowsCache = std::make_shared<const std::vector<UserCoreEntry>>();
    /** The library's list the rows are a copy of (0: none); the rows' own build number. */
    std::uint64_t coreRowsGeneration = 0, coreRowsBuild = 1;

    struct EngineRowsKey
    {
        juce::int64 revision = -1;
        size_t engines = 0;
        juce::Uuid customId;
        int activeIndex = -1;
        bool operator== (const EngineRowsKey& o) const;
    };
    struct AssetRowsKey
    {
        std::shared_ptr<const UserAssetIndex::Listing> pictures;
        juce::int64 revision = -1;
        size_t engines = 0;
        bool hasDraft = false, hasSuspended = false;
        std::vector<EngineAssetRef> draftArt, suspendedArt;
        bool operator== (const AssetRowsKey& o) const;
    };

    EngineRowsKey engineRowsKey;
    /** Written in place only for the current marks, which no worker reads. */
    std::shared_ptr<std::vector<CreateEngineListItem>> engineRowsCache = std::make_shared<std::vector<CreateEngineListItem>>();
    std::uint64_t engineRowsBuild = 1;
    /** The rows being made a slice per message, for the library as it was
        at revision with that many engines; the current marks go on last. */
    struct EngineRowsSlices
    {
        juce::int64 revision = -1;
        size_t engines = 0;
        std::vector<CreateEngineListItem> rows;
    };
    std::unique_ptr<EngineRowsSlices> engineRowsUnderWay;
    juce::Uuid wantedCustomId;
    int wantedActiveIndex = -1;
    bool engineRowsArrived = false;

    bool engineRowsMatchLibrary() const;
    /** Starts (or follows the library in) the rows made a slice per tick. */
    void startEngineRowsSlices();
    void stopEngineRowsSlices();
    void timerCallback() override;
    void markCurrentEngineRows (std::vector<CreateEngineListItem>& rows) const;
    std::unique_ptr<AssetRowsKey> assetRowsKey, assetRowsWanted; // built; under way on a worker
    std::shared_ptr<const std::vector<CreateAssetListItem>> assetRowsCache = std::make_shared<const std::vector<CreateAssetListItem>>();
    /** Gone with the watch: a worker's answer finds nobody to tell. */
    std::shared_ptr<int> alive = std::make_shared<int> (0);
    /** Raised when the watch goes: its workers stop and post nothing. */
    std::shared_ptr<std::atomic<bool>> workStop = std::make_shared<std::atomic<bool>> (false);

    void adoptAssetRows (AssetRowsKey key, std::vector<CreateAssetListItem> rows);
    void renewStoppedWork();

    void userAssetsIndexed() override;
    void engineLibraryChanged() override { markEnginesStale(); }
    void engineSaved (const juce::Uuid&) override { markEnginesStale(); }
    void markEnginesStale();
    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE (CreateLibraryWatch)
};
} // namespace marivolute::create
