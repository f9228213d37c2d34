/*
 * Works out Create's geometry, options menu and texts from values passed in, keeping no state of
 * its own. headerCreateSplit also gives layoutWorkspace the dock's left edge. The menu goes from
 * state to entries to popup, while displayUserAreaAround supplies the screen area that
 * placeOptionsMenuAnchor clamps to. sessionBreadcrumb reads the session, and shownBreadcrumb turns
 * such a request into header text.
 */
#include "CreateHostRules.h"

#include "../../Create/Model/CreateSession.h"
#include "../../UI/TopHeaderBar.h"
#include "../../Util/Rounding.h"

namespace marivolute::createhost
{
bool isOverlayMode (int editorWidth, int baseWidth, int dockWidth) noexcept
{
    // With a base of 1000 and a dock of 400, a width of 1392 still counts as side by side and 1391
    // is overlay.
    return editorWidth < baseWidth + dockWidth - 8;
}

int headerCreateSplit (int editorWidth, int baseWidth, int dockWidth, bool overlayMode, int drawerWidth) noexcept
{
    if (! overlayMode)
        return baseWidth;
    // The dock's own left edge (as layoutWorkspace puts it), or the drawer's.
    return juce::jlimit (0, juce::jmax (editorWidth, 0), juce::jmax (editorWidth - dockWidth, drawerWidth));
}

juce::Point<int> detachedWindowSize (int dockWidth, int baseHeight, float uiScale)
{
    // An infinite or NaN scale would not convert to a usable int, so it counts as 1.
    const double s = std::isfinite (uiScale) ? (double) uiScale : 1.0;
    // dockWidth is added as it comes; the scale applies to the extra room alone. A dock of 400 at
    // scale 1.5 gives 400 + 240 = 640, while 200 at scale 1 gives 360, raised to 480.
    const int w = juce::jmax (dockWidth + roundHalfEven (160.0 * s), detachedMinWidth);
    const int h = juce::jmax (baseHeight + roundHalfEven (120.0 * s), detachedMinHeight);
    return { juce::jlimit (detachedMinWidth, detachedMaxWidth, w), juce::jlimit (detachedMinHeight, detachedMaxHeight, h) };
}

WorkspaceLayout layoutWorkspace (const WorkspaceLayoutInput& in)
{
    WorkspaceLayout out;
    const int fw = in.docked ? in.baseWidth : in.editorWidth;
    // A base height of 0 or less means unknown and falls back to the editor's height. The result
    // never exceeds the editor.
    const int h = juce::jmin (in.baseHeight > 0 ? in.baseHeight : in.editorHeight, in.editorHeight);
    const int bodyH = juce::jmax (h - in.headerHeight, 0);

    out.selectionOverlay = { 0, 0, fw, h };
    out.previewOverlay = { 0, in.headerHeight, fw, bodyH };
    if (in.docked)
    {
        // No drawer width is passed, so an open drawer moves the header's split but not the dock.
        // An editor narrower than the dock gives x = 0, and the dock keeps its full width.
        const int x = headerCreateSplit (in.editorWidth, in.baseWidth, in.dockWidth, in.overlayMode);
        out.dock = { x, in.headerHeight, in.dockWidth, bodyH };
    }
    return out;
}

//==============================================================================
std::vector<OptionsMenuEntry> buildOptionsMenuEntries (const OptionsMenuState& s)
{
    using namespace optionid;
    const bool draft = s.draftOpen;
    // A closed Create counts as not docked, whatever s.docked says, so the window item then reads
    // "Dock Create Window".
    const bool docked = s.createOpen && s.docked;

    std::vector<OptionsMenuEntry> entries;
    const auto add = [&entries] (int id, juce::String text, const char* section, bool enabled, bool ticked)
    { entries.push_back ({ id, std::move (text), section, enabled, ticked }); };

    add (home, "Home / Engines, Assets, Cores", "Navigation", true, false);
    add (newDraft, "New Engine Draft", "Navigation", true, false);
    add (draftOverview, "Current Draft Overview", "Navigation", draft, false);
    add (visualTopology, "Visual Topology Controls", "Navigation", draft, false);
    add (soundChain, "DSP Sound Chain", "Navigation", draft, false);
    add (save, "Save Draft", "Draft", draft && s.unsaved && s.saveReady, false);
    add (discard, "Discard Draft", "Draft", draft, false);
    const bool single = draft && s.singleCore;
    // Without a draft, singleCore is ignored and both core items are listed, disabled and
    // unticked. With a two-core draft, hqAudition ticks exactly one of them.
    add (previewCore1, single ? "Preview Single Core" : "Preview Core 1", "Preview", draft, draft && ! s.hqAudition);
    if (! single)
        add (previewCore2, "Preview Core 2", "Preview", draft, draft && s.hqAudition);
    add (resetPreview, "Reset Preview to Default", "Preview", draft, false);
    // The tick needs docked as well, so a setting that is still on shows unticked while Create is
    // detached.
    add (selectionOverlay, "Selection Overlay", "Builder Display", docked, s.selectionOverlayEnabled && docked);
    add (visualizers, "Realtime Sound-Chain Visualizers", "Builder Display", true, s.liveVisualizersEnabled);
    add (confirmDiscard, "Confirm Before Discard", "Safety", true, s.confirmBeforeDiscard);
    add (copyReview, "Copy Review Summary Text", "Diagnostics", draft, false);
    add (window, docked ? "Detach Create Window" : "Dock Create Window", "Window", true, false);
    add (close, "Close Create", "Window", true, false);
    return entries;
}

juce::PopupMenu makeOptionsMenu (const std::vector<OptionsMenuEntry>& entries)
{
    juce::PopupMenu menu;
    juce::String section;
    for (const auto& e : entries)
    {
        // Relies on entries of one section being adjacent; a section that came back later would
        // get a second header.
        if (e.section != section)
        {
            if (section.isNotEmpty())
                menu.addSeparator();
            menu.addSectionHeader (e.section);
            section = e.section;
        }
        menu.addItem (e.id, e.text, e.enabled, e.ticked);
    }
    return menu;
}

juce::Rectangle<int> placeOptionsMenuAnchor (juce::Rectangle<int> r, juce::Point<int> mouse,
                                             std::optional<juce::Rectangle<int>> displayUserArea)
{
    if (r.getWidth() <= 0 || r.getHeight() <= 0)
        r = { mouse.x, mouse.y, 1, 1 };

    // No display information at all: the anchor stays where it is.
    if (! displayUserArea.has_value())
        return r;

    const auto& area = *displayUserArea;
    // Leaves an 8 px margin on each side: 1920 x 1040 at the origin becomes 1904 x 1024 at (8, 8).
    // The jmax stops areas under 16 px from going negative.
    const juce::Rectangle<int> s (area.getX() + 8, area.getY() + 8, juce::jmax (0, area.getWidth() - 16),
                                  juce::jmax (0, area.getHeight() - 16));
    // An anchor wholly outside that area is replaced by a 168 px strip centred under the mouse,
    // which is then clamped like the rest.
    if (r.isEmpty() || s.isEmpty() || ! r.intersects (s))
        r = { mouse.x - 84, mouse.y + 8, 168, 1 };

    // The size shrinks before the position is limited, so the upper limits cannot drop below the
    // lower ones. In the 1904 px wide area, an anchor 100 wide at x = 1850 moves to 1812.
    const int w = juce::jmin (r.getWidth(), s.getWidth());
    const int h = juce::jmin (r.getHeight(), s.getHeight());
    const int x = juce::jlimit (s.getX(), s.getX() + s.getWidth() - w, r.getX());
    const int y = juce::jlimit (s.getY(), s.getY() + s.getHeight() - h, r.getY());
    return { x, y, w, h };
}

std::optional<juce::Rectangle<int>> displayUserAreaAround (juce::Point<int> point)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    // Tests the total area but returns the user area, so a point over a taskbar still finds its
    // own display.
    for (const auto& d : displays.displays)
        if (d.totalArea.contains (point))
            return d.userArea;
    if (const auto* main = displays.getPrimaryDisplay())
        return main->userArea;
    return std::nullopt;
}

