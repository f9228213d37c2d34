// A value made once on a worker for every asker: askers never wait unless
// they ask to, one making serves them all, and a failed making is retried.

#include "Util/SharedWorkerResult.h"
#include "Util/ThemePreloadOwner.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <thread>
#include <vector>

using marivolute::SharedWorkerResult;

namespace
{
/** A maker that blocks on a latch, counting its runs. */
struct LatchedMaker
{
    juce::WaitableEvent latch { true };
    std::atomic<int> runs { 0 };
    std::atomic<bool> fail { false };

    std::function<std::shared_ptr<const int>()> make()
    {
        return [this]() -> std::shared_ptr<const int>
        {
            ++runs;
            latch.wait (-1);
            if (fail.load())
                return nullptr;
            return std::make_shared<const int> (42);
        };
    }
};

/** The workers run under the process-wide owner; no processor here joins them. */
class SharedWorkerResultTest : public ::testing::Test
{
protected:
    void TearDown() override { marivolute::ThemePreloadOwner::getInstance().cancelAndJoinAll(); }
};
} // namespace

TEST_F (SharedWorkerResultTest, AskersNeverWaitAndOneMakingServesEveryAskerOnAnyThread)
{
    LatchedMaker maker;
    SharedWorkerResult<int> result (maker.make());

    // The maker is held up: asking returns at once, and asking again starts nothing new.
    EXPECT_EQ (result.tryGet(), nullptr);
    EXPECT_EQ (result.tryGet(), nullptr);
    EXPECT_EQ (result.waitFor (20), nullptr); // gives up at its time limit
    EXPECT_EQ (result.getNumStarts(), 1);

    std::vector<std::thread> askers;
    std::vector<std::shared_ptr<const int>> answers (8);
    for (size_t i = 0; i < answers.size(); ++i)
        askers.emplace_back ([&, i] { answers[i] = result.waitFor (60000); });
    maker.latch.signal();
    for (auto& t : askers)
        t.join();

    for (const auto& a : answers)
    {
        ASSERT_NE (a, nullptr);
        EXPECT_EQ (a.get(), answers[0].get()) << "every asker shares the one value";
    }
    EXPECT_EQ (*answers[0], 42);
    EXPECT_EQ (maker.runs.load(), 1);
    EXPECT_EQ (result.tryGet().get(), answers[0].get());
}

TEST_F (SharedWorkerResultTest, AFailedMakingIsTriedAgainAndAReleasedValueIsMadeAnew)
{
    LatchedMaker maker;
    maker.fail = true;
    maker.latch.signal();
    SharedWorkerResult<int> result (maker.make());

    EXPECT_EQ (result.waitFor (60000), nullptr);
    maker.fail = false;
    auto value = result.waitFor (60000);
    ASSERT_NE (value, nullptr);
    EXPECT_EQ (result.getNumStarts(), 2);

    // While someone holds it, nothing is made again; once all let go, it is.
    EXPECT_EQ (result.tryGet().get(), value.get());
    EXPECT_EQ (result.getNumStarts(), 2);
    value.reset();
    EXPECT_NE (result.waitFor (60000), nullptr);
    EXPECT_EQ (result.getNumStarts(), 3);
}

TEST_F (SharedWorkerResultTest, AValueMadeForAnAskerWhoLeftIsKeptForTheNext)
{
    LatchedMaker maker;
    SharedWorkerResult<int> result (maker.make());
    EXPECT_EQ (result.tryGet(), nullptr); // this asker goes away before the value is there
    maker.latch.signal();

    // The first asker after the making takes the value it started, not a new one.
    auto value = result.waitFor (60000);
    ASSERT_NE (value, nullptr);
    EXPECT_EQ (result.getNumStarts(), 1);
}
