// The Cores page hands its open core over to the detail painters: the user
// recipe, a factory core shown as the live lane of the draft waiting for a
// slot's core, or the locked factory core.

#include "CoreDetailPainting.h"

#include "Create/Workspace/CreateEnginePanel.h"
#include "DSP/ChorusCoreRegistry.h"

namespace marivolute::create
{
void CreateEnginePanel::paintCoreDetail (juce::Graphics& g)
{
    if (! isCoreDetailOpen())
        return;
    clampCoreDetailScroll();
    const auto bounds = getScrolledCoreDetailBounds();
    const int hovered = findDetailStageCard (getPointerPosition());

    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (getInsetContentBounds (*this));

    if (const auto* core = coresPageView.getSelectedUserCore())
    {
        CreateLiveAnalysis live;
        const bool valid = session->getAnalyzerSnapshot (live);
        paintUserCoreRecipe (g, bounds, *core, view.stageIndex, lfoDragNode, lfoDragActive, tuningDragActive && tuningDragInVisual,
                             tuningDragKey, valid ? &live : nullptr, hovered);
        return;
    }

    const auto* draft = session->getSuspendedDraft() != nullptr ? session->getSuspendedDraft() : session->getActiveDraft();
    const auto& info = getChorusCoreInfo (view.factoryCoreId);
    if (pickingCoreForSlot && draft != nullptr)
    {
        const int slot = juce::jlimit (0, 1, (int) pickSlot);
        paintCoreRecipeView (g, bounds, view.factoryCoreId, draft->lanes[(size_t) slot], view.stageIndex,
                             slot == 0 ? "CORE 1 RECIPE" : "CORE 2 RECIPE", info.displayName, info.description,
                             "LIVE LANE", true, false, hovered);
        return;
    }
    paintLockedFactoryCore (g, bounds, view.factoryCoreId, view.stageIndex, hovered);
}
} // namespace marivolute::create
