#pragma once

#include "LibraryLists.h"
#include "UserCoreCache.h"
#include "WorkspaceMessageBoxes.h"
#include "WorkspaceNavigator.h"
#include "WorkspaceShell.h"
#include "Create/Model/CreateSession.h"
#include "UI/PreviewRepainter.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace marivolute::create
{
/** What the workspace's pages share: the session, the surface they paint on
    and its child controls, what the pages are drawn from (replaced by every
    refresh), the view and its history, the pointer, the clock and the
    message boxes. A member of the panel; message thread only.

    The session's notice is synchronous, so a session call made here returns
    only after the panel has refreshed: across such a call nothing holds a
    pointer or reference into a page's list or userCores (copy,
    then find by id). The controls are the pages' and the frame's,
    members of the panel: repaintOnStateChange, which listens to some of
    them, outlives them all. */
struct WorkspaceContext
{
    WorkspaceContext (CreateSession& session, juce::Component& surface);

    /** True when the session has no active draft: the library, not the setup. */
    bool isHomeMode() const;
    /** nowMs when set, else the high-resolution counter. */
    double now() const;
    /** The pointer relative to the surface: mousePosition when set, else the
        main mouse source's; while a PointerHeld lives, the first reading. */
    juce::Point<int> getPointerPosition() const;

    /** While one lives, the pointer is read at most once and
        getPointerPosition answers with that reading: a paint asks several
        times, and the main mouse source asks the display server each time
        (a round trip, a wait on a busy machine). Holds may nest. */
    struct PointerHeld
    {
        explicit PointerHeld (WorkspaceContext& c) : context (c) { ++context.pointerHolds; }
        ~PointerHeld()
        {
            if (--context.pointerHolds == 0)
                context.heldPointer.reset();
        }
        WorkspaceContext& context;
        JUCE_DECLARE_NON_COPYABLE (PointerHeld)
    };

    /** Millisecond clock of the page slide and the hover effects (default:
        the high-resolution counter); tests step their own. */
    std::function<double()> nowMs;
    /** Pointer position the painters and the header text follow (default:
        the real mouse); tests and renders place their own. */
    std::function<juce::Point<int>()> mousePosition;

    /** How many PointerHelds live, and the pointer read while they do. */
    int pointerHolds = 0;
    mutable std::optional<juce::Point<int>> heldPointer;

    // The session, not owned; it outlives the panel.
    CreateSession* session;
    juce::Component& surface;
    /** Set by the panel once it is built; it outlives every page. */
    WorkspaceShell* shell = nullptr;

    /** Repaints the panel when a button whose face it paints changes state;
        it outlives every button, all members of the panel. */
    std::unique_ptr<juce::Button::Listener> repaintOnStateChange;

    std::unique_ptr<juce::FileChooser> fileChooser;

    WorkspaceMessageBoxes boxes { surface };

    /** The view shown (page, selections, setup step and slot choices), its
        history and the page slide; view names the navigator's. */
    WorkspaceNavigator navigator { [this] { return now(); } };
    WorkspaceView& view = navigator.view;

    /** The user core recipes, reloaded by every refresh, and the selected one. */
    UserCoreCache userCores { *session, view };

    // Asset cards paint factory art as previews made on workers: each
    // arrival paints the page again.
    marivolute::ui::PreviewRepainter previewRepainter { surface };

    /** Set while the panel writes into its own controls, whose change
        handlers then ignore what they are told. */
    bool syncing = false;

    JUCE_DECLARE_NON_COPYABLE (WorkspaceContext)
};

/** Workspace styling of a description or tags editor: font, colours,
    placeholder, no select-all on focus, no scroll bars. */
void styleWorkspaceTextEditor (juce::TextEditor& editor, const juce::String& placeholder);
} // namespace marivolute::create
