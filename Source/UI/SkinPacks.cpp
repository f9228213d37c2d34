#include "SkinPacks.h"

#include "../Assets/AssetRepository.h"
#include "../Engines/AssetSets.h"
#include "../Assets/FactoryArt.h"
#include "../Assets/UserAssetStore.h"

#include <atomic>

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

/** The user's own image for a role, when the visual's first ref of that
    role is a user asset that decodes. */
juce::Image userImageForRole (const CustomEngineVisual& visual, const juce::String& role)
{
    const auto* ref = findAssetRefByRole (visual.assets, role);

    if (ref == nullptr || ref->source != "user")
        return {};

    const auto file = getUserAssetFile (*ref);
    return file == juce::File() ? juce::Image() : AssetImageCache::getInstance().getImage (file);
}

void applyUserKnobArt (ThemeAssetPack& pack, const CustomEngineVisual& visual, int knob)
{
    const juce::String base = juce::String (knobNames[knob]) + "_knob";
    const int offSlot = rateOffSlot + knob;
    const int onSlot = rateOnSlot + knob;

    const auto userOff = userImageForRole (visual, base + "_off");
    const auto userOn = userImageForRole (visual, base + "_on");

    if (userOff.isValid() || userOn.isValid())
    {
        // A lone off image serves both states; a lone on image leaves the
        // factory off art in place.
        if (userOff.isValid())
            pack[offSlot] = userOff;

        pack[onSlot] = userOn.isValid() ? userOn : userOff;
        return;
    }

    if (const auto userBase = userImageForRole (visual, base); userBase.isValid())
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

ThemeAssetPack buildFactoryThemePack (int engineIndex)
{
    const auto paths = factoryThemePackPaths (engineIndex);
    ThemeAssetPack pack;

    for (int slot = 0; slot < numSkinSlots; ++slot)
        if (paths[(size_t) slot].isNotEmpty())
            pack[slot] = loadSkinImage (paths[(size_t) slot]);

    return pack;
}

ThemeAssetPack buildCustomVisualPack (const CustomEngineVisual& visual)
{
    ThemeAssetPack pack;
    const int knobArt[4] = { visual.rate_knob_sprite, visual.depth_knob_sprite, visual.offset_knob_sprite,
                             visual.width_knob_sprite };

    for (int knob = 0; knob < 4; ++knob)
    {
        const auto [offPath, onPath] = getFactoryKnobArtPaths (knobArt[knob]);
        pack[rateOffSlot + knob] = loadKnobSkinImage (offPath);
        pack[rateOnSlot + knob] = loadKnobSkinImage (onPath);
    }

    pack[mixSheetSlot] = loadKnobSkinImage (getFactoryMixArtPath (visual.mix_knob_sprite));
    pack[sliderThumbSlot] = loadSkinImage (getFactoryThumbArtPath (visual.slider_thumb_sprite));

    for (int knob = 0; knob < 4; ++knob)
        applyUserKnobArt (pack, visual, knob);

    if (const auto mix = userImageForRole (visual, "mix_knob"); mix.isValid())
        pack[mixSheetSlot] = mix;

    if (const auto thumb = userImageForRole (visual, "slider_thumb"); thumb.isValid())
        pack[sliderThumbSlot] = thumb;

    return pack;
}
} // namespace marivolute::ui
