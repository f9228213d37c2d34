#include "SkinPacks.h"

#include "../Assets/ArtStore.h"
#include "../Assets/AssetRepository.h"
#include "../Engines/AssetSets.h"
#include "../Assets/FactoryArt.h"
#include "../Assets/UserAssetStore.h"
#include "../Assets/UserImageDecodes.h"

#include "../Util/FrameGrid.h"
#include "../Util/PageImage.h"
#include "../Util/PngImage.h"
#include "../Util/PngRegion.h"

#include <atomic>
#include <tuple>

namespace marivolute::ui
{
namespace
{
// Factory engines run Green, Blue, Red, Purple, Black; the art families of
// the pack run green, red, blue, purple, black, white.
constexpr int artFamilyOfEngine[numFactoryEngines] = { 0, 2, 1, 3, 4 };
const char* const knobNames[4] = { "rate", "depth", "offset", "width" };

juce::Image loadFromRepository (const juce::String& path)
{
    return AssetRepository::getInstance().decodeUncached (path).image;
}

std::atomic<SkinImageLoader> skinImageLoader { &loadFromRepository };

FrameGrid gridOf (const factoryart::SheetGeometry& g)
{
    return { g.columns, g.frames, g.frameWidth, g.frameHeight, g.padding, g.padding, g.stride };
}

const char* kindName (SheetKind kind)
{
    switch (kind)
    {
        case SheetKind::knob: return "knob";
        case SheetKind::mix: return "mix";
        case SheetKind::hqSwitch: return "switch";
        case SheetKind::background: return "background";
        case SheetKind::still: break;
    }
    return "still";
}

/** The part of a key that names the size: the cell side, the background
    size, or nothing for stills kept whole. */
juce::String sizeTag (SheetKind kind, const SkinArtSizes& sizes)
{
    if (kind == SheetKind::background)
        return juce::String (sizes.background.x) + "x" + juce::String (sizes.background.y);
    return juce::String (sizes.sideOf (kind));
}

/** A background resampled into exactly width x height, as the faceplate's
    paint resamples it. */
juce::Image resampleBackground (const juce::Image& picture, int width, int height)
{
    auto out = makePageImage (width, height);
    if (! out.isValid())
        return picture;
    {
        juce::Graphics g (out);
        g.drawImage (picture, 0, 0, width, height, 0, 0, picture.getWidth(), picture.getHeight(), false);
    }
    tagSourceSize (out, compactSourceSize (picture));
    return out;
}

/** Whether a factory knob or mix sheet has a half-transparent probe pixel
    (the custom looks make such sheets opaque). Worked out once per path and
    kept in the art store as a one-pixel piece. */
bool factorySheetNeedsRepair (const juce::String& path)
{
    const auto probe = ArtStore::getInstance().get ("pack:" + path + "|probe", [path]
    {
        int alpha = 255;
        if (skinImageLoader.load() == &loadFromRepository)
        {
            // Only the rows down to the probe are read.
            const auto file = AssetRepository::getInstance().loadAsset (path);
            int w = 0, h = 0;
            if (readPngDimensions (file.data.getData(), file.data.getSize(), w, h) && w > 0 && h > 0)
                if (const auto pixel = readPngPixel (file.data.getData(), file.data.getSize(), juce::jmin (w - 1, 192),
                                                     juce::jmin (h - 1, 192), maxAssetPackImageSide))
                    alpha = pixel->getAlpha();
        }
        else if (const auto whole = loadSkinImage (path); whole.isValid() && whole.getFormat() == juce::Image::ARGB)
        {
            alpha = whole.getPixelAt (juce::jmin (whole.getWidth() - 1, 192), juce::jmin (whole.getHeight() - 1, 192)).getAlpha();
        }
        juce::Image pixel (juce::Image::ARGB, 1, 1, true, juce::SoftwareImageType());
        pixel.setPixelAt (0, 0, juce::Colours::black.withAlpha ((juce::uint8) alpha));
        return pixel;
    });
    const auto alpha = probe.isValid() ? probe.getPixelAt (0, 0).getAlpha() : 255;
    return alpha >= 1 && alpha <= 254;
}

ArtStore::Maker factoryMaker (const juce::String& path, SheetKind kind, const SkinArtSizes& sizes)
{
    return [path, kind, sizes]() -> juce::Image
    {
        const int side = sizes.sideOf (kind);
        if (side > 0 && skinImageLoader.load() == &loadFromRepository)
            // Straight to the cells, a band of the sheet's rows at a time.
            return AssetRepository::getInstance()
                .decodeCompactSheetUncached (path, [kind] (int w, int h) { return factorySheetGrid (kind, w, h); }, side)
                .image;
        return fitToSkinSize (loadSkinImage (path), kind, sizes);
    };
}

/** The key and maker of a factory picture as a custom look takes it:
    knob and mix sheets made opaque first when their probe says so. */
std::pair<juce::String, ArtStore::Maker> customFactoryPiece (const juce::String& path, SheetKind kind, const SkinArtSizes& sizes)
{
    const bool sheet = kind == SheetKind::knob || kind == SheetKind::mix;
    if (! sheet || ! factorySheetNeedsRepair (path))
        return { factoryPieceKey (path, kind, sizes), factoryMaker (path, kind, sizes) };
    return { factoryPieceKey (path, kind, sizes) + "|opaque",
             [path, kind, sizes] { return fitToSkinSize (loadKnobSkinImage (path), kind, sizes); } };
}

/** The user's own image for a role, when the visual's first ref of that
    role is a user asset that decodes. */
juce::Image userImageForRole (const CustomEngineVisual& visual, const juce::String& role, SheetKind kind,
                              const UserImageReader& readUser)
{
    const auto* ref = findAssetRefByRole (visual.assets, role);

    if (ref == nullptr || ref->source != "user")
        return {};

    const auto file = getUserAssetFile (*ref);
    return file == juce::File() ? juce::Image() : readUser (file, kind);
}

void applyUserKnobArt (ThemeAssetPack& pack, const CustomEngineVisual& visual, int knob, const UserImageReader& readUser)
{
    const juce::String base = juce::String (knobNames[knob]) + "_knob";
    const int offSlot = rateOffSlot + knob;
    const int onSlot = rateOnSlot + knob;

    const auto userOff = userImageForRole (visual, base + "_off", SheetKind::knob, readUser);
    const auto userOn = userImageForRole (visual, base + "_on", SheetKind::knob, readUser);

    if (userOff.isValid() || userOn.isValid())
    {
        // A lone off image serves both states; a lone on image leaves the
        // factory off art in place.
        if (userOff.isValid())
            pack[offSlot] = userOff;

        pack[onSlot] = userOn.isValid() ? userOn : userOff;
        return;
    }

    if (const auto userBase = userImageForRole (visual, base, SheetKind::knob, readUser); userBase.isValid())
    {
        pack[offSlot] = userBase;
        pack[onSlot] = userBase;
    }
}

/** The factory paths a custom look's indices choose, by slot. */
std::array<juce::String, numSkinSlots> customFactoryPaths (const CustomEngineVisual& visual)
{
    const int knobArt[4] = { visual.rate_knob_sprite, visual.depth_knob_sprite, visual.offset_knob_sprite,
                             visual.width_knob_sprite };
    std::array<juce::String, numSkinSlots> paths;
    for (int knob = 0; knob < 4; ++knob)
        std::tie (paths[(size_t) (rateOffSlot + knob)], paths[(size_t) (rateOnSlot + knob)]) = getFactoryKnobArtPaths (knobArt[knob]);
    paths[mixSheetSlot] = getFactoryMixArtPath (visual.mix_knob_sprite);
    paths[sliderThumbSlot] = getFactoryThumbArtPath (visual.slider_thumb_sprite);
    return paths;
}
} // namespace

//==============================================================================
int SkinArtSizes::sideOf (SheetKind kind) const noexcept
{
    switch (kind)
    {
        case SheetKind::knob: return knob;
        case SheetKind::mix: return mix;
        case SheetKind::hqSwitch: return hqSwitch;
        case SheetKind::still:
        case SheetKind::background: break;
    }
    return 0;
}

bool SkinArtSizes::covers (const SkinArtSizes& wanted) const noexcept
{
    auto atLeast = [] (int have, int want) { return have == 0 || (want != 0 && have >= want); };
    return atLeast (knob, wanted.knob) && atLeast (mix, wanted.mix) && atLeast (hqSwitch, wanted.hqSwitch)
           && atLeast (background.x, wanted.background.x) && atLeast (background.y, wanted.background.y);
}

bool SkinArtSizes::operator== (const SkinArtSizes& other) const noexcept
{
    return knob == other.knob && mix == other.mix && hqSwitch == other.hqSwitch && background == other.background;
}

SheetKind sheetKindOfSlot (int slot) noexcept
{
    if (slot >= rateOffSlot && slot <= widthOnSlot)
        return SheetKind::knob;
    return slot == mixSheetSlot ? SheetKind::mix : SheetKind::still;
}

std::optional<FrameGrid> factorySheetGrid (SheetKind kind, int width, int height)
{
    switch (kind)
    {
        case SheetKind::knob:
            return gridOf (factoryart::knobSheet);
        case SheetKind::mix:
            if (width == factoryart::mixSheet.sheetWidth() && height == factoryart::mixSheet.sheetWidth())
                return gridOf (factoryart::mixSheet);
            return gridOf (factoryart::largeMixSheet);
        case SheetKind::hqSwitch:
            return gridOf (factoryart::switchSheet);
        case SheetKind::still:
        case SheetKind::background:
            break;
    }
    return std::nullopt;
}

juce::Image fitToSkinSize (const juce::Image& picture, SheetKind kind, const SkinArtSizes& sizes)
{
    if (! picture.isValid())
        return picture;
    if (kind == SheetKind::background)
    {
        const auto size = sizes.background;
        if (size.x <= 0 || size.y <= 0 || (size.x == picture.getWidth() && size.y == picture.getHeight()))
            return picture;
        return resampleBackground (picture, size.x, size.y);
    }
    const int side = sizes.sideOf (kind);
    if (side <= 0 || compactFrameSide (picture) > 0)
        return picture;
    const auto grid = factorySheetGrid (kind, picture.getWidth(), picture.getHeight());
    if (! grid.has_value() || side >= juce::jmax (grid->frameWidth, grid->frameHeight))
        return picture;
    auto compact = makeCompactFrameSheet (picture, *grid, side);
    return compact.isValid() ? compact : picture;
}

//==============================================================================
juce::String factoryPieceKey (const juce::String& path, SheetKind kind, const SkinArtSizes& sizes)
{
    return "pack:" + path + "|" + kindName (kind) + "|" + sizeTag (kind, sizes);
}

juce::Image loadSkinPiece (const juce::String& path, SheetKind kind, const SkinArtSizes& sizes)
{
    if (path.isEmpty())
        return {};
    return ArtStore::getInstance().get (factoryPieceKey (path, kind, sizes), factoryMaker (path, kind, sizes));
}

std::optional<juce::Image> findSkinPiece (const juce::String& path, SheetKind kind, const SkinArtSizes& sizes)
{
    if (path.isEmpty())
        return juce::Image();
    return ArtStore::getInstance().find (factoryPieceKey (path, kind, sizes));
}

void parkSkinPiece (const juce::String& path, SheetKind kind, const SkinArtSizes& sizes, const std::atomic<bool>* cancel)
{
    if (path.isNotEmpty())
        ArtStore::getInstance().park (factoryPieceKey (path, kind, sizes), factoryMaker (path, kind, sizes),
                                      ArtStore::Keep::always, cancel);
}

bool isSkinPieceReady (const juce::String& path, SheetKind kind, const SkinArtSizes& sizes)
{
    return path.isEmpty() || ArtStore::getInstance().isReady (factoryPieceKey (path, kind, sizes));
}

juce::Image findHqSwitchSheet (const juce::String& path, const SkinArtSizes& sizes, bool* missing)
{
    if (auto image = findSkinPiece (path, SheetKind::hqSwitch, sizes))
        return *image;
    if (missing != nullptr)
        *missing = true;
    return {};
}

juce::Image loadHqSwitchSheet (const juce::String& path, const SkinArtSizes& sizes)
{
    return loadSkinPiece (path, SheetKind::hqSwitch, sizes);
}

std::array<juce::String, numSkinSlots> factoryThemePackPaths (int engineIndex)
{
    const int family = artFamilyOfEngine[juce::jlimit (0, numFactoryEngines - 1, engineIndex)];
    std::array<juce::String, numSkinSlots> paths;

    paths[sliderThumbSlot] = factoryart::sliderThumbArtPath (family);
    for (int knob = 0; knob < 4; ++knob)
    {
        paths[(size_t) (rateOffSlot + knob)] = factoryart::knobArtPath (4 * family + knob, false);
        paths[(size_t) (rateOnSlot + knob)] = factoryart::knobArtPath (4 * family + knob, true);
    }
    paths[mixSheetSlot] = factoryart::mixKnobArtPath (family);
    return paths;
}

std::pair<juce::String, juce::String> getFactoryKnobArtPaths (int artIndex)
{
    return { factoryart::knobArtPath (artIndex, false), factoryart::knobArtPath (artIndex, true) };
}

juce::String getFactoryMixArtPath (int artIndex)
{
    return factoryart::mixKnobArtPath (artIndex);
}

juce::String getFactoryThumbArtPath (int artIndex)
{
    return factoryart::sliderThumbArtPath (artIndex);
}

SkinImageLoader setSkinImageLoader (SkinImageLoader loader)
{
    return skinImageLoader.exchange (loader != nullptr ? loader : &loadFromRepository);
}

juce::Image loadSkinImage (const juce::String& path)
{
    if (path.isEmpty())
        return {};

    return skinImageLoader.load() (path);
}

juce::Image makeSemiTransparentPixelsOpaque (const juce::Image& image)
{
    if (! image.isValid())
        return {};

    auto copy = juce::SoftwareImageType().convert (image).createCopy();
    if (copy.getFormat() != juce::Image::ARGB)
        return copy;

    juce::Image::BitmapData pixels (copy, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < pixels.height; ++y)
    {
        auto* p = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y));

