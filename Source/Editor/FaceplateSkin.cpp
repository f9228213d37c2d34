// Skin choices of a re-skin: accent, backgrounds, HQ switch art, value font
// and readout colours, each from the visual (and the layout's readout
// colour settings) alone.

#include "FaceplateSkin.h"
#include "FaceplateMarkings.h"

#include "../Engines/AssetSets.h"
#include "../Assets/FactoryArt.h"
#include "../Assets/UserAssetStore.h"
#include "../Engines/CustomEngineDefinition.h"
#include "../Util/FrameGrid.h"

juce::Colour engineAccentColour (int index)
{
    switch (index)
    {
        case 0: return juce::Colour (0xff80ef80);
        case 1: return juce::Colour (0xff7fb8ff);
        case 2: return juce::Colour (0xffff8d8b);
        case 3: return juce::Colour (0xffb88dd8);
        default: return juce::Colour (0xffffffff);
    }
}

BackpanelPair resolveCustomBackgrounds (const marivolute::CustomEngineVisual& visual)
{
    return marivolute::skin::resolveBackgrounds (visual, getFactoryBackpanelImages (visual.background_set));
}

namespace marivolute::skin
{
namespace
{
// An image that is already a software image comes back as it is, sharing its pixels, so the result
// is not to be drawn into.
juce::Image softwareCopy (const juce::Image& image)
{
    return image.isValid() ? juce::SoftwareImageType().convert (image) : juce::Image();
}

// The order of the list is the order of preference; null when none of the images is valid.
juce::Image firstValid (std::initializer_list<juce::Image> candidates)
{
    for (const auto& image : candidates)
        if (image.isValid())
            return image;
    return {};
}
} // namespace

juce::Image readUserFileOnMessageThread (const juce::File& file)
{
    return AssetImageCache::getInstance().getImage (file);
}

juce::Image userImageForRole (const CustomEngineVisual& visual, const juce::String& role, const UserFileReader& readUser)
{
    const auto* ref = findAssetRefByRole (visual.assets, role);
    if (ref == nullptr || ref->source != "user")
        return {};

    // A reference that leads to no file gives a null image without calling the reader, so the
    // caller's next choice takes over.
    const auto file = getUserAssetFile (*ref);
    return file == juce::File() ? juce::Image() : readUser (file);
}

BackpanelPair resolveBackgrounds (const CustomEngineVisual& visual, const BackpanelPair& factory, const UserFileReader& readUser,
                                  bool printsSwitch)
{
    const auto userOff = softwareCopy (userImageForRole (visual, "background_off", readUser));
    const auto userOn = softwareCopy (userImageForRole (visual, "background_on", readUser));
    const auto userBase = softwareCopy (userImageForRole (visual, "background", readUser));

    // The lit state falls back to the user's unlit picture before the shared one. With only
    // "background_off" supplied both states show it; with only "background_on" the unlit state
    // keeps the factory panel.
    BackpanelPair shown { firstValid ({ userOff, userBase, factory.first }),
                          firstValid ({ userOn, userOff, userBase, factory.second }) };

    // A factory panel prints a ring and "HQ" for the core switch; an engine
    // with one core shows no switch there, so its panel goes without them.
    if (visual.hq_control_hidden && printsSwitch)
    {
        const auto& marks = faceplate::hqMarkingsOf (visual.background_set);
        // Image equality here means the same pixel data, not the same look, so this holds only
        // while the factory image was chosen above. That is why the factory pair does not go
        // through softwareCopy: a converted image would no longer compare equal, and the printed
        // marks would stay.
        if (shown.first.isValid() && shown.first == factory.first)
            shown.first = faceplate::withoutHqMarkings (shown.first, marks);
        if (shown.second.isValid() && shown.second == factory.second)
            shown.second = faceplate::withoutHqMarkings (shown.second, marks);
    }
    return shown;
}

juce::Image loadFactoryPackImage (const juce::String& path)
{
    return ui::loadSkinImage (path);
}

juce::StringArray factoryEngineSwitchPaths (int engineIndex)
{
    juce::StringArray paths { factoryart::switchArtPath (getFactoryEngineVisual (juce::jlimit (0, 4, engineIndex)).background_set) };
    // An engine whose own sheet is the default one yields a single path, so callers see no
    // duplicate.
    paths.addIfNotAlreadyThere (factoryart::defaultSwitchArtPath);
    return paths;
}

HqSwitchArt chooseHqSwitchArt (const CustomEngineVisual& visual, const FactoryImageLoader& loadFactory,
                               const UserFileReader& readUser)
{
    const auto userSheet = userImageForRole (visual, "hq_switch", readUser);
    const auto userOff = userImageForRole (visual, "hq_switch_off", readUser);
    const auto userOn = userImageForRole (visual, "hq_switch_on", readUser);

    HqSwitchArt art;
    const auto candidate = firstValid ({ userSheet, userOff, userOn });
    // Measured as the file has it: a sheet may be kept at the size shown.
    const auto size = compactSourceSize (candidate);
    // Only the first valid image, in the order sheet, off, on, is measured, and both sides must
    // reach 1024. A 2048 x 512 "hq_switch" therefore counts as a still, and a larger
    // "hq_switch_off" beside it is then used as the off still, not as a sheet.
    if (candidate.isValid() && size.x >= 1024 && size.y >= 1024)
    {
        art.sheet = candidate;
        return art;
    }

    // On borrows from off, but off never borrows from on: with just a small "hq_switch_on", off
    // stays null and the art still counts as the user's, so no factory sheet is loaded.
    art.off = firstValid ({ userOff, userSheet });
    art.on = firstValid ({ userOn, art.off });
    if (art.off.isValid() || art.on.isValid())
        return art;

    art = {};
    // An empty loader leaves all three images null, which the switch takes as its own default
    // sheet.
    if (loadFactory != nullptr)
        art.sheet = loadFactory (factoryart::switchArtPath (visual.background_set));
    return art;
}

juce::String valueFontIdOf (const CustomEngineVisual& visual)
{
    return visual.value_text_font_id.isNotEmpty() ? visual.value_text_font_id : juce::String ("technology");
}

juce::Colour readoutTextColour (const CustomEngineVisual& v, const EditorLayout& layout, int control)
{
    // The rows stand in control order, since control indexes them directly; an index outside 0 to
    // 5 takes the nearest end.
    const std::pair<bool, juce::Colour> own[] = {
        { v.has_custom_rate_value_colour, v.rate_value_colour },     { v.has_custom_depth_value_colour, v.depth_value_colour },
        { v.has_custom_offset_value_colour, v.offset_value_colour }, { v.has_custom_width_value_colour, v.width_value_colour },
        { v.has_custom_color_value_colour, v.color_value_colour },   { v.has_custom_mix_value_colour, v.mix_value_colour },
    };
    const auto& entry = own[juce::jlimit (0, 5, control)];

    auto colour = entry.first ? entry.second : v.value_text_colour;
    // The layout's colour replaces even a control's own colour. It is stored as a signed int, and
    // the cast restores its ARGB bits.
    if (layout.get ("valueTextColourMode") != 0)
        colour = juce::Colour ((juce::uint32) layout.get ("valueTextColour"));

    // The percentage scales whatever alpha the chosen colour already has: alpha 128 at 50 percent
    // becomes 64. Values outside 0 to 100 are clamped first.
    const float alpha = (float) juce::jlimit (0, 100, layout.get ("valueTextAlphaPct")) * 0.01f;
    return colour.withMultipliedAlpha (alpha);
}
} // namespace marivolute::skin
