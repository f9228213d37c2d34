/*
 * Checks the draft state of a CreateSession: whether it holds no draft, an open one or a parked
 * one, and what each operation does to that. The fixture brings the session into a chosen state,
 * an operation runs, and the state is read back together with the number of change and visual
 * notices. A draft travels with a baseline, which revert goes back to. Further tests follow what
 * belongs to a draft, namely its selection, name, origin and audition, and how default values
 * reach the processor's parameters.
 */
#include "CreateSessionFixture.h"

#include "Create/Model/EngineDraftJson.h"
#include "Processor/Diagnostics/SessionLog.h"

#include <functional>

using marivolute::create::CreateElementKind;
using marivolute::create::CreateSelectedTarget;

namespace
{
enum class Slots { idle, editing, browsing };

const char* slotsName (Slots s)
{
    return s == Slots::idle ? "idle" : (s == Slots::editing ? "editing" : "browsing");
}
} // namespace

//==============================================================================
class CreateSessionDrafts : public CreateSessionTest
{
protected:
    // Brings the session to the asked state from any other. Closing first makes the start the same
    // each time, and browsing is reached by starting a draft and then parking it.
    void enter (Slots s)
    {
        session->closeAllDrafts();
        if (s != Slots::idle)
            session->startDraft ((int) EngineDraftOrigin::newEngine, {});
        if (s == Slots::browsing)
            session->suspendActiveDraft();
        // Selected last, because starting or suspending a draft clears the selection.
        session->setSelectedTarget ({ CreateElementKind::rotaryControl, "rate", "Rate Knob", "rate" });
    }

    // Reads the state back from the session's pointers and checks on each call that drafts and
    // baselines fit together. The checks are non-fatal, so a state is still returned when one
    // fails; with both drafts present it would report editing.
    Slots slots() const
    {
        const bool active = session->getActiveDraft() != nullptr;
        const bool suspended = session->getSuspendedDraft() != nullptr;
        EXPECT_FALSE (active && suspended) << "an active and a suspended draft never exist together";
        EXPECT_EQ (active, session->getActiveBaseline() != nullptr) << "a baseline goes with its draft";
        EXPECT_EQ (suspended, session->getSuspendedBaseline() != nullptr);
        return active ? Slots::editing : (suspended ? Slots::browsing : Slots::idle);
    }
};

