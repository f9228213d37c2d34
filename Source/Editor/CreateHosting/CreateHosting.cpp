// Building Create's session, dock and overlays on first use, hearing the
// session, opening and closing Create, saving and discarding the draft with
// their dialogs, moving the dock into a window of its own and back, and
// placing Create's parts on every layout pass.

#include "CreateHosting.h"
#include "CreateHostRules.h"
#include "DetachedCreateWindow.h"

#include "../EditorGeometry.h"
#include "../../Platform/DisplayRelease.h"
#include "../../Create/Dock/CreateDockPanel.h"
#include "../../Create/Dock/CreateSelectionOverlay.h"
#include "../../Create/Dock/DockLayout.h"
#include "../../Create/Look/CreateStyle.h"
#include "../../Create/Model/CreateSession.h"
#include "../../Processor/CreateHost.h"
#include "../../Processor/Diagnostics/SessionLog.h"
#include "../../UI/OnDemandTooltips.h"
#include "../../UI/TopHeaderBar.h"
#include "../../Util/WorkerTurns.h"

#include <chrono>

namespace marivolute::createhost
{
CreateHosting::CreateHosting (juce::Component& e, FaceplatePort& f, CreateHost& h, EditorChrome c)
    : editor (e), faceplate (f), host (h), chrome (std::move (c))
{
    if (chrome.header != nullptr)
        installHeaderActions (*chrome.header);
}

CreateHosting::~CreateHosting()
{
    dockReveal.cancel();
    dockRoomRelease.cancel();
    // Dialogs first: they borrow the dock's look-and-feel and their answers
    // act on the session.
    dialogs.dismissAll();
    retireDetachedWindow();
    deleteRetiredWindows();
    if (chrome.tooltips != nullptr)
        chrome.tooltips->setLookAndFeel (nullptr);
    if (selectionOverlay != nullptr)
    {
        editor.removeMouseListener (selectionOverlay.get());
        selectionOverlay.reset();
    }
    dock.reset();
    session.reset();
    previewOverlay.reset();
}

void CreateHosting::logCreate (const juce::String& text)
{
    if (auto* log = host.getSessionLog())
        log->log (builderLogType, text);
}

juce::LookAndFeel& CreateHosting::dialogLookAndFeel()
{
    return dock != nullptr ? dock->getLookAndFeel() : editor.getLookAndFeel();
}

juce::Component& CreateHosting::dialogParent()
{
    if (detached && detachedWindow != nullptr)
        if (auto* content = detachedWindow->getContentComponent())
            return *content;
    return editor;
}

int CreateHosting::getDockWidth() const
{
    return editorgeometry::dockWidthForScale (faceplate.faceplateBounds().uiScale);
}

void CreateHosting::followValueInTextPreview (const juce::String& parameterId)
{
    if (dock == nullptr)
        return;
    auto& text = dock->getValueTextPanel();
    if (text.getTarget().parameter == parameterId)
        text.updatePreview();
}

void CreateHosting::takeDockedSize()
{
    const int dockWidth = getDockWidth();
    faceplate.setDockedWidth (dockWidth);
    overlayMode = isOverlayMode (editor.getWidth(), faceplate.faceplateBounds().baseWidth, dockWidth);
    dock->setOverlayMode (overlayMode);
}

juce::Rectangle<int> CreateHosting::editorAndWindowSize() const
{
    const auto* top = editor.getTopLevelComponent();
    return { editor.getWidth(), editor.getHeight(), top != nullptr ? top->getWidth() : 0, top != nullptr ? top->getHeight() : 0 };
}

void CreateHosting::markWindow()
{
    if (windowNotices != nullptr)
        windowNotices->mark();
}

void CreateHosting::showDockOnceSized()
{
    if (! isCreateDocked() || dock == nullptr)
        return;
    if (! DockReveal::sizeChangesReachAHostWindow (editor))
        return revealDock();
    dock->setVisible (false);
    dockReveal.arm();
}

DockReveal::ServerSize CreateHosting::readServerSize()
{
    auto* top = editor.getTopLevelComponent();
    auto* peer = top != nullptr ? top->getPeer() : nullptr;
    if (peer == nullptr)
        return {};
    auto* window = peer->getNativeHandle();
    if (windowNotices == nullptr || watchedWindow != window)
    {
        windowNotices = std::make_unique<platform::WindowNotices> (window);
        watchedWindow = window;
    }
    if (! windowNotices->isWatching())
        return {};

    const auto read = windowNotices->read();
    // What the editor has left to paint goes now, unless a paint is still
    // in flight (the windowing layer then holds it back).
    if (auto* editorPeer = editor.getPeer())
        editorPeer->performAnyPendingRepaintsNow();
    // The window's size in the server's pixels, as the windowing layer asks for it.
    const auto scale = peer->getPlatformScaleFactor();
    const auto asked = peer->getBounds();
    const auto near = [] (int a, double b) { return std::abs ((double) a - b) <= 1.0; };
    DockReveal::ServerSize server;
    server.known = true;
    server.notices = read.notices;
    server.marks = read.marks;
    server.matches = near (read.width, asked.getWidth() * scale) && near (read.height, asked.getHeight() * scale);
    server.paintsInFlight = platform::paintsInFlight (window) > 0;
    return server;
}

void CreateHosting::holdDockRoom()
{
    dockRoomRelease.cancel();
    if (isCreateDocked() && DockReveal::sizeChangesReachAHostWindow (editor))
        dockRoomHeld = true;
}

void CreateHosting::giveBackDockRoom()
{
    if (! dockRoomHeld)
        return releaseDockRoom();

    // Laid out without the dock at the same width; the room it had stays
    // empty. Painted now, with Create's own window when it moved there, so
    // that the host's turns are counted from when the display server shows
    // Create gone: asking the windowing layer's connection something (which
    // window has the focus) waits for the server's reply, which comes only
    // once it has done all that connection asked before, the new window's
    // mapping and the paints among it.
    editor.resized();
    juce::ComponentPeer* painted = nullptr;
    for (auto* shown : { &editor, static_cast<juce::Component*> (detachedWindow.get()) })
        if (auto* peer = shown != nullptr ? shown->getPeer() : nullptr)
        {
            peer->performAnyPendingRepaintsNow();
            painted = peer;
        }
    if (painted != nullptr)
        painted->isFocused();
    dockRoomRelease.arm();
}

void CreateHosting::releaseDockRoom()
{
    dockRoomRelease.cancel();
    dockRoomHeld = false;
    faceplate.setDockedWidth (0);
    editor.resized();
}

void CreateHosting::revealDock()
{
    if (! isCreateDocked() || dock == nullptr)
        return;
    dock->setVisible (true);
    layoutCreateWorkspace();
    updateSelectionOverlayVisibility();

    // Tests that drive the plug-in through a host (MARIVOLUTE_QA_DETACH_ONCE_SHOWN
    // set) move Create into its window as the Options menu's item does, once
    // the dock has shown: a pop-up menu is not reliably clicked on a loaded
    // machine.
    if (juce::SystemStats::getEnvironmentVariable ("MARIVOLUTE_QA_DETACH_ONCE_SHOWN", {}).isNotEmpty())
        juce::MessageManager::callAsync ([weak = juce::WeakReference<CreateHosting> (this)]
        {
            if (auto* self = weak.get())
                self->detachCreateWindow();
        });
}

void CreateHosting::showLibraryEngineInUse()
{
    // The library changed (a save) or Create let go of the engine: the
    // selector and the header's menu list it afresh and the faceplate shows
    // the engine that plays.
    faceplate.libraryChanged();
    faceplate.restoreEngineVisual();
}

void CreateHosting::keepChromeInFront()
{
    for (auto* c : chrome.inFront)
        if (c != nullptr)
            c->toFront (false);
}

//==============================================================================
void CreateHosting::subscribeToSession()
{
    const auto noDraft = [this] { return session->getActiveDraft() == nullptr && session->getSuspendedDraft() == nullptr; };
    session->onChanged = [this, noDraft]
    {
        updateBreadcrumbs();
        if (noDraft())
            showLibraryEngineInUse();
        if (dock != nullptr)
            dock->refreshFromSession();
        if (selectionOverlay != nullptr)
            updateSelectionOverlayVisibility();
        if (previewOverlay != nullptr && previewOverlay->isVisible())
            previewOverlay->repaint();
    };
    session->onEngineDeleted = [this, noDraft] (bool)
    {
        // The deleted engine leaves the header's list at once; the
        // faceplate follows the host unless a draft is shown on it.
        if (noDraft())
            return showLibraryEngineInUse();
        faceplate.libraryChanged();
    };
    session->onVisualChanged = [this] (const CustomEngineVisual& visual)
    {
        // Showing it lays the faceplate out again, the overlay's targets
        // with it.
        faceplate.showVisual (visual);
        if (previewOverlay != nullptr && previewOverlay->isVisible())
            previewOverlay->repaint();
    };
}

void CreateHosting::createCreateWorkspace()
{
    if (session == nullptr)
    {
        session = std::make_unique<CreateSession> (host);
        subscribeToSession();
    }

    if (dock == nullptr)
    {
        dock = std::make_unique<marivolute::create::CreateDockPanel> (*session);
        dock->getValueTextPanel().valueTextFor = [this] (const juce::String& id) { return faceplate.readoutText (id); };
        dock->setUsesHostChrome (true);
        dock->setLiveAnalysisEnabled (liveVisualizersEnabled);
        dock->onDetachRequested = [this] { detachCreateWindow(); };
        dock->onSaveRequested = [this] { saveCreateDraft(); };
        dock->onDiscardRequested = [this] { discardCreateDraft (true); };
        dock->onSectionChanged = [this] (const juce::String& section) { setHomeSection (section); };
        dock->onAssetPreviewRequested = [this] (const EngineAssetRef& ref) { showAssetPreview (ref); };
        dock->onModeChanged = [this] { endAssetPreview(); };
        dock->onGridVisibilityChanged = [this] (bool on)
        {
            if (selectionOverlay != nullptr)
                selectionOverlay->setGridVisible (on);
            updateSelectionOverlayVisibility();
        };
        editor.addAndMakeVisible (*dock, -1);
        dock->setVisible (false);
        if (chrome.tooltips != nullptr)
            chrome.tooltips->setLookAndFeel (&dock->getLookAndFeel());
    }

    if (previewOverlay == nullptr)
    {
        previewOverlay = std::make_unique<AssetLibraryPreviewOverlay>();
        editor.addAndMakeVisible (*previewOverlay, -1);
        previewOverlay->setVisible (false);
    }

    if (selectionOverlay == nullptr)
    {
        selectionOverlay = std::make_unique<marivolute::create::CreateSelectionOverlay>();
        selectionOverlay->onTargetSelected = [this] (marivolute::create::CreateSelectedTarget target)
        {
            if (session != nullptr && session->getActiveDraft() != nullptr)
                session->setSelectedTarget (target);
        };
        editor.addAndMakeVisible (*selectionOverlay, -1);
        editor.addMouseListener (selectionOverlay.get(), true);
        // The overlay hears every click in the editor; one that starts on the
        // dock (drawn over the faceplate in overlay mode) is the dock's.
        selectionOverlay->addNonPickingComponent (*dock);
        selectionOverlay->setVisible (false);
    }

    if (chrome.loadingScreen != nullptr && chrome.loadingScreen->isVisible())
        chrome.loadingScreen->toFront (false);
}

//==============================================================================
void CreateHosting::toggleCreate()
{
    if (! createOpen)
        openCreate();
    else if (detached && detachedWindow != nullptr)
        detachedWindow->toFront (true);
    else
        closeCreate();
}

void CreateHosting::openCreate()
{
    // Background jobs that nobody waits for (the user cores' read this
    // opening starts among them) get no new turn until the panel has
    // painted, or for a moment at most: on a host held to few CPUs they
    // would share them with this message and the first paint.
    auto& turns = marivolute::WorkerTurns::forBackgroundWork();
    turns.holdNewTurns (std::chrono::milliseconds (300));
    createCreateWorkspace();
    if (session == nullptr || dock == nullptr || selectionOverlay == nullptr)
    {
        turns.endHold();
        return;
    }
    dock->getEnginePanel().endTurnHoldOnNextPaint();

    destroyDetachedWindow();
    detached = false;

    entry.remember (host, chrome.engineSelector != nullptr ? chrome.engineSelector->getText() : juce::String());

    session->closeAllDrafts();
    dock->showEnginesLibrary();
    // The dock stays hidden while the editor takes its docked size and lays
    // it out: every bounds change of a component on screen asks the window
    // system whether the window is minimised, a round trip to the display
    // server for each box placed, each a wait on a busy machine. It is shown
    // once sized and laid out (in this same message on a plain window), so
    // no frame shows it half placed.
    editor.addChildComponent (*dock, -1);
    dock->setVisible (false);
    dock->setUsesHostChrome (true);

    setHomeSection ("engines");
    logCreate (logline::openedDocked);

    createOpen = true;
    updateBreadcrumbs();

    overlayMode = false;
    dock->setLiveAnalysisEnabled (liveVisualizersEnabled);
    updateSelectionOverlayVisibility();

    dockRoomRelease.cancel();
    dockRoomHeld = false;
    takeDockedSize();

    layoutCreateWorkspace();
    refreshCreateOverlayTargets();
    showDockOnceSized();

    if (chrome.loadingScreen != nullptr && chrome.loadingScreen->isVisible())
    {
        chrome.loadingScreen->setBounds (editor.getLocalBounds());
        chrome.loadingScreen->toFront (false);
    }
}

void CreateHosting::closeCreate()
{
    if (! (createOpen && session != nullptr && session->hasUnsavedChanges()))
    {
        finishCloseCreate();
        return;
    }

    auto window = std::make_unique<juce::AlertWindow> ("Unsaved Create Edits",
                                                       "Save changes to this engine before closing Create?",
                                                       juce::MessageBoxIconType::NoIcon, nullptr);
    window->setLookAndFeel (&dialogLookAndFeel());
    window->setColour (juce::AlertWindow::backgroundColourId, CreateStyle::panelBase());
    window->setColour (juce::AlertWindow::textColourId, CreateStyle::textPrimary());
    window->setColour (juce::AlertWindow::outlineColourId, CreateStyle::accent());
    window->addButton ("Save", (int) CloseAnswer::save);
    window->addButton ("Discard", (int) CloseAnswer::discard);
    window->addButton ("Cancel", (int) CloseAnswer::cancel);

    dialogs.show (std::move (window), [weak = juce::WeakReference<CreateHosting> (this)] (int r)
    {
        auto* self = weak.get();
        if (self == nullptr || r == (int) CloseAnswer::cancel)
            return;
        if (r == (int) CloseAnswer::save)
        {
            if (! self->saveCreateDraft())
                return;
        }
        else if (r == (int) CloseAnswer::discard)
        {
            self->discardCreateDraft (false);
        }
        else
        {
            return;
        }
        self->finishCloseCreate();
    }, &dialogParent());
}

void CreateHosting::finishCloseCreate()
{
    if (createOpen)
        logCreate (logline::closed);
    holdDockRoom();

    destroyDetachedWindow();
    detached = false;
    createOpen = false;
    overlayMode = false;
    dockReveal.cancel();

    const auto bounds = faceplate.faceplateBounds();
    if (chrome.header != nullptr)
        chrome.header->setCreateModeActive (false, bounds.baseWidth);

    if (dock != nullptr)
    {
        dock->hideGuidedTour();
        dock->setVisible (false);
    }
    if (selectionOverlay != nullptr)
        selectionOverlay->setVisible (false);

    endAssetPreview();

    if (session != nullptr)
        session->setActivityFlag (false);

    if (chrome.engineSelector != nullptr)
        chrome.engineSelector->setTextWhenNothingSelected ({});

    if ((session != nullptr && session->getActiveDraft() == nullptr) || entry.isSaved())
        faceplate.restoreEngineVisual();
    else
        restoreEntryEngine();

    giveBackDockRoom();
}

void CreateHosting::restoreEntryEngine()
{
    const bool factoryColour = entry.restore (host);
    faceplate.restoreEngineVisual();
    if (factoryColour && session != nullptr)
        session->applyDraftValuesToProcessor();
}

//==============================================================================
bool CreateHosting::saveCreateDraft()
{
    if (session == nullptr)
        return false;

    if (session->getActiveDraft() == nullptr && session->getSuspendedDraft() != nullptr)
        session->resumeSuspendedDraft();

    const auto err = session->saveDraft();
    if (err.isNotEmpty() && session->lastSaveMetOtherSave())
    {
        // The engine was saved elsewhere meanwhile: the user decides.
        using Over = CreateSession::OverOtherSave;
        auto window = std::make_unique<juce::AlertWindow> ("Engine Saved Elsewhere", err, juce::MessageBoxIconType::WarningIcon, nullptr);
        window->addButton ("Keep Both", (int) Over::keepBoth, juce::KeyPress (juce::KeyPress::returnKey));
        window->addButton ("Overwrite", (int) Over::overwrite);
        window->addButton ("Go Back", (int) Over::ask, juce::KeyPress (juce::KeyPress::escapeKey));
        // Sized by its own layout: three buttons and the question fit.
        styleCreateAlertWindow (*window, dialogLookAndFeel(), "Keep Both", false);
        dialogs.show (std::move (window), [weak = juce::WeakReference<CreateHosting> (this)] (int r)
        {
            auto* self = weak.get();
            if (self == nullptr || self->session == nullptr || (r != (int) Over::keepBoth && r != (int) Over::overwrite))
                return;
            self->session->answerOtherSave ((Over) r);
            self->saveCreateDraft();
        }, &dialogParent());
        return false;
    }
    if (err.isNotEmpty())
    {
        auto window = std::make_unique<juce::AlertWindow> ("Create Save Failed", err, juce::MessageBoxIconType::WarningIcon, nullptr);
        window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
        styleCreateAlertWindow (*window, dialogLookAndFeel(), "OK", false);
        window->setSize (420, 186);
        dialogs.show (std::move (window), nullptr, &dialogParent());
        logCreate (logline::saveFailed);
        return false;
    }

    showLibraryEngineInUse();
    entry.setSaved (true);
    logCreate (logline::savedDraft);
    // The Save pressed goes away with nothing left to save: say it worked.
    // A save kept as a copy beside another window's save says so.
    if (dock != nullptr)
    {
        const auto& warning = session->getLastSaveWarning();
        dock->showSavedNotice (warning.isNotEmpty() ? warning : juce::String ("Saved to your library"));
    }
    return true;
}

void CreateHosting::discardCreateDraft (bool confirm)
{
    if (session == nullptr)
        return;

    if (confirm && confirmBeforeDiscard && session->hasUnsavedChanges())
    {
        showCreateConfirmDialog ("Discard Create Edits", "Discard the current engine draft and restore the saved baseline?",
                                 "Discard", [weak = juce::WeakReference<CreateHosting> (this)]
                                 {
                                     if (auto* self = weak.get())
                                         self->discardCreateDraft (false);
                                 });
        return;
    }

    if (session->getActiveDraft() == nullptr && session->getSuspendedDraft() != nullptr)
        session->resumeSuspendedDraft();
    session->revertDraft();
    entry.setSaved (false);
    logCreate (logline::discardedDraft);
}

void CreateHosting::showCreateConfirmDialog (const juce::String& title, const juce::String& message,
                                             const juce::String& confirmButtonName, std::function<void()> onConfirm)
{
    auto window = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::WarningIcon, nullptr);
    window->addButton (confirmButtonName, 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    styleCreateAlertWindow (*window, dialogLookAndFeel(), confirmButtonName, true);
    window->setSize (430, 192);
    dialogs.show (std::move (window), [action = std::move (onConfirm)] (int r)
    {
        if (r == 1 && action)
            action();
    }, &dialogParent());
}

//==============================================================================
void CreateHosting::detachCreateWindow()
{
    if (! (createOpen && ! detached && dock != nullptr))
        return;

    holdDockRoom();
    detached = true;
    overlayMode = false;
    dockReveal.cancel();
    const auto bounds = faceplate.faceplateBounds();
    if (chrome.header != nullptr)
        chrome.header->setCreateModeActive (false, bounds.baseWidth);

    dock->setOverlayMode (false);
    dock->setUsesHostChrome (true);
    dock->setVisible (true);
    editor.removeChildComponent (dock.get());

    const auto size = detachedWindowSize (getDockWidth(), bounds.baseHeight, bounds.uiScale);
    detachedWindow.reset();
    detachedWindow = std::make_unique<DetachedCreateWindow> (
        *dock, size.x, size.y, chrome.makeWindowHeader != nullptr ? chrome.makeWindowHeader() : nullptr,
        [this] (ui::TopHeaderBar& header)
        {
            header.setLibrarySection (homeSection);
            installHeaderActions (header);
        });
    // A close asked in the window runs once the message loop has left the
    // window's click; the editor may be gone by then.
    detachedWindow->onCloseRequested = [weak = juce::WeakReference<CreateHosting> (this)]
    {
        juce::MessageManager::callAsync ([weak]
        {
            if (auto* self = weak.get())
                self->closeCreate();
        });
    };
    logCreate (logline::detachedWindow);

    dock->refreshFromSession();
    setHomeSection (homeSection);
    updateBreadcrumbs();

    giveBackDockRoom();
    updateSelectionOverlayVisibility();
}

void CreateHosting::dockCreateWindow()
{
    if (! (createOpen && dock != nullptr && detached))
        return;

    destroyDetachedWindow();
    detached = false;
    overlayMode = false;

    editor.addAndMakeVisible (*dock, -1);
    dock->setUsesHostChrome (true);
    dock->setVisible (true);
    dock->setLiveAnalysisEnabled (liveVisualizersEnabled);
    logCreate (logline::dockedWindow);

    dockRoomRelease.cancel();
    dockRoomHeld = false;
    takeDockedSize();

    layoutCreateWorkspace();
    updateSelectionOverlayVisibility();
    refreshCreateOverlayTargets();
    editor.resized();
    showDockOnceSized();
}

void CreateHosting::retireDetachedWindow()
{
    if (detachedWindow == nullptr)
        return;
    detachedWindow->releaseDock();
    detachedWindow->setVisible (false);
    retiredWindows.push_back (std::move (detachedWindow));
}

void CreateHosting::destroyDetachedWindow()
{
    if (detachedWindow == nullptr)
        return;
    // The window may be what was clicked to get here (its header's Close,
    // Save or Options): it hides and lets go of the dock now, and is deleted
    // once the message loop has left that click.
    retireDetachedWindow();
    juce::MessageManager::callAsync ([weak = juce::WeakReference<CreateHosting> (this)]
    {
        if (auto* self = weak.get())
            self->deleteRetiredWindows();
    });
}

void CreateHosting::deleteRetiredWindows()
{
    auto retiring = std::move (retiredWindows);
    retiredWindows.clear();
    retiring.clear();
}

//==============================================================================
void CreateHosting::followEditorWidth()
{
    if (! isCreateDocked() || dock == nullptr)
        return;
    const auto bounds = faceplate.faceplateBounds();
    const bool overlay = isOverlayMode (editor.getWidth(), bounds.baseWidth, editorgeometry::dockWidthForScale (bounds.uiScale));
    if (overlay != overlayMode)
    {
        overlayMode = overlay;
        dock->setOverlayMode (overlay);
    }
}

void CreateHosting::layoutCreateWorkspace()
{
    if (dock == nullptr || selectionOverlay == nullptr)
        return;

    const auto bounds = faceplate.faceplateBounds();
    WorkspaceLayoutInput in;
    in.editorWidth = editor.getWidth();
    in.editorHeight = editor.getHeight();
    in.baseWidth = bounds.baseWidth;
    in.baseHeight = bounds.baseHeight;
    in.headerHeight = bounds.headerHeight;
    in.dockWidth = editorgeometry::dockWidthForScale (bounds.uiScale);
    in.docked = isCreateDocked();
    in.overlayMode = overlayMode;
    const auto placed = layoutWorkspace (in);

    selectionOverlay->setBounds (placed.selectionOverlay);
    dock->setLiveFaceplateBounds (bounds.drawn);

    // A dock too small for the library's pages shows one card: the
    // header's library tabs would all lead to it.
    if (chrome.header != nullptr)
        chrome.header->setLibraryTabsOffered (! in.docked
                                              || ! marivolute::create::docklayout::isCompact (placed.dock.getWidth(),
                                                                                              placed.dock.getHeight()));

    if (in.docked)
    {
        dock->setBounds (placed.dock);
        if (previewOverlay != nullptr)
            previewOverlay->setBounds (placed.previewOverlay);
        selectionOverlay->toFront (false);
        if (previewOverlay != nullptr && previewOverlay->isVisible())
            previewOverlay->toFront (false);
        dock->toFront (false);
    }
    else
    {
        // Over the faceplate to frame the selection; it takes no clicks here.
        selectionOverlay->toFront (false);
        if (previewOverlay != nullptr)
        {
            previewOverlay->setBounds (placed.previewOverlay);
            if (previewOverlay->isVisible())
                previewOverlay->toFront (false);
        }
    }

    keepChromeInFront();
}

void CreateHosting::refreshCreateOverlayTargets()
{
    if (selectionOverlay == nullptr)
        return;

    auto found = faceplate.selectionTargets();
    selectionOverlay->setTargets (std::move (found.targets));
    selectionOverlay->clearTargetComponents();
    for (const auto& [id, part] : found.parts)
        if (part != nullptr)
            selectionOverlay->registerTargetComponent (id, *part);
}

void CreateHosting::editorClicked (juce::Point<int> position)
{
    if (isCreateDocked() && session != nullptr && position.x < faceplate.faceplateBounds().baseWidth)
    {
        marivolute::create::CreateSelectedTarget background;
        background.kind = marivolute::create::CreateElementKind::background;
        background.id = "background";
        background.label = "Background";
        session->setSelectedTarget (background);
    }
}

bool CreateHosting::keyPressed (const juce::KeyPress& key)
{
    return createOpen && dock != nullptr && dock->keyPressed (key);
}
} // namespace marivolute::createhost
