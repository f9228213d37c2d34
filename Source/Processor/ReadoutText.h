#pragma once

// The faceplate readouts' text: a tuned value shown as text, and typed text
// read back as a tuned value.

#include <juce_core/juce_core.h>

namespace marivolute::readout
{
/** "rate": 2 decimals below 1 Hz, else 1, then " Hz"; "depth", "width",
    "color", "mix": the whole percent (cut, not rounded) and "%"; "offset":
    the whole degrees and "°"; empty for any other id. */
juce::String formatTunedValue (const juce::String& parameterId, float tunedValue);

/** The tuned value typed, or -1 when the text is not acceptable. Rate takes
    a positive number of Hz; depth, color and mix a fraction 0..1 or a
    percentage above 1, width a fraction 0..2 or a percentage above 2; a
    text with "%" is always a percentage. Offset takes degrees ("°" or "deg"
    may follow); a negative offset comes back unchanged for the caller to
    refuse. A text that does not begin with a number is refused for every
    control. */
float parseTypedValue (const juce::String& text, const juce::String& parameterId);
} // namespace marivolute::readout
