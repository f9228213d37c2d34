// The ledger alone: which writes came after an engine change, which outgoing
// values a change keeps, and what a restore voids. Also built into
// marivolute_race_tests for ThreadSanitizer.

#include "Processor/ChangeLedger.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>

namespace
{
constexpr int numParams = 4;

auto valuesOf (float base)
{
    return [base] (int i) { return base + (float) i; };
}
} // namespace

TEST (ChangeLedger, WritesAfterAnEngineChangeAreTheOnesItsProfileLeavesAlone)
{
    ChangeLedger ledger;
    ledger.noteWrite (0);
    ledger.noteEngineChange (numParams, valuesOf (10.0f));
    ledger.noteWrite (1);
    ledger.noteWrite (3);

    const auto change = ledger.takeEngineChange();
    ASSERT_NE (change.at, 0u);
    EXPECT_FALSE (ledger.writtenAfter (0, change.at)) << "written before the change: the profile replaces it";
    EXPECT_TRUE (ledger.writtenAfter (1, change.at));
    EXPECT_FALSE (ledger.writtenAfter (2, change.at)) << "never written";
    EXPECT_TRUE (ledger.writtenAfter (3, change.at));
    EXPECT_FALSE (ledger.writtenAfter (-1, change.at));
    EXPECT_FALSE (ledger.writtenAfter (ChangeLedger::maxParams, change.at));
}

TEST (ChangeLedger, TheFirstChangeSinceTheLastSettleKeepsTheOutgoingValuesAndTheNewestNamesTheMoment)
{
    ChangeLedger ledger;
    ledger.noteEngineChange (numParams, valuesOf (10.0f));
    ledger.noteWrite (2);
    const auto second = ledger.noteEngineChange (numParams, valuesOf (20.0f));

    EXPECT_TRUE (ledger.isEngineChangePending());
    const auto change = ledger.takeEngineChange();
    EXPECT_EQ (change.at, second) << "the profile belongs to the last change";
    ASSERT_TRUE (change.hasOutgoing);
    for (int i = 0; i < numParams; ++i)
        EXPECT_EQ (change.outgoing[(size_t) i], 10.0f + (float) i) << "the engine left was the one before the first change";
    EXPECT_FALSE (ledger.writtenAfter (2, change.at)) << "written between the two changes: the last one's profile wins";

    // Taken once: nothing is left, and the next change captures anew.
    EXPECT_FALSE (ledger.isEngineChangePending());
    EXPECT_EQ (ledger.takeEngineChange().at, 0u);
    ledger.noteEngineChange (numParams, valuesOf (30.0f));
    const auto next = ledger.takeEngineChange();
    ASSERT_TRUE (next.hasOutgoing);
    EXPECT_EQ (next.outgoing[0], 30.0f);
}

TEST (ChangeLedger, ARestoreVoidsWhatWasRecordedBeforeItButNotWhatComesAfter)
{
    ChangeLedger ledger;
    ledger.noteEngineChange (numParams, valuesOf (10.0f));
    ledger.supersede();
    EXPECT_FALSE (ledger.isEngineChangePending());
    const auto voided = ledger.takeEngineChange();
    EXPECT_EQ (voided.at, 0u);
    EXPECT_FALSE (voided.hasOutgoing);

    // A change after the restore is settled with its own outgoing values,
    // not the stale capture from before the restore.
    ledger.noteEngineChange (numParams, valuesOf (40.0f));
    const auto after = ledger.takeEngineChange();
    EXPECT_NE (after.at, 0u);
    ASSERT_TRUE (after.hasOutgoing);
    EXPECT_EQ (after.outgoing[1], 41.0f);
}

