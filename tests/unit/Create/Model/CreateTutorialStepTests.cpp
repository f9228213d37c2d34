/*
 * Checks the fixed table of tutorial steps, the lookup of a step by id and the stepping to a
 * neighbour. The expected rows are written out by hand and compared index by index, so a change to
 * an id, kind, caption or position in the table must be repeated here. Steps are addressed by
 * plain index throughout, with -1 as the answer for an unknown id.
 */
#include "Create/Model/CreateTutorialStep.h"

#include <climits>
#include <gtest/gtest.h>
#include <set>

using marivolute::create::CreateTutorialStep;

namespace
{
struct StepRow
{
    const char* id;
    int kind;
    const char* caption;
    bool hasAction;
};

// The tour order: the sound steps (kinds 5 to 8) come before the panel
// steps (kinds 2 to 4), so kind and index differ.
const StepRow expectedSteps[] {
    { "home_new_engine", 0, "New Engine", true },
    { "panels_mode", 1, "Pick One or Two", false },
    { "sound_core_choice", 5, "Choose core", true },
    { "core_library_pick", 6, "Select core", false },
    { "core_recipe_components", 7, "Inspect stages", false },
    { "dsp_sound_chain", 8, "Open Sound Chain", false },
    { "panels_size", 2, "Choose size", false },
    { "base_panel_import", 3, "Choose panel", false },
    { "assets_required", 4, "Choose visuals", false },
    { "profile_fields", 9, "Add details", false },
    { "review_save", 10, "Save engine", true },
    { "engine_profile_edit", 11, "Open edit tools", false },
};
} // namespace

TEST (CreateTutorialStepTable, HoldsTheTwelveStepsInTourOrder)
{
    const auto& steps = CreateTutorialStep::getSteps();
    // An assert, not an expect: the loop indexes expectedSteps with the table's own size, so a
    // longer table would read past the end of the array.
    ASSERT_EQ (steps.size(), std::size (expectedSteps));

    // A set drops duplicates, so its size matches the step count only while no two steps share a
    // kind.
    std::set<int> kinds;
    for (size_t i = 0; i < steps.size(); ++i)
    {
        SCOPED_TRACE (expectedSteps[i].id);
        EXPECT_EQ (steps[i].id, expectedSteps[i].id);
        EXPECT_EQ (steps[i].actionKind, expectedSteps[i].kind);
        EXPECT_EQ (steps[i].actionCaption, expectedSteps[i].caption);
        EXPECT_EQ (steps[i].hasAction, expectedSteps[i].hasAction);
        EXPECT_TRUE (steps[i].title.isNotEmpty());
        EXPECT_TRUE (steps[i].body.isNotEmpty());
        kinds.insert (steps[i].actionKind);
    }
    EXPECT_EQ (kinds.size(), steps.size()) << "every kind names exactly one step";
}

TEST (CreateTutorialStepTable, KeepsTheCardTextsExactly)
{
    const auto& steps = CreateTutorialStep::getSteps();
    EXPECT_EQ (steps[0].title, "Start a new engine");
    EXPECT_EQ (steps[0].body, "Click New Engine to begin from the saved-engine library.");
    EXPECT_EQ (steps[2].body, "Choose a recipe from each required core dropdown. Preview selects the sound lane; "
                              "Inspect shows its stages; Modify creates an editable factory copy.");
    EXPECT_EQ (steps[7].body, "Keep the supplied panel or import a PNG at the selected pixel size. For two cores, "
                              "this is the light-off panel for core 1.");
    EXPECT_EQ (steps[11].title, "Your engine is saved");
    // The same table object every time: callers keep pointers into it.
    EXPECT_EQ (&CreateTutorialStep::getSteps(), &steps);
}

TEST (CreateTutorialStepTable, FindsIdsExactly)
{
    EXPECT_EQ (CreateTutorialStep::findIndex ("panels_mode"), 1);
    EXPECT_EQ (CreateTutorialStep::findIndex ("engine_profile_edit"), 11);
    // Neither case nor surrounding spaces are forgiven: "panels_mode " with its trailing space is
    // not index 1.
    for (const char* unknown : { "", "PANELS_MODE", "panels_mode ", "nope" })
        EXPECT_EQ (CreateTutorialStep::findIndex (unknown), -1) << unknown;
}

TEST (CreateTutorialStepTable, NeighbourIndicesStayInTheTable)
{
    struct Case
    {
        int index, next, previous;
    };
    // Results are clamped to 0..11, even for an index that starts outside: 40 gives 11 both ways
    // and -5 gives 0. The INT_MAX and INT_MIN rows catch code that adds or subtracts 1 before
    // clamping, which would overflow.
    for (const auto& c : { Case { 0, 1, 0 }, Case { 5, 6, 4 }, Case { 11, 11, 10 }, Case { -5, 0, 0 },
                           Case { 40, 11, 11 }, Case { INT_MAX, 11, 11 }, Case { INT_MIN, 0, 0 } })
    {
        EXPECT_EQ (CreateTutorialStep::nextIndex (c.index), c.next) << c.index;
        EXPECT_EQ (CreateTutorialStep::previousIndex (c.index), c.previous) << c.index;
    }
}
