#pragma once

#include "AssetsPage.h"
#include "CoreDetail.h"
#include "CoresPage.h"
#include "DraftSetupPage.h"
#include "EnginesPage.h"
#include "LibraryFinder.h"
#include "LibraryFrame.h"
#include "LibraryPage.h"
#include "LibraryPagePainting.h"
#include "WorkspaceContext.h"
#include "WorkspaceGrid.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <functional>
#include <memory>
#include <utility>

namespace marivolute::create
{
/** The engine workspace of Create, the large painted panel the dock shows
    when no faceplate element is selected: a library browser (Engines,
    Assets and Cores pages of paged card grids) without an active draft in
    the session, the draft's guided setup with one; every entry point asks
    the session which. The dock sets the callbacks and calls
    refreshFromSession after every notice of the session. The panel is a
    shell: it owns what the pages share (WorkspaceContext), the frame and
    the pages, and dispatches paint, layout, the pointer, hit ids and Back
    to the page shown; the pages ask it for the rest through WorkspaceShell.
    Pages are painted; the child controls are mostly transparent hit areas
    whose faces the painters draw. Message thread only. */
class CreateEnginePanel : public juce::Component,
                          public juce::SettableTooltipClient,
                          public juce::Timer
{
public:
    /** makeCoreDetail builds the open core's detail view (makeCoreDetailView). */
    CreateEnginePanel (CreateSession& session, const CoreDetailFactory& makeCoreDetail);
    ~CreateEnginePanel() override;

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
    /** After an edit of a user recipe was written to the library. */
    std::function<void()> onUserCoreSaved;
    /** The walk of the open draft moved, by a step or a choice made in it:
        what follows the walk (the tour) reads it again. */
    std::function<void()> onWalkChanged;

    //==============================================================================
    /** True when the session has no active draft. */
    bool isHomeMode() const;
    /** Re-reads the session, then lays out and repaints; a call made while a
        refresh runs is folded into one more pass once it ends. */
    void refreshFromSession();
    /** Open a library page at its first level. */
    void showEnginesPage();
    void showAssetsPage();
    void showCoresPage();

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    /** The background work held back while the panel opens (a hold on the
        workers' turns, set by whoever opens it) goes on at its next paint. */
    void endTurnHoldOnNextPaint() noexcept { paintEndsTurnHold = true; }

    /** What the pages share (its message boxes among them), the frame and the pages. */
    WorkspaceContext& getContext() noexcept { return context; }
    LibraryFrame& getFrame() noexcept { return frame; }
    EnginesPage& getEnginesPage() noexcept { return enginesPageView; }
    AssetsPage& getAssetsPage() noexcept { return assetsPageView; }
    CoresPage& getCoresPage() noexcept { return coresPageView; }
    CoreDetail& getCoreDetail() noexcept { return *coreDetail; }
    DraftSetupPage& getSetupPage() noexcept { return setupPage; }
    UserCoreCache& getUserCores() noexcept { return context.userCores; }

    /** Sends onSectionChanged with the name of the shown page. */
    void notifySectionChanged();
    /** Back: the newest history entry, else one level up on the page. */
    void goBack();
    WorkspaceNavigator& getNavigator() noexcept { return context.navigator; }

    //==============================================================================
    /** Where a library page header's title and blurb stop (before the action
        bar and Back); the page's default header, or that of the card hit. */
    PageHeaderLimits getPageHeaderLimits() const;
    std::pair<juce::String, juce::String> getLibraryHeaderText (const juce::String& hitId) const;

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
    void repaintHoverCards (const juce::String& id);

    //==============================================================================
    // The tour's services by step kind: its action, what is left, what to highlight.
    void performTourAction (int kind);
    juce::String getTourRequirement (int kind) const;
    juce::Rectangle<int> getTourTargetBounds (int kind) const;

    //==============================================================================
    // The library's search by name (Ctrl+F, or "Find by Name..." in the actions menu)
    void showFinder();
    /** The search: its field at the top of every library page. */
    LibraryFinder* getFinder() noexcept { return finder.get(); }
    /** Shows a card the search found: its page, its group or family, the card selected. */
    void showFoundCard (const LibraryHit& hit);

    //==============================================================================
    // The "More actions" menu of a library page, and the buttons' states
    void showActionsMenu();
    void handleActionsMenuResult (int result);
    void updateButtonsForPage();

private:
    void paintLibraryBrowser (juce::Graphics& g);
    void layoutLibraryActions();
    void buildMetadataControls();
    void buildLibraryControls();
    void buildSetupControls();
    void finishControlSetup();
    /** A library button's click: the page shown's verb, else the library's
        engine verb on the selected engine. */
    void actionClicked (LibraryAction action);
    /** The paging items of the actions menu: one page back or on. */
    void stepPage (int delta);

    /** The library page the view shows, and all three in the page bar's order. */
    LibraryPage& getShownPage();
    const LibraryPage& getShownPage() const;
    std::array<LibraryPage*, 3> getLibraryPages() noexcept { return { &enginesPageView, &assetsPageView, &coresPageView }; }
    std::array<const LibraryPage*, 3> getLibraryPages() const noexcept { return { &enginesPageView, &assetsPageView, &coresPageView }; }

    /** The grid the shown page pages through, for the grid-area shrink. */
    GridPageSpec getShownGridSpec() const;

    /** Answers the pages (WorkspaceShell), the navigator's news
        (WorkspaceNavigator::Sink) and the frame (LibraryFrame::Host). */
    class Shell;
    WorkspaceContext context;
    std::unique_ptr<Shell> shellForwards;
    LibraryFrame frame;
    LibraryFrame::ActionButtons& actionBar = frame.getActions();

    // The pages, which paint on this panel and share its context; each is handed what another page lends it.
    AssetsPage assetsPageView { context, frame };
    EnginesPage enginesPageView { context, frame, assetsPageView.getSharedItems() };
    CoresPage coresPageView { context, frame };
    std::unique_ptr<CoreDetail> coreDetail;
    DraftSetupPage setupPage { context, assetsPageView.getImportWorker() };

    std::unique_ptr<LibraryFinder> finder;
    void buildFinder();
    /** Shows the search's field on library pages at its row, and its open
        list under it; hides both on a draft. */
    void placeFinder();

    /** The library pages' embedded pictures were sent to their worker (on
        the first paint). */
    bool pictureDecodesStarted = false;
    bool paintEndsTurnHold = false;

    /** refreshFromSession is running; a nested call sets refreshAgain. */
    bool refreshing = false, refreshAgain = false;
    void refreshOnce();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CreateEnginePanel)
};
} // namespace marivolute::create
