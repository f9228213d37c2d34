#pragma once

#include "AssetsPage.h"
#include "CoreDetail.h"
#include "CoresPage.h"
#include "DraftSetupPage.h"
#include "EnginesPage.h"
#include "LibraryPagePainting.h"
#include "SetupFlow.h"
#include "SlotCoreChooser.h"
#include "WorkspaceContext.h"
#include "WorkspaceGrid.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include <vector>

namespace marivolute::create
{
/** The engine workspace of Create: the large painted panel the dock shows
    when no faceplate element is selected. Without an active engine draft in
    the session it is a library browser (Engines, Assets and Cores pages of
    paged card grids); with one it is the draft's guided setup. The mode is
    never stored: every entry point asks the session.

    The dock owns the panel, sets its callbacks and calls refreshFromSession
    after every change notice of the session. The session's notice is
    synchronous, so a session call made here returns only after the panel
    has refreshed: across such a call nothing holds a pointer or reference
    into engineItems, assetItems or userCores (copy, then find by id).

    Pages are painted, not built of child components; the child controls are
    mostly transparent hit areas whose faces the painters draw. Message
    thread only, but for one signed export job at a time on exportPool and
    one picture job (the Assets page's import or a core panel's) at a time
    on assetImports. */
class CreateEnginePanel : public juce::Component,
                          public juce::SettableTooltipClient,
                          public juce::Timer,
                          private WorkspaceContext
{
public:
    /** makeCoreDetail builds the open core's detail view (makeCoreDetailView). */
    CreateEnginePanel (CreateSession& session, const CoreDetailFactory& makeCoreDetail);
    ~CreateEnginePanel() override;

    //==============================================================================
    // Callbacks the owner connects; each is skipped while unset.
    /** The user asks to save an open draft with unsaved changes. */
    std::function<void()> onSaveRequested;
    /** The all-controls visual editor of the open draft is asked for. */
    std::function<void()> onShowVisualEditor;
    /** A library page was shown or restored: "engines", "assets" or "cores". */
    std::function<void (const juce::String&)> onSectionChanged;
    /** The selected asset of the Assets page can be shown on the faceplate. */
    std::function<void (const marivolute::EngineAssetRef&)> onPreviewAsset;
    std::function<void()> onEndAssetPreview;

    using WorkspaceContext::nowMs;
    using WorkspaceContext::mousePosition;
    /** After an edit of a user recipe was written to the library. */
    std::function<void()> onUserCoreSaved;

    //==============================================================================
    /** True when the session has no active draft. */
    bool isHomeMode() const;
    /** Re-reads the session: caches, setup state of a new draft, editor
        texts, the asset selection and preview, then lays out and repaints.
        Guarded against re-entry: a call made while a refresh runs (through a
        callback or the session's notice) is folded into one more pass once
        the running one ends. */
    void refreshFromSession();
    /** Open a library page at its first level. */
    void showEnginesPage();
    void showAssetsPage();
    void showCoresPage();

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    /** The workspace's message boxes (see WorkspaceMessageBoxes). */
    void showMessageBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message);
    void showConfirmation (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                           std::function<void()> onConfirm, juce::MessageBoxIconType icon);
    void messageBoxDismissed (int serial, int result) { boxes.messageBoxDismissed (serial, result); }
    void confirmationDismissed (int serial, int result, const std::function<void()>& onConfirm);
    juce::AlertWindow* getCurrentBox() const noexcept { return boxes.getCurrentBox(); }
    int getCurrentBoxSerial() const noexcept { return boxes.getCurrentBoxSerial(); }

    /** What the pages share, and the pages, for tests that look into them. */
    WorkspaceContext& getContext() noexcept { return *this; }
    EnginesPage& getEnginesPage() noexcept { return enginesPageView; }
    AssetsPage& getAssetsPage() noexcept { return assetsPageView; }
    CoresPage& getCoresPage() noexcept { return coresPageView; }
    CoreDetail& getCoreDetail() noexcept { return *coreDetail; }
    DraftSetupPage& getSetupPage() noexcept { return setupPage; }
    SlotCoreChooser& getSlotCoreChooser() noexcept { return slotCoreChooser; }

    /** Sends onSectionChanged with the name of the shown page. */
    void notifySectionChanged();

