#pragma once

#include "Create/Model/CreateLiveAnalysis.h"
#include "Create/Model/UserCoreLibrary.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The picture of a user core's selected stage drawn from its tuning values
    (delay span, filter window, soft clip, limiter meter, stereo orbit, else
    the module picture), the marker of a value being dragged inside it, the
    mini-graph class of a tuning card and the small bitmap icons of the core
    detail. Free painters; only the icon cache keeps state. Message thread. */
namespace marivolute::create
{
/** The mini-graph class of a tuning control. */
enum TuningGraphKind : int
{
    tuningGraphTime = 0,
    tuningGraphPlain = 1,
    tuningGraphFrequency = 2,
    tuningGraphBlend = 3,
    tuningGraphDynamics = 4,
};

/** By the lower-cased text key + " " + name + " " + unit, first match:
    frequency (unit "Hz", hpf, lpf, cutoff, freq, emphasis), blend (wet, mix,
    blend), dynamics (threshold, ceiling), time (unit "ms", attack, release,
    delay, slew), else plain. */
int tuningKeyGraphKind (const TuningParam& param);

/** The bitmap icon of a sound stage kind 0..4 (ids 1..5); 0 for any other. */
int stageIconId (int stageKind) noexcept;

/** The embedded resource of an icon id 1..26, or null. */
const char* coreIconResourceName (int iconId) noexcept;

/** The decoded icon of that id, read once and kept (a miss too, as a null
    image) for the life of the process. */
const juce::Image& getCoreIconImage (int iconId);

/** The icon centred in the rectangle, reduced to fit but never enlarged, at
    the opacity (clamped 0..1). False, drawing nothing, for an id without an
    image or a rectangle without area. */
bool drawCoreIcon (juce::Graphics& g, int iconId, juce::Rectangle<float> area, float opacity);

/** Every parameter of the module's tuning groups in catalogue order, each
    with the stage's own value of that key when it holds one (the last entry
    when it holds the key twice). */
std::vector<TuningParam> collectStageTuningParams (const SoundModule& module, const LaneComponent& stage);

/** The stage's picture into area. False, drawing nothing, for modules
    without a visual family, for the macro LFO (its editor takes the place)
    and for an area too small for an inner picture area. While a tuning drag
    that began inside the picture runs (dragInVisual), the dragged value's
    marker is drawn over it, whatever the family. analysis may be null. */
bool paintCoreStageVisual (juce::Graphics& g, juce::Rectangle<float> area, const UserCoreEntry& core,
                           const LaneComponent& stage, const SoundModule& module, juce::Colour accent,
                           bool dragInVisual, const juce::String& dragKey, const CreateLiveAnalysis* analysis);

// The graphs, each into the inner rectangle of the picture.
void paintDelaySpanGraph (juce::Graphics& g, juce::Rectangle<float> r, const UserCoreEntry& core,
                          const LaneComponent& stage, juce::Colour accent);
void paintFilterWindowGraph (juce::Graphics& g, juce::Rectangle<float> r, const UserCoreEntry& core,
                             const LaneComponent& stage, const SoundModule& module, juce::Colour accent);
void paintSoftClipGraph (juce::Graphics& g, juce::Rectangle<float> r, const UserCoreEntry& core,
                         const LaneComponent& stage, juce::Colour accent);
/** Live levels when the analysis is valid with output above -99 dB, else an
    animation from the painting clock. */
void paintLimiterMeter (juce::Graphics& g, juce::Rectangle<float> r, const UserCoreEntry& core,
                        const LaneComponent& stage, const CreateLiveAnalysis* analysis);
void paintOrbitGraph (juce::Graphics& g, juce::Rectangle<float> r, const UserCoreEntry& core,
                      const LaneComponent& stage, juce::Colour accent);

/** The line, glow and label box of the parameter with that key; nothing when
    inactive, the key is empty or no parameter has it. */
void paintActiveTuningMarker (juce::Graphics& g, juce::Rectangle<float> r, const std::vector<TuningParam>& params,
                              const SoundModule& module, juce::Colour accent, bool active, const juce::String& key);
/** The x of the marker of a parameter in r (exposed for tests). */
float activeTuningMarkerX (juce::Rectangle<float> r, const TuningParam& param, const SoundModule& module);

void paintFrequencyGrid (juce::Graphics& g, juce::Rectangle<float> r);
void paintGraphHandle (juce::Graphics& g, juce::Point<float> p, juce::Colour colour);
void paintGlowCurve (juce::Graphics& g, juce::Rectangle<float> r, const juce::Path& curve, juce::Colour accent);
void paintGraphReadout (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text);
/** The readout strip along the top of a stage picture. */
juce::Rectangle<float> graphReadoutStrip (juce::Rectangle<float> r);
/** The value bubble of a held tuning drag beside the marker at markerX:
    under the readout strip, so the picture's caption stays readable. */
juce::Rectangle<float> tuningDragBubbleBounds (juce::Rectangle<float> r, float markerX);
float frequencyToX (juce::Rectangle<float> r, float hz);
/** "100", "1.0k", "10k": whole hertz below 1 kHz, kilohertz with one decimal
    below 10 kHz, the shortest general form from there. */
juce::String formatGraphFrequency (float hz);
/** The filter window's caption: "HPF 300Hz / emphasis 3.0kHz / LPF 12kHz",
    each value written as the tuning cards beside the picture write it. */
juce::String filterWindowCaption (float highPassHz, float emphasisHz, float lowPassHz);

/** What the limiter meter shows at a moment (exposed for tests). */
struct LimiterMeterState
{
    float in = 0.0f, wet = 0.0f, out = 0.0f;
    float reduction = 0.0f;
    bool limiting = false;
    bool live = false;
};
LimiterMeterState computeLimiterMeterState (float thresholdDb, float driveScale, double seconds,
                                            const CreateLiveAnalysis* analysis);

/** The stage's stored value of a key, or the fallback when the stage or key
    is missing or the value is not a finite number. */
float stageTuningValue (const UserCoreEntry& core, const LaneComponent& stage, const char* key, float fallback);
} // namespace marivolute::create
