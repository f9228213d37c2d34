// Steering Create from the header's tabs, the options menu and the
// faceplate: the home library section, the breadcrumbs, the selection
// overlay's visibility, and the asset-library preview on the faceplate.

#include "CreateHosting.h"
#include "CreateHostRules.h"
#include "DetachedCreateWindow.h"

#include "../../Create/Dock/CreateDockPanel.h"
#include "../../Create/Dock/CreateSelectionOverlay.h"
#include "../../Create/Model/CreateSession.h"
#include "../../UI/TopHeaderBar.h"

namespace marivolute::createhost
{
using marivolute::create::CreateDockPanel;

/** The home and library tabs: what each logs, the dock's page it shows and
    the section the header marks. */
struct HomeAction
{
    const char* log;
    // A pointer to member, so these constants can be set up without a dock and applied to
    // whichever dock exists when the action runs.
    void (CreateDockPanel::*page)();
    const char* section;
};

namespace
{
// Opens the same page and marks the same section as libraryEngines; only the log line tells the
// Home button from the Engines tab.
const HomeAction homeEngines { "home: engines", &CreateDockPanel::showEnginesLibrary, "engines" };
const HomeAction libraryEngines { "home section: engines", &CreateDockPanel::showEnginesLibrary, "engines" };
const HomeAction libraryAssets { "home section: assets", &CreateDockPanel::showAssetsLibrary, "assets" };
const HomeAction libraryCores { "home section: cores", &CreateDockPanel::showCoresLibrary, "cores" };

/** The library shown by a home action: the dock's page when there is a
    dock, else (with a session) every draft closed. */
void showHome (CreateDockPanel* dock, CreateSession* session, void (CreateDockPanel::*page)())
{
    // The page pointer is used only on a dock that exists. With neither dock nor session nothing
    // happens here, which is why the tabs can be pressed before Create's first opening.
    if (dock != nullptr)
        (dock->*page)();
    else if (session != nullptr)
        session->closeAllDrafts();
}
} // namespace

//==============================================================================
void CreateHosting::installHeaderActions (ui::TopHeaderBar& bar)
{
    // Nothing but its position ties an action to its button, so the order here must follow the
    // parameters of setCreateActionCallbacks. The lambdas hold a bare this: the bar must not call
    // them once this object is gone. The result of saveCreateDraft is dropped.
    bar.setCreateActionCallbacks ([this] { onCreateHome(); }, [this] { onCreateNewDraft(); },
                                  [this] { onCreateDraftOverview(); }, [this] { onCreateVisualTopology(); },
                                  [this] { onCreateDspSoundChain(); }, [this] { onCreateGuidedTour(); },
                                  [this] { onCreateOptions(); }, [this] { saveCreateDraft(); }, [this] { closeCreate(); });
    bar.setLibrarySectionCallbacks ([this] { onLibraryEngines(); }, [this] { onLibraryAssets(); },
                                    [this] { onLibraryCores(); });
}

// The section is marked even when showHome found nothing to show, so homeSection and the headers
// take the chosen tab whether or not a dock exists yet.
void CreateHosting::goHome (const HomeAction& action)
{
    logCreate (action.log);
    showHome (dock.get(), session.get(), action.page);
    setHomeSection (action.section);
}

void CreateHosting::onCreateHome() { goHome (homeEngines); }
void CreateHosting::onLibraryEngines() { goHome (libraryEngines); }
void CreateHosting::onLibraryAssets() { goHome (libraryAssets); }
void CreateHosting::onLibraryCores() { goHome (libraryCores); }

void CreateHosting::onCreateNewDraft()
{
    logCreate ("new draft");
    if (session != nullptr)
        session->newEngineDraft();
}

void CreateHosting::onCreateDraftOverview()
{
    logCreate ("draft overview");
    // The walk itself, whatever the dock showed (All Controls, the sound
    // chain, an inspector).
    if (session != nullptr && session->getActiveDraft() != nullptr)
    {
        // The dock leads when there is one, since it has to leave whatever page it is on; without
        // it, clearing the selection is all that can be done.
        if (dock != nullptr)
            dock->showDraftOverview();
        else
            session->clearSelection();
    }
}

void CreateHosting::onCreateVisualTopology()
{
    logCreate ("workspace: visual topology");
    if (dock != nullptr)
        dock->showVisualEditor();
}

void CreateHosting::onCreateDspSoundChain()
{
    logCreate ("workspace: dsp sound chain");
    if (dock != nullptr)
        dock->showSoundEngine();
}

void CreateHosting::onCreateGuidedTour()
{
    logCreate ("guided tutorial");
    if (dock != nullptr)
        dock->startGuidedTour();
}

void CreateHosting::onCreateOptions()
{
    logCreate (logline::optionsMenu);
    showCreateOptionsMenu();
}

//==============================================================================
void CreateHosting::showCreateOptionsMenu()
{
    // Past this check the session is used without further null tests, and "not docked" can only
    // mean detached.
    if (! createOpen || session == nullptr)
        return;
    logCreate (logline::optionsMenu);

    // A snapshot for building the entries only. The menu answers later, so
    // handleCreateOptionsMenuResult reads the session and the dock again instead of relying on
    // these values.
    OptionsMenuState state;
    state.createOpen = createOpen;
    state.docked = ! detached;
    state.draftOpen = session->getActiveDraft() != nullptr;
    state.unsaved = session->hasUnsavedChanges();
    state.hqAudition = session->getHqAudition();
    // draftOpen comes first in both of these tests: it guards the draft pointer here, and below it
    // keeps reviewDraft from running with no draft open.
    state.singleCore = state.draftOpen && session->getActiveDraft()->visual.hq_control_hidden;
    state.saveReady = state.draftOpen && session->reviewDraft().canSave;
    state.selectionOverlayEnabled = selectionOverlayEnabled;
    state.liveVisualizersEnabled = liveVisualizersEnabled;
    state.confirmBeforeDiscard = confirmBeforeDiscard;

    auto menu = makeOptionsMenu (buildOptionsMenuEntries (state));
    // The menu only borrows this look, so the selector's LookAndFeel has to outlive the menu.
    if (chrome.engineSelector != nullptr)
        menu.setLookAndFeel (&chrome.engineSelector->getLookAndFeel());

    // Screen coordinates, as withTargetScreenArea expects. An empty rectangle means there is no
    // button to hang the menu from, and the mouse position takes its place further down.
    juce::Rectangle<int> anchor = chrome.header != nullptr ? chrome.header->getOptionsButtonScreenBounds() : juce::Rectangle<int>();
    juce::Component* parent = &editor;
    // Detached, the menu belongs to the window the user is working in: both the anchor and the
    // parent move there, or the menu would open over the editor.
    if (! isCreateDocked())
    {
        if (detachedWindow != nullptr)
        {
            auto* windowHeader = detachedWindow->getHeader();
            // A window may show the dock alone, without a header. The anchor is then emptied
            // rather than left on the editor's header, so the menu falls back to the mouse.
            anchor = windowHeader != nullptr && detachedWindow->getContentComponent() != nullptr
                         ? windowHeader->getOptionsButtonScreenBounds()
                         : juce::Rectangle<int>();
            parent = detachedWindow.get();
        }
        else if (dock != nullptr)
        {
            anchor = dock->getOptionsButtonScreenBounds();
            parent = dock.get();
        }
    }

    const auto mouse = juce::Desktop::getMousePosition();
    // Chooses the point whose display bounds the menu. A button at (100, 20) sized 30 by 24 gives
    // (115, 32); a button with zero width or zero height gives the mouse position, so a second
    // monitor is judged by where the user is.
    const auto probe = anchor.getWidth() > 0 && anchor.getHeight() > 0 ? anchor.getCentre() : mouse;
    anchor = placeOptionsMenuAnchor (anchor, mouse, displayUserAreaAround (probe));

    // Returns at once; the choice arrives in a later message. The editor may have been closed by
    // then, so the callback holds a weak reference and does nothing once this object is gone.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (anchor).withMinimumWidth (214).withParentComponent (parent),
                        [weak = juce::WeakReference<CreateHosting> (this)] (int result)
                        {
                            if (auto* self = weak.get())
                                self->handleCreateOptionsMenuResult (result);
                        });
}

