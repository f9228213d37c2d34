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
    the text does not begin with a finite number. Rate takes Hz ("Hz" may
    follow); depth, width, color and mix a percentage ("%" may follow: "1"
    is 1 %, "150" 150 %); offset degrees ("°" or "deg" may follow). The
    value comes back as typed, also out of range, for the caller to limit. */
std::optional<float> parseTypedValue (const juce::String& text, const juce::String& parameterId);

/** The output trim: "0.00 dB" within 0.005 of zero; otherwise "+" for
    positive values, two decimals and " dB" (negative values carry their
    own minus). */
juce::String formatTrimDecibels (float dB);

/** Decibels typed for the output trim ("+3", "-6.5 dB", "2db"); nothing
    for a text that does not begin with a finite number. */
std::optional<float> parseTrimDecibels (const juce::String& text);
} // namespace marivolute::readout
