/*
 * Drives a LibraryFrame over a bare 640 by 520 component and checks its page arrows, wheel paging,
 * Back button, action bar and hover effects. The fake host answers the frame from plain fields and
 * counts what it is told, while the frame writes a turned page straight into the host through a
 * pointer. One hand-moved clock feeds both the navigator and the frame, so slides and fades
 * advance only when a test adds to it. State carries over from step to step within a test, so the
 * order of the presses matters to the later counts.
 */
#include "Create/Workspace/LibraryFrame.h"
#include "Create/Workspace/PaintingKit.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace marivolute::create;

namespace
{
/** The frame over a bare component, with a host that pages one grid of its
    own and counts what the frame asks of it. */
class LibraryFrameTest : public ::testing::Test
{
protected:
    struct FakeHost final : LibraryFrame::Host
    {
        std::optional<GridPageSpec> getShownGridSpec() const override { return std::nullopt; }
        LibraryFrame::PagedGrid getArrowGrid() const override
        {
            // The frame receives the address of page and turns it in place; an empty PagedGrid
            // means there is nothing to page.
            return hasGrid ? LibraryFrame::PagedGrid { &page, pageCount, "engine-grid", wheelPages } : LibraryFrame::PagedGrid {};
        }
        void pageTurned() override { ++pagesTurned; }
        std::optional<LibraryFrame::HeaderCard> getHeaderCard() const override { return headerCard; }
        juce::String getHitIdAt (juce::Point<int>) const override { return {}; }
        bool isTimerRunning() const override { return timerRunning; }
        void startTimerHz (int hz) override
        {
            // Nothing here ever clears the flag, so a frame that ignored isTimerRunning would show
            // up as a second entry in timerStarts.
            timerRunning = true;
            timerStarts.push_back (hz);
        }

        bool hasGrid = true, wheelPages = true;
        // Mutable because the const getArrowGrid has to hand out a writable pointer to it.
        mutable int page = 0;
        int pageCount = 3;
        int pagesTurned = 0;
        bool timerRunning = false;
        std::vector<int> timerStarts;
        std::optional<LibraryFrame::HeaderCard> headerCard;
    };

    void SetUp() override { surface.setSize (640, 520); }

    juce::Component surface;
    // Declared ahead of the navigator and the frame, whose lambdas read it: members are built in
    // this order and destroyed in reverse, so the frame goes first.
    double clock = 1000.0;
    WorkspaceNavigator navigator { [this] { return clock; } };
    FakeHost host;
    LibraryFrame frame { surface, navigator, host, [this] { return clock; } };
};
} // namespace

TEST_F (LibraryFrameTest, ThePageButtonsFollowTheGridTheHostPages)
{
    const struct
    {
        const char* name;
        bool hasGrid;
        int pageCount, page;
        // The arrows show only for a grid of more than one page. Previous then needs page > 0 and
        // next needs page < pageCount - 1, so page 1 of 3 enables both and page 2 only previous.
        bool shown, previousEnabled, nextEnabled;
    } cases[] = {
        { "no grid", false, 3, 0, false, false, false },
        { "one page", true, 1, 0, false, false, false },
        { "first of three", true, 3, 0, true, false, true },
        { "middle", true, 3, 1, true, true, true },
        { "last", true, 3, 2, true, true, false },
    };
    for (const auto& c : cases)
    {
        host.hasGrid = c.hasGrid;
        host.pageCount = c.pageCount;
        host.page = c.page;
        frame.updatePageButtons();
        auto& previous = frame.getPageButton (true);
        auto& next = frame.getPageButton (false);
        EXPECT_EQ (previous.isVisible(), c.shown) << c.name;
        EXPECT_EQ (next.isVisible(), c.shown) << c.name;
        EXPECT_EQ (previous.isEnabled(), c.previousEnabled) << c.name;
        EXPECT_EQ (next.isEnabled(), c.nextEnabled) << c.name;
        // The active bounds are empty while the arrows are hidden, whereas getPageArrowBounds
        // still gives their place. That is why the next line can press there and expect a miss.
        EXPECT_EQ (frame.getActivePageArrowBounds (false).isEmpty(), ! c.shown) << c.name;
        EXPECT_EQ (frame.hitPageArrow (frame.getPageArrowBounds (false).getCentre()), c.shown) << c.name;
        if (c.shown)
            EXPECT_EQ (next.getBounds(), frame.getActivePageArrowBounds (false)) << c.name;
        EXPECT_EQ (next.getAlpha(), 0.0f) << c.name << ": a hit area, painted by the indicator";
    }

    // The last case left the buttons shown, so hiding them has both visibility and bounds to undo.
    frame.hidePageButtons();
    EXPECT_FALSE (frame.getPageButton (false).isVisible());
    EXPECT_TRUE (frame.getPageButton (false).getBounds().isEmpty());
}

