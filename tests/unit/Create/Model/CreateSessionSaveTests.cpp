/*
 * Saves Create drafts through a session and checks the outcome in four places: the returned text,
 * the library in memory, the files on disk and the processor. An empty return from saveDraft means
 * the save was done; other text is a refusal, a failure or a question. A first save makes an
 * engine and ties the draft to it, so later saves overwrite that engine. When the document has
 * changed since the session last met it, the save stops until answerOtherSave chooses between
 * overwriting and keeping both. Failures are staged with a write fault or a held lock, each
 * limited to a scope so that a retry can follow.
 */
#include "CreateSessionFixture.h"

#include "Create/Model/TuningBlockNames.h"
#include "DSP/ChorusDspEngine.h"
#include "Engines/EngineDocument.h"
#include "Platform/FileTrafficLog.h"
#include "Util/AtomicFiles.h"

#include <array>
#include <functional>

namespace
{
// The string key serves the session's tuning calls; the saved result is read back through
// EngineInternals::hpfCutoffHz, so both must mean the same setting.
const char* const hpf = "hpfCutoffHz";

// Both messages are compared whole, so a change of wording in the session has to be repeated here.
// This one is expected when the document's lock is held elsewhere, the next when the writer stores
// fewer bytes than it was given.
const char* const writeFailed =
    "Your draft is still open and unsaved. Another plugin instance may have changed or deleted this engine, "
    "or the library could not be written. Keep your draft open; reopening the plugin would discard these unsaved changes.";
const char* const diskFull =
    "Your draft is still open and unsaved: the disk is full. Free some space and save again; "
    "reopening the plugin would discard these unsaved changes.";

// Turns a whole tuning block into one line of JSON, so that one comparison covers every value it
// writes out and a mismatch prints as readable text.
juce::String tuningText (const EngineInternals& block)
{
    return juce::JSON::toString (marivolute::engineTuningToVar (block), true);
}

/** Fails, as a full disk does, every write of the document of an engine the
    library already holds (a save), or of any engine's document (a new
    engine's first too), and can first change that document on disk as
    another instance would. */
struct FailingSaves
{
    // The fault hook is set for the whole process and captures this object, so the object must
    // stay where it was built until its destructor clears the hook. Keep it in a scope that ends
    // before any save that should succeed.
    FailingSaves (CustomEngineManager& lib, bool alsoChangeOnDisk, bool newEnginesToo = false) : library (lib)
    {
        marivolute::atomicfile::setWriteFaultForTesting ([this, alsoChangeOnDisk, newEnginesToo] (const juce::File& temporary, size_t bytes) -> size_t
        {
            // Skips one leading character of the temporary file's name and reads the next 32 as
            // the engine's id. If the atomic writer named its temporaries differently, the ids
            // would no longer match and the fault would miss its target.
            const juce::Uuid id (temporary.getFileName().substring (1, 33));
            // Returning the full byte count lets a write through. A new engine is not yet in the
            // library while its first document is written, so findEngine gives null for it and
            // only newEnginesToo makes that write fail.
            if (id.isNull() || (library.findEngine (id) == nullptr && ! newEnginesToo))
                return bytes;
            ++failed;
            // An added line break changes the file's content but leaves its JSON valid. It lands
            // while a save is already writing, so that save reports a full disk and only the next
            // one finds the changed document.
            if (alsoChangeOnDisk)
                library.getEngineFile (id).appendText ("\n", false, false, "\n");
            return 0;
        });
    }
    // An empty function removes the fault, so the next save in the same test can reach the disk.
    ~FailingSaves() { marivolute::atomicfile::setWriteFaultForTesting ({}); }

    CustomEngineManager& library;
    // Counts the writes turned away, which tells a save that reached the disk from one that
    // stopped earlier.
    int failed = 0;
};
} // namespace

class CreateSessionSave : public CreateSessionTest
{
protected:
    /** A new draft that passes the review. */
    void startSavableDraft (const char* name = "Glass Choir")
    {
        // The name is needed for the save to go through: a blank one is a review blocker.
        session->startDraft ((int) EngineDraftOrigin::newEngine, {});
        session->setDraftName (name);
    }

