#pragma once

#include "SoundChainLayout.h"

#include "Create/Model/CreateLiveAnalysis.h"
#include "Create/Model/SoundChainModel.h"
#include "Create/Stages/StageVisual.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

struct EngineDraft;

namespace marivolute::create
{
/** Everything the sound chain panel paints from. The view model is rebuilt
    from the draft on every paint. */
struct SoundChainPaintInput
{
    juce::Rectangle<int> bounds;
    SoundChainView view = SoundChainView::lane;
    const EngineDraft* draft = nullptr;
    const CreateSelectedTarget& selection;
    bool hqAudition = false;
    const juce::String& selectedComponentId;
    /** The panel's copy of the selected module's values, as its controls show them. */
    const std::vector<SoundChainParam>& params;
    const CreateLiveAnalysis& live;
    float phase = 0.0f;
    bool liveEnabled = true;
};

/** Background, lane heading and the cards and pictures of the view. */
void paintSoundChain (juce::Graphics& g, const SoundChainPaintInput& input);

void paintCoreLaneCard (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& title, uint8_t coreId, bool active);
/** One module card of the Chain view; narrow selects the sizes of a panel
    below the wide class. */
void paintModuleCard (juce::Graphics& g, juce::Rectangle<int> r, const SoundChainModule& module,
                      const juce::String& selectedComponentId, bool narrow);
void paintMacroLinksCard (juce::Graphics& g, juce::Rectangle<int> r, const SoundChainModule& module);
void paintMacroPill (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& text, juce::Colour colour);
/** Takes up to 20 px from the top of running and writes the heading there. */
void paintSectionHeading (juce::Graphics& g, juce::Rectangle<int>& running, const juce::String& text);

/** The stroke drawn for a stage when its icon is missing. */
juce::Path stageGlyphPath (juce::Rectangle<float> r, const juce::String& stageName);
/** The macro names of a links text, without "internal" and empty pieces. */
juce::StringArray splitMacroLinks (const juce::String& linksText);
int stageIconId (const juce::String& stageName);
/** "motion", "delay", "shape", "tone", "blend", else "data". */
juce::String visualizerShortName (const juce::String& visualizerKey);
/** The param's macro, or "internal". */
juce::String macroLinkText (const SoundChainParam& param);
} // namespace marivolute::create
