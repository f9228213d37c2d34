#pragma once

#include "CreateLibraryItems.h"
#include "CreateLiveAnalysis.h"
#include "CreateSelection.h"
#include "DraftReview.h"
#include "EngineDraft.h"
#include "UserCoreLibrary.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace marivolute
{
class CreateHost;
namespace create
{
class CreateLibraryWatch;
}
}

/** The controller of the engine designer. It owns the drafts being edited
    (the active one with its baseline, a suspended one with its baseline and
    a backup taken before an asset preview), the faceplate selection and the
    choice of the core being auditioned. Every edit goes through one of its
    operations, reaches the processor at once so that it is heard, and ends
    with one change notice.

    What Create plays is an audition inside the processor: the first push of
    a core or of tuning starts it, and closing every draft (or destroying the
    session) ends it, so the engine that ran before comes back unchanged.

    Message thread only. An operation that finds nothing to act on (no
    draft, an unknown id) does nothing and sends no notice; failures the
    user must see come back as a message, empty on success. */
class CreateSession
{
public:
    explicit CreateSession (marivolute::CreateHost& host);
    ~CreateSession();

    CreateSession (const CreateSession&) = delete;
    CreateSession& operator= (const CreateSession&) = delete;

    std::function<void()> onChanged;
    std::function<void (const marivolute::CustomEngineVisual&)> onVisualChanged;
    /** A library engine was deleted; the argument says whether it was the
        one that played (the host then plays the factory engine of its slot). */
    std::function<void (bool wasPlaying)> onEngineDeleted;

    void notifyChanged();

    //==============================================================================
    // Read access for panels and the workspace; the pointers are valid until
    // the next operation.
    EngineDraft* getActiveDraft() const noexcept { return activeDraft.get(); }
    EngineDraft* getActiveBaseline() const noexcept { return activeBaseline.get(); }
    EngineDraft* getSuspendedDraft() const noexcept { return suspendedDraft.get(); }
    EngineDraft* getSuspendedBaseline() const noexcept { return suspendedBaseline.get(); }
    EngineDraft* getPreviewBackup() const noexcept { return previewBackup.get(); }
    const marivolute::create::CreateSelectedTarget& getSelection() const noexcept { return selection; }
    const marivolute::create::CreateSelectedTarget& getSuspendedSelection() const noexcept { return suspendedSelection; }
    bool getHqAudition() const noexcept { return hqAudition; }
    bool getSuspendedHqAudition() const noexcept { return suspendedHqAudition; }
    bool getActivityFlag() const noexcept { return activity; }

    //==============================================================================
    // Drafts
    /** origin is an EngineDraftOrigin (0 copy of current, 1 library engine,
        2 factory engine, 3 new engine); libraryId is read for origin 1. */
    void startDraft (int origin, const juce::Uuid& libraryId);
    void newEngineDraft();
    void openLibraryEngineAsDraft (const juce::Uuid& id);
    /** An unsaved copy named "<name> Copy"; saving it makes a new engine. */
    void duplicateLibraryEngine (const juce::Uuid& id);
    void suspendActiveDraft();
    void resumeSuspendedDraft();
    /** Drops every draft and both selections and gives the processor back
        the engine that ran before Create auditioned anything. */
    void closeAllDrafts();
    void revertDraft();

    //==============================================================================
    // Undo and Redo of the open draft's edits: every change the session
    // notices is a step (edits closer together than undoMergeMs, a drag say,
    // are one), the newest undoDepth kept. Opening or closing a draft starts
    // its history afresh; setting it aside keeps it.
    static constexpr size_t undoDepth = 100;
    static constexpr double undoMergeMs = 400.0;
    bool canUndo() const noexcept { return ! undoSnapshots.empty(); }
    bool canRedo() const noexcept { return ! redoSnapshots.empty(); }
    /** The draft as it was before its latest step; false with none. */
    bool undo();
    /** The step undone last, again; false with none. */
    bool redo();
    /** The clock that tells apart steps (milliseconds); tests set it. */
    std::function<double()> undoClock;
    bool hasUnsavedChanges() const;
    void setActivityFlag (bool value);

