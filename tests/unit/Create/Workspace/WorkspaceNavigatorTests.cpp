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

    for (int i = 1; i <= 8; ++i)
    {
        nav.view.enginePage = i;
        nav.view.selectedAssetKey = "key " + juce::String (i);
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
    double clock = 1000.0;
    WorkspaceNavigator nav ([&clock] { return clock; });
    EXPECT_FALSE (nav.startPageSlide ("engine-grid", 2, 2)) << "no page change, no slide";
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

    clock += pageSlideMs;
    EXPECT_FALSE (nav.isPageSlideActive());
    EXPECT_FALSE (nav.tickPageSlide());
    EXPECT_TRUE (nav.slideGridId.isEmpty());
    EXPECT_EQ (nav.slideFromPage, 0);
    EXPECT_FLOAT_EQ (nav.getPageSlideProgress(), 1.0f);
}
