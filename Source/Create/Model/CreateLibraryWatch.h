#pragma once

#include "Assets/UserAssetIndex.h"
#include "Engines/CustomEngineManager.h"

#include <functional>

namespace marivolute::create
{
/** What a Create session keeps an eye on: the engine library (which other
    instances of the process change too) and the index of the user's
    pictures (whose first read may still run). Any change reaches onChange
    once, on a later message, so a page shows what was ready and fills in
    the rest. Message thread. */
class CreateLibraryWatch : private UserAssetIndex::Listener,
                           private CustomEngineManager::Listener,
                           private juce::AsyncUpdater
{
public:
    CreateLibraryWatch (CustomEngineManager* library, std::function<void()> onChange);
    ~CreateLibraryWatch() override;

    UserAssetIndex& pictures() { return *pictureIndex; }

private:
    juce::SharedResourcePointer<UserAssetIndex> pictureIndex;
    CustomEngineManager* library;
    std::function<void()> onChange;

    void userAssetsIndexed() override { triggerAsyncUpdate(); }
    void engineLibraryChanged() override { triggerAsyncUpdate(); }
    void engineSaved (const juce::Uuid&) override { triggerAsyncUpdate(); }
    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE (CreateLibraryWatch)
};
} // namespace marivolute::create
