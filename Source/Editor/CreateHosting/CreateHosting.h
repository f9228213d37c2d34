#pragma once

// Create hosted in the plug-in's editor: its session, dock, dialogs, the
// selection and asset-preview overlays over the faceplate, the detached
// window, the three places Create shows in (docked beside the faceplate,
// docked over its right edge, in a window of its own), save and discard,
// and the engine Create was opened from. It hears the session itself and
// reaches the faceplate through FaceplatePort.

#include "AssetPreview.h"
#include "CreateDialogs.h"
#include "DockReveal.h"
#include "EntryEngine.h"
#include "FaceplatePort.h"

#include "../../Platform/WindowNotices.h"

#include <functional>
#include <memory>
#include <vector>

class CreateSession;

namespace marivolute
{
class CreateHost;
struct EngineAssetRef;
} // namespace marivolute

namespace marivolute::ui
{
class OnDemandTooltips;
class TopHeaderBar;
}

namespace marivolute::create
{
class CreateDockPanel;
class CreateSelectionOverlay;
} // namespace marivolute::create

namespace marivolute::createhost
{
class DetachedCreateWindow;
struct HomeAction;

/** What the editor lends Create besides its faceplate. Any of them may be
    missing (null). */
struct EditorChrome
{
    /** The header bar whose Create section (tabs, breadcrumb, Save, Close)
        Create drives. */
    ui::TopHeaderBar* header = nullptr;
    /** Names the draft open while Create shows one. */
    juce::ComboBox* engineSelector = nullptr;
    /** Stay above Create's parts, in this order (the header, the drawer). */
    std::vector<juce::Component*> inFront;
    /** Stays above everything while it shows. */
    juce::Component* loadingScreen = nullptr;
    /** Takes the dock's look once the dock is built. */
    ui::OnDemandTooltips* tooltips = nullptr;
    /** The header bar of a detached window; without one the window shows the
        dock alone. */
    std::function<std::unique_ptr<ui::TopHeaderBar>()> makeWindowHeader;
};

/** Message thread only. Built with the editor, it builds the session, the
    dock and the overlays on Create's first opening, and lets them go with
    itself, in this order: open dialogs, the detached window, the selection
    overlay, the dock, the session, the preview overlay. */
class CreateHosting
{
public:
    /** Installs Create's actions on the chrome's header. */
    CreateHosting (juce::Component& editor, FaceplatePort& faceplate, CreateHost& host, EditorChrome chrome);
    ~CreateHosting();

    //==============================================================================
    // The three places, save and discard
    /** Opens Create docked; open and detached, brings the window forward;
        open and docked, closes it. */
    void toggleCreate();
    void openCreate();
    /** Asks about unsaved edits first. */
    void closeCreate();
    void finishCloseCreate();
    bool saveCreateDraft();
    void discardCreateDraft (bool confirm);
    void detachCreateWindow();
    void dockCreateWindow();

    //==============================================================================
    // The editor's layout pass: the overlay mode the editor's width gives,
    // then, after the faceplate's controls are placed, the targets and
    // Create's parts.
    void followEditorWidth();
    void refreshCreateOverlayTargets();
    void layoutCreateWorkspace();

    /** A click on the editor outside its children: while docked, one on the
        faceplate selects its background. */
    void editorClicked (juce::Point<int> position);
    /** Undo and Redo reach an open Create from anywhere in the editor. */
    bool keyPressed (const juce::KeyPress& key);
    /** The Text tab previews the selected control's value: it follows a
        change of that control. */
    void followValueInTextPreview (const juce::String& parameterId);

    //==============================================================================
    // Navigation: the header's tabs, the options menu, the faceplate preview
    // of the asset library.
    void onCreateHome();
    void onCreateNewDraft();
    void onCreateDraftOverview();
    void onCreateVisualTopology();
    void onCreateDspSoundChain();
    void onCreateGuidedTour();
    void onCreateOptions();
    void onLibraryEngines();
    void onLibraryAssets();
    void onLibraryCores();
    void showCreateOptionsMenu();
    void handleCreateOptionsMenuResult (int result);
    void setHomeSection (const juce::String& section);
    void showAssetPreview (const EngineAssetRef& ref);

    /** With Create docked: shows the dock now or, in a host's window, once
        the editor's size has settled there (after docking widened it, or
        after any other change of size the editor makes). */
    void showDockOnceSized();

