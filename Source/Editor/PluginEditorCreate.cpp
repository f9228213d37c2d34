// Hosting Create: building its session, dock and overlays on first use,
// opening and closing it, saving and discarding the draft with their
// dialogs, moving the dock into a window of its own and back, and placing
// the Create components on every layout pass.

#include "PluginEditor.h"
#include "PluginEditorOverlays.h"
#include "AssetPreview.h"
#include "CreateDialogs.h"
#include "CreateHostRules.h"
#include "DetachedCreateWindow.h"
#include "EditorGeometry.h"

#include "../Create/Dock/CreateDockPanel.h"
#include "../Create/Dock/CreateSelectionOverlay.h"
#include "../Create/Dock/DockLayout.h"
#include "../Create/Look/CreateStyle.h"
#include "../Create/Model/CreateSession.h"
#include "../Engines/CustomEngineManager.h"
#include "../Processor/PluginProcessor.h"
#include "../Processor/Diagnostics/SessionLog.h"
#include "../UI/TopHeaderBar.h"

namespace ch = marivolute::createhost;

// Does nothing when the processor has no session log, so callers needn't check first.
void MarivolutePluginEditor::logCreate (const juce::String& text)
{
    if (auto* log = processor.getSessionLog())
        log->log (ch::builderLogType, text);
}

// Falls back to the editor's own look-and-feel while the dock doesn't exist. A dialog that gets
// the dock's one borrows it by reference, so it must be gone before the dock is destroyed;
// destroyCreateWorkspace() sees to that.
juce::LookAndFeel& MarivolutePluginEditor::createDialogLookAndFeel()
{
    if (createDock != nullptr)
        return createDock->getLookAndFeel();
    return customLookAndFeel;
}

int MarivolutePluginEditor::getDockWidth() const
{
    return marivolute::editorgeometry::dockWidthForScale (uiScale);
}

// Formats the value the slider shows at this moment. An id outside the list gives an empty string.
juce::String MarivolutePluginEditor::readoutTextFor (const juce::String& parameterId)
{
    // The order must match that of faceplateSliders(), because the two are paired by index:
    // "offset" is entry 2 and reads sliders[2].
    static const char* const ids[6] = { "rate", "depth", "offset", "width", "color", "mix" };
    const auto sliders = faceplateSliders();
    for (size_t i = 0; i < 6; ++i)
        if (parameterId == ids[i])
            return processor.formatParameterValue (parameterId, (float) sliders[i]->getValue());
    return {};
}

// Refreshes the dock's text preview only when the parameter that moved is the one being edited
// there; changes to the others are ignored.
void MarivolutePluginEditor::followValueInTextPreview (const juce::String& parameterId)
{
    if (createDock == nullptr)
        return;
    auto& text = createDock->getValueTextPanel();
    if (text.getTarget().parameter == parameterId)
        text.updatePreview();
}

// The dock must exist, as it isn't checked here; openCreate() and dockCreateWindow() both make
// sure of it. Both also lay the workspace out again afterwards, since setSize() can run a layout
// pass before the overlay mode below is known.
void MarivolutePluginEditor::takeDockedSize()
{
    const int dockWidth = getDockWidth();
    setSize (baseWidth + dockWidth, baseHeight);
    // Judged from the width the editor has after the request, not from the sum asked for, so an
    // editor that stays narrower is handled by the mode it really needs.
    overlayMode = ch::isOverlayMode (getWidth(), baseWidth, dockWidth);
    createDock->setOverlayMode (overlayMode);
}

// Runs after a successful save, and from the session's callbacks once neither an active nor a
// suspended draft remains.
void MarivolutePluginEditor::showLibraryEngineInUse()
{
    // The library changed (a save) or Create let go of the engine: the
    // selector and the header's menu list it afresh and the faceplate shows
    // the processor's engine.
    engineSelector.library = processor.getCustomEngineManager();
    if (header != nullptr)
        header->refreshEngineMenu (engineSelector.library);
    syncEngineSkinFromProcessor();
}

