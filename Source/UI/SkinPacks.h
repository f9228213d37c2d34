#pragma once

#include "../Engines/CustomEngineVisual.h"
#include "../Util/FrameGrid.h"
#include <juce_graphics/juce_graphics.h>
#include <array>
#include <atomic>
#include <functional>
#include <optional>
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
    /** The cell side its knob and mix sheets were made at (0: full size). */
    int frameSide = 0;
    /** False when its loader gave up part way (never cached nor shown). */
    bool complete = true;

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

/** The cell side at which factory packs keep their knob and mix sheets:
    the largest a knob is shown at by any editor of the process (its pixels
    at the display's density); 0 (full size) until an editor sets it. */
int getSkinFrameSide() noexcept;
/** Raises the side (it never shrinks; at most the sheets' own frame
    size); true when it grew. Packs made smaller
    are dropped from the cache then, so the next load makes them again. */
bool raiseSkinFrameSide (int side);
/** Sets the side as it is (tests). */
void setSkinFrameSide (int side);
/** A pack made at a side smaller than the one in force is out of date. */
bool isThemePackCurrent (const ThemeAssetPack& pack) noexcept;

/** Which sheets a slot holds: knob sheets (slots 6 to 13), the mix sheet, or a still. */
enum class SheetKind
{
    knob,
    mix,
    hqSwitch,
    still
};
SheetKind sheetKindOfSlot (int slot) noexcept;

/** Where frames lie in a factory sheet of this size, for a kind of sheet:
    the knob grid, the small mix grid for a sheet of exactly 1632 x 1632,
    else the large one; none for stills. */
std::optional<FrameGrid> factorySheetGrid (SheetKind kind, int width, int height);

/** A factory sheet with its frames at side (makeCompactFrameSheet); the full
    sheet for side 0, stills and sheets without the kind's grid. */
juce::Image loadSkinSheet (const juce::String& path, SheetKind kind, int side);

/** The asset repository's factory HQ switch sheet at the skin frame side:
    made already (never waits), else null with missing set when given. */
juce::Image findHqSwitchSheet (const juce::String& path, bool* missing = nullptr);
/** The same, made on this thread when needed (workers). */
juce::Image loadHqSwitchSheet (const juce::String& path);
/** Starts making these switch sheets on the repository's workers. */
void prefetchHqSwitchSheets (const juce::StringArray& paths);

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

/** Starts decoding these pack paths side by side on worker threads (when
    the images come from the repository); loadSkinImage then waits for them. */
void prefetchSkinImages (const juce::StringArray& paths);

/** loadSkinImage, with sheets whose probe pixel is half transparent made
    opaque (art exported with a premultiplied matte). */
juce::Image loadKnobSkinImage (const juce::String& path);

/** A software copy in which every pixel with alpha 1..254 gets its straight
    colour at full alpha; clear and opaque pixels stay. */
juce::Image makeSemiTransparentPixelsOpaque (const juce::Image& image);

/** The ten pictures of a factory engine's pack; what fails to load stays null.
    Once cancel (when given) is raised, no further picture is loaded and the
    pack comes back incomplete (complete false). */
ThemeAssetPack buildFactoryThemePack (int engineIndex, const std::atomic<bool>* cancel = nullptr);

/** Where a custom look's user pictures come from: the decoded picture of
    a stored file for a slot holding this kind of sheet; null when it does
    not decode. */
using UserImageReader = std::function<juce::Image (const juce::File& file, SheetKind kind)>;

/** The whole picture from the unlocked user image cache (message thread). */
juce::Image readUserImageOnMessageThread (const juce::File& file, SheetKind kind);

/** The shared decode of the picture (any thread, waits for it): knob and
    mix sheets with their frames at the skin frame side, stills whole. */
juce::Image readSharedUserImage (const juce::File& file, SheetKind kind);

/** The stored user files a custom look shows, for decoding ahead. */
juce::Array<juce::File> customVisualUserFiles (const CustomEngineVisual& visual);

/** A custom look: factory art chosen by the visual's indices, then the
    user's own art from its asset list, read with readUser. */
ThemeAssetPack buildCustomVisualPack (const CustomEngineVisual& visual,
                                      const UserImageReader& readUser = readUserImageOnMessageThread);
} // namespace marivolute::ui
