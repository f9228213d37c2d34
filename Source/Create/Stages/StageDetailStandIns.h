#pragma once

#include "Create/Model/CreateLiveAnalysis.h"
#include "Create/Model/UserCoreLibrary.h"

#include <juce_graphics/juce_graphics.h>

/** Plain forms of the selected stage's parts of the core detail (banner,
    header, picture with the dragged handle, tuning cards, macro LFO preview
    and the factory stage's read-only detail), drawn from the module
    pictures that exist. The core detail's painters call these. */
namespace marivolute::create
{
void paintUserStageBannerStandIn (juce::Graphics& g, juce::Rectangle<int> r, const SoundModule* module, juce::Colour accent);
void paintUserStageHeaderStandIn (juce::Graphics& g, juce::Rectangle<int> r, const SoundModule* module, juce::Colour accent);
/** False when nothing was drawn. */
bool paintCoreStageVisualStandIn (juce::Graphics& g, juce::Rectangle<int> visual, const LaneComponent& stage,
                                  const SoundModule& module, juce::Colour accent, bool dragActive,
                                  const juce::String& dragKey, const CreateLiveAnalysis* analysis);
void paintUserStageTuningStandIn (juce::Graphics& g, juce::Rectangle<int> bounds, const UserCoreEntry& core, int stageIndex,
                                  const LaneComponent& stage, const SoundModule& module, juce::Colour accent);
void paintMotionPreviewStandIn (juce::Graphics& g, juce::Rectangle<int> area, const LaneComponent& stage,
                                const SoundModule& module, juce::Colour accent, int dragNode, bool dragActive);
void paintFactoryStageDetailStandIn (juce::Graphics& g, juce::Rectangle<int> area, const SoundModule* module,
                                     juce::Colour accent);
} // namespace marivolute::create
