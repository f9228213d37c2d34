// The factory backpanel pairs as art store pieces of kind background.

#include "BackpanelCache.h"

#include "../Assets/FactoryArt.h"

namespace
{
using marivolute::ui::SheetKind;

// An index outside the range lands on the nearest set instead of failing: -1 gives 0 and 9 gives
// 5.
int clampSet (int index)
{
    return juce::jlimit (0, numBackpanelSets - 1, index);
}

// Load, find and park all build their paths here, so an index is clamped the same way in each and
// names the same two pieces.
juce::String pathOf (int index, bool lightOn)
{
    return marivolute::factoryart::backpanelArtPath (clampSet (index), lightOn);
}
} // namespace

BackpanelPair loadFactoryBackpanels (int index, const marivolute::ui::SkinArtSizes& sizes)
{
    return { marivolute::ui::loadSkinPiece (pathOf (index, false), SheetKind::background, sizes),
             marivolute::ui::loadSkinPiece (pathOf (index, true), SheetKind::background, sizes) };
}

std::optional<BackpanelPair> findFactoryBackpanels (int index, const marivolute::ui::SkinArtSizes& sizes)
{
    auto off = marivolute::ui::findSkinPiece (pathOf (index, false), SheetKind::background, sizes);
    auto on = marivolute::ui::findSkinPiece (pathOf (index, true), SheetKind::background, sizes);
    // One missing side makes the whole pair a miss, so a caller gets both light states or nothing.
    // Only presence is tested, not whether an image is null.
    if (! off.has_value() || ! on.has_value())
        return std::nullopt;
    return BackpanelPair { *off, *on };
}

void parkFactoryBackpanels (int index, const marivolute::ui::SkinArtSizes& sizes, const std::atomic<bool>* cancel)
{
    // The same cancel flag goes to both calls; it is not tested in between here.
    marivolute::ui::parkSkinPiece (pathOf (index, false), SheetKind::background, sizes, cancel);
    marivolute::ui::parkSkinPiece (pathOf (index, true), SheetKind::background, sizes, cancel);
}

BackpanelPair getFactoryBackpanelImages (int index)
{
    // Goes through the loading form, so its clamping and waiting apply here too.
    return loadFactoryBackpanels (index, {});
}
