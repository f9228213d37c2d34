#include "SkinPacks.h"

#include "../Assets/AssetRepository.h"
#include "../Engines/AssetSets.h"
#include "../Assets/FactoryArt.h"
#include "../Assets/UserAssetStore.h"
#include "../Assets/UserImageDecodes.h"

#include "../Util/FrameGrid.h"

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
    return AssetRepository::getInstance().getImage (path, true).image;
}

std::atomic<SkinImageLoader> skinImageLoader { &loadFromRepository };
std::atomic<int> skinFrameSide { 0 };

FrameGrid gridOf (const factoryart::SheetGeometry& g)
{
    return { g.columns, g.frames, g.frameWidth, g.frameHeight, g.padding, g.padding, g.stride };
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
} // namespace

ThemeAssetCache& getThemeAssetCache()
{
    static ThemeAssetCache cache;
    return cache;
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

void prefetchSkinImages (const juce::StringArray& paths)
{
    // Only the repository decodes; a test loader serves its images at once.
    if (skinImageLoader.load() == &loadFromRepository)
        AssetRepository::getInstance().prefetch (paths);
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

int getSkinFrameSide() noexcept
{
    return skinFrameSide.load();
}

void setSkinFrameSide (int side)
{
    skinFrameSide.store (juce::jmax (0, side));
}

bool raiseSkinFrameSide (int side)
{
    const int largest = juce::jmax (factoryart::knobSheet.frameWidth, factoryart::largeMixSheet.frameWidth);
    // Exactly the size shown: drawn 1:1, a frame keeps the pixels the full
    // sheet would give; a larger cell would resample it a second time.
    const int rounded = juce::jlimit (0, largest, side);
    if (rounded <= 0)
        return false;
    int current = skinFrameSide.load();
    do
    {
        if (current >= rounded)
            return false;
    } while (! skinFrameSide.compare_exchange_weak (current, rounded));

    auto& cache = getThemeAssetCache();
    const juce::ScopedLock sl (cache.lock);
    for (int e = 0; e < numFactoryEngines; ++e)
        if (cache.loaded[(size_t) e] && ! isThemePackCurrent (cache.packs[(size_t) e]))
        {
            cache.packs[(size_t) e] = {};
            cache.loaded[(size_t) e] = false;
        }
    return true;
}

bool isThemePackCurrent (const ThemeAssetPack& pack) noexcept
{
    return pack.frameSide == 0 || pack.frameSide >= skinFrameSide.load();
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
            break;
    }
    return std::nullopt;
}

juce::Image findHqSwitchSheet (const juce::String& path, bool* missing)
{
    if (auto image = AssetRepository::getInstance().findCompactSheet (path, getSkinFrameSide()))
        return *image;
    if (missing != nullptr)
        *missing = true;
    return {};
}

juce::Image loadHqSwitchSheet (const juce::String& path)
{
    return AssetRepository::getInstance()
        .getCompactSheet (path, [] (int w, int h) { return factorySheetGrid (SheetKind::hqSwitch, w, h); }, getSkinFrameSide())
        .image;
}

void prefetchHqSwitchSheets (const juce::StringArray& paths)
{
    AssetRepository::getInstance().prefetchCompactSheets (
        paths, [] (int w, int h) { return factorySheetGrid (SheetKind::hqSwitch, w, h); }, getSkinFrameSide());
}

juce::Image loadSkinSheet (const juce::String& path, SheetKind kind, int side)
{
    if (path.isEmpty())
        return {};
    if (kind == SheetKind::still || side <= 0)
        return loadSkinImage (path);

    auto gridFor = [kind] (int w, int h) { return factorySheetGrid (kind, w, h); };
    if (skinImageLoader.load() == &loadFromRepository)
        return AssetRepository::getInstance().getCompactSheet (path, gridFor, side).image;

    auto full = loadSkinImage (path);
    if (! full.isValid())
        return full;
    const auto grid = gridFor (full.getWidth(), full.getHeight());
    if (! grid.has_value() || side >= juce::jmax (grid->frameWidth, grid->frameHeight))
        return full;
    auto compact = makeCompactFrameSheet (full, *grid, side);
    return compact.isValid() ? compact : full;
}

ThemeAssetPack buildFactoryThemePack (int engineIndex, const std::atomic<bool>* cancel)
{
    const auto paths = factoryThemePackPaths (engineIndex);
    const int side = getSkinFrameSide();

    if (skinImageLoader.load() == &loadFromRepository)
    {
        // Every sheet decodes side by side on the repository's workers.
        auto& repository = AssetRepository::getInstance();
        juce::StringArray knobs, mix, stills;
        for (int slot = 0; slot < numSkinSlots; ++slot)
        {
            const auto& path = paths[(size_t) slot];
            if (path.isEmpty())
                continue;
            const auto kind = sheetKindOfSlot (slot);
            (kind == SheetKind::knob ? knobs : kind == SheetKind::mix ? mix : stills).add (path);
        }
        if (side > 0)
        {
            repository.prefetchCompactSheets (knobs, [] (int w, int h) { return factorySheetGrid (SheetKind::knob, w, h); }, side);
            repository.prefetchCompactSheets (mix, [] (int w, int h) { return factorySheetGrid (SheetKind::mix, w, h); }, side);
        }
        else
        {
            stills.addArray (knobs);
            stills.addArray (mix);
        }
        repository.prefetch (stills);
    }

    ThemeAssetPack pack;
    pack.frameSide = side;
    for (int slot = 0; slot < numSkinSlots; ++slot)
    {
        if (cancel != nullptr && cancel->load())
        {
            pack.complete = false;
            break;
        }
        if (paths[(size_t) slot].isNotEmpty())
            pack[slot] = loadSkinSheet (paths[(size_t) slot], sheetKindOfSlot (slot), side);
    }

    return pack;
}

juce::Image readUserImageOnMessageThread (const juce::File& file, SheetKind)
{
    return AssetImageCache::getInstance().getImage (file);
}

juce::Image readSharedUserImage (const juce::File& file, SheetKind kind)
{
    if (kind != SheetKind::knob && kind != SheetKind::mix)
        return UserImageDecodes::getInstance().get (file);
    return UserImageDecodes::getInstance().get (file, [kind] (int w, int h) { return factorySheetGrid (kind, w, h); },
                                                getSkinFrameSide());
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

ThemeAssetPack buildCustomVisualPack (const CustomEngineVisual& visual, const UserImageReader& readUser)
{
    // The user's own art first: only the slots it leaves empty read factory
    // art, so a look made of full-size user sheets decodes nothing twice.
    ThemeAssetPack pack;
    for (int knob = 0; knob < 4; ++knob)
        applyUserKnobArt (pack, visual, knob, readUser);

    if (const auto mix = userImageForRole (visual, "mix_knob", SheetKind::mix, readUser); mix.isValid())
        pack[mixSheetSlot] = mix;

    if (const auto thumb = userImageForRole (visual, "slider_thumb", SheetKind::still, readUser); thumb.isValid())
        pack[sliderThumbSlot] = thumb;

    const int knobArt[4] = { visual.rate_knob_sprite, visual.depth_knob_sprite, visual.offset_knob_sprite,
                             visual.width_knob_sprite };
    std::array<juce::String, numSkinSlots> factoryPaths;
    for (int knob = 0; knob < 4; ++knob)
        std::tie (factoryPaths[(size_t) (rateOffSlot + knob)], factoryPaths[(size_t) (rateOnSlot + knob)]) =
            getFactoryKnobArtPaths (knobArt[knob]);
    factoryPaths[mixSheetSlot] = getFactoryMixArtPath (visual.mix_knob_sprite);
    factoryPaths[sliderThumbSlot] = getFactoryThumbArtPath (visual.slider_thumb_sprite);

    juce::StringArray wanted;
    for (int slot = 0; slot < numSkinSlots; ++slot)
        if (factoryPaths[(size_t) slot].isNotEmpty() && ! pack[slot].isValid())
            wanted.addIfNotAlreadyThere (factoryPaths[(size_t) slot]);
    prefetchSkinImages (wanted);

    for (int slot = 0; slot < numSkinSlots; ++slot)
        if (factoryPaths[(size_t) slot].isNotEmpty() && ! pack[slot].isValid())
            pack[slot] = slot == sliderThumbSlot ? loadSkinImage (factoryPaths[(size_t) slot])
                                                 : loadKnobSkinImage (factoryPaths[(size_t) slot]);

    return pack;
}
} // namespace marivolute::ui
