#pragma once

#include "Assets/AssetLibraryModel.h"
#include "Create/Model/CreateLibraryItems.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The cards of the library pages: engine cards, asset group cards with
    their icon box and role badge, and the back / cancel button face.
    Stateless; message thread, inside paint. A negative sheen progress means
    no hover sweep runs. */
namespace marivolute::create
{
void paintEngineCard (juce::Graphics& g, juce::Rectangle<int> r, const CreateEngineListItem& engine, bool selected,
                      bool hovered, float sheenProgress);

/** yours, missing and factory: the group's user assets whose file is
    present, those whose file is missing, and its factory assets. */
void paintAssetCategoryCard (juce::Graphics& g, juce::Rectangle<int> r, const marivolute::AssetRoleGroup& group,
                             int yours, int missing, int factory, bool hovered, float sheenProgress);

/** The box a group's icon is drawn in, centred in r: wide for panels,
    narrow for the slider thumb, square otherwise. */
juce::Rectangle<int> fitGroupIconBox (juce::Rectangle<int> r, const marivolute::AssetRoleGroup& group);

/** A small badge with the role's icon at r's top left corner. */
void paintRoleBadge (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& role);

/** The back / cancel button face ("BACK" reads "Back", "CANCEL" "Cancel"). */
void paintNavButton (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& caption);

juce::String assetRoleDisplayName (const juce::String& role);
} // namespace marivolute::create
