#pragma once

#include <juce_core/juce_core.h>
#include <cstdint>

namespace marivolute::create
{
/** What the library pages show: the page, its filters, its selections and
    the page each grid is on. */
struct WorkspaceLibraryView
{
    int page = 0;
    int engineFilter = 0;
    int assetOwnerFilter = 0;
    juce::Uuid selectedEngineId = juce::Uuid::null();
    int enginePage = 0;
    bool profileOpen = false;
    int assetCategory = -1;
    int assetPage = 0;
    juce::String selectedAssetKey;
    int coreFamily = -1;
    int corePage = 0;
    uint8_t factoryCoreId = 17;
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

/** The workspace's whole view state, as one value. */
struct WorkspaceView : WorkspaceLibraryView, WorkspaceSetupView
{
};

/** One entry of the workspace's view history: a library view to return to,
    or (isDraftReturn) the suspended engine draft at a setup step. */
struct WorkspaceViewState : WorkspaceView
{
    bool isDraftReturn = false;
};
} // namespace marivolute::create
