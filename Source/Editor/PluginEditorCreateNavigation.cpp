// Steering Create from the header's tabs, the options menu and the
// faceplate: the home library section, the breadcrumbs, the selection
// overlay and its targets, and the asset-library preview on the faceplate.

#include "PluginEditor.h"
#include "AssetPreview.h"
#include "CreateHostRules.h"
#include "DetachedCreateWindow.h"

#include "../Create/Dock/CreateDockPanel.h"
#include "../Create/Dock/CreateSelectionOverlay.h"
#include "../Create/Model/CreateSession.h"
#include "../Processor/PluginProcessor.h"
#include "../UI/TopHeaderBar.h"

namespace ch = marivolute::createhost;
using marivolute::create::CreateElementKind;

//==============================================================================
void MarivolutePluginEditor::installCreateHeaderActions (marivolute::ui::TopHeaderBar& bar)
{
    // Position alone ties a header button to its action: the lambdas take nothing and return
    // nothing, so two swapped ones would still compile and merely run the wrong command. They hold
    // a bare this, so the bar must not call them once the editor is gone.
    bar.setCreateActionCallbacks ([this] { onCreateHome(); }, [this] { onCreateNewDraft(); },
                                  [this] { onCreateDraftOverview(); }, [this] { onCreateVisualTopology(); },
                                  [this] { onCreateDspSoundChain(); }, [this] { onCreateGuidedTour(); },
                                  [this] { onCreateOptions(); }, [this] { saveCreateDraft(); }, [this] { closeCreate(); });
    bar.setLibrarySectionCallbacks ([this] { onLibraryEngines(); }, [this] { onLibraryAssets(); },
                                    [this] { onLibraryCores(); });
}

namespace
{
/** The library shown by a home action: the dock's page when there is a
    dock, else (with a session) every draft closed. */
void showHome (marivolute::create::CreateDockPanel* dock, CreateSession* session,
               void (marivolute::create::CreateDockPanel::*page)())
{
    // The page counts only on the dock path; without a dock every section gives the same result,
    // and with neither dock nor session nothing happens.
    if (dock != nullptr)
        (dock->*page)();
    else if (session != nullptr)
        session->closeAllDrafts();
}
} // namespace

/** The home and library tabs: what each logs, the dock's page it shows and
    the section the header marks. */
struct CreateHomeAction
{
    const char* log;
    // Called as (dock->*page)(), so a new page needs a CreateDockPanel method that takes no
    // arguments.
    void (marivolute::create::CreateDockPanel::*page)();
    const char* section;
};

namespace
{
// Differs from libraryEngines only in the logged text, which tells the home button from the
// engines tab in the log.
const CreateHomeAction homeEngines { "home: engines", &marivolute::create::CreateDockPanel::showEnginesLibrary, "engines" };
const CreateHomeAction libraryEngines { "home section: engines", &marivolute::create::CreateDockPanel::showEnginesLibrary,
                                        "engines" };
const CreateHomeAction libraryAssets { "home section: assets", &marivolute::create::CreateDockPanel::showAssetsLibrary,
                                       "assets" };
const CreateHomeAction libraryCores { "home section: cores", &marivolute::create::CreateDockPanel::showCoresLibrary, "cores" };
} // namespace

// Marks the section whether or not showHome found a dock or a session to act on, so the header
// follows the click in either case.
void MarivolutePluginEditor::goHome (const CreateHomeAction& action)
{
    logCreate (action.log);
    showHome (createDock.get(), createSession.get(), action.page);
    setHomeSection (action.section);
}

void MarivolutePluginEditor::onCreateHome()
{
    goHome (homeEngines);
}

// The dock sees a key only while Create is open. Returning false tells JUCE the key was not used,
// and it then offers the key to the parent component.
bool MarivolutePluginEditor::keyPressed (const juce::KeyPress& key)
{
    return createOpen && createDock != nullptr && createDock->keyPressed (key);
}

