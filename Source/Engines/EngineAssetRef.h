#pragma once

#include <juce_core/juce_core.h>
#include <vector>

namespace marivolute
{
/** One piece of faceplate art: which place it fills (its role), where its
    pixels come from (factory art chosen by index, or a PNG of the user
    asset store) and how the pixels are laid out. Field names double as the
    JSON keys of the "assets" object. */
struct EngineAssetRef
{
    juce::String role;
    juce::String source { "factory" };
    int index = 0;
    juce::String name;
    juce::String id;
    juce::String kind;
    juce::String layout { "single" };
    juce::String path;
    int width = 0;
    int height = 0;
    int frames = 0;
    int frame_width = 0;
    int frame_height = 0;
    int columns = 0;
    int rows = 0;
    int padding = 0;
    int margin = 0;
};

/** The pair role of a light state ("rate_knob_on" -> "rate_knob"); any other
    text comes back unchanged. */
juce::String toBaseAssetRole (const juce::String& role);
juce::String getBaseAssetRole (const juce::String& role);

/** The light-off / light-on state of a dual-state role; other text unchanged. */
juce::String lightOffRoleOf (const juce::String& role);
juce::String lightOnRoleOf (const juce::String& role);

bool isKnobAssetRole (const juce::String& role);
bool isDualStateAssetRole (const juce::String& role);

/** Factory art variants of a role. */
extern const char* const factoryKnobAssetNames[24];
extern const char* const factoryColourAssetNames[6];
extern const char* const factoryBackgroundAssetNames[6];

int factoryAssetCountForRole (const juce::String& role);
/** Variant name with the index clamped into the role's space; empty for a
    role without variants. */
juce::String factoryAssetNameForRole (const juce::String& role, int index);
std::vector<int> factoryVariantIndicesForRole (const juce::String& role);

/** A factory variant as the asset library lists it; id "factory|<role>|<index>". */
EngineAssetRef makeFactoryAssetRef (const juce::String& role, int index);
} // namespace marivolute
