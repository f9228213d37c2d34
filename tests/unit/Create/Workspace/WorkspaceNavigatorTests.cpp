/*
 * Drives a navigator on its own and checks its view history, its timed page slide and what it
 * tells a sink about each move. Time comes from a function handed to the navigator, so a test
 * moves the clock by hand instead of waiting. The later tests share a fixture whose sink writes
 * every notice into a list and also plays the owner of the draft, answering whether one is set
 * aside. A test makes a move, takes the list as one string and compares it, so both the notices
 * and their order are pinned.
 */
#include "Create/Workspace/WorkspaceNavigator.h"
#include "Create/Workspace/WorkspaceGrid.h"

#include <gtest/gtest.h>

using namespace marivolute::create;

TEST (WorkspaceNavigator, HistoryKeepsTheNewestEightViewsWholeAndFindsADraftReturn)
{
    WorkspaceNavigator nav ([] { return 0.0; });
    WorkspaceViewState draftReturn;
    draftReturn.isDraftReturn = true;
    nav.history.push_back (draftReturn);
    EXPECT_TRUE (nav.hasDraftReturnEntry());

    // Eight pushes on top of the draft return make nine entries, one over the limit, so the front
    // one is dropped and pages 1 to 8 remain.
    for (int i = 1; i <= 8; ++i)
    {
        nav.view.enginePage = i;
        nav.view.selectedAssetKey = "key " + juce::String (i);
        // Even pages set the flag, so entry 8 must hold true: an entry has to carry the array's
        // values as they were at its push.
        nav.view.slotCoreChosen[1] = i % 2 == 0;
        nav.pushView();
    }
    ASSERT_EQ (nav.history.size(), 8u);
    EXPECT_FALSE (nav.hasDraftReturnEntry()) << "the oldest entry went";
    EXPECT_EQ (nav.history.front().enginePage, 1);
    const auto& newest = nav.history.back();
    EXPECT_EQ (newest.enginePage, 8);
    EXPECT_EQ (newest.selectedAssetKey, "key 8");
    EXPECT_TRUE (newest.slotCoreChosen[1]);
    EXPECT_FALSE (newest.isDraftReturn);
}

TEST (WorkspaceNavigator, APageSlideRunsForItsTimeOnTheGridItNamesThenClears)
{
    // The navigator's clock function reads this variable by reference, so adding to it below is
    // how time passes.
    double clock = 1000.0;
    WorkspaceNavigator nav ([&clock] { return clock; });
    EXPECT_FALSE (nav.startPageSlide ("engine-grid", 2, 2)) << "no page change, no slide";
    // The pages differ here, but without a grid id the slide is refused as well.
    EXPECT_FALSE (nav.startPageSlide ({}, 0, 1));
    EXPECT_FLOAT_EQ (nav.getPageSlideProgress(), 1.0f);

    ASSERT_TRUE (nav.startPageSlide ("engine-grid", 3, 2));
    EXPECT_EQ (nav.slideDirection, -1);
    EXPECT_EQ (nav.slideFromPage, 3);
    EXPECT_TRUE (nav.isGridSliding ("engine-grid"));
    EXPECT_FALSE (nav.isGridSliding ("asset-grid"));
    EXPECT_LT (nav.getPageSlideProgress(), 0.01f);

    clock += pageSlideMs / 2;
    EXPECT_TRUE (nav.tickPageSlide());
    const float half = nav.getPageSlideProgress();
    EXPECT_GT (half, 0.0f);
    EXPECT_LT (half, 1.0f);

    // One and a half slide lengths have now passed since the start. The slide already counts as
    // over before the tick, and the fields are back at rest after it.
    clock += pageSlideMs;
    EXPECT_FALSE (nav.isPageSlideActive());
    EXPECT_FALSE (nav.tickPageSlide());
    EXPECT_TRUE (nav.slideGridId.isEmpty());
    EXPECT_EQ (nav.slideFromPage, 0);
    EXPECT_FLOAT_EQ (nav.getPageSlideProgress(), 1.0f);
}

//==============================================================================
namespace
{
/** Writes down what the navigator tells, in order, and answers whether a
    draft waits set aside. A change of the core pick is written down before
    the first notice that follows it ("pick 1", "pick -1"): what the notice
    runs must see the pick as it is. */
struct RecordingSink final : WorkspaceNavigator::Sink
{
    explicit RecordingSink (const WorkspaceNavigator& n) : nav (n) {}

