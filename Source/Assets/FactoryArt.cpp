/*
 * Builds the pack-relative path of each factory picture from an index, and lists those files with
 * their kind, family and pixel size. An index is brought into range, turned into a family through
 * one of two order tables, and spelled into the path with that family's word. The two tables
 * disagree at positions 1 and 2, so an index for a knob, mix or thumb must not be reused for a
 * panel, thumbnail or switch. packFiles runs the same path functions over their index ranges, so a
 * renamed path changes in the list as well.
 */
#include "FactoryArt.h"

namespace marivolute::factoryart
{
namespace
{
// Knob, mix and thumb art runs green, red, blue, ...; panels, thumbnails and
// switches follow the engine order green, blue, red, ...
constexpr Family artOrder[] = { Family::green, Family::red, Family::blue, Family::purple, Family::black, Family::white };
constexpr Family panelOrder[] = { Family::green, Family::blue, Family::red, Family::purple, Family::black, Family::white };
const char* const knobWords[] = { "rate", "depth", "offset", "width" };
} // namespace

juce::String familyWord (Family f)
{
    switch (f)
    {
        case Family::green: return "green";
        case Family::red: return "red";
        case Family::blue: return "blue";
        case Family::purple: return "purple";
        case Family::black: return "black";
        // White leaves the switch for the final return, which also answers a value outside the
        // enum.
        case Family::white: break;
    }
    return "white";
}

PanelFinish panelFinish (Family f)
{
    switch (f)
    {
        case Family::green: return { 0xff283a2b, 0xff9dbd78, false };
        case Family::blue: return { 0xff1f2b3c, 0xff7fb8ff, false };
        case Family::red: return { 0xff3a2221, 0xffff8d8b, false };
        case Family::purple: return { 0xff2e2538, 0xffb88dd8, false };
        case Family::black: return { 0xff17181b, 0xffd4d4d4, false };
        case Family::white: break;
    }
    return { 0xffc3c6cc, 0xffffffff, true };
}

PanelFinish panelFinish (int panelIndex)
{
    return panelFinish (panelOrder[juce::jlimit (0, 5, panelIndex)]);
}

juce::String knobArtPath (int artIndex, bool lightOn)
{
    // Index 6 with the light on gives 6 / 4 = 1 (red) and 6 % 4 = 2 (offset), hence
    // "red/offset/red_3_on.png": the number in the name counts from one.
    const int index = juce::jlimit (0, 23, artIndex);
    if (index >= 20)
        return "MIX/white_main_knob_spritesheet.png";
    const auto family = familyWord (artOrder[index / 4]);
    const int knob = index % 4;
    return family + "/" + knobWords[knob] + "/" + family + "_" + juce::String (knob + 1) + (lightOn ? "_on.png" : "_off.png");
}

juce::String mixKnobArtPath (int mixIndex)
{
    const int index = juce::jlimit (0, 5, mixIndex);
    if (index == 5)
        return "MIX/white_mix_knob_spritesheet.png";
    const auto family = familyWord (artOrder[index]);
    return family + "/" + family + "_mix_knob_spritesheet.png";
}

juce::String sliderThumbArtPath (int thumbIndex)
{
    const int index = juce::jlimit (0, 4, thumbIndex);
    // This name has a double underscore, so the pattern below cannot produce it.
    if (index == 4)
        return "black/black__slider_thumb.png";
    const auto family = familyWord (artOrder[index]);
    return family + "/" + family + "_slider_thumb.png";
}

juce::String backpanelArtPath (int panelIndex, bool lightOn)
{
    return "MIX/" + familyWord (panelOrder[juce::jlimit (0, 5, panelIndex)]) + (lightOn ? "_light_on_backpanel.png" : "_light_off_backpanel.png");
}

juce::String thumbnailArtPath (int panelIndex)
{
    return "engine_thumbnails/" + familyWord (panelOrder[juce::jlimit (0, 5, panelIndex)]) + "_thumbnail.png";
}

juce::String switchArtPath (int panelIndex)
{
    // Tested rather than clamped: index 5 and negative ones get the default switch, and panelOrder
    // is read only at 0 to 4.
    if (panelIndex < 0 || panelIndex > 4)
        return defaultSwitchArtPath;
    const auto family = familyWord (panelOrder[panelIndex]);
    return family + "/" + family + "_switch_spritesheet.png";
}

std::vector<PackFile> packFiles()
{
    using Kind = PackFile::Kind;
    std::vector<PackFile> files;
    auto add = [&files] (PackFile f) {
        // The first entry with a path wins. Knob indices 20 to 23 in both light states all yield
        // the white sheet, so eight calls leave one entry, with knob 0.
        for (const auto& existing : files)
            if (existing.path == f.path)
                return;
        files.push_back (std::move (f));
    };

    for (int index = 0; index < 24; ++index)
        for (bool on : { false, true })
        {
            const bool white = index >= 20;
            // The white sheet serves both light states, so it is recorded as unlit and neutral.
            add ({ knobArtPath (index, on), Kind::knob, artOrder[index / 4], index % 4, on && ! white, white,
                   knobSheet.sheetWidth(), knobSheet.sheetHeight() });
        }
    for (int index = 0; index < 6; ++index)
        add ({ mixKnobArtPath (index), Kind::mix, artOrder[index], 0, false, false, mixSheet.sheetWidth(), mixSheet.sheetHeight() });
    for (int index = 0; index < 5; ++index)
        add ({ sliderThumbArtPath (index), Kind::thumb, artOrder[index], 0, false, false, sliderThumbWidth, sliderThumbHeight });
    for (int index = 0; index < 6; ++index)
    {
        for (bool on : { false, true })
            add ({ backpanelArtPath (index, on), Kind::panel, panelOrder[index], 0, on, false, panelWidth, panelHeight });
        add ({ thumbnailArtPath (index), Kind::thumbnail, panelOrder[index], 0, false, false, thumbnailSize, thumbnailSize });
    }
    // Index 5 falls outside switchArtPath's range on purpose here: it adds the default switch,
    // listed under white and marked neutral.
    for (int index = 0; index < 6; ++index)
        add ({ switchArtPath (index), Kind::hqSwitch, panelOrder[index], 0, false, index == 5,
               switchSheet.sheetWidth(), switchSheet.sheetHeight() });
    return files;
}
} // namespace marivolute::factoryart
