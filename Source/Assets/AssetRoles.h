#pragma once

#include "../Engines/EngineAssetRef.h"
#include <juce_core/juce_core.h>

namespace marivolute
{
/** The size rule a role imposes on an imported image; 0 means no rule. */
struct AssetRoleRequirement
{
    juce::String label;
    int width = 0;
    int height = 0;
    int frames = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    int padding = 0;
    bool squareRequired = false;
    bool matchesCanvas = false;
};

/** "Rate pair", "Rate NQ", ...; "Asset" for an empty role; an unknown role
    gives its own text. */
juce::String getAssetRoleDisplayName (const juce::String& role);

AssetRoleRequirement getAssetRoleRequirement (const juce::String& role);
AssetRoleRequirement getAssetRoleRequirement (const EngineAssetRef& ref);

/** Width-to-height ratio at which a role's art is displayed. */
float getRoleAspectRatio (const juce::String& role);
} // namespace marivolute