    const WorkspaceNavigator& nav;
    // Starts at the value for no pick, so a pick is written down only once one has begun.
    int pickSeen = -1;
    bool suspended = false;
    juce::StringArray told;

    void note (const char* what)
    {
        // The pick is read from the navigator at the moment of the notice, which shows whether it
        // changed before or after the notice ahead of it.
        if (nav.getPickSlot() != pickSeen)
            told.add ("pick " + juce::String (pickSeen = nav.getPickSlot()));
        told.add (what);
    }

    bool isDraftSuspended() const override { return suspended; }
    // The flag changes as the real owner's state would, so a later question about a waiting draft
    // gets the answer that follows from this notice.
    void suspendDraft() override { suspended = true; note ("suspend"); }
    void resumeDraft() override { suspended = false; note ("resume"); }
    void draftShown (bool resumed) override { note (resumed ? "draft resumed" : "draft shown"); }
    void viewJumped() override { note ("jumped"); }
    void sectionChanged() override { note ("section"); }
    void refresh() override { note ("refresh"); }

    // Empties the list as it reads it, so each check covers just the notices since the last take.
    juce::String take()
    {
        const auto s = told.joinIntoString (", ");
        told.clear();
        return s;
    }
};

struct NavigatorFixture : ::testing::Test
{
    NavigatorFixture() { nav.setSink (sink); }

    // Declared before the sink, which binds a reference to it; the constructor body then joins the
    // two once both exist.
    WorkspaceNavigator nav { [] { return 0.0; } };
    RecordingSink sink { nav };
};
} // namespace

TEST_F (NavigatorFixture, AJumpFromTheDraftSetsItAsideAndBackResumesItAtTheTargetsStepAndChoices)
{
    nav.view.setupStep = 2;
    nav.view.setupSubStep = 3;
    nav.view.slotCoreChosen[0] = true;
    nav.pushView(); // an older entry goes: the draft's return starts the history

    auto target = nav.view;
    target.setupStep = 0; // Back returns here, not to the step shown
    target.setupSubStep = 1;
    target.slotCoreChosen[1] = true;
    target.showLibraryPage (coresPage);
    target.openCore (1, 4, juce::Uuid::null());
    nav.jumpFromDraft (target, 1);

    // The view has jumped while the pick still reads -1; the pick is set by the time the draft is
    // told to stand aside.
    EXPECT_EQ (sink.take(), "jumped, pick 1, suspend, section, refresh");
    ASSERT_EQ (nav.history.size(), 1u);
    EXPECT_TRUE (nav.history[0].isDraftReturn);
    EXPECT_EQ (nav.view.page, coresPage);
    EXPECT_EQ (nav.view.factoryCoreId, 4);
    EXPECT_EQ (nav.view.setupStep, 2) << "the walk shown is left as it was";

    // Browsing on in the library: Back walks through it, then to the draft.
    // A remembered jump ends the pick.
    nav.selectFactoryCore (7);
    EXPECT_EQ (nav.history.size(), 2u);
    EXPECT_EQ (sink.take(), "pick -1, jumped, section, refresh");
    ASSERT_TRUE (nav.back());
    EXPECT_EQ (sink.take(), "jumped, section, refresh");
    EXPECT_EQ (nav.view.factoryCoreId, 4);

    // The entry on top is now the draft's return, so the draft is resumed before the view jumps,
    // and no section or refresh notice follows.
    ASSERT_TRUE (nav.back());
    EXPECT_EQ (sink.take(), "resume, jumped, draft resumed");
    EXPECT_TRUE (nav.history.empty());
    // The step comes from the target handed to the jump (0), not from the step that was on show
    // (2).
    EXPECT_EQ (nav.view.setupStep, 0);
    EXPECT_EQ (nav.view.setupSubStep, 1);
    EXPECT_TRUE (nav.view.slotCoreChosen[0]);
    EXPECT_TRUE (nav.view.slotCoreChosen[1]);

    EXPECT_FALSE (nav.back()) << "nothing left to return to";
    EXPECT_EQ (sink.take(), "");

    // The return to the draft ends a pick; a slot past Core 2 picks Core 2.
    target.setupStep = 0;
    nav.jumpFromDraft (target, 2);
    EXPECT_EQ (sink.take(), "jumped, pick 1, suspend, section, refresh");
    ASSERT_TRUE (nav.back());
    // The pick is already gone when the jump is told, but still stood when the draft resumed.
    EXPECT_EQ (sink.take(), "resume, pick -1, jumped, draft resumed");
    EXPECT_FALSE (nav.isPickingCore());
}