void CreateHosting::handleCreateOptionsMenuResult (int id)
{
    namespace id_ = optionid;
    // JUCE reports 0 when the menu is dismissed without a choice; ids past the last known one are
    // dropped as well.
    if (id <= 0 || id > id_::last)
        return;

    // Read now rather than when the menu opened, since a draft may have been closed in between.
    // draftOpen being true also implies that s is not null.
    auto* s = session.get();
    auto* d = dock.get();
    const bool draftOpen = s != nullptr && s->getActiveDraft() != nullptr;
    const auto repaintPreview = [this]
    {
        if (previewOverlay != nullptr)
            previewOverlay->repaint();
    };

    switch (id)
    {
        case id_::home:
            logCreate ("menu: home engines");
            showHome (d, s, &CreateDockPanel::showEnginesLibrary);
            setHomeSection ("engines");
            break;
        case id_::newDraft:
            logCreate ("menu: new draft");
            if (s != nullptr)
                s->newEngineDraft();
            break;
        case id_::draftOverview:
            logCreate ("menu: draft overview");
            if (draftOpen)
                s->clearSelection();
            break;
        case id_::save:
            saveCreateDraft();
            break;
        case id_::discard:
            discardCreateDraft (true);
            break;
        case id_::visualTopology:
            logCreate ("menu: visual topology");
            if (d != nullptr)
                d->showVisualEditor();
            break;
        case id_::close:
            closeCreate();
            break;
        case id_::previewCore1:
        case id_::previewCore2:
            // Both core entries share this case: previewCore2 passes true, previewCore1 passes
            // false.
            if (s != nullptr)
                s->setHqAudition (id == id_::previewCore2);
            repaintPreview();
            break;
        case id_::selectionOverlay:
            logCreate ("menu: selection overlay");
            // The flag alone changes nothing on screen; the update below combines it with the open
            // and draft state.
            selectionOverlayEnabled = ! selectionOverlayEnabled;
            updateSelectionOverlayVisibility();
            break;
        case id_::visualizers:
            logCreate ("menu: sound-chain visualizers");
            liveVisualizersEnabled = ! liveVisualizersEnabled;
            if (d != nullptr)
                d->setLiveAnalysisEnabled (liveVisualizersEnabled);
            break;
        case id_::confirmDiscard:
            logCreate ("menu: confirm discard toggle");
            // Only the flag flips, since nothing on screen depends on it; the next options menu
            // shows it through its state.
            confirmBeforeDiscard = ! confirmBeforeDiscard;
            break;
        case id_::resetPreview:
            if (s != nullptr)
                s->applyDraftValuesToProcessor();
            repaintPreview();
            break;
        case id_::soundChain:
            logCreate ("menu: dsp sound chain");
            if (d != nullptr)
                d->showSoundEngine();
            break;
        case id_::copyReview:
            logCreate ("menu: copied review summary");
            copyReviewSummaryToClipboard();
            break;
        case id_::window:
            // One entry serves both directions, decided by the place Create is in when the choice
            // arrives.
            if (isCreateDocked())
                detachCreateWindow();
            else
                dockCreateWindow();
            break;
        default:
            break;
    }
}