    //==============================================================================
    // HQ audition and processor pushes
    void setHqAudition (bool core2);
    void pushHqAuditionToProcessor();
    void applyValuesToProcessor (const EngineDefaultValues& values);
    void applyDraftValuesToProcessor();
    void applyLaneCoreToProcessor (int lane, uint8_t coreId);
    void applyLaneTuningToProcessor (int lane);

    //==============================================================================
    // Selection and front-panel values
    void clearSelection();
    void setSelectedTarget (const marivolute::create::CreateSelectedTarget& target);
    void selectCoreBackpanel (bool core2);
    bool selectionHasParameter() const;
    double getSelectedValue() const;
    std::pair<double, double> getSelectedValueRange() const;
    juce::String formatSelectedValue (double value) const;
    void setSelectedValue (double value);
    void setDraftName (const juce::String& name);
    void setDraftDescription (const juce::String& description);
    void setDraftTags (const std::vector<juce::String>& tags);
    void setCanvasSize (const juce::String& shapeId, const juce::String& label, int width, int height, bool custom);

    //==============================================================================
    // Lanes and live audition
    uint8_t getLaneCore (int lane) const;
    float getLaneTuningValue (int lane, const juce::String& componentId, const juce::String& key, float fallback) const;
    void setLaneCore (int lane, uint8_t coreId);
    void setLaneFromUserCore (int lane, const UserCoreEntry& entry);
    void replaceLaneComponentModule (int lane, const juce::String& componentId, const juce::String& moduleId);
    void resetLaneComponentTuning (int lane, const juce::String& componentId);
    void revertLaneComponent (int lane, const juce::String& componentId);
    void setLaneTuningValue (int lane, const juce::String& componentId, const juce::String& key, float value);
    void setSuspendedLaneCore (int lane, uint8_t coreId);
    void setSuspendedLaneFromUserCore (int lane, const UserCoreEntry& entry);
    /** Plays a recipe on the processor's active engine; no draft changes. */
    void auditionUserCore (const UserCoreEntry& entry, int lane);
    void setLiveAnalysisEnabled (bool on);
    /** Allocates nothing: the sound chain calls it on its timer. */
    bool getAnalyzerSnapshot (CreateLiveAnalysis& out) const;

    //==============================================================================
    // Review and saving
    ReviewSummary reviewDraft() const;
    /** "" once the draft is the saved, running engine; else the message to
        show. The answer is the caller's word of the save: a save that
        worked sends onChanged once and no other notice. When the engine it
        would write was saved elsewhere (another window of the plug-in, here
        or in another host) since the draft was opened, it writes nothing and
        gives the question to put to the user, unless answerOtherSave gave
        the answer for this save. */
    juce::String saveDraft();
    /** The user's answer to that question, followed by the next saveDraft
        only (ask again is the default). */
    enum class OverOtherSave
    {
        ask,
        /** The draft replaces the other save. */
        overwrite,
        /** The draft is saved as a new engine beside the other save. */
        keepBoth
    };
    void answerOtherSave (OverOtherSave answer) noexcept { otherSaveAnswer = answer; }
    /** After saveDraft gave a message: true when it is the question about
        another save (nothing was written; the draft is open as it was). */
    bool lastSaveMetOtherSave() const noexcept { return metOtherSave; }
    /** After a successful saveDraft: what the user must know although the
        save worked (the draft was kept as a copy beside another save);
        empty otherwise. */
    const juce::String& getLastSaveWarning() const noexcept { return lastSaveWarning; }

    //==============================================================================
    // ---- Library, asset, faceplate and art operations -------------------------
    // Declared here, implemented in CreateSessionLibrary.cpp,
    // CreateSessionAssets.cpp and CreateSessionFaceplate.cpp.

