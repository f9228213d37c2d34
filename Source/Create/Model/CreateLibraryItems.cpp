/*
 * Turns engine definitions and asset references into rows for the library lists, and checks image
 * grids before use. AssetListBuilder merges repeated uses of one user asset as they are added,
 * then hands over the sorted rows in one go. validateAssetLayout is independent of the lists: it
 * rewrites the asset's layout fields into a consistent set and returns an error text, empty when
 * the grid fits the image.
 */
#include "CreateLibraryItems.h"
#include "LibrarySearch.h"

#include "Engines/AssetSets.h"
#include "Assets/UserAssetStore.h"

#include <algorithm>
#include <limits>

namespace marivolute::create
{
namespace
{
juce::String assetRowKey (const marivolute::EngineAssetRef& ref)
{
    // The first non-empty of id, path and name identifies the asset. The role is part of the key,
    // so one picture used in two roles makes two rows.
    const auto& identity = ref.id.isNotEmpty() ? ref.id : ref.path.isNotEmpty() ? ref.path : ref.name;
    return identity + "|" + ref.role;
}

bool isMissingUserAsset (const marivolute::EngineAssetRef& ref)
{
    return ! marivolute::getUserAssetFile (ref).existsAsFile();
}

juce::String firstAssetDetail (const marivolute::EngineAssetRef& ref, const juce::String& ownerLabel, bool missing)
{
    juce::StringArray parts;
    if (ref.width > 0 && ref.height > 0)
        parts.add (juce::String (ref.width) + " x " + juce::String (ref.height));
    if (ref.frames > 1)
        parts.add (juce::String (ref.frames) + " frames");
    if (ownerLabel.isNotEmpty())
        parts.add (ownerLabel);
    if (missing)
        parts.add ("missing file");
    return parts.isEmpty() ? juce::String ("Stored PNG") : parts.joinIntoString (" / ");
}

int toIntSaturated (juce::int64 v)
{
    // Clamps instead of casting, which would turn a too large product into an unrelated, possibly
    // negative number.
    return (int) juce::jlimit<juce::int64> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v);
}

/** The frame size a grid leaves for each cell of one axis, or 0. */
juce::int64 derivedFrameSize (juce::int64 extent, juce::int64 margin, juce::int64 cells, juce::int64 padding)
{
    // Takes off both margins and the gaps between cells, then divides, dropping any remainder: 256
    // px with margin 2, 4 cells and padding 4 leaves 240, so 60 each. cells must be at least 1.
    const auto room = extent - 2 * margin - (cells - 1) * padding;
    return room > 0 ? room / cells : 0;
}
} // namespace

CreateEngineListItem makeEngineListItem (const CustomEngineDefinition& engine, bool isCurrent)
{
    CreateEngineListItem item;
    item.id = engine.id;
    item.name = engine.name;
    item.description = engine.description;
    item.tags = marivolute::makeProfileTagList (engine.tags);
    item.isFactory = engine.isFactory;
    item.isCurrent = isCurrent;
    item.factoryIndex = engine.factoryIndex;
    // Factory engines are told apart by their index; others take the family of the background set
    // they use.
    item.artFamily = engine.isFactory ? engine.factoryIndex : engine.visual.background_set;
    item.core1 = engine.nqCore;
    item.core2 = engine.hqCore;
    item.oneCore = engine.visual.hq_control_hidden;
    item.assets = engine.visual.assets.empty() ? marivolute::factoryAssetRefsForVisual (engine.visual)
                                               : engine.visual.assets;
    // A factory engine also plays its pack's core switch and shows its
    // thumbnail: its profile lists them as linked.
    if (engine.isFactory)
        for (const char* role : { "hq_switch_off", "hq_switch_on", "engine_thumbnail" })
            if (marivolute::findAssetRefByRole (item.assets, role) == nullptr)
                item.assets.push_back (marivolute::factoryAssetRefForRole (engine.visual, role));
    return item;
}

// The stored test can be supplied by the caller; without one, each check looks for the file on
// disk.
AssetListBuilder::AssetListBuilder (std::function<bool (const marivolute::EngineAssetRef&)> stored)
    : isStored (stored != nullptr ? std::move (stored)
                                  : [] (const marivolute::EngineAssetRef& ref) { return ! isMissingUserAsset (ref); })
{
}

void AssetListBuilder::add (const marivolute::EngineAssetRef& ref, const juce::String& ownerLabel)
{
    if (ref.source != "user")
        return;

    // The map holds positions, not pointers, because rows may reallocate as it grows. A new key is
    // given the current size, so exactly one row must be pushed for it below.
    const auto [slot, isNew] = rowByKey.try_emplace (assetRowKey (ref), rows.size());
    if (isNew)
    {
        CreateAssetListItem row;
        row.asset = ref;
        row.roleLabel = marivolute::getAssetRoleDisplayName (ref.role);
        // An asset added without an owner starts at 0 uses. Adding it that way first and then for
        // two engines ends at 2.
        row.useCount = ownerLabel.isNotEmpty() ? 1 : 0;
        row.missing = ! isStored (ref);
        row.detail = firstAssetDetail (ref, ownerLabel, row.missing);
        rows.push_back (std::move (row));
        if (ref.id.isNotEmpty())
            ids.insert (ref.id);
        return;
    }

    auto& existing = rows[slot->second];
    ++existing.useCount;
    // Once any reference to the asset is found missing the row stays missing, and the file is not
    // checked again.
    if (! existing.missing)
        existing.missing = ! isStored (ref);
    // A label already in the detail is not repeated, though the use above still counts.
    if (ownerLabel.isNotEmpty() && ! existing.detail.contains (ownerLabel))
        existing.detail << " / " << ownerLabel;
}

