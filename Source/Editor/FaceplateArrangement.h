#pragma once

// Where every faceplate control goes and how it is dressed, computed from
// the layout values of the engine colour, the visual shown (offsets, scales,
// fonts, visibility, feel) and, for custom canvas shapes, a proportional
// layout of portrait, square and landscape canvases. Pure: the editor
// measures its caption texts, calls arrangeFaceplate and applies the result
// to its components.

#include "EditorLayout.h"
#include "../Engines/CustomEngineVisual.h"

#include <juce_graphics/juce_graphics.h>
#include <array>

namespace marivolute::faceplate
{
/** The six faceplate controls, in the order their tables list them. */
enum Control
{
    rate = 0,
    depth,
    offset,
    width,
    color,
    mix,
    numControls
};

/** Lower-case control names ("rate" .. "mix"), as visual keys use them. */
extern const char* const controlNames[numControls];

/** Captions as drawn: "RATE" .. "MIX". */
extern const char* const captionTexts[numControls];

enum class CanvasClass
{
    standard,
    portrait,
    square,
    landscape
};

/** Standard for the standard shape; otherwise by width / height:
    below 0.86 portrait, up to 1.18 square, above landscape. */
CanvasClass classifyCanvas (const CustomEngineVisual& visual);

/** Width of text's glyph bounding box on one line (white space counted),
    rounded up, plus 16. */
int measureTextWidth (const juce::String& text, const juce::Font& font);

/** Caption font height at a layout scale: 12.25 x scale, at least 10.5. */
float captionFontHeight (float layoutScale);

/** A readout's 26 style values in the order of the layout's style rows
    (18 effect values, then 8 flip values), as the readout label applies them. */
using ReadoutStyleRow = std::array<int, marivolute::editorlayout::rowLength>;

/** The style row of the Color or Mix readout: its effect block (starting at
    field 269 or 287) followed by its flip block (235 or 243). */
ReadoutStyleRow readoutStyleRow (const EditorLayout& layout, int effectStart, int flipStart);

/** Popup menu and tooltip colours of the main look-and-feel. */
struct PopupColours
{
    juce::Colour menuBackground, menuText, menuHeaderText, menuHighlightedBackground, menuHighlightedText;
    juce::Colour tooltipBackground, tooltipText, tooltipOutline;
};

PopupColours popupColoursFor (const EditorLayout& layout);

/** The measured caption widths (measureTextWidth with the caption font). */
struct CaptionWidths
{
    std::array<int, numControls> controls {};
    int hq = 0;
};

CaptionWidths measureCaptionWidths (const juce::Font& captionFont);

struct ArrangementInput
{
    const EditorLayout* layout = nullptr;
    const CustomEngineVisual* visual = nullptr;
    int engineIndex = 0;          // the processor's engine colour 0 .. 4 (the white panel's is the first colour)
    float layoutScale = 0.9114286f;  // UI scale x 638 / 700
    juce::Rectangle<int> faceplate;
    CaptionWidths captionWidths;
};

struct FaceplateArrangement
{
    CanvasClass canvasClass = CanvasClass::standard;
    /** The factory look: a factory colour's panel (set 0 .. 4, no
        background of the user's own) on the standard canvas, whether or not
        a custom engine plays. */
    bool factoryLook = true;
    /** The panel shown is a picture of the user's own, which prints no
        captions: the faceplate shows its own caption above each control and
        under the HQ switch, and backs its readouts and the Color slider. */
    bool namesDrawn = false;
    /** The supplied panel is made for the standard canvas and this canvas
        has another shape: rather than stretch its printed names away from
        the controls, the faceplate draws a panel of its own for the canvas,
        with a ring, the slot and the name of each control where the
        arrangement puts it (the names as captionShown says). */
    bool panelDrawn = false;
    /** Which captions the faceplate names its controls with, where it names
        them itself (namesDrawn or panelDrawn): one with no room clear of the
        readouts and the other captions is left out. */
    std::array<bool, numControls> captionShown {};

    std::array<juce::Rectangle<int>, numControls> controls;
    /** Where namesDrawn: the plate backing the Color slider's track, clear
        of every readout and name; empty otherwise. */
    juce::Rectangle<int> colorPlate;
    std::array<juce::Rectangle<int>, numControls> readouts;
    std::array<juce::Rectangle<int>, numControls> captions;
    std::array<bool, numControls> visible {};
    juce::Justification readoutJustification { juce::Justification::centred };

    /** Rotary knobs paint outside their bounds (Purple). */
    bool knobsUnclipped = false;

    std::array<juce::String, numControls> readoutFontIds;
    std::array<float, numControls> readoutFontHeights {};
    float captionFontHeight = 0.0f;

    std::array<float, numControls> dragSensitivity {};
    std::array<float, numControls> wheelSensitivity {};

    /** Effects and flip of the Color and Mix readouts (the four knob
        readouts take the layout's rows of engine and readout). */
    ReadoutStyleRow colorStyle {}, mixStyle {};

    PopupColours popupColours;
    float popupMenuFontHeight = 0.0f;

    int knobSweepStartDeg = 0, knobSweepEndDeg = 360, knobFrameCount = 1;

    bool factorySwitchArt = false;
    juce::Rectangle<int> hqSwitch, hqLabel;
    bool hqVisible = true;
};

/** The panel shown is one the faceplate draws (FaceplateArrangement::panelDrawn):
    a supplied panel (a factory set, no background of the user's own) on a
    canvas of another shape than the standard one. */
bool drawsOwnPanel (const CustomEngineVisual& visual);

/** Places and dresses the faceplate for one engine colour and visual.
    Idempotent: the same input gives the same arrangement. Every length is
    kept within a few million pixels, whatever the layout and visual hold. */
FaceplateArrangement arrangeFaceplate (const ArrangementInput& input);
} // namespace marivolute::faceplate
