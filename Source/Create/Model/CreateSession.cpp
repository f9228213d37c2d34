/*
 * Moves engine drafts through their life (made, opened, set aside, resumed, reverted, closed) and
 * pushes their values, cores and tuning to the processor so that edits are heard. A draft is built
 * from a library record or a factory engine, then opened together with a cloned baseline, which
 * later serves both reverting and the test for unsaved changes. Pushes of cores and tuning first
 * start an audition on the draft's slot; closing, replacing or destroying ends it. Operations
 * finish in one shared notice, which records an undo step before it tells the listener.
 */
#include "CreateSession.h"
#include "CreateLibraryWatch.h"

#include "EngineDraftJson.h"

#include "Engines/CustomEngineManager.h"
#include "Engines/EngineDocument.h"
#include "Processor/CreateHost.h"
#include "Processor/Diagnostics/SessionLog.h"

namespace
{
constexpr const char* genericDraftName = "Untitled Engine";
constexpr int numFactoryEngines = 5;
constexpr const char* valueParameterIds[6] = { "rate", "depth", "offset", "width", "color", "mix" };

// Prefers the record of the custom engine that is running. With no custom id, or an id the library
// no longer finds, it falls back to the factory engine of the active slot.
std::unique_ptr<EngineDraft> makeDraftFromCurrentEngine (marivolute::CreateHost& host, CustomEngineManager& library)
{
    const auto customId = host.getCustomEngineId();
    if (! customId.isNull())
        if (const auto* record = library.findEngine (customId))
            return makeDraftFromLibraryRecord (*record);
    return makeDraftFromFactoryEngine (host, host.getActiveEngineIndex());
}
} // namespace

//==============================================================================
CreateSession::CreateSession (marivolute::CreateHost& h)
    : host (&h),
      libraryWatch (std::make_unique<marivolute::create::CreateLibraryWatch> (h.getEngineLibrary(), [this] { notifyChanged(); }))
{
}

CreateSession::~CreateSession()
{
    // Whatever was auditioned and not saved goes with the session.
    host->endCreateAudition();
}

void CreateSession::notifyChanged()
{
    // One action, one notice: the library's own notice of a change this
    // session made would arrive as a second one.
    libraryWatch->changeAnnounced();
    // Recorded before the callback runs, so a listener that asks canUndo or canRedo gets the
    // answer for the state it is about to show.
    recordUndoStep();
    if (onChanged)
        onChanged();
}

void CreateSession::notifyVisualChanged (const EngineDraft& draft)
{
    if (onVisualChanged)
        onVisualChanged (draft.visual);
}

void CreateSession::logEvent (const juce::String& message)
{
    if (auto* log = host->getSessionLog())
        log->log (SessionLog::EventType::BUILDER_BETA, message);
}

void CreateSession::setActivityFlag (bool value)
{
    if (value == activity)
        return;
    activity = value;
    notifyChanged();
}

//==============================================================================
void CreateSession::dropSuspended()
{
    // Sends no notice itself, as the callers do that once they are done. suspendedHqAudition may
    // stay stale: it is read back together with a suspended draft, and suspending one writes it
    // afresh.
    suspendedDraft.reset();
    suspendedBaseline.reset();
    previewBackup.reset();
    suspendedSelection = {};
}

void CreateSession::endAudition()
{
    host->endCreateAudition();
}

