/*
 * Works out where the guided setup goes next or back, and turns a draft and its review into hints,
 * captions, readiness codes and colours. A position is a step plus a sub-step; inside step 0 a
 * constant table sets the order, while later steps follow by arithmetic. Nothing is stored here: a
 * move comes back as a new position with a flag, and the caller has to keep it. Readiness is
 * passed on as an int, 0 ready, 1 polish, 2 missing, which the name and colour functions at the
 * end decode.
 */
#include "SetupFlow.h"

#include "Create/Look/CreateStyle.h"
#include "Engines/AssetSets.h"

#include <array>

namespace marivolute::create
{
namespace
{
// After the value and name come the next sub-step with two cores, the next with one core, and the
// previous one; -1 means no move that way. Only importPanelArt branches: two cores go on to
// importCore2Art, one core leaves the step.
constexpr std::array<SetupSubStepRow, 5> subStepRows { {
    { chooseCoreCount, "Choose core count", -1, -1, -1 },
    { chooseSound, "Choose sound", choosePanelSize, choosePanelSize, chooseCoreCount },
    { choosePanelSize, "Choose panel size", importPanelArt, importPanelArt, chooseSound },
    { importPanelArt, "Import panel art", importCore2Art, setupLeavesStep, choosePanelSize },
    { importCore2Art, "Import core 2 art", setupLeavesStep, setupLeavesStep, importPanelArt },
} };

SetupMove moveTo (int step, int subStep) { return { { step, subStep }, true }; }

/** Back into step 0 keeps the sub-step, but a one-core draft never rests on
    the second core's art. */
int subStepOnReturn (int subStep, bool oneCore)
{
    return oneCore && subStep == importCore2Art ? importPanelArt : subStep;
}
} // namespace

// The row lives in the constant table, so the pointer stays valid; an unknown value gives nullptr,
// which callers must check.
const SetupSubStepRow* findSetupSubStep (int value)
{
    for (const auto& row : subStepRows)
        if (row.value == value)
            return &row;
    return nullptr;
}

juce::String setupSubStepName (int value)
{
    const auto* row = findSetupSubStep (value);
    return row != nullptr ? row->name : "";
}

SetupMove advanceSetupPosition (SetupPosition from, bool oneCore)
{
    if (from.step < 0)
        return moveTo (1, from.subStep);
    // Step 3 is the last one: advancing from it gives step 3 again, still flagged true.
    if (from.step > 0)
        return moveTo (std::min (from.step + 1, 3), from.subStep);

    const auto* row = findSetupSubStep (from.subStep);
    if (row == nullptr)
        return { from, true }; // an unknown sub-step stays, but the panel lays out
    const int next = oneCore ? row->nextOneCore : row->next;
    // This test runs before the one for setupLeavesStep, so that constant must not be negative or
    // leaving step 0 would be refused. The core count row ends here, as it has no next sub-step.
    if (next < 0)
        return { from, false };
    // The sub-step is carried along into step 1, so that going back later returns to the place
    // that was left.
    if (next == setupLeavesStep)
        return moveTo (1, from.subStep);
    return moveTo (0, next);
}

SetupMove stepSetupPositionBack (SetupPosition from, bool oneCore)
{
    if (from.step > 0)
    {
        // Steps beyond 3 go back to 2, the same as step 3 does.
        const int step = from.step > 3 ? 2 : from.step - 1;
        return moveTo (step, step == 0 ? subStepOnReturn (from.subStep, oneCore) : from.subStep);
    }
    if (from.step < 0)
        return moveTo (0, subStepOnReturn (from.subStep, oneCore));
    return stepSubStepBack (from);
}

// Needs no core count: the only row that depends on it going back is importCore2Art, and its
// previous sub-step is importPanelArt either way. The step is left as it was.
SetupMove stepSubStepBack (SetupPosition from)
{
    const auto* row = findSetupSubStep (from.subStep);
    if (row == nullptr)
        return { from, true };
    if (row->previous < 0)
        return { from, false };
    return moveTo (from.step, row->previous);
}

// Asking for the current step is no move. Another step is taken as passed, without clamping, so
// its range is up to the caller.
SetupMove setSetupStepPosition (SetupPosition from, int step, bool oneCore)
{
    if (from.step == step)
        return { from, false };
    return moveTo (step, step == 0 ? subStepOnReturn (from.subStep, oneCore) : from.subStep);
}

// The -1 stands for no particular sub-step; an unknown key gives a default-built target.
ReviewItemTarget reviewItemTarget (const juce::String& key)
{
    using K = ReviewItemTarget::Kind;
    if (key == "name" || key == "profile")
        return { K::step, 2, -1 };
    if (key == "canvas")
        return { K::step, 0, choosePanelSize };
    if (key == "lanes")
        return { K::step, 0, chooseSound };
    if (key == "backpanels")
        return { K::step, 0, importPanelArt };
    if (key == "readouts")
        return { K::visualEditor, 1, -1 };
    return {};
}

// Pairs the hint with whether the user may continue. These conditions are separate from the move
// table, so a new sub-step needs an entry in both; without one here it falls to the core count
// hint and stays blocked.
SetupNextState computeSetupNextState (const SetupNextInputs& in)
{
    const bool one = in.oneCore;
    switch (in.at.step)
    {
        case 0:
            switch (in.at.subStep)
            {
                case chooseSound:
                    if (in.allSlotsChosen)
                        return { one ? "Preview the sound or continue to panel size."
                                     : "Preview either sound, then continue to panel size.", true };
                    return { one ? "Choose a core to continue." : "Choose both cores to continue.", false };
                case choosePanelSize:
                    return { "Choose a panel size before importing the panel art.", in.canvasChosen && in.sizeValid };
                case importPanelArt:
                    return { one ? "Keep the supplied panel and continue, or import your own matching PNG."
                                 : "Keep the supplied first panel, or import your own matching PNG.",
                             in.canvasChosen && in.panelsOk };
                case importCore2Art:
                    return { "Keep the supplied second panel, or import your own matching PNG.", in.panelsOk };
                default:
                    return { "Choose one core or two cores.", false };
            }
        case 1:
            return { one ? "The default controls are ready. Change any visual part you need, then continue to Details."
                         : "Open each visual group you want to change, then continue to Details.", true };
        case 2:
            return { "Confirm the name and details, then review anything that still needs attention.", true };
        case 3:
            if (! in.canSave)
                return { "Resolve blocked review items before saving.", false };
            return { in.unsaved ? "Save the draft." : "Draft is saved; continue detailed editing when ready.", true };
        default:
            return { {}, true };
    }
}

// The core count is read from the hidden switch flag, so changing that flag also changes the
// setup's route and captions.
bool isOneCoreDraft (const EngineDraft& draft)
{
    return draft.visual.hq_control_hidden;
}

// "Custom PNG" is also compared as text by the caption functions below, so rewording it means
// changing them too.
juce::String getPanelSlotStatus (const EngineDraft& draft, const juce::String& role)
{
    const auto* ref = marivolute::findAssetRefByRole (draft.assets, role);
    if (ref == nullptr)
        return "Not selected";
    return ref->source == "user" ? "Custom PNG" : "Factory base";
}

juce::String getPanelRoleStatus (const EngineDraft& draft, const juce::String& role)
{
    // With one core, a missing or factory "background_on" reads "Switch hidden", but the user's
    // own art still shows as "Custom PNG".
    if (role == "background_on" && isOneCoreDraft (draft))
    {
        const auto* ref = marivolute::findAssetRefByRole (draft.assets, role);
        if (ref == nullptr || ref->source != "user")
            return "Switch hidden";
    }
    return getPanelSlotStatus (draft, role);
}

juce::String getPanelLayoutText (const EngineDraft& draft)
{
    return isOneCoreDraft (draft) ? "Single panel / switch hidden" : "Two-panel switch state";
}

juce::String importCore1Caption (const EngineDraft& draft)
{
    const bool custom = getPanelSlotStatus (draft, "background_off") == "Custom PNG";
    if (isOneCoreDraft (draft))
        return custom ? "Replace Panel" : "Import Panel";
    return custom ? "Replace Base" : "Import Base";
}

juce::String importCore2Caption (const EngineDraft& draft)
{
    if (getPanelSlotStatus (draft, "background_on") == "Custom PNG")
        return "Replace Core 2";
    return isOneCoreDraft (draft) ? "Add Core 2 Panel" : "Import Core 2";
}

// The cast relies on ReviewStatus having the same numbering as reviewStateName. The first item
// with the key wins, and a key not in the review counts as 2, missing.
int getAssetReadiness (const ReviewSummary& review, const juce::String& key)
{
    for (const auto& item : review.items)
        if (item.key == key)
            return (int) item.status;
    return 2;
}

int getOverallReviewState (const ReviewSummary& review)
{
    // A review that can't be saved outranks any polish item, so this comes first.
    if (! review.canSave)
        return 2;
    for (const auto& item : review.items)
        if (item.status == ReviewStatus::polish)
            return 1;
    return 0;
}

int getStepReviewStateOf (const ReviewSummary& review, int step)
{
    switch (step)
    {
        // Steps 0 and 1 share the panel art's readiness.
        case 0:
        case 1: return getAssetReadiness (review, "backpanels");
        case 2: return getAssetReadiness (review, "profile");
        case 3: return getOverallReviewState (review);
        default: return 1;
    }
}

juce::String reviewStateName (int state)
{
    switch (state)
    {
        case 0: return "Ready";
        case 1: return "Polish";
        case 2: return "Missing";
        default: return {};
    }
}

juce::Colour reviewStateColour (int state)
{
    switch (state)
    {
        case 0: return CreateStyle::success();
        case 1: return CreateStyle::warning();
        case 2: return CreateStyle::danger();
        default: return CreateStyle::textSecondary();
    }
}
} // namespace marivolute::create
