/*
 * Reviews the open draft and writes it into the engine library. A save settles first whether it
 * makes a new engine or overwrites an existing one, then writes, and only after a successful write
 * activates the engine and ties the draft to it. An empty result means saved; otherwise the text
 * is an error or, with metOtherSave set, a question for the user.
 */
#include "CreateSession.h"

#include "Engines/CustomEngineManager.h"
#include "Processor/CreateHost.h"
#include "Util/AtomicFiles.h"

#include <utility>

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
// Used by the question and by the save itself, so the name offered is the name written: "Warm"
// becomes "Warm Copy".
constexpr const char* copySuffix = " Copy";

juce::String otherSaveQuestion (const juce::String& name)
{
    return "This engine was saved in another window of the plug-in since you opened it. Keep both (yours as \""
           + name + copySuffix + "\"), overwrite that save with yours, or go back to your unsaved draft?";
}

juce::String keptBothNotice (const juce::String& copyName)
{
    return "Saved as \"" + copyName + "\". The other window's save is kept as it was.";
}
} // namespace

ReviewSummary CreateSession::reviewDraft() const
{
    return reviewEngineDraft (activeDraft.get());
}

juce::String CreateSession::saveDraft()
{
    auto* library = host->getEngineLibrary();
    lastSaveWarning.clear();
    metOtherSave = false;
    // An answer counts for one attempt. It is reset to ask even if this call stops at a blocker,
    // so an old "overwrite" cannot settle a later conflict.
    const auto overOtherSave = std::exchange (otherSaveAnswer, OverOtherSave::ask);
    if (activeDraft == nullptr || library == nullptr)
        return noDocumentMessage;

    // Done before the review and the write, both of which read the draft.
    activeDraft->syncAssetRefs();

    const auto review = reviewDraft();
    // The first blocker ends the save; items of another status do not hold it up.
    for (const auto& item : review.items)
        if (item.status == ReviewStatus::blocker)
            return "Resolve Review blocker: " + item.title + " - " + item.detail;

    auto target = activeDraft->sourceEngineId;
    bool asNewEngine = activeDraft->factoryDerived || activeDraft->unsaved || target.isNull();
    bool keptBoth = false;
    if (! asNewEngine)
    {
        // Another host's save shows here once the library has looked at its
        // folder; instances in this process share the library and its record.
        library->refreshFromDisk();
        const auto* record = library->findEngine (target);
        if (record == nullptr || record->isFactory)
            return cannotSaveMessage;
        // Opened at revision 4 and now at 5 means another save came between. A sourceRevision of 0
        // skips the comparison.
        const bool savedElsewhere = activeDraft->sourceRevision != 0 && library->getRevision (target) != activeDraft->sourceRevision;
        if (savedElsewhere && overOtherSave == OverOtherSave::ask)
        {
            // Nobody's edit is replaced unasked.
            metOtherSave = true;
            return otherSaveQuestion (activeDraft->name);
        }
        // Keeping both turns this into a new engine; the overwrite answer leaves both flags false
        // and goes on to saveEditedEngine.
        keptBoth = savedElsewhere && overOtherSave == OverOtherSave::keepBoth;
        asNewEngine = keptBoth;
    }

    // Set up before the write, since it is asked after a failure whether the volume was full.
    const marivolute::atomicfile::FullVolumeWatch watch;
    const auto nameAsOpened = activeDraft->name;
    if (keptBoth)
        activeDraft->name = nameAsOpened + copySuffix;
    const auto& draft = *activeDraft;
    const auto fill = [&draft] (CustomEngineDefinition& record) { draft.writeToLibraryRecord (record); };
    bool written = false;
    if (asNewEngine)
    {
        // A new engine's first document is the whole draft: a save cut
        // short never leaves an empty engine under the draft's name.
        target = library->createEngine (activeDraft->name, fill);
        written = ! target.isNull();
    }
    else
    {
        // The library's record changes only once its file was written.
        written = library->saveEditedEngine (target, fill);
    }

    if (! written)
    {
        // Takes back the " Copy" suffix, so that trying again does not add a second one.
        activeDraft->name = nameAsOpened;
        return watch.sawFullVolume() ? diskFullMessage : writeFailedMessage;
    }

    host->activateCustomEngine (target);
    activeDraft->sourceEngineId = target;
    activeDraft->factoryDerived = false;
    activeDraft->unsaved = false;
    activeDraft->factoryIndex = -1;
    // Records the revision of this very save; with the old number, the next save would take its
    // own work for someone else's.
    activeDraft->sourceRevision = library->getRevision (target);
    // Cloned last, so the baseline includes the new id, flags and revision.
    activeBaseline = activeDraft->clone();
    if (keptBoth)
        lastSaveWarning = keptBothNotice (activeDraft->name);

    notifyChanged();
    return {};
}