    //==============================================================================
    // Read access for the editor, tools and tests.
    bool isCreateOpen() const noexcept { return createOpen; }
    bool isCreateDetached() const noexcept { return createOpen && detached; }
    bool isCreateDocked() const noexcept { return createOpen && ! detached; }
    bool isCreateOverlayMode() const noexcept { return overlayMode; }
    /** Docked, or closed or detached with the editor still as wide as the
        dock made it until the host has seen the dock go: the editor lays
        itself out for the dock's room meanwhile, and leaves it empty. */
    bool holdsDockRoom() const noexcept { return isCreateDocked() || dockRoomHeld; }
    /** The docked panel's width at the faceplate's scale. */
    int getDockWidth() const;
    CreateSession* getCreateSession() const noexcept { return session.get(); }
    marivolute::create::CreateDockPanel* getCreateDock() const noexcept { return dock.get(); }
    marivolute::create::CreateSelectionOverlay* getSelectionOverlay() const noexcept { return selectionOverlay.get(); }
    DetachedCreateWindow* getDetachedCreateWindow() const noexcept { return detachedWindow.get(); }
    AssetLibraryPreviewOverlay* getAssetPreviewOverlay() const noexcept { return previewOverlay.get(); }
    CreateDialogs& getCreateDialogs() noexcept { return dialogs; }
    const juce::String& getHomeSection() const noexcept { return homeSection; }
    FaceplatePort& getFaceplate() const noexcept { return faceplate; }

private:
    void createCreateWorkspace();
    void subscribeToSession();
    void installHeaderActions (ui::TopHeaderBar& bar);
    void takeDockedSize();
    void revealDock();
    /** The dock is leaving the editor (closed or detached): in a host's
        window the editor keeps its width, laid out without the dock, until
        giveBackDockRoom has shown the host the dock gone and the host has
        taken its turns; elsewhere it goes back to the faceplate's width at
        once. */
    void holdDockRoom();
    void giveBackDockRoom();
    void releaseDockRoom();
    void retireDetachedWindow();
    void destroyDetachedWindow();
    void deleteRetiredWindows();
    void restoreEntryEngine();
    void showLibraryEngineInUse();
    void keepChromeInFront();

    void goHome (const HomeAction& action);
    void setBreadcrumb (const juce::String& title, const juce::String& subtitle, bool inDraft, bool unsaved);
    void updateBreadcrumbs();
    void updateSelectionOverlayVisibility();
    void endAssetPreview();
    void restorePreviewedVisual();
    bool copyReviewSummaryToClipboard();
    void showCreateConfirmDialog (const juce::String& title, const juce::String& message,
                                  const juce::String& confirmButtonName, std::function<void()> onConfirm);
    juce::LookAndFeel& dialogLookAndFeel();
    /** What Create's boxes are centred and fitted over: the Engine Builder
        window's content when Create is detached, else the editor. */
    juce::Component& dialogParent();
    void logCreate (const juce::String& text);

    juce::Component& editor;
    FaceplatePort& faceplate;
    CreateHost& host;
    const EditorChrome chrome;

    CreateDialogs dialogs;
    std::unique_ptr<CreateSession> session;
    std::unique_ptr<marivolute::create::CreateDockPanel> dock;
    std::unique_ptr<marivolute::create::CreateSelectionOverlay> selectionOverlay;
    std::unique_ptr<AssetLibraryPreviewOverlay> previewOverlay;
    std::unique_ptr<DetachedCreateWindow> detachedWindow;
    /** Detached windows closed by a click in themselves: deleted once the
        message loop has left that click. */
    std::vector<std::unique_ptr<DetachedCreateWindow>> retiredWindows;

    /** The display server's notices of the editor's window, opened on the
        first wait for the dock in a host's window. */
    std::unique_ptr<platform::WindowNotices> windowNotices;
    void* watchedWindow = nullptr;
    DockReveal::ServerSize readServerSize();
    /** Answers once the loop running the editor (the host's) has gone round. */
    juce::SharedResourcePointer<platform::LoopTurns> loopTurns;

    /** The editor's size and the size of the window around it, packed. */
    juce::Rectangle<int> editorAndWindowSize() const;
    void markWindow();

    DockReveal dockReveal { [this] { return editorAndWindowSize(); },
                            [this] { revealDock(); },
                            [this] { return readServerSize(); },
                            [this] { markWindow(); },
                            &loopTurns.get() };
    /** The same wait before the editor narrows again once the dock has
        gone: the host's embedding answers every change of the window's size
        with a posted call to itself, and a host that closes the editor as
        soon as Create has closed closes it before that change is asked. */
    DockReveal dockRoomRelease { [this] { return editorAndWindowSize(); },
                                 [this] { releaseDockRoom(); },
                                 [this] { return readServerSize(); },
                                 [this] { markWindow(); },
                                 &loopTurns.get() };
    bool dockRoomHeld = false;

    bool createOpen = false, detached = false, overlayMode = false;
    bool selectionOverlayEnabled = true, liveVisualizersEnabled = true, confirmBeforeDiscard = true;
    juce::String homeSection { "engines" };
    EntryEngine entry;
    LivePreview livePreview;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CreateHosting)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CreateHosting)
};
} // namespace marivolute::createhost