// Builds a draft for the origin, falling back where a library engine can't be used, and hands it
// to openDraft. Without a library, or with an origin outside the enum, the open draft stays as it
// was.
void CreateSession::startDraft (int origin, const juce::Uuid& libraryId)
{
    auto* library = host->getEngineLibrary();
    if (library == nullptr)
        return;

    logEvent ("new draft");

    // Read while the old draft is still there, because openDraft replaces it. The new draft
    // inherits that name; a blank one or "New Engine" becomes the generic name.
    auto name = activeDraft != nullptr ? activeDraft->name.trim() : juce::String();
    if (name.isEmpty() || name == "New Engine")
        name = genericDraftName;

    std::unique_ptr<EngineDraft> draft;
    // Tracks the origin that really supplied the draft. A library request with a null or unknown
    // id ends up as a copy of the current engine, and the fix-ups below must follow that, not the
    // request.
    auto used = origin;
    switch (origin)
    {
        case (int) EngineDraftOrigin::copyOfCurrent:
            draft = makeDraftFromCurrentEngine (*host, *library);
            break;
        case (int) EngineDraftOrigin::libraryEngine:
            if (const auto* record = libraryId.isNull() ? nullptr : library->findEngine (libraryId))
            {
                draft = record->isFactory ? makeDraftFromFactoryEngine (*host, record->factoryIndex)
                                          : makeDraftFromLibraryRecord (*record);
                if (draft != nullptr)
                {
                    draft->sourceEngineId = record->id;
                    draft->factoryDerived = record->isFactory;
                    draft->factoryIndex = record->isFactory ? (int) record->factoryIndex : -1;
                }
            }
            if (draft == nullptr)
            {
                draft = makeDraftFromCurrentEngine (*host, *library);
                used = (int) EngineDraftOrigin::copyOfCurrent;
            }
            break;
        case (int) EngineDraftOrigin::factoryEngine:
            draft = makeDraftFromFactoryEngine (*host, host->getActiveEngineIndex());
            break;
        case (int) EngineDraftOrigin::newEngine:
            draft = makeDraftFromFactoryEngine (*host, 5);
            break;
        default:
            break;
    }
    if (draft == nullptr)
        return;

    draft->name = name;
    // Makes hasUnsavedChanges true from the start, although the draft still equals its baseline.
    draft->unsaved = true;
    draft->origin = (EngineDraftOrigin) used;
    if (used == (int) EngineDraftOrigin::newEngine)
    {
        // A new engine is tied to no library record and to no factory slot: with index -1,
        // draftEngineSlot falls through to the processor's active engine.
        draft->sourceEngineId = juce::Uuid::null();
        draft->factoryDerived = true;
        draft->factoryIndex = -1;
        draft->defaults.hq = false;
    }
    else if (used == (int) EngineDraftOrigin::copyOfCurrent && host->getCustomEngineId().isNull())
    {
        // No custom engine is running, so the copy came from a factory engine and must not point
        // at a library record.
        draft->sourceEngineId = juce::Uuid::null();
    }

    hqAudition = draft->defaults.hq;
    pushHqAuditionToProcessor();
    openDraft (std::move (draft));
}

void CreateSession::newEngineDraft()
{
    startDraft ((int) EngineDraftOrigin::newEngine, juce::Uuid());
}

// The one place that installs a new draft; draft must not be null. Parked drafts go first, then
// the old audition, and listeners hear of it last, when draft, baseline and selection agree.
void CreateSession::openDraft (std::unique_ptr<EngineDraft> draft)
{
    dropSuspended();
    // The draft it replaces is dropped unsaved: what it auditioned goes too.
    endAudition();
    activeDraft = std::move (draft);
    // Set before the baseline is cloned, so that draft and baseline carry the same revision.
    if (auto* library = host->getEngineLibrary())
        activeDraft->sourceRevision = library->getRevision (activeDraft->sourceEngineId);
    activeBaseline = activeDraft->clone();
    selection = {};
    activity = true;
    notifyVisualChanged (*activeDraft);
    notifyChanged();
}

void CreateSession::openLibraryEngineAsDraft (const juce::Uuid& id)
{
    auto* library = host->getEngineLibrary();
    const auto* record = library != nullptr ? library->findEngine (id) : nullptr;
    if (record == nullptr)
        return;
    auto draft = makeDraftFromLibraryRecord (*record);
    // A factory record's stored values are not what its faceplate plays:
    // like every other factory draft, this one starts from what plays now,
    // so saving it unedited changes nothing the user hears.
    if (record->isFactory)
        draft->defaults = captureProcessorDefaults (*host);
    openDraft (std::move (draft));
}

