#include "Util/ThemePreloadOwner.h"
#include "Util/PictureWork.h"
#include "Util/ReleaseLater.h"
#include "Processor/PluginProcessor.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

using marivolute::ThemePreloadOwner;

namespace
{
/** A loader that walks five colours, waiting on a latch before each one and
    checking its cancel flag before and after, as the preload does. */
struct LatchedLoader
{
    ThemePreloadOwner::CancelFlag flag = std::make_shared<std::atomic<bool>> (false);
    juce::WaitableEvent entered, done, latch { true }; // the latch stays open once released
    std::atomic<int> loaded { 0 };
    std::atomic<bool> finished { false };
    std::vector<int> scratch; // touched by the loader: freed with the test's locals

    std::function<void()> job()
    {
        return [this]
        {
            for (int colour = 0; colour < 5; ++colour)
            {
                if (flag->load())
                    break;
                // Entered once past its first look at the flag: from here a
                // cancel reaches it only after the latch.
                if (colour == 0)
                    entered.signal();
                latch.wait (-1);
                if (flag->load())
                    break;
                scratch.push_back (colour);
                ++loaded;
            }
            finished = true;
            done.signal();
        };
    }
};

double ownerMillisecondsOf (const std::function<void()>& f)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    f();
    return juce::Time::getMillisecondCounterHiRes() - start;
}
} // namespace

TEST (ThemePreloadOwner, NeitherTheEditorNorTheLastProcessorWaitsForAThreadThatDoesNotStop)
{
    ThemePreloadOwner owner;
    auto hold = std::make_unique<ThemePreloadOwner::ProcessorHold> (owner);
    LatchedLoader loader;

    owner.start (loader.flag, loader.job());
    ASSERT_TRUE (loader.entered.wait (10000));

    // The editor closes while the loader is blocked: nothing waits for it.
    ThemePreloadOwner::cancel (loader.flag);
    EXPECT_FALSE (loader.finished.load());

    // Nor does the host removing the last processor: the loader, stuck
    // where no flag reaches it, is left to end on its own, never killed.
    // (The bound only tells "went on" from "waited": the latch never opens
    // by itself.)
    EXPECT_LT (ownerMillisecondsOf ([&] { hold.reset(); }), 2000.0);
    EXPECT_FALSE (loader.finished.load());
    EXPECT_EQ (owner.getNumRunning(), 1);

    loader.latch.signal();
    ASSERT_TRUE (loader.done.wait (10000));
    EXPECT_EQ (loader.loaded.load(), 0) << "it saw its flag and stopped";
    // A later start joins it.
    LatchedLoader next;
    next.latch.signal();
    owner.start (next.flag, next.job());
    ASSERT_TRUE (next.done.wait (10000));
    owner.cancelAndJoinAll();
    EXPECT_EQ (owner.getNumThreads(), 0);
}

TEST (ThemePreloadOwner, TheLastReleaseNeverWaitsForTheThreadListAWorkerHolds)
{
    // A worker ending, a start or the reaper holds the owner's list of
    // threads for a moment; preempted there beside busy processes, it holds
    // it for tens of milliseconds. The host's thread removing the plug-in
    // must not wait behind it, and the flags it raises must still reach
    // every thread.
    ThemePreloadOwner owner;
    auto hold = std::make_unique<ThemePreloadOwner::ProcessorHold> (owner);
    LatchedLoader loader, ended;
    ended.latch.signal();
    owner.start (ended.flag, ended.job());
    ASSERT_TRUE (ended.done.wait (10000));
    owner.start (loader.flag, loader.job());
    ASSERT_TRUE (loader.entered.wait (10000));

    juce::WaitableEvent held, letGo;
    std::thread holder ([&]
    {
        const auto list = owner.holdThreadListForTesting();
        held.signal();
        letGo.wait (5000); // before the mend the release waited out this bound
    });
    ASSERT_TRUE (held.wait (10000));
    EXPECT_LT (ownerMillisecondsOf ([&] { hold.reset(); }), 2000.0);
    EXPECT_TRUE (loader.flag->load()) << "told to stop all the same";
    letGo.signal();
    holder.join();

    loader.latch.signal();
    ASSERT_TRUE (loader.done.wait (10000));
    EXPECT_EQ (loader.loaded.load(), 0);
    owner.cancelAndJoinAll();
    EXPECT_EQ (owner.getNumThreads(), 0) << "what had ended meanwhile is joined later all the same";
}