//==============================================================================
void MarivolutePluginEditor::createCreateWorkspace()
{
    // Each part is built only when missing, so opening Create again keeps the session and its
    // wiring. The order matters: the dock takes a reference to the session, and the selection
    // overlay takes one to the dock.
    if (createSession == nullptr)
    {
        createSession = std::make_unique<CreateSession> (processor.getCreateHost());
        // The session exists before the dock and the overlays do, so its callbacks check each of
        // them for null before use.
        createSession->onChanged = [this]
        {
            updateBreadcrumbs();
            // The faceplate goes back to the processor's engine only when no draft is left, not
            // even a suspended one; otherwise the draft's look would be replaced on every change.
            if (createSession->getActiveDraft() == nullptr && createSession->getSuspendedDraft() == nullptr)
            {
                showLibraryEngineInUse();
            }
            if (createDock != nullptr)
                createDock->refreshFromSession();
            if (selectionOverlay != nullptr)
                updateSelectionOverlayVisibility();
            if (assetPreviewOverlay != nullptr && assetPreviewOverlay->isVisible())
                assetPreviewOverlay->repaint();
        };
        createSession->onEngineDeleted = [this] (bool)
        {
            // The deleted engine leaves the header's list at once; the
            // faceplate follows the processor unless a draft is shown on it.
            if (createSession->getActiveDraft() == nullptr && createSession->getSuspendedDraft() == nullptr)
                return showLibraryEngineInUse();
            engineSelector.library = processor.getCustomEngineManager();
            if (header != nullptr)
                header->refreshEngineMenu (engineSelector.library);
        };
        // A visual edit is drawn on the faceplate straight away; the overlay's targets are
        // refreshed after it so that they go by the new look.
        createSession->onVisualChanged = [this] (const marivolute::CustomEngineVisual& visual)
        {
            applyCustomEngineVisual (visual);
            refreshCreateOverlayTargets();
            if (assetPreviewOverlay != nullptr && assetPreviewOverlay->isVisible())
                assetPreviewOverlay->repaint();
        };
    }

    if (createDock == nullptr)
    {
        createDock = std::make_unique<marivolute::create::CreateDockPanel> (*createSession);
        // The dock's text panel asks the editor for its readout, so its preview shows the same
        // text as the current slider values give.
        createDock->getValueTextPanel().valueTextFor = [this] (const juce::String& id) { return readoutTextFor (id); };
        createDock->setUsesHostChrome (true);
        createDock->setLiveAnalysisEnabled (liveVisualizersEnabled);
        createDock->onDetachRequested = [this] { detachCreateWindow(); };
        createDock->onSaveRequested = [this] { saveCreateDraft(); };
        // The dock's own button asks before discarding; closing Create passes false because its
        // dialog has already asked.
        createDock->onDiscardRequested = [this] { discardCreateDraft (true); };
        createDock->onSectionChanged = [this] (const juce::String& section) { setHomeSection (section); };
        createDock->onAssetPreviewRequested = [this] (const marivolute::EngineAssetRef& ref) { showAssetPreview (ref); };
        // Changing mode ends a running asset preview.
        createDock->onModeChanged = [this] { endAssetPreview(); };
        createDock->onGridVisibilityChanged = [this] (bool on)
        {
            if (selectionOverlay != nullptr)
                selectionOverlay->setGridVisible (on);
            updateSelectionOverlayVisibility();
        };
        // A z-order of -1 puts the child in front of its siblings. It stays hidden until
        // openCreate() shows it.
        addAndMakeVisible (*createDock, -1);
        createDock->setVisible (false);
        // The tooltip window only borrows this look-and-feel, so the pointer has to be cleared
        // before the dock is deleted.
        if (tooltipWindow != nullptr)
            tooltipWindow->setLookAndFeel (&createDock->getLookAndFeel());
    }

    if (assetPreviewOverlay == nullptr)
    {
        assetPreviewOverlay = std::make_unique<AssetLibraryPreviewOverlay> (*this);
        addAndMakeVisible (*assetPreviewOverlay, -1);
        assetPreviewOverlay->setVisible (false);
    }

    if (selectionOverlay == nullptr)
    {
        selectionOverlay = std::make_unique<marivolute::create::CreateSelectionOverlay>();
        selectionOverlay->onTargetSelected = [this] (marivolute::create::CreateSelectedTarget target)
        {
            // A pick counts only while a draft is active; with none there is nothing to select on.
            if (createSession != nullptr && createSession->getActiveDraft() != nullptr)
                createSession->setSelectedTarget (target);
        };
        addAndMakeVisible (*selectionOverlay, -1);
        // The true asks for events from nested child components too, so clicks on the faceplate's
        // controls reach the overlay. The listener is removed again before the overlay is deleted.
        addMouseListener (selectionOverlay.get(), true);
        // The overlay hears every click in the editor; one that starts on the
        // dock (drawn over the faceplate in overlay mode) is the dock's.
        selectionOverlay->addNonPickingComponent (*createDock);
        selectionOverlay->setVisible (false);
    }

    // The children added above went in at the front, so a loading overlay that is showing has to
    // be raised over them again.
    if (loadingOverlay != nullptr && loadingOverlay->isVisible())
        loadingOverlay->toFront (false);
}

