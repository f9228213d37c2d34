#pragma once

// What a re-skin chooses for the visual shown: the engine accent colour, the
// two faceplate backgrounds (user art over the factory set), the HQ switch
// art (a user sheet, user stills, or the factory sheet of the panel set),
// the value font and the readout text colours. Message thread (user art
// comes through the unlocked user image cache).

#include "BackpanelCache.h"
#include "EditorLayout.h"
#include "../Engines/CustomEngineVisual.h"

#include <juce_graphics/juce_graphics.h>
#include <functional>

/** 0 0xff80ef80, 1 0xff7fb8ff, 2 0xffff8d8b, 3 0xffb88dd8, any other white. */
juce::Colour engineAccentColour (int index);

/** Off and on backgrounds of a visual: user "background_off", "background_on"
    and "background" art over the factory pair of its background set. */
BackpanelPair resolveCustomBackgrounds (const marivolute::CustomEngineVisual& visual);

namespace marivolute::skin
{
/** How a user's stored picture is decoded: the message thread's unlocked
    user image cache by default, the shared decodes on workers. */
using UserFileReader = std::function<juce::Image (const juce::File& file)>;
juce::Image readUserFileOnMessageThread (const juce::File& file);

/** resolveCustomBackgrounds with the factory pair given. A one-core
    engine's factory pair loses the switch's printed ring and name, unless
    the pair is one the faceplate drew for the engine (printsSwitch false),
    which marks only what it shows. */
BackpanelPair resolveBackgrounds (const CustomEngineVisual& visual, const BackpanelPair& factory,
                                  const UserFileReader& readUser = readUserFileOnMessageThread, bool printsSwitch = true);

/** The decoded user image of a role: only when the visual's first ref of the
    role has source "user" and its file decodes; else null. */
juce::Image userImageForRole (const CustomEngineVisual& visual, const juce::String& role,
                              const UserFileReader& readUser = readUserFileOnMessageThread);

/** HQ switch art: a sprite sheet, or an off and an on still. All null means
    the switch's own default sheet. */
struct HqSwitchArt
{
    juce::Image sheet, off, on;
};

/** Loads a factory pack image by path (software image). */
using FactoryImageLoader = std::function<juce::Image (const juce::String& path)>;

/** The repository's software image of a pack path. */
juce::Image loadFactoryPackImage (const juce::String& path);

/** The HQ switch sheets a factory engine colour may show: its own and the
    switch's default sheet. */
juce::StringArray factoryEngineSwitchPaths (int engineIndex);

/** A user "hq_switch" (else "_off", else "_on") image of at least 1024 x 1024
    is the sheet; else user stills (off from "hq_switch_off" or "hq_switch",
    on from "hq_switch_on" or off); else the factory sheet of the visual's
    background set ("switch_a_spritesheet.png" outside 0 .. 4). */
HqSwitchArt chooseHqSwitchArt (const CustomEngineVisual& visual, const FactoryImageLoader& loadFactory = loadFactoryPackImage,
                               const UserFileReader& readUser = readUserFileOnMessageThread);

/** The visual's value font id, "technology" when it has none. */
juce::String valueFontIdOf (const CustomEngineVisual& visual);

/** Text colour of readout c (0 rate .. 5 mix): the visual's own colour for the
    control when it has one, else its value colour; the layout's colour
    instead when its colour mode is non-zero; alpha times valueTextAlphaPct
    (0 .. 100) / 100. */
juce::Colour readoutTextColour (const CustomEngineVisual& visual, const EditorLayout& layout, int control);
} // namespace marivolute::skin
