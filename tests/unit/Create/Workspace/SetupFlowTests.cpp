/*
 * Checks the rules that move a draft through the setup steps, with plain values and no painting.
 * Positions go through the step functions as a table of moves; the Next button, the review
 * readings and the panel captions are then read from inputs built up inside their tests. Those
 * inputs stay set from one check to the next, so the order of the lines matters.
 */
#include "Create/Workspace/SetupFlow.h"
#include "Create/Look/CreateStyle.h"

#include <gtest/gtest.h>

using namespace marivolute::create;

namespace
{
enum class Move { next, back, subStepBack, chip };

// One row of the walk. The target is compared only when moved is true, so for a refused move
// toStep and toSubStep are there for the reader.
struct Transition
{
    Move move;
    int step, subStep;
    bool oneCore;
    int chip; // for Move::chip
    int toStep, toSubStep;
    bool moved;
};

// Sends a row to the function for its move. subStepBack gets no core count, so oneCore has no
// effect there; the last return covers a value outside the enum.
SetupMove apply (const Transition& t)
{
    const SetupPosition from { t.step, t.subStep };
    switch (t.move)
    {
        case Move::next: return advanceSetupPosition (from, t.oneCore);
        case Move::back: return stepSetupPositionBack (from, t.oneCore);
        case Move::subStepBack: return stepSubStepBack (from);
        case Move::chip: return setSetupStepPosition (from, t.chip, t.oneCore);
    }
    return {};
}
} // namespace

TEST (SetupFlow, TheWalkAsOneTransitionTable)
{
    constexpr bool one = true, two = false;
    // The sub-steps run 0, 1, 4, 2, 3, so Next from 1 gives 4 and Back from 2 gives 4 again. A
    // one-core draft leaves out 3. Steps outside 0 to 3 land on a real one: Next from 7 gives 3,
    // Back from 8 gives 2, and Next from -4 gives 1 without walking the sub-steps of step 0.
    const Transition table[] = {
        // Next through step 0: the core count buttons are the only way on from sub-step 0.
        { Move::next, 0, 0, two, 0, 0, 0, false },
        { Move::next, 0, 1, two, 0, 0, 4, true },
        { Move::next, 0, 4, two, 0, 0, 2, true },
        { Move::next, 0, 2, two, 0, 0, 3, true },
        { Move::next, 0, 2, one, 0, 1, 2, true }, // one core: straight to "2 Visuals"
        { Move::next, 0, 3, two, 0, 1, 3, true },
        { Move::next, 0, 9, two, 0, 0, 9, true }, // unknown sub-step stays, but lays out
        { Move::next, 1, 3, two, 0, 2, 3, true },
        { Move::next, 2, 3, two, 0, 3, 3, true },
        { Move::next, 7, 1, two, 0, 3, 1, true },
        { Move::next, -4, 1, two, 0, 1, 1, true },
        // Back.
        { Move::back, 0, 0, two, 0, 0, 0, false },
        { Move::back, 0, 1, two, 0, 0, 0, true },
        { Move::back, 0, 4, two, 0, 0, 1, true },
        { Move::back, 0, 2, two, 0, 0, 4, true },
        { Move::back, 0, 3, two, 0, 0, 2, true },
        { Move::back, 0, 9, two, 0, 0, 9, true },
        { Move::back, 1, 3, two, 0, 0, 3, true }, // where the user left
        { Move::back, 1, 3, one, 0, 0, 2, true }, // a one-core draft never rests on sub-step 3
        { Move::back, 3, 1, two, 0, 2, 1, true },
        { Move::back, 8, 1, two, 0, 2, 1, true },
        { Move::back, -1, 3, one, 0, 0, 2, true },
        // The sub-step walk alone, whatever the step.
        { Move::subStepBack, 0, 2, two, 0, 0, 4, true },
        { Move::subStepBack, 2, 4, two, 0, 2, 1, true },
        { Move::subStepBack, 0, 0, two, 0, 0, 0, false },
        // Chips.
        { Move::chip, 2, 1, two, 2, 2, 1, false },
        { Move::chip, 2, 3, two, 0, 0, 3, true },
        { Move::chip, 2, 3, one, 0, 0, 2, true },
        { Move::chip, 0, 2, two, 3, 3, 2, true },
    };
    for (const auto& t : table)
    {
        const auto m = apply (t);
        EXPECT_EQ (m.moved, t.moved) << (int) t.move << " from " << t.step << "/" << t.subStep;
        if (t.moved)
            EXPECT_EQ (m.to, (SetupPosition { t.toStep, t.toSubStep }))
                << (int) t.move << " from " << t.step << "/" << t.subStep << " to " << m.to.step << "/" << m.to.subStep;
    }

    EXPECT_EQ (setupSubStepName (4), "Choose panel size");
    EXPECT_EQ (setupSubStepName (3), "Import core 2 art");
    EXPECT_EQ (setupSubStepName (5), "");
}

