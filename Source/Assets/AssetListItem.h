#pragma once

#include "../Engines/EngineAssetRef.h"

#include <juce_core/juce_core.h>

/** One row of the My Assets page: a user asset in one role, with who uses it. */
struct CreateAssetListItem
{
    marivolute::EngineAssetRef asset;
    juce::String roleLabel;
    juce::String detail;
    int useCount = 0;
    bool missing = false;
};
