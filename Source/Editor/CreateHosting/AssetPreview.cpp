/*
 * Shows a library asset on an engine visual and remembers the visual it displaced. LivePreview
 * copies its backup, and applyAssetToVisual writes the asset into that copy once isLivePreviewRole
 * has accepted the role. The backup stays untouched until end() hands it back, so preview calls
 * may follow one another freely before it.
 */
#include "AssetPreview.h"

#include "../../Engines/AssetSets.h"

namespace
{
/** Factory art index fields by base role, with their highest variant. */
struct FactoryIndexRule
{
    const char* role;
    int marivolute::CustomEngineVisual::*field;
    // Inclusive upper bound: for rate_knob an index of 40 becomes 23 and -1 becomes 0.
    int highest;
};

// background and engine_thumbnail share background_set, so previewing either one changes the same
// field.
const FactoryIndexRule factoryIndexRules[] = {
    { "rate_knob", &marivolute::CustomEngineVisual::rate_knob_sprite, 23 },
    { "depth_knob", &marivolute::CustomEngineVisual::depth_knob_sprite, 23 },
    { "offset_knob", &marivolute::CustomEngineVisual::offset_knob_sprite, 23 },
    { "width_knob", &marivolute::CustomEngineVisual::width_knob_sprite, 23 },
    { "mix_knob", &marivolute::CustomEngineVisual::mix_knob_sprite, 5 },
    { "slider_thumb", &marivolute::CustomEngineVisual::slider_thumb_sprite, 4 },
    { "background", &marivolute::CustomEngineVisual::background_set, 5 },
    { "engine_thumbnail", &marivolute::CustomEngineVisual::background_set, 5 },
};
} // namespace

bool isLivePreviewRole (const juce::String& role)
{
    const auto base = marivolute::toBaseAssetRole (role);
    return marivolute::isKnobAssetRole (base) || base == "mix_knob" || base == "slider_thumb" || base == "hq_switch"
           || base == "background" || base == "engine_thumbnail";
}

bool applyAssetToVisual (marivolute::CustomEngineVisual& visual, marivolute::EngineAssetRef ref)
{
    if (! isLivePreviewRole (ref.role))
        return false;

    const auto base = marivolute::toBaseAssetRole (ref.role);
    // A source other than "user", an empty one included, is stored as "factory". User assets leave
    // the index fields alone, and so does hq_switch, which has no rule.
    if (ref.source != "user")
    {
        ref.source = "factory";
        for (const auto& rule : factoryIndexRules)
            if (base == rule.role)
                visual.*rule.field = juce::jlimit (0, rule.highest, ref.index);
    }

    marivolute::upsertAssetRef (visual.assets, ref);
    visual.assets = marivolute::completeAssetRefs (visual, visual.assets);
    return true;
}

namespace marivolute::createhost
{
CustomEngineVisual LivePreview::preview (const CustomEngineVisual& shown, const EngineAssetRef& ref)
{
    // Later previews ignore shown: A followed by B gives the backup with B, not with both.
    if (! backup.has_value())
        backup = shown;
    auto visual = *backup;
    applyAssetToVisual (visual, ref);
    return visual;
}

std::optional<CustomEngineVisual> LivePreview::end()
{
    auto before = std::move (backup);
    // A moved-from optional still holds a value. Without the reset the next preview would build on
    // the emptied visual.
    backup.reset();
    return before;
}

//==============================================================================
AssetLibraryPreviewOverlay::AssetLibraryPreviewOverlay()
{
    setInterceptsMouseClicks (false, false);
}

AssetLibraryPreviewOverlay::~AssetLibraryPreviewOverlay() = default;

void AssetLibraryPreviewOverlay::clearPreview()
{
    asset = {};
    setVisible (false);
    repaint();
}
} // namespace marivolute::createhost