    // Readout style of the selected element (keyed by its parameter) and of
    // all readouts. Without a draft the getters give the defaults of a new
    // faceplate and the setters do nothing.
    juce::Colour getGlobalValueTextColour() const;
    bool isGlobalValueTextBold() const;
    juce::String getGlobalValueTextFontId() const;
    float getGlobalValueTextSizeScale() const;
    void setGlobalValueTextColour (juce::Colour colour);
    void setGlobalValueTextFont (const juce::String& fontId);
    void setGlobalValueTextSizeScale (float scale);
    void applyGlobalReadoutStyleToAll();
    bool selectionHasValueReadout() const;
    bool canEditSelectedReadout() const;
    juce::Colour getSelectedValueColour() const;
    bool selectedHasCustomValueColour() const;
    juce::String getSelectedValueFontId() const;
    float getSelectedValueSizeScale() const;
    void setSelectedValueColour (juce::Colour colour);
    void clearSelectedValueColour();
    void setSelectedValueFont (const juce::String& fontId);
    void setSelectedValueSizeScale (float scale);
    void resetSelectedReadoutStyle();

    // Placement of the selected control (keyed by its id) and readout.
    bool isControlSelected() const;
    bool selectionHasPlacement() const;
    juce::Point<int> getSelectedControlOffset() const;
    float getSelectedControlScale() const;
    bool isSelectedControlHidden() const;
    bool isSelectedControlLocked() const;
    juce::Point<int> getSelectedValueOffset() const;
    /** Puts the control at a normalised canvas position (0.05..0.95). */
    void setSelectedControlX (float x);
    void setSelectedControlY (float y);
    void setSelectedControlOffset (juce::Point<int> offset);
    void setSelectedValueOffset (juce::Point<int> offset);
    void setSelectedControlScale (float scale);
    void resetSelectedControlScale();
    void setSelectedControlHidden (bool hidden);
    void setSelectedControlLocked (bool locked);
    void resetSelectedOffsets();
    void snapSelectedPlacement (int step);

    // Interaction feel of the selected control.
    bool selectedHasInteractionFeel() const;
    bool selectedHasVisualResponse() const;
    int getSelectedDragSensitivity() const;
    int getSelectedWheelSensitivity() const;
    int getSelectedVisualResponseMs() const;
    void setSelectedDragSensitivity (int pct);
    void setSelectedWheelSensitivity (int pct);
    void setSelectedVisualResponseMs (int ms);
    void resetSelectedInteractionFeel();

    // Art of the selection, and assets previewed on or bound to the parked
    // draft while the asset library is browsed. role, when not empty,
    // overrides the asset's own role.
    /** The selected element's role, in the light state of the auditioned core. */
    juce::String getSelectedAssetRole() const;
    bool selectedRoleHasPanelStates() const;
    int getSelectedSpriteIndex() const;
    void setSelectedSpriteIndex (int index);
    juce::String assignAssetToSuspendedDraft (marivolute::EngineAssetRef asset, const juce::String& role);
    juce::String previewAssetOnSuspendedDraft (marivolute::EngineAssetRef asset, const juce::String& role);
    juce::String commitAssetToSuspendedDraft (marivolute::EngineAssetRef asset, const juce::String& role);
    void endAssetPreview();

    // Binding PNGs to the draft's roles and to saved engines.
    juce::String importBackpanelPng (bool core2, const juce::File& file);
    juce::String importAssetForSelectedRole (const juce::File& file);