TEST_F (CreateSessionDrafts, OperationsMoveBetweenSlotsWithOneNoticeEach)
{
    const auto mine = makeUserEngine ("Mine");
    const auto green = library().getFactoryEngine (0)->id;
    // Default construction makes a random id in JUCE, so in practice no library holds this one; a
    // null id would be juce::Uuid::null().
    const juce::Uuid unknown;

    using Op = std::function<void (CreateSession&)>;
    // One operation with its start state, its expected end state and the exact number of change
    // and visual notices it may send.
    struct Row { Slots from; const char* what; Op op; Slots to; int notices; int visuals; };
    // A visual notice comes just where the operation leaves a draft open that it started, resumed
    // or reverted. A refused operation, such as an unknown origin, an unknown id or a resume with
    // nothing parked, keeps the state and stays silent, whereas suspend, close and revert send
    // their change notice even when there is nothing to act on.
    const Row rows[] = {
        { Slots::idle, "start new", [] (CreateSession& s) { s.startDraft (3, {}); }, Slots::editing, 1, 1 },
        { Slots::editing, "start new", [] (CreateSession& s) { s.startDraft (3, {}); }, Slots::editing, 1, 1 },
        { Slots::browsing, "start copy of current", [] (CreateSession& s) { s.startDraft (0, {}); }, Slots::editing, 1, 1 },
        { Slots::idle, "start unknown origin", [] (CreateSession& s) { s.startDraft (7, {}); }, Slots::idle, 0, 0 },
        { Slots::editing, "start unknown origin", [] (CreateSession& s) { s.startDraft (-1, {}); }, Slots::editing, 0, 0 },
        { Slots::idle, "open user engine", [&] (CreateSession& s) { s.openLibraryEngineAsDraft (mine); }, Slots::editing, 1, 1 },
        { Slots::browsing, "open unknown engine", [&] (CreateSession& s) { s.openLibraryEngineAsDraft (unknown); }, Slots::browsing, 0, 0 },
        { Slots::browsing, "duplicate factory engine", [&] (CreateSession& s) { s.duplicateLibraryEngine (green); }, Slots::editing, 1, 1 },
        { Slots::idle, "duplicate unknown engine", [&] (CreateSession& s) { s.duplicateLibraryEngine (unknown); }, Slots::idle, 0, 0 },
        { Slots::editing, "suspend", [] (CreateSession& s) { s.suspendActiveDraft(); }, Slots::browsing, 1, 0 },
        { Slots::idle, "suspend", [] (CreateSession& s) { s.suspendActiveDraft(); }, Slots::idle, 1, 0 },
        { Slots::browsing, "suspend", [] (CreateSession& s) { s.suspendActiveDraft(); }, Slots::browsing, 1, 0 },
        { Slots::browsing, "resume", [] (CreateSession& s) { s.resumeSuspendedDraft(); }, Slots::editing, 1, 1 },
        { Slots::idle, "resume", [] (CreateSession& s) { s.resumeSuspendedDraft(); }, Slots::idle, 0, 0 },
        { Slots::editing, "resume", [] (CreateSession& s) { s.resumeSuspendedDraft(); }, Slots::editing, 0, 0 },
        { Slots::editing, "close", [] (CreateSession& s) { s.closeAllDrafts(); }, Slots::idle, 1, 0 },
        { Slots::browsing, "close", [] (CreateSession& s) { s.closeAllDrafts(); }, Slots::idle, 1, 0 },
        { Slots::idle, "close", [] (CreateSession& s) { s.closeAllDrafts(); }, Slots::idle, 1, 0 },
        { Slots::editing, "revert", [] (CreateSession& s) { s.revertDraft(); }, Slots::editing, 1, 1 },
        { Slots::idle, "revert", [] (CreateSession& s) { s.revertDraft(); }, Slots::idle, 1, 0 },
        { Slots::browsing, "revert", [] (CreateSession& s) { s.revertDraft(); }, Slots::browsing, 1, 0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (slotsName (row.from)) + ": " + row.what);
        enter (row.from);
        resetCounts();
        row.op (*session);
        EXPECT_EQ (slots(), row.to);
        EXPECT_EQ (notices, row.notices);
        EXPECT_EQ (visuals, row.visuals);
    }
}

TEST_F (CreateSessionDrafts, SelectionIsParkedWithTheSuspendedDraft)
{
    enter (Slots::editing);
    session->setHqAudition (true);
    const auto selected = session->getSelection();
    session->suspendActiveDraft();
    EXPECT_EQ (session->getSelection().kind, CreateElementKind::none);
    EXPECT_EQ (session->getSuspendedSelection().id, selected.id);

    // Changed while the draft is parked, so the true found after resuming can only come from the
    // parked state.
    session->setHqAudition (false);
    session->resumeSuspendedDraft();
    EXPECT_EQ (session->getSelection().id, "rate");
    EXPECT_EQ (session->getSelection().label, "Rate Knob");
    EXPECT_TRUE (session->getHqAudition()) << "the parked audition comes back";
    EXPECT_EQ (session->getSuspendedSelection().kind, CreateElementKind::none);

    // A new draft drops anything parked.
    session->suspendActiveDraft();
    session->startDraft (3, {});
    EXPECT_EQ (session->getSuspendedDraft(), nullptr);
    EXPECT_EQ (session->getSuspendedSelection().kind, CreateElementKind::none);
    EXPECT_EQ (session->getSelection().kind, CreateElementKind::none);
}

TEST_F (CreateSessionDrafts, EveryStartIsLoggedEvenOneThatBuildsNothing)
{
    auto* log = processor->getSessionLog();
    ASSERT_NE (log, nullptr);
    EXPECT_FALSE (log->getEventsAsText().contains ("new draft"));
    session->startDraft (7, {});
    EXPECT_TRUE (log->getEventsAsText().contains ("BUILDER_BETA")) << log->getEventsAsText();
    EXPECT_TRUE (log->getEventsAsText().contains ("new draft"));
    EXPECT_EQ (session->getActiveDraft(), nullptr);
}

