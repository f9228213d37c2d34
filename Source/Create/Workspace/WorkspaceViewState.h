#pragma once

#include <juce_core/juce_core.h>
#include <cstdint>

namespace marivolute::create
{
/** One entry of the workspace's view history: a library view to return to,
    or (isDraftReturn) the suspended engine draft at a setup step. The fields
    mirror the panel's members of the same names. */
struct WorkspaceViewState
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
    bool isDraftReturn = false;
    int setupStep = 0;
    int setupSubStep = 0;
    bool slotCoreChosen[2] { false, false };
    juce::Uuid slotUserCoreIds[2] { juce::Uuid::null(), juce::Uuid::null() };
};
} // namespace marivolute::create