bool CreateHosting::copyReviewSummaryToClipboard()
{
    if (session == nullptr)
        return false;
    // On Linux the clipboard is the X11 selection; without a display JUCE
    // copies nothing and says so only in a debug build.
    juce::SystemClipboard::copyTextToClipboard (buildReviewSummaryText (session->reviewDraft()));
    // True says that there was a session and its text was handed over, not that the clipboard took
    // it.
    return true;
}

//==============================================================================
void CreateHosting::setHomeSection (const juce::String& section)
{
    // Normalised before it is stored, so both headers and getHomeSection give the same accepted
    // value rather than the caller's raw text.
    homeSection = normaliseHomeSection (section);
    if (chrome.header != nullptr)
        chrome.header->setLibrarySection (homeSection);
    // A detached window has a header of its own. The editor's header is kept in step too, so it is
    // already right when Create docks again.
    if (detachedWindow != nullptr)
        if (auto* windowHeader = detachedWindow->getHeader())
            windowHeader->setLibrarySection (homeSection);
}

void CreateHosting::setBreadcrumb (const juce::String& title, const juce::String& subtitle, bool inDraft, bool unsaved)
{
    // Worked out once, so the editor's header and the window's header cannot differ.
    const auto shown = shownBreadcrumb ({ title, subtitle, inDraft, unsaved });
    if (chrome.header != nullptr)
        chrome.header->setBreadcrumb (shown.title, shown.subtitle, shown.inDraft, shown.unsaved);
    if (detachedWindow != nullptr)
        if (auto* windowHeader = detachedWindow->getHeader())
            windowHeader->setBreadcrumb (shown.title, shown.subtitle, shown.inDraft, shown.unsaved);
}