    // Includes the factory engines, so most checks compare with a count taken beforehand instead
    // of a fixed number.
    size_t engineCount() { return library().engines.size(); }
};

// Without a draft the save is refused and the review is empty. With several blockers open, only
// the first is named, and solving it brings up the next; no refusal adds an engine or sends a
// notice.
TEST_F (CreateSessionSave, RefusalsNameTheirReason)
{
    EXPECT_EQ (session->saveDraft(), "No Create document is open.");
    EXPECT_TRUE (session->reviewDraft().items.empty());
    EXPECT_FALSE (session->reviewDraft().canSave);

    // The name is trimmed to nothing, which blocks the save. The canvas width is written straight
    // into the draft because setCanvasSize would raise 100 to the minimum of 800 and leave nothing
    // to refuse.
    startSavableDraft ("  ");
    session->getActiveDraft()->visual.value_text_font_id = {};
    session->getActiveDraft()->visual.canvas_width = 100;
    const auto before = engineCount();
    resetCounts();
    EXPECT_EQ (session->saveDraft(), "Resolve Review blocker: Engine name - Name the engine before saving.")
        << "the first blocker in checklist order";
    session->setDraftName ("Named");
    // Setting the name sends a notice of its own, so the counters start again here and the zero
    // below speaks for the refused save alone.
    resetCounts();
    EXPECT_EQ (session->saveDraft(), "Resolve Review blocker: Canvas - Custom range: 800-2400 W, 560-1800 H, aspect 3:4 to 2:1.");
    EXPECT_EQ (engineCount(), before);
    EXPECT_EQ (notices, 0);
    EXPECT_TRUE (session->hasUnsavedChanges());

    // With the name solved, four of the six checks pass and the canvas leads the list, so a solved
    // item no longer stands in front of an open one.
    const auto summary = session->reviewDraft();
    EXPECT_EQ (summary.totalCount, 6);
    EXPECT_EQ (summary.completedCount, 4);
    EXPECT_EQ (summary.items.front().key, "canvas");
}

TEST_F (CreateSessionSave, ANewDraftBecomesTheRunningEngineOnceAndIsOverwrittenAfter)
{
    startSavableDraft();
    // Lane 0 feeds the record's nqCore, which is how the 7 is found again after the save.
    session->setLaneCore (0, 7);
    const auto before = engineCount();

    resetCounts();
    const auto folder = library().getEnginesFolder();
    {
        // The engine is made from the finished record: one document and one
        // index written, the index from the records, no document read back.
        FileTrafficLog traffic;
        // These two stop the test on failure, because engines.back() would otherwise be some older
        // engine and the file counts below would be about the wrong document.
        ASSERT_EQ (session->saveDraft(), "");
        ASSERT_EQ (engineCount(), before + 1);
        const auto made = library().engines.back().id;
        EXPECT_EQ (traffic.count (FileTrafficLog::Kind::write, library().getEngineFile (made)), 1);
        EXPECT_EQ (traffic.count (FileTrafficLog::Kind::write, folder.getChildFile ("engines.json")), 1);
        EXPECT_EQ (traffic.countIn (FileTrafficLog::Kind::write, folder), 2) << "nothing else is written";
        EXPECT_EQ (traffic.countIn (FileTrafficLog::Kind::read, folder), 0);
    }
    const auto id = library().engines.back().id;
    EXPECT_EQ (notices, 1) << "one notice, the session's change";
    EXPECT_EQ (processor->getCustomEngineId(), id);
    EXPECT_EQ (library().findEngine (id)->name, "Glass Choir");
    EXPECT_EQ (library().findEngine (id)->nqCore, 7);

    // The draft now points at the engine it made and has dropped its factory origin. That link is
    // what turns the next save into an overwrite instead of another new engine.
    const auto* d = session->getActiveDraft();
    EXPECT_EQ (d->sourceEngineId, id);
    EXPECT_FALSE (d->unsaved);
    EXPECT_FALSE (d->factoryDerived);
    EXPECT_EQ (d->factoryIndex, -1);
    EXPECT_FALSE (session->hasUnsavedChanges());

    // Later saves overwrite the same engine.
    session->setDraftDescription ("Wide and slow.");
    EXPECT_TRUE (session->hasUnsavedChanges());
    ASSERT_EQ (session->saveDraft(), "");
    // A second save with nothing left to write back must also succeed, and still adds no engine.
    ASSERT_EQ (session->saveDraft(), "");
    EXPECT_EQ (engineCount(), before + 1);
    EXPECT_EQ (library().findEngine (id)->description, "Wide and slow.");
}

