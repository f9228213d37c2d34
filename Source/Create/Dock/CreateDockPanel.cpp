/*
 * Turns the session's draft and selection into what the dock shows: the library, the inspector
 * tabs, the sound page or, when the dock is too small, one card with a button. Actions change the
 * session, page or tab and then call refreshFromSession, which hands the selection to the panels,
 * recomputes visibility, lays out the body and brings the guided tour in line. The page, tab and
 * showAllControls fields feed that computation, so they must be set before the refresh. Requests
 * to the surrounding editor leave through callbacks that may be unset.
 */
#include "CreateDockPanel.h"

#include "DockLayout.h"

#include "Create/Look/CreateStyle.h"
#include "Create/Model/CreateSession.h"
#include "Create/Stages/CoreDetailView.h"
#include "Engines/EngineAssetRef.h"
#include "UI/UiFonts.h"

namespace marivolute::create
{
namespace
{
using Kind = CreateTutorialStep::Kind;

// Captions and tooltips are read by the same number that inspectorTab holds, so both lists must
// keep the order of InspectorTab.
const char* const tabCaptions[numInspectorTabs] { "Asset", "Layout", "Text", "Sound", "Behavior" };
const char* const tabTooltips[numInspectorTabs] { "Show selected visual asset", "Show selected layout placement",
                                                   "Show selected value text", "Show selected sound mapping",
                                                   "Show selected behavior controls" };
constexpr int tabRadioGroup = 1502;

// Calls the callback only if one is set, so a dock whose owner has not hooked up a request simply
// does nothing.
template <typename Callback, typename... Args>
void fire (const Callback& callback, Args&&... args)
{
    if (callback != nullptr)
        callback (std::forward<Args> (args)...);
}

// A negative index means the id is unknown; the caller's fallback keeps the tour on a real step
// instead.
int stepIndexOr (const char* id, int fallback)
{
    const int i = CreateTutorialStep::findIndex (id);
    return i >= 0 ? i : fallback;
}
/** Where the compact card that stands in for the dock lies in a dock of
    that size, and the row of its title; empty when it has no room. */
struct HomeCardArea
{
    juce::Rectangle<int> card, title;
};

// The card is centred inside an 18 pixel margin and is at most 260 by 148. A 300 by 200 dock
// leaves 264 by 164, so the card is 260 by 148 at (20, 26) and its title 228 by 22 at (36, 39).
HomeCardArea homeCardArea (int width, int height)
{
    const int iw = juce::jmax (width - 36, 0), ih = juce::jmax (height - 36, 0);
    if (iw == 0 || ih == 0)
        return {};
    const int cw = juce::jmin (iw, 260), ch = juce::jmin (ih, 148);
    const juce::Rectangle<int> card ((iw - cw) / 2 + 18, (ih - ch) / 2 + 18, cw, ch);
    // The title gets what is left between 13 pixels of padding above and below, up to 22, and
    // shrinks to nothing on a very low card: a card 30 high leaves it 4.
    const int th = juce::jmin (juce::jmax (ch - 26, 0), 22);
    return { card, { card.getX() + 16, card.getY() + 13, juce::jmax (cw - 32, 0), th } };
}
} // namespace

//==============================================================================
CreateDockPanel::CreateDockPanel (CreateSession& s)
    : session (&s),
      enginePanel (s, makeCoreDetailView),
      appearancePanel (s),
      placementPanel (&s),
      valueTextPanel (s),
      behaviorPanel (s),
      soundMappingPanel (&s),
      soundChainPanel (s),
      topologyPanel (&s)
{
    setLookAndFeel (&dockLook);

    targetLabel.setFont (marivolute::ui::makeUiCondensedBoldFont (16.0f));
    targetLabel.setColour (juce::Label::textColourId, CreateStyle::textPrimary());
    targetDetailLabel.setFont (marivolute::ui::makeUiFont (12.0f, false));
    targetDetailLabel.setColour (juce::Label::textColourId, CreateStyle::textSecondary());
    targetDetailLabel.setJustificationType (juce::Justification::centredLeft);

    allControlsButton.setTooltip ("Return to all visual controls");
    allControlsButton.onClick = [this] { showVisualEditor(); };

    for (int i = 0; i < numInspectorTabs; ++i)
    {
        auto& button = inspectorTabButtons[(size_t) i];
        button.setButtonText (tabCaptions[i]);
        button.setClickingTogglesState (true);
        button.setRadioGroupId (tabRadioGroup);
        button.setTooltip (tabTooltips[i]);
        // The click only records the wanted tab. The refresh then decides through
        // updatePanelVisibility which tab is really shown and may put another number back.
        button.onClick = [this, i]
        {
            inspectorTab = i;
            refreshFromSession();
        };
    }

    openEngineBuilderButton.setExplicitFocusOrder (15);
    openEngineBuilderButton.onClick = [this] { fire (onDetachRequested); };
    // Starts hidden; resized shows it only in the compact layout, where it takes the place of the
    // body.
    addChildComponent (openEngineBuilderButton);

    // The false leaves ownership with this class: bodyContent is a member, and the viewport must
    // not delete it.
    bodyViewport.setViewedComponent (&bodyContent, false);
    bodyViewport.setScrollBarThickness (docklayout::scrollBarThickness);
    bodyViewport.setScrollBarsShown (true, false);
    bodyViewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    addAndMakeVisible (bodyViewport);

    // The workspace's requests, as the editor understands them.
    enginePanel.onSaveRequested = [this] { fire (onSaveRequested); };
    // A recipe saves each edit itself, with no Save to press: say so.
    enginePanel.onUserCoreSaved = [this] { showSavedNotice ("Saved to Your Cores"); };
    // Moving about inside the engine panel shifts the controls a tour step points at, so the
    // highlight and requirement are read again.
    enginePanel.onWalkChanged = [this] { syncGuidedTour(); };
    enginePanel.onShowVisualEditor = [this] { showVisualEditor(); };
    enginePanel.onSectionChanged = [this] (const juce::String& section)
    {
        librarySection = section;
        fire (onSectionChanged, section);
    };
    enginePanel.onPreviewAsset = [this] (const marivolute::EngineAssetRef& asset)
    { fire (onAssetPreviewRequested, asset); };
    // The editor ends a running asset preview when the mode changes.
    enginePanel.onEndAssetPreview = [this] { fire (onModeChanged); };

    // What goes into bodyContent scrolls with the body. The tour overlay and the saved notice are
    // added to the dock itself further down, so they stay in place above it.
    for (auto* child : std::initializer_list<juce::Component*> { &targetLabel, &targetDetailLabel, &allControlsButton })
        bodyContent.addAndMakeVisible (child);
    for (auto& button : inspectorTabButtons)
        bodyContent.addAndMakeVisible (button);
    // The grid switches of the placement panel and the map turn the one
    // dock-wide grid on and off.
    placementPanel.onGridChanged = [this] (bool on) { setGridVisible (on); };
    // Both switches lead to setGridVisible, which writes the state to both panels, so the two
    // cannot show different answers.
    topologyPanel.onGridChanged = [this] (bool on) { setGridVisible (on); };

    for (auto* panel : std::initializer_list<juce::Component*> { &enginePanel, &appearancePanel, &placementPanel,
                                                                 &valueTextPanel, &behaviorPanel, &soundMappingPanel,
                                                                 &soundChainPanel, &topologyPanel })
        bodyContent.addAndMakeVisible (panel);

    addChildComponent (tutorialOverlay);
    tutorialOverlay.onStepChanged = [this] (const CreateTutorialStep& step) { handleTourStepChanged (step); };
    tutorialOverlay.onStepAction = [this] (const CreateTutorialStep& step) { handleTourStepAction (step); };
    tutorialOverlay.requirementForStep = [this] (const CreateTutorialStep& step) { return tourRequirement (step); };
    // Finishing and dismissing end alike: computeFrame takes the tour's active state into account,
    // so the layout has to be computed again once it is gone.
    tutorialOverlay.onFinished = tutorialOverlay.onDismissed = [this]
    {
        resized();
        repaint();
    };

    addChildComponent (savedNotice);

    // Comes last because it reaches into every panel and the tour, whose callbacks must be in
    // place by then.
    refreshFromSession();
}

CreateDockPanel::~CreateDockPanel()
{
    // The body's content is declared after its viewport and goes first,
    // each part while still inside its parent: taking it out of the
    // viewport here instead would tell every part below of a new hierarchy,
    // and JUCE's boxes and lists restyle on that.
}

//==============================================================================
bool CreateDockPanel::hasDraft() const
{
    return session->getActiveDraft() != nullptr;
}

bool CreateDockPanel::hasSuspendedDraft() const
{
    return session->getSuspendedDraft() != nullptr;
}

// Read afresh from the session at each call, since the answer depends on the current selection. It
// tells the tab choice and the visibility computation which inspectors have something to show.
InspectorAvailability CreateDockPanel::readAvailability() const
{
    InspectorAvailability a;
    a.asset = marivolute::factoryAssetCountForRole (session->getSelectedAssetRole()) > 0;
    a.layout = session->isControlSelected();
    a.text = session->selectionHasValueReadout();
    a.parameter = session->getSelection().parameter.isNotEmpty();
    return a;
}

// The one path by which session changes reach the screen. The order matters: a changed draft
// resets the page first, a new selection then picks its tab, and only after that are visibility,
// layout, scroll position and tour worked out from the result.
void CreateDockPanel::refreshFromSession()
{
    const auto* draft = session->getActiveDraft();
    // A null id stands for having no draft, so closing a draft counts as a change just as
    // switching to another one does.
    const auto id = draft != nullptr ? draft->draftId : juce::Uuid::null();
    if (id != lastDraftId)
    {
        // Stored before onModeChanged fires, so a handler that refreshes the dock again finds the
        // id unchanged and does not enter this block a second time.
        lastDraftId = id;
        workspacePage = 0;
        inspectorTab = (int) InspectorTab::asset;
        showAllControls = false;
        // Forgets the previous draft's selection, so a control selected in the new draft is
        // treated as newly picked even if its key is the same.
        selectionKey.clear();
        fire (onModeChanged);
    }

    enginePanel.refreshFromSession();
    updateEngineBuilderButton();

    // Copies: the calls below may change the session's selection.
    const auto selection = session->getSelection();
    // The key tells a new pick from a refresh after an edit. Without it, each edit would choose
    // the tab anew and scroll the body back to the top.
    const auto key = makeSelectionKey (selection);
    const bool keyChanged = key != selectionKey;
    selectionKey = key;

    if (keyChanged && isRealSelection (selection))
    {
        // The current tab is passed in along with the availability, so the choice can take into
        // account where the user already is.
        inspectorTab = chooseTabForNewSelection (readAvailability(), inspectorTab);
        // A control picked while the sound page shows opens its inspector;
        // the sound page is one click away again.
        if (workspacePage == 1)
        {
            workspacePage = 0;
            fire (onModeChanged);
        }
    }

    updateTargetLabels (selection);

    appearancePanel.setTarget (selection);
    placementPanel.setSelectedTarget (selection);
    valueTextPanel.setTarget (selection);
    behaviorPanel.setTarget (selection);
    soundMappingPanel.setSelectedTarget (selection);
    soundChainPanel.refreshFromSession();
    topologyPanel.refreshFromSession();

    // Needed although resized does the same in the full layout: the compact layout returns early,
    // and the panels' visibility and the tab number would stay out of date there.
    updatePanelVisibility();
    resized();

    // A new selection starts at the top, and so does the library when no draft is active. On any
    // other refresh the scroll position stays where the user left it.
    if (keyChanged || (enginePanel.isVisible() && ! hasDraft()))
        bodyViewport.setViewPosition (0, 0);

    // resized has already synced the tour in the full layout, but the scroll reset above may have
    // moved the step's target out of view again.
    syncGuidedTour();
    repaint();
}

// Gathers all that decides what is shown into one input and applies the result. The result is also
// kept in the visibility field, which layoutBody reads, so this must run before the body is laid
// out.
void CreateDockPanel::updatePanelVisibility()
{
    DockViewInput input;
    input.selection = isRealSelection (session->getSelection());
    input.draft = hasDraft();
    input.showAllControls = showAllControls;
    input.workspacePage = workspacePage;
    input.inspectorTab = inspectorTab;
    input.dockWidth = getWidth();
    input.available = readAvailability();

    visibility = computeDockVisibility (input);
    // The computation has the last word on the tab, and taking its answer back keeps the field,
    // the lit button and the visible panel in agreement.
    inspectorTab = visibility.inspectorTab;

    targetLabel.setVisible (visibility.targetLabel);
    allControlsButton.setVisible (visibility.allControlsButton);
    targetDetailLabel.setVisible (visibility.targetDetailLabel);
    for (int i = 0; i < numInspectorTabs; ++i)
    {
        auto& button = inspectorTabButtons[(size_t) i];
        button.setVisible (visibility.tabButtons[(size_t) i]);
        // Without notification, because this runs inside a refresh: a click callback from here
        // would start another one.
        button.setToggleState (inspectorTab == i, juce::dontSendNotification);
    }
    enginePanel.setVisible (visibility.enginePanel);
    appearancePanel.setVisible (visibility.inspectorPanels[(size_t) InspectorTab::asset]);
    placementPanel.setVisible (visibility.inspectorPanels[(size_t) InspectorTab::layout]);
    valueTextPanel.setVisible (visibility.inspectorPanels[(size_t) InspectorTab::text]);
    behaviorPanel.setVisible (visibility.inspectorPanels[(size_t) InspectorTab::behavior]);
    soundMappingPanel.setVisible (visibility.inspectorPanels[(size_t) InspectorTab::sound]);
    soundChainPanel.setVisible (visibility.soundChainPanel);
    topologyPanel.setVisible (visibility.topologyPanel);
}

//==============================================================================
void CreateDockPanel::handleDraftsForLibrary()
{
    // Suspending keeps an active draft's edits (unsaved) for the user to
    // come back to; with only a suspended draft it just clears the selection.
    if (hasDraft() || hasSuspendedDraft())
        session->suspendActiveDraft();
    else
        session->closeAllDrafts();
}

// Drafts are put aside before the page is opened, so the final refresh already sees no active
// draft. The page comes as a pointer to a member function, which lets the three libraries share
// this order of steps.
void CreateDockPanel::showLibrary (const juce::String& section, void (CreateEnginePanel::*showPage)())
{
    handleDraftsForLibrary();
    librarySection = section;
    (enginePanel.*showPage)();
    refreshFromSession();
}

void CreateDockPanel::showEnginesLibrary()
{
    // Unlike the other two libraries this one leaves the tour running, because the tour comes here
    // itself, both at its start and for its steps without a draft.
    showLibrary ("engines", &CreateEnginePanel::showEnginesPage);
}

void CreateDockPanel::showAssetsLibrary()
{
    hideGuidedTour();
    showLibrary ("assets", &CreateEnginePanel::showAssetsPage);
}

void CreateDockPanel::showCoresLibrary()
{
    hideGuidedTour();
    showLibrary ("cores", &CreateEnginePanel::showCoresPage);
}

void CreateDockPanel::showDraftOverview()
{
    // Announced before the page changes so that a running asset preview ends first. The tour uses
    // this method to reach a draft's pages, so it must not hide the tour.
    fire (onModeChanged);
    workspacePage = 0;
    showAllControls = false;
    session->clearSelection();
    refreshFromSession();
}

void CreateDockPanel::showVisualEditor()
{
    // Does nothing without an active draft, since the list of all controls belongs to one. An
    // ignored call leaves the tour and any preview alone too.
    if (! hasDraft())
        return;
    hideGuidedTour();
    fire (onModeChanged);
    workspacePage = 0;
    showAllControls = true;
    session->clearSelection();
    refreshFromSession();
}

// Works as a toggle: on the sound page it leads back to page 0, from anywhere else to page 1. Only
// the way in hides the tour.
void CreateDockPanel::showSoundEngine()
{
    if (! hasDraft())
        return;
    if (workspacePage == 1)
    {
        fire (onModeChanged);
        workspacePage = 0;
    }
    else
    {
        hideGuidedTour();
        fire (onModeChanged);
        workspacePage = 1;
    }
    showAllControls = false;
    // Cleared before the refresh, because a real selection with a new key would send the sound
    // page straight back to page 0.
    session->clearSelection();
    refreshFromSession();
}

//==============================================================================
void CreateDockPanel::setUsesHostChrome (bool uses)
{
    if (uses == usesHostChrome)
        return;
    usesHostChrome = uses;
    resized();
    repaint();
}

void CreateDockPanel::setOverlayMode (bool overlay)
{
    if (overlay == overlayMode)
        return;
    overlayMode = overlay;
    resized();
    repaint();
}

void CreateDockPanel::setLiveFaceplateBounds (juce::Rectangle<int> bounds)
{
    topologyPanel.setLiveFaceplateBounds (bounds);
}

void CreateDockPanel::setLiveAnalysisEnabled (bool on)
{
    soundChainPanel.setLiveAnalysisEnabled (on);
    layoutBody();
}

// Both panels are told every time, but the editor hears only of a real change. As the field is set
// first, an editor that answers by setting the same value does not cause a loop.
void CreateDockPanel::setGridVisible (bool on)
{
    const bool old = gridVisible;
    gridVisible = on;
    topologyPanel.setGridVisible (on);
    placementPanel.setGridVisible (on);
    if (on != old)
        fire (onGridVisibilityChanged, on);
}

//==============================================================================
void CreateDockPanel::startGuidedTour()
{
    // With a draft the tour skips the steps for making one and starts at "panels_mode"; without
    // one it starts in the engines library. The page is opened before the overlay shows, so that
    // the first step has something to point at.
    int i = CreateTutorialStep::findIndex ("home_new_engine");
    if (hasDraft())
    {
        showDraftOverview();
        i = CreateTutorialStep::findIndex ("panels_mode");
    }
    else
    {
        showEnginesLibrary();
    }
    // If the id is not found, the tour starts at its first step.
    tutorialOverlay.showAtStep (juce::jmax (i, 0));
    resized();
    syncGuidedTour();
}

void CreateDockPanel::hideGuidedTour()
{
    tutorialOverlay.hideTour();
    resized();
    repaint();
}

// Brings the dock to the page a step is about, then syncs the tour so that the highlight is
// measured on that page. Each branch ends in the sync, apart from a sound step for which there is
// no draft to show.
void CreateDockPanel::handleTourStepChanged (const CreateTutorialStep& step)
{
    const int k = step.actionKind;
    if (k == Kind::soundChain)
    {
        // The sound page needs an active draft, so a parked one is taken up again rather than
        // leaving the step with nothing to show.
        if (! hasDraft() && hasSuspendedDraft())
            session->resumeSuspendedDraft();
        if (! hasDraft())
            return;
        fire (onModeChanged);
        workspacePage = 1;
        showAllControls = false;
        session->clearSelection();
        refreshFromSession();
        // Comes after the refresh, which has put the sound page on screen and given the panel its
        // bounds.
        soundChainPanel.showChainView();
        syncGuidedTour();
        return;
    }

    // The engine panel carries out the core picking steps within itself, so the dock changes
    // neither its page nor the selection.
    if (k == Kind::coreLibraryPick || k == Kind::coreStages)
    {
        enginePanel.performTourAction (k);
        syncGuidedTour();
        return;
    }

    // After the action the highlight is read again: the step's page is laid
    // out only now, with the rows it adds above its controls (the name row
    // of Visuals and Details).
    if (k == Kind::newEngine || k == Kind::savedEngine)
    {
        // With a draft active the library is not opened, as that would suspend the draft; control
        // then falls through to the plain action at the end.
        if (! hasDraft())
        {
            showEnginesLibrary();
            enginePanel.performTourAction (k);
            syncGuidedTour();
            return;
        }
    }
    else if (hasDraft())
    {
        showDraftOverview();
        enginePanel.performTourAction (k);
        syncGuidedTour();
        return;
    }

    // Reached by steps about a draft when none is active, and by the new and saved engine steps
    // when one is. A hidden engine panel is left alone.
    if (enginePanel.isVisible())
        enginePanel.performTourAction (k);
    syncGuidedTour();
}

void CreateDockPanel::handleTourStepAction (const CreateTutorialStep& step)
{
    switch (step.actionKind)
    {
        case Kind::newEngine:
        {
            const int i = CreateTutorialStep::findIndex ("panels_mode");
            if (! hasDraft())
            {
                // The draft is made before the tour moves on, because syncGuidedTour sends steps
                // about a draft back to the start while none exists.
                session->newEngineDraft();
                tutorialOverlay.goToStep (i >= 0 ? i : tutorialOverlay.getCurrentIndex());
                refreshFromSession();
            }
            else
            {
                // The draft already exists, so the tour moves on without making a second one.
                tutorialOverlay.goToStep (i >= 0 ? i : tutorialOverlay.getCurrentIndex());
            }
            return;
        }

        case Kind::coreChoice:
            if (hasDraft())
            {
                // Opens the core library first and then moves the tour to the step that describes
                // it; if that step is not found, the tour stays where it is.
                enginePanel.performTourAction (Kind::coreLibraryPick);
                if (const int i = CreateTutorialStep::findIndex ("core_library_pick"); i >= 0)
                    tutorialOverlay.goToStep (i);
                refreshFromSession();
            }
            else
            {
                if (enginePanel.isVisible())
                    enginePanel.performTourAction (Kind::coreChoice);
                syncGuidedTour();
            }
            return;

        case Kind::reviewSave:
            // A save is asked for only if the review allows it and something has changed.
            // Otherwise the button just refreshes the dock.
            if (session->reviewDraft().canSave && session->hasUnsavedChanges())
                fire (onSaveRequested);
            refreshFromSession();
            return;

        default:
            return;
    }
}

juce::String CreateDockPanel::tourRequirement (const CreateTutorialStep& step)
{
    // A parked draft counts as well, matching syncGuidedTour, which moves past this step for
    // either kind. Checked before the engine panel is asked, so it also holds while that panel is
    // hidden.
    if (step.actionKind == Kind::newEngine && ! hasDraft() && ! hasSuspendedDraft())
        return "Click New Engine first.";
    if (enginePanel.isVisible())
        return enginePanel.getTourRequirement (step.actionKind);
    return {};
}

// Finds the area a step points at and, as a side effect, scrolls the body so that the area can be
// seen. It can therefore move the view on any refresh while the tour runs.
juce::Rectangle<int> CreateDockPanel::tourHighlight (int kind)
{
    juce::Rectangle<int> area;
    if (kind == Kind::soundChain && soundChainPanel.isVisible())
        area = tutorialOverlay.getLocalArea (&soundChainPanel, soundChainPanel.getTourTargetBounds());
    else if (enginePanel.isVisible())
    {
        // The card takes the body's lower part: what the step is about is
        // scrolled up into the part left above it, its top first.
        const auto target = enginePanel.getTourTargetBounds (kind);
        if (! target.isEmpty() && enginePanel.getParentComponent() == &bodyContent)
        {
            const auto inContent = bodyContent.getLocalArea (&enginePanel, target);
            const auto view = bodyViewport.getViewArea();
            // A target already wholly in view is left where it is, so repeated syncs do not move
            // the body under the user.
            if (inContent.getY() < view.getY() || inContent.getBottom() > view.getBottom())
            {
                const int room = juce::jmax (bodyContent.getHeight() - view.getHeight(), 0);
                // A target that fits with 8 pixels to spare on each side is put at the bottom of
                // the view, a taller one with its top 8 pixels below the view's. With a view 400
                // high, a target at 500 that is 100 high gives 600 + 8 - 400 = 208, so it shows
                // from 292 to 392.
                const int top = inContent.getHeight() + 16 <= view.getHeight()
                                    ? inContent.getBottom() + 8 - view.getHeight()
                                    : inContent.getY() - 8;
                // Kept between 0 and the furthest the content can scroll, so a target near either
                // end does not ask for a position outside it.
                bodyViewport.setViewPosition (view.getX(), juce::jlimit (0, room, juce::jmin (top, inContent.getY() - 8)));
            }
        }
        // Converted only after the scrolling, since that moves the engine panel relative to the
        // overlay.
        area = tutorialOverlay.getLocalArea (&enginePanel, target);
    }

    // With nothing to point at, the highlight falls back to a strip at the top of the body, 24
    // pixels in and at most 58 high: 252 by 58 in a body of 300 by 500.
    if (area.isEmpty())
    {
        const auto v = bodyViewport.getBounds();
        area = { v.getX() + 24, v.getY() + 24, juce::jmax (v.getWidth() - 48, 0),
                 juce::jmin (juce::jmax (v.getHeight() - 48, 0), 58) };
    }
    return area;
}

void CreateDockPanel::syncGuidedTour()
{
    // A step handler refreshes the dock, and every refresh ends here: only
    // the outermost pass moves the tour.
    if (syncingTour || ! tutorialOverlay.isActive())
        return;
    // Restores the flag on every way out, including the early returns below.
    const juce::ScopedValueSetter<bool> guard (syncingTour, true);

    const auto* step = tutorialOverlay.getCurrentStep();
    if (step == nullptr)
        return;
    // After goToStep the old pointer no longer describes the current step. This fetches the new
    // one into the same variable and reports false when the tour has none left.
    const auto reread = [this, &step] { return (step = tutorialOverlay.getCurrentStep()) != nullptr; };

    if (step->actionKind == Kind::newEngine && (hasDraft() || hasSuspendedDraft()))
    {
        tutorialOverlay.goToStep (CreateTutorialStep::nextIndex (tutorialOverlay.getCurrentIndex()));
        if (! reread())
            return;
    }

    // Choosing a core needs an active draft; with only a parked one the tour goes to the library's
    // own step instead.
    if (step->actionKind == Kind::coreChoice && ! hasDraft() && hasSuspendedDraft())
    {
        tutorialOverlay.goToStep (stepIndexOr ("core_library_pick", tutorialOverlay.getCurrentIndex()));
        if (! reread())
            return;
    }

    // Steps about a draft go back to the start once no draft is left, active
    // or parked. A parked draft counts: the start moved on because of it, and
    // sending the tour back there would move it on again, without end.
    const int k = step->actionKind;
    // Setup steps are all those not named here, so a newly added kind counts as one and is sent
    // back to the start when there is no draft.
    const bool setupStep = k != Kind::newEngine && k != Kind::coreLibraryPick && k != Kind::coreStages
                           && k != Kind::soundChain && k != Kind::savedEngine;
    const bool pickerStep = k == Kind::coreLibraryPick || k == Kind::coreStages;
    if ((setupStep || pickerStep) && ! hasDraft() && ! hasSuspendedDraft())
    {
        tutorialOverlay.goToStep (stepIndexOr ("home_new_engine", 0));
        if (! reread())
            return;
    }

    // Reads the kind from the step again instead of using k, because the jump just above may have
    // changed the step.
    tutorialOverlay.setTargetBounds (tourHighlight (step->actionKind));
    tutorialOverlay.setRequirement (tourRequirement (*step));
    // Raised without taking the keyboard focus, so typing in a panel is not interrupted by a
    // refresh.
    tutorialOverlay.toFront (false);
}

//==============================================================================
void CreateDockPanel::resized()
{
    // The tour's active state is part of the frame, so anything that starts or ends the tour has
    // to come through here.
    const auto frame = docklayout::computeFrame (getWidth(), getHeight(), tutorialOverlay.isActive());
    if (frame.compact)
    {
        bodyViewport.setVisible (false);
        openEngineBuilderButton.setVisible (true);
        openEngineBuilderButton.setBounds (frame.engineBuilderButton);
        // The tour stays active but gets no room; its bounds come back once the dock is large
        // enough again.
        tutorialOverlay.setBounds ({});
        placeSavedNotice();
        return;
    }

    bodyViewport.setVisible (true);
    openEngineBuilderButton.setVisible (false);
    tutorialOverlay.setBounds (frame.overlay);
    tutorialOverlay.setPreferredCardBounds (frame.card);
    bodyViewport.setBounds (frame.viewport);

    // The dock's width is part of the visibility input, so this must be redone on each resize and
    // before layoutBody uses the result.
    updatePanelVisibility();
    layoutBody();
    tutorialOverlay.toFront (false);
    syncGuidedTour();
    // Last, because it raises the notice and the overlay has just been brought to the front.
    placeSavedNotice();
}

void CreateDockPanel::setFaceplatePicking (bool offered)
{
    if (offered == faceplatePicking)
        return;
    faceplatePicking = offered;
    updateTargetLabels (session->getSelection());
}

void CreateDockPanel::updateTargetLabels (const CreateSelectedTarget& selection)
{
    targetLabel.setText (selection.label, juce::dontSendNotification);
    // Kind and parameter are joined by a slash. Without a parameter the detail is empty, and the
    // hint below then stands alone with no dash in front.
    auto detail = selection.parameter.isNotEmpty()
                      ? juce::String (elementKindName ((int) selection.kind)) + " / " + selection.parameter
                      : juce::String();
    // Away from the faceplate a click on it picks nothing: the window's
    // own list of controls does.
    if (! faceplatePicking && isRealSelection (selection))
        detail << (detail.isEmpty() ? "" : "  -  ") << "Detached: choose controls with All Controls";
    targetDetailLabel.setText (detail, juce::dontSendNotification);
}

void CreateDockPanel::showSavedNotice (const juce::String& text)
{
    // The text is set before placing, since the width comes from the notice's ideal width and only
    // a visible notice is raised.
    savedNotice.show (text);
    placeSavedNotice();
}

void CreateDockPanel::placeSavedNotice()
{
    // resized hides the body only in the compact layout, so its visibility tells which of the two
    // places applies.
    if (! bodyViewport.isVisible())
    {
        // Over the compact card's title, hiding it whole while it shows:
        // the card has no free row, and a name half under it reads as a slip.
        const auto home = homeCardArea (getWidth(), getHeight());
        // Wide enough to cover the title with 4 pixels over on each side, but never wider than the
        // card. With a 228 pixel title and a 260 pixel card, a notice that wants 150 becomes 236
        // wide.
        const int w = juce::jmin (juce::jmax (savedNotice.getIdealWidth(), home.title.getWidth() + 8), home.card.getWidth());
        savedNotice.setBounds (juce::Rectangle<int> (w, juce::jmin (28, home.card.getHeight())).withCentre (home.title.getCentre()));
    }
    else
    {
        // Centred over the top of the body, above the tour's card.
        const auto area = bodyViewport.getBounds();
        const int w = juce::jmin (savedNotice.getIdealWidth(), juce::jmax (area.getWidth() - 16, 0));
        savedNotice.setBounds (area.getX() + (area.getWidth() - w) / 2, area.getY() + 8, w, juce::jmin (28, area.getHeight()));
    }
    if (savedNotice.isVisible())
        savedNotice.toFront (false);
}

// Applies the computed positions to the body. It relies on the visibility field from the last
// updatePanelVisibility, so call that first when the page, tab or selection has changed.
void CreateDockPanel::layoutBody()
{
    docklayout::BodyInput input;
    input.viewWidth = bodyViewport.getWidth();
    input.viewHeight = bodyViewport.getHeight();
    input.visibility = visibility;
    // Handed over as a function because the map's height depends on a width that is settled only
    // inside computeBody.
    input.topologyPreferredHeight = [] (int width) { return topologyPreferredHeight (width); };
    const auto body = docklayout::computeBody (input);

    bodyViewport.setScrollOnDragMode (body.scrollByDragging ? juce::Viewport::ScrollOnDragMode::all
                                                            : juce::Viewport::ScrollOnDragMode::never);
    bodyViewport.setScrollBarsShown (body.verticalScrollBar, false);

    targetLabel.setBounds (body.targetLabel);
    targetDetailLabel.setBounds (body.targetDetailLabel);
    allControlsButton.setBounds (body.allControlsButton);
    for (int i = 0; i < numInspectorTabs; ++i)
        inspectorTabButtons[(size_t) i].setBounds (body.tabButtons[(size_t) i]);
    // The engine and sound chain panels keep their last bounds while hidden; the inspector panels
    // and the map are placed either way.
    if (visibility.enginePanel)
        enginePanel.setBounds (body.enginePanel);
    if (visibility.soundChainPanel)
        soundChainPanel.setBounds (body.soundChainPanel);
    appearancePanel.setBounds (body.inspectorPanels[(size_t) InspectorTab::asset]);
    placementPanel.setBounds (body.inspectorPanels[(size_t) InspectorTab::layout]);
    valueTextPanel.setBounds (body.inspectorPanels[(size_t) InspectorTab::text]);
    behaviorPanel.setBounds (body.inspectorPanels[(size_t) InspectorTab::behavior]);
    soundMappingPanel.setBounds (body.inspectorPanels[(size_t) InspectorTab::sound]);
    topologyPanel.setBounds (body.topologyPanel);
    // The content's size sets how far the viewport can scroll.
    bodyContent.setSize (body.contentSize.x, body.contentSize.y);
}

//==============================================================================
bool CreateDockPanel::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Only shortcuts with the command modifier and without Alt are handled. Returning false passes
    // the key on, so other shortcuts still reach the parent components.
    if (! mods.isCommandDown() || mods.isAltDown())
        return false;
    const int code = key.getKeyCode();
    const bool z = code == 'Z' || code == 'z', y = code == 'Y' || code == 'y';
    // The finder opens only on the home page while it is on screen. In any other case the key runs
    // through the checks below, matches none and is passed on.
    if ((code == 'F' || code == 'f') && ! mods.isShiftDown() && enginePanel.isHomeMode() && enginePanel.isShowing())
        enginePanel.showFinder();
    else if (z && ! mods.isShiftDown())
        session->undo();
    else if ((z && mods.isShiftDown()) || (y && ! mods.isShiftDown()))
        session->redo();
    else
        return false;
    return true;
}