TEST_F (LibraryFrameTest, AnArrowTurnsThePageWithinItsGridSlidesAndStartsTheTimerOnce)
{
    const auto previous = frame.getPageArrowBounds (true).getCentre();
    const auto next = frame.getPageArrowBounds (false).getCentre();

    // A press on a disabled arrow is still consumed, but without a page change there is neither a
    // slide nor a timer start.
    EXPECT_TRUE (frame.handlePageArrowClick (previous)) << "the press is the arrow's, even on the first page";
    EXPECT_EQ (host.page, 0);
    EXPECT_FALSE (frame.isPageSlideActive());
    EXPECT_TRUE (host.timerStarts.empty());

    EXPECT_TRUE (frame.handlePageArrowClick (next));
    EXPECT_EQ (host.page, 1);
    EXPECT_TRUE (navigator.isGridSliding ("engine-grid"));
    EXPECT_EQ (host.timerStarts, std::vector<int> { 60 });
    EXPECT_TRUE (frame.getPageButton (true).isEnabled()) << "the buttons follow the page turned";

    EXPECT_TRUE (frame.handlePageArrowClick (next));
    EXPECT_TRUE (frame.handlePageArrowClick (next));
    EXPECT_EQ (host.page, 2) << "clamped to the last page";
    EXPECT_EQ (host.timerStarts.size(), 1u) << "a running timer is not started again";
    // The presses gave pages 0, 1, 2 and 2, yet made four notices: pageTurned comes even when
    // clamping left the page where it was.
    EXPECT_EQ (host.pagesTurned, 4) << "the selection follows every press";

    // The previous page button pages back as its arrow does.
    frame.getPageButton (true).onClick();
    EXPECT_EQ (host.page, 1);

    EXPECT_FALSE (frame.handlePageArrowClick ({ 1, 1 }));
    host.hasGrid = false;
    EXPECT_FALSE (frame.handlePageArrowClick (next)) << "no grid to page";
    // Four arrow presses and one button press; the two refused clicks sent no notice.
    EXPECT_EQ (host.pagesTurned, 5);
}

TEST_F (LibraryFrameTest, TheWheelTurnsAPageOnlyOverTheCardsOfAGridItPages)
{
    const auto inGrid = frame.getGridCardArea().getCentre();
    EXPECT_FALSE (frame.turnPageByWheel ({ 1, 1 }, 1)) << "outside the card area";
    // Five steps from page 0 would be page 5, clamped to pageCount - 1 = 2, and they count as a
    // single turn.
    EXPECT_TRUE (frame.turnPageByWheel (inGrid, 5));
    EXPECT_EQ (host.page, 2) << "clamped to the last page";
    EXPECT_TRUE (navigator.isGridSliding ("engine-grid"));
    // Unlike an arrow press, a wheel step that cannot move the page is refused and sends no
    // notice, which keeps pagesTurned at 1 below.
    EXPECT_FALSE (frame.turnPageByWheel (inGrid, 1)) << "no page past the last";

    host.wheelPages = false;
    EXPECT_FALSE (frame.turnPageByWheel (inGrid, -1)) << "an overview pages by its arrows only";
    EXPECT_EQ (host.page, 2);
    EXPECT_EQ (host.pagesTurned, 1);
}