// A draft opened from a factory engine or by duplicating has no engine of its own yet, so its
// first save must add one and leave the user's engine alone.
TEST_F (CreateSessionSave, FactoryAndDuplicatedDraftsNeverOverwriteTheirSource)
{
    const auto mine = makeUserEngine ("Mine");
    // Each way of opening is stored as a function so that it runs inside the loop, after the row
    // before it has been saved.
    struct Row { const char* what; std::function<void()> open; };
    const Row rows[] = {
        { "factory", [&] { session->openLibraryEngineAsDraft (library().getFactoryEngine (2)->id); } },
        { "duplicate", [&] { session->duplicateLibraryEngine (mine); } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        row.open();
        // Counted after the draft is opened, so the increase of one belongs to the save.
        const auto before = engineCount();
        ASSERT_EQ (session->saveDraft(), "");
        EXPECT_EQ (engineCount(), before + 1);
        EXPECT_NE (session->getActiveDraft()->sourceEngineId, mine);
        EXPECT_EQ (library().findEngine (mine)->name, "Mine");
    }
}

TEST_F (CreateSessionSave, EditOfAFactoryEngineSavedUneditedChangesNoHostValueAndAUserEngineKeepsItsOwn)
{
    // The faceplate plays each factory engine with its values moved away
    // from the ones its record stores; Edit, then Save at once.
    for (int e = 0; e < 5; ++e)
    {
        SCOPED_TRACE (e);
        // The values differ per engine so that one engine's numbers cannot pass for another's:
        // engine 1 gets rate 2.8, offset 110 and hq on, engine 4 gets rate 4.3, offset 80 and hq
        // off.
        processor->setActiveEngine (e);
        setParam ("rate", 2.3f + 0.5f * (float) e);
        setParam ("depth", 0.8f);
        setParam ("offset", 120.0f - 10.0f * (float) e);
        setParam ("width", 1.5f);
        setParam ("color", 0.3f);
        setParam ("mix", 0.7f);
        setParam ("hq", (float) (e % 2));
        std::array<float, numHostParams> before {};
        for (const auto& row : hostParamTable)
            before[(size_t) indexOf (row.param)] = processor->getParameter (row.param)->getValue();
        // Taken before the draft opens, in the units a record stores, while the array above holds
        // the normalised host values. The first is compared with the saved record, the second with
        // the host parameters after the save.
        const auto faceplate = captureProcessorDefaults (processor->getCreateHost());

        session->openLibraryEngineAsDraft (library().getFactoryEngine (e)->id);
        ASSERT_EQ (session->saveDraft(), "");

        for (const auto& row : hostParamTable)
            EXPECT_FLOAT_EQ (processor->getParameter (row.param)->getValue(), before[(size_t) indexOf (row.param)]) << row.id;

        const auto id = session->getActiveDraft()->sourceEngineId;
        // A fresh manager loads its records from disk, so the loop checks the file as well as the
        // running library.
        CustomEngineManager fromDisk ({});
        for (const auto* record : { library().findEngine (id), fromDisk.findEngine (id) })
        {
            ASSERT_NE (record, nullptr);
            const auto& stored = record->defaultPreset;
            EXPECT_TRUE (stored.hasDefaults);
            EXPECT_NEAR (stored.rate, faceplate.rate, 1.0e-4f);
            EXPECT_NEAR (stored.depth, faceplate.depth, 1.0e-5f);
            EXPECT_NEAR (stored.offset, faceplate.offset, 1.0e-3f);
            EXPECT_NEAR (stored.width, faceplate.width, 1.0e-5f);
            EXPECT_NEAR (stored.color, faceplate.color, 1.0e-5f);
            EXPECT_NEAR (stored.mix, faceplate.mix, 1.0e-5f);
            EXPECT_EQ (stored.hq, e % 2 == 1);
        }
    }

    // Edit of a user engine starts from the values that engine stores.
    const auto mine = makeUserEngine ("Mine");
    // The last pass of the loop used rate 4.3 and offset 80 on the faceplate, so 0.8 and 90 here
    // are the engine's own stored values and not leftovers.
    session->openLibraryEngineAsDraft (mine);
    EXPECT_FLOAT_EQ (session->getActiveDraft()->defaults.rate, 0.8f);
    EXPECT_FLOAT_EQ (session->getActiveDraft()->defaults.offset, 90.0f);
}

TEST_F (CreateSessionSave, AFailedSaveAddsNoEngineAndTheRetryAddsOne)
{
    startSavableDraft();
    const auto before = engineCount();
    {
        // The last argument is needed because this draft has no engine in the library yet; without
        // it the first document would be written normally.
        FailingSaves failing (library(), false, true);
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            resetCounts();
            EXPECT_EQ (session->saveDraft(), diskFull);
            EXPECT_EQ (engineCount(), before) << "no engine is made by a save that failed";
            EXPECT_EQ (CustomEngineManager::listEngineIds (library().getEnginesFolder()).size(), 0u) << "nor left on disk";
        }
        // One refused write per attempt: each save reached the disk once and did not try again by
        // itself.
        EXPECT_EQ (failing.failed, 3);
    }
    EXPECT_EQ (notices, 0);
    EXPECT_TRUE (session->getActiveDraft()->unsaved) << "the draft stays open and dirty";
    EXPECT_TRUE (session->hasUnsavedChanges());
    // The processor moves to the saved engine only after a successful save, so a failed one leaves
    // no custom engine selected.
    EXPECT_TRUE (processor->getCustomEngineId().isNull());

    EXPECT_EQ (session->saveDraft(), "");
    EXPECT_EQ (engineCount(), before + 1);
}

