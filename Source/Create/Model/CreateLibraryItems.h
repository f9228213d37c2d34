#pragma once

#include "Assets/AssetListItem.h"
#include "Assets/AssetRoles.h"
#include "Engines/CustomEngineDefinition.h"

#include <juce_graphics/juce_graphics.h>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

/** One row of the Engines library page. */
struct CreateEngineListItem
{
    juce::Uuid id;
    juce::String name;
    juce::String description;
    std::vector<juce::String> tags;
    bool isFactory = false;
    bool isCurrent = false;
    int factoryIndex = -1;
    /** The art family the card is painted in. */
    int artFamily = 0;
    uint8_t core1 = 0;
    uint8_t core2 = 1;
    bool oneCore = false;
    std::vector<marivolute::EngineAssetRef> assets;
};

namespace marivolute::create
{
/** The Engines page row of a library engine. */
CreateEngineListItem makeEngineListItem (const CustomEngineDefinition& engine, bool isCurrent);

/** The asset rows being gathered: one row per picture and role, found again
    by its key in constant time, however large the library. */
class AssetListBuilder
{
public:
    /** isStored tells whether a user ref's picture is in the store; by
        default its file is looked for on disk. */
    explicit AssetListBuilder (std::function<bool (const marivolute::EngineAssetRef&)> isStored = {});

    /** Adds one use of a ref by an owner ("current draft", an engine's name,
        or empty for an asset nobody uses): factory refs are skipped; a ref
        already listed in the same role counts one more use. */
    void add (const marivolute::EngineAssetRef& ref, const juce::String& ownerLabel);
    /** Whether a row holds a picture of this id. */
    bool listsId (const juce::String& id) const { return ids.count (id) > 0; }

    const std::vector<CreateAssetListItem>& getRows() const noexcept { return rows; }
    /** The rows, sorted as sortAssetListItems does. */
    std::vector<CreateAssetListItem> takeSortedRows();

private:
    std::function<bool (const marivolute::EngineAssetRef&)> isStored;
    std::vector<CreateAssetListItem> rows;
    std::unordered_map<juce::String, size_t> rowByKey;
    std::unordered_set<juce::String> ids;
};

/** Orders asset rows by role label (ignoring case), then name in natural order. */
void sortAssetListItems (std::vector<CreateAssetListItem>& rows);

/** A ".png", ".jpg" or ".jpeg" file, in any letter case. */
bool isSupportedImageFile (const juce::File& file);

/** Fits the frame grid an import form chose to the image: fills the image
    size, defaults role and layout, and derives frames and frame sizes. Empty
    when the grid fits the image, else the message to show. Grid sums are
    taken in 64 bits, so no grid, however large, wraps into a pass. */
juce::String validateAssetLayout (marivolute::EngineAssetRef& asset, const juce::Image& image);
} // namespace marivolute::create
