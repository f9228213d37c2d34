#pragma once

#include "EngineAssetRef.h"
#include "CustomEngineVisual.h"
#include <vector>

namespace marivolute
{
/** The seven factory refs a faceplate's art indices name: the four knobs,
    "mix_knob", "slider_thumb", "background". */
std::vector<EngineAssetRef> factoryAssetRefsForVisual (const CustomEngineVisual& visual);

/** The factory ref a faceplate implies for any role; the ref keeps the role
    as given (a light state stays a light state). */
EngineAssetRef factoryAssetRefForRole (const CustomEngineVisual& visual, const juce::String& role);

/** A set in which every faceplate role has exactly one ref: the given refs
    in order, then the missing pair roles and states (copied from the first
    ref of the pair, its light-off, its light-on, else factory art), then the
    single roles from factory art. */
/** The faceplate field that holds a role's factory art index, chosen by the
    base role (the engine thumbnail follows the panel set), with the last
    index it takes; a null field for a role without one (the core switch). */
struct FactoryArtIndexField
{
    int CustomEngineVisual::* field = nullptr;
    int last = 0;
};
FactoryArtIndexField factoryArtIndexField (const juce::String& role);

/** Makes a factory ref's index the visual's art index of the ref's role,
    clamped to the role's variants; nothing for a role without one. */
void applyFactoryArtIndex (CustomEngineVisual& visual, const EngineAssetRef& ref);

std::vector<EngineAssetRef> completeAssetRefs (const CustomEngineVisual& visual,
                                               const std::vector<EngineAssetRef>& refs);

const EngineAssetRef* findAssetRefByRole (const std::vector<EngineAssetRef>& refs, const juce::String& role);
EngineAssetRef* findAssetRefByRole (std::vector<EngineAssetRef>& refs, const juce::String& role);
bool hasUserAssetRefs (const std::vector<EngineAssetRef>& refs);
void upsertAssetRef (std::vector<EngineAssetRef>& refs, const EngineAssetRef& ref);
void removeAssetRefsWithRole (std::vector<EngineAssetRef>& refs, const juce::String& role);

/** The "assets" object of an engine document. */
juce::var assetRefsToVar (const std::vector<EngineAssetRef>& refs);
std::vector<EngineAssetRef> assetRefsFromVar (const juce::var& assetsObject);

/** Engine tags: at most 8, each 1..24 characters of single-spaced text,
    unique regardless of letter case. */
juce::String normaliseProfileTag (const juce::String& tag);
std::vector<juce::String> makeProfileTagList (const std::vector<juce::String>& tags);
std::vector<juce::String> parseProfileTags (const juce::var& value);
juce::var engineProfileToVar (const std::vector<juce::String>& tags);
} // namespace marivolute
