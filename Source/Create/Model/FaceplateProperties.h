#pragma once

#include "CreateSelection.h"
#include "Engines/CustomEngineVisual.h"

#include <optional>

/** The per-element properties of a custom faceplate that Create edits:
    which visual fields belong to a control or readout, their limits, the
    asset role of an element and where each control sits by default. */
namespace marivolute::create
{
using FaceplateVisual = marivolute::CustomEngineVisual;

constexpr int maxFaceplateOffset = 320;
constexpr float minControlScale = 0.5f, maxControlScale = 1.6f;
constexpr float minReadoutSizeScale = 0.65f, maxReadoutSizeScale = 1.6f;
constexpr float minPlacePosition = 0.05f, maxPlacePosition = 0.95f;
constexpr float scaleChangeThreshold = 0.0001f;
constexpr int defaultDragSensitivityPct = 31;
constexpr int defaultWheelSensitivityPct = 25;

/** "rate_knob", "depth_knob", "offset_knob", "width_knob", "mix_knob",
    "slider_thumb" (color), "background", "hq_switch"; empty for other ids. */
juce::String assetRoleForTarget (const CreateSelectedTarget& target);

/** Where a control sits with no offset, as fractions of the canvas, from the
    canvas shape (tall below aspect 0.86, wide above 1.18, square between);
    (0.5, 0.5) for an id without a row. */
juce::Point<float> defaultControlPosition (const FaceplateVisual& visual, const CreateSelectedTarget& target);

/** Half the canvas, at least 160 x 120: the span a normalised position moves over. */
float visualHalfWidth (const FaceplateVisual& visual);
float visualHalfHeight (const FaceplateVisual& visual);

/** The control offset that puts a control at normalised position p (limited
    to 0.05..0.95) when its default position is d along an axis of the given
    half extent; single precision, halves to even, limited to +-320. */
int placedControlOffset (float halfExtent, float p, float d);

/** value rounded to a multiple of step (at least 1), halves to even. */
int snapToStep (int value, int step);

int clampFaceplateOffset (int v);
float clampControlScale (float v);
float clampReadoutSizeScale (float v);
int clampDragSensitivityPct (int v);
int clampWheelSensitivityPct (int v);
int clampVisualResponseMs (int v);

/** Field selectors: empty for an id or parameter without those fields. */
struct ControlOffsetFields { int FaceplateVisual::* x; int FaceplateVisual::* y; };
struct ControlFlagFields { bool FaceplateVisual::* hidden; bool FaceplateVisual::* locked; };
struct ValueTextStyleFields { juce::String FaceplateVisual::* fontId; float FaceplateVisual::* sizeScale; };
struct ValueColourFields { juce::Colour FaceplateVisual::* colour; bool FaceplateVisual::* hasCustom; };
/** response is null for a control without a response time (color). */
struct ControlFeelFields
{
    int FaceplateVisual::* drag;
    int FaceplateVisual::* wheel;
    int FaceplateVisual::* response;
    int defaultResponseMs;
};

std::optional<ControlOffsetFields> controlOffsetFields (const juce::String& id);
std::optional<float FaceplateVisual::*> controlScaleField (const juce::String& id);
std::optional<ControlFlagFields> controlHiddenLockedFields (const juce::String& id);
std::optional<ValueTextStyleFields> valueTextStyleFields (const juce::String& parameter);
std::optional<ValueColourFields> valueColourFields (const juce::String& parameter);
std::optional<ControlOffsetFields> valueOffsetFields (const juce::String& parameter);
std::optional<ControlFeelFields> getControlFeelFields (const juce::String& id);

/** The parameters with a value readout, in faceplate order. */
extern const char* const readoutParameterIds[6];

/** rate, depth, offset, width, color or mix: the parameters with a readout. */
bool hasValueReadout (const juce::String& parameter);

/** Kinds 3, 4 and 5: rotary, linear and toggle controls. */
bool isControlKind (CreateElementKind kind);

/** A readout font id as stored: trimmed and lower case. */
juce::String normaliseFontId (const juce::String& fontId);
} // namespace marivolute::create