//==============================================================================
void CreateDockPanel::paint (juce::Graphics& g)
{
    CreateStyle::paintPanelBackground (g, getLocalBounds(), overlayMode);
    // The card is drawn only when the body is hidden, using the same compact test on the dock's
    // size.
    if (docklayout::isCompact (getWidth(), getHeight()))
        paintHomeCard (g);
}

// The active draft comes before the parked one. A blank name becomes "New Engine", so an empty
// result always means that there is no draft, and the button and the card both rely on that.
juce::String CreateDockPanel::getOpenDraftName() const
{
    const auto* draft = session->getActiveDraft();
    if (draft == nullptr)
        draft = session->getSuspendedDraft();
    if (draft == nullptr)
        return {};
    const auto name = draft->name.trim();
    return name.isNotEmpty() ? name : juce::String ("New Engine");
}

void CreateDockPanel::updateEngineBuilderButton()
{
    // A draft in the middle of its making is continued, not started.
    const bool draft = getOpenDraftName().isNotEmpty();
    openEngineBuilderButton.setButtonText (draft ? "Continue in Window" : "Open Engine Builder");
    openEngineBuilderButton.setTooltip (draft ? "Continue this draft in the Engine Builder's own resizable window"
                                              : "Open Engine Builder in its own resizable window");
    // The compact card draws its text from the same draft state, so it has to change together with
    // the button.
    if (docklayout::isCompact (getWidth(), getHeight()))
        repaint();
}

