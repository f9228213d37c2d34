#pragma once

#include "../Engines/CustomEngineVisual.h"
#include <juce_graphics/juce_graphics.h>
#include <array>
#include <utility>

// The bitmaps of a faceplate skin: which picture fills which slot, where the
// factory art of each engine colour and of each custom-look art index lies in
// the external asset pack, and the process-wide cache of decoded factory
// packs.

namespace marivolute::ui
{
/** The slots of a skin. Slots 0-2 are a layered generic knob (base, pointer
    drawn rotated, cap) that only the fallback drawing reads. */
enum SkinSlot
{
    knobBaseSlot = 0,
    knobPointerSlot = 1,
    knobCapSlot = 2,
    sliderThumbSlot = 4,
    rateOffSlot = 6,
    depthOffSlot = 7,
    offsetOffSlot = 8,
    widthOffSlot = 9,
    rateOnSlot = 10,
    depthOnSlot = 11,
    offsetOnSlot = 12,
    widthOnSlot = 13,
    mixSheetSlot = 14,
    numSkinSlots = 15
};

/** Fifteen images, slot by slot; a null image means absent. Copies share
    the pixel data. */
struct ThemeAssetPack
{
    std::array<juce::Image, numSkinSlots> images;

    juce::Image& operator[] (int slot) { return images[(size_t) slot]; }
    const juce::Image& operator[] (int slot) const { return images[(size_t) slot]; }
};

constexpr int numFactoryEngines = 5;

/** The decoded factory packs, shared by every editor of the process. */
struct ThemeAssetCache
{
    juce::CriticalSection lock;
    std::array<ThemeAssetPack, numFactoryEngines> packs;
    std::array<bool, numFactoryEngines> loaded {};
};

ThemeAssetCache& getThemeAssetCache();

/** The factory engine's pack path of every slot it fills ("<c>/rate/<c>_1_off.png",
    ...), by slot; empty for the slots factory packs leave empty. Engine
    indices below 0 give Green, above 4 Black. */
std::array<juce::String, numSkinSlots> factoryThemePackPaths (int engineIndex);

/** Off and on sheet of a custom look's knob art index (4 x family + knob;
    families green, red, blue, purple, black, white). */
std::pair<juce::String, juce::String> getFactoryKnobArtPaths (int artIndex);
juce::String getFactoryMixArtPath (int artIndex);
juce::String getFactoryThumbArtPath (int artIndex);

/** Where factory skin art comes from: the asset repository's software
    image of a pack path. Replaceable so tests can serve in-memory sheets;
    set it before any thread builds packs. Returns the previous loader. */
using SkinImageLoader = juce::Image (*) (const juce::String& path);
SkinImageLoader setSkinImageLoader (SkinImageLoader loader);

juce::Image loadSkinImage (const juce::String& path);

/** loadSkinImage, with sheets whose probe pixel is half transparent made
    opaque (art exported with a premultiplied matte). */
juce::Image loadKnobSkinImage (const juce::String& path);

/** A software copy in which every pixel with alpha 1..254 gets its straight
    colour at full alpha; clear and opaque pixels stay. */
juce::Image makeSemiTransparentPixelsOpaque (const juce::Image& image);

/** The ten pictures of a factory engine's pack; what fails to load stays null. */
ThemeAssetPack buildFactoryThemePack (int engineIndex);

/** A custom look: factory art chosen by the visual's indices, then the
    user's own art from its asset list. Message thread (user art cache). */
ThemeAssetPack buildCustomVisualPack (const CustomEngineVisual& visual);
} // namespace marivolute::ui
