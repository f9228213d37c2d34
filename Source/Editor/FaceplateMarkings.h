#pragma once

// What the factory backpanels print around the controls: a ring where each
// knob and the HQ switch sit, the Color slider's slot, and each control's
// caption. The controls themselves carry no captions (they are hidden, the
// art names them), so the art has to follow the faceplate layout the editor
// uses for the factory engines. Positions are in panel pixels, the
// generated panel's own size; the editor stretches the panel over the
// faceplate, so a panel pixel is half a layout unit.

#include "FaceplateArrangement.h"

#include <juce_graphics/juce_graphics.h>
#include <array>

namespace marivolute::faceplate
{
struct PanelMarkings
{
    /** Rings in the order rate, depth, offset, width, mix, HQ switch. */
    enum Ring { rateRing, depthRing, offsetRing, widthRing, mixRing, hqRing, numRings };
    struct Circle
    {
        juce::Point<float> centre;
        float radius = 0.0f;
    };
    std::array<Circle, numRings> rings;

    /** Captions "RATE" .. "MIX" (in control order), then "HQ". */
    static constexpr int numCaptions = numControls + 1;
    struct Caption
    {
        juce::String text;
        juce::Rectangle<float> box;
    };
    std::array<Caption, numCaptions> captions;
    float captionHeight = 0.0f; // font height of the captions

    /** The recess the Color slider's thumb runs in. */
    juce::Rectangle<float> sliderSlot;

    /** The supplied panels' header rail (vents and lamp window) and the
        light pipe along their lower edge: nothing the faceplate shows may
        lie under them. */
    juce::Rectangle<float> rail, lightPipe;

    /** Where the Mix readout is written: the mix ring leaves a gap there, so
        that its glow with HQ lit never runs through the value. */
    juce::Rectangle<float> mixReadout;
};

/** The arc of a ring that keeps clear of a box (grown by margin), as the
    start and end angles of JUCE's addCentredArc (clockwise from twelve
    o'clock, end above start); the whole circle when it meets nothing. */
juce::Range<float> ringArcClearOf (const PanelMarkings::Circle& ring, juce::Rectangle<float> box, float margin);

/** Layout scale at which a faceplate arrangement is in panel pixels. */
inline constexpr float panelLayoutScale = 2.0f;

/** Caption height on the panels, in layout units: larger than the editor's
    own caption size (12.25), because the art scales with the editor and has
    no minimum; at the smallest scale the letters stay about seven pixels. */
inline constexpr float panelCaptionUnits = 16.0f;

/** The markings of backpanel panelIndex (0 green, 1 blue, 2 red, 3 purple,
    4 black: the factory engines of those indices; 5 white: the neutral
    panel custom engines choose, placed as the first engine colour places a
    custom engine's controls). The caption font is the faceplate's caption
    face at the panels' caption height. */
PanelMarkings factoryPanelMarkings (int panelIndex, const juce::Font& captionFont);

/** The same with the embedded caption face (IBM Plex Sans SemiBold). */
PanelMarkings factoryPanelMarkings (int panelIndex);

/** The caption face at a height. */
juce::Font panelCaptionFont (float height);

/** Where panel panelIndex prints the HQ switch's ring and its caption, in
    panel pixels; worked out once per process (any thread). */
struct HqMarkings
{
    PanelMarkings::Circle ring;
    juce::Rectangle<float> caption;
};
const HqMarkings& hqMarkingsOf (int panelIndex);

/** A copy of a factory panel (the marks scale with its size) without
    the HQ switch's ring and caption, for an engine that shows no switch
    there: each row across a mark is filled from the metal either side of it,
    which keeps the panel's horizontal brushing. The rest of the panel is
    unchanged; a null image stays null. */
juce::Image withoutHqMarkings (const juce::Image& panel, const HqMarkings& marks);
} // namespace marivolute::faceplate
