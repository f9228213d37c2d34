#pragma once

// Everything a custom engine's faceplate shows from pictures: its skin pack
// (factory sheets chosen by the visual, then the user's own), both
// backgrounds and the HQ switch art, decoded together away from the message
// thread. The user's files decode side by side on the asset repository's
// workers, each once however many ask (UserImageDecodes).

#include "BackpanelCache.h"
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

/** Decodes a custom visual's art on this thread (a worker), waiting for the
    pieces other threads decode; what does not decode falls back as the
    synchronous forms do. Gives up early (an incomplete pack) once cancel is
    raised. */
CustomSkinArt loadCustomSkinArt (const CustomEngineVisual& visual, const std::atomic<bool>* cancel = nullptr);

/** The same art read the old way on the message thread (whole pictures
    from the user image cache); for comparisons. */
CustomSkinArt loadCustomSkinArtOnMessageThread (const CustomEngineVisual& visual);
} // namespace marivolute