    /** The two imports above in three parts, so that the picture is read,
        decoded, checked and stored off the message thread: begin notes on
        the message thread what the picture is for (or gives the message
        that stops it); storeArtImport does the file work on any thread and
        never touches a session; finishArtImport binds the stored picture on
        the message thread. */
    struct ArtImport
    {
        juce::Uuid draftId = juce::Uuid::null();
        juce::String role;
        int canvasWidth = 0, canvasHeight = 0;
        bool backpanel = false, core2 = false;
        /** A panel picture of another size is scaled to cover the canvas and
            cropped to it, centred, instead of refused. */
        bool fitToCanvas = false;
        /** Filled by storeArtImport: the refusal, else the stored asset. */
        juce::String error;
        marivolute::EngineAssetRef ref;
        /** A panel refused only for its size: a fit can be offered, its
            picture's size and the fitted panel, small, to preview it. */
        bool fitOffered = false;
        juce::Point<int> pictureSize;
        juce::Image fitPreview;
    };
    juce::String beginBackpanelImport (bool core2, ArtImport& import) const;
    juce::String beginSelectedRoleImport (ArtImport& import) const;
    /** stillWanted is asked before anything is written; false stores
        nothing. */
    static void storeArtImport (ArtImport& import, const juce::File& file, const std::function<bool()>& stillWanted = {});
    /** Fills a refused panel import's fit offer: the picture's size and the
        fitted panel's preview (nothing for a picture that does not decode). */
    static void offerFit (ArtImport& import, const juce::File& file);
    /** Stores the picture scaled and cropped to the import's canvas. */
    static void storeFittedPanel (ArtImport& import, const juce::File& file, const std::function<bool()>& stillWanted);
    /** True while the draft the import began for is open with the same
        canvas: an answer for any other draft is dropped. */
    bool isArtImportCurrent (const ArtImport& import) const;
    /** The refusal, or "" once the asset is bound; nothing happens (and ""
        comes back) when the import is no longer current. */
    juce::String finishArtImport (const ArtImport& import);
    void resetSelectedRoleAsset();
    void applySelectedKnobArtToAllKnobs();
    void setTwoCoreEngine (bool twoCores);
    /** A failed save keeps the assignment in the library's memory; the
        message says so. */
    juce::String assignAssetToEngine (const juce::Uuid& engineId, marivolute::EngineAssetRef ref,
                                      const juce::String& roleOverride);

