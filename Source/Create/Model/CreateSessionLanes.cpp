/*
 * Changes the sound lanes of the drafts and carries the result to the processor. Lane 0 reads and
 * writes the nq fields of a draft, lane 1 the hq fields. An edit of the active draft goes in a
 * fixed order: the lane's recipe, the tuning block written from it, the processor, then
 * notifyChanged. Edits of the suspended draft stop at the block and notify, so what is playing
 * stays untouched. Auditioning a user core writes straight into the engine's internals, leaving
 * the draft's recipes as they are.
 */
#include "CreateSession.h"

#include "TuningBlockNames.h"

#include "Processor/CreateHost.h"
#include "Processor/Analyzer/Analyzer.h"

namespace
{
// Has to pass before a lane is used as an index: cast to size_t, a lane of -1 would become a huge
// index into draft.lanes.
bool isLane (int lane) noexcept
{
    return lane == 0 || lane == 1;
}

// Gives a reference into the draft, so assigning to it changes the draft. Each nonzero lane means
// hq here; the range check is the caller's part.
uint8_t& laneCoreOf (EngineDraft& draft, int lane) noexcept
{
    return lane != 0 ? draft.hqCore : draft.nqCore;
}

// Dereferences the draft's tuning pointer, so the block of that lane must exist before an edit
// starts.
EngineInternals& laneBlockOf (EngineDraft& draft, int lane) noexcept
{
    return lane != 0 ? *draft.hqTuning : *draft.nqTuning;
}

/** The lane takes a new core: its default chain, written into its block. */
bool setDraftLaneCore (EngineDraft& draft, int lane, uint8_t coreId)
{
    auto& core = laneCoreOf (draft, lane);
    // Choosing the core already set ends here, before the default chain would overwrite the lane's
    // tuning. With core 3 set, choosing 3 keeps the edits and returns false; choosing 4 replaces
    // them and returns true.
    if (core == coreId)
        return false;
    core = coreId;
    draft.lanes[(size_t) lane] = makeDefaultLane (coreId, lane != 0);
    draft.lanes[(size_t) lane].applyToTuningBlock (laneBlockOf (draft, lane));
    return true;
}

// Has no test for an unchanged core, unlike setDraftLaneCore: a user entry brings its own recipe,
// which may differ even when its base core is the one already set.
void setDraftLaneFromUserCore (EngineDraft& draft, int lane, const UserCoreEntry& entry)
{
    laneCoreOf (draft, lane) = entry.baseCore;
    draft.lanes[(size_t) lane] = laneFromUserCore (entry, (uint8_t) lane);
    draft.lanes[(size_t) lane].applyToTuningBlock (laneBlockOf (draft, lane));
}
} // namespace

uint8_t CreateSession::getLaneCore (int lane) const
{
    // With no draft open, lane 0 answers core 0 and other lanes answer core 1.
    if (activeDraft == nullptr)
        return (uint8_t) (lane != 0 ? 1 : 0);
    return lane != 0 ? activeDraft->hqCore : activeDraft->nqCore;
}

float CreateSession::getLaneTuningValue (int lane, const juce::String& componentId, const juce::String& key, float fallback) const
{
    if (activeDraft == nullptr || ! isLane (lane))
        return fallback;
    return activeDraft->lanes[(size_t) lane].getTuningValue (componentId, key, fallback);
}

void CreateSession::setLaneCore (int lane, uint8_t coreId)
{
    // The edit is the last condition on purpose: short-circuiting runs it only after the draft and
    // lane were checked, and its false result (same core) skips the processor and the
    // notification.
    if (activeDraft == nullptr || ! isLane (lane) || ! setDraftLaneCore (*activeDraft, lane, coreId))
        return;
    applyLaneCoreToProcessor (lane, coreId);
    applyLaneTuningToProcessor (lane);
    notifyChanged();
}

void CreateSession::setLaneFromUserCore (int lane, const UserCoreEntry& entry)
{
    if (activeDraft == nullptr || ! isLane (lane))
        return;
    setDraftLaneFromUserCore (*activeDraft, lane, entry);
    applyLaneCoreToProcessor (lane, entry.baseCore);
    applyLaneTuningToProcessor (lane);
    notifyChanged();
}

