#include "CustomSkinArt.h"

#include "../Assets/AssetRepository.h"
#include "../Assets/UserAssetStore.h"
#include "../Assets/UserImageDecodes.h"
#include "../Engines/AssetSets.h"

namespace marivolute
{
namespace
{
juce::Image readSharedStill (const juce::File& file)
{
    return UserImageDecodes::getInstance().get (file);
}

/** The roles a custom faceplate reads user pictures for, with the kind of
    sheet each is kept as. */
std::vector<std::pair<juce::String, ui::SheetKind>> faceplateUserRoles()
{
    std::vector<std::pair<juce::String, ui::SheetKind>> roles;
    for (const char* knob : { "rate", "depth", "offset", "width" })
        for (const char* state : { "", "_off", "_on" })
            roles.push_back ({ juce::String (knob) + "_knob" + state, ui::SheetKind::knob });
    roles.push_back ({ "mix_knob", ui::SheetKind::mix });
    for (const char* still : { "slider_thumb", "background", "background_off", "background_on", "hq_switch",
                               "hq_switch_off", "hq_switch_on" })
        roles.push_back ({ still, ui::SheetKind::still });
    return roles;
}

/** Starts the user file shown for each role decoding on the repository's
    workers, side by side, so that the reads below find or wait for them. */
void prefetchUserFiles (const CustomEngineVisual& visual)
{
    auto& repository = AssetRepository::getInstance();
    for (const auto& [role, kind] : faceplateUserRoles())
    {
        const auto* ref = findAssetRefByRole (visual.assets, role);
        if (ref == nullptr || ref->source != "user")
            continue;
        if (const auto file = getUserAssetFile (*ref); file != juce::File())
            repository.runOnDecodeWorker ([file, k = kind] { ui::readSharedUserImage (file, k); }, [] {});
    }
}
} // namespace

CustomSkinArt loadCustomSkinArt (const CustomEngineVisual& visual, const std::atomic<bool>* cancel)
{
    CustomSkinArt art;
    prefetchUserFiles (visual);
    art.pack = ui::buildCustomVisualPack (visual, &ui::readSharedUserImage);
    if (cancel != nullptr && cancel->load())
    {
        art.pack.complete = false;
        return art;
    }
    art.backgrounds = skin::resolveBackgrounds (visual, getFactoryBackpanelImages (visual.background_set), &readSharedStill);
    art.hqSwitch = skin::chooseHqSwitchArt (visual, skin::loadFactoryPackImage, &readSharedStill);
    return art;
}

CustomSkinArt loadCustomSkinArtOnMessageThread (const CustomEngineVisual& visual)
{
    CustomSkinArt art;
    art.pack = ui::buildCustomVisualPack (visual);
    art.backgrounds = resolveCustomBackgrounds (visual);
    art.hqSwitch = skin::chooseHqSwitchArt (visual);
    return art;
}
} // namespace marivolute