// Takes the workspace down in reverse order of dependence: whatever borrows the dock or the
// session goes before them.
void MarivolutePluginEditor::destroyCreateWorkspace()
{
    // Dialogs first: they borrow the dock's look-and-feel and their answers
    // act on the session.
    if (createDialogs != nullptr)
        createDialogs->dismissAll();
    // The window holds the dock as its content and has to let go of it before the dock is deleted.
    destroyDetachedWindow();
    if (tooltipWindow != nullptr)
        tooltipWindow->setLookAndFeel (nullptr);
    if (selectionOverlay != nullptr)
    {
        // Unregistered first, or the editor would keep sending mouse events to a deleted overlay.
        // The overlay also goes before the dock it refers to.
        removeMouseListener (selectionOverlay.get());
        selectionOverlay.reset();
    }
    // The dock holds a reference to the session, so it is deleted first.
    createDock.reset();
    createSession.reset();
    assetPreviewOverlay.reset();
}

//==============================================================================
void MarivolutePluginEditor::toggleCreate()
{
    // One control with three outcomes: closed opens, detached brings the window forward, and
    // docked closes. A detached Create is therefore not closed from here.
    if (! createOpen)
        openCreate();
    else if (createDetached == 1 && detachedCreateWindow != nullptr)
        detachedCreateWindow->toFront (true);
    else
        closeCreate();
}

void MarivolutePluginEditor::openCreate()
{
    createCreateWorkspace();
    if (createSession == nullptr || createDock == nullptr || selectionOverlay == nullptr)
        return;

    // The dock may still be the content of a window; it has to be released before it becomes a
    // child of the editor below.
    destroyDetachedWindow();
    createDetached = 0;

    // Remembers what was in use on entry, for restoreEntryEngine(). A custom id counts only when
    // the library can still find it; otherwise the entry is treated as a factory engine and the
    // stored id is null.
    auto* library = processor.getCustomEngineManager();
    const auto customId = processor.getCustomEngineId();
    createEnteredFromCustom = ! customId.isNull() && library != nullptr && library->findEngine (customId) != nullptr;
    createEntryEngineId = createEnteredFromCustom ? customId : juce::Uuid();

    // The processor's index is the default. For a factory entry the name shown in the selector
    // takes precedence when it maps to an index; a negative result leaves the default standing.
    createEntryEngineIndex = processor.getActiveEngineIndex();
    if (! createEnteredFromCustom)
        if (const int i = engineIndexFromKey (engineSelector.getText()); i >= 0)
            createEntryEngineIndex = i;

    // Tracks whether a save took place during this visit. finishCloseCreate() uses it to choose
    // between keeping the processor's engine and restoring the entry one.
    createSavedEngine = false;

    createSession->closeAllDrafts();
    createDock->showEnginesLibrary();
    addAndMakeVisible (*createDock, -1);
    createDock->setUsesHostChrome (true);

    setHomeSection ("engines");
    logCreate (ch::logline::openedDocked);

    createOpen = true;
    applyResizeLimits();
    updateBreadcrumbs();

    // Starts from the plain docked mode; takeDockedSize() settles the real one once the editor has
    // its new width.
    overlayMode = false;
    createDock->setVisible (true);
    createDock->setLiveAnalysisEnabled (liveVisualizersEnabled);
    updateSelectionOverlayVisibility();

    takeDockedSize();

    layoutCreateWorkspace();
    refreshCreateOverlayTargets();

    // The editor's size may have changed, and the layout pass has just raised the header and
    // drawer, so the loading overlay is stretched and raised last.
    if (loadingOverlay != nullptr && loadingOverlay->isVisible())
    {
        loadingOverlay->setBounds (getLocalBounds());
        loadingOverlay->toFront (false);
    }
}

