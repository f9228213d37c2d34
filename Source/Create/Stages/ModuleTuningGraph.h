#pragma once

#include "Create/Model/SoundModule.h"

#include <juce_graphics/juce_graphics.h>

#include <initializer_list>
#include <vector>

/** The picture of one sound module wherever a stage shows it (the sound
    chain, a user core's stage, the factory stage detail): the module's
    explanation picture, else its tuning picture, else one of two graphs
    that read its tuning (the chorus delay window, the tone / EQ window).
    Stateless; message thread (paint routines). */
namespace marivolute::create
{
/** True when a picture was painted and the caller must paint nothing else
    there. False with nothing drawn for an area under 36 x 34 (the caller
    then draws the module's glyph, paintVoiceModuleVisual) and for modules
    none of the pictures serve. */
bool paintModuleTuningGraph (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& moduleId,
                             const std::vector<TuningParam>& tuning, juce::Colour accent);

/** The delay window from "centreDelayBaseMs" (0.5) over "centreDelayScale"
    (12) ms on a 0..140 ms axis. */
/** Where the delay window writes: the title row, the SHORT / LONG row under
    it, and the two values under the window's ends, moved apart to sit side by
    side when the ends are closer than the labels are wide. */
struct DelayWindowLabels
{
    juce::Rectangle<int> title, words, baseValue, endValue;
};
DelayWindowLabels layoutDelayWindowLabels (juce::Rectangle<float> r, float baseMs, float endMs);

void paintChorusDelayWindow (juce::Graphics& g, juce::Rectangle<float> r, const std::vector<TuningParam>& tuning,
                             juce::Colour accent);
/** The response between "hpfCutoffHz" (30), "lpfCutoffHz" (20000) and the
    emphasis at "preEmphasisFreqHz" (3000) on a 20 Hz..24 kHz log axis. */
void paintToneEqWindow (juce::Graphics& g, juce::Rectangle<float> r, const std::vector<TuningParam>& tuning,
                        juce::Colour accent);

void paintTuningGraphBackdrop (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour accent);
void paintTuningGraphTitle (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text);
void paintTuningGraphCaption (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text);
void paintWindowDot (juce::Graphics& g, juce::Point<float> centre, juce::Colour colour);
} // namespace marivolute::create