void MarivolutePluginEditor::onLibraryEngines()
{
    goHome (libraryEngines);
}

void MarivolutePluginEditor::onLibraryAssets()
{
    goHome (libraryAssets);
}

void MarivolutePluginEditor::onLibraryCores()
{
    goHome (libraryCores);
}

// Goes to the session alone; the dock is not told from here.
void MarivolutePluginEditor::onCreateNewDraft()
{
    logCreate ("new draft");
    if (createSession != nullptr)
        createSession->newEngineDraft();
}

void MarivolutePluginEditor::onCreateDraftOverview()
{
    logCreate ("draft overview");
    // The walk itself, whatever the dock showed (All Controls, the sound
    // chain, an inspector).
    if (createSession != nullptr && createSession->getActiveDraft() != nullptr)
    {
        // Without a dock there is no page to switch, so dropping the selection is what remains of
        // going back to the overview.
        if (createDock != nullptr)
            createDock->showDraftOverview();
        else
            createSession->clearSelection();
    }
}

void MarivolutePluginEditor::onCreateVisualTopology()
{
    logCreate ("workspace: visual topology");
    if (createDock != nullptr)
        createDock->showVisualEditor();
}

void MarivolutePluginEditor::onCreateDspSoundChain()
{
    logCreate ("workspace: dsp sound chain");
    if (createDock != nullptr)
        createDock->showSoundEngine();
}

void MarivolutePluginEditor::onCreateGuidedTour()
{
    logCreate ("guided tutorial");
    if (createDock != nullptr)
        createDock->startGuidedTour();
}

void MarivolutePluginEditor::onCreateOptions()
{
    logCreate (ch::logline::optionsMenu);
    showCreateOptionsMenu();
}

//==============================================================================
void MarivolutePluginEditor::showCreateOptionsMenu()
{
    // Past this point the session is known to exist, which the reads of its draft and audition
    // state below rely on.
    if (! createOpen || createSession == nullptr)
        return;
    logCreate (ch::logline::optionsMenu);

    // A snapshot taken while the menu is built. The menu stays open after this method returns, so
    // handleCreateOptionsMenuResult looks up the session and draft again instead of relying on
    // these values.
    ch::OptionsMenuState state;
    state.createOpen = createOpen;
    state.docked = createDetached == 0;
    state.draftOpen = createSession->getActiveDraft() != nullptr;
    state.unsaved = createSession->hasUnsavedChanges();
    state.hqAudition = createSession->getHqAudition();
    // draftOpen is tested first because getActiveDraft() is null without a draft; the next line
    // skips the review for the same reason.
    state.singleCore = state.draftOpen && createSession->getActiveDraft()->visual.hq_control_hidden;
    state.saveReady = state.draftOpen && createSession->reviewDraft().canSave;
    state.selectionOverlayEnabled = selectionOverlayEnabled;
    state.liveVisualizersEnabled = liveVisualizersEnabled;
    state.confirmBeforeDiscard = confirmBeforeDiscard;

    auto menu = ch::makeOptionsMenu (ch::buildOptionsMenuEntries (state));
    menu.setLookAndFeel (&engineSelector.getLookAndFeel());

    // An empty rectangle means that no button position is known; the mouse position then takes its
    // place further down.
    juce::Rectangle<int> anchor = header != nullptr ? header->getOptionsButtonScreenBounds() : juce::Rectangle<int>();
    juce::Component* parent = this;
    // With Create out of the editor, both the anchor and the menu's parent move to whatever shows
    // Create now: the detached window first, else the dock itself.
    if (! isCreateDocked())
    {
        if (detachedCreateWindow != nullptr)
        {
            auto* windowHeader = detachedCreateWindow->getHeader();
            // Falls back to an empty rectangle instead of keeping the main header's button, which
            // belongs to another window than the one the menu is about to open in.
            anchor = windowHeader != nullptr && detachedCreateWindow->getContentComponent() != nullptr
                         ? windowHeader->getOptionsButtonScreenBounds()
                         : juce::Rectangle<int>();
            parent = detachedCreateWindow.get();
        }
        else if (createDock != nullptr)
        {
            anchor = createDock->getOptionsButtonScreenBounds();
            parent = createDock.get();
        }
    }

    const auto mouse = juce::Desktop::getMousePosition();
    // The probe picks the display whose user area limits the menu. A 40 by 24 button at (100, 50)
    // gives its centre (120, 62); an anchor without width or height gives the mouse position.
    const auto probe = anchor.getWidth() > 0 && anchor.getHeight() > 0 ? anchor.getCentre() : mouse;
    anchor = ch::placeOptionsMenuAnchor (anchor, mouse, ch::displayUserAreaAround (probe));

    // Returns at once and the choice arrives later through the callback. The editor may be deleted
    // while the menu is open, hence the SafePointer instead of a bare this. The parent makes JUCE
    // show the menu inside that component, not in a desktop window of its own.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (anchor).withMinimumWidth (214).withParentComponent (parent),
                        [weak = juce::Component::SafePointer<MarivolutePluginEditor> (this)] (int result)
                        {
                            if (weak != nullptr)
                                weak->handleCreateOptionsMenuResult (result);
                        });
}

