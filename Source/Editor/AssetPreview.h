#pragma once

// Previewing an item of Create's asset library on the faceplate: which
// roles the live faceplate can show, the previewed visual, and the hidden
// holder of the last item that could not be shown.

#include "PluginEditor.h"
#include "../Engines/CustomEngineVisual.h"
#include "../Engines/EngineAssetRef.h"

/** The faceplate can show the role (or its light-state pair) live: the
    four knobs, the mix knob, the slider thumb, the core switch, the
    background and the engine thumbnail. */
bool isLivePreviewRole (const juce::String& role);

/** Puts the asset into the visual for a preview: a factory asset's index
    becomes its role's art index (clamped to that role's variants), then the
    reference replaces the one of its role in the visual's asset list, which
    is completed to the whole role set. False, and nothing changed, for a
    role the faceplate cannot show. */
bool applyAssetToVisual (marivolute::CustomEngineVisual& visual, marivolute::EngineAssetRef ref);

/** A hidden, mouse-transparent child of the editor holding the reference of
    the last library item that could not be previewed live. It draws
    nothing. */
class MarivolutePluginEditor::AssetLibraryPreviewOverlay : public juce::Component
{
public:
    explicit AssetLibraryPreviewOverlay (MarivolutePluginEditor& editor);
    ~AssetLibraryPreviewOverlay() override;

    void clearPreview();

    MarivolutePluginEditor& editor;
    marivolute::EngineAssetRef asset;
};
