#pragma once

#include "AssetImportWorker.h"
#include "DeferredTextField.h"
#include "SetupFlow.h"
#include "SlotCoreChooser.h"
#include "WorkspaceContext.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace marivolute::create
{
/** The guided setup of an open draft: its steps, the metadata editors, the
    review rows and the canvas.
    A plain object the panel dispatches to; it owns its controls (the panel
    adds them among its children, in the hit order), the core panel imports
    and what the walk settled outside the view history, depends on the
    workspace's context and asks for anything else through context.shell.
    Message thread only. */
class DraftSetupPage
{
public:
    /** pictures: the workspace's picture worker, which the core panel
        imports share with the Assets page (one import at a time); it
        outlives the page. */
    DraftSetupPage (WorkspaceContext& contextToUse, AssetImportWorker& pictures);

    //==============================================================================
    // What the page owns
    /** The page's child controls, with their captions, tips and actions. */
    struct Controls
    {
        /** Made when a draft first shows them (Create opens on its library). */
        DeferredTextField nameEditor, descriptionEditor, tagsEditor;
        juce::TextButton saveEngineButton, backStepButton, nextStepButton;
        /** The draft's Undo and Redo, the buttons of Ctrl+Z and Ctrl+Shift+Z. */
        juce::TextButton undoButton, redoButton;
        juce::TextButton stepChipButtons[4], reviewFixButtons[6], coreCountButtons[2], canvasProfileButtons[6],
            assetGroupButtons[6];
        DeferredTextField canvasWidthEditor, canvasHeightEditor;
        juce::TextButton applyCanvasButton, importCore1Button, importCore2Button;
    };
    Controls& getControls() noexcept { return controls; }
    const Controls& getControls() const noexcept { return controls; }
    /** Hides them while a library page shows. */
    void hideControls();
    /** A page's heading (paintSetupIntro) with its title clear of Undo and Redo. */
    void paintIntro (juce::Graphics& g, juce::Rectangle<int>& area, const juce::String& title, const juce::String& text) const;
    /** How much of a heading row at the top of area Undo and Redo take (0 where they are elsewhere). */
    int undoRedoReserve (juce::Rectangle<int> area) const;
    /** The fix buttons show only where a layout of the Review page puts them. */
    void hideFixButtons();

    /** What the walk of a draft settled outside the view history; a draft
        set aside while the library is browsed keeps it for its return. */
    struct Flags
    {
        bool coreCountChosen = false;
        bool canvasChosen = false;
        /** The draft the walk belongs to; null for none. */
        juce::Uuid lastDraftId = juce::Uuid::null();
    };
    Flags& getFlags() noexcept { return flags; }
    const Flags& getFlags() const noexcept { return flags; }

    /** A draft the walk does not belong to yet starts its walk: a library
        engine's at Review with its count and canvas chosen, a new one at
        the first step. True when it started. */
    bool startWalkOfNewDraft (const EngineDraft& draft);
    /** A library engine's draft shown at its first step keeps its count and
        canvas as chosen. */
    void draftEntered();
    /** Without an open draft the walk is forgotten, unless its draft waits
        set aside. */
    void forgetWalkUnlessSuspended();
    /** The editors show the open draft's name, description and tags; an
        editor being typed in keeps its text. */
    void showDraftMetadata();

    /** The walk of the open draft moved (a step, a sub-step or a choice). */
    std::function<void()> onWalkMoved;

    /** The choice of the core of each slot, on "Choose sound". */
    SlotCoreChooser& getSlotCoreChooser() noexcept { return slotChooser; }
    const SlotCoreChooser& getSlotCoreChooser() const noexcept { return slotChooser; }

    /** The metadata editors into the active draft; nothing while syncing. */
    void commitDraftName();
    void commitDraftDescription();
    void commitDraftTags();

    void updatePanelSetupButtons();
    void setSetupStep (int step);
    void advanceSetup();
    /** The Assets page at group, on the draft's asset of the group; the
        draft waits set aside and Back returns to its visuals step. */
    void openDraftAssetCategory (int group);
    void stepSetupBack();
    void stepSetupSubStepBack();
    void openReviewItem (const juce::String& key);
    void chooseCoreCount (bool twoCores);
    void applyCustomCanvasSize();
    int getStepReviewState (int step) const;
    /** A draft is open, Core 1 is chosen, and Core 2 too unless the engine
        has one core. */
    bool areAllSlotCoresChosen() const;

    /** The "the three calls" after a setup move: buttons, layout, paint. */
    void relayoutSetup();
    void applySetupMove (const SetupMove& move);
    /** Auditions the core whose look the setup page shown is about. */
    void auditionCoreOfSetupPage();

    void choosePanelImage (int slot);
    /** Starts the core panel's import on the picture worker; nothing while
        it runs. */
    void onPanelImageChosen (bool core2, const juce::File& file, bool fitToCanvas = false);

    //==============================================================================
    // Draft mode: the setup frame, the placement of the setup controls and
    // the page of each step, painted around those controls.
    void paintSetupFlow (juce::Graphics& g);
    void layoutSetupFlow();
    /** The current sub-step of "1 Setup"; each page painter takes what it
        uses off the top of area. */
    void paintSetupPage (juce::Graphics& g, juce::Rectangle<int>& area, const EngineDraft& draft,
                         const ReviewSummary& review);
    void paintVisualsPage (juce::Graphics& g, juce::Rectangle<int>& area, const EngineDraft& draft);
    void paintDetailsPage (juce::Graphics& g, juce::Rectangle<int>& area, const EngineDraft& draft);
    void paintReviewPage (juce::Graphics& g, juce::Rectangle<int>& area, const ReviewSummary& review);
    /** Places Save and the fix buttons of the rows that need action (six
        at most) on the Review page's rows. */
    void layoutReviewRowButtons (juce::Rectangle<int> area, const ReviewSummary& review);

private:
    void setUpControls();
    void saveClicked();
    void chooseCanvasProfile (int index);
    /** The panel import's answer on the message thread: dropped when another
        draft (or canvas) is open now, else the refusal or the setup moved on. */
    void panelImageImported (const CreateSession::ArtImport& import, const juce::File& file);
    /** A panel picture of another size than the canvas: offers to fit it,
        with the fitted panel previewed; Fit imports it fitted. */
    void offerPanelFit (const CreateSession::ArtImport& import, const juce::File& file);
    /** Gives the walk back after a panel import that imported nothing. */
    void returnToWalk();

    WorkspaceContext& context;
    // The session, and the view shown (the navigator's): both outlive the page.
    CreateSession& session;
    WorkspaceView& view;
    AssetImportWorker& pictureWorker;
    Controls controls;
    /** The review key each fix button opens now; empty while it is hidden. */
    juce::String reviewFixKeys[6];
    Flags flags;
    SlotCoreChooser slotChooser { context, [this] { updatePanelSetupButtons(); } };

    JUCE_DECLARE_NON_COPYABLE (DraftSetupPage)
};
} // namespace marivolute::create