void MarivolutePluginEditor::handleCreateOptionsMenuResult (int id)
{
    namespace id_ = ch::optionid;
    // JUCE reports 0 when the menu is dismissed without a choice. A new entry needs an id no
    // greater than last, or it is dropped here before it reaches the switch.
    if (id <= 0 || id > id_::last)
        return;

    // Fetched anew because the session, the dock or the draft may have gone while the menu was
    // open.
    auto* session = createSession.get();
    auto* dock = createDock.get();
    const bool draftOpen = session != nullptr && session->getActiveDraft() != nullptr;
    const auto repaintPreview = [this]
    {
        if (assetPreviewOverlay != nullptr)
            assetPreviewOverlay->repaint();
    };

    switch (id)
    {
        case id_::home:
            logCreate ("menu: home engines");
            showHome (dock, session, &marivolute::create::CreateDockPanel::showEnginesLibrary);
            setHomeSection ("engines");
            break;
        case id_::newDraft:
            logCreate ("menu: new draft");
            if (session != nullptr)
                session->newEngineDraft();
            break;
        case id_::draftOverview:
            logCreate ("menu: draft overview");
            // draftOpen already implies a session, so the pointer needs no check of its own.
            if (draftOpen)
                session->clearSelection();
            break;
        case id_::save:
            saveCreateDraft();
            break;
        case id_::discard:
            discardCreateDraft (true);
            break;
        case id_::visualTopology:
            logCreate ("menu: visual topology");
            if (dock != nullptr)
                dock->showVisualEditor();
            break;
        case id_::close:
            closeCreate();
            break;
        case id_::previewCore1:
        case id_::previewCore2:
            // One branch serves both entries: the comparison gives true for previewCore2 and false
            // for previewCore1.
            if (session != nullptr)
                session->setHqAudition (id == id_::previewCore2);
            repaintPreview();
            break;
        case id_::selectionOverlay:
            logCreate ("menu: selection overlay");
            // Flipped first, since updateSelectionOverlayVisibility reads the new value to show or
            // hide the overlay.
            selectionOverlayEnabled = ! selectionOverlayEnabled;
            updateSelectionOverlayVisibility();
            break;
        case id_::visualizers:
            logCreate ("menu: sound-chain visualizers");
            // The flag changes even without a dock, so the menu's next snapshot shows the new
            // choice; a dock that exists is told at once.
            liveVisualizersEnabled = ! liveVisualizersEnabled;
            if (dock != nullptr)
                dock->setLiveAnalysisEnabled (liveVisualizersEnabled);
            break;
        case id_::confirmDiscard:
            logCreate ("menu: confirm discard toggle");
            confirmBeforeDiscard = ! confirmBeforeDiscard;
            break;
        case id_::resetPreview:
            // The draft's values go to the processor before the repaint, so the preview is drawn
            // after they have changed.
            if (session != nullptr)
                session->applyDraftValuesToProcessor();
            repaintPreview();
            break;
        case id_::soundChain:
            logCreate ("menu: dsp sound chain");
            if (dock != nullptr)
                dock->showSoundEngine();
            break;
        case id_::copyReview:
            logCreate ("menu: copied review summary");
            copyReviewSummaryToClipboard();
            break;
        case id_::window:
            // A toggle: the same entry detaches a docked Create and docks it otherwise.
            if (isCreateDocked())
                detachCreateWindow();
            else
                dockCreateWindow();
            break;
        default:
            break;
    }
}

