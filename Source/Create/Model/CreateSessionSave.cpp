#include "CreateSession.h"

#include "Engines/CustomEngineManager.h"
#include "Processor/CreateHost.h"
#include "Util/AtomicFiles.h"

namespace
{
constexpr const char* noDocumentMessage = "No Create document is open.";
constexpr const char* cannotSaveMessage = "Could not save this engine.";
constexpr const char* writeFailedMessage =
    "Your draft is still open and unsaved. Another plugin instance may have changed or deleted this engine, "
    "or the library could not be written. Keep your draft open; reopening the plugin would discard these unsaved changes.";
constexpr const char* diskFullMessage =
    "Your draft is still open and unsaved: the disk is full. Free some space and save again; "
    "reopening the plugin would discard these unsaved changes.";
constexpr const char* replacedOtherSaveMessage =
    "Saved. This engine had been saved in another window of the plug-in since you opened it; "
    "your version now replaces that one.";
} // namespace

ReviewSummary CreateSession::reviewDraft() const
{
    return reviewEngineDraft (activeDraft.get());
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

    const marivolute::atomicfile::FullVolumeWatch watch;
    const auto& draft = *activeDraft;
    const auto fill = [&draft] (CustomEngineDefinition& record) { draft.writeToLibraryRecord (record); };
    auto target = activeDraft->sourceEngineId;
    bool written = false;
    bool savedElsewhere = false;
    if (activeDraft->factoryDerived || activeDraft->unsaved || target.isNull())
    {
        // A new engine's first document is the whole draft: a save cut
        // short never leaves an empty engine under the draft's name.
        target = library->createEngine (activeDraft->name, fill);
        written = ! target.isNull();
    }
    else
    {
        const auto* record = library->findEngine (target);
        if (record == nullptr || record->isFactory)
            return cannotSaveMessage;
        // Instances of one process share the library: another one's save since
        // this draft opened is replaced (the last Save wins), and the user told.
        savedElsewhere = activeDraft->sourceRevision != 0 && library->getRevision (target) != activeDraft->sourceRevision;
        // The library's record changes only once its file was written.
        written = library->saveEditedEngine (target, fill);
    }

    if (! written)
        return watch.sawFullVolume() ? diskFullMessage : writeFailedMessage;

    host->activateCustomEngine (target);
    activeDraft->sourceEngineId = target;
    activeDraft->factoryDerived = false;
    activeDraft->unsaved = false;
    activeDraft->factoryIndex = -1;
    activeDraft->sourceRevision = library->getRevision (target);
    activeBaseline = activeDraft->clone();
    if (savedElsewhere)
        lastSaveWarning = replacedOtherSaveMessage;

    notifyChanged();
    return {};
}
