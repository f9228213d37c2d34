#pragma once

#include "../Engines/CustomEngineVisual.h"
#include "../Util/FrameGrid.h"
#include <juce_graphics/juce_graphics.h>
#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The bitmaps of a faceplate skin: which picture fills which slot, where the
// factory art of each engine colour and of each custom-look art index lies in
// the external asset pack, and the pieces of art kept for the process at the
// size they are drawn (ArtStore): expanded while a look is shown, packed
// while it waits.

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

/** What a picture is to the faceplate: knob sheets (slots 6 to 13), the mix
    sheet, an HQ switch sheet, a background (drawn over the whole faceplate)
    or any other still. */
enum class SheetKind
{
    knob,
    mix,
    hqSwitch,
    still,
    background
};
SheetKind sheetKindOfSlot (int slot) noexcept;

/** The sizes a look's pictures are kept at, in pixels of the display: the
    cell side of its knob, mix and HQ switch sheets and the size of its
    backgrounds (the faceplate's). 0 keeps a picture as large as its file
    has it. */
struct SkinArtSizes
{
    int knob = 0, mix = 0, hqSwitch = 0;
    juce::Point<int> background;

    /** The cell side of a kind of sheet (0 for stills and backgrounds). */
    int sideOf (SheetKind kind) const noexcept;
    /** Art kept at these sizes is at least as large as wanted asks for
        (full size counts as the largest), so it needs no remaking. */
    bool covers (const SkinArtSizes& wanted) const noexcept;
    bool operator== (const SkinArtSizes& other) const noexcept;
    bool operator!= (const SkinArtSizes& other) const noexcept { return ! operator== (other); }
};

/** Fifteen images, slot by slot; a null image means absent. Copies share
    the pixel data. */
struct ThemeAssetPack
{
    std::array<juce::Image, numSkinSlots> images;
    /** The sizes its pictures were made at. */
    SkinArtSizes sizes;
    /** False when its loader gave up part way (never shown). */
    bool complete = true;

    juce::Image& operator[] (int slot) { return images[(size_t) slot]; }
    const juce::Image& operator[] (int slot) const { return images[(size_t) slot]; }
};

constexpr int numFactoryEngines = 5;

/** Where frames lie in a factory sheet of this size, for a kind of sheet:
    the knob grid, the small mix grid for a sheet of exactly 1632 x 1632,
    else the large one; none for stills and backgrounds. */
std::optional<FrameGrid> factorySheetGrid (SheetKind kind, int width, int height);

/** A picture brought to the size its kind is kept at: a sheet's frames
    into cells (makeCompactFrameSheet), a background resampled to exactly
    the background size as the faceplate's paint resamples it, so that
    drawing it 1:1 puts the pixels on screen that drawing the file's picture
    did (to a grey level: the renderer's rounding follows where on its
    canvas a pixel lies). Pictures without a grid, stills and sizes of 0
    stay as they are. */
juce::Image fitToSkinSize (const juce::Image& picture, SheetKind kind, const SkinArtSizes& sizes);

//==============================================================================
// Factory art in the art store

/** The art store's key of a factory picture kept as kind at sizes. */
juce::String factoryPieceKey (const juce::String& path, SheetKind kind, const SkinArtSizes& sizes);
/** A factory picture at its kind's size: shown already, unpacked, or
    decoded from the pack (a band of rows at a time for sheets). Waits:
    workers only. */
juce::Image loadSkinPiece (const juce::String& path, SheetKind kind, const SkinArtSizes& sizes);
/** The same while it is expanded; nothing when it is not. Never waits. */
std::optional<juce::Image> findSkinPiece (const juce::String& path, SheetKind kind, const SkinArtSizes& sizes);
/** Packs the picture without keeping its pixels (preloads). */
void parkSkinPiece (const juce::String& path, SheetKind kind, const SkinArtSizes& sizes,
                    const std::atomic<bool>* cancel = nullptr);
/** Packed or expanded already: showing it decodes nothing from the pack. */
bool isSkinPieceReady (const juce::String& path, SheetKind kind, const SkinArtSizes& sizes);

/** The asset repository's factory HQ switch sheet at sizes' switch side:
    expanded already (never waits), else null with missing set when given. */
juce::Image findHqSwitchSheet (const juce::String& path, const SkinArtSizes& sizes, bool* missing = nullptr);
/** The same, made on this thread when needed (workers). */
juce::Image loadHqSwitchSheet (const juce::String& path, const SkinArtSizes& sizes);

/** The factory engine's pack path of every slot it fills ("<c>/rate/<c>_1_off.png",
    ...), by slot; empty for the slots factory packs leave empty. Engine
    indices below 0 give Green, above 4 Black. */
std::array<juce::String, numSkinSlots> factoryThemePackPaths (int engineIndex);

/** Off and on sheet of a custom look's knob art index (4 x family + knob;
    families green, red, blue, purple, black, white). */
