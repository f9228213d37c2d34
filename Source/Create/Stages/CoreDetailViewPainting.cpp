// The Cores page hands its open core over to the detail painters: the user
// recipe, a factory core shown as the live lane of the draft waiting for a
// slot's core, or the locked factory core.

#include "CoreDetailView.h"

#include "CoreDetailPainting.h"
#include "Create/Workspace/WorkspaceGrid.h"
#include "DSP/ChorusCoreRegistry.h"

namespace marivolute::create
{
void CoreDetailView::paintCoreDetail (juce::Graphics& g)
{
    if (! isCoreDetailOpen())
        return;
    clampCoreDetailScroll();
    const auto bounds = getScrolledCoreDetailBounds();
    const int hovered = findDetailStageCard (context.getPointerPosition());

    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (getInsetContentBounds (context.surface));

    if (const auto* core = userCores.getSelected())
    {
        CreateLiveAnalysis live;
        const bool valid = context.session->getAnalyzerSnapshot (live);
        paintUserCoreRecipe (g, bounds, *core, context.view.stageIndex, lfoDragNode, lfoDragActive, tuningDragActive && tuningDragInVisual,
                             tuningDragKey, valid ? &live : nullptr, hovered);
        return;
    }

    const auto* draft = context.session->getSuspendedDraft() != nullptr ? context.session->getSuspendedDraft()
                                                                        : context.session->getActiveDraft();
    const auto& info = getChorusCoreInfo (context.view.factoryCoreId);
    if (context.navigator.isPickingCore() && draft != nullptr)
    {
        const int slot = context.navigator.getPickSlot();
        paintCoreRecipeView (g, bounds, context.view.factoryCoreId, draft->lanes[(size_t) slot], context.view.stageIndex,
                             slot == 0 ? "CORE 1 RECIPE" : "CORE 2 RECIPE", info.displayName, info.description,
                             "LIVE LANE", true, false, hovered);
        return;
    }
    paintLockedFactoryCore (g, bounds, context.view.factoryCoreId, context.view.stageIndex, hovered);
}
} // namespace marivolute::create
