#pragma once

#include "../Engines/EngineAssetRef.h"
#include "../Util/FolderScan.h"

#include <juce_events/juce_events.h>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace marivolute
{
/** The user asset store's records, read once and then kept in step with the
    folder: a look at the folder's stamp tells whether anything was added,
    removed or rewritten since (by this process or another), and only the
    pictures whose files changed are read again.

    One index per process, held through juce::SharedResourcePointer. The
    first full read runs on a worker thread once startBackgroundScan() was
    called (the processor does at load): until it ends, listing() gives what
    it read so far and says it is incomplete, and listeners hear on the
    message thread when it is done. Without a started scan, listing() reads
    the folder itself. listing() is for the message thread. */
class UserAssetIndex : private juce::Thread,
                       private juce::AsyncUpdater
{
public:
    struct Listing
    {
        /** One record per stored PNG, in file-name order. */
        std::vector<EngineAssetRef> records;
        /** The content hashes of those records, each with the modification
            time of its PNG in ms since 1970: when it was stored. */
        std::unordered_map<juce::String, juce::int64> hashes;
        bool complete = false;

        bool isStored (const EngineAssetRef& ref) const;
    };

    struct Listener
    {
        virtual ~Listener() = default;
        /** The first full read ended (message thread). */
        virtual void userAssetsIndexed() = 0;
    };

    UserAssetIndex();
    ~UserAssetIndex() override;

    /** Starts the first full read on the worker thread, unless one ran or
        runs already. */
    void startBackgroundScan();

    /** The current records; never null. Re-reads changed pictures first
        when the folder moved since the last look (and no first read is
        running). */
    std::shared_ptr<const Listing> listing();

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

private:
    struct Known
    {
        platform::FileStamp png, sidecar;
        EngineAssetRef record;
    };

    juce::CriticalSection lock;
    juce::String folderPath;
    platform::FileStamp folderStamp;
    std::map<juce::String, Known> known; // by content hash
    std::shared_ptr<const Listing> current;
    bool scanning = false, scannedOnce = false;
    juce::ListenerList<Listener> listeners;

    /** Brings known and current up to date with the folder; from the worker
        (publishing every so often) or the caller. False when told to stop. */
    bool refresh (bool fromWorker);
    void publish (bool complete);

    void run() override;
    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE (UserAssetIndex)
};
} // namespace marivolute
