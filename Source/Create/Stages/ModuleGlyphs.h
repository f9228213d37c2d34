#pragma once

#include "Create/Model/SoundModule.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The compact glyph of each catalogue module on a small card, for areas
    too small for paintModuleTuningGraph: sine waves, level bars, comb
    lines, tap rails, grain capsules, spectral cells, a clocked bucket chain
    and a tape transport. Stateless; message thread (paint routines). */
namespace marivolute::create
{
/** The pattern seeds of the three callers: grains scatter differently in
    each view and stay still between repaints of one view. */
constexpr int soundChainGlyphSeed = 17;
constexpr int userCoreGlyphSeed = 11;
constexpr int factoryDetailGlyphSeed = 3;

/** False with nothing drawn for an area under 16 x 12 or an empty id;
    otherwise paints the card (grid and accent wash) and the module's glyph,
    and returns whether a glyph was drawn ("output.common" has one only with
    the blend meter visualizer; ids without a glyph keep the bare card). */
bool paintVoiceModuleVisual (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& moduleId,
                             StageVisualizer visualizer, juce::Colour accent, int seed);

/** The glyphs of the specialist cores' modules; false for other ids. */
bool paintSpecialistModuleGlyph (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& moduleId,
                                 juce::Colour accent, int seed);
/** The glyphs of the classic modules; false for other ids. */
bool paintClassicModuleGlyph (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& moduleId,
                              StageVisualizer visualizer, juce::Colour accent);

// The glyph kit.
void paintGlyphWave (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour, float cycles, float phase,
                     float amplitude, float offset);
void paintGlyphBars (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour accent, const std::vector<float>& levels);
void paintCombLines (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour accent, bool falling);
void paintTapRails (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour accent, const std::vector<float>& taps);
void paintTapDots (juce::Graphics& g, const std::vector<juce::Point<float>>& points, juce::Colour colour);
void paintBucketChain (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour accent);
void paintTapeTransport (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour accent, bool flutter);
/** 28 capsules placed by the seed: the same seed gives the same pattern. */
void paintGrainScatter (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour accent, int seed);
void paintSpectralCells (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour accent, bool shifted);
} // namespace marivolute::create
