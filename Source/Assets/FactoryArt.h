#pragma once

#include <juce_core/juce_core.h>
#include <vector>

/** The factory art of the external asset pack: where each picture lies in the
    pack and how its frames are laid out. The plug-in's readers and the pack
    generator both take paths and geometry from here. */
namespace marivolute::factoryart
{
/** A grid of frames, numbered row by row; the cell of column c, row r starts
    at (padding + c * stride, padding + r * stride). */
struct SheetGeometry
{
    int columns = 1;
    int frames = 1;
    int frameWidth = 0;
    int frameHeight = 0;
    int padding = 0;
    int stride = 0;
    /** The frame shown for the role in previews. */
    int previewFrame = 0;

    /** Width of a sheet whose last row is full: padding + columns * stride. */
    int sheetWidth() const { return padding + columns * stride; }
    int sheetHeight() const { return padding + ((frames + columns - 1) / columns) * stride; }
};

/** Rate, Depth, Offset, Width sheets (off and on): 10 x 10 frames of 300. */
inline constexpr SheetGeometry knobSheet { 10, 100, 300, 300, 12, 312, 50 };
/** Mix sheet of exactly 1632 x 1632: 10 x 10 frames of 150. */
inline constexpr SheetGeometry mixSheet { 10, 100, 150, 150, 12, 162, 50 };
/** Mix sheet of any other size: 13 columns of 512 frames, last frame = minimum. */
inline constexpr SheetGeometry largeMixSheet { 13, 156, 512, 512, 64, 576, 78 };
/** HQ switch: 5 x 5 cells of 512 without padding; frame 0 is on, 17 off, and
    the widget reads frames 0 to 17 only (18 to 24 repeat "off"). */
inline constexpr SheetGeometry switchSheet { 5, 25, 512, 512, 0, 512, 17 };
inline constexpr int switchOnFrame = 0;
inline constexpr int switchOffFrame = 17;

inline constexpr int panelWidth = 1400, panelHeight = 725;
/** Ink of the captions printed on the panels: pale on the dark families,
    dark on the white one. */
inline constexpr juce::uint32 panelCaptionInkOnDark = 0xffebe6d8;
inline constexpr juce::uint32 panelCaptionInkOnLight = 0xff1c1d21;
/** The metal of a family's panels and the accent its lamps light in; a
    pale metal (white) takes dark engravings instead of light ones. */
struct PanelFinish
{
    juce::uint32 body = 0, accent = 0;
    bool light = false;
};
inline constexpr int sliderThumbWidth = 200, sliderThumbHeight = 400;
inline constexpr int thumbnailSize = 512;

/** Colour families of the art, by their words in paths. */
enum class Family { green, red, blue, purple, black, white };
juce::String familyWord (Family f);
PanelFinish panelFinish (Family f);
/** The finish of panel panelIndex: 0 green, 1 blue, 2 red, 3 purple, 4 black, 5 white (clamped). */
PanelFinish panelFinish (int panelIndex);

/** Knob art: art index 0..23 = 4 * family + knob (families green, red, blue,
    purple, black, white; knobs rate, depth, offset, width); clamped. The
    white family shares one sheet for both light states. */
juce::String knobArtPath (int artIndex, bool lightOn);
/** Mix sheet by mix index: 0 green, 1 red, 2 blue, 3 purple, 4 black, 5+ white; negative gives green. */
juce::String mixKnobArtPath (int mixIndex);
/** Slider thumb: 0 and below green, 1 red, 2 blue, 3 purple, 4 and above black. */
juce::String sliderThumbArtPath (int thumbIndex);
/** Panels, thumbnails and switches by panel index: 0 green, 1 blue, 2 red,
    3 purple, 4 black, 5 white (clamped; switches: any other index gives the
    default switch). */
juce::String backpanelArtPath (int panelIndex, bool lightOn);
juce::String thumbnailArtPath (int panelIndex);
juce::String switchArtPath (int panelIndex);
inline constexpr const char* defaultSwitchArtPath = "switch_a_spritesheet.png";
inline constexpr const char* neutralBackpanelArtPath = "MIX/white_light_off_backpanel.png";

/** One file of the pack, with what it shows. */
struct PackFile
{
    enum class Kind { knob, mix, hqSwitch, thumb, panel, thumbnail };
    juce::String path;
    Kind kind;
    Family family;
    int knob = 0;          // 0 rate, 1 depth, 2 offset, 3 width (knob sheets)
    bool lightOn = false;  // knob sheets and panels
    bool neutral = false;  // the default switch and the white main knob
    int width = 0, height = 0;
};

/** Every file the readers ask the pack for, each once. */
std::vector<PackFile> packFiles();
} // namespace marivolute::factoryart