TEST (SetupFlow, NextButtonStatePerStep)
{
    SetupNextInputs in;
    // Overwrites the position alone; the flags set so far in the test stay as they are.
    auto at = [&in] (int step, int sub) -> SetupNextState {
        in.at = { step, sub };
        return computeSetupNextState (in);
    };

    EXPECT_FALSE (at (0, 0).enabled);
    EXPECT_EQ (at (0, 0).tooltip, "Choose one core or two cores.");
    EXPECT_EQ (at (0, 1).tooltip, "Choose both cores to continue.");
    EXPECT_FALSE (at (0, 1).enabled);
    in.oneCore = true;
    EXPECT_EQ (at (0, 1).tooltip, "Choose a core to continue.");
    in.allSlotsChosen = true;
    EXPECT_TRUE (at (0, 1).enabled);
    EXPECT_EQ (at (0, 1).tooltip, "Preview the sound or continue to panel size.");

    // Sub-step 4 needs both a chosen canvas and a valid size, so the two flags are added one at a
    // time.
    EXPECT_FALSE (at (0, 4).enabled);
    in.canvasChosen = true;
    EXPECT_FALSE (at (0, 4).enabled) << "an invalid size keeps Next off";
    in.sizeValid = true;
    EXPECT_TRUE (at (0, 4).enabled);
    EXPECT_FALSE (at (0, 2).enabled);
    in.panelsOk = true;
    EXPECT_TRUE (at (0, 2).enabled && at (0, 3).enabled);
    EXPECT_EQ (at (0, 2).tooltip, "Keep the supplied panel and continue, or import your own matching PNG.");
    // With the conditions of the known sub-steps met, an unknown one still keeps Next off, whereas
    // the unknown step 9 below leaves it on without a tooltip.
    EXPECT_FALSE (at (0, 7).enabled);

    EXPECT_TRUE (at (1, 0).enabled && at (2, 0).enabled);
    EXPECT_FALSE (at (3, 0).enabled);
    EXPECT_EQ (at (3, 0).tooltip, "Resolve blocked review items before saving.");
    in.canSave = true;
    EXPECT_EQ (at (3, 0).tooltip, "Draft is saved; continue detailed editing when ready.");
    in.unsaved = true;
    EXPECT_EQ (at (3, 0).tooltip, "Save the draft.");
    EXPECT_TRUE (at (3, 0).enabled);
    EXPECT_TRUE (at (9, 0).enabled);
    EXPECT_EQ (at (9, 0).tooltip, "");
}

TEST (SetupFlow, ReviewReadings)
{
    ReviewSummary review;
    // A fresh review has no rows: a key that isn't found reads as 2, missing, and canSave still
    // being false makes the overall state 2.
    EXPECT_EQ (getAssetReadiness (review, "backpanels"), 2);
    EXPECT_EQ (reviewStateName (getAssetReadiness (review, "backpanels")), "Missing");
    EXPECT_EQ (getOverallReviewState (review), 2);

    // With canSave set the overall state is 1 even though a blocker row is in the list, so canSave
    // and not that row decides about 2. Cut down to the one ready row, it is 0.
    review.canSave = true;
    review.items = { { "name", "Name", "", ReviewStatus::ready }, { "profile", "Profile", "", ReviewStatus::polish },
                     { "profile", "Again", "", ReviewStatus::blocker } };
    EXPECT_EQ (getAssetReadiness (review, "profile"), 1) << "the first row of a key";
    EXPECT_EQ (getAssetReadiness (review, "Name"), 2) << "keys compare exactly";
    EXPECT_EQ (getOverallReviewState (review), 1);
    review.items.resize (1);
    EXPECT_EQ (getOverallReviewState (review), 0);

    EXPECT_EQ (reviewStateName (0), "Ready");
    EXPECT_EQ (reviewStateName (1), "Polish");
    EXPECT_EQ (reviewStateName (3), "");
    EXPECT_EQ (reviewStateColour (0), CreateStyle::success());
    EXPECT_EQ (reviewStateColour (2), CreateStyle::danger());
    EXPECT_EQ (reviewStateColour (-1), CreateStyle::textSecondary());

    using K = ReviewItemTarget::Kind;
    EXPECT_EQ (reviewItemTarget ("canvas").subStep, 4);
    EXPECT_EQ (reviewItemTarget ("profile").step, 2);
    EXPECT_EQ (reviewItemTarget ("readouts").kind, K::visualEditor);
    // Keys are case-sensitive here too, so "Canvas" leads nowhere.
    EXPECT_EQ (reviewItemTarget ("Canvas").kind, K::none);
}

TEST (SetupFlow, PanelStatusFromTheDraftsArt)
{
    EngineDraft draft;
    // Cleared so that the result doesn't depend on assets a new draft may start with.
    draft.assets.clear();
    EXPECT_EQ (getPanelSlotStatus (draft, "background_off"), "Not selected");
    EXPECT_EQ (importCore1Caption (draft), "Import Base");
    EXPECT_EQ (importCore2Caption (draft), "Import Core 2");

    // The source is left at its default, which reads as factory art; "user" below makes it a
    // custom PNG.
    marivolute::EngineAssetRef factory;
    factory.role = "background_off";
    marivolute::EngineAssetRef user;
    user.role = "background_on";
    user.source = "user";
    draft.assets = { factory, user };
    EXPECT_EQ (getPanelSlotStatus (draft, "background_off"), "Factory base");
    EXPECT_EQ (getPanelSlotStatus (draft, "background_on"), "Custom PNG");
    EXPECT_EQ (importCore2Caption (draft), "Replace Core 2");
    EXPECT_EQ (getPanelLayoutText (draft), "Two-panel switch state");

    // From here on the captions speak of a single panel. Custom art still wins over the hidden
    // switch; with factory art background_on reads "Switch hidden", while background_off isn't
    // affected.
    draft.visual.hq_control_hidden = true;
    EXPECT_EQ (getPanelLayoutText (draft), "Single panel / switch hidden");
    EXPECT_EQ (getPanelRoleStatus (draft, "background_on"), "Custom PNG");
    draft.assets[1].source = "factory";
    EXPECT_EQ (getPanelRoleStatus (draft, "background_on"), "Switch hidden");
    EXPECT_EQ (getPanelRoleStatus (draft, "background_off"), "Factory base");
    EXPECT_EQ (importCore1Caption (draft), "Import Panel");
    EXPECT_EQ (importCore2Caption (draft), "Add Core 2 Panel");
    draft.assets[0].source = "user";
    EXPECT_EQ (importCore1Caption (draft), "Replace Panel");
}
