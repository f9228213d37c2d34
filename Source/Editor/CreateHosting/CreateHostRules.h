#pragma once

// The rules by which Create is hosted in the editor, as pure functions over
// plain values: when the docked panel covers the faceplate, the size of the
// detached window, where the Create components go, the options menu's
// entries and their placement on screen, the breadcrumb the header shows,
// the review summary the options menu copies, and the session log's lines.
// The hosting feeds them its state and applies the results.

#include "../../Create/Model/DraftReview.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <optional>
#include <vector>

class CreateSession;

namespace marivolute::createhost
{
/** Every line the hosting's Create actions write into the session log, as
    event type 10 (the engine builder's). */
namespace logline
{
inline constexpr const char* openedDocked = "opened: docked";
inline constexpr const char* closed = "closed";
inline constexpr const char* detachedWindow = "detached window";
inline constexpr const char* dockedWindow = "docked window";
inline constexpr const char* savedDraft = "saved draft";
inline constexpr const char* saveFailed = "save failed";
inline constexpr const char* discardedDraft = "discarded draft";
inline constexpr const char* optionsMenu = "options menu";
} // namespace logline

inline constexpr int builderLogType = 10;

//==============================================================================
/** Docked Create covers the faceplate's right edge when the editor is
    narrower than the faceplate and the dock (8 px of slack). */
bool isOverlayMode (int editorWidth, int baseWidth, int dockWidth) noexcept;

/** Where the header's faceplate section ends and Create's section (the
    draft's name, Tools, Save, Close) begins while Create is hosted in the
    editor: beside the faceplate when docked, above the dock where it covers
    the faceplate (overlay mode), so Create keeps its Save and Close there.
    In overlay mode the faceplate section keeps at least drawerWidth (the
    open tool drawer's panel), so the Create button keeps its place where
    the dock is about as wide as the editor. */
int headerCreateSplit (int editorWidth, int baseWidth, int dockWidth, bool overlayMode, int drawerWidth = 0) noexcept;

/** The detached window's size: the dock with 160 px of room (at the UI
    scale), at least 480 wide; the faceplate's height with 120 px, at least
    520 high; then kept within the window's limits 480 x 520 .. 1400 x 1100. */
juce::Point<int> detachedWindowSize (int dockWidth, int baseHeight, float uiScale);

inline constexpr int detachedMinWidth = 480, detachedMinHeight = 520;
inline constexpr int detachedMaxWidth = 1400, detachedMaxHeight = 1100;

struct WorkspaceLayoutInput
{
    int editorWidth = 0, editorHeight = 0;
    int baseWidth = 0, baseHeight = 0;
    int headerHeight = 0;
    int dockWidth = 0;
    bool docked = false;
    bool overlayMode = false;
};

struct WorkspaceLayout
{
    juce::Rectangle<int> selectionOverlay, previewOverlay;
    /** Empty unless Create is docked. */
    juce::Rectangle<int> dock;
};

/** Where the selection overlay, the preview overlay and the docked panel
    go: the overlays over the faceplate (the selection overlay from the top,
    the preview below the header), the dock beside the faceplate or, in
    overlay mode, against the editor's right edge. */
WorkspaceLayout layoutWorkspace (const WorkspaceLayoutInput& in);

//==============================================================================
/** What the options menu depends on. */
struct OptionsMenuState
{
    bool createOpen = false, docked = false;
    bool draftOpen = false, unsaved = false, hqAudition = false, singleCore = false, saveReady = false;
    bool selectionOverlayEnabled = true, liveVisualizersEnabled = true, confirmBeforeDiscard = true;
};

struct OptionsMenuEntry
{
    int id = 0;
    juce::String text;
    juce::String section;
    bool enabled = false, ticked = false;
};

namespace optionid
{
enum : int
{
    home = 1,
    newDraft = 2,
    draftOverview = 3,
    save = 4,
    discard = 5,
    visualTopology = 6,
    close = 7,
    previewCore1 = 8,
    previewCore2 = 9,
    selectionOverlay = 10,
    visualizers = 11,
    confirmDiscard = 12,
    resetPreview = 13,
    soundChain = 14,
    copyReview = 15,
    window = 16,
    last = 16
};
}

/** The options menu's items in menu order. */
std::vector<OptionsMenuEntry> buildOptionsMenuEntries (const OptionsMenuState& state);

/** The popup of those items: a header for each section, a separator before
    every section but the first. */
juce::PopupMenu makeOptionsMenu (const std::vector<OptionsMenuEntry>& entries);

/** The menu's anchor kept on screen. anchor is the Options button on
    screen (empty: a 1 x 1 rectangle at the mouse); displayUserArea is the
    user area of the display holding the anchor's centre, or of the main
    one; without any display the anchor stays as it is. */
juce::Rectangle<int> placeOptionsMenuAnchor (juce::Rectangle<int> anchor, juce::Point<int> mouse,
                                             std::optional<juce::Rectangle<int>> displayUserArea);

/** The user area placeOptionsMenuAnchor keeps the menu in: that of the
    display holding the point, else the main display's; none without a
    display. */
std::optional<juce::Rectangle<int>> displayUserAreaAround (juce::Point<int> point);

//==============================================================================
/** "engines", "assets" or "cores" from any section text ("dsp" is the cores
    section, anything unknown the engines). */
juce::String normaliseHomeSection (const juce::String& section);

struct Breadcrumb
{
    juce::String title, subtitle;
    bool inDraft = false, unsaved = false;
};

inline constexpr const char* createTagline = "Build a custom engine and save it to your library.";

/** What the header shows for a breadcrumb: "Create" unless a draft with a
    title is open, the subtitle followed by the tagline. */
Breadcrumb shownBreadcrumb (const Breadcrumb& requested);

/** The breadcrumb the session asks for: "Library" / "Home" without an
    active draft; else the draft's trimmed name ("New Engine" when empty),
    the selected element or "Draft overview", and the core auditioned. */
Breadcrumb sessionBreadcrumb (const CreateSession& session);

/** The draft's name as the selector shows it ("New Engine" when blank). */
juce::String draftDisplayName (const juce::String& name);

/** The plain-text review the options menu copies to the clipboard. */
juce::String buildReviewSummaryText (const ReviewSummary& review);

//==============================================================================
/** The answers of the close question. */
enum class CloseAnswer : int
{
    cancel = 0,
    save = 1,
    discard = 2
};
} // namespace marivolute::createhost
