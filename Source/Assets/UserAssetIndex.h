#pragma once

#include "../Engines/EngineAssetRef.h"
#include "../Util/FolderScan.h"

#include <juce_events/juce_events.h>
#include <atomic>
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
    message thread when it is done. Going away never waits for that read:
    it is told to stop and ends at its next picture on its own. Without a
    started scan, listing() reads the folder itself. listing() is for the
    message thread. */
class UserAssetIndex : private juce::AsyncUpdater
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
    /** What the index knows, shared with the worker of its first read so
        that the read can outlive the index. */
    struct State;
    std::shared_ptr<State> state;
    std::shared_ptr<std::atomic<bool>> scanStop;
    juce::ListenerList<Listener> listeners;

    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE (UserAssetIndex)
};
} // namespace marivolute
