#pragma once

#include "Create/Model/DraftReview.h"
#include "Create/Model/EngineDraft.h"

#include <juce_graphics/juce_graphics.h>

/** The walk through a draft's guided setup: four steps, the first split
    into five sub-steps, moved by Next, Back, the step chips and the review.
    One table holds the sub-steps' order; the functions below read it and
    say where a move lands and whether the panel must lay out again. Also the
    review's small readings the setup pages share. Pure. */
namespace marivolute::create
{
enum SetupSubStep : int
{
    chooseCoreCount = 0,
    chooseSound = 1,
    importPanelArt = 2,
    importCore2Art = 3,
    choosePanelSize = 4,
};

struct SetupPosition
{
    int step = 0;
    int subStep = 0;
    bool operator== (const SetupPosition& o) const noexcept { return step == o.step && subStep == o.subStep; }
};

/** Where a move lands; moved false means nothing at all happens (no
    layout, no repaint). */
struct SetupMove
{
    SetupPosition to;
    bool moved = false;
};

/** One sub-step of the first step: its name and its neighbours on the
    forward walk (-1 none; leavesStep: Next goes to step "2 Visuals"). */
struct SetupSubStepRow
{
    int value;
    const char* name;
    int next;
    int nextOneCore;
    int previous;
};

/** The five rows in the order of the forward walk; next -1 with value 0:
    the core count buttons move on. A next of setupLeavesStep goes to step 1. */
inline constexpr int setupLeavesStep = 100;
const SetupSubStepRow* findSetupSubStep (int value);
juce::String setupSubStepName (int value);

/** Next on steps 0..2 (step 3 is the save, which the panel handles). */
SetupMove advanceSetupPosition (SetupPosition from, bool oneCore);
/** Back. */
SetupMove stepSetupPositionBack (SetupPosition from, bool oneCore);
/** The sub-step walk back of step 0 alone, whatever the step. */
SetupMove stepSubStepBack (SetupPosition from);
/** A step chosen directly (a chip, an import). */
SetupMove setSetupStepPosition (SetupPosition from, int step, bool oneCore);

/** What a review fix button opens: a step (and maybe a sub-step), or the
    visual editor ("readouts"); nothing for a key outside the table. */
struct ReviewItemTarget
{
    enum class Kind { none, step, visualEditor } kind = Kind::none;
    int step = 0;
    int subStep = -1; // -1 leaves the sub-step alone
};
ReviewItemTarget reviewItemTarget (const juce::String& key);

/** The Next button of the setup: its tooltip and whether it may be used. */
struct SetupNextState
{
    juce::String tooltip;
    bool enabled = true;
};

struct SetupNextInputs
{
    SetupPosition at;
    bool oneCore = false;
    bool allSlotsChosen = false;
    bool canvasChosen = false;
    bool sizeValid = false;
    bool panelsOk = false;
    bool canSave = false;
    bool unsaved = false;
};
SetupNextState computeSetupNextState (const SetupNextInputs& in);

/** Captions of the two panel import buttons from the draft's panel art. */
juce::String importCore1Caption (const EngineDraft& draft);
juce::String importCore2Caption (const EngineDraft& draft);

/** "Custom PNG", "Factory base" or "Not selected" for the draft's first
    reference of the role. */
juce::String getPanelSlotStatus (const EngineDraft& draft, const juce::String& role);
/** As getPanelSlotStatus, but "Switch hidden" for the light-on panel of a
    one-core draft that has no custom art there. */
juce::String getPanelRoleStatus (const EngineDraft& draft, const juce::String& role);
juce::String getPanelLayoutText (const EngineDraft& draft);
bool isOneCoreDraft (const EngineDraft& draft);

/** Review states: 0 ready, 1 polish, 2 missing. */
int getAssetReadiness (const ReviewSummary& review, const juce::String& key);
int getOverallReviewState (const ReviewSummary& review);
/** The readiness a step chip shows: steps 0 and 1 the panel art, 2 the
    profile, 3 the whole review; 1 for any other step. */
int getStepReviewStateOf (const ReviewSummary& review, int step);
juce::String reviewStateName (int state);
juce::Colour reviewStateColour (int state);
} // namespace marivolute::create