    std::vector<int> getVisibleEngineIndices() const { return enginesPageView.getVisibleEngineIndices(); }
    int getEnginePageCount() const { return enginesPageView.getEnginePageCount(); }
    void applyEngineFilter (int filter) { enginesPageView.applyEngineFilter (filter); }

    //==============================================================================
    // Grids and paging
    juce::Rectangle<int> getGridBounds() const;
    int getCorePageCount() const;
    juce::Rectangle<int> getActivePageArrowBounds (bool previous) const;
    bool hitPageArrow (juce::Point<int> point) const;
    bool handlePageArrowClick (juce::Point<int> point);
    void updatePageButtons();
    void startPageSlide (const juce::String& gridId, int fromPage, int toPage);
    bool isPageSlideActive() const;
    bool isGridSliding (const juce::String& gridId) const;
    float getPageSlideProgress() const;
    /** One timer step of the slide: true while it runs. */
    bool tickPageSlide();
    int findSelectedAssetItemIndex (const std::vector<int>& items) const;

    //==============================================================================
    // Asset lists and selection
    std::vector<int> getCategoryAssetIndices() const;
    juce::String getAssetKeyAt (int item) const;
    marivolute::EngineAssetRef getFactoryAssetAt (int item) const;
    juce::String getListItemAssetKey (const CreateAssetListItem& item) const;
    const CreateAssetListItem* getSelectedAsset() const;
    bool hasProfileReturnEntry() const;
    juce::Rectangle<int> getGridCardArea() const;
    juce::Rectangle<int> getAssetCategoryCardBounds (int position) const;
    juce::Rectangle<int> getAssetCardBounds (int position) const;
    int getAssetPageCount() const;
    juce::Rectangle<int> getPageArrowBounds (bool previous) const;
    void openAssetCategory (int group);
    void closeAssetCategory();
    void selectFirstAssetOfPage();
    void ensureSelectedAssetVisible (bool clearFilterWhenHidden);
    void previewSelectedAsset();
    void linkSelectedAssetToProfileEngine();
    void linkSelectedAssetToDraft();

    //==============================================================================
    // Cores page: core families and user core recipes
    bool isYourCoresFamilySelected() const;
    /** The open factory family's core ids (none for Your Cores or no family). */
    std::vector<uint8_t> getFamilyCoreIds() const;
    /** 0 .. n - 1 over the user core recipes while Your Cores is open. */
    std::vector<int> getUserCoreIndices() const;
    /** Points into the cache of recipes: valid until the next reload. */
    UserCoreEntry* getSelectedUserCore();
    const UserCoreEntry* getSelectedUserCore() const;
    juce::Rectangle<int> getCoreFamilyCardBounds (int position) const;
    juce::Rectangle<int> computeCoreGridLayout (int position) const;
    void selectCoreFamily (int family);
    void stepBackOnCoresPage();
    /** New Core: a recipe from the chosen factory core (core 0 without one). */
    void createUserCoreFromFactoryCore();
    void showStageModuleSwapMenu();
    /** The swap menu's result (1-based candidate, 0 dismissed) for the
        recipe, stage component and candidates it was opened with; false when
        it no longer applies. */
    bool handleStageModuleSwapResult (int result, const juce::Uuid& coreId, const juce::String& componentId,
                                      const std::vector<juce::String>& candidates);
    void confirmDeleteSelectedUserCore();
    /** Saves an edited recipe; one whose save fails stays laid over every
        reload until a save of it succeeds. */
    juce::Result saveUserCoreEdits (UserCoreEntry& entry);
    /** Tells the owner a recipe was written (onUserCoreSaved). */
    void announceUserCoreSaved();
    /** The Cores page below its frame: the family overview, a family's core
        grid with its header, the open core's frame and the page's buttons. */
    void paintCoreBrowser (juce::Graphics& g, juce::Rectangle<int> bounds);