TEST_F (CreateSessionSave, AFullDiskIsNamedAndAChangeOnDiskMeanwhileIsAskedAbout)
{
    const auto mine = makeUserEngine ("Mine");
    session->openLibraryEngineAsDraft (mine);
    session->setDraftName ("Renamed");
    const auto before = engineCount();
    {
        // The disk is full as the document is written, and meanwhile another
        // instance changes it: the retry meets the change before writing.
        FailingSaves failing (library(), true);
        EXPECT_EQ (session->saveDraft(), diskFull);
        EXPECT_FALSE (session->lastSaveMetOtherSave());
        EXPECT_NE (session->saveDraft(), "");
        EXPECT_TRUE (session->lastSaveMetOtherSave());
        // Still one after two saves: the second stopped at the changed document and never reached
        // the writer.
        EXPECT_EQ (failing.failed, 1);
    }
    {
        // Another instance writes the document at this moment: its lock
        // refuses the answered save, which is never taken for done.
        const auto held = CustomEngineManager::openExclusiveLockFile (library().getEngineFile (mine));
        ASSERT_NE (held, nullptr);
        // The earlier save left a question open. Without an answer the next save would ask again
        // and never get as far as the lock.
        session->answerOtherSave (CreateSession::OverOtherSave::overwrite);
        EXPECT_EQ (session->saveDraft(), writeFailed);
        EXPECT_TRUE (session->hasUnsavedChanges());
    }
    EXPECT_EQ (engineCount(), before);
}