// Asks only when Create is open with unsaved changes; in every other case it finishes at once. The
// dialog is asynchronous, so this method returns before the answer comes.
void MarivolutePluginEditor::closeCreate()
{
    if (! (createOpen && createSession != nullptr && createSession->hasUnsavedChanges()))
    {
        finishCloseCreate();
        return;
    }

    auto window = std::make_unique<juce::AlertWindow> ("Unsaved Create Edits",
                                                       "Save changes to this engine before closing Create?",
                                                       juce::MessageBoxIconType::NoIcon, nullptr);
    window->setLookAndFeel (&createDialogLookAndFeel());
    window->setColour (juce::AlertWindow::backgroundColourId, CreateStyle::panelBase());
    window->setColour (juce::AlertWindow::textColourId, CreateStyle::textPrimary());
    window->setColour (juce::AlertWindow::outlineColourId, CreateStyle::accent());
    window->addButton ("Save", (int) ch::CloseAnswer::save);
    window->addButton ("Discard", (int) ch::CloseAnswer::discard);
    window->addButton ("Cancel", (int) ch::CloseAnswer::cancel);

    // The editor can be deleted while the question is showing, hence the weak pointer. Any answer
    // other than Save or Discard leaves Create open.
    createDialogs->show (std::move (window), [weak = juce::Component::SafePointer<MarivolutePluginEditor> (this)] (int r)
    {
        if (weak == nullptr || r == (int) ch::CloseAnswer::cancel)
            return;
        if (r == (int) ch::CloseAnswer::save)
        {
            // A failed save, or one that raised a question of its own, returns false; Create then
            // stays open and the draft is kept.
            if (! weak->saveCreateDraft())
                return;
        }
        else if (r == (int) ch::CloseAnswer::discard)
        {
            weak->discardCreateDraft (false);
        }
        else
        {
            return;
        }
        weak->finishCloseCreate();
    });
}

// The common end of every close. It copes with missing parts and with Create not being open, and
// is logged only when it was.
void MarivolutePluginEditor::finishCloseCreate()
{
    if (createOpen)
        logCreate (ch::logline::closed);

    // The window goes first, so the dock is no longer its content when it is hidden below.
    destroyDetachedWindow();
    createDetached = 0;
    createOpen = false;
    overlayMode = false;

    if (header != nullptr)
        header->setCreateModeActive (false, baseWidth);

    if (createDock != nullptr)
    {
        createDock->hideGuidedTour();
        createDock->setVisible (false);
    }
    if (selectionOverlay != nullptr)
        selectionOverlay->setVisible (false);

    endAssetPreview();

    if (createSession != nullptr)
        createSession->setActivityFlag (false);

    engineSelector.setTextWhenNothingSelected ({});

    // With no active draft, or after a save, the processor's engine is the one to show. Otherwise
    // an unsaved draft may still be on the faceplate, so the engine from entry is brought back.
    if ((createSession != nullptr && createSession->getActiveDraft() == nullptr) || createSavedEngine)
        syncEngineSkinFromProcessor();
    else
        restoreEntryEngine();

    applyResizeLimits();
    setSize (baseWidth, baseHeight);
    // setSize() triggers a layout only when the size changes. A detached Create already left the
    // editor at its base size, so the pass is run explicitly.
    resized();
}