std::vector<CreateAssetListItem> AssetListBuilder::takeSortedRows()
{
    // Sorting moves the rows, so the stored positions would no longer match. Clearing them, with
    // the rows moved out at the end, leaves the builder empty.
    rowByKey.clear();
    ids.clear();
    sortAssetListItems (rows);
    return std::move (rows);
}

void sortAssetListItems (std::vector<CreateAssetListItem>& rows)
{
    // Stable, so rows equal in both role and name keep the order they were added in.
    std::stable_sort (rows.begin(), rows.end(), [] (const CreateAssetListItem& a, const CreateAssetListItem& b) {
        if (const int byRole = a.roleLabel.compareIgnoreCase (b.roleLabel); byRole != 0)
            return byRole < 0;
        return compareNatural (a.asset.name, b.asset.name) < 0;
    });
}

bool isSupportedImageFile (const juce::File& file)
{
    // Looks at the file name only, ignoring case; the contents are not read.
    return file.hasFileExtension ("png;jpg;jpeg");
}

// Changes the asset in place even when it returns an error, so a caller that must keep the old
// values on failure should pass a copy.
juce::String validateAssetLayout (marivolute::EngineAssetRef& asset, const juce::Image& image)
{
    asset.width = image.getWidth();
    asset.height = image.getHeight();

    if (asset.role.isEmpty())
        asset.role = "library_asset";
    // Decided from the frame count as it came in, before that count is recalculated from the grid.
    if (asset.layout.isEmpty())
        asset.layout = asset.frames < 2 ? "single" : "spritesheet";

    asset.columns = juce::jmax (asset.columns, 0);
    asset.rows = juce::jmax (asset.rows, 0);
    asset.padding = juce::jmax (asset.padding, 0);
    asset.margin = juce::jmax (asset.margin, 0);

    if (asset.layout == "single")
    {
        asset.columns = 1;
        asset.rows = 1;
        asset.padding = 0;
        asset.frames = 1;
        asset.frame_width = asset.width;
        asset.frame_height = asset.height;
        asset.margin = 0;
        return {};
    }

    if (asset.layout == "filmstrip_h")
    {
        asset.rows = 1;
        asset.columns = juce::jmax (asset.columns, 1);
    }
    else if (asset.layout == "filmstrip_v")
    {
        asset.columns = 1;
        asset.rows = juce::jmax (asset.rows, 1);
    }
    else
    {
        // Any unrecognised layout name ends up here and is replaced.
        asset.layout = "spritesheet";
        asset.columns = juce::jmax (asset.columns, 1);
        asset.rows = juce::jmax (asset.rows, 1);
    }

    // The form's grid is unbounded: every product and sum below is taken in
    // 64 bits, where the largest (2^31 - 1)^2 terms cannot wrap.
    const juce::int64 columns = asset.columns, rows = asset.rows;
    const juce::int64 padding = asset.padding, margin = asset.margin;
    // The grid decides the frame count; whatever count came in is overwritten.
    asset.frames = toIntSaturated (columns * rows);

    juce::int64 frameWidth = asset.frame_width, frameHeight = asset.frame_height;
    // A positive frame size is kept as given, and only a missing one is derived from the image.
    if (frameWidth <= 0)
        frameWidth = derivedFrameSize (asset.width, margin, columns, padding);
    if (frameHeight <= 0)
        frameHeight = derivedFrameSize (asset.height, margin, rows, padding);
    // The cast cannot lose anything: a given size was an int already, and a derived one is no
    // larger than the image side.
    asset.frame_width = (int) frameWidth;
    asset.frame_height = (int) frameHeight;

    if (frameWidth <= 0 || frameHeight <= 0)
        return "Frame width and height must be positive for spritesheets and filmstrips.";

    // The reverse of the derivation: 4 columns of 60 with padding 4 and margin 2 need 4 + 12 + 240
    // = 256 px. A wider image passes, with its spare pixels left unused.
    const auto gridW = 2 * margin + (columns - 1) * padding + columns * frameWidth;
    const auto gridH = 2 * margin + (rows - 1) * padding + rows * frameHeight;
    if (asset.width < gridW || asset.height < gridH)
        return "The frame grid is larger than the image: " + juce::String (gridW) + " x " + juce::String (gridH)
             + " grid over " + juce::String (asset.width) + " x " + juce::String (asset.height) + " image.";
    return {};
}
} // namespace marivolute::create
