#include "CreateSession.h"

#include "Engines/CustomEngineManager.h"
#include "Processor/CreateHost.h"

namespace
{
constexpr const char* noDocumentMessage = "No Create document is open.";
constexpr const char* cannotSaveMessage = "Could not save this engine.";
constexpr const char* writeFailedMessage =
    "Your draft is still open and unsaved. Another plugin instance may have changed or deleted this engine, "
    "or the library could not be written. Keep your draft open; reopening the plugin would discard these unsaved changes.";
constexpr const char* replacedOtherSaveMessage =
    "Saved. This engine had been saved in another window of the plug-in since you opened it; "
    "your version now replaces that one.";
} // namespace

ReviewSummary CreateSession::reviewDraft() const
{
    return reviewEngineDraft (activeDraft.get());
}

juce::Uuid CreateSession::createSaveTarget (const juce::String& name)
{
    auto& library = *host->getEngineLibrary();

    // An engine that an earlier failed save of this draft made and could not
    // remove is used again, so retries never pile up engines.
    if (! leftoverSaveTarget.isNull() && leftoverSaveDraft == activeDraft->draftId)
        if (const auto* leftover = library.findEngine (leftoverSaveTarget); leftover != nullptr && ! leftover->isFactory)
            return leftoverSaveTarget;

    leftoverSaveTarget = juce::Uuid::null();
    return library.createEngine (name);
}

juce::String CreateSession::saveDraft()
{
    auto* library = host->getEngineLibrary();
    lastSaveWarning.clear();
    if (activeDraft == nullptr || library == nullptr)
        return noDocumentMessage;

    activeDraft->syncAssetRefs();

    const auto review = reviewDraft();
    for (const auto& item : review.items)
        if (item.status == ReviewStatus::blocker)
            return "Resolve Review blocker: " + item.title + " - " + item.detail;

    auto target = activeDraft->sourceEngineId;
    const bool makesNewEngine = activeDraft->factoryDerived || activeDraft->unsaved || target.isNull();
    if (makesNewEngine)
        target = createSaveTarget (activeDraft->name);

    const auto* record = library->findEngine (target);
    if (record == nullptr || record->isFactory)
        return cannotSaveMessage;

    // Instances of one process share the library: another one's save since
    // this draft opened is replaced (the last Save wins), and the user told.
    const bool savedElsewhere = ! makesNewEngine && activeDraft->sourceRevision != 0
                             && library->getRevision (target) != activeDraft->sourceRevision;

    // The library's record changes only once its file was written.
    const auto& draft = *activeDraft;
    if (! library->saveEditedEngine (target, [&draft] (CustomEngineDefinition& copy) { draft.writeToLibraryRecord (copy); }))
    {
        if (makesNewEngine)
        {
            // The engine made for this attempt goes again; when it cannot,
            // the next attempt saves into it.
            if (library->deleteEngine (target))
            {
                leftoverSaveTarget = juce::Uuid::null();
            }
            else
            {
                leftoverSaveTarget = target;
                leftoverSaveDraft = activeDraft->draftId;
            }
        }
        return writeFailedMessage;
    }

    if (leftoverSaveTarget == target)
        leftoverSaveTarget = juce::Uuid::null();

    host->activateCustomEngine (target);
    activeDraft->sourceEngineId = target;
    activeDraft->factoryDerived = false;
    activeDraft->unsaved = false;
    activeDraft->factoryIndex = -1;
    activeDraft->sourceRevision = library->getRevision (target);
    activeBaseline = activeDraft->clone();
    if (savedElsewhere)
        lastSaveWarning = replacedOtherSaveMessage;

    if (onEngineSaved)
        onEngineSaved (target);
    notifyChanged();
    return {};
}
