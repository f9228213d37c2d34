#pragma once

#include "CreateAppearancePanel.h"
#include "CreateBehaviorPanel.h"
#include "CreatePlacementPanel.h"
#include "CreateSoundChainPanel.h"
#include "CreateSoundMappingPanel.h"
#include "CreateTopologyPanel.h"
#include "CreateTutorialOverlay.h"
#include "CreateValueTextPanel.h"
#include "DockViewState.h"

#include "Create/Look/CreatePanelLookAndFeel.h"
#include "Create/Look/FadingNotice.h"
#include "Create/Workspace/CreateEnginePanel.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <functional>

class CreateSession;

namespace marivolute::create
{
/** The dock's look, held in a base made before the dock's component and gone
    after it: every child keeps that look until it is deleted, so none
    restyles on the way out (a restyle takes JUCE's process-wide string-pool
    lock, which the library's readers hold, on the host's thread). */
struct CreateDockLook
{
    CreatePanelLookAndFeel dockLook;
};

/** The Create workbench: one component holding every Create panel and
    choosing which of them the user sees. Its body is a scrolling area that
    shows exactly one view: the engine workspace (library pages without a
    draft, the draft's guided setup with one), the all-controls page, the
    inspector of the selected faceplate element, or the sound chain. The
    editor's header and menus drive it through the show operations; the
    guided tour runs over it.

    The dock is a thin controller: which children show comes from
    computeDockVisibility, where they go from the docklayout functions, and
    the tour's step table and card from their own parts.

    The editor calls refreshFromSession after every change notice of the
    session; the session's notices are synchronous, so a refresh can run
    nested inside a show operation, and each run reads the session afresh.
    Message thread only. */
class CreateDockPanel : private CreateDockLook, public juce::Component
{
public:
    explicit CreateDockPanel (CreateSession& session);
    ~CreateDockPanel() override;

    //==============================================================================
    // Host callbacks, set by the editor; each is skipped while unset.
    std::function<void()> onDetachRequested;
    std::function<void()> onSaveRequested;
    std::function<void()> onDiscardRequested;
    std::function<void (const juce::String&)> onSectionChanged;
    std::function<void (const marivolute::EngineAssetRef&)> onAssetPreviewRequested;
    std::function<void()> onModeChanged;
    std::function<void (bool)> onGridVisibilityChanged;

    //==============================================================================
    void refreshFromSession();

    /** The library sections. A draft in progress is parked in the session
        (suspended), never closed, so no section switch loses edits. */
    void showEnginesLibrary();
    void showAssetsLibrary();
    void showCoresLibrary();

    void showDraftOverview();
    void showVisualEditor();
    /** The sound page; called again while it shows, the draft overview. */
    void showSoundEngine();

    void startGuidedTour();
    void hideGuidedTour();

    void setUsesHostChrome (bool uses);
    void setOverlayMode (bool overlay);
    void setLiveFaceplateBounds (juce::Rectangle<int> bounds);
    void setLiveAnalysisEnabled (bool on);
    void setGridVisible (bool on);
    /** The dock shows no options button of its own: always empty. */
    juce::Rectangle<int> getOptionsButtonScreenBounds() const { return {}; }

    void paint (juce::Graphics&) override;
    void resized() override;
    /** Ctrl+Z undoes the open draft's latest edit, Ctrl+Shift+Z (or Ctrl+Y)
        redoes it (Cmd on a Mac), Ctrl+F opens the library's search; false
        for any other key. */
    bool keyPressed (const juce::KeyPress& key) override;

    //==============================================================================
    // Read access for the editor's layout and for tests.
    bool getUsesHostChrome() const noexcept { return usesHostChrome; }
    bool isOverlayMode() const noexcept { return overlayMode; }
    bool isGridVisible() const noexcept { return gridVisible; }
    bool isShowingAllControls() const noexcept { return showAllControls; }
    int getWorkspacePage() const noexcept { return workspacePage; }
    int getInspectorTab() const noexcept { return inspectorTab; }
    const juce::String& getLibrarySection() const noexcept { return librarySection; }
    DockView getView() const noexcept { return visibility.view; }

