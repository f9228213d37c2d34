#pragma once

// Previewing an item of Create's asset library on the faceplate: which
// roles the live faceplate can show, the previewed visual with the one it
// replaced, and the hidden holder of the last item that could not be shown.

#include "../../Engines/CustomEngineVisual.h"
#include "../../Engines/EngineAssetRef.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <optional>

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

namespace marivolute::createhost
{
/** Live previews on the faceplate: each shows its picture on the visual
    that showed before the first one, which comes back when they end. */
class LivePreview
{
public:
    /** The visual to show for ref: the one shown before the first preview
        (shown, when none runs yet) with ref's picture in it. */
    CustomEngineVisual preview (const CustomEngineVisual& shown, const EngineAssetRef& ref);
    /** The visual from before the first preview, once; nothing when no
        preview runs. */
    std::optional<CustomEngineVisual> end();

private:
    std::optional<CustomEngineVisual> backup;
};

/** A hidden, mouse-transparent child of the editor holding the reference of
    the last library item that could not be previewed live. It draws
    nothing. */
class AssetLibraryPreviewOverlay : public juce::Component
{
public:
    AssetLibraryPreviewOverlay();
    ~AssetLibraryPreviewOverlay() override;

    void clearPreview();

    EngineAssetRef asset;
};
} // namespace marivolute::createhost
