#pragma once

#include "EngineProfileLayout.h"

#include "Assets/AssetLibraryModel.h"
#include "Create/Model/CreateLibraryItems.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The painters of the engine profile the Engines page shows in place of
    its grid: a header with the engine's thumbnail, name and description, a
    band with its one or two cores and six cards of the asset groups it
    links, in the rectangles of EngineProfileLayout. Stateless; message
    thread. */
namespace marivolute::create
{
/** The table index of the group shown at a position, -1 for none. */
int getProfileGroupAt (int position) noexcept;

/** The subtitle of the profile card: the engine's description, else a
    sentence for a factory or custom engine and the number of assets. */
juce::String describeEngineProfile (const CreateEngineListItem& engine);

void paintEngineProfileCard (juce::Graphics& g, juce::Rectangle<int> bounds, const CreateEngineListItem& engine);

/** The engine thumbnail's square in the header card: centred in the card's
    leading column and inside the card. */
juce::Rectangle<int> getProfileThumbnailBounds (const ProfileLayout& layout);
void paintProfileCoreChip (juce::Graphics& g, juce::Rectangle<int> r, const char* label, uint8_t coreId);
void paintProfileGroupCard (juce::Graphics& g, juce::Rectangle<int> r, const marivolute::AssetRoleGroup& group,
                            const std::vector<marivolute::EngineAssetRef>& assets, bool notUsed);
void paintAssetGroupGlyph (juce::Graphics& g, juce::Rectangle<float> r, const marivolute::AssetRoleGroup& group,
                           juce::Colour colour);
} // namespace marivolute::create