// The result says whether there was a session to review, not whether the text reached the
// clipboard.
bool MarivolutePluginEditor::copyReviewSummaryToClipboard()
{
    if (createSession == nullptr)
        return false;
    // On Linux the clipboard is the X11 selection; without a display JUCE
    // copies nothing and says so only in a debug build.
    juce::SystemClipboard::copyTextToClipboard (ch::buildReviewSummaryText (createSession->reviewDraft()));
    return true;
}

//==============================================================================
void MarivolutePluginEditor::setHomeSection (const juce::String& section)
{
    // Normalised once and stored, so the main header and a detached window's header get the same
    // section.
    homeSection = ch::normaliseHomeSection (section);
    if (header != nullptr)
        header->setLibrarySection (homeSection);
    if (detachedCreateWindow != nullptr)
        if (auto* windowHeader = detachedCreateWindow->getHeader())
            windowHeader->setLibrarySection (homeSection);
}

void MarivolutePluginEditor::setBreadcrumb (const juce::String& title, const juce::String& subtitle, bool inDraft,
                                            bool unsaved)
{
    // Worked out once for both headers, so they cannot show different titles or unsaved marks.
    const auto shown = ch::shownBreadcrumb ({ title, subtitle, inDraft, unsaved });
    if (header != nullptr)
        header->setBreadcrumb (shown.title, shown.subtitle, shown.inDraft, shown.unsaved);
    if (detachedCreateWindow != nullptr)
        if (auto* windowHeader = detachedCreateWindow->getHeader())
            windowHeader->setBreadcrumb (shown.title, shown.subtitle, shown.inDraft, shown.unsaved);
}

void MarivolutePluginEditor::updateBreadcrumbs()
{
    if (! createOpen || createSession == nullptr)
        return;

    const auto crumb = ch::sessionBreadcrumb (*createSession);
    if (crumb.inDraft)
    {
        // The earlier guard value is saved and put back instead of being set to false; when a
        // caller already holds the guard, it stays held after this block.
        const bool previous = selectorGuard;
        selectorGuard = true;
        // A JUCE combo box shows this text only while no item is selected, which is why the id is
        // set to 0 next. The draft's title thus appears in the selector without being one of its
        // items, and dontSendNotification keeps the change from being reported as a choice of
        // engine.
        engineSelector.setTextWhenNothingSelected (crumb.title);
        engineSelector.setSelectedId (0, juce::dontSendNotification);
        engineSelector.repaint();
        selectorGuard = previous;
    }
    setBreadcrumb (crumb.title, crumb.subtitle, crumb.inDraft, crumb.unsaved);
}

void MarivolutePluginEditor::updateSelectionOverlayVisibility()
{
    if (selectionOverlay == nullptr)
        return;
    const bool draftOpen = createSession != nullptr && createSession->getActiveDraft() != nullptr;
    // Detached, the faceplate keeps showing what is selected but plays as
    // usual: controls are picked in the window, as its inspector says.
    const bool docked = createDetached == 0;
    selectionOverlay->setPicking (docked);
    // Three conditions have to hold together: the user's toggle, Create being open and a draft
    // being open. Being docked is not one of them; it decides picking only.
    selectionOverlay->setVisible (selectionOverlayEnabled && createOpen && draftOpen);
    if (createDock != nullptr)
        createDock->setFaceplatePicking (docked);
    // draftOpen guarantees the session here. Without a draft the overlay keeps its last target,
    // but the line above has just hidden it.
    if (draftOpen)
        selectionOverlay->setSelectedTarget (createSession->getSelection());
}