        for (int x = 0; x < pixels.width; ++x, ++p)
        {
            const auto alpha = (juce::uint32) p->getAlpha();
            if (alpha == 0 || alpha == 255)
                continue;

            auto straight = [alpha] (juce::uint8 channel)
            { return (juce::uint8) juce::jmin (255u, ((juce::uint32) channel * 255u) / alpha); };

            p->setARGB (255, straight (p->getRed()), straight (p->getGreen()), straight (p->getBlue()));
        }
    }

    return copy;
}

juce::Image loadKnobSkinImage (const juce::String& path)
{
    auto image = loadSkinImage (path);

    if (! image.isValid() || image.getFormat() != juce::Image::ARGB)
        return image;

    const auto probe = image.getPixelAt (juce::jmin (image.getWidth() - 1, 192), juce::jmin (image.getHeight() - 1, 192));
    const auto alpha = probe.getAlpha();

    return (alpha >= 1 && alpha <= 254) ? makeSemiTransparentPixelsOpaque (image) : image;
}

//==============================================================================
std::vector<std::function<void()>> factoryThemePackJobs (int engineIndex, const SkinArtSizes& sizes, ThemeAssetPack& pack,
                                                         const std::atomic<bool>* cancel)
{
    pack.sizes = sizes;
    const auto paths = factoryThemePackPaths (engineIndex);
    std::vector<std::function<void()>> jobs;
    for (int slot = 0; slot < numSkinSlots; ++slot)
        if (paths[(size_t) slot].isNotEmpty())
            jobs.push_back ([&pack, path = paths[(size_t) slot], slot, sizes, cancel]
            {
                // What a raised flag skips is the pack's loss, not the
                // store's: nothing half-made is kept.
                if (cancel == nullptr || ! cancel->load())
                    pack[slot] = loadSkinPiece (path, sheetKindOfSlot (slot), sizes);
            });
    return jobs;
}

