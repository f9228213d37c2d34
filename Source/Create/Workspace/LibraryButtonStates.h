#pragma once

#include <juce_core/juce_core.h>

/** Captions, tooltips, visibility and enablement of the library action
    buttons for a page, its selections and the mode. Pure: the panel
    describes where it is and applies the answer to its buttons. */
namespace marivolute::create
{
struct LibraryButtonContext
{
    bool home = true;
    int page = 0; // 0 Engines, 1 Assets, 2 Cores
    bool profileOpen = false;
    // Assets page
    int assetCategory = -1;
    bool returnEntry = false; // a draft-return or profile-return entry in the history
    bool assetSelected = false; // a user asset is selected
    bool assetMissing = false;
    bool assetLinked = false;
    bool assetKeyEmpty = true;
    // Cores page
    int coreFamily = -1;
    bool userCoreSelected = false;
    bool factoryCoreShown = false;
    bool pickingCoreForSlot = false;
    // Engines page
    bool engineSelected = false;
    bool userEngineSelected = false;
    bool oneCoreEngine = false;
};

struct ButtonFace
{
    /** Empty: the button keeps the caption it has. */
    juce::String caption;
    juce::String tooltip;
    bool visible = false;
    bool enabled = true;
};

struct LibraryButtonStates
{
    ButtonFace newEngine, load, edit, duplicate, exportEngine, remove, importAsset, moreActions;
};

LibraryButtonStates computeLibraryButtonStates (const LibraryButtonContext& c);
} // namespace marivolute::create
