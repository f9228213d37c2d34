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
    /** When the user's picture was stored, in ms since 1970: its file's
        modification time, as a stored picture is never written again; 0
        where not known (a factory picture, a missing file). */
    juce::int64 storedMs = 0;
};