TEST (ChangeLedger, ChangesRecordedWhileOthersAreTakenAreNeitherLostNorTorn)
{
    // Recording threads stand for the audio thread and host threads; the
    // taker for the control's holder. Every capture writes one thread's
    // values, so a torn capture would mix two.
    ChangeLedger ledger;
    std::atomic<bool> stop { false };
    std::atomic<int> recorded { 0 };
    std::vector<std::thread> recorders;
    for (int t = 1; t <= 3; ++t)
        recorders.emplace_back ([&, t]
        {
            for (int n = 0; n < 20000 && ! stop.load(); ++n)
            {
                ledger.noteWrite (n % numParams);
                ledger.noteEngineChange (numParams, [t] (int) { return (float) t; });
                recorded.fetch_add (1);
            }
        });

    int taken = 0, torn = 0;
    ChangeLedger::Stamp last = 0;
    bool monotonic = true;
    auto takeOne = [&]
    {
        const auto change = ledger.takeEngineChange();
        if (change.at == 0)
            return;
        ++taken;
        monotonic = monotonic && change.at > last;
        last = change.at;
        if (change.hasOutgoing)
            for (int i = 1; i < numParams; ++i)
                torn += change.outgoing[(size_t) i] != change.outgoing[0] ? 1 : 0;
    };
    while (recorded.load() < 60000)
        takeOne();
    for (auto& r : recorders)
        r.join();
    takeOne();

    EXPECT_GT (taken, 0);
    EXPECT_EQ (torn, 0);
    EXPECT_TRUE (monotonic) << "a change is taken once, in order";
    EXPECT_FALSE (ledger.isEngineChangePending()) << "the last change was taken";
}

TEST (KnownThreads, RemembersTheLastFewThreads)
{
    KnownThreads threads;
    int ids[10];
    EXPECT_FALSE (threads.contains (&ids[0]));
    threads.add (nullptr);
    EXPECT_FALSE (threads.contains (nullptr));
    for (auto& id : ids)
        threads.add (&id);
    threads.add (&ids[9]); // already there: takes no slot
    for (int i = 2; i < 10; ++i)
        EXPECT_TRUE (threads.contains (&ids[i])) << i;
    EXPECT_FALSE (threads.contains (&ids[0])) << "the oldest made room";
    threads.forget (&ids[5]);
    EXPECT_FALSE (threads.contains (&ids[5])) << "a thread seen processing audio";
    EXPECT_TRUE (threads.contains (&ids[6]));
}

// A value announced before a restore that comes back after it is the host's
// echo, once; a different value, a second change, a later announcement or a
// state read ends the watch on it.
TEST (AnnouncementEchoes, OnlyTheFirstReturnOfAValueAnnouncedBeforeTheRestoreIsAnEcho)
{
    AnnouncementEchoes echoes;
    echoes.noteAnnounced (0, 4.77f);
    echoes.noteAnnounced (1, 0.48f);
    echoes.noteAnnounced (2, 3.0f);
    echoes.watch (numParams, [] (int i) { return 0.1f * (float) (i + 1); });
    echoes.noteAnnounced (3, 9.0f); // after the restore: watched from the next one

    EXPECT_EQ (echoes.takeEcho (0, 4.77f), std::optional<float> (0.1f)) << "the restored value";
    EXPECT_EQ (echoes.takeEcho (0, 4.77f), std::nullopt) << "only once";
    EXPECT_EQ (echoes.takeEcho (1, 0.5f), std::nullopt) << "the host's own value";
    EXPECT_EQ (echoes.takeEcho (1, 0.48f), std::nullopt) << "after the host's own value";
    EXPECT_EQ (echoes.takeEcho (3, 9.0f), std::nullopt);
    echoes.endWatch();
    EXPECT_EQ (echoes.takeEcho (2, 3.0f), std::nullopt) << "a state read ends every watch";

    echoes.watch (numParams, [] (int) { return 0.25f; });
    EXPECT_EQ (echoes.takeEcho (3, 9.0f), std::optional<float> (0.25f));
    EXPECT_EQ (echoes.takeEcho (0, 4.77f), std::nullopt) << "watched at one restore only";
}
