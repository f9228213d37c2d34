#pragma once

// Everything a custom engine's faceplate shows from pictures: its skin pack
// (factory sheets chosen by the visual, then the user's own), both
// backgrounds and the HQ switch art, made together away from the message
// thread at the sizes the faceplate draws them. Every picture is a piece of
// the art store: made once from its file, side by side on the asset
// repository's workers, and unpacked in a few tens of milliseconds when the
// look is shown again.

#include "BackpanelCache.h"
#include "DrawnPanel.h"
#include "FaceplateSkin.h"
#include "../UI/SkinPacks.h"

#include <atomic>

namespace marivolute
{
struct CustomSkinArt
{
    ui::ThemeAssetPack pack;
    BackpanelPair backgrounds;
    skin::HqSwitchArt hqSwitch;
};

/** Makes a custom visual's art at sizes on this thread (a worker), waiting
    for the pieces other threads make; what does not decode falls back as
    the synchronous forms do. Gives up early (an incomplete pack) once
    cancel is raised. A visual whose faceplate draws its own panel
    (faceplate::drawsOwnPanel) gets the drawn panel planned for it, light
    off and on, in place of the supplied pair; without a plan the supplied
    pair stands in. */
CustomSkinArt loadCustomSkinArt (const CustomEngineVisual& visual, const ui::SkinArtSizes& sizes,
                                 const std::atomic<bool>* cancel = nullptr, const faceplate::DrawnPanel* drawnPanel = nullptr);

/** Packs every piece of a custom visual's art at sizes without keeping
    pixels (preloads); side by side on workers, waits. */
void parkCustomSkinArt (const CustomEngineVisual& visual, const ui::SkinArtSizes& sizes, const std::atomic<bool>* cancel = nullptr);

/** Every piece of the art is packed or expanded: showing it decodes no file. */
bool isCustomSkinArtReady (const CustomEngineVisual& visual, const ui::SkinArtSizes& sizes);

/** The same art read the old way on the message thread (whole pictures
    from the user image cache); for comparisons. */
CustomSkinArt loadCustomSkinArtOnMessageThread (const CustomEngineVisual& visual, const faceplate::DrawnPanel* drawnPanel = nullptr);
} // namespace marivolute
