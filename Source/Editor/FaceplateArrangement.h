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

/** Settings of a readout's flip animation, in the units the readout takes. */
struct FlipAnimationValues
{
    bool enabled = false;
    float durationMs = 0.0f;
    float travelUpPx = 0.0f, travelDownPx = 0.0f;
    float travelOut = 0.0f, travelIn = 0.0f;
    float shear = 0.0f;
    float minScaleAmount = 0.0f; // 1 - clamp(MinScalePct / 100, 0, 1)
};

/** Settings of a readout's text effects: every value over 100 except the
    two rotations, in degrees. */
struct TextEffectValues
{
    bool enabled = false;
    float glowAlpha = 0, glowSpreadPx = 0, perCharOffsetXPx = 0, perCharOffsetYPx = 0;
    float topReflectAlpha = 0, topReflectOffsetXPx = 0, topReflectOffsetYPx = 0, topReflectShear = 0, topReflectRotateDeg = 0;
    float bottomReflectAlpha = 0, bottomReflectOffsetXPx = 0, bottomReflectOffsetYPx = 0, bottomReflectShear = 0,
          bottomReflectRotateDeg = 0;
    float reflectBlurPx = 0, reflectSquash = 0, reflectMotion = 0;
};

/** Flip values of the block starting at a flip field (227, 235, 243). */
FlipAnimationValues flipValuesAt (const EditorLayout& layout, int flipStart);
/** Effect values of the block starting at an effect field (251, 269, 287). */
TextEffectValues effectValuesAt (const EditorLayout& layout, int effectStart);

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
    int engineIndex = 0;          // the processor's engine colour 0 .. 4
    bool customEngineActive = false;
    float layoutScale = 0.9114286f;  // UI scale x 638 / 700
    juce::Rectangle<int> faceplate;
    CaptionWidths captionWidths;
};

struct FaceplateArrangement
{
    CanvasClass canvasClass = CanvasClass::standard;
    /** The factory look: no custom engine and the standard canvas. */
    bool factoryLook = true;

    std::array<juce::Rectangle<int>, numControls> controls;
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

    FlipAnimationValues colorFlip, mixFlip;
    TextEffectValues colorEffects, mixEffects;

    PopupColours popupColours;
    float popupMenuFontHeight = 0.0f;

    int knobSweepStartDeg = 0, knobSweepEndDeg = 360, knobFrameCount = 1;

    bool factorySwitchArt = false;
    juce::Rectangle<int> hqSwitch, hqLabel;
    bool hqVisible = true;
};

/** Places and dresses the faceplate for one engine colour and visual.
    Idempotent: the same input gives the same arrangement. Every length is
    kept within a few million pixels, whatever the layout and visual hold. */
FaceplateArrangement arrangeFaceplate (const ArrangementInput& input);
} // namespace marivolute::faceplate