ThemeAssetPack buildFactoryThemePack (int engineIndex, const SkinArtSizes& sizes, const std::atomic<bool>* cancel)
{
    ThemeAssetPack pack;
    // Every picture side by side on the repository's workers.
    AssetRepository::getInstance().runSideBySide (factoryThemePackJobs (engineIndex, sizes, pack, cancel));
    pack.complete = cancel == nullptr || ! cancel->load();
    return pack;
}

std::optional<ThemeAssetPack> findFactoryThemePack (int engineIndex, const SkinArtSizes& sizes)
{
    const auto paths = factoryThemePackPaths (engineIndex);
    ThemeAssetPack pack;
    pack.sizes = sizes;
    for (int slot = 0; slot < numSkinSlots; ++slot)
    {
        if (paths[(size_t) slot].isEmpty())
            continue;
        auto image = findSkinPiece (paths[(size_t) slot], sheetKindOfSlot (slot), sizes);
        if (! image.has_value())
            return std::nullopt;
        pack[slot] = *image;
    }
    return pack;
}

void parkFactoryThemePack (int engineIndex, const SkinArtSizes& sizes, const std::atomic<bool>* cancel)
{
    const auto paths = factoryThemePackPaths (engineIndex);
    std::vector<std::function<void()>> jobs;
    for (int slot = 0; slot < numSkinSlots; ++slot)
        if (paths[(size_t) slot].isNotEmpty())
            jobs.push_back ([path = paths[(size_t) slot], slot, sizes, cancel]
                            { parkSkinPiece (path, sheetKindOfSlot (slot), sizes, cancel); });
    AssetRepository::getInstance().runSideBySide (std::move (jobs));
}