TEST_F (CreateSessionSave, AFailedSaveLeavesTheLibraryRecordAsItWas)
{
    const auto mine = makeUserEngine ("Mine");
    session->openLibraryEngineAsDraft (mine);
    session->setDraftName ("Renamed");
    session->setLaneTuningValue (0, componentWithKey (0, hpf), hpf, 1400.0f);

    // Kept as text, not as pointers into the record, so a save that altered the record in place
    // would show up in the comparison.
    const auto tuningBefore = tuningText (*library().findEngine (mine)->nqTuning);
    const auto lanesBefore = juce::JSON::toString (library().findEngine (mine)->lanes);
    {
        FailingSaves failing (library(), false);
        EXPECT_EQ (session->saveDraft(), diskFull);
    }
    const auto* record = library().findEngine (mine);
    EXPECT_EQ (record->name, "Mine");
    EXPECT_EQ (tuningText (*record->nqTuning), tuningBefore);
    EXPECT_EQ (juce::JSON::toString (record->lanes), lanesBefore);
    // Five factory engines and the one made above.
    EXPECT_EQ (engineCount(), 6u) << "an existing engine is never removed";
    EXPECT_TRUE (session->hasUnsavedChanges());

    ASSERT_EQ (session->saveDraft(), "");
    EXPECT_EQ (library().findEngine (mine)->name, "Renamed");
}

// The sound heard while editing, the record in memory, the file and the sound after saving must
// all agree, for both positions of hq. Lane 0 goes to nqTuning with 1400 and lane 1 to hqTuning
// with 1600, so swapped lanes would be noticed.
TEST_F (CreateSessionSave, SavingTheRunningEngineKeepsTheSavedTuningEverywhere)
{
    const auto mine = makeUserEngine ("Mine", 6, 8);
    processor->activateCustomEngine (mine);
    session->openLibraryEngineAsDraft (mine);
    session->setLaneTuningValue (0, componentWithKey (0, hpf), hpf, 1400.0f);
    session->setLaneTuningValue (1, componentWithKey (1, hpf), hpf, 1600.0f);
    setParam ("hq", 0.0f);
    // Rendered from the unsaved draft as the reference for both states; the renders after the save
    // must match it sample for sample, with no tolerance.
    const auto auditionedNq = render();
    setParam ("hq", 1.0f);
    const auto auditionedHq = render();

    ASSERT_EQ (session->saveDraft(), "");
    auto* record = library().findEngine (mine);
    EXPECT_FLOAT_EQ (record->nqTuning->get (EngineInternals::hpfCutoffHz), 1400.0f) << "memory keeps the saved tuning";
    EXPECT_FLOAT_EQ (record->hqTuning->get (EngineInternals::hpfCutoffHz), 1600.0f);

    // The file holds what memory holds.
    CustomEngineManager fromDisk ({});
    const auto* reread = fromDisk.findEngine (mine);
    ASSERT_NE (reread, nullptr);
    EXPECT_EQ (tuningText (*reread->nqTuning), tuningText (*record->nqTuning));
    EXPECT_EQ (tuningText (*reread->hqTuning), tuningText (*record->hqTuning));
    EXPECT_EQ (juce::JSON::toString (reread->lanes), juce::JSON::toString (record->lanes));

    // The processor plays the saved engine itself, in both states.
    setParam ("hq", 0.0f);
    EXPECT_FLOAT_EQ (processor->getDspEngine().getTuning().getLive().get (EngineInternals::hpfCutoffHz), 1400.0f);
    EXPECT_EQ (maxDifference (render(), auditionedNq), 0.0f);
    setParam ("hq", 1.0f);
    EXPECT_FLOAT_EQ (processor->getDspEngine().getTuning().getLive().get (EngineInternals::hpfCutoffHz), 1600.0f);
    EXPECT_EQ (maxDifference (render(), auditionedHq), 0.0f);

    // Closing Create leaves the saved engine playing; leaving the engine
    // keeps the saved tuning in the library.
    session->closeAllDrafts();
    EXPECT_EQ (maxDifference (render(), auditionedHq), 0.0f);
    processor->setActiveEngine (0);
    EXPECT_FLOAT_EQ (library().findEngine (mine)->hqTuning->get (EngineInternals::hpfCutoffHz), 1600.0f);
}

