#include "Util/ThemePreloadOwner.h"
#include "Processor/PluginProcessor.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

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
            entered.signal();
            for (int colour = 0; colour < 5; ++colour)
            {
                if (flag->load())
                    break;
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
} // namespace

TEST (ThemePreloadOwner, ClosingDuringThePreloadReturnsAtOnceAndTheLastProcessorJoins)
{
    ThemePreloadOwner owner;
    auto hold = std::make_unique<ThemePreloadOwner::ProcessorHold> (owner);
    LatchedLoader loader;

    owner.start (loader.flag, loader.job());
    ASSERT_TRUE (loader.entered.wait (10000));

    // The editor closes while the loader is blocked: nothing waits for it.
    ThemePreloadOwner::cancel (loader.flag);
    EXPECT_FALSE (loader.finished.load());
    EXPECT_EQ (owner.getNumThreads(), 1);

    // The loader resumes, sees the flag and stops; the processor's going joins it.
    loader.latch.signal();
    hold.reset();
    EXPECT_TRUE (loader.finished.load());
    EXPECT_EQ (loader.loaded.load(), 0);
    EXPECT_EQ (owner.getNumThreads(), 0);
}

TEST (ThemePreloadOwner, OnlyTheLastProcessorsReleaseCancelsAndJoins)
{
    ThemePreloadOwner owner;
    auto first = std::make_unique<ThemePreloadOwner::ProcessorHold> (owner);
    auto second = std::make_unique<ThemePreloadOwner::ProcessorHold> (owner);
    LatchedLoader loader;

    owner.start (loader.flag, loader.job());
    ASSERT_TRUE (loader.entered.wait (10000));

    first.reset(); // another processor still lives: the loader keeps going
    EXPECT_FALSE (loader.flag->load());
    EXPECT_EQ (owner.getNumThreads(), 1);

    loader.latch.signal();
    second.reset(); // the last one: cancelled (or already done) and joined
    EXPECT_TRUE (loader.finished.load());
    EXPECT_TRUE (loader.flag->load());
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

TEST (ThemePreloadOwner, TheProcessorHoldsTheProcessWideOwner)
{
    auto& owner = ThemePreloadOwner::getInstance();
    ASSERT_EQ (owner.getNumThreads(), 0);

    auto processor = std::make_unique<MarivoluteAudioProcessor>();
    LatchedLoader loader;
    owner.start (loader.flag, loader.job());
    ASSERT_TRUE (loader.entered.wait (10000));

    ThemePreloadOwner::cancel (loader.flag); // the editor closes
    loader.latch.signal();
    processor.reset();                       // the last processor goes

    EXPECT_TRUE (loader.finished.load());
    EXPECT_EQ (owner.getNumThreads(), 0);
}
