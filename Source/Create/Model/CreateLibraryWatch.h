#pragma once

#include "Assets/UserAssetIndex.h"
#include "Engines/CustomEngineManager.h"

#include <functional>

namespace marivolute::create
{
/** What a Create session keeps an eye on: the engine library (which other
    instances of the process change too) and the index of the user's
    pictures (whose first read may still run). A change its lists do not
    show yet reaches onChange once, on a later message, so a page shows what
    was ready and fills in the rest; a change the session's lists already
    took in (its own, or one listed since) sends nothing. Message thread. */
class CreateLibraryWatch : private UserAssetIndex::Listener,
                           private CustomEngineManager::Listener,
                           private juce::AsyncUpdater
{
public:
    CreateLibraryWatch (CustomEngineManager* library, std::function<void()> onChange);
    ~CreateLibraryWatch() override;

    /** The pictures' records for a list the session builds; a later notice
        is only sent when the first full read ends with more than this
        showed. */
    std::shared_ptr<const UserAssetIndex::Listing> picturesForListing();
    /** The session listed the engines: what changed so far is shown. */
    void enginesListed() { enginesStale = false; }

    /** The session just told its listeners of a change, so every list is
        built again: a pending notice (often the echo of that same change)
        is covered by it. */
    void changeAnnounced();

private:
    juce::SharedResourcePointer<UserAssetIndex> pictureIndex;
    CustomEngineManager* library;
    std::function<void()> onChange;
    std::shared_ptr<const UserAssetIndex::Listing> shownPictures;
    bool enginesStale = false, picturesStale = false;

    void userAssetsIndexed() override;
    void engineLibraryChanged() override { markEnginesStale(); }
    void engineSaved (const juce::Uuid&) override { markEnginesStale(); }
    void markEnginesStale();
    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE (CreateLibraryWatch)
};
} // namespace marivolute::create