bool isFactoryThemePackReady (int engineIndex, const SkinArtSizes& sizes)
{
    const auto paths = factoryThemePackPaths (engineIndex);
    for (int slot = 0; slot < numSkinSlots; ++slot)
        if (! isSkinPieceReady (paths[(size_t) slot], sheetKindOfSlot (slot), sizes))
            return false;
    return true;
}

//==============================================================================
juce::Image readUserImageOnMessageThread (const juce::File& file, SheetKind)
{
    return AssetImageCache::getInstance().getImage (file);
}

juce::String userPieceKey (const juce::File& file, SheetKind kind, const SkinArtSizes& sizes)
{
    return "user:" + file.getFullPathName() + "|" + juce::String (file.getLastModificationTime().toMilliseconds()) + "|"
           + juce::String (file.getSize()) + "|" + kindName (kind) + "|" + sizeTag (kind, sizes);
}

namespace
{
ArtStore::Maker userMaker (const juce::File& file, SheetKind kind, const SkinArtSizes& sizes)
{
    return [file, kind, sizes]() -> juce::Image
    {
        const int side = sizes.sideOf (kind);
        auto picture = side > 0 ? decodeUserPicture (file, [kind] (int w, int h) { return factorySheetGrid (kind, w, h); }, side)
                                : decodeUserPicture (file, nullptr, 0);
        return fitToSkinSize (picture, kind, sizes);
    };
}

/** A user file stored anew under the same path makes the pieces of its
    old contents useless: they go. */
void forgetOlderContents (const juce::File& file, const juce::String& key)
{
    const auto prefix = "user:" + file.getFullPathName() + "|";
    const auto current = key.upToLastOccurrenceOf ("|", false, false).upToLastOccurrenceOf ("|", false, false);
    ArtStore::getInstance().forget ([&] (const juce::String& k) { return k.startsWith (prefix) && ! k.startsWith (current); });
}
} // namespace