TEST_F (LibraryFrameTest, BackShowsWhereThereIsSomewhereToGoAndTheActionBarKeepsClearOfIt)
{
    // Without Back or a header card the bar ends 14 px inside the content's right edge.
    const int fullBarRight = getInsetContentBounds (surface).getRight() - 14;
    EXPECT_TRUE (frame.getBackButtonBounds().isEmpty()) << "a page's first level with no history";
    EXPECT_EQ (frame.getActionBarBounds (156).getRight(), fullBarRight);
    EXPECT_EQ (frame.getActionBarBounds (156).getWidth(), 156);

    navigator.view.showLibraryPage (assetsPage);
    navigator.view.openAssetCategory (2, {});
    const auto back = frame.getBackButtonBounds();
    ASSERT_FALSE (back.isEmpty()) << "an open group goes back to the groups";
    EXPECT_EQ (back.getWidth(), 44);
    const auto bar = frame.getActionBarBounds (156);
    // The bar makes room for Back by moving left, not by shrinking: it keeps the 156 px asked for.
    EXPECT_LT (bar.getRight(), back.getX());
    EXPECT_EQ (bar.getWidth(), 156);

    // Picking an asset for a waiting draft, Back cancels the pick: wider.
    WorkspaceViewState draftReturn;
    draftReturn.isDraftReturn = true;
    // The entry goes straight into the history; its draft flag alone widens Back from 44 to 58 px.
    navigator.history.push_back (draftReturn);
    EXPECT_EQ (frame.getBackButtonBounds().getWidth(), 58);

    // A detail's header card holds Back and the bar.
    const juce::Rectangle<int> card { 30, 120, 560, 96 };
    host.headerCard = LibraryFrame::HeaderCard { card, false };
    const auto inCard = frame.getBackButtonBounds();
    EXPECT_TRUE (card.contains (inCard)) << inCard.toString();
    // Only Back's centre is held against the card's end slot, since its width varies with what it
    // returns to.
    EXPECT_TRUE (computeSectionCardLayout (card, 44, true, true).endAction.contains (inCard.getCentre()));
    const auto cardBar = frame.getActionBarBounds (100);
    EXPECT_TRUE (card.contains (cardBar)) << cardBar.toString();
    EXPECT_FALSE (cardBar.intersects (inCard));
}

TEST_F (LibraryFrameTest, TheTimerStepRunsWhileTheSlideOrTheHoverDoesAndNamesTheCardThatFaded)
{
    juce::String faded;
    EXPECT_FALSE (frame.tickAnimations (faded)) << "nothing runs";

    // The result names the card that was left: an empty string if none was hovered, no value at
    // all if the target did not change.
    EXPECT_EQ (frame.moveHover ("engine-card:1"), juce::String());
    EXPECT_FALSE (frame.moveHover ("engine-card:1").has_value()) << "already hovered";
    clock += 98.0;
    EXPECT_NEAR (frame.getCardEffectProgress ("engine-card:1"), 0.5f, 0.01f);
    EXPECT_TRUE (frame.tickAnimations (faded));

    // Now 298 ms after the pointer came onto the card; -1 stands for no effect running.
    clock += 200.0;
    EXPECT_EQ (frame.getCardEffectProgress ("engine-card:1"), -1.0f) << "the entry effect is over";
    EXPECT_FALSE (frame.tickAnimations (faded));

    EXPECT_EQ (frame.moveHover ({}), juce::String ("engine-card:1"));
    EXPECT_TRUE (frame.tickAnimations (faded)) << "the card left fades";
    clock += 200.0;
    // The step can return false and still name a card, so a caller has to look at faded before it
    // stops its timer.
    EXPECT_FALSE (frame.tickAnimations (faded));
    EXPECT_EQ (faded, "engine-card:1") << "the fade that just ended is named for its last repaint";
    EXPECT_TRUE (frame.getHover().fadeId.isEmpty());

    frame.startPageSlide ("engine-grid", 0, 1);
    EXPECT_TRUE (frame.tickAnimations (faded));
    // The string still held the previous card's id, so each step has to reset it.
    EXPECT_TRUE (faded.isEmpty());
    clock += pageSlideMs + 1.0;
    EXPECT_FALSE (frame.tickAnimations (faded)) << "the slide ended";
    EXPECT_FALSE (frame.isPageSlideActive());
}
