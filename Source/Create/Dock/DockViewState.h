#pragma once

#include "Create/Model/CreateSelection.h"

#include <array>

namespace marivolute::create
{
/** The inspector tabs of the dock, in button order. */
enum class InspectorTab : int
{
    asset = 0,
    layout = 1,
    text = 2,
    sound = 3,
    behavior = 4
};
constexpr int numInspectorTabs = 5;

/** The key that tells one selection from another: the kind's number, a
    colon and the id ("3:rate"; "0:" for none). */
juce::String makeSelectionKey (const CreateSelectedTarget& selection);

/** A selection counts when it has a kind and an id. */
bool isRealSelection (const CreateSelectedTarget& selection);

/** Which inspector tabs the selection offers. */
struct InspectorAvailability
{
    bool asset = false;     // the selection's art role has factory variants
    bool layout = false;    // a placeable control is selected
    bool text = false;      // the selection has a value readout
    bool parameter = false; // the selection drives a parameter (Sound, Behavior)

    bool has (int tab) const noexcept;
};

/** The tab a newly made selection opens: Layout, else Asset, else Text, else
    Sound, first that is available; otherwise the current tab. Behavior is
    only ever the user's choice. */
int chooseTabForNewSelection (const InspectorAvailability& available, int currentTab);

/** The tab kept when the current one is not available: the first available
    of Asset..Behavior, else the current one. */
int firstAvailableTab (const InspectorAvailability& available, int currentTab);

/** What the dock's state asks it to show. */
struct DockViewInput
{
    bool selection = false;
    bool draft = false;
    bool showAllControls = false;
    int workspacePage = 0; // 0 visual, 1 sound
    int inspectorTab = 0;
    int dockWidth = 0;
    InspectorAvailability available;
};

/** The dock's views, each one arrangement of its children. */
enum class DockView
{
    library,          // no draft, no selection: the engine panel's library pages
    draftOverview,    // draft, visual page: the engine panel's guided setup
    allControls,      // draft, visual page, all-controls requested: the topology panel
    inspector,        // a selection, on either page
    sound             // draft, sound page: the sound chain
};

/** Visibility of every child of the body, and the tab in use after the
    availability rule. */
struct DockVisibility
{
    DockView view = DockView::library;
    int inspectorTab = 0;
    bool targetLabel = false, targetDetailLabel = false, allControlsButton = false;
    std::array<bool, numInspectorTabs> tabButtons {};
    bool enginePanel = false, topologyPanel = false, soundChainPanel = false;
    /** The inspector panel of each tab (appearance, placement, value text,
        sound mapping, behavior). */
    std::array<bool, numInspectorTabs> inspectorPanels {};
};

/** Docks at least this wide show the control-layout map beside the inspector. */
constexpr int topologyBesideInspectorWidth = 920;

DockVisibility computeDockVisibility (const DockViewInput& input);
} // namespace marivolute::create
