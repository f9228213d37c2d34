// Undo and Redo of the open draft: whole-draft snapshots taken as the
// session notices changes, bounded in number.

#include "CreateSession.h"
#include "EngineDraftJson.h"

namespace
{
double nowMs (const std::function<double()>& clock)
{
    return clock != nullptr ? clock() : juce::Time::getMillisecondCounterHiRes();
}
} // namespace

void CreateSession::recordUndoStep()
{
    if (activeDraft == nullptr)
    {
        // A draft set aside keeps its history for its return; with none at
        // all there is nothing to go back to.
        if (suspendedDraft == nullptr)
        {
            undoSnapshots.clear();
            redoSnapshots.clear();
            undoCurrent.reset();
            undoCurrentText.clear();
        }
        return;
    }

    auto text = draftJsonText (*activeDraft);
    const double now = nowMs (undoClock);
    if (undoCurrent == nullptr || undoCurrent->draftId != activeDraft->draftId)
    {
        undoSnapshots.clear();
        redoSnapshots.clear();
    }
    else if (text == undoCurrentText)
    {
        return;
    }
    else if (now - undoCurrentMs >= undoMergeMs || undoSnapshots.empty())
    {
        // A new step: the state before it can be gone back to.
        undoSnapshots.push_back (std::move (undoCurrent));
        if (undoSnapshots.size() > undoDepth)
            undoSnapshots.erase (undoSnapshots.begin());
        redoSnapshots.clear();
    }
    else
    {
        // Part of the step under way (a drag): its start stays the state
        // Undo returns to.
        redoSnapshots.clear();
    }
    undoCurrent = activeDraft->clone();
    undoCurrentText = std::move (text);
    undoCurrentMs = now;
}

void CreateSession::restoreSnapshot (std::vector<std::unique_ptr<EngineDraft>>& from,
                                     std::vector<std::unique_ptr<EngineDraft>>& to)
{
    auto state = std::move (from.back());
    from.pop_back();
    to.push_back (activeDraft->clone());
    activeDraft = std::move (state);
    undoCurrent = activeDraft->clone();
    undoCurrentText = draftJsonText (*activeDraft);
    // The next edit, however soon, is a step of its own.
    undoCurrentMs = -undoMergeMs;
    // A one-core state has no Core 2 to audition.
    hqAudition = hqAudition && ! activeDraft->visual.hq_control_hidden;
    pushWholeDraftToProcessor();
    notifyVisualChanged (*activeDraft);
    notifyChanged();
}

bool CreateSession::undo()
{
    if (activeDraft == nullptr || undoSnapshots.empty())
        return false;
    restoreSnapshot (undoSnapshots, redoSnapshots);
    return true;
}

bool CreateSession::redo()
{
    if (activeDraft == nullptr || redoSnapshots.empty())
        return false;
    restoreSnapshot (redoSnapshots, undoSnapshots);
    return true;
}