    CreateEnginePanel& getEnginePanel() noexcept { return enginePanel; }
    CreateSoundChainPanel& getSoundChainPanel() noexcept { return soundChainPanel; }
    CreatePlacementPanel& getPlacementPanel() noexcept { return placementPanel; }
    CreateAppearancePanel& getAppearancePanel() noexcept { return appearancePanel; }
    CreateValueTextPanel& getValueTextPanel() noexcept { return valueTextPanel; }
    CreateBehaviorPanel& getBehaviorPanel() noexcept { return behaviorPanel; }
    CreateSoundMappingPanel& getSoundMappingPanel() noexcept { return soundMappingPanel; }
    CreateTopologyPanel& getTopologyPanel() noexcept { return topologyPanel; }
    CreateTutorialOverlay& getTutorialOverlay() noexcept { return tutorialOverlay; }
    juce::Label& getTargetLabel() noexcept { return targetLabel; }
    juce::Label& getTargetDetailLabel() noexcept { return targetDetailLabel; }
    juce::TextButton& getAllControlsButton() noexcept { return allControlsButton; }
    juce::TextButton& getInspectorTabButton (int tab) noexcept { return inspectorTabButtons[(size_t) tab]; }
    juce::TextButton& getOpenEngineBuilderButton() noexcept { return openEngineBuilderButton; }
    juce::Viewport& getBodyViewport() noexcept { return bodyViewport; }
    /** Whether a click on the live faceplate picks a control (docked) or
        not (in the Engine Builder's own window): the inspector says so. */
    void setFaceplatePicking (bool offered);

    /** The word after a save, over the top of what the dock shows. */
    FadingNotice& getSavedNotice() noexcept { return savedNotice; }
    /** Confirms a save at the top of what the dock shows, whatever its body
        is scrolled to; it fades by itself. */
    void showSavedNotice (const juce::String& text);
    juce::Component& getBodyContent() noexcept { return bodyContent; }

private:
    void updatePanelVisibility();
    void layoutBody();
    void paintHomeCard (juce::Graphics& g);
    void placeSavedNotice();
    void updateTargetLabels (const CreateSelectedTarget& selection);
    /** The name of the draft open (active, else parked while the library
        is browsed); empty when none is. */
    juce::String getOpenDraftName() const;
    /** The compact card's button: open the builder, or continue the draft. */
    void updateEngineBuilderButton();

    /** Parks or closes drafts before a library section shows. */
    void handleDraftsForLibrary();
    void showLibrary (const juce::String& section, void (CreateEnginePanel::*showPage)());

    void handleTourStepChanged (const CreateTutorialStep& step);
    void handleTourStepAction (const CreateTutorialStep& step);
    juce::String tourRequirement (const CreateTutorialStep& step);
    void syncGuidedTour();
    juce::Rectangle<int> tourHighlight (int kind);

    InspectorAvailability readAvailability() const;
    bool hasDraft() const;
    bool hasSuspendedDraft() const;

    //==============================================================================
    CreateSession* session;

    juce::Label targetLabel, targetDetailLabel;
    juce::TextButton allControlsButton { "All Controls" };
    std::array<juce::TextButton, numInspectorTabs> inspectorTabButtons;
    juce::TextButton openEngineBuilderButton { "Open Engine Builder" };
    juce::Viewport bodyViewport;
    juce::Component bodyContent;
    CreateEnginePanel enginePanel;
    CreateAppearancePanel appearancePanel;
    CreatePlacementPanel placementPanel;
    CreateValueTextPanel valueTextPanel;
    CreateBehaviorPanel behaviorPanel;
    CreateSoundMappingPanel soundMappingPanel;
    CreateSoundChainPanel soundChainPanel;
    CreateTopologyPanel topologyPanel;
    CreateTutorialOverlay tutorialOverlay;
    FadingNotice savedNotice;

    bool usesHostChrome = false;
    bool faceplatePicking = true;
    bool overlayMode = false;
    bool showAllControls = false;
    bool gridVisible = false;
    juce::String librarySection { "engines" };
    juce::Uuid lastDraftId = juce::Uuid::null();
    int workspacePage = 0;
    int inspectorTab = 0;
    juce::String selectionKey;
    DockVisibility visibility;

    /** Set while the tour is being brought in line with the session: the
        step handlers it triggers refresh the dock, and those refreshes must
        not start another pass. */
    bool syncingTour = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CreateDockPanel)
};
} // namespace marivolute::create
