// Asks answered only once the message loop has gone round, one per turn,
// in the order they were asked.

#include "Platform/LoopTurns.h"

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

namespace juce
{
// JUCE's own dispatch step: one turn of the loop, every ready descriptor
// served once.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
void oneTurn()
{
    juce::dispatchNextMessageOnSystemQueue (true);
}

/** Turns until nothing is ready any more. */
void settle()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
}
} // namespace

TEST (LoopTurns, AnAskIsAnsweredByALaterTurnOneAskPerTurnInOrder)
{
    settle();
    marivolute::platform::LoopTurns turns;
    ASSERT_TRUE (turns.isAnswering());

    const auto first = turns.ask();
    const auto second = turns.ask();
    // Messages handled meanwhile, however many, are no turn.
    for (int i = 0; i < 20; ++i)
        juce::MessageManager::callAsync ([] {});
    EXPECT_FALSE (turns.answered (first));

    oneTurn();
    EXPECT_TRUE (turns.answered (first));
    EXPECT_FALSE (turns.answered (second)) << "one ask per turn";
    oneTurn();
    EXPECT_TRUE (turns.answered (second));

    // Asked from inside a turn, answered only by a later one.
    bool askedInside = false;
    std::uint64_t inside = 0;
    juce::MessageManager::callAsync ([&] { inside = turns.ask(); askedInside = true; });
    while (! askedInside)
        oneTurn();
    EXPECT_FALSE (turns.answered (inside));
    oneTurn();
    EXPECT_TRUE (turns.answered (inside));
    settle();
}
