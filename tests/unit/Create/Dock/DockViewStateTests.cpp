/*
 * Checks the decisions behind the dock's contents, using plain values and no components. A
 * selection target yields a key and a test for being real; its availability flags decide which
 * inspector tab opens; computeDockVisibility then combines selection, draft, page, width and tab
 * into one view with a flag for each part. Tabs are plain indices: 0 Asset, 1 Layout, 2 Text, 3
 * Sound, 4 Behavior. Two rules treat the current tab differently: a new selection may replace a
 * tab that is still available, while computing visibility keeps it.
 */
#include "Create/Dock/DockViewState.h"

#include <gtest/gtest.h>

using namespace marivolute::create;

namespace
{
// The arguments are bare booleans, so their order matters: asset, layout, text, parameter.
InspectorAvailability avail (bool asset, bool layout, bool text, bool parameter)
{
    InspectorAvailability a;
    a.asset = asset;
    a.layout = layout;
    a.text = text;
    a.parameter = parameter;
    return a;
}

const auto knob = avail (true, true, true, true);       // the Rate knob
const auto background = avail (true, false, false, false);
const auto readoutOnly = avail (false, false, true, false);
const auto parameterOnly = avail (false, false, false, true);
const auto nothing = avail (false, false, false, false);
} // namespace

TEST (DockSelectionKey, NamesKindAndId)
{
    // The key is the numeric value of the kind, a colon and the id; the display name is left out.
    // Reordering CreateElementKind would therefore change the keys, and this expectation would
    // fail.
    EXPECT_EQ (makeSelectionKey ({ CreateElementKind::rotaryControl, "rate", "Rate Knob", "rate" }), "3:rate");
    EXPECT_EQ (makeSelectionKey ({}), "0:");
    // Both a kind and an id are required, but the last field may be empty, as it is for the
    // background.
    EXPECT_FALSE (isRealSelection ({ CreateElementKind::rotaryControl, "", "x", "rate" }));
    EXPECT_FALSE (isRealSelection ({ CreateElementKind::none, "rate", "x", "rate" }));
    EXPECT_TRUE (isRealSelection ({ CreateElementKind::background, "background", "Background", "" }));
}

TEST (DockInspectorTabs, NewSelectionOpensTheTabThatFitsIt)
{
    struct Case
    {
        const char* what;
        InspectorAvailability available;
        int current, expected;
    };
    // The knob offers Behavior too, yet moves from 4 to 1, because a new selection goes to its
    // preferred tab and Layout ranks above Asset. The current tab matters only when nothing is
    // available.
    for (const auto& c : { Case { "knob opens Layout", knob, 4, 1 }, Case { "background opens Asset", background, 1, 0 },
                           Case { "readout opens Text", readoutOnly, 0, 2 },
                           Case { "parameter opens Sound, never Behavior", parameterOnly, 0, 3 },
                           Case { "nothing keeps the tab", nothing, 4, 4 } })
        EXPECT_EQ (chooseTabForNewSelection (c.available, c.current), c.expected) << c.what;
}

TEST (DockVisibility, EachStateShowsOneView)
{
    struct Case
    {
        const char* what;
        bool selection, draft, allControls;
        int page, width;
        DockView view;
        bool engine, topology, sound, allControlsButton;
    };
    // Read together, the rows give the precedence: a selection beats the sound page, which beats
    // all controls, which beats the draft overview. Without a selection or a draft the library
    // shows. Beside the inspector the map appears from a dock width of 920, so 919 and 920 sit on
    // either side of that limit.
    const Case cases[] {
        { "library", false, false, false, 0, 400, DockView::library, true, false, false, false },
        { "all controls without a draft is the library", false, false, true, 0, 400, DockView::library, true, false,
          false, false },
        { "draft overview", false, true, false, 0, 400, DockView::draftOverview, true, false, false, false },
        { "all controls", false, true, true, 0, 400, DockView::allControls, false, true, false, false },
        { "sound", false, true, false, 1, 400, DockView::sound, false, false, true, false },
        { "sound page wins over all controls", false, true, true, 1, 400, DockView::sound, false, false, true, false },
        { "inspector, narrow", true, true, false, 0, 919, DockView::inspector, false, false, false, true },
        { "inspector, wide: map beside", true, true, false, 0, 920, DockView::inspector, false, true, false, true },
        // A control picked while the sound page shows gets its inspector,
        // not a bare header over an empty body.
        { "selection on the sound page", true, true, false, 1, 1200, DockView::inspector, false, true, false, true },
    };
    for (const auto& c : cases)
    {
        DockViewInput in;
        in.selection = c.selection;
        in.draft = c.draft;
        in.showAllControls = c.allControls;
        in.workspacePage = c.page;
        in.dockWidth = c.width;
        // The knob offers every tab, so all the buttons are expected in the inspector view and
        // none elsewhere, with only panel 1 open.
        in.available = knob;
        in.inspectorTab = 1;
        const auto out = computeDockVisibility (in);
        SCOPED_TRACE (c.what);
        EXPECT_EQ (out.view, c.view);
        EXPECT_EQ (out.enginePanel, c.engine);
        EXPECT_EQ (out.topologyPanel, c.topology);
        EXPECT_EQ (out.soundChainPanel, c.sound);
        EXPECT_EQ (out.allControlsButton, c.allControlsButton);
        EXPECT_EQ (out.targetLabel, c.selection);
        const bool inspector = c.view == DockView::inspector;
        for (int tab = 0; tab < numInspectorTabs; ++tab)
        {
            EXPECT_EQ (out.tabButtons[(size_t) tab], inspector) << tab;
            EXPECT_EQ (out.inspectorPanels[(size_t) tab], inspector && tab == 1) << tab;
        }
    }
}

TEST (DockVisibility, UnavailableTabFallsBackToTheFirstAvailable)
{
    DockViewInput in;
    in.selection = in.draft = true;
    struct Case
    {
        InspectorAvailability available;
        int tab, expected;
    };
    // The Behavior tab the user chose stays while the selection offers it;
    // Layout on the background becomes Asset; with no tab at all it stays.
    for (const auto& c : { Case { knob, 4, 4 }, Case { background, 1, 0 }, Case { parameterOnly, 0, 3 },
                           Case { nothing, 2, 2 } })
    {
        // The input is reused between cases; only the availability and the chosen tab change.
        in.available = c.available;
        in.inspectorTab = c.tab;
        const auto out = computeDockVisibility (in);
        EXPECT_EQ (out.inspectorTab, c.expected);
        for (int tab = 0; tab < numInspectorTabs; ++tab)
        {
            EXPECT_EQ (out.tabButtons[(size_t) tab], c.available.has (tab));
            // Keeping a tab index does not mean showing its panel: with nothing available the
            // index stays 2, but has (2) is false, so no panel is visible.
            EXPECT_EQ (out.inspectorPanels[(size_t) tab], c.available.has (tab) && tab == c.expected);
        }
    }
    // The detail line needs a parameter.
    in.available = background;
    // The chosen tab is still 2 from the last case, so availability is the only difference between
    // these two checks. The background has no parameter and the knob has one.
    EXPECT_FALSE (computeDockVisibility (in).targetDetailLabel);
    in.available = knob;
    EXPECT_TRUE (computeDockVisibility (in).targetDetailLabel);
}
