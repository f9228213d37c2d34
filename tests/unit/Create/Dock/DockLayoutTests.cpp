/*
 * Pins the pixel rectangles returned by two layout functions: computeFrame splits the dock into
 * overlay, viewport and tour card, and computeBody places the panels inside the scrolled content.
 * No component is built; sizes and flags go in and rectangles come out. Body tests set their flags
 * by hand in visibilityOf and pass them through bodyOf, so the rules that choose a view have no
 * influence on the results here. Frame rectangles are in dock coordinates, while body rectangles
 * start at 0, 0 of the content.
 */
#include "Create/Dock/DockLayout.h"

#include <gtest/gtest.h>

using namespace marivolute::create;
namespace docklayout = marivolute::create::docklayout;
using R = juce::Rectangle<int>;

TEST (DockFrame, SmallDocksShowOnlyTheHomeCardButton)
{
    // One pixel short in width, one pixel short in height, and no size at all: either dimension
    // alone is enough to make the frame compact.
    for (const auto size : { juce::Point<int> { 279, 600 }, { 600, 259 }, { 0, 0 } })
    {
        const auto f = docklayout::computeFrame (size.x, size.y, true);
        EXPECT_TRUE (f.compact);
        // The button keeps its size and is centred 46 px below the middle, even when the dock is
        // smaller than it: at 0 x 0 it lands at x = -75, y = 32.
        EXPECT_EQ (f.engineBuilderButton, R ((size.x - 150) / 2, (size.y - 28) / 2 + 46, 150, 28));
        EXPECT_TRUE (f.overlay.isEmpty());
        EXPECT_TRUE (f.viewport.isEmpty());
    }
    const auto f = docklayout::computeFrame (280, 260, false);
    EXPECT_FALSE (f.compact);
    EXPECT_EQ (f.viewport, R (8, 10, 264, 240));
    EXPECT_EQ (f.overlay, R (0, 0, 280, 260));
}

TEST (DockFrame, TourCardTakesBodyRoomOnlyWhenTheBodyCanSpareIt)
{
    struct Case
    {
        int width, bodyHeight, card;
    };
    // Body heights are the dock's less 20; the body keeps 132 px before the
    // card takes any.
    for (const auto& c : { Case { 400, 300, 130 }, Case { 600, 300, 118 }, Case { 400, 250, 118 },
                           Case { 600, 250, 118 }, Case { 280, 240, 108 } })
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.bodyHeight));
        const auto f = docklayout::computeFrame (c.width, c.bodyHeight + 20, true);
        EXPECT_EQ (f.card.getHeight(), c.card);
        if (c.card > 0)
        {
            // The 132 px include the 6 px gap above the card. At 400 x 250 the card gets 250 - 132
            // = 118 and the viewport 250 - 118 - 6 = 126; at 400 x 300 there is room for the full
            // 130.
            EXPECT_EQ (f.card, R (8, 10 + c.bodyHeight - c.card, c.width - 16, c.card));
            EXPECT_EQ (f.viewport.getHeight(), c.bodyHeight - c.card - 6);
        }
        else
        {
            EXPECT_EQ (f.viewport.getHeight(), c.bodyHeight);
        }
        EXPECT_TRUE (docklayout::computeFrame (c.width, c.bodyHeight + 20, false).card.isEmpty());
    }
}

namespace
{
DockVisibility visibilityOf (DockView view, int tabsShown = 0, bool topology = false)
{
    DockVisibility v;
    v.view = view;
    v.enginePanel = view == DockView::library || view == DockView::draftOverview;
    v.soundChainPanel = view == DockView::sound;
    v.topologyPanel = topology || view == DockView::allControls;
    v.allControlsButton = v.targetLabel = v.targetDetailLabel = view == DockView::inspector;
    // Tab flags are set for whichever view is asked for, so tabsShown must not exceed the size of
    // tabButtons.
    for (int i = 0; i < tabsShown; ++i)
        v.tabButtons[(size_t) i] = true;
    if (view == DockView::inspector)
        v.inspectorPanels[0] = true;
    return v;
}

docklayout::Body bodyOf (DockVisibility v, int w, int h, int topologyHeight = 0)
{
    docklayout::BodyInput in;
    in.viewWidth = w;
    in.viewHeight = h;
    in.visibility = v;
    // The callback ignores the width it is offered, which lets a test fix the map's height
    // directly.
    in.topologyPreferredHeight = [topologyHeight] (int) { return topologyHeight; };
    return docklayout::computeBody (in);
}
} // namespace