TEST_F (CreateSessionDrafts, NewDraftKeepsATypedName)
{
    // The name given to an open draft, or null to start with none, and the name the next draft
    // must get.
    struct Row { const char* open; const char* expected; };
    const Row rows[] = {
        { nullptr, "Untitled Engine" },
        { "  Glass Choir  ", "Glass Choir" },
        { "New Engine", "Untitled Engine" },
        { "new engine", "new engine" }, // only the exact default name is generic here
        { "   ", "Untitled Engine" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.open != nullptr ? row.open : "(no draft)");
        session->closeAllDrafts();
        if (row.open != nullptr)
        {
            session->startDraft (3, {});
            // Written straight into the draft, blanks included. The next start does the tidying: "
            // Glass Choir  " loses its outer blanks, while "   " has nothing left and falls back
            // to the default.
            session->getActiveDraft()->name = row.open;
        }
        session->startDraft (3, {});
        EXPECT_EQ (session->getActiveDraft()->name, row.expected);
        // The kept name goes into the baseline too, so a revert does not bring the default name
        // back.
        EXPECT_EQ (session->getActiveBaseline()->name, row.expected);
    }
}

TEST_F (CreateSessionDrafts, OriginsSetWhereTheDraftCameFrom)
{
    const auto mine = makeUserEngine ("Mine", 5, 6);
    const auto red = library().getFactoryEngine (2)->id;

    session->startDraft (1, mine);
    // Fetched again after each start, because the start replaces the draft this pointer refers to.
    auto* d = session->getActiveDraft();
    EXPECT_EQ (d->origin, EngineDraftOrigin::libraryEngine);
    EXPECT_EQ (d->sourceEngineId, mine);
    EXPECT_FALSE (d->factoryDerived);
    EXPECT_EQ (d->factoryIndex, -1);
    EXPECT_EQ (d->nqCore, 5);
    EXPECT_TRUE (d->unsaved) << "a started draft is always a new engine until saved";

    session->startDraft (1, red);
    d = session->getActiveDraft();
    EXPECT_EQ (d->sourceEngineId, red);
    EXPECT_TRUE (d->factoryDerived);
    EXPECT_EQ (d->factoryIndex, 2);

    // An id the library does not know is a copy of what runs, not an error.
    session->startDraft (1, juce::Uuid());
    d = session->getActiveDraft();
    EXPECT_EQ (d->origin, EngineDraftOrigin::copyOfCurrent);
    EXPECT_TRUE (d->sourceEngineId.isNull()) << "a factory engine runs";

    processor->activateCustomEngine (mine);
    session->startDraft (0, {});
    d = session->getActiveDraft();
    EXPECT_EQ (d->sourceEngineId, mine);
    EXPECT_EQ (d->hqCore, 6);

    // hq is switched on first, so the checks for false below show that the new draft turned it
    // off.
    setParam ("hq", 1.0f);
    session->startDraft (3, {});
    d = session->getActiveDraft();
    EXPECT_EQ (d->origin, EngineDraftOrigin::newEngine);
    EXPECT_TRUE (d->sourceEngineId.isNull());
    // factoryDerived does not imply a usable factoryIndex: a new draft has the flag set and the
    // index at -1, while the draft of the factory engine above had 2.
    EXPECT_TRUE (d->factoryDerived);
    EXPECT_EQ (d->factoryIndex, -1);
    EXPECT_FALSE (d->defaults.hq);
    EXPECT_FALSE (session->getHqAudition()) << "the audition follows the new draft's defaults";
    EXPECT_FALSE (processor->isHqEnabled());
}

TEST_F (CreateSessionDrafts, DuplicateIsAnUnsavedCopy)
{
    const auto mine = makeUserEngine ("Mine");
    session->duplicateLibraryEngine (mine);
    const auto* d = session->getActiveDraft();
    EXPECT_EQ (d->name, "Mine Copy");
    // The baseline carries the suffix as well, so the added " Copy" is not by itself a difference
    // from it.
    EXPECT_EQ (session->getActiveBaseline()->name, "Mine Copy");
    EXPECT_EQ (d->sourceEngineId, mine);
    EXPECT_FALSE (d->factoryDerived);
    EXPECT_TRUE (d->unsaved);
}

