#pragma once

// The text of a control's value, as the faceplate's readouts and the host
// show it, and typed text read back as a value. Both the editor and the
// host parameters use these, so the two never disagree.

#include <juce_core/juce_core.h>

#include <optional>

namespace marivolute::readout
{
/** "rate": 2 decimals below 1 Hz, else 1, then " Hz"; "depth", "width",
    "color", "mix": the percent rounded to the nearest whole one and "%";
    "offset": the degrees rounded to the nearest whole one and "°"; empty
    for any other id. Rounded, not cut: a value that float arithmetic left
    a hair below a whole percent still reads as that percent. */
juce::String formatTunedValue (const juce::String& parameterId, float tunedValue);

/** The tuned value typed, in the units the readout shows, or nothing when
    the text cannot be read: a number (a decimal comma reads as a point)
    followed by nothing or by one of the control's own units, any case.
    Rate takes Hz ("2", "2 Hz"), a period ("500 ms", "4 s") or a note value
    at tempoBpm ("1/4", "1/8T", "1/8.", "2 bars"; none when the tempo is not
    positive); a period of zero or less is refused. Depth, width, color and
    mix take a percentage ("1" is 1 %, "150" 150 %, "%" may follow); offset
    degrees ("°" or "deg" may follow). Any other unit, or a unit of another
    control, is refused. The value comes back as typed, also out of range,
    for the caller to limit. */
std::optional<float> parseTypedValue (const juce::String& text, const juce::String& parameterId,
                                      double tempoBpm = 120.0);

/** The rate in Hz of a note value at a tempo ("1/4" is a quarter note,
    "T" makes it a triplet, "." dotted; "1 bar" and "N bars" are whole
    4/4 bars), or nothing for any other text or a tempo that is not
    positive. The Rate knob's tempo card offers the same divisions. */
std::optional<double> noteValueRateHz (const juce::String& text, double tempoBpm);

/** The output trim: "0.00 dB" within 0.005 of zero; otherwise "+" for
    positive values, two decimals and " dB" (negative values carry their
    own minus). */
juce::String formatTrimDecibels (float dB);

/** Decibels typed for the output trim ("+3", "-6.5 dB", "2db", "-1,5");
    nothing for any other text. */
std::optional<float> parseTrimDecibels (const juce::String& text);
} // namespace marivolute::readout
