#pragma once

#include "Create/Model/SoundModule.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

/** Small shared pieces of the stage and module pictures: tuning lookup,
    value text, the frequency and delay axes, size guards and stroke kinds.
    Stateless; message thread (paint routines). */
namespace marivolute::create::stagekit
{
inline constexpr float twoPi = juce::MathConstants<float>::twoPi;

inline void line (juce::Graphics& g, float x1, float y1, float x2, float y2, juce::Colour colour, float thickness)
{
    g.setColour (colour);
    g.drawLine (x1, y1, x2, y2, thickness);
}

/** Where f lies between a and b, 0 to 1; 0 for an empty or reversed range. */
inline float ramp (float f, float a, float b)
{
    if (! (b > a))
        return 0.0f;
    return std::clamp ((f - a) / (b - a), 0.0f, 1.0f);
}

inline float finiteOr (float v, float fallback) { return std::isfinite (v) ? v : fallback; }

/** 0 to 1; 0 for a value that is not a number. */
inline float clamp01 (float v) { return std::isfinite (v) ? std::clamp (v, 0.0f, 1.0f) : 0.0f; }

inline bool containsAny (const juce::String& text, std::initializer_list<const char*> words)
{
    for (const auto* w : words)
        if (text.contains (w))
            return true;
    return false;
}

/** The value of the first parameter whose key equals key exactly, or
    fallback when none does or its value is not a finite number (a damaged
    recipe must not put NaN into a coordinate). */
float tuningValue (const std::vector<TuningParam>& tuning, const char* key, float fallback);

/** True when any parameter carries one of the keys. */
bool hasAnyTuningKey (const std::vector<TuningParam>& tuning, std::initializer_list<const char*> keys);

/** The short value text of a picture: "7.50ms", "30.0Hz", "3.0kHz",
    "20kHz", "-6.00dB", "250ms". From 1000 Hz, kilohertz with one decimal
    below 10 kHz and no fixed decimals above; otherwise two decimals below
    10 in magnitude, one below 100, none above. "No fixed decimals" is
    juce::String's general number form (six significant digits). No space
    before the unit. */
juce::String formatValueText (float value, const juce::String& unit);

/** A frequency axis label: "500", "2k". */
juce::String frequencyLabel (int hz);

/** 0..1 position of a frequency on the 20 Hz .. 24 kHz logarithmic axis
    (clamped at both ends; NaN lands at the left). */
float frequencyPosition (float hz);

/** 0..1 position of a delay on the 0 .. 140 ms axis (clamped). */
float delayPosition (float ms);

/** True when the rectangle has finite coordinates, is at least minWidth x
    minHeight, and is no larger than any panel ever is (JUCE's gradient
    fills overflow for spans of hundreds of millions of pixels). */
bool fitsPicture (juce::Rectangle<float> r, float minWidth, float minHeight);
bool fitsPicture (juce::Rectangle<int> r, int minWidth, int minHeight);

/** (x + d, y + d, max(w - 2d, 0), max(h - 2d, 0)). */
juce::Rectangle<float> inset (juce::Rectangle<float> r, float d);

/** Curved joints with rounded or butt ends. */
juce::PathStrokeType curvedRounded (float width);
juce::PathStrokeType curvedButt (float width);

/** Text fitted on one line into an integer rectangle. */
void fittedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> r, juce::Colour colour,
                 float fontHeight, bool bold, juce::Justification justification, float minimumScale = 0.7f);
} // namespace marivolute::create::stagekit