//==============================================================================
juce::String normaliseHomeSection (const juce::String& section)
{
    return marivolute::ui::TopHeaderBar::normaliseLibrarySection (section);
}

Breadcrumb shownBreadcrumb (const Breadcrumb& requested)
{
    Breadcrumb shown = requested;
    shown.title = requested.inDraft && requested.title.isNotEmpty() ? requested.title : juce::String ("Create");
    // "Home" becomes "Home / " plus the tagline; an empty subtitle gives the tagline without the
    // slash.
    shown.subtitle = requested.subtitle.isNotEmpty() ? requested.subtitle + " / " + createTagline
                                                     : juce::String (createTagline);
    return shown;
}

juce::String draftDisplayName (const juce::String& name)
{
    const auto trimmed = name.trim();
    return trimmed.isEmpty() ? juce::String ("New Engine") : trimmed;
}

Breadcrumb sessionBreadcrumb (const CreateSession& session)
{
    const auto* draft = session.getActiveDraft();
    if (draft == nullptr)
        return { "Library", "Home", false, false };

    const auto& selection = session.getSelection();
    // Both a kind and an id are needed for the selection to count; otherwise its label is ignored.
    const auto place = selection.kind != marivolute::create::CreateElementKind::none && selection.id.isNotEmpty()
                           ? selection.label
                           : juce::String ("Draft overview");
    // The hidden control is tested first, so a single-core draft reads "Single core" whatever the
    // audition state.
    const auto core = draft->visual.hq_control_hidden ? "Single core" : session.getHqAudition() ? "Core 2" : "Core 1";
    return { draftDisplayName (draft->name), place + " / " + core, true, session.hasUnsavedChanges() };
}

juce::String buildReviewSummaryText (const ReviewSummary& review)
{
    juce::String text;
    text << "Create Review Summary\n";
    // canSave alone decides the status, and the counts are printed as given, not recounted from
    // the items.
    text << (review.canSave ? "Status: save ready\n" : "Status: blocked\n");
    text << juce::String (review.completedCount) << " / " << juce::String (review.totalCount) << " checks complete\n\n";
    for (const auto& item : review.items)
    {
        const char* word = item.status == ReviewStatus::ready    ? "OK"
                           : item.status == ReviewStatus::polish  ? "WARN"
                           : item.status == ReviewStatus::blocker ? "BLOCKED"
                                                                  : "";
        text << word << " - " << item.title << ": " << item.detail << "\n";
    }
    return text;
}
} // namespace marivolute::createhost