juce::Image loadUserPiece (const juce::File& file, SheetKind kind, const SkinArtSizes& sizes)
{
    if (! file.existsAsFile())
        return {};
    const auto key = userPieceKey (file, kind, sizes);
    if (! ArtStore::getInstance().isReady (key))
        forgetOlderContents (file, key);
    return ArtStore::getInstance().get (key, userMaker (file, kind, sizes), ArtStore::Keep::withinBudget);
}

bool isUserPieceReady (const juce::File& file, SheetKind kind, const SkinArtSizes& sizes)
{
    return ! file.existsAsFile() || ArtStore::getInstance().isReady (userPieceKey (file, kind, sizes));
}

void parkUserPiece (const juce::File& file, SheetKind kind, const SkinArtSizes& sizes, const std::atomic<bool>* cancel)
{
    if (! file.existsAsFile())
        return;
    const auto key = userPieceKey (file, kind, sizes);
    if (! ArtStore::getInstance().isReady (key))
        forgetOlderContents (file, key);
    ArtStore::getInstance().park (key, userMaker (file, kind, sizes), ArtStore::Keep::withinBudget, cancel);
}

juce::Array<juce::File> customVisualUserFiles (const CustomEngineVisual& visual)
{
    juce::Array<juce::File> files;
    for (const auto& ref : visual.assets)
        if (ref.source == "user")
            if (const auto file = getUserAssetFile (ref); file != juce::File())
                files.addIfNotAlreadyThere (file);
    return files;
}

