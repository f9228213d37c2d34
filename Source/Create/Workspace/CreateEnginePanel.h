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
    juce::Rectangle<int> getGridCardArea() const;
    juce::Rectangle<int> getPageArrowBounds (bool previous) const;
    int getAssetPageCount() const { return assetsPageView.getAssetPageCount(); }
    void openAssetCategory (int group) { assetsPageView.openAssetCategory (group); }
    void setAssetOwnerFilter (int filter) { assetsPageView.setAssetOwnerFilter (filter); }

    //==============================================================================
    // Cores page: core families and user core recipes
    std::vector<uint8_t> getFamilyCoreIds() const { return coresPageView.getFamilyCoreIds(); }
    UserCoreEntry* getSelectedUserCore() { return coresPageView.getSelectedUserCore(); }
    const UserCoreEntry* getSelectedUserCore() const { return coresPageView.getSelectedUserCore(); }
    void selectCoreFamily (int family) { coresPageView.selectCoreFamily (family); }

    // The core detail (CoreDetail)
    bool isCoreDetailOpen() const { return coreDetail->isCoreDetailOpen(); }
    juce::Rectangle<int> getScrolledCoreDetailBounds() const { return coreDetail->getScrolledCoreDetailBounds(); }
    juce::Rectangle<int> getStageVisualBounds (juce::Rectangle<int> b, const UserCoreEntry& c, int s) const { return coreDetail->getStageVisualBounds (b, c, s); }
    bool isTuningDragActive() const noexcept { return coreDetail->isTuningDragActive(); }
    const juce::String& getTuningDragKey() const noexcept { return coreDetail->getTuningDragKey(); }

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

    void requestDeleteSelected();

    void updateButtonsForPage();
    void setSetupStep (int step) { setupPage.setSetupStep (step); }
    void advanceSetup() { setupPage.advanceSetup(); }
    void openReviewItem (const juce::String& key) { setupPage.openReviewItem (key); }
    void chooseCoreCount (bool twoCores) { setupPage.chooseCoreCount (twoCores); }

    void applySlotCoreChoice (int slot, int itemId) { slotCoreChooser.applySlotCoreChoice (slot, itemId); }

    bool isExportRunning() const noexcept { return exportRunning; }

private:

    void buildMetadataControls();
    void buildLibraryControls();
    void buildSetupControls();
    void finishControlSetup();
    juce::Rectangle<int> getMenuAnchorOnScreen() const;
    /** The part of a child control the dock's scrolled view shows, on
        screen; empty when it is scrolled away or has no size. */
    juce::Rectangle<int> getShownScreenArea (const juce::Component& control) const;
    // The library buttons' click actions, by page (the first matching case).
    void newEngineClicked();
    void loadClicked();
    void editClicked();
    void duplicateClicked();
    void exportClicked();
    /** The paging items of the actions menu: one page back or on. */
    void stepPage (int delta);

    /** The grid the shown page pages through, for the grid-area shrink. */
    GridPageSpec getShownGridSpec() const;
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
