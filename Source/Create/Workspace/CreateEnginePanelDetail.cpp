// The open core's detail on the Cores page: its scroll, the stage cards the
// pointer hits and the tuning drags of a user core recipe. Its painting
// lives with the stage painters.

#include "CreateEnginePanel.h"

#include "CoreDetailLayout.h"
#include "CoreRecipes.h"
#include "TuningDragMapping.h"

namespace marivolute::create
{
// Maps the pointer to the stage cards and tuning values of the open core, and writes dragged
// values into the selected user recipe. Geometry starts from getScrolledCoreDetailBounds, so hits
// follow the scroll. A drag starts in hitTuningControl (stage picture) or beginTuningDrag (value
// cards), continues through dragTuningControl and ends in finishTuningDrag, with the tuningDrag
// fields carrying its state between calls. Each accepted value is auditioned at once, but the
// recipe is saved only at the finish. Session calls may replace the cached cores, so the selected
// entry is looked up again by id after them.
bool CreateEnginePanel::isCoreDetailOpen() const
{
    return view.page == coresPage && view.coreFamily >= 0 && (view.factoryCoreId != noFactoryCore || coresPageView.getSelectedUserCore() != nullptr);
}

int CreateEnginePanel::getCoreDetailScrollRange() const
{
    return isCoreDetailOpen() ? coreDetailScrollRange (getInsetContentBounds (*this)) : 0;
}

// Returns the range, not the scroll. An offset of 90 with a range of 60 becomes 60; with no detail
// open the range is 0, so the offset returns to 0.
int CreateEnginePanel::clampCoreDetailScroll()
{
    const int range = getCoreDetailScrollRange();
    detailScroll = detailScroll < 0 ? 0 : juce::jmin (detailScroll, range);
    return range;
}

juce::Rectangle<int> CreateEnginePanel::getScrolledCoreDetailBounds() const
{
    const auto inset = getInsetContentBounds (*this);
    if (! isCoreDetailOpen())
        return inset;
    const int range = getCoreDetailScrollRange();
    // The offset is limited again here because this const method cannot correct detailScroll
    // itself. The height grows by the range so that full scroll lines up the bottoms: an inset at
    // y 10, height 300, with range and scroll of 120 gives y -110 and height 420, both ending at
    // 310.
    return { inset.getX(), inset.getY() - juce::jlimit (0, range, detailScroll), inset.getWidth(),
             juce::jmax (inset.getHeight() + range, 0) };
}

juce::Rectangle<int> CreateEnginePanel::getCoreDetailHeaderBounds() const
{
    if (! isCoreDetailOpen())
        return {};
    const auto bounds = getScrolledCoreDetailBounds();
    // A compact detail has no header card, so its rectangle is empty, just as for a closed detail.
    return isCompactWidth (bounds) ? juce::Rectangle<int>() : computeCoreDetailLayout (bounds).header;
}

juce::Rectangle<int> CreateEnginePanel::getStageVisualBounds (juce::Rectangle<int> bounds, const UserCoreEntry& core,
                                                              int stage) const
{
    if (stage < 0 || stage >= (int) core.recipe.components.size())
        return {};
    const auto* module = findSoundModule (core.recipe.components[(size_t) stage].component);
    // An empty rectangle means the stage has no picture: its module is unknown, has no visual
    // family, or is the macro LFO. hitTuningControl then finds an empty area and refuses the
    // press.
    if (module == nullptr || module->visualFamily == 0 || module->id == macroLfoModuleId)
        return {};
    return computeCoreDetailLayout (bounds).visual;
}

int CreateEnginePanel::findDetailStageCard (juce::Point<int> p) const
{
    const auto bounds = getScrolledCoreDetailBounds();
    // The cards are placed in scrolled bounds and can reach beyond the inset, so a point outside
    // the inset must be refused before the cards are tested.
    if (! isCoreDetailOpen() || isCompactWidth (bounds) || ! getInsetContentBounds (*this).contains (p))
        return -1;
    // A user recipe shows a card per stage it has (at least one); a factory
    // recipe always five.
    const auto* core = coresPageView.getSelectedUserCore();
    // A user recipe with 0 stages still tests one card, one with 3 tests three, and one with 8
    // stops at five.
    const int cards = core != nullptr ? juce::jmax (juce::jmin ((int) core->recipe.components.size(), 5), 1) : 5;
    for (int i = 0; i < cards; ++i)
        if (getRecipeStageCardBounds (bounds, i).contains (p))
            return i;
    return -1;
}

//==============================================================================
bool CreateEnginePanel::hitTuningControl (const juce::MouseEvent& e)
{
    const auto* core = coresPageView.getSelectedUserCore();
    if (core == nullptr || view.stageIndex < 0 || view.stageIndex >= (int) core->recipe.components.size())
        return false;
    const auto& stage = core->recipe.components[(size_t) view.stageIndex];
    if (findSoundModule (stage.component) == nullptr)
        return false;

    const auto area = getTuningControlAreaBounds (getStageVisualBounds (getScrolledCoreDetailBounds(), *core, view.stageIndex));
    const auto p = e.getPosition();
    if (area.isEmpty() || ! area.contains (p))
        return false;
    const auto key = pickVisualDragKey (*core, stage, view.stageIndex, area, p);
    if (key.isEmpty())
        return false;

    // The key and the active flag must be set before dragTuningControl, which refuses to work
    // without them. Calling it here makes the press itself set a value, without waiting for the
    // first move.
    tuningDragKey = key;
    tuningDragActive = true;
    tuningDragInVisual = true;
    dragTuningControl (p);
    return true;
}

bool CreateEnginePanel::beginTuningDrag (const juce::MouseEvent& e)
{
    const auto* core = coresPageView.getSelectedUserCore();
    if (core == nullptr)
        return false;
    const auto cards = getTuningControlBounds (getScrolledCoreDetailBounds(), *core, view.stageIndex);
    const auto keys = getEditableTuningKeys (*core, view.stageIndex);
    const auto p = e.getPosition();
    // Cards and keys are paired by index, so both lists must keep the same order. The shorter
    // length limits the loop if they differ.
    for (size_t i = 0; i < std::min (cards.size(), keys.size()); ++i)
        if (cards[i].contains (p))
        {
            tuningDragKey = keys[i];
            tuningDragActive = true;
            // Tells dragTuningControl to read the value from the key's card rather than from the
            // stage picture.
            tuningDragInVisual = false;
            dragTuningControl (p);
            return true;
        }
    return false;
}

bool CreateEnginePanel::dragTuningControl (juce::Point<int> mouse)
{
    if (! tuningDragActive || tuningDragKey.isEmpty())
        return false;
    auto* core = coresPageView.getSelectedUserCore();
    // Checked on every move, not just at the press, since a refresh during the drag can change the
    // selection or the recipe's stage count.
    if (core == nullptr || view.stageIndex < 0 || view.stageIndex >= (int) core->recipe.components.size())
        return false;
    auto& stage = core->recipe.components[(size_t) view.stageIndex];
    const auto* param = findStageParam (stage, tuningDragKey);
    if (param == nullptr)
        return false; // a recipe older than its module's keys: inert

    const auto bounds = getScrolledCoreDetailBounds();
    const auto* module = findSoundModule (stage.component);
    float value = 0.0f;
    if (tuningDragInVisual && module != nullptr)
    {
        // The areas are computed anew for each move, so the value follows the current layout and
        // scroll instead of those at the press.
        const auto area = getTuningControlAreaBounds (getStageVisualBounds (bounds, *core, view.stageIndex));
        value = visualValueFromDrag (area, mouse, *param, module->visualFamily);
    }
    else
    {
        const auto cards = getTuningControlBounds (bounds, *core, view.stageIndex);
        const auto keys = getEditableTuningKeys (*core, view.stageIndex);
        int found = -1;
        for (size_t i = 0; i < std::min (cards.size(), keys.size()) && found < 0; ++i)
            if (keys[i] == tuningDragKey)
                found = (int) i;
        // The dragged key no longer has a card, so there is no rectangle to turn the pointer
        // position into a value.
        if (found < 0)
            return false;
        value = tuningValueFromDrag (cards[(size_t) found], mouse, *param);
    }
    // The drag still counts as handled when setTuningValue reports false, but nothing is marked
    // for saving or auditioned.
    if (! core->recipe.setTuningValue (stage.id, tuningDragKey, value))
        return true;

    tuningDragEdited = true;
    // Unsaved until the release saves it: kept over every reload meanwhile
    // (an audition refreshes this panel from disk).
    unsavedUserCores.remember (*core);

    // The session refreshes this panel, replacing the cache, during each
    // call: it gets a copy, and the entry is found by id afterwards.
    const auto copy = *core;
    const int slot = juce::jlimit (0, 1, (int) pickSlot);
    const bool picking = pickingCoreForSlot;
    // While a core is being picked for a slot, the draft is suspended, so its lane is written
    // through the suspended variant to keep it in step with the edit.
    if (picking)
        session->setSuspendedLaneFromUserCore (slot, copy);
    session->auditionUserCore (copy, picking ? slot : (session->getHqAudition() ? 1 : 0));
    // Puts the edit back into the cache that the calls above may have refilled. The id check keeps
    // it from overwriting another core if the selection moved.
    if (auto* again = coresPageView.getSelectedUserCore(); again != nullptr && again->id == copy.id)
        *again = copy;
    repaint();
    return true;
}

void CreateEnginePanel::finishTuningDrag()
{
    // Cleared before the save, so the drag is over even when the save fails or there was nothing
    // to save. tuningDragEdited is left alone here, because it decides whether to save.
    tuningDragActive = false;
    tuningDragInVisual = false;
    tuningDragKey = {};

    const auto* core = coresPageView.getSelectedUserCore();
    if (! tuningDragEdited || core == nullptr)
        return;

    auto copy = *core;
    if (const auto saved = coresPageView.saveUserCoreEdits (copy); saved.failed())
    {
        // Kept by the unsaved entries; the next finished drag tries again.
        showMessageBox (juce::MessageBoxIconType::WarningIcon, "Core Save Failed", saved.getErrorMessage());
        return;
    }

    if (auto* again = coresPageView.getSelectedUserCore(); again != nullptr && again->id == copy.id)
        *again = copy; // now with the text the file holds
    if (pickingCoreForSlot)
        session->setSuspendedLaneFromUserCore (juce::jlimit (0, 1, (int) pickSlot), copy);
    tuningDragEdited = false;
    repaint();
}
} // namespace marivolute::create