TEST_F (NavigatorFixture, EachJumpModeTreatsTheHistoryAsItSays)
{
    struct Case
    {
        WorkspaceNavigator::Jump mode;
        bool draftWaits;
        size_t entriesAfter;
        bool firstReturnsToDraft;
        const char* told;
    };
    using Jump = WorkspaceNavigator::Jump;
    // Every row starts with two entries. A page jump clears them, leaving one draft return if a
    // draft waits; forget leaves none even then; remember adds the view left, making three.
    const Case cases[] = {
        { Jump::page, false, 0, false, "jumped, section, refresh" },
        { Jump::page, true, 1, true, "jumped, section, refresh" },
        { Jump::forget, true, 0, false, "jumped, section, refresh" },
        { Jump::remember, false, 3, false, "jumped, section, refresh" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.mode) + (c.draftWaits ? " draft waits" : ""));
        nav.history.clear();
        nav.view = {};
        nav.pushView();
        nav.pushView();
        sink.suspended = c.draftWaits;
        sink.take();

        auto target = nav.view;
        target.showLibraryPage (assetsPage);
        target.openAssetCategory (2, "k");
        nav.goTo (target, c.mode);

        EXPECT_EQ (sink.take(), c.told);
        ASSERT_EQ (nav.history.size(), c.entriesAfter);
        // An empty history has no front to read, so the flag in rows that expect no entries goes
        // unchecked.
        if (c.entriesAfter > 0)
            EXPECT_EQ (nav.history.front().isDraftReturn, c.firstReturnsToDraft);
        EXPECT_EQ (nav.view.page, assetsPage);
        EXPECT_EQ (nav.view.selectedAssetKey, "k");
    }
}

TEST_F (NavigatorFixture, BackReturnsToTheLibraryViewLeftAndAnUnknownCoreGoesNowhere)
{
    nav.view.showLibraryPage (enginesPage);
    nav.view.profileOpen = true;
    nav.view.enginePage = 2;

    nav.selectFactoryCore (noFactoryCore);
    EXPECT_TRUE (nav.history.empty());
    EXPECT_EQ (sink.take(), "");

    nav.selectFactoryCore (3);
    EXPECT_EQ (nav.view.page, coresPage);
    EXPECT_FALSE (nav.view.profileOpen);
    EXPECT_EQ (nav.view.factoryCoreId, 3);
    // Asks just that a family was found for the core, so the test doesn't depend on which one
    // holds core 3.
    EXPECT_GE (nav.view.coreFamily, 0);
    sink.take();

    ASSERT_TRUE (nav.back());
    EXPECT_EQ (sink.take(), "jumped, section, refresh");
    EXPECT_EQ (nav.view.page, enginesPage);
    EXPECT_TRUE (nav.view.profileOpen);
    EXPECT_EQ (nav.view.enginePage, 2);
}

TEST_F (NavigatorFixture, OpeningADraftForgetsTheHistoryAndPlacesTheWalk)
{
    // Sets up what opening a draft must undo: a pick on slot 0, a draft set aside and, with the
    // next push, two history entries.
    nav.jumpFromDraft (nav.view, 0);
    nav.pushView();
    nav.view.setupSubStep = 3;
    sink.take();
    nav.enterDraft (0);
    EXPECT_TRUE (nav.history.empty());
    EXPECT_EQ (nav.view.setupStep, 0);
    EXPECT_EQ (nav.view.setupSubStep, 0);
    // The draft set aside by the jump above is not resumed: no such notice comes, and the draft is
    // shown as a new one.
    EXPECT_EQ (sink.take(), "pick -1, jumped, draft shown");

    nav.view.setupStep = 3;
    nav.view.setupSubStep = 1;
    // A negative step means no placing: both the step and the sub-step stay, where step 0 above
    // also reset the sub-step.
    nav.enterDraft (-1);
    EXPECT_EQ (nav.view.setupStep, 3) << "the step the draft opened at stays";
    EXPECT_EQ (nav.view.setupSubStep, 1);
}