void CreateDockPanel::paintHomeCard (juce::Graphics& g)
{
    const auto home = homeCardArea (getWidth(), getHeight());
    if (home.card.isEmpty())
        return;
    CreateStyle::fillHeaderBand (g, home.card);

    // With a draft open (the header and the faceplate show it) the card
    // names it and says where it goes on; otherwise it invites to start.
    const auto draftName = getOpenDraftName();
    const bool draft = draftName.isNotEmpty();

    const auto& title = home.title;
    g.setColour (CreateStyle::textPrimary());
    g.setFont (marivolute::ui::makeUiCondensedBoldFont (14.0f));
    // A long draft name is kept on one line and squeezed to no less than 82 percent of its width.
    g.drawFittedText (draft ? draftName : juce::String ("BUILD YOUR OWN ENGINE"), title, juce::Justification::centred, 1,
                      0.82f);

    // Height left under the title inside the padding: 148 - 26 - 22 = 100 on a full card, which
    // gives a gap of 4 and 42 for the text. On a card 30 high it is 0, and so are the gap and the
    // text.
    const int rest = juce::jmax (home.card.getHeight() - 26, 0) - title.getHeight();
    const int gap = juce::jmin (rest, 4);
    g.setColour (CreateStyle::textSecondary());
    g.setFont (marivolute::ui::makeUiFont (10.5f, false));
    g.drawFittedText (draft ? "Your engine draft is open. Continue it in the Engine Builder window to shape and save it."
                            : "Choose a chorus sound, customize its look, and save it. Open the Engine Builder to get started.",
                      { title.getX(), title.getBottom() + gap, title.getWidth(), juce::jmin (rest - gap, 42) },
                      juce::Justification::centred, 3, 0.86f);
}
} // namespace marivolute::create