//==============================================================================
namespace
{
// Ties a control's id and label to its two flags in the visual. The flags are pointers to members,
// so one loop can read them from whichever visual is current without a branch for each control.
struct TargetRow
{
    const char* id;
    const char* label;
    // The table uses 3 for the knobs, 4 for the slider and 5 for the switch; buildSelectionTargets
    // gives the background 2.
    int kind;
    bool marivolute::CustomEngineVisual::*hidden;
    bool marivolute::CustomEngineVisual::*locked;
};

// The faceplate's selectable controls in pick order; the background follows.
const TargetRow targetRows[] = {
    { "rate", "Rate Knob", 3, &marivolute::CustomEngineVisual::rate_control_hidden, &marivolute::CustomEngineVisual::rate_control_locked },
    { "depth", "Depth Knob", 3, &marivolute::CustomEngineVisual::depth_control_hidden, &marivolute::CustomEngineVisual::depth_control_locked },
    { "offset", "Offset Knob", 3, &marivolute::CustomEngineVisual::offset_control_hidden, &marivolute::CustomEngineVisual::offset_control_locked },
    { "width", "Width Knob", 3, &marivolute::CustomEngineVisual::width_control_hidden, &marivolute::CustomEngineVisual::width_control_locked },
    { "color", "Color Slider", 4, &marivolute::CustomEngineVisual::color_control_hidden, &marivolute::CustomEngineVisual::color_control_locked },
    { "mix", "Mix Knob", 3, &marivolute::CustomEngineVisual::mix_control_hidden, &marivolute::CustomEngineVisual::mix_control_locked },
    { "hq", "Core Switch", 5, &marivolute::CustomEngineVisual::hq_control_hidden, &marivolute::CustomEngineVisual::hq_control_locked },
};
} // namespace

std::vector<CreateSelectionTarget> MarivolutePluginEditor::buildSelectionTargets()
{
    // Paired with targetRows by index alone, so both lists must keep the same order and length.
    // Index 4, for instance, joins colorSlider to the "color" row; moving one without the other
    // would give a control another one's id, label and flags.
    std::array<juce::Component*, 7> components { &rateKnob, &depthKnob, &offsetKnob, &widthKnob, &colorSlider, &mixKnob, &hqSwitch };

    std::vector<CreateSelectionTarget> targets;
    // Seven controls and the background.
    targets.reserve (8);
    for (size_t i = 0; i < components.size(); ++i)
    {
        const auto& row = targetRows[i];
        CreateSelectionTarget t (row.id, row.label, row.id, row.kind, components[i]);
        // Copied from the visual when the list is built. A later change to a hidden or locked flag
        // reaches the overlay only when refreshCreateOverlayTargets runs again.
        t.hidden = currentVisual.*row.hidden;
        t.locked = currentVisual.*row.locked;
        targets.push_back (std::move (t));
    }

    // The background has no component of its own, so it is given a function for its bounds. It
    // goes in last, after the controls that lie on it.
    CreateSelectionTarget background ("background", "Background", {}, 2, nullptr);
    // Asks for the faceplate's rectangle at the time of the call, so a resize needs no new target.
    // Once the editor is gone it answers with an empty rectangle.
    background.boundsGetter = [weak = juce::Component::SafePointer<MarivolutePluginEditor> (this)]
    { return weak != nullptr ? weak->getFaceplateBounds() : juce::Rectangle<int>(); };
    targets.push_back (std::move (background));
    return targets;
}