void MarivolutePluginEditor::restoreEntryEngine()
{
    // The earlier value is kept and put back at the end instead of clearing the flag, so a caller
    // that had already raised the guard still has it raised afterwards.
    const bool previousGuard = selectorGuard;
    selectorGuard = true;

    auto* library = processor.getCustomEngineManager();
    const CustomEngineDefinition* entry = nullptr;
    if (createEnteredFromCustom && library != nullptr)
        entry = library->findEngine (createEntryEngineId);

    // Found in the library: the engine is activated again and the selector set without a
    // notification, so this doesn't count as a user's choice. The index is looked up after
    // activation because the list may have been rebuilt.
    if (entry != nullptr)
    {
        const auto visual = entry->visual; // activating may rebuild the list
        processor.activateCustomEngine (createEntryEngineId);
        if (const int i = library->indexOfEngine (createEntryEngineId); i >= 0)
            engineSelector.setSelectedId (i + 1, juce::dontSendNotification);
        applyCustomEngineVisual (visual);
    }
    else
    {
        // Also the path of a custom entry engine deleted meanwhile: its
        // factory colour comes back.
        const int e = juce::jlimit (0, 4, createEntryEngineIndex);
        processor.setActiveEngine (e);
        // Selector ids are list positions plus one, since a combo box reserves 0 for no selection.
        // If factory engine 2 sits at position 5, id 6 is chosen; without a library or a match,
        // position 2 is assumed and id 3 chosen.
        int i = e;
        if (library != nullptr)
            for (size_t k = 0; k < library->engines.size(); ++k)
                if (library->engines[k].isFactory && library->engines[k].factoryIndex == e)
                {
                    i = (int) k;
                    break;
                }
        engineSelector.setSelectedId (i + 1, juce::dontSendNotification);
        applyFactoryEngine (e);
        if (createSession != nullptr)
            createSession->applyDraftValuesToProcessor();
    }

    selectorGuard = previousGuard;
}

//==============================================================================
bool MarivolutePluginEditor::saveCreateDraft()
{
    if (createSession == nullptr)
        return false;

    // A suspended draft is made active first, so that it is the one saved.
    if (createSession->getActiveDraft() == nullptr && createSession->getSuspendedDraft() != nullptr)
        createSession->resumeSuspendedDraft();

    const auto err = createSession->saveDraft();
    if (err.isNotEmpty() && createSession->lastSaveMetOtherSave())
    {
        // The engine was saved elsewhere meanwhile: the user decides.
        using Over = CreateSession::OverOtherSave;
        auto window = std::make_unique<juce::AlertWindow> ("Engine Saved Elsewhere", err,
                                                           juce::MessageBoxIconType::WarningIcon, nullptr);
        // The button results are the enum's own values, which lets the callback cast the result
        // straight back. Return keeps both and Escape goes back, so neither key overwrites the
        // other save.
        window->addButton ("Keep Both", (int) Over::keepBoth, juce::KeyPress (juce::KeyPress::returnKey));
        window->addButton ("Overwrite", (int) Over::overwrite);
        window->addButton ("Go Back", (int) Over::ask, juce::KeyPress (juce::KeyPress::escapeKey));
        // Sized by its own layout: three buttons and the question fit.
        styleCreateAlertWindow (*window, createDialogLookAndFeel(), "Keep Both", false);
        createDialogs->show (std::move (window), [weak = juce::Component::SafePointer<MarivolutePluginEditor> (this)] (int r)
        {
            // Go Back, or any other result, ends here: nothing is saved and the draft stays as it
            // was.
            if (weak == nullptr || weak->createSession == nullptr || (r != (int) Over::keepBoth && r != (int) Over::overwrite))
                return;
            // The answer is handed to the session first, then the whole save runs again. If that
            // attempt meets a conflict too, the question is asked afresh.
            weak->createSession->answerOtherSave ((Over) r);
            weak->saveCreateDraft();
        }, this);
        return false;
    }
    // Any other error is only reported: OK is the sole button, and both Return and Escape press
    // it.
    if (err.isNotEmpty())
    {
        auto window = std::make_unique<juce::AlertWindow> ("Create Save Failed", err,
                                                           juce::MessageBoxIconType::WarningIcon, nullptr);
        window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
        styleCreateAlertWindow (*window, createDialogLookAndFeel(), "OK", false);
        window->setSize (420, 186);
        createDialogs->show (std::move (window), nullptr, this);
        logCreate (ch::logline::saveFailed);
        return false;
    }

    // The library has a new or changed entry now, so the lists and faceplate are refreshed before
    // success is reported.
    showLibraryEngineInUse();
    createSavedEngine = true;
    logCreate (ch::logline::savedDraft);
    // The Save pressed goes away with nothing left to save: say it worked.
    // A save kept as a copy beside another window's save says so.
    if (createDock != nullptr)
    {
        const auto& warning = createSession->getLastSaveWarning();
        createDock->showSavedNotice (warning.isNotEmpty() ? warning : juce::String ("Saved to your library"));
    }
    return true;
}

