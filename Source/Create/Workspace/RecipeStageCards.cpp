// Where the five stage cards of the core detail sit: the tour highlights
// them and the pointer code hovers, clicks and describes them, from the same
// layout the detail's painters use.

#include "CoreDetailLayout.h"

namespace marivolute::create
{
juce::Rectangle<int> getRecipeStageCardBounds (juce::Rectangle<int> bounds, int stageIndex)
{
    if (stageIndex < 0 || stageIndex > 4)
        return {};
    return getStageCardBounds (computeCoreDetailLayout (bounds).stageStrip, stageIndex);
}
} // namespace marivolute::create
