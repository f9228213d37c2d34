#pragma once

#include "Create/Model/CreateLiveAnalysis.h"
#include "Create/Model/SoundChainModel.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The generic stage views of the sound chain, one per visualizer kind, on
    a common card: LFO motion, delay voice, transfer curve, output spectrum
    and blend meter. They draw the live analysis when it holds a picture,
    and otherwise animate from the caller's phase (radians). Stateless;
    message thread (paint routines). */
namespace marivolute::create
{
/** The card: a dark rounded fill, an accent outline and a faint grid. */
void paintStageFrame (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour accent);
/** Small caption at the card's top left. */
void paintStageCaption (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text);

/** The plot of the card views: (x + 12, y + 24, w - 24, h - 34), never negative. */
juce::Rectangle<int> stageCardPlot (juce::Rectangle<int> area);

void paintLfoMotionView (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour accent, const CreateLiveAnalysis& live,
                         float phase);
/** One LFO trace (left, or right when second) over plot: the live trace
    when valid, else four sine cycles moving with the phase. */
void paintMotionTrace (juce::Graphics& g, juce::Rectangle<int> plot, float phase, const CreateLiveAnalysis& live, bool second,
                       juce::Colour colour);
/** The delay-time trace normalised to its own range (a flat trace against
    0..1), else an animated wave. */
void paintDelayVoiceView (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour accent, const CreateLiveAnalysis& live,
                          float phase);
/** The measured transfer curve when it is more than a trace of silence,
    else a tanh curve whose drive follows the mean position of the params
    in their ranges. */
void paintTransferView (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour accent,
                        const std::vector<SoundChainParam>& params, const CreateLiveAnalysis& live);
/** A plain dark card: the tone modules reach it only in areas too small for
    their pictures. */
void paintOutputSpectrum (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour accent, const CreateLiveAnalysis& live,
                          float phase);
/** Input, wet and output level bars (live above -59 dB output, else animated). */
void paintBlendMeterView (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour accent, const CreateLiveAnalysis& live,
                          float phase);

/** The mean of clamp((value - min) / (max - min), 0, 1) over the params,
    0.5 for a param without a range or with a value that is not a finite
    number,
    0.5 without params. */
float transferDriveAmount (const std::vector<SoundChainParam>& params);
/** True when the analysis is valid and some measured transfer value is
    further than 0.025 from zero. */
bool hasLiveTransfer (const CreateLiveAnalysis& live);
} // namespace marivolute::create