TEST (ThemePreloadOwner, OnlyTheLastProcessorsReleaseTellsThreadsToStopAndJoinsWhatHasEnded)
{
    ThemePreloadOwner owner;
    auto first = std::make_unique<ThemePreloadOwner::ProcessorHold> (owner);
    auto second = std::make_unique<ThemePreloadOwner::ProcessorHold> (owner);
    LatchedLoader loader, ended;

    ended.latch.signal();
    owner.start (ended.flag, ended.job());
    ASSERT_TRUE (ended.done.wait (10000));
    // The job signals from inside; its thread counts as ended a moment later,
    // which a loaded machine can stretch past the releases below.
    const auto endedBy = juce::Time::getMillisecondCounter() + 20000;
    while (owner.getNumRunning() > 0 && juce::Time::getMillisecondCounter() < endedBy)
        juce::Thread::sleep (2);
    ASSERT_EQ (owner.getNumRunning(), 0);
    owner.start (loader.flag, loader.job());
    ASSERT_TRUE (loader.entered.wait (10000));

    first.reset(); // another processor still lives: the loader keeps going
    EXPECT_FALSE (loader.flag->load());

    second.reset(); // the last one: told to stop; what had ended is joined
    EXPECT_TRUE (loader.flag->load());
    // The reaper joins what had ended on its own thread, whenever a loaded
    // machine (or a sanitizer) lets it run: give it seconds, not a count of
    // sleeps that may each overrun.
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    while (owner.getNumThreads() > 1 && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (2);
    EXPECT_EQ (owner.getNumThreads(), 1) << "only the thread still waiting is left";
    loader.latch.signal();
    owner.cancelAndJoinAll();
    EXPECT_TRUE (loader.finished.load());
    EXPECT_EQ (loader.loaded.load(), 0);
    EXPECT_EQ (owner.getNumThreads(), 0);
}

TEST (ThemePreloadOwner, WhatAnEndedJobHeldIsFreedOnItsThreadAndNoReleaseOrStartWaitsForItsEnd)
{
    // A job's captures (a library, decoded pictures) are let go on its own
    // thread; here letting go blocks until the test opens the latch. Neither
    // the last processor's release nor a later start on the host's thread
    // may wait for that: they would hang here.
    struct SlowToFree
    {
        SlowToFree (juce::WaitableEvent& l, juce::WaitableEvent& f) : latch (&l), freeing (&f) {}
        juce::WaitableEvent* latch;
        juce::WaitableEvent* freeing;
        ~SlowToFree()
        {
            freeing->signal();
            latch->wait (-1);
        }
    };
    ThemePreloadOwner owner;
    auto hold = std::make_unique<ThemePreloadOwner::ProcessorHold> (owner);
    juce::WaitableEvent latch { true }, freeing, ran;
    {
        // Moved in, so that the job is its only owner: a copy left here could
        // be the last to go when the job ends first, and free it on this thread.
        auto held = std::make_shared<SlowToFree> (latch, freeing);
        owner.start (std::make_shared<std::atomic<bool>> (false), [held = std::move (held), &ran] { ran.signal(); });
    }
    ASSERT_TRUE (ran.wait (10000));
    ASSERT_TRUE (freeing.wait (10000));

    auto released = std::async (std::launch::async, [&]
    {
        hold.reset();
        auto again = std::make_unique<ThemePreloadOwner::ProcessorHold> (owner);
        owner.start (std::make_shared<std::atomic<bool>> (false), [] {});
        again.reset();
    });
    EXPECT_EQ (released.wait_for (std::chrono::seconds (10)), std::future_status::ready) << "a host's thread waited for a worker";
    latch.signal();
    released.wait();
    owner.cancelAndJoinAll();
    EXPECT_EQ (owner.getNumThreads(), 0);
}

TEST (ThemePreloadOwner, AnUncancelledLoaderRunsThroughEveryColour)
{
    ThemePreloadOwner owner;
    LatchedLoader loader;
    loader.latch.signal();
    owner.start (loader.flag, loader.job());
    ASSERT_TRUE (loader.done.wait (10000));
    owner.cancelAndJoinAll();
    EXPECT_EQ (loader.loaded.load(), 5);
    EXPECT_EQ (loader.scratch, (std::vector<int> { 0, 1, 2, 3, 4 }));
}

TEST (ThemePreloadOwner, DestroyingTheOwnerJoinsWhatIsLeft)
{
    LatchedLoader loader;
    {
        ThemePreloadOwner owner;
        owner.start (loader.flag, loader.job());
        ASSERT_TRUE (loader.entered.wait (10000));
        loader.latch.signal();
    }
    EXPECT_TRUE (loader.finished.load());
}

TEST (ThemePreloadOwner, TheLastReleaseNeverWaitsForAPostUnderWayAndNoJobPostsAfterIt)
{
    // A worker preempted in the middle of a post beside busy processes may
    // wait long for a CPU. The release
    // returns at once; the framework's shutdown (the only one that must not
    // let a post reach a message queue that is gone) waits for the post.
    ThemePreloadOwner owner;
    auto hold = std::make_unique<ThemePreloadOwner::ProcessorHold> (owner);
    auto flag = std::make_shared<std::atomic<bool>> (false);
    juce::WaitableEvent inPost, leavePost, secondTry;
    std::atomic<int> posts { 0 };
    std::atomic<bool> secondPosted { true };
    owner.start (flag, [&]
    {
        owner.postUnlessCancelled (flag, [&] { inPost.signal(); leavePost.wait (-1); ++posts; });
        secondTry.wait (-1);
        secondPosted = owner.postUnlessCancelled (flag, [&] { ++posts; });
    });
    ASSERT_TRUE (inPost.wait (10000));

    auto released = std::async (std::launch::async, [&] { hold.reset(); });
    const bool returnedDuringThePost = released.wait_for (std::chrono::seconds (10)) == std::future_status::ready;
    EXPECT_TRUE (returnedDuringThePost);
    EXPECT_TRUE (flag->load());

    std::atomic<bool> waited { false };
    std::thread shutdown ([&] { owner.waitForPostsUnderWay(); waited = true; });
    juce::Thread::sleep (100);
    EXPECT_FALSE (waited.load()) << "the shutdown waits for the post under way";
    leavePost.signal();
    shutdown.join();
    released.wait();
    EXPECT_EQ (posts.load(), 1);

    // Whatever the job would hand over later is dropped.
    secondTry.signal();
    owner.cancelAndJoinAll();
    EXPECT_FALSE (secondPosted.load());
    EXPECT_EQ (posts.load(), 1);
}

TEST (ThemePreloadOwner, WhatAHostsThreadHandsOverIsFreedByAWorkerNeverByTheHostsThread)
{
    // A picture a worker decoded goes back into that worker's allocator
    // arena, under a lock another worker may hold: the editor's close hands
    // its pictures over instead of freeing them.
    ThemePreloadOwner owner;
    auto hold = std::make_unique<ThemePreloadOwner::ProcessorHold> (owner);
    std::atomic<std::thread::id> freedOn {};
    marivolute::releaselater::hand (std::shared_ptr<const int> (new int (1), [&freedOn] (const int* p)
    {
        freedOn = std::this_thread::get_id();
        delete p;
    }));
    EXPECT_EQ (freedOn.load(), std::thread::id()) << "nothing is freed as it is handed over";

    owner.start (std::make_shared<std::atomic<bool>> (false), [] {});
    owner.cancelAndJoinAll();
    EXPECT_NE (freedOn.load(), std::thread::id()) << "freed once a worker has ended";
    EXPECT_NE (freedOn.load(), std::this_thread::get_id());
    EXPECT_EQ (marivolute::releaselater::getNumHanded(), 0);
}

TEST (ThemePreloadOwner, WhatAJobRunsReadsItsFlagThroughItsThread)
{
    ThemePreloadOwner owner;
    auto hold = std::make_unique<ThemePreloadOwner::ProcessorHold> (owner);
    auto flag = std::make_shared<std::atomic<bool>> (false);
    juce::WaitableEvent entered, go;
    std::atomic<int> before { -1 }, after { -1 };
    owner.start (flag, [&] {
        before = marivolute::isCurrentWorkerStopped() ? 1 : 0;
        entered.signal();
        go.wait (-1);
        after = marivolute::isCurrentWorkerStopped() ? 1 : 0;
    });
    ASSERT_TRUE (entered.wait (10000));
    hold.reset(); // a decode deep in the job now stops at its next piece
    go.signal();
    owner.cancelAndJoinAll();
    EXPECT_EQ (before.load(), 0);
    EXPECT_EQ (after.load(), 1);
}

TEST (ThemePreloadOwner, TheProcessorHoldsTheProcessWideOwner)
{
    auto& owner = ThemePreloadOwner::getInstance();
    owner.cancelAndJoinAll();
    ASSERT_EQ (owner.getNumThreads(), 0);

    auto processor = std::make_unique<MarivoluteAudioProcessor>();
    LatchedLoader loader;
    owner.start (loader.flag, loader.job());
    ASSERT_TRUE (loader.entered.wait (10000));

    processor.reset();                       // the last processor goes
    EXPECT_TRUE (loader.flag->load()) << "every thread is told to stop";
    loader.latch.signal();
    owner.cancelAndJoinAll();
    EXPECT_TRUE (loader.finished.load());
    EXPECT_EQ (loader.loaded.load(), 0);
    EXPECT_EQ (owner.getNumThreads(), 0);
}

namespace
{
std::atomic<bool> lateStaticGone { false };

/** A static first made late in a session, as the art store is when the
    first editor opens after many processors came and went. */
struct LateStatic
{
    ~LateStatic() { lateStaticGone = true; }
    int value = 7;
};

LateStatic& lateStatic()
{
    static LateStatic instance;
    return instance;
}

/** Ends a little after its flag is raised, so a release that waits for
    nobody leaves it running; then, when told to, reads the late static. */
std::function<void()> lingeringJob (ThemePreloadOwner::CancelFlag flag, bool readsLateStatic)
{
    return [flag, readsLateStatic]
    {
        while (! flag->load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        std::this_thread::sleep_for (std::chrono::milliseconds (readsLateStatic ? 100 : 2));
        if (readsLateStatic && (lateStaticGone.load() || lateStatic().value != 7))
            std::_Exit (3);
    };
}
} // namespace

TEST (ThemePreloadOwnerDeathTest, ThreadsLeftByTheLastReleaseEndBeforeAStaticMadeLateInTheSessionGoes)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (
        {
            auto& owner = ThemePreloadOwner::getInstance();
            // Many processors come and go, each leaving a thread running.
            for (int i = 0; i < 300; ++i)
            {
                const ThemePreloadOwner::ProcessorHold hold (owner);
                auto flag = std::make_shared<std::atomic<bool>> (false);
                owner.start (flag, lingeringJob (flag, false));
            }
            lateStatic();
            {
                const ThemePreloadOwner::ProcessorHold hold (owner);
                auto flag = std::make_shared<std::atomic<bool>> (false);
                owner.start (flag, lingeringJob (flag, true));
            }
            // The host quits: the thread still running must find the
            // static it reads alive until it ends.
            std::exit (0);
        },
        ::testing::ExitedWithCode (0), "");
}
