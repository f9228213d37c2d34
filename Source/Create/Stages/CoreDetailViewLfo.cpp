// The macro LFO editor's handlers of the core detail. They live with the
// stage painters, whose geometry they share.

#include "CoreDetailView.h"

#include "MacroLfoEditor.h"
#include "Create/Workspace/CoreDetailLayout.h"

namespace marivolute::create
{
// A negative result means that no user core is selected or its recipe has no stages, so test it
// before indexing. Otherwise the view's index is clamped to the recipe: index 5 with three stages
// gives 2.
int CoreDetailView::getSelectedUserStageIndex() const
{
    const auto* core = userCores.getSelected();
    if (core == nullptr || core->recipe.components.empty())
        return -1;
    return juce::jlimit (0, (int) core->recipe.components.size() - 1, context.view.stageIndex);
}

// While a core is being picked for a slot, that slot is the lane to hear, clamped to 0 or 1.
// Otherwise the HQ audition switch decides: 1 when on, 0 when off.
int CoreDetailView::getUserCoreAuditionLane() const
{
    if (context.pickingCoreForSlot)
        return juce::jlimit (0, 1, (int) context.pickSlot);
    return context.session->getHqAudition() ? 1 : 0;
}

// An empty rectangle means there is no editor: no user core is selected, or the detail is narrower
// than 220 pixels. The press handler then declines the press.
juce::Rectangle<int> CoreDetailView::getMacroLfoEditorBounds() const
{
    const auto* core = userCores.getSelected();
    const auto detail = getScrolledCoreDetailBounds();
    if (core == nullptr || detail.getWidth() < 220)
        return {};
    return computeMacroLfoEditorBounds (detail, *core, getSelectedUserStageIndex());
}

bool CoreDetailView::handleMacroLfoMouseDown (const juce::MouseEvent& e)
{
    return handleMacroLfoPress (e.getPosition(), e.mods.isAltDown());
}

// Returns true when the press is used up, even if it changed nothing. Shape buttons are tested
// first, then the add and remove buttons together with the plot.
bool CoreDetailView::handleMacroLfoPress (juce::Point<int> position, bool removeModifier)
{
    const auto editor = getMacroLfoEditorBounds();
    if (editor.isEmpty())
        return false;

    for (int shape = 0; shape < lfoShapeCount; ++shape)
        if (getLfoEditorButtonBounds (editor, shape).contains (position))
        {
            applyLfoShape (shape);
            return true;
        }

    const auto plot = getMacroLfoPlotBounds (editor);
    const bool inAdd = getLfoAddNodeButtonBounds (editor).contains (position);
    const bool inRemove = getLfoRemoveNodeButtonBounds (editor).contains (position);
    // The plot takes presses up to 8 pixels outside its edge, so nodes on the border can still be
    // grabbed.
    if (! inAdd && ! inRemove && ! plot.expanded (8).contains (position))
        return false;

    auto* core = userCores.getSelected();
    const int s = getSelectedUserStageIndex();
    // A negative index must be ruled out before the cast, which would turn -1 into a huge index.
    if (core == nullptr || s < 0 || core->recipe.components[(size_t) s].component != macroLfoModuleId)
        return false;
    auto& stage = core->recipe.components[(size_t) s];

    // Any node edit turns a preset shape into a Draw shape of five nodes.
    const int shape = lfoShapeIndexFromValue (readLfoTuningValue (stage, "lfoShapeIndex", 0.0f));
    int count = lfoDefaultNodeCount;
    auto nodes = shape == 4 ? readLfoNodes (stage, count) : lfoNodesFromPoints (readLfoPoints (stage), count);

    if (inAdd || inRemove)
    {
        // "-" removes nodes too: window managers often keep Alt-clicks.
        const bool changed = inAdd ? addLfoNodeInWidestGap (nodes, count) : removeCentralLfoNode (nodes, count);
        if (changed)
        {
            writeLfoNodes (stage, nodes, count);
            lfoDragActive = false;
            lfoEditPending = true;
            lfoDragNode = -1;
            // The flag drops only when the save succeeds. After a failure it stays up, and the
            // next endLfoDrag tries again.
            lfoEditPending = ! commitUserCoreEdit (*context.session, *core, context.pickingCoreForSlot, getUserCoreAuditionLane());
            context.surface.repaint();
        }
        return true;
    }

    const auto curvePlot = getLfoCurvePlotBounds (editor);
    const int hit = pickLfoNode (curvePlot, nodes, count, position);
    // At the minimum node count an Alt-press on a node removes nothing and falls through to an
    // ordinary drag.
    if (hit >= 0 && removeModifier && count > lfoMinNodes)
    {
        removeLfoNodeAt (nodes, count, hit);
        writeLfoNodes (stage, nodes, count);
        lfoEditPending = true;
        endLfoDrag();
        return true;
    }

    int dragged = hit;
    if (hit < 0)
    {
        const auto at = lfoPointFromMouse (curvePlot, position);
        dragged = addLfoNodeForDrag (nodes, count, at.x, at.y);
    }
    lfoDragNode = dragged;
    // The nodes must be in the stage before the drag step, which reads them back from there. That
    // first step already auditions the edit, before the mouse has moved.
    writeLfoNodes (stage, nodes, count);
    lfoDragActive = true;
    lfoEditPending = true;
    dragMacroLfoNode (position);
    return true;
}

// Moves the grabbed node and lets it be heard without saving; endLfoDrag does the saving once per
// gesture.
bool CoreDetailView::dragMacroLfoNode (juce::Point<int> mouse)
{
    if (! lfoDragActive || lfoDragNode < 0)
        return false;
    const auto plot = getLfoCurvePlotBounds (getMacroLfoEditorBounds());
    auto* core = userCores.getSelected();
    const int s = getSelectedUserStageIndex();
    if (plot.isEmpty() || core == nullptr || s < 0)
        return false;
    auto& stage = core->recipe.components[(size_t) s];

    int count = 0;
    auto nodes = readLfoNodes (stage, count);
    if (lfoDragNode >= count)
        return false;
    const auto at = lfoPointFromMouse (plot, mouse);
    moveLfoNode (nodes, count, lfoDragNode, at.x, at.y);
    writeLfoNodes (stage, nodes, count);
    lfoEditPending = true;

    // The audition's change notice reloads the cache: hand the session a
    // copy and put the edit back by id afterwards (it is not saved yet).
    const auto edited = *core;
    context.session->auditionUserCore (edited, getUserCoreAuditionLane());
    userCores.assign (edited);
    context.surface.repaint();
    return true;
}

// Saves when an edit is pending, so a call after no change writes nothing.
void CoreDetailView::endLfoDrag()
{
    lfoDragActive = false;
    lfoDragNode = -1;
    if (lfoEditPending)
        if (auto* core = userCores.getSelected())
            lfoEditPending = ! commitUserCoreEdit (*context.session, *core, context.pickingCoreForSlot, getUserCoreAuditionLane());
}

void CoreDetailView::applyLfoShape (int shape)
{
    auto* core = userCores.getSelected();
    const int s = getSelectedUserStageIndex();
    if (core == nullptr || s < 0 || core->recipe.components[(size_t) s].component != macroLfoModuleId)
        return;
    auto& stage = core->recipe.components[(size_t) s];

    const int chosen = lfoShapeIndexFromValue ((float) shape);
    // Shape 4 is the drawn one: it starts from the points the stage holds now, reduced to the
    // default number of nodes.
    if (chosen == 4)
        writeLfoNodes (stage, lfoNodesFromPoints (readLfoPoints (stage), lfoDefaultNodeCount), lfoDefaultNodeCount);
    else
        writeLfoPresetShape (stage, chosen);
    lfoEditPending = ! commitUserCoreEdit (*context.session, *core, context.pickingCoreForSlot, getUserCoreAuditionLane());
}

// Saves a copy and, on success, hands that same copy to the cache, to the suspended lane when
// picking, and to the audition. On failure it shows a message and returns false before any of them
// is touched.
bool CoreDetailView::commitUserCoreEdit (CreateSession& target, UserCoreEntry& core, bool pickingForSlot,
                                          int slotLane)
{
    // A failed save keeps the copy laid over every reload, so a refresh
    // between gestures (a stage click auditions) cannot drop the edit.
    auto copy = core;
    const auto saved = userCores.save (copy);
    if (saved.failed())
    {
        context.boxes.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Core Save Failed", saved.getErrorMessage());
        return false;
    }

    userCores.assign (copy);
    int lane = target.getHqAudition() ? 1 : 0;
    if (pickingForSlot)
    {
        lane = juce::jlimit (0, 1, slotLane);
        target.setSuspendedLaneFromUserCore (lane, copy);
    }
    target.auditionUserCore (copy, lane);
    context.surface.repaint();
    return true;
}
} // namespace marivolute::create