std::pair<juce::String, juce::String> getFactoryKnobArtPaths (int artIndex);
juce::String getFactoryMixArtPath (int artIndex);
juce::String getFactoryThumbArtPath (int artIndex);

/** Where factory skin art comes from: the asset repository's decode of a
    pack path. Replaceable so tests can serve in-memory sheets; set it
    before any thread builds packs (and clear the art store around it).
    Returns the previous loader. */
using SkinImageLoader = juce::Image (*) (const juce::String& path);
SkinImageLoader setSkinImageLoader (SkinImageLoader loader);

/** The whole picture of a pack path, as the loader gives it; kept by no
    cache. */
juce::Image loadSkinImage (const juce::String& path);

/** loadSkinImage, with sheets whose probe pixel is half transparent made
    opaque (art exported with a premultiplied matte). */
juce::Image loadKnobSkinImage (const juce::String& path);

/** A software copy in which every pixel with alpha 1..254 gets its straight
    colour at full alpha; clear and opaque pixels stay. */
juce::Image makeSemiTransparentPixelsOpaque (const juce::Image& image);

/** The ten pictures of a factory engine's pack at sizes, made side by side
    on workers (a worker's call: it waits); what fails to load stays null.
    Once cancel (when given) is raised, no further picture is loaded and the
    pack comes back incomplete (complete false). */
ThemeAssetPack buildFactoryThemePack (int engineIndex, const SkinArtSizes& sizes, const std::atomic<bool>* cancel = nullptr);
/** The jobs that fill pack with the engine's pictures at sizes, one per
    picture, for AssetRepository::runSideBySide (beside jobs of the
    caller's); pack must outlive them. */
std::vector<std::function<void()>> factoryThemePackJobs (int engineIndex, const SkinArtSizes& sizes, ThemeAssetPack& pack,
                                                         const std::atomic<bool>* cancel = nullptr);
/** The pack when every picture of it is expanded already (some editor
    shows it); never waits (the message thread asks this). */
std::optional<ThemeAssetPack> findFactoryThemePack (int engineIndex, const SkinArtSizes& sizes);
/** Packs every picture of the pack without keeping pixels (side by side
    on workers; waits). */
void parkFactoryThemePack (int engineIndex, const SkinArtSizes& sizes, const std::atomic<bool>* cancel = nullptr);
/** Every picture of the pack is packed or expanded. */
bool isFactoryThemePackReady (int engineIndex, const SkinArtSizes& sizes);

//==============================================================================
// Custom looks

/** Where a custom look's user pictures come from: the decoded picture of
    a stored file for a slot holding this kind of sheet; null when it does
    not decode. */
using UserImageReader = std::function<juce::Image (const juce::File& file, SheetKind kind)>;

/** The whole picture from the unlocked user image cache (message thread). */
juce::Image readUserImageOnMessageThread (const juce::File& file, SheetKind kind);

/** The art store's key of a user's picture kept as kind at sizes (the
    file's modification time and size are part of it). */
juce::String userPieceKey (const juce::File& file, SheetKind kind, const SkinArtSizes& sizes);
/** A user's picture at its kind's size from the art store (waits: workers). */
juce::Image loadUserPiece (const juce::File& file, SheetKind kind, const SkinArtSizes& sizes);
/** Packed or expanded already: showing it reads no file. */
bool isUserPieceReady (const juce::File& file, SheetKind kind, const SkinArtSizes& sizes);
/** Packs it without keeping its pixels (preloads). */
void parkUserPiece (const juce::File& file, SheetKind kind, const SkinArtSizes& sizes, const std::atomic<bool>* cancel = nullptr);

/** The stored user files a custom look shows, for decoding ahead. */
juce::Array<juce::File> customVisualUserFiles (const CustomEngineVisual& visual);

/** A custom look: factory art chosen by the visual's indices, then the
    user's own art from its asset list, read with readUser; the factory
    pictures whole, or from the art store at sizes when given. */
ThemeAssetPack buildCustomVisualPack (const CustomEngineVisual& visual,
                                      const UserImageReader& readUser = readUserImageOnMessageThread,
                                      const SkinArtSizes* sizes = nullptr);

/** The factory pictures a custom look takes for the slots its user art
    leaves empty, with their kinds (for packing ahead). */
std::vector<std::pair<juce::String, SheetKind>> customVisualFactoryPieces (const CustomEngineVisual& visual);
/** A factory picture as a custom look takes it (knob and mix sheets whose
    probe pixel is half transparent made opaque first), from the art store
    at sizes. Waits: workers. */
juce::Image loadCustomFactoryPiece (const juce::String& path, SheetKind kind, const SkinArtSizes& sizes);
/** Packs it without keeping pixels (preloads). */
void parkCustomFactoryPiece (const juce::String& path, SheetKind kind, const SkinArtSizes& sizes,
                             const std::atomic<bool>* cancel = nullptr);
bool isCustomFactoryPieceReady (const juce::String& path, SheetKind kind, const SkinArtSizes& sizes);
} // namespace marivolute::ui
