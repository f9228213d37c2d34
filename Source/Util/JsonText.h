#pragma once

#include <juce_core/juce_core.h>

/** JSON text as this product writes it. juce::JSON::toString is not quite
    standard JSON: it escapes the bell character as "\a", which JSON readers
    elsewhere refuse, and it ends multi-line text with CR LF. Every JSON text
    the product writes comes from here. */
namespace marivolute::jsontext
{
enum class Layout
{
    oneLine,    // JUCE's single-line form
    lines,      // JUCE's indented form, each line ended by "\n"
    linesCrLf   // JUCE's indented form with its own CR LF line ends
};

/** juce::JSON's text of value with every control character escaped the
    standard way ("\u0007" for the bell; JUCE's "\b", "\t", "\n", "\f",
    "\r" and "\u00XX" forms are standard already). Made in one pass: the
    time taken grows with the text, never with its lines times its length. */
juce::String toText (const juce::var& value, Layout layout, int maximumDecimalPlaces = 15);
} // namespace marivolute::jsontext