void CreateHosting::updateBreadcrumbs()
{
    // With Create closed, the headers and the selector keep what they last showed.
    if (! createOpen || session == nullptr)
        return;

    const auto crumb = sessionBreadcrumb (*session);
    if (crumb.inDraft && chrome.engineSelector != nullptr)
    {
        // The selector names the draft, with nothing of its list chosen.
        chrome.engineSelector->setTextWhenNothingSelected (crumb.title);
        // The text set above appears only while no item is selected, hence id 0. Without
        // dontSendNotification the selector's listeners would hear this as a change of engine.
        // With no draft open the selector is left alone.
        chrome.engineSelector->setSelectedId (0, juce::dontSendNotification);
        chrome.engineSelector->repaint();
    }
    setBreadcrumb (crumb.title, crumb.subtitle, crumb.inDraft, crumb.unsaved);
}

void CreateHosting::updateSelectionOverlayVisibility()
{
    if (selectionOverlay == nullptr)
        return;
    const bool draftOpen = session != nullptr && session->getActiveDraft() != nullptr;
    // Detached, the faceplate keeps showing what is selected but plays as
    // usual: controls are picked in the window, as its inspector says.
    selectionOverlay->setPicking (! detached);
    // All three must hold: with the overlay enabled and Create open but no draft, it stays hidden.
    selectionOverlay->setVisible (selectionOverlayEnabled && createOpen && draftOpen);
    // The dock gets the same answer as the overlay, so the two agree on where controls are picked.
    if (dock != nullptr)
        dock->setFaceplatePicking (! detached);
    if (draftOpen)
        selectionOverlay->setSelectedTarget (session->getSelection());
}

//==============================================================================
void CreateHosting::endAssetPreview()
{
    // showAssetPreview also does nothing without this overlay, so there is no preview to end.
    if (previewOverlay == nullptr)
        return;
    if (session != nullptr)
        session->endAssetPreview();
    restorePreviewedVisual();
    previewOverlay->clearPreview();
}

void CreateHosting::restorePreviewedVisual()
{
    // An empty result means no live preview was running. The faceplate is then left untouched, so
    // calling this without a preview does no harm.
    if (const auto before = livePreview.end())
        faceplate.showVisual (*before);
}

void CreateHosting::showAssetPreview (const EngineAssetRef& ref)
{
    if (previewOverlay == nullptr)
        return;

    if (session != nullptr && session->getSuspendedDraft() != nullptr)
    {
        // A visual borrowed for an earlier live preview has to go back first, or it would stay on
        // the faceplate beneath the draft's own preview.
        restorePreviewedVisual();
        // An empty answer counts as shown and ends here. Any other answer falls through, and the
        // asset is tried by the ways below.
        if (session->previewAssetOnSuspendedDraft (ref, {}).isEmpty())
        {
            previewOverlay->clearPreview();
            layoutCreateWorkspace();
            return;
        }
    }

    if (isLivePreviewRole (ref.role))
    {
        // The visual on the faceplate is read before it is replaced, and livePreview later hands
        // back through end() what restorePreviewedVisual puts there again. The overlay is cleared
        // so that only one kind of preview is up.
        faceplate.showVisual (livePreview.preview (faceplate.shownVisual(), ref));
        previewOverlay->clearPreview();
        layoutCreateWorkspace();
        return;
    }

    // Assets whose role has no live preview go to the overlay. The reference is set before the
    // layout pass runs, so that pass already finds the new asset.
    previewOverlay->asset = ref;
    previewOverlay->setVisible (false);
    previewOverlay->repaint();
    layoutCreateWorkspace();
}
} // namespace marivolute::createhost