    // The Engines and My Assets library pages.
    /** The rows as last built (valid until the next call); builtAs, when
        given, gets their build number, which moves whenever they change. */
    const std::vector<CreateEngineListItem>& listLibraryEngines (std::uint64_t* builtAs = nullptr) const;
    /** The same rows, shared rather than copied. A large library's rows are
        made a few at a time after a change: until then the last made
        stand, and their arrival is a change notice. */
    std::shared_ptr<const std::vector<CreateEngineListItem>> listLibraryEngineRows() const;
    std::vector<CreateAssetListItem> listAssets() const;
    /** The same rows, shared rather than copied: the same list until they change. */
    std::shared_ptr<const std::vector<CreateAssetListItem>> listAssetRows() const;
    /** The user's cores as far as they are read (a large folder is read on
        a worker, and its arrival is a change notice). */
    std::vector<UserCoreEntry> listUserCores() const;
    /** The same list as last read, shared and never changed (a new read is
        a new list); builtAs gets its build number, which moves whenever it
        changes. */
    std::shared_ptr<const std::vector<UserCoreEntry>> listUserCoreRows (std::uint64_t* builtAs) const;
    void loadLibraryEngine (const juce::Uuid& id);
    /** Deleting the engine that plays hands the sound to the factory engine
        of its slot, so nothing keeps playing an engine the library lost. */
    bool deleteLibraryEngine (const juce::Uuid& id);
    /** The factory engine that takes over when the playing engine id is
        deleted; empty when deleting it changes nothing that plays. */
    juce::String factoryEngineAfterDeleting (const juce::Uuid& id) const;
    /** onDone gets "" after a signed export, else the message; it is called
        at once when there is nothing to export. */
    void exportLibraryEngine (juce::ThreadPool& pool, const juce::Uuid& engineId, const juce::File& destination,
                              std::function<void (juce::String)> onDone);
    juce::String importEngineFile (const juce::File& file);
    juce::String importAssetFile (const juce::File& file, marivolute::EngineAssetRef asset);
    /** A picture storeAssetFile stored, as the store lists it, or why not. */
    struct StoredAsset
    {
        juce::String error;
        marivolute::EngineAssetRef asset;
    };
    /** importAssetFile's work without its change notice, for a worker
        thread: the file is read and decoded once, checked and stored; it
        touches no session state. stillWanted is asked before anything is
        written (false: nothing is, and the error says so). */
    static StoredAsset storeAssetFile (const juce::File& file, marivolute::EngineAssetRef asset,
                                       const std::function<bool()>& stillWanted = {});
    /** A picture storeAssetFile stored on a worker is now in My Assets. */
    void assetImported() { notifyChanged(); }
    juce::String moveAsset (const marivolute::EngineAssetRef& asset, const juce::String& collection);
    juce::String renameAsset (const marivolute::EngineAssetRef& asset, const juce::String& name);
    juce::String deleteAsset (const marivolute::EngineAssetRef& asset);
    // ---- end of library, asset, faceplate and art operations -------------------

private:
    /** The engine the active draft plays on: its factory index when it has
        one, else the processor's active engine. */
    int draftEngineSlot() const;
    /** Auditions the active draft on its engine slot, as one-core or
        two-core as the draft is; returns the slot. */
    int auditionDraftSlot();
    /** Drops the suspended pair, the preview backup and the parked selection. */
    void dropSuspended();
    /** The draft replaced an unsaved one: the processor gives back what ran. */
    void endAudition();
    /** Makes draft the active one with a fresh baseline, dropping anything
        parked and anything auditioned. */
    void openDraft (std::unique_ptr<EngineDraft> draft);
    void pushWholeDraftToProcessor();
    /** Runs a component edit of a lane of the active draft; a change reaches
        the tuning block and the processor. */
    void editLaneComponent (int lane, const juce::String& componentId, bool (LaneRecipe::*edit) (const juce::String&));
    void notifyVisualChanged (const EngineDraft& draft);
    void setParameterNormalised (const char* id, float normalised);
    void logEvent (const juce::String& message);

    /** Takes the active draft's state as a step when it changed since the
        last one (notifyChanged calls it). */
    void recordUndoStep();
    void restoreSnapshot (std::vector<std::unique_ptr<EngineDraft>>& from, std::vector<std::unique_ptr<EngineDraft>>& to);

    marivolute::CreateHost* host;
    /** Refreshes the pages when the library or the pictures change under
        them (another instance, or a first read of the pictures ending). */
    std::unique_ptr<marivolute::create::CreateLibraryWatch> libraryWatch;
    juce::String lastSaveWarning;
    bool metOtherSave = false;
    OverOtherSave otherSaveAnswer = OverOtherSave::ask;
    std::unique_ptr<EngineDraft> activeDraft;
    std::unique_ptr<EngineDraft> activeBaseline;
    std::unique_ptr<EngineDraft> suspendedDraft;
    std::unique_ptr<EngineDraft> suspendedBaseline;
    std::unique_ptr<EngineDraft> previewBackup;
    marivolute::create::CreateSelectedTarget selection;
    marivolute::create::CreateSelectedTarget suspendedSelection;
    bool activity = false;
    bool hqAudition = false;
    bool suspendedHqAudition = false;

    /** Older states of the draft (newest last), the states undone, and the
        state last taken with its text and time. */
    std::vector<std::unique_ptr<EngineDraft>> undoSnapshots, redoSnapshots;
    std::unique_ptr<EngineDraft> undoCurrent;
    juce::String undoCurrentText;
    double undoCurrentMs = 0.0;

    // ---- Private helpers of the library, asset, faceplate and art operations ----
    bool selectedIsReadout() const;
    bool selectedIsControl() const;
    /** onVisualChanged with the active draft's visual, then the notice. */
    void notifyActiveVisualEdited();
    void placeSelectedControl (float position, bool vertical);
    // ---- end of their private helpers --------------------------------------------
};