// With confirm set, the question appears only if the user's setting asks for it and there are
// unsaved changes. Agreeing calls this method again with false, which goes straight to the
// discard.
void MarivolutePluginEditor::discardCreateDraft (bool confirm)
{
    if (createSession == nullptr)
        return;

    if (confirm && confirmBeforeDiscard && createSession->hasUnsavedChanges())
    {
        showCreateConfirmDialog (createDialogLookAndFeel(), "Discard Create Edits",
                                 "Discard the current engine draft and restore the saved baseline?", "Discard",
                                 [weak = juce::Component::SafePointer<MarivolutePluginEditor> (this)]
                                 {
                                     if (weak != nullptr)
                                         weak->discardCreateDraft (false);
                                 });
        return;
    }

    // As when saving, a suspended draft is resumed first so that the revert applies to it.
    if (createSession->getActiveDraft() == nullptr && createSession->getSuspendedDraft() != nullptr)
        createSession->resumeSuspendedDraft();
    createSession->revertDraft();
    // Clears the saved mark, so a later close with the draft still active restores the engine from
    // entry.
    createSavedEngine = false;
    logCreate (ch::logline::discardedDraft);
}

// Returns at once; onConfirm runs later, and only for the confirm button (result 1). Cancel and
// Escape give 0 and do nothing. The action must guard whatever it captures, and the look-and-feel
// must outlive the dialog.
void MarivolutePluginEditor::showCreateConfirmDialog (juce::LookAndFeel& lookAndFeel, const juce::String& title,
                                                      const juce::String& message, const juce::String& confirmButtonName,
                                                      std::function<void()> onConfirm)
{
    auto window = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::WarningIcon, nullptr);
    window->addButton (confirmButtonName, 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    styleCreateAlertWindow (*window, lookAndFeel, confirmButtonName, true);
    // Set after styling, so this fixed size is the one that holds.
    window->setSize (430, 192);
    createDialogs->show (std::move (window), [action = std::move (onConfirm)] (int r)
    {
        if (r == 1 && action)
            action();
    }, this);
}

void MarivolutePluginEditor::styleCreateAlertWindow (juce::AlertWindow& window, juce::LookAndFeel& lookAndFeel,
                                                     const juce::String& primaryButtonName, bool danger)
{
    ch::styleCreateAlertWindow (window, lookAndFeel, primaryButtonName, danger);
}