TEST (DockBody, ContentIsAtLeast520HighWithABarOnlyWhenTaller)
{
    for (const auto view : { DockView::library, DockView::inspector, DockView::allControls })
    {
        const auto low = bodyOf (visibilityOf (view, 1), 400, 400);
        // The bar costs 12 px of width, 400 - 12 = 388, and the content is laid out in what
        // remains, so the bar never covers a panel.
        EXPECT_EQ (low.contentSize, juce::Point<int> (388, 520));
        EXPECT_TRUE (low.verticalScrollBar);
        EXPECT_FALSE (low.scrollByDragging);

        const auto tall = bodyOf (visibilityOf (view, 1), 400, 700);
        EXPECT_EQ (tall.contentSize, juce::Point<int> (400, 700));
        EXPECT_FALSE (tall.verticalScrollBar);
    }
    EXPECT_EQ (bodyOf (visibilityOf (DockView::library), 400, 400).enginePanel, R (0, 0, 388, 520));
    EXPECT_EQ (bodyOf (visibilityOf (DockView::allControls), 400, 700).topologyPanel, R (0, 0, 400, 700));

}

TEST (DockBody, InspectorHeaderTakesTwoRowsWhenNarrow)
{
    const auto narrow = bodyOf (visibilityOf (DockView::inspector, 1), 400, 700);
    EXPECT_EQ (narrow.allControlsButton, R (2, 2, 88, 32));
    EXPECT_EQ (narrow.targetLabel, R (100, 2, 300, 32));
    EXPECT_EQ (narrow.targetDetailLabel, R (2, 38, 396, 20));
    EXPECT_EQ (narrow.tabButtons[0].getY(), 65);
    EXPECT_EQ (narrow.inspectorPanels[0], R (0, 104, 400, 596));

    const auto wide = bodyOf (visibilityOf (DockView::inspector, 1), 560, 700);
    EXPECT_EQ (wide.targetLabel, R (100, 2, 184, 32)); // 2/5 of the 460 left, within 120..200
    EXPECT_EQ (wide.targetDetailLabel, R (294, 2, 266, 32));
    // With the detail text on the first row, the tabs and what follows move up 20 px.
    EXPECT_EQ (wide.tabButtons[0].getY(), 45);
}

TEST (DockBody, TabsShareTheWidthAndTheMapStandsBeside)
{
    // Three tabs in 300 px: (300 - 14) / 3 = 95 each, drawn 93 wide, 7 apart.
    const auto three = bodyOf (visibilityOf (DockView::inspector, 3), 300, 700);
    EXPECT_EQ (three.tabButtons[0], R (1, 65, 93, 30));
    EXPECT_EQ (three.tabButtons[1], R (103, 65, 93, 30));
    EXPECT_EQ (three.tabButtons[2], R (205, 65, 93, 30));
    EXPECT_TRUE (three.tabButtons[3].isEmpty());

    // 1000 px of content: a 340 px map, the inspector from 350, 650 wide.
    const auto wide = bodyOf (visibilityOf (DockView::inspector, 1, true), 1000, 700, 900);
    EXPECT_EQ (wide.topologyPanel, R (0, 84, 340, 900));
    // The map takes its preferred 900 px as given, while the inspector fills what the header
    // leaves of the view: 700 - 84 = 616.
    EXPECT_EQ (wide.inspectorPanels[0], R (350, 84, 650, 616));
    // The inspector never gets narrower than 220.
    const auto cramped = bodyOf (visibilityOf (DockView::inspector, 1, true), 400, 700);
    EXPECT_EQ (cramped.inspectorPanels[0].getWidth(), 220);
}

TEST (DockBody, SoundPageIsTallerInNarrowBodies)
{
    struct Case
    {
        int w, h, chainH;
        bool bar;
    };
    // Available width = content width less 12; content width = view width
    // less the bar when the 520 px minimum overflows the view.
    for (const auto& c : { Case { 400, 500, 640, true }, Case { 444, 500, 580, true }, Case { 420, 640, 640, false },
                           Case { 432, 520, 580, true }, Case { 600, 900, 900, false } })
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        // The page height is picked before the page's own overflow is known. At 432 x 520 the
        // minimum fits, so 432 - 12 = 420 px are available and the height is 580; that overflows
        // 520, the bar appears and the panel narrows to 420, but the height stays 580.
        const auto b = bodyOf (visibilityOf (DockView::sound), c.w, c.h);
        EXPECT_EQ (b.soundChainPanel.getHeight(), c.chainH);
        EXPECT_EQ (b.verticalScrollBar, c.bar);
        EXPECT_EQ (b.soundChainPanel.getWidth(), c.w - (c.bar ? 12 : 0));
        EXPECT_EQ (b.contentSize.y, c.chainH);
    }
}
