#pragma once

#include "Create/Model/CreateLiveAnalysis.h"
#include "Create/Model/SoundChainModel.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The bloom module's response graph on the sound chain: the wet blend
    against the colour input, y = clamp(W, 0, 1) x t^max(E, 0.1), with two
    handles the panel drags, over the live output spectrum when there is
    one. Stateless; message thread (paint routines). */
namespace marivolute::create
{
/** E and W of the graph: the last "greenBloomExponent" and
    "greenBloomWetBlend" of the params; 1.6 and 0.48 when absent or not a
    number. */
struct BloomCurveValues
{
    float exponent = 1.6f;
    float wetBlend = 0.48f;
};
BloomCurveValues readBloomCurveValues (const std::vector<SoundChainParam>& params);

/** The curve's height (0..1) at t (0..1). */
float bloomCurveHeight (const BloomCurveValues& values, float t);

void paintBloomResponse (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour accent,
                         const std::vector<SoundChainParam>& params, const CreateLiveAnalysis& live);

/** The live output spectrum behind the plot (when valid and not silent)
    and, always, the frequency labels above it. */
void paintBloomSpectrumBackdrop (juce::Graphics& g, juce::Rectangle<int> plot, const CreateLiveAnalysis& live);

/** True when the analysis is valid and some spectrum point is above 0.001. */
bool hasLiveSpectrum (const CreateLiveAnalysis& live);
} // namespace marivolute::create