//==============================================================================
void MarivolutePluginEditor::detachCreateWindow()
{
    if (! (createOpen && createDetached == 0 && createDock != nullptr))
        return;

    createDetached = 1;
    overlayMode = false;
    if (header != nullptr)
        header->setCreateModeActive (false, baseWidth);

    createDock->setOverlayMode (false);
    createDock->setUsesHostChrome (true);
    createDock->setVisible (true);
    // The dock leaves the editor before the window takes it as content. The window gets it by
    // reference, while createDock remains its owner.
    removeChildComponent (createDock.get());

    const auto size = ch::detachedWindowSize (getDockWidth(), baseHeight, uiScale);
    detachedCreateWindow.reset();
    detachedCreateWindow = std::make_unique<DetachedCreateWindow> (*this, *createDock, size.x, size.y);
    logCreate (ch::logline::detachedWindow);

    createDock->refreshFromSession();
    // Applies the current section again now that the dock is in its new place.
    setHomeSection (homeSection);
    updateBreadcrumbs();

    applyResizeLimits();
    // The dock no longer needs room here, so the editor returns to its base size.
    setSize (baseWidth, baseHeight);
    resized();
    updateSelectionOverlayVisibility();
}

// The reverse of detachCreateWindow(), and ignored unless Create is open in its own window.
void MarivolutePluginEditor::dockCreateWindow()
{
    if (! (createOpen && createDock != nullptr && createDetached == 1))
        return;

    // The window must release the dock before the editor adopts it as a child again.
    destroyDetachedWindow();
    createDetached = 0;
    overlayMode = false;

    addAndMakeVisible (*createDock, -1);
    createDock->setUsesHostChrome (true);
    createDock->setVisible (true);
    createDock->setLiveAnalysisEnabled (liveVisualizersEnabled);
    logCreate (ch::logline::dockedWindow);

    applyResizeLimits();
    // The width and overlay mode are settled first, because the layout below depends on both.
    takeDockedSize();

    layoutCreateWorkspace();
    updateSelectionOverlayVisibility();
    refreshCreateOverlayTargets();
    resized();
}

void MarivolutePluginEditor::destroyDetachedWindow()
{
    if (detachedCreateWindow == nullptr)
        return;
    // Takes the dock out of the window before the window is deleted; dockCreateWindow() goes on
    // using the same dock.
    detachedCreateWindow->clearContentComponent();
    detachedCreateWindow->setVisible (false);
    detachedCreateWindow.reset();
}

//==============================================================================
void MarivolutePluginEditor::layoutCreateWorkspace()
{
    if (createDock == nullptr || selectionOverlay == nullptr)
        return;

    ch::WorkspaceLayoutInput in;
    in.editorWidth = getWidth();
    in.editorHeight = getHeight();
    in.baseWidth = baseWidth;
    in.baseHeight = baseHeight;
    in.headerHeight = headerHeight();
    in.dockWidth = getDockWidth();
    in.docked = isCreateDocked();
    in.overlayMode = overlayMode;
    const auto placed = ch::layoutWorkspace (in);

    selectionOverlay->setBounds (placed.selectionOverlay);
    createDock->setLiveFaceplateBounds (getFaceplateBounds());

    // A dock too small for the library's pages shows one card: the
    // header's library tabs would all lead to it.
    if (header != nullptr)
        header->setLibraryTabsOffered (! in.docked
                                       || ! marivolute::create::docklayout::isCompact (placed.dock.getWidth(), placed.dock.getHeight()));

    // Each toFront() call lands above the one before, so docked the order from the back is
    // selection overlay, visible preview, dock. The false keeps keyboard focus where it is.
    if (in.docked)
    {
        // Only a docked panel is placed from here; a detached one belongs to its window's layout.
        createDock->setBounds (placed.dock);
        if (assetPreviewOverlay != nullptr)
            assetPreviewOverlay->setBounds (placed.previewOverlay);
        selectionOverlay->toFront (false);
        if (assetPreviewOverlay != nullptr && assetPreviewOverlay->isVisible())
            assetPreviewOverlay->toFront (false);
        createDock->toFront (false);
    }
    else
    {
        // Over the faceplate to frame the selection; it takes no clicks here.
        selectionOverlay->toFront (false);
        if (assetPreviewOverlay != nullptr)
        {
            assetPreviewOverlay->setBounds (placed.previewOverlay);
            if (assetPreviewOverlay->isVisible())
                assetPreviewOverlay->toFront (false);
        }
    }

    // Raised last, the header and then the drawer stay above everything placed in this pass.
    if (header != nullptr)
        header->toFront (false);
    drawer.toFront (false);
}
