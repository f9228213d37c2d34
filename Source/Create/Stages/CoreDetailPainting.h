#pragma once

#include "Create/Model/CreateLiveAnalysis.h"
#include "Create/Model/UserCoreLibrary.h"

#include <juce_graphics/juce_graphics.h>

/** The open core's detail on the Cores page: a header card, a strip of five
    stage cards, the selected stage's banner, picture and tuning cards, laid
    out by computeCoreDetailLayout. A factory core is drawn read-only, a user
    core recipe editable. Free painters; message thread, inside paint. */
namespace marivolute::create
{
/** A factory core outside any draft: its default lane, "LOCKED", with the
    "Duplicate to edit" tab. */
void paintLockedFactoryCore (juce::Graphics& g, juce::Rectangle<int> bounds, int coreId, int selectedStage, int hoveredStage);

/** A factory core's recipe: header (eyebrow, title, subtitle, core art and
    either the duplicate tab or, on short headers, the tag chip), five stage
    cards joined by arrows, and the selected stage's read-only detail. */
void paintCoreRecipeView (juce::Graphics& g, juce::Rectangle<int> bounds, int coreId, const LaneRecipe& recipe,
                          int selectedStage, const char* eyebrow, const juce::String& title,
                          const juce::String& description, const char* tag, bool highlighted, bool showDuplicateTab,
                          int hoveredStage);

/** One stage card of a factory recipe; "Stage" in the core's accent without
    a module. */
void paintRecipeStageCard (juce::Graphics& g, juce::Rectangle<int> card, const SoundModule* module, juce::Colour accent,
                           int index, bool selected, bool hovered);

/** A user core recipe: its header, a card per stage, the selected stage's
    banner and picture (with the dragged handle marked) and its tuning cards,
    or the macro LFO preview for that stage. analysis is null without a valid
    snapshot. */
void paintUserCoreRecipe (juce::Graphics& g, juce::Rectangle<int> bounds, const UserCoreEntry& core, int selectedStage,
                          int lfoDragNode, bool lfoDragActive, bool visualDragActive, const juce::String& dragKey,
                          const CreateLiveAnalysis* analysis, int hoveredStage);

void paintUserStageCard (juce::Graphics& g, juce::Rectangle<int> card, const LaneComponent* stage, juce::Colour accent,
                         int index, bool selected, bool hovered);

/** "Stage / Module - hint"; empty without a module. */
juce::String makeUserStageSummary (const SoundModule* module);

/** "Larger panel needed" card of a detail too narrow to edit in. */
void paintCompactCoreNotice (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Colour accent);
} // namespace marivolute::create
