#pragma once

#include <juce_core/juce_core.h>
#include <cstdint>

namespace marivolute::create
{
/** The library pages, in the order of the page bar. */
inline constexpr int enginesPage = 0, assetsPage = 1, coresPage = 2;

/** The factory core id that stands for none (the ids run 0 to 16). */
inline constexpr uint8_t noFactoryCore = 17;

struct WorkspaceViewState;

/** What the library pages show: the page, its filters, its selections and
    the page each grid is on. */
struct WorkspaceLibraryView
{
    int page = 0;
    int engineFilter = 0;
    /** The order of the Engines page's user engines: 0 as added to the
        library (newest last), 1 by name in natural order. */
    int engineSort = 0;
    /** The order of an asset group's pictures of the user's: 0 by name in
        natural order, 1 newest stored first. */
    int assetSort = 0;
    /** The order of Your Cores: 0 by name in natural order, 1 newest saved first. */
    int coreSort = 0;
    int assetOwnerFilter = 0;
    juce::Uuid selectedEngineId = juce::Uuid::null();
    int enginePage = 0;
    bool profileOpen = false;
    int assetCategory = -1;
    int assetPage = 0;
    juce::String selectedAssetKey;
    int coreFamily = -1;
    int corePage = 0;
    uint8_t factoryCoreId = noFactoryCore;
    int stageIndex = 0;
    juce::Uuid selectedUserCoreId = juce::Uuid::null();
};

/** Where the setup of the open draft stands: its step and sub-step, and
    which core slots have their core chosen. */
struct WorkspaceSetupView
{
    int setupStep = 0;
    int setupSubStep = 0;
    bool slotCoreChosen[2] { false, false };
    juce::Uuid slotUserCoreIds[2] { juce::Uuid::null(), juce::Uuid::null() };
};

/** The workspace's whole view state, as one value, and the moves the pages
    make on it: each names what it resets, so no page writes a reset out. */
struct WorkspaceView : WorkspaceLibraryView, WorkspaceSetupView
{
    /** A library page at its first level; the profile closes. */
    void showLibraryPage (int libraryPage)
    {
        page = libraryPage;
        profileOpen = false;
    }

    /** An asset group opened at its first page, with key selected (empty
        for none). */
    void openAssetCategory (int group, const juce::String& key)
    {
        assetCategory = group;
        assetPage = 0;
        selectedAssetKey = key;
    }

    /** Back to the asset groups: no group open, nothing selected. */
    void clearAssetSelection() { openAssetCategory (-1, {}); }

    /** A core family opened at its first page, with a factory core
        (noFactoryCore for none) or a user core (null for none) shown from
        its first stage. */
    void openCore (int family, uint8_t factoryCore, const juce::Uuid& userCore)
    {
        coreFamily = family;
        corePage = 0;
        factoryCoreId = factoryCore;
        selectedUserCoreId = userCore;
        stageIndex = 0;
    }

    /** A core of the open family shown from its first stage: a factory core
        (noFactoryCore for none) or a user core (null for none); the family
        stays open at its page. */
    void showCore (uint8_t factoryCore, const juce::Uuid& userCore)
    {
        factoryCoreId = factoryCore;
        selectedUserCoreId = userCore;
        stageIndex = 0;
    }

    /** The open core closes; its family stays open at its page. */
    void clearCoreSelection() { showCore (noFactoryCore, juce::Uuid::null()); }

    /** Back to the core families: nothing open. */
    void closeCoreFamily() { openCore (-1, noFactoryCore, juce::Uuid::null()); }

    /** The history entry that resumes a suspended draft at step and subStep,
        with the slot choices of slots. */
    static WorkspaceViewState draftReturn (int step, int subStep, const WorkspaceSetupView& slots);
};

/** One entry of the workspace's view history: a library view to return to,
    or (isDraftReturn) the suspended engine draft at a setup step. */
struct WorkspaceViewState : WorkspaceView
{
    bool isDraftReturn = false;
};

inline WorkspaceViewState WorkspaceView::draftReturn (int step, int subStep, const WorkspaceSetupView& slots)
{
    WorkspaceViewState entry;
    static_cast<WorkspaceSetupView&> (entry) = slots;
    entry.setupStep = step;
    entry.setupSubStep = subStep;
    entry.isDraftReturn = true;
    return entry;
}
} // namespace marivolute::create
