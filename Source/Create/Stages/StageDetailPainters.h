#pragma once

#include "Create/Model/UserCoreLibrary.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The lower region of the core detail below its stage strip: for a user
    core the banner and header of the selected stage and its editable tuning
    cards; for a factory core the read-only stage detail with its picture,
    macro strip and catalogue tuning cards; and the painter of one tuning
    card (label, value, mini knob or bar) both use. Free painters reading
    only what they are given; message thread. */
namespace marivolute::create
{
void paintUserStageBanner (juce::Graphics& g, juce::Rectangle<int> r, const SoundModule* module, juce::Colour accent);
/** Nothing without a module or under 42 px high. */
void paintUserStageHeader (juce::Graphics& g, juce::Rectangle<int> r, const SoundModule* module, juce::Colour accent);
/** The editable tuning cards of the stage in the detail laid out in bounds,
    under their caption; a key the stage holds no value for leaves its card
    slot empty. */
void paintUserStageTuning (juce::Graphics& g, juce::Rectangle<int> bounds, const UserCoreEntry& core,
                           const LaneComponent& stage, const SoundModule& module, juce::Colour accent);

/** Nothing without a module or for an area at most 23 px wide or 27 px high.
    duplicateTabShown: the detail's header offers "Duplicate to edit", and
    the hint under the stage's tile points at it; otherwise the hint names
    no control. */
void paintFactoryStageDetail (juce::Graphics& g, juce::Rectangle<int> area, const SoundModule* module,
                              juce::Colour accent, bool duplicateTabShown = false);

/** The hint under a factory stage's tile. */
juce::String factoryStageHint (bool duplicateTabShown);
/** Up to four cards of the module's first tuning group, catalogue values. */
void paintFactoryTuningCards (juce::Graphics& g, juce::Rectangle<int> area, const SoundModule& module,
                              juce::Colour accent);

/** One tuning card: three forms by size (wide, narrow, one line). */
void paintTuningControlCards (juce::Graphics& g, juce::Rectangle<int> card, const TuningParam& param,
                              juce::Colour accent);
void paintTuningMiniKnob (juce::Graphics& g, juce::Rectangle<float> r, float position, juce::Colour accent);
void paintTuningMiniBar (juce::Graphics& g, juce::Rectangle<float> r, float position, juce::Colour accent,
                         int graphKind);

/** 0..1 position of the value in the parameter's range (logarithmic for
    frequencies); 0 when min is not below max or the value is not finite. */
float tuningCardPosition (const TuningParam& param);

/** The module's macro links joined with " / ". */
juce::String joinMacroLinks (const SoundModule& module);
/** Every parameter of every tuning group, in order (copies). */
std::vector<TuningParam> collectModuleTuningParams (const SoundModule& module);

/** Where the factory stage detail puts its picture and text column. */
struct FactoryStageDetailLayout
{
    juce::Rectangle<int> tile;
    juce::Rectangle<int> graph;
    juce::Rectangle<int> text;
    bool graphBeside = false;
};
FactoryStageDetailLayout layoutFactoryStageDetail (juce::Rectangle<int> area, const SoundModule& module);
} // namespace marivolute::create