void MarivolutePluginEditor::refreshCreateOverlayTargets()
{
    if (selectionOverlay == nullptr)
        return;

    selectionOverlay->setTargets (buildSelectionTargets());
    // The old registrations go before the loop below adds the current ones, so that it starts from
    // an empty set.
    selectionOverlay->clearTargetComponents();
    // A control and its readout or label share one id, so both stand for the same target:
    // rateReadout leads to "rate" just as rateKnob does.
    const std::pair<const char*, std::array<juce::Component*, 2>> registrations[] = {
        { "rate", { &rateKnob, &rateReadout } },       { "depth", { &depthKnob, &depthReadout } },
        { "offset", { &offsetKnob, &offsetReadout } }, { "width", { &widthKnob, &widthReadout } },
        { "color", { &colorSlider, &colorReadout } },  { "mix", { &mixKnob, &mixReadout } },
        { "hq", { &hqSwitch, &hqLabel } },
    };
    for (const auto& [id, parts] : registrations)
        for (auto* c : parts)
            selectionOverlay->registerTargetComponent (id, *c);
}

void MarivolutePluginEditor::mouseDown (const juce::MouseEvent& e)
{
    // Only the faceplate's width counts, not the dock beside it: with a baseWidth of 900, a click
    // at x 899 selects the background and one at 900 does not. Child components that take the
    // click themselves do not bring it here.
    if (isCreateDocked() && createSession != nullptr && e.x < baseWidth)
    {
        marivolute::create::CreateSelectedTarget background;
        background.kind = CreateElementKind::background;
        background.id = "background";
        background.label = "Background";
        createSession->setSelectedTarget (background);
    }
}

//==============================================================================
void MarivolutePluginEditor::endAssetPreview()
{
    if (assetPreviewOverlay == nullptr)
        return;
    // The session ends its own preview first; the faceplate's visual is put back after that.
    if (createSession != nullptr)
        createSession->endAssetPreview();
    restorePreviewedVisual();
    assetPreviewOverlay->clearPreview();
}

void MarivolutePluginEditor::restorePreviewedVisual()
{
    // Makes the call harmless when no live preview is running: the backup is then stale or was
    // never filled, and must not be applied.
    if (! previewActive)
        return;
    // The flag is cleared and the backup copied before the visual is applied, so a call that comes
    // back here meanwhile returns early, and what is being applied is not the member itself.
    previewActive = false;
    const auto backup = previewBackupVisual;
    applyCustomEngineVisual (backup);
}

void MarivolutePluginEditor::showAssetPreview (const marivolute::EngineAssetRef& ref)
{
    if (assetPreviewOverlay == nullptr)
        return;

    // A suspended draft gets the first try. A live preview still on the faceplate is undone
    // beforehand, so the two do not mix. An empty string from the session means the preview was
    // taken; any other answer falls through to the paths below.
    if (createSession != nullptr && createSession->getSuspendedDraft() != nullptr)
    {
        restorePreviewedVisual();
        if (createSession->previewAssetOnSuspendedDraft (ref, {}).isEmpty())
        {
            assetPreviewOverlay->clearPreview();
            layoutCreateWorkspace();
            return;
        }
    }

    if (isLivePreviewRole (ref.role))
    {
        // The backup is taken only for the first of several previews. Going from asset A to asset
        // B keeps the original look as the backup, not the look with A in it.
        if (! previewActive)
        {
            previewBackupVisual = currentVisual;
            previewActive = true;
        }
        // Starts from the backup, not from what is shown, so B replaces A instead of being added
        // to it, and ending the preview returns to the original look.
        auto visual = previewBackupVisual;
        applyAssetToVisual (visual, ref);
        applyCustomEngineVisual (visual);
        assetPreviewOverlay->clearPreview();
        layoutCreateWorkspace();
        return;
    }

    // Other roles do not change the visual here. The overlay gets the asset before the layout
    // runs, so the layout finds the new one in place.
    assetPreviewOverlay->asset = ref;
    assetPreviewOverlay->setVisible (false);
    assetPreviewOverlay->repaint();
    layoutCreateWorkspace();
}
