/*
 * Turns the dock's state into plain visibility flags without touching any component.
 * computeDockVisibility picks one view from the selection, draft and page, settles which tab is
 * open, and derives each child's flag from those choices. The two tab choosers scan the same
 * availability in different orders and both hand back the current tab when nothing is available.
 * No state is kept between calls.
 */
#include "DockViewState.h"

namespace marivolute::create
{
juce::String makeSelectionKey (const CreateSelectedTarget& selection)
{
    return juce::String ((int) selection.kind) + ":" + selection.id;
}

bool isRealSelection (const CreateSelectedTarget& selection)
{
    return selection.kind != CreateElementKind::none && selection.id.isNotEmpty();
}

bool InspectorAvailability::has (int tab) const noexcept
{
    // Sound and Behavior share the parameter flag, so they come and go together. A number outside
    // the enum gives false, so callers may pass an unchecked tab.
    switch (tab)
    {
        case (int) InspectorTab::asset: return asset;
        case (int) InspectorTab::layout: return layout;
        case (int) InspectorTab::text: return text;
        case (int) InspectorTab::sound:
        case (int) InspectorTab::behavior: return parameter;
        default: return false;
    }
}

int chooseTabForNewSelection (const InspectorAvailability& available, int currentTab)
{
    for (const auto tab : { InspectorTab::layout, InspectorTab::asset, InspectorTab::text, InspectorTab::sound })
        if (available.has ((int) tab))
            return (int) tab;
    return currentTab;
}

int firstAvailableTab (const InspectorAvailability& available, int currentTab)
{
    for (int tab = 0; tab < numInspectorTabs; ++tab)
        if (available.has (tab))
            return tab;
    return currentTab;
}

DockVisibility computeDockVisibility (const DockViewInput& in)
{
    DockVisibility out;
    const bool sel = in.selection, page0 = in.workspacePage == 0, page1 = in.workspacePage == 1;
    // Each of these flags negates the ones before it, so at most one view can claim the body.
    const bool allControlsView = ! sel && in.showAllControls && page0 && in.draft;
    const bool soundView = ! sel && ! allControlsView && page1 && in.draft;
    // A selection always shows its inspector: a control picked on the
    // faceplate while the sound page is open is the user asking about it.
    const bool tabsShown = sel;

    // Availability counts only with a selection.
    InspectorAvailability available;
    if (sel)
        available = in.available;

    out.inspectorTab = in.inspectorTab;
    // With only layout and text available, tab 4 becomes 1. With nothing available the number
    // stays at 4, yet no panel shows, because the loop below tests availability again.
    if (tabsShown && ! available.has (in.inspectorTab))
        out.inspectorTab = firstAvailableTab (available, in.inspectorTab);

    out.targetLabel = out.allControlsButton = sel;
    out.targetDetailLabel = sel && available.parameter;
    for (int tab = 0; tab < numInspectorTabs; ++tab)
    {
        out.tabButtons[(size_t) tab] = tabsShown && available.has (tab);
        out.inspectorPanels[(size_t) tab] = tabsShown && available.has (tab) && out.inspectorTab == tab;
    }
    // One panel serves both library and draftOverview; only out.view tells them apart.
    out.enginePanel = ! sel && ! allControlsView && ! soundView;
    out.topologyPanel = allControlsView || (sel && in.draft && in.dockWidth >= topologyBesideInspectorWidth);
    out.soundChainPanel = soundView;

    if (sel)
        out.view = DockView::inspector;
    else if (allControlsView)
        out.view = DockView::allControls;
    else if (soundView)
        out.view = DockView::sound;
    else
        out.view = in.draft ? DockView::draftOverview : DockView::library;
    return out;
}
} // namespace marivolute::create