    //==============================================================================
    // Core detail: the open core's recipe below the Cores page header
    /** Cores page, a family open, and a factory core or a user core chosen. */
    bool isCoreDetailOpen() const;
    /** How far the detail scrolls: 0 while closed or narrower than 220 px. */
    int getCoreDetailScrollRange() const;
    /** Brings the scroll into 0..range; returns the range. */
    int clampCoreDetailScroll();
    /** Where the whole detail is painted and hit, scrolled (the inset content
        bounds while closed). */
    juce::Rectangle<int> getScrolledCoreDetailBounds() const;
    /** The header card of the open, scrolled core detail, which holds the
        page's Back and action bar; empty when no detail is open or it only
        shows its narrow notice. */
    juce::Rectangle<int> getCoreDetailHeaderBounds() const;
    /** The selected stage's picture in the detail laid out in bounds; empty
        for a missing stage, an unknown module, one without a picture or the
        macro LFO. */
    juce::Rectangle<int> getStageVisualBounds (juce::Rectangle<int> bounds, const UserCoreEntry& core, int stage) const;
    /** The stage card under the point (0..4), -1 for none. */
    int findDetailStageCard (juce::Point<int> point) const;
    /** Tuning drags of the selected user core's stage: a press on a handle
        of its picture, a press on a tuning card, each move, the release
        (which saves). Every move is heard through the session. */
    bool hitTuningControl (const juce::MouseEvent& e);
    bool beginTuningDrag (const juce::MouseEvent& e);
    bool dragTuningControl (juce::Point<int> mouse);
    void finishTuningDrag();
    bool isTuningDragActive() const noexcept { return tuningDragActive; }
    const juce::String& getTuningDragKey() const noexcept { return tuningDragKey; }
    /** Paints the open detail into the scrolled bounds, clipped to the inset
        content (the locked factory core, a draft's live lane or the user
        recipe). */
    void paintCoreDetail (juce::Graphics& g);

    //==============================================================================
    // Library page layout and the engine selection
    /** The home-mode page: frame, header text of the card under the pointer,
        then the page's painter. */
    void paintLibraryBrowser (juce::Graphics& g);
    /** Places the home-mode controls: action bar, filter chips, page buttons. */
    void layoutLibraryActions();
    /** The action bar of the page, right-aligned, at most width wide. */
    juce::Rectangle<int> getActionBarBounds (int width) const;
    /** Where the page header's title and blurb stop: before the action bar
        and Back, above what the page draws below the title. */
    PageHeaderLimits getPageHeaderLimits() const;
    /** The page's default header, or that of the card the id names. */
    std::pair<juce::String, juce::String> getLibraryHeaderText (const juce::String& hitId) const;

    //=======================================================================
    //==============================================================================
    // Page painting shared by the library pages
    /** Paints the shown page of a grid, or during its slide the page left and
        the page entered, each clipped to the card area and offset; pageMember
        holds the page painted while paintPage runs. */
    void paintGridPages (juce::Graphics& g, const juce::String& gridId, juce::Rectangle<int> cardArea, int& pageMember,
                         const std::function<void (int pageIndex, int offsetX)>& paintPage);
    /** The arrows, or the "2/5" count in the header row; nothing for one page. */
    void paintPageIndicator (juce::Graphics& g, const GridLayout& layout, juce::Rectangle<int> content, bool withPageText);

    //==============================================================================
    // Pointer and hover
    juce::MouseCursor getMouseCursor() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    juce::String getHitIdAt (juce::Point<int> point) const;
    juce::Rectangle<int> getHitTargetBounds (const juce::String& id) const;
    juce::String describeHitTarget (const juce::String& id) const;
    void setHoverTarget (juce::Point<int> point);
    float getCardEffectProgress (const juce::String& id) const;
    void repaintHoverCards (const juce::String& id);
    const CardHover& getHoverState() const noexcept { return hover; }

    //==============================================================================
    // View history
    void pushViewState();
    void popViewState();
    void goBack();
    bool hasDraftReturnEntry() const;
    juce::Rectangle<int> getBackButtonBounds() const;
    void openCorePickerForSlot (int slot, int returnStep);
    void openDraftAssetCategory (int group);
    void openProfileAssetCategory (int group);
    void selectFactoryCore (uint8_t coreId);
    void openSelectedEngineAtStep (int step);
    const std::vector<WorkspaceViewState>& getHistory() const noexcept { return navigator.history; }