void CreateSession::replaceLaneComponentModule (int lane, const juce::String& componentId, const juce::String& moduleId)
{
    if (activeDraft == nullptr || ! isLane (lane) || componentId.isEmpty() || moduleId.isEmpty())
        return;
    auto& recipe = activeDraft->lanes[(size_t) lane];
    // A refused replacement leaves the block and the processor as they were, and nobody is
    // notified.
    if (! recipe.replaceComponentModule (componentId, moduleId))
        return;
    recipe.applyToTuningBlock (laneBlockOf (*activeDraft, lane));
    applyLaneTuningToProcessor (lane);
    notifyChanged();
}

void CreateSession::resetLaneComponentTuning (int lane, const juce::String& componentId)
{
    editLaneComponent (lane, componentId, &LaneRecipe::resetComponentTuning);
}

void CreateSession::revertLaneComponent (int lane, const juce::String& componentId)
{
    editLaneComponent (lane, componentId, &LaneRecipe::revertComponentToCoreDefault);
}

// The shared path of reset and revert. The caller passes the LaneRecipe member to run; its bool
// result tells whether there is anything to write on.
void CreateSession::editLaneComponent (int lane, const juce::String& componentId, bool (LaneRecipe::*edit) (const juce::String&))
{
    if (activeDraft == nullptr || ! isLane (lane) || componentId.isEmpty())
        return;
    auto& recipe = activeDraft->lanes[(size_t) lane];
    if (! (recipe.*edit) (componentId))
        return;
    // The block is written again from the whole recipe, so it follows whatever the edit changed in
    // the component.
    recipe.applyToTuningBlock (laneBlockOf (*activeDraft, lane));
    applyLaneTuningToProcessor (lane);
    notifyChanged();
}

// Writes a single key into the block instead of the whole recipe. If the range ended at 1.0 and
// 1.5 came in, the recipe would hold 1.0, and reading it back gives the block 1.0 too.
void CreateSession::setLaneTuningValue (int lane, const juce::String& componentId, const juce::String& key, float value)
{
    if (activeDraft == nullptr || ! isLane (lane))
        return;
    auto& recipe = activeDraft->lanes[(size_t) lane];
    if (! recipe.setTuningValue (componentId, key, value))
        return;
    // The lane holds the value clamped to its range; the block gets the same.
    setTuningBlockValue (laneBlockOf (*activeDraft, lane), key, recipe.getTuningValue (componentId, key, value));
    applyLaneTuningToProcessor (lane);
    notifyChanged();
}

// Rebuilds the lane and its block inside the draft set aside, without the processor calls that
// setLaneCore makes.
void CreateSession::setSuspendedLaneCore (int lane, uint8_t coreId)
{
    if (suspendedDraft == nullptr || ! isLane (lane) || ! setDraftLaneCore (*suspendedDraft, lane, coreId))
        return;
    notifyChanged();
}

void CreateSession::setSuspendedLaneFromUserCore (int lane, const UserCoreEntry& entry)
{
    if (suspendedDraft == nullptr || ! isLane (lane))
        return;
    setDraftLaneFromUserCore (*suspendedDraft, lane, entry);
    notifyChanged();
}

void CreateSession::auditionUserCore (const UserCoreEntry& entry, int lane)
{
    if (! isLane (lane))
        return;
    // Lane 0 also sets this, to false, so an earlier audition of the other lane does not linger.
    hqAudition = lane == 1;
    pushHqAuditionToProcessor();

    // Read once, so that each call below addresses the same engine.
    const int engine = host->getActiveEngineIndex();
    host->beginCreateAudition (engine);
    // A recipe asked for on Core 2 is heard there, one-core draft or not.
    if (lane == 1)
        host->setCreateAuditionOneCore (engine, false);
    host->setModularCoresEnabled (true);
    // The core is assigned before its block is asked for and filled. With no block to be had, the
    // assignment stands and the tuning step is skipped.
    host->setCoreAssignment (engine, lane == 1, entry.baseCore);
    if (auto* block = host->getEngineInternals (engine, lane))
        laneFromUserCore (entry, (uint8_t) lane).applyToTuningBlock (*block);
    // Comes after the block is filled: the recipe was written through a bare pointer, and the
    // refresh follows that direct write.
    host->refreshEngineInternals();
    notifyChanged();
}

void CreateSession::setLiveAnalysisEnabled (bool on)
{
    host->setAnalyzerViewsVisible (on, on, on, on);
}

bool CreateSession::getAnalyzerSnapshot (CreateLiveAnalysis& out) const
{
    // On the stack: the live view polls this on its timer and must not
    // allocate.
    AnalyzerSnapshot snapshot;
    host->copyAnalyzerSnapshot (snapshot);
    return fillCreateLiveAnalysis (snapshot, out);
}