std::vector<std::pair<juce::String, SheetKind>> customVisualFactoryPieces (const CustomEngineVisual& visual)
{
    // The slots the user's art fills need no factory picture.
    auto hasUser = [&visual] (const juce::String& role)
    {
        const auto* ref = findAssetRefByRole (visual.assets, role);
        return ref != nullptr && ref->source == "user";
    };
    const auto paths = customFactoryPaths (visual);
    std::vector<std::pair<juce::String, SheetKind>> pieces;
    for (int knob = 0; knob < 4; ++knob)
    {
        const juce::String base = juce::String (knobNames[knob]) + "_knob";
        const bool off = hasUser (base + "_off"), on = hasUser (base + "_on"), both = hasUser (base);
        if (! (off || both))
            pieces.push_back ({ paths[(size_t) (rateOffSlot + knob)], SheetKind::knob });
        if (! (off || on || both))
            pieces.push_back ({ paths[(size_t) (rateOnSlot + knob)], SheetKind::knob });
    }
    if (! hasUser ("mix_knob"))
        pieces.push_back ({ paths[mixSheetSlot], SheetKind::mix });
    if (! hasUser ("slider_thumb"))
        pieces.push_back ({ paths[sliderThumbSlot], SheetKind::still });
    return pieces;
}

ThemeAssetPack buildCustomVisualPack (const CustomEngineVisual& visual, const UserImageReader& readUser, const SkinArtSizes* sizes)
{
    // The user's own art first: only the slots it leaves empty read factory
    // art, so a look made of full-size user sheets decodes nothing twice.
    ThemeAssetPack pack;
    if (sizes != nullptr)
        pack.sizes = *sizes;
    for (int knob = 0; knob < 4; ++knob)
        applyUserKnobArt (pack, visual, knob, readUser);

    if (const auto mix = userImageForRole (visual, "mix_knob", SheetKind::mix, readUser); mix.isValid())
        pack[mixSheetSlot] = mix;

    if (const auto thumb = userImageForRole (visual, "slider_thumb", SheetKind::still, readUser); thumb.isValid())
        pack[sliderThumbSlot] = thumb;

    const auto factoryPaths = customFactoryPaths (visual);
    auto loadFactory = [sizes] (const juce::String& path, int slot)
    {
        const auto kind = sheetKindOfSlot (slot);
        if (sizes == nullptr)
            return slot == sliderThumbSlot ? loadSkinImage (path) : loadKnobSkinImage (path);
        return loadCustomFactoryPiece (path, kind, *sizes);
    };

    std::vector<std::function<void()>> jobs;
    for (int slot = 0; slot < numSkinSlots; ++slot)
        if (factoryPaths[(size_t) slot].isNotEmpty() && ! pack[slot].isValid())
            jobs.push_back ([&pack, &factoryPaths, &loadFactory, slot] { pack[slot] = loadFactory (factoryPaths[(size_t) slot], slot); });

    if (sizes != nullptr)
        AssetRepository::getInstance().runSideBySide (std::move (jobs));
    else
        for (auto& job : jobs)
            job();

    return pack;
}

juce::Image loadCustomFactoryPiece (const juce::String& path, SheetKind kind, const SkinArtSizes& sizes)
{
    if (path.isEmpty())
        return {};
    const auto [key, maker] = customFactoryPiece (path, kind, sizes);
    return ArtStore::getInstance().get (key, maker);
}

void parkCustomFactoryPiece (const juce::String& path, SheetKind kind, const SkinArtSizes& sizes, const std::atomic<bool>* cancel)
{
    if (path.isEmpty())
        return;
    const auto [key, maker] = customFactoryPiece (path, kind, sizes);
    ArtStore::getInstance().park (key, maker, ArtStore::Keep::always, cancel);
}

bool isCustomFactoryPieceReady (const juce::String& path, SheetKind kind, const SkinArtSizes& sizes)
{
    return path.isEmpty() || ArtStore::getInstance().isReady (customFactoryPiece (path, kind, sizes).first);
}
} // namespace marivolute::ui
