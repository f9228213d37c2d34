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
    activeBaseline = activeDraft->clone();

    if (onEngineSaved)
        onEngineSaved (target);
    notifyChanged();
    return {};
}