    //==============================================================================
    // Guided tour services, by step kind (CreateTutorialStep::Kind): the
    // step's action, what the user must still do before the tour moves on
    // (empty when nothing), and the controls to highlight, in this panel's
    // coordinates (empty for none).
    void performTourAction (int kind);
    juce::String getTourRequirement (int kind) const;
    juce::Rectangle<int> getTourTargetBounds (int kind) const;
    // Menus, controls, the setup walk, choosers and asset dialogs
    /** The "More actions" menu of a library page; its result goes to
        handleActionsMenuResult while the panel exists. */
    void showActionsMenu();
    void handleActionsMenuResult (int result);

    /** The metadata editors into the active draft; nothing while syncing. */
    void commitDraftName();
    void commitDraftDescription();
    void commitDraftTags();

    void requestDeleteSelected();
    void setAssetOwnerFilter (int filter);

    void updateButtonsForPage();
    void updatePanelSetupButtons();
    void setSetupStep (int step);
    void advanceSetup();
    void stepSetupBack();
    void stepSetupSubStepBack();
    void openReviewItem (const juce::String& key);
    void chooseCoreCount (bool twoCores);
    void applyCustomCanvasSize();
    int getStepReviewState (int step) const;
    /** A draft is open, Core 1 is chosen, and Core 2 too unless the engine
        has one core. */
    bool areAllSlotCoresChosen() const;

    //==============================================================================
    // Core-slot choice of the setup: slot 0 is Core 1 (lane 0), slot 1 is
    // Core 2 (lane 1, two-core engines only). A slot is usable while a draft
    // is open and the engine has that core.
    bool isSlotCoreChosen (int slot) const;
    /** The cached user core the slot runs; null for a factory core, a slot
        out of range or a recipe no longer cached. Valid until the next reload. */
    const UserCoreEntry* getSlotUserCore (int slot) const;
    /** Marks a usable slot of the open draft chosen (null id: its factory core). */
    void markSlotCoreChosen (int slot, const juce::Uuid& userCoreId);
    /** Fills both recipe menus (factory cores by family, then Your Cores)
        and selects each slot's choice, without notification. */
    void populateSlotCoreMenus();
    /** A recipe menu's change: 100 + core id or 1000 + user core index. */
    void applySlotCoreChoice (int slot, int itemId);
    void previewSlotCore (int slot);
    /** Shows the slot's recipe on the Cores page, the draft waiting behind
        a draft-return entry. */
    void inspectSlotCore (int slot);
    /** "Modify": a factory core becomes a saved user recipe on the slot,
        then opens; a user recipe just opens. */
    void duplicateCoreForSlot (int slot);
    void hideSlotCoreControls();
    /** The slot rows of "Choose sound" in area; every slot control hidden
        on any other step. */
    void layoutSlotCoreRows (juce::Rectangle<int> area);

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

    void choosePanelImage (int slot);
    void showImportAssetDialog();
    void showMoveAssetDialog();
    void showRenameAssetDialog();
    void confirmDeleteAsset();
    bool isExportRunning() const noexcept { return exportRunning; }
    /** True while a picture of the Assets page or a core panel is read or stored. */
    bool isAssetImportRunning() const noexcept { return assetImports.isRunning(); }

    //==============================================================================
    // The macro LFO editor of a user core's movement stage; defined with the
    // stage painters. Message thread.
    /** The editor's area in the scrolled detail: empty unless a user core is
        selected, the detail is at least 220 px wide and the selected stage
        is the macro LFO. */
    juce::Rectangle<int> getMacroLfoEditorBounds() const;
    /** A press: shape buttons, "+" and "-" (both save at once), a node
        (Alt removes it) or empty plot space (adds a node) starts a drag.
        True when the editor took the press. */
    bool handleMacroLfoMouseDown (const juce::MouseEvent& e);
    bool handleMacroLfoPress (juce::Point<int> position, bool removeModifier);
    /** Moves the dragged node and auditions the edit; saves nothing. */
    bool dragMacroLfoNode (juce::Point<int> mouse);
    /** Ends a drag and saves a pending edit (again after a failed save). */
    void endLfoDrag();
    /** Shape button 0..4: a preset's points, or Draw's five nodes. */
    void applyLfoShape (int shape);
    /** Saves a copy of the edited recipe; on success the cache takes the
        copy and the session auditions it (on the slot's lane while a core is
        picked for a slot). A failed save shows "Core Save Failed", keeps the
        edit laid over every reload, and gives false. */
    bool commitUserCoreEdit (CreateSession& session, UserCoreEntry& core, bool pickingForSlot, int slotLane);
    bool isLfoEditPending() const noexcept { return lfoEditPending; }
    bool isLfoDragActive() const noexcept { return lfoDragActive; }
    int getLfoDragNode() const noexcept { return lfoDragNode; }

private:

    void buildMetadataControls();
    void buildLibraryControls();
    void buildSetupControls();
    void finishControlSetup();
    /** The "the three calls" after a setup move: buttons, layout, paint. */
    void relayoutSetup();
    void applySetupMove (const SetupMove& move);
    /** Auditions the core whose look the setup page shown is about. */
    void auditionCoreOfSetupPage();
    juce::Rectangle<int> getMenuAnchorOnScreen() const;
    /** The part of a child control the dock's scrolled view shows, on
        screen; empty when it is scrolled away or has no size. */
    juce::Rectangle<int> getShownScreenArea (const juce::Component& control) const;
    /** A menu dropping from the control that opens it, inside the plug-in's
        window: from the swap button, or from More when that one is not shown. */
    juce::PopupMenu::Options getSwapMenuOptions();
    // The library buttons' click actions, by page (the first matching case).
    void newEngineClicked();
    void loadClicked();
    void editClicked();
    void duplicateClicked();
    void exportClicked();
    bool isCoresFamilyOpen() const;
    bool isAssetGroupOpen() const;
    /** The paging items of the actions menu: one page back or on. */
    void stepPage (int delta);

    /** A press in the open core detail: the duplicate tab, the tuning
        controls, then the stage cards. */
    void pressCoreDetail (const juce::MouseEvent& e);
    juce::MouseCursor getCoreDetailCursor (juce::Point<int> p) const;
    /** A user recipe's detail with its live parts is on screen. */
    bool isLiveCoreDetailShown() const;
    /** The items of the core grid of the open family (user cores for "Your
        Cores"); the factory families are listed with the Cores page. */
    int getCoreGridItemCount() const;
    GridLayout getCoreGridLayout (int itemCount) const;
    /** The recipes on disk with the unsaved edits laid over them. */
    void reloadUserCores();
    void deleteUserCore (const UserCoreEntry& copy);
    /** The grid the shown page pages through, for the grid-area shrink. */
    GridPageSpec getShownGridSpec() const;
    GridLayout getAssetOverviewLayout() const;
    GridLayout getAssetGridLayout (int selectedItem) const;
    void resetSlotCoreChoices();
    /** A core picked on the Cores page for pickSlot: a draft-return entry
        that marks the slot chosen follows it (null id: a factory core). */
    void notePickInDraftReturn (const juce::Uuid& userCoreId);
    /** The selected user core's stage index clamped to its stages, -1 for none. */
    int getSelectedUserStageIndex() const;
    /** The cached entry of that id takes the copy (found again by id: a
        session call may have replaced the cache). */
    void assignCachedUserCore (const UserCoreEntry& copy);
    /** The lane an edit is heard on: the slot's while a core is picked for a
        slot, else the session's audition lane. */
    int getUserCoreAuditionLane() const;
    void paintAssetGrid (juce::Graphics& g, juce::Rectangle<int> bounds);
    /** The page's paged grid under the pointer: its page member, page count
        and slide id; null page member when the point pages nothing. */
    int* findWheelGrid (juce::Point<int> point, int& pages, juce::String& gridId);

    /** Answers the pages' requests (WorkspaceShell) by forwarding here. */
    class Shell;
    std::unique_ptr<Shell> shellForwards;

    // The pages, which paint on this panel and share its context.
    EnginesPage enginesPageView { *this };
    AssetsPage assetsPageView { *this };
    CoresPage coresPageView { *this };
    std::unique_ptr<CoreDetail> coreDetail;
    DraftSetupPage setupPage { *this };
    SlotCoreChooser slotCoreChooser { *this };

    /** refreshFromSession is running; a nested call sets refreshAgain. */
    bool refreshing = false, refreshAgain = false;
    void refreshOnce();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CreateEnginePanel)
};

} // namespace marivolute::create
