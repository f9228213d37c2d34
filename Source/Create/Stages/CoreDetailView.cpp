// The open core's detail on the Cores page: its scroll, the stage cards the
// pointer hits and the tuning drags of a user core recipe. Its painting
// and the macro LFO editor have files of their own.

#include "CoreDetailView.h"

#include "Create/Workspace/CoreDetailLayout.h"
#include "Create/Workspace/CoreRecipes.h"
#include "Create/Workspace/TuningDragMapping.h"
#include "Create/Workspace/WorkspaceGrid.h"

namespace marivolute::create
{
// The view keeps references to the context and to its userCores, so the context must outlive the
// returned object.
std::unique_ptr<CoreDetail> makeCoreDetailView (WorkspaceContext& context)
{
    return std::make_unique<CoreDetailView> (context);
}

bool CoreDetailView::isCoreDetailOpen() const
{
    // A page and a family alone do not open the detail: a factory core or a selected user core is
    // needed as well.
    return context.view.page == coresPage && context.view.coreFamily >= 0
        && (context.view.factoryCoreId != noFactoryCore || userCores.getSelected() != nullptr);
}

int CoreDetailView::getCoreDetailScrollRange() const
{
    // A closed detail has no range, so the next clampCoreDetailScroll also puts the scroll back to
    // 0.
    return isCoreDetailOpen() ? coreDetailScrollRange (getInsetContentBounds (context.surface)) : 0;
}

int CoreDetailView::clampCoreDetailScroll()
{
    // The range depends on the surface's size, so a stored scroll can end up beyond it after a
    // resize. With a range of 120, -5 becomes 0 and 300 becomes 120. paintCoreDetail calls this
    // before it reads the bounds.
    const int range = getCoreDetailScrollRange();
    detailScroll = detailScroll < 0 ? 0 : juce::jmin (detailScroll, range);
    return range;
}

juce::Rectangle<int> CoreDetailView::getScrolledCoreDetailBounds() const
{
    const auto inset = getInsetContentBounds (context.surface);
    if (! isCoreDetailOpen())
        return inset;
    // The scroll is limited here again without being stored, so hit tests between a resize and the
    // next paint still get valid bounds. An inset at y 40, 300 px high, with range 120 and scroll
    // 50 gives y -10 and height 420. The result reaches outside the visible inset, which is why
    // pointer code also tests the inset itself.
    const int range = getCoreDetailScrollRange();
    return { inset.getX(), inset.getY() - juce::jlimit (0, range, detailScroll), inset.getWidth(),
             juce::jmax (inset.getHeight() + range, 0) };
}

juce::Rectangle<int> CoreDetailView::getCoreDetailHeaderBounds() const
{
    if (! isCoreDetailOpen())
        return {};
    const auto bounds = getScrolledCoreDetailBounds();
    return isCompactWidth (bounds) ? juce::Rectangle<int>() : computeCoreDetailLayout (bounds).header;
}

juce::Rectangle<int> CoreDetailView::getStageVisualBounds (juce::Rectangle<int> bounds, const UserCoreEntry& core,
                                                              int stage) const
{
    if (stage < 0 || stage >= (int) core.recipe.components.size())
        return {};
    const auto* module = findSoundModule (core.recipe.components[(size_t) stage].component);
    // An empty result means there is no picture to drag in. The macro LFO is left out because its
    // editor handles that area itself.
    if (module == nullptr || module->visualFamily == 0 || module->id == macroLfoModuleId)
        return {};
    return computeCoreDetailLayout (bounds).visual;
}

int CoreDetailView::findDetailStageCard (juce::Point<int> p) const
{
    // Cards scrolled out of the inset are clipped in painting but keep their bounds, so the inset
    // test stops them from being hit.
    const auto bounds = getScrolledCoreDetailBounds();
    if (! isCoreDetailOpen() || isCompactWidth (bounds) || ! getInsetContentBounds (context.surface).contains (p))
        return -1;
    // A user recipe shows a card per stage it has (at least one); a factory
    // recipe always five.
    const auto* core = userCores.getSelected();
    const int cards = core != nullptr ? juce::jmax (juce::jmin ((int) core->recipe.components.size(), 5), 1) : 5;
    for (int i = 0; i < cards; ++i)
        if (getRecipeStageCardBounds (bounds, i).contains (p))
            return i;
    return -1;
}

//==============================================================================
bool CoreDetailView::hitTuningControl (const juce::MouseEvent& e)
{
    const auto* core = userCores.getSelected();
    if (core == nullptr || context.view.stageIndex < 0 || context.view.stageIndex >= (int) core->recipe.components.size())
        return false;
    const auto& stage = core->recipe.components[(size_t) context.view.stageIndex];
    if (findSoundModule (stage.component) == nullptr)
        return false;

    // The area comes from the same scrolled bounds that dragTuningControl uses later, so the press
    // and the moves map to the same scale. Stages without a picture leave it empty and the press
    // goes on to the tuning cards.
    const auto area = getTuningControlAreaBounds (getStageVisualBounds (getScrolledCoreDetailBounds(), *core, context.view.stageIndex));
    const auto p = e.getPosition();
    if (area.isEmpty() || ! area.contains (p))
        return false;
    const auto key = pickVisualDragKey (*core, stage, context.view.stageIndex, area, p);
    if (key.isEmpty())
        return false;

    // Key and flags must be set before the call below, which returns at once without them. The
    // press thus sets a value itself, before any move.
    tuningDragKey = key;
    tuningDragActive = true;
    tuningDragInVisual = true;
    dragTuningControl (p);
    return true;
}

bool CoreDetailView::beginTuningDrag (const juce::MouseEvent& e)
{
    const auto* core = userCores.getSelected();
    if (core == nullptr)
        return false;
    const auto cards = getTuningControlBounds (getScrolledCoreDetailBounds(), *core, context.view.stageIndex);
    const auto keys = getEditableTuningKeys (*core, context.view.stageIndex);
    const auto p = e.getPosition();
    // Cards and keys belong together by index; the shorter list sets the limit, so neither is read
    // past its end.
    for (size_t i = 0; i < std::min (cards.size(), keys.size()); ++i)
        if (cards[i].contains (p))
        {
            tuningDragKey = keys[i];
            tuningDragActive = true;
            tuningDragInVisual = false;
            dragTuningControl (p);
            return true;
        }
    return false;
}

bool CoreDetailView::dragTuningControl (juce::Point<int> mouse)
{
    // False means there was nothing to drag; true means the move was taken, even if the value
    // stayed as it was.
    if (! tuningDragActive || tuningDragKey.isEmpty())
        return false;
    auto* core = userCores.getSelected();
    if (core == nullptr || context.view.stageIndex < 0 || context.view.stageIndex >= (int) core->recipe.components.size())
        return false;
    auto& stage = core->recipe.components[(size_t) context.view.stageIndex];
    const auto* param = findStageParam (stage, tuningDragKey);
    if (param == nullptr)
        return false; // a recipe older than its module's keys: inert

    // Bounds are computed anew for each move, so a resize or scroll during the drag is taken into
    // account.
    const auto bounds = getScrolledCoreDetailBounds();
    const auto* module = findSoundModule (stage.component);
    float value = 0.0f;
    // A handle in the picture maps the pointer over the picture's area by visual family; a tuning
    // card maps it over that card.
    if (tuningDragInVisual && module != nullptr)
    {
        const auto area = getTuningControlAreaBounds (getStageVisualBounds (bounds, *core, context.view.stageIndex));
        value = visualValueFromDrag (area, mouse, *param, module->visualFamily);
    }
    else
    {
        const auto cards = getTuningControlBounds (bounds, *core, context.view.stageIndex);
        const auto keys = getEditableTuningKeys (*core, context.view.stageIndex);
        // The card is looked up by key instead of by a remembered index, so the drag follows its
        // parameter if the list changes, and stops having an effect if the key is gone.
        int found = -1;
        for (size_t i = 0; i < std::min (cards.size(), keys.size()) && found < 0; ++i)
            if (keys[i] == tuningDragKey)
                found = (int) i;
        if (found < 0)
            return false;
        value = tuningValueFromDrag (cards[(size_t) found], mouse, *param);
    }
    // When the recipe reports no change, the move ends here as handled, without audition, repaint
    // or a mark for saving.
    if (! core->recipe.setTuningValue (stage.id, tuningDragKey, value))
        return true;

    tuningDragEdited = true;
    // Unsaved until the release saves it: kept over every reload meanwhile
    // (an audition refreshes this panel from disk).
    userCores.keepUnsaved (*core);

    // The session refreshes this panel, replacing the cache, during each
    // call: it gets a copy, and the entry is found by id afterwards.
    const auto copy = *core;
    // While a core is being picked, the suspended draft's lane takes the edit as well, before the
    // audition starts.
    if (context.navigator.isPickingCore())
        context.session->setSuspendedLaneFromUserCore (context.navigator.getPickSlot(), copy);
    context.session->auditionUserCore (copy, context.navigator.getPickLaneOr (context.session->getHqAudition() ? 1 : 0));
    // The core pointer from above may no longer be valid after the session calls, hence the new
    // lookup. The id check keeps the edit from overwriting another entry if the selection has
    // changed.
    if (auto* again = userCores.getSelected(); again != nullptr && again->id == copy.id)
        *again = copy;
    context.surface.repaint();
    return true;
}

void CoreDetailView::finishTuningDrag()
{
    // The drag ends first, whatever becomes of the save. tuningDragEdited is left alone, as it
    // decides below whether there is anything to write.
    tuningDragActive = false;
    tuningDragInVisual = false;
    tuningDragKey = {};

    const auto* core = userCores.getSelected();
    if (! tuningDragEdited || core == nullptr)
        return;

    // The copy is what gets saved, and the cached entry is replaced only after success.
    auto copy = *core;
    if (const auto saved = userCores.save (copy); saved.failed())
    {
        // Kept by the unsaved entries; the next finished drag tries again.
        context.boxes.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Core Save Failed", saved.getErrorMessage());
        return;
    }

    if (auto* again = userCores.getSelected(); again != nullptr && again->id == copy.id)
        *again = copy; // now with the text the file holds
    // The suspended lane gets the saved recipe too. No audition is needed, since each changing
    // move has already started one.
    if (context.navigator.isPickingCore())
        context.session->setSuspendedLaneFromUserCore (context.navigator.getPickSlot(), copy);
    tuningDragEdited = false;
    context.surface.repaint();
}

//==============================================================================
// The pointer in the open detail
bool CoreDetailView::isLiveCoreDetailShown() const
{
    // Narrower than isCoreDetailOpen: it also asks for home mode, a user core and at least 220 px
    // of width, so a factory core gives false.
    return context.isHomeMode() && context.view.page == coresPage && context.view.coreFamily >= 0
        && userCores.getSelected() != nullptr && getInsetContentBounds (context.surface).getWidth() >= 220;
}

juce::MouseCursor CoreDetailView::getCoreDetailCursor (juce::Point<int> p) const
{
    const auto bounds = getScrolledCoreDetailBounds();
    if (isCompactWidth (bounds) || ! getInsetContentBounds (context.surface).contains (p))
        return juce::MouseCursor::NormalCursor;
    const juce::MouseCursor hand (juce::MouseCursor::PointingHandCursor);
    const auto* core = userCores.getSelected();
    // The same condition as in pressCoreDetail, so that cursor and press agree on where the tab is
    // active.
    if (core == nullptr && ! context.navigator.isPickingCore() && getFactoryCoreDuplicateTabBounds (bounds).contains (p))
        return hand;
    if (core != nullptr && getMacroLfoEditorBounds().contains (p))
        return hand;
    if (core != nullptr)
    {
        for (const auto& card : getTuningControlBounds (bounds, *core, context.view.stageIndex))
            if (card.contains (p))
                return hand;
    }
    if (findDetailStageCard (p) >= 0)
        return hand;
    // Tested last, so cards keep the hand. The crosshair covers the whole picture, while a press
    // starts a drag only where pickVisualDragKey finds a key.
    if (core != nullptr && getStageVisualBounds (bounds, *core, context.view.stageIndex).contains (p))
        return juce::MouseCursor::CrosshairCursor;
    return juce::MouseCursor::NormalCursor;
}

void CoreDetailView::pressCoreDetail (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    const auto bounds = getScrolledCoreDetailBounds();
    if (isCompactWidth (bounds) || ! getInsetContentBounds (context.surface).contains (p))
        return;

    if (userCores.getSelected() == nullptr && ! context.navigator.isPickingCore() && getFactoryCoreDuplicateTabBounds (bounds).contains (p))
    {
        // The press ends here even when no callback is set.
        if (onDuplicateFactoryCore != nullptr)
            onDuplicateFactoryCore();
        return;
    }
    // The macro LFO editor first, then the tuning drags.
    if (handleMacroLfoMouseDown (e) || hitTuningControl (e) || beginTuningDrag (e))
        return;

    // Reached only when no editor or drag took the press, because those work on the stage selected
    // so far and must run before the selection changes.
    const int stage = findDetailStageCard (p);
    if (stage < 0)
        return;
    context.view.stageIndex = stage;
    // Selecting a stage of a user core also auditions it, even if that stage was already selected;
    // for a factory core only the view changes.
    if (const auto* core = userCores.getSelected())
    {
        // The audition refreshes this panel: the session gets a copy.
        const auto copy = *core;
        context.session->auditionUserCore (copy, context.navigator.getPickLaneOr (context.session->getHqAudition() ? 1 : 0));
    }
    context.surface.repaint();
}
} // namespace marivolute::create
