#pragma once

#include "Assets/FactoryArt.h"
#include "Assets/UserAssetStore.h"
#include "Engines/CustomEngineManager.h"
#include "Processor/PluginProcessor.h"
#include "UI/SkinPacks.h"

#include <optional>

// A custom engine whose faceplate art is all the user's own, at full size:
// a factory colour's sheets (3132 x 3132 knob sheets, the mix sheet, the
// slider thumb, both backgrounds, the HQ switch sheet) stored as user assets
// under names of their own, so nothing of them is decoded yet.
namespace benchsupport
{
/** The generated pack's file of a pack path. */
inline juce::File packFile (const juce::String& path)
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("MARIVOLUTE_ASSET_PACK_DIR", {})).getChildFile (path);
}

/** Stores a copy of a pack file as a user asset of the role, under a name
    no other run shares. */
inline bool storeAsUserArt (std::vector<marivolute::EngineAssetRef>& refs, const juce::String& role, const juce::String& path)
{
    juce::MemoryBlock bytes;
    if (! packFile (path).loadFileAsData (bytes))
        return false;
    static int counter = 0;
    const auto hash = juce::String::toHexString ((juce::int64) 0xbe0c000000 + ++counter).paddedLeft ('0', 64);
    marivolute::getUserAssetsFolder().createDirectory();
    if (! marivolute::getUserAssetsFolder().getChildFile (hash + ".png").replaceWithData (bytes.getData(), bytes.getSize()))
        return false;
    marivolute::EngineAssetRef ref;
    ref.role = role;
    ref.source = "user";
    ref.id = "sha256:" + hash;
    ref.path = "assets/" + hash + ".png";
    refs.push_back (ref);
    return true;
}

/** A visual with every faceplate picture the user's own (13 files), taken
    from a factory colour's art. */
inline std::optional<marivolute::CustomEngineVisual> fullSizeUserVisual (int colour)
{
    marivolute::CustomEngineVisual visual;
    const auto paths = marivolute::ui::factoryThemePackPaths (colour);
    const char* knobs[] = { "rate", "depth", "offset", "width" };
    bool ok = true;
    for (int k = 0; k < 4; ++k)
    {
        ok = ok && storeAsUserArt (visual.assets, juce::String (knobs[k]) + "_knob_off", paths[(size_t) (marivolute::ui::rateOffSlot + k)]);
        ok = ok && storeAsUserArt (visual.assets, juce::String (knobs[k]) + "_knob_on", paths[(size_t) (marivolute::ui::rateOnSlot + k)]);
    }
    ok = ok && storeAsUserArt (visual.assets, "mix_knob", paths[marivolute::ui::mixSheetSlot]);
    ok = ok && storeAsUserArt (visual.assets, "slider_thumb", paths[marivolute::ui::sliderThumbSlot]);
    ok = ok && storeAsUserArt (visual.assets, "background_off", marivolute::factoryart::backpanelArtPath (colour, false));
    ok = ok && storeAsUserArt (visual.assets, "background_on", marivolute::factoryart::backpanelArtPath (colour, true));
    ok = ok && storeAsUserArt (visual.assets, "hq_switch", marivolute::factoryart::switchArtPath (colour));
    return ok ? std::optional<marivolute::CustomEngineVisual> (visual) : std::nullopt;
}

/** Adds the visual to the processor's library as an engine of its own. */
inline juce::Uuid addCustomEngine (MarivoluteAudioProcessor& processor, const marivolute::CustomEngineVisual& visual)
{
    auto* library = processor.getCustomEngineManager();
    const auto id = library->createEngine ("Full size");
    library->findEngine (id)->visual = visual;
    return id;
}
} // namespace benchsupport
