#pragma once

#include <juce_core/juce_core.h>

namespace marivolute::create
{
/** Kinds of selectable faceplate elements. */
enum class CreateElementKind : int
{
    none = 0,
    engine = 1,
    background = 2,
    rotaryControl = 3,
    linearControl = 4,
    toggleControl = 5,
    valueLabel = 6,
    dspModule = 7
};

/** The selected element, shared by editor, session and dock. The default
    value is the cleared selection. */
struct CreateSelectedTarget
{
    CreateElementKind kind = CreateElementKind::none;
    /** "rate", "depth", "offset", "width", "color", "mix", "hq" or "background". */
    juce::String id;
    /** Caption shown to the user ("Rate Knob", "Core 2 Backpanel"). */
    juce::String label;
    /** Processor parameter id of the element; empty for the background. */
    juce::String parameter;
};

/** "None", "Engine", "Background", "Rotary Control", "Linear Control",
    "Toggle Control", "Value Label", "DSP Module"; outside 1..7 "None". */
const char* elementKindName (int kind);
} // namespace marivolute::create

/** The seven front-panel parameters whose defaults a draft carries, with
    their ranges in display units and their display texts. */
namespace marivolute::create::frontpanel
{
/** "rate", "depth", "offset", "width", "color", "mix" or "hq". */
bool isParameter (const juce::String& parameter);

/** The range of a parameter; 0..1 for any other id. */
juce::Range<double> rangeOf (const juce::String& parameter);

/** "0.50 Hz" / "2.0 Hz" for rate, "90°" for offset, "C1" / "C2" for hq, a
    percentage for every other id. */
juce::String formatValue (const juce::String& parameter, double value);
} // namespace marivolute::create::frontpanel
