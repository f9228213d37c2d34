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

/** The tuned value typed, or -1 when the text is not acceptable. Rate takes
    a positive number of Hz; depth, color and mix a fraction 0..1 or a
    percentage above 1, width a fraction 0..2 or a percentage above 2; a
    text with "%" is always a percentage. Offset takes degrees ("°" or "deg"
    may follow); a negative offset comes back unchanged for the caller to
    refuse. A text that does not begin with a number is refused for every
    control. */
float parseTypedValue (const juce::String& text, const juce::String& parameterId);

/** The output trim: "0.00 dB" within 0.005 of zero; otherwise "+" for
    positive values, two decimals and " dB" (negative values carry their
    own minus). */
juce::String formatTrimDecibels (float dB);

/** Decibels typed for the output trim ("+3", "-6.5 dB", "2db"); nothing
    for a text that does not begin with a finite number. */
std::optional<float> parseTrimDecibels (const juce::String& text);
} // namespace marivolute::readout
