#pragma once

#include "Create/Model/SoundModule.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** Pictures that read a module's tuning: the macro LFO's wave, the bloom
    wet-body curve, the common tone stage's filter window and the output
    stage's blend and limiter. Stateless; message thread (paint routines). */
namespace marivolute::create
{
/** Routes the module to its picture inside the area inset by 4 px. False
    for an area under 36 x 34 and for modules without such a picture. True
    once routed, even where the output picture then finds its inner area
    under 36 x 34 and draws nothing: the caller paints nothing else there. */
bool paintModuleTuningPicture (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& moduleId,
                               const std::vector<TuningParam>& tuning, juce::Colour accent);

void paintTuningBackdrop (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour accent);
void paintTuningMarker (juce::Graphics& g, juce::Point<float> centre, juce::Colour accent);
void paintBloomCurve (juce::Graphics& g, juce::Rectangle<float> r, const std::vector<TuningParam>& tuning, juce::Colour accent);
void paintToneWindow (juce::Graphics& g, juce::Rectangle<float> r, const std::vector<TuningParam>& tuning, juce::Colour accent);
void paintMacroLfoPicture (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour accent);
/** False, drawing nothing, when r is under 36 x 34. */
bool paintOutputBlendPicture (juce::Graphics& g, juce::Rectangle<float> r, const std::vector<TuningParam>& tuning,
                              juce::Colour accent);
void paintOutputBackdrop (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour accent);
void paintMiniLabel (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text);
/** Lit segments from the bottom (vertical, 18) or from the left (34) up to
    level; segments above 0.78 of the scale light red. */
void paintSegmentMeter (juce::Graphics& g, juce::Rectangle<float> r, float level, juce::Colour colour, bool vertical);

/** The plot area of the bloom curve and the tone window inside r. */
juce::Rectangle<float> tuningPlotArea (juce::Rectangle<float> r);
} // namespace marivolute::create