void CreateSession::duplicateLibraryEngine (const juce::Uuid& id)
{
    auto* library = host->getEngineLibrary();
    const auto* record = library != nullptr ? library->findEngine (id) : nullptr;
    if (record == nullptr)
        return;

    auto draft = record->isFactory ? makeDraftFromFactoryEngine (*host, record->factoryIndex)
                                   : makeDraftFromLibraryRecord (*record);
    // Set after the draft is built so that it holds for both kinds of record: the copy remembers
    // which engine it came from, and the unsaved flag marks it as work to be saved.
    draft->sourceEngineId = record->id;
    draft->factoryDerived = record->isFactory;
    draft->unsaved = true;
    draft->name = record->name + " Copy";
    openDraft (std::move (draft));
}

void CreateSession::suspendActiveDraft()
{
    // With no active draft, one already parked is left untouched. Otherwise the active draft takes
    // its place, and an older preview backup goes because it belonged to the draft being
    // displaced.
    if (activeDraft != nullptr)
    {
        previewBackup.reset();
        suspendedDraft = std::move (activeDraft);
        suspendedBaseline = std::move (activeBaseline);
        suspendedSelection = selection;
        suspendedHqAudition = hqAudition;
    }
    selection = {};
    activity = true;
    notifyChanged();
}

void CreateSession::resumeSuspendedDraft()
{
    if (suspendedDraft == nullptr)
        return;

    // A backup means an asset preview is still showing on the parked draft. Resuming takes the
    // state from before the preview, so a picture that was merely tried does not stay.
    if (previewBackup != nullptr)
        suspendedDraft = std::move (previewBackup);

    activeDraft = std::move (suspendedDraft);
    activeBaseline = std::move (suspendedBaseline);
    selection = suspendedSelection;
    suspendedSelection = {};
    hqAudition = suspendedHqAudition;
    activity = true;

    // The processor may have played something else meanwhile, so values, cores and tuning are all
    // sent again, after hqAudition is restored because the push reads it.
    pushWholeDraftToProcessor();
    notifyVisualChanged (*activeDraft);
    notifyChanged();
}

void CreateSession::closeAllDrafts()
{
    activeDraft.reset();
    activeBaseline.reset();
    dropSuspended();
    selection = {};
    activity = true;
    endAudition();
    notifyChanged();
}

void CreateSession::revertDraft()
{
    if (activeBaseline != nullptr)
    {
        // Cloned, not moved, so the baseline survives and the draft can be reverted again after
        // further edits.
        activeDraft = activeBaseline->clone();
        hqAudition = activeDraft->defaults.hq;
        pushWholeDraftToProcessor();
        notifyVisualChanged (*activeDraft);
    }
    notifyChanged();
}

bool CreateSession::hasUnsavedChanges() const
{
    const EngineDraft* draft = activeDraft.get();
    const EngineDraft* baseline = activeBaseline.get();
    if (draft == nullptr)
    {
        // While a draft is parked, the preview backup stands in for it, so a previewed asset does
        // not count as a change by itself.
        draft = previewBackup != nullptr ? previewBackup.get() : suspendedDraft.get();
        baseline = suspendedBaseline.get();
    }
    if (draft == nullptr || baseline == nullptr)
        return false;
    if (draft->unsaved)
        return true;
    // Compares the serialised text, so an edit that is set back to its old value counts as no
    // change.
    return draftJsonText (*draft) != draftJsonText (*baseline);
}

//==============================================================================
int CreateSession::draftEngineSlot() const
{
    // An index past the last factory engine is clamped: 7 would give slot 4. A negative index
    // means the draft has no slot of its own.
    if (activeDraft != nullptr && activeDraft->factoryIndex >= 0)
        return juce::jlimit (0, numFactoryEngines - 1, activeDraft->factoryIndex);
    return host->getActiveEngineIndex();
}