TEST_F (CreateSessionSave, AnEngineSavedInAnotherWindowMeanwhileIsReplacedOrKeptOnlyAsTheUserAnswers)
{
    using Over = CreateSession::OverOtherSave;
    const auto id = makeUserEngine ("Shared");
    // Builds a new manager on each call so the answer comes from the file. Both windows share one
    // library in memory, which could not show whether a save was really written.
    const auto onDisk = [&] (const juce::Uuid& engine) {
        return CustomEngineManager (library().getEnginesFolder().getFullPathName()).findEngine (engine)->description;
    };
    // A second instance of the plug-in in this process, with its own Create.
    auto otherProcessor = std::make_unique<MarivoluteAudioProcessor>();
    ASSERT_EQ (otherProcessor->getCustomEngineManager(), &library());
    {
        // The inner scope ends the second session before its processor is reset, since the session
        // works through that processor's host.
        CreateSession other (otherProcessor->getCreateHost());
        session->openLibraryEngineAsDraft (id);
        other.openLibraryEngineAsDraft (id);

        session->setDraftDescription ("first window");
        ASSERT_EQ (session->saveDraft(), "");
        EXPECT_FALSE (session->lastSaveMetOtherSave());

        // The second window asks, and writes nothing until answered; going
        // back (no answer) asks again at the next save.
        other.setDraftDescription ("second window");
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            const auto question = other.saveDraft();
            EXPECT_TRUE (other.lastSaveMetOtherSave());
            EXPECT_TRUE (question.contains ("saved in another window") && question.contains ("\"Shared Copy\"")) << question;
            EXPECT_EQ (onDisk (id), "first window");
            EXPECT_TRUE (other.hasUnsavedChanges());
        }

        other.answerOtherSave (Over::overwrite);
        ASSERT_EQ (other.saveDraft(), "");
        EXPECT_EQ (other.getLastSaveWarning(), "");
        EXPECT_EQ (onDisk (id), "second window");
        // Saving again from the window that saved last is no question.
        other.setDraftDescription ("second window again");
        ASSERT_EQ (other.saveDraft(), "");
        EXPECT_EQ (onDisk (id), "second window again");

        // The first window keeps both: its draft becomes a new engine, and
        // the other save stays as it was.
        const auto before = engineCount();
        // This session last saved "first window", and the file has been overwritten twice since,
        // so its next save has to ask.
        session->setDraftDescription ("first window again");
        EXPECT_TRUE (session->saveDraft().isNotEmpty());
        ASSERT_TRUE (session->lastSaveMetOtherSave());
        session->answerOtherSave (Over::keepBoth);
        ASSERT_EQ (session->saveDraft(), "");
        ASSERT_EQ (engineCount(), before + 1);
        // Keeping both moves the draft over to the copy, so later saves from this window go there
        // and the shared engine stays with the other one.
        const auto copy = session->getActiveDraft()->sourceEngineId;
        ASSERT_NE (copy, id);
        EXPECT_EQ (library().findEngine (copy)->name, "Shared Copy");
        EXPECT_EQ (onDisk (copy), "first window again");
        EXPECT_EQ (onDisk (id), "second window again");
        EXPECT_EQ (library().findEngine (id)->name, "Shared");
        EXPECT_TRUE (session->getLastSaveWarning().contains ("\"Shared Copy\"")) << session->getLastSaveWarning();
        EXPECT_FALSE (session->hasUnsavedChanges());
        EXPECT_EQ (processor->getCustomEngineId(), copy);
    }
    otherProcessor.reset();
}

TEST_F (CreateSessionSave, AnEngineSavedByAnotherHostMeanwhileAsksBeforeItIsReplaced)
{
    const auto id = makeUserEngine ("Shared");
    session->openLibraryEngineAsDraft (id);
    session->setDraftDescription ("this host");

    // Another host's library, on the same folder, saves the engine first.
    CustomEngineManager elsewhere (library().getEnginesFolder().getFullPathName());
    elsewhere.findEngine (id)->description = "other host";
    ASSERT_TRUE (elsewhere.saveEngine (id));

    EXPECT_TRUE (session->saveDraft().isNotEmpty());
    ASSERT_TRUE (session->lastSaveMetOtherSave());
    // The raw text shows that asking the question left the other host's document in place.
    EXPECT_TRUE (library().getEngineFile (id).loadFileAsString().contains ("other host"));

    session->answerOtherSave (CreateSession::OverOtherSave::overwrite);
    ASSERT_EQ (session->saveDraft(), "");
    EXPECT_TRUE (library().getEngineFile (id).loadFileAsString().contains ("this host"));
}
