#pragma once

#include "Create/Model/SoundModule.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The explanation pictures of sound modules: a small dark card with a
    schematic of what the module does (interpolation windows, clocked
    buckets, tape reels, grains, formant windows, barber arms, random
    waypoints, spectral cells ...), or a compact badge where the area is too
    short. No text. Stateless apart from the part images' cache; message
    thread (paint routines). */
namespace marivolute::create
{
/** The badge or the explanation picture of the module, into the area inset
    by 4 px. True when the caller must paint nothing else there; false with
    nothing drawn for an area under 36 x 34 and for modules without an
    explanation ("motion.macro_lfo", "tone.common", "output.common", ids
    not in the catalogue); false after painting the bare backdrop for
    "voice.faceless", "character.faceless" and "character.bloom", whose
    tuning pictures paint over it. tuning is passed along, not read. */
bool paintModuleExplanation (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& moduleId,
                             const std::vector<TuningParam>& tuning, juce::Colour accent);

/** The three picture families; each paints the backdrop over the whole of r
    and then its drawing for the id (an id without one keeps the backdrop). */
void paintCharacterExplanation (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& moduleId, juce::Colour accent);
void paintVoiceExplanation (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& moduleId,
                            const std::vector<TuningParam>& tuning, juce::Colour accent);
void paintSpecialistExplanation (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& moduleId, juce::Colour accent);

void paintExplanationBackdrop (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour accent);
/** A dot with a soft halo; the ring's line width does not scale. */
void paintGlowDot (juce::Graphics& g, float cx, float cy, juce::Colour accent, float scale);
/** A sine over q with a soft underlay: colour at 0.18 (5.5 px) then at 0.94 (1.8 px). */
void paintExplanationWave (juce::Graphics& g, juce::Rectangle<float> q, juce::Colour colour, float cycles, float phase,
                           float amplitude, float offset);

/** The plot area of a picture drawn into r: the top 22 px and the bottom
    18 px stay free. */
juce::Rectangle<float> explanationPlotArea (juce::Rectangle<float> r);
} // namespace marivolute::create