// Needs an active draft. Callers write to the slot it returns after the audition has begun, so
// that their changes belong to the audition and are undone when it ends.
int CreateSession::auditionDraftSlot()
{
    const int slot = draftEngineSlot();
    host->beginCreateAudition (slot);
    host->setCreateAuditionOneCore (slot, activeDraft->visual.hq_control_hidden);
    return slot;
}

void CreateSession::setParameterNormalised (const char* id, float normalised)
{
    if (auto* parameter = host->getParameter (id))
        parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));
}

void CreateSession::setHqAudition (bool core2)
{
    // A draft with its core switch hidden is auditioned on the first core, whatever was asked for.
    if (activeDraft != nullptr && activeDraft->visual.hq_control_hidden)
        core2 = false;
    if (core2 == hqAudition)
        return;
    hqAudition = core2;
    pushHqAuditionToProcessor();
    notifyChanged();
}

void CreateSession::pushHqAuditionToProcessor()
{
    setParameterNormalised ("hq", hqAudition ? 1.0f : 0.0f);
}

void CreateSession::applyValuesToProcessor (const EngineDefaultValues& values)
{
    // Must stay in the order of valueParameterIds, since the loop pairs the two by index. Each
    // value goes from display units through the host's mapping to 0..1, and a parameter the host
    // lacks is skipped.
    const float tuned[6] = { values.rate, values.depth, values.offset, values.width, values.color, values.mix };
    for (int i = 0; i < 6; ++i)
        if (auto* parameter = host->getParameter (valueParameterIds[i]))
            parameter->setValueNotifyingHost (
                juce::jlimit (0.0f, 1.0f, parameter->convertTo0to1 (host->mapFromTunedValue (valueParameterIds[i], tuned[i]))));
    // The core follows hqAudition, not values.hq, so applying a set of values does not switch the
    // core being heard.
    pushHqAuditionToProcessor();
}

void CreateSession::applyDraftValuesToProcessor()
{
    if (activeDraft != nullptr)
        applyValuesToProcessor (activeDraft->defaults);
}

void CreateSession::applyLaneCoreToProcessor (int lane, uint8_t coreId)
{
    if (activeDraft == nullptr)
        return;
    const int slot = auditionDraftSlot();
    host->setModularCoresEnabled (true);
    host->setCoreAssignment (slot, lane != 0, coreId);
    host->refreshEngineInternals();
}

void CreateSession::applyLaneTuningToProcessor (int lane)
{
    if (activeDraft == nullptr)
        return;
    const int slot = auditionDraftSlot();
    host->setModularCoresEnabled (true);
    // Lane 0 takes the nq block and any other lane the hq block; the one chosen must exist. Its
    // contents are copied into the processor's own block by way of the var form, so the processor
    // does not share the draft's object.
    const auto& block = lane != 0 ? *activeDraft->hqTuning : *activeDraft->nqTuning;
    if (auto* target = host->getEngineInternals (slot, lane != 0 ? 1 : 0))
        marivolute::engineTuningFromVar (marivolute::engineTuningToVar (block), *target);
    // Published when the lane is heard: the one auditioned, or the one the
    // processor plays when its core switch was moved outside Create (else
    // the next switch would save the stale live tuning over the edit).
    if ((lane != 0) == hqAudition || (lane != 0) == host->isHqEnabled())
        host->refreshEngineInternals();
}

// Needs an active draft. Both lanes are sent, not just the one being heard, so that switching
// cores afterwards plays this draft on either.
void CreateSession::pushWholeDraftToProcessor()
{
    applyValuesToProcessor (activeDraft->defaults);
    pushHqAuditionToProcessor();
    applyLaneCoreToProcessor (0, activeDraft->nqCore);
    applyLaneCoreToProcessor (1, activeDraft->hqCore);
    // The tuning goes too: the cores alone would keep the discarded tuning playing.
    applyLaneTuningToProcessor (0);
    applyLaneTuningToProcessor (1);
}