TEST_F (CreateSessionDrafts, DirtyTest)
{
    const auto mine = makeUserEngine ("Mine");
    const auto green = library().getFactoryEngine (0)->id;
    EXPECT_FALSE (session->hasUnsavedChanges()) << "nothing open";

    struct Row { const char* what; std::function<void()> open; bool dirty; };
    // The order matters: each row replaces the draft of the one before, and the steps after the
    // loop go on with the user engine from the last row, the one case that opens clean.
    const Row rows[] = {
        { "started", [&] { session->startDraft (3, {}); }, true },
        { "factory opened", [&] { session->openLibraryEngineAsDraft (green); }, true },
        { "duplicated", [&] { session->duplicateLibraryEngine (mine); }, true },
        { "user engine opened", [&] { session->openLibraryEngineAsDraft (mine); }, false },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        row.open();
        EXPECT_EQ (session->hasUnsavedChanges(), row.dirty);
    }

    // The user engine stays clean until an edit changes its JSON text, also
    // while it is parked.
    session->setSelectedTarget ({ CreateElementKind::engine, {}, {}, {} });
    EXPECT_FALSE (session->hasUnsavedChanges()) << "the selection is not part of the engine";
    session->setDraftDescription ("Warmer");
    EXPECT_TRUE (session->hasUnsavedChanges());
    // Parking neither saves nor discards, so the edit still counts while the draft is suspended.
    // The resume has to come before the revert, which acts on an active draft and leaves a parked
    // one alone.
    session->suspendActiveDraft();
    EXPECT_TRUE (session->hasUnsavedChanges());
    session->resumeSuspendedDraft();
    session->revertDraft();
    EXPECT_FALSE (session->hasUnsavedChanges());
    EXPECT_EQ (session->getActiveDraft()->description, session->getActiveBaseline()->description);
}

TEST_F (CreateSessionDrafts, HqAudition)
{
    // Without a draft the value is taken as it is.
    resetCounts();
    session->setHqAudition (true);
    EXPECT_TRUE (session->getHqAudition());
    EXPECT_TRUE (processor->isHqEnabled()) << "the host sees the switch follow the auditioned core";
    EXPECT_EQ (notices, 1);
    session->setHqAudition (true);
    EXPECT_EQ (notices, 1) << "no change, no notice";

    // Closing keeps it; the next draft sets it from its defaults.
    session->closeAllDrafts();
    EXPECT_TRUE (session->getHqAudition());
    session->startDraft (3, {});
    EXPECT_FALSE (session->getHqAudition());

    // A one-core draft always auditions Core 1.
    session->getActiveDraft()->visual.hq_control_hidden = true;
    resetCounts();
    session->setHqAudition (true);
    EXPECT_FALSE (session->getHqAudition());
    EXPECT_FALSE (processor->isHqEnabled());
    EXPECT_EQ (notices, 0);
}

TEST_F (CreateSessionDrafts, ActivityFlag)
{
    EXPECT_FALSE (session->getActivityFlag());
    // Nothing is open here, and the suspend still counts as a transition.
    session->suspendActiveDraft();
    EXPECT_TRUE (session->getActivityFlag()) << "every document transition sets it";
    resetCounts();
    session->setActivityFlag (false);
    session->setActivityFlag (false);
    // The first call turns the flag from true to false and notifies; the second finds it false
    // already and stays silent.
    EXPECT_EQ (notices, 1);
}

TEST_F (CreateSessionDrafts, ValuesReachTheParameters)
{
    session->startDraft (3, {});
    EngineDefaultValues values;
    values.rate = 2.5f;
    values.depth = 0.9f;
    values.offset = 45.0f;
    values.width = 1.5f;
    values.color = 0.25f;
    values.mix = 0.4f;
    values.hq = true; // not used: the audition decides "hq"
    session->applyValuesToProcessor (values);

    struct Row { const char* id; float expected; };
    const Row rows[] = { { "rate", 2.5f }, { "depth", 0.9f }, { "offset", 45.0f }, { "width", 1.5f }, { "color", 0.25f }, { "mix", 0.4f } };
    // mapToTunedValue brings the stored parameter to the scale the values were given in; the 0.02
    // tolerance allows for rounding on the way there and back.
    for (const auto& row : rows)
        EXPECT_NEAR (processor->mapToTunedValue (row.id, param (row.id)), row.expected, 0.02f) << row.id;
    EXPECT_FALSE (processor->isHqEnabled());
}
