// The docked panel shows only after the display server has told of the
// editor's new size and the host's loop has taken turns since (or, with no
// server to ask, after the size has stood still for a number of separate
// messages), never while a resize is still under way, and not at all once
// Create closed or detached meanwhile.

#include "Editor/CreateHosting/DockReveal.h"

#include <gtest/gtest.h>

#include <utility>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace ch = marivolute::createhost;

TEST (DockReveal, ShowsOnlyAfterTheSizeHasStoodStillAndEachChangeStartsTheWaitAgain)
{
    juce::Rectangle<int> size (0, 0, 638, 386);
    int shown = 0;
    ch::DockReveal reveal ([&size] { return size; }, [&shown] { ++shown; });

    reveal.arm();
    for (int i = 0; i < ch::DockReveal::stillTicks - 1; ++i)
        reveal.tick();
    EXPECT_EQ (shown, 0);
    // The host answers the widening a moment later: the wait starts again.
    size = { 0, 0, 998, 386 };
    reveal.tick();
    for (int i = 0; i < ch::DockReveal::stillTicks - 1; ++i)
        reveal.tick();
    EXPECT_EQ (shown, 0);
    EXPECT_TRUE (reveal.isWaiting());
    reveal.tick();
    EXPECT_EQ (shown, 1);
    EXPECT_FALSE (reveal.isWaiting());
    for (int i = 0; i < 2 * ch::DockReveal::stillTicks; ++i)
        reveal.tick();
    EXPECT_EQ (shown, 1) << "shown once per wait";
}

TEST (DockReveal, WithAServerItWaitsForItsNoticeOfTheAskedSizeAndTurnsAfterTheLastNotice)
{
    // A loaded display server answers late: the size stands still on our
    // side long before the server (and so the host) has the new geometry.
    const juce::Rectangle<int> size (0, 0, 998, 386);
    ch::DockReveal::ServerSize server { true, 0, false };
    int shown = 0;
    ch::DockReveal reveal ([&size] { return size; }, [&shown] { ++shown; }, [&server]
    {
        auto now = server;
        server.notices = 0; // each notice is read once
        return now;
    });

    reveal.arm();
    for (int i = 0; i < 10 * ch::DockReveal::stillTicks; ++i)
        reveal.tick();
    EXPECT_EQ (shown, 0) << "the server has not told of the asked size";

    server = { true, 1, true };
    reveal.tick();
    for (int i = 0; i < ch::DockReveal::turnsAfterNotice - 1; ++i)
        reveal.tick();
    // The host answers with a resize of its own: another notice, of the
    // same size, which the host's loop must take its turns for too.
    server = { true, 1, true };
    reveal.tick();
    for (int i = 0; i < ch::DockReveal::turnsAfterNotice - 1; ++i)
        reveal.tick();
    EXPECT_EQ (shown, 0);
    reveal.tick();
    EXPECT_EQ (shown, 1);
}

TEST (DockReveal, WithAServerItMarksTheWindowAndCountsTheHostsTurnsFromTheMarksReturn)
{
    // The host may hold the size's notice fetched but unread: the dock
    // marks the window once the server has the size, and shows only after
    // the mark has come back and the turns have passed since. A notice
    // between the mark and its return starts everything again.
    const juce::Rectangle<int> size (0, 0, 998, 386);
    ch::DockReveal::ServerSize server { true, 0, true };
    int shown = 0, marks = 0;
    ch::DockReveal reveal ([&size] { return size; }, [&shown] { ++shown; }, [&server]
    {
        auto now = server;
        server.notices = server.marks = 0; // each is read once
        return now;
    },
    [&marks] { ++marks; });

    reveal.arm();
    reveal.tick();
    EXPECT_EQ (marks, 1);
    for (int i = 0; i < 10 * ch::DockReveal::turnsAfterNotice; ++i)
        reveal.tick();
    EXPECT_EQ (shown, 0) << "the mark has not come back";

    server.notices = 1; // the host answered with a resize of its own
    reveal.tick();
    server.marks = 1; // the first mark, from before that notice
    reveal.tick();
    EXPECT_EQ (marks, 2) << "a new mark follows the notice";
    for (int i = 0; i < 10 * ch::DockReveal::turnsAfterNotice; ++i)
        reveal.tick();
    EXPECT_EQ (shown, 0);

    server.marks = 1;
    reveal.tick();
    for (int i = 0; i < ch::DockReveal::turnsAfterNotice - 1; ++i)
        reveal.tick();
    EXPECT_EQ (shown, 0);
    reveal.tick();
    EXPECT_EQ (shown, 1);
}

// The mark goes only once the window's last paint has reached the server
// (a host looking at the window then sees what the editor shows), or after
// a while for a window that never stops painting.
TEST (DockReveal, TheMarkWaitsForAPaintInFlight)
{
    for (const bool everPainting : { false, true })
    {
        SCOPED_TRACE (everPainting ? "never stops" : "finishes");
        ch::DockReveal::ServerSize server { true, 0, true };
        server.paintsInFlight = true;
        int marks = 0;
        ch::DockReveal reveal ([] { return juce::Rectangle<int> (0, 0, 998, 386); }, [] {}, [&server] { return server; },
                               [&marks] { ++marks; });
        reveal.arm();
        for (int i = 0; i < 5; ++i)
            reveal.tick();
        EXPECT_EQ (marks, 0);
        if (! everPainting)
            server.paintsInFlight = false;
        reveal.tick();
        EXPECT_EQ (marks, everPainting ? 0 : 1);
        for (int i = 0; i < 60; ++i)
            reveal.tick();
        EXPECT_GE (marks, 1);
    }
}

// A host hands the plug-in's messages over in one call per turn of its
// loop, and keeps handing them over while more arrive: a slow turn holds
// many ticks. They count as one; only the loop's answers make turns.
TEST (DockReveal, TicksWithinOneTurnOfTheLoopCountAsOne)
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
    marivolute::platform::LoopTurns turns;
    ASSERT_TRUE (turns.isAnswering());
    for (const bool known : { false, true })
    {
        SCOPED_TRACE (known ? "with a server" : "without one");
        const juce::Rectangle<int> size (0, 0, 998, 386);
        int shown = 0, marks = 0;
        bool markPending = false;
        ch::DockReveal reveal ([&size] { return size; }, [&shown] { ++shown; }, [&]
        {
            ch::DockReveal::ServerSize server;
            server.known = known;
            server.matches = true;
            server.marks = std::exchange (markPending, false) ? 1 : 0;
            return server;
        },
        [&] { ++marks; markPending = true; }, &turns);

        reveal.arm();
        for (int i = 0; i < 40; ++i)
            reveal.tick();
        EXPECT_EQ (shown, 0) << "all in one turn";
        EXPECT_EQ (marks, known ? 1 : 0);

        const int needed = known ? ch::DockReveal::turnsAfterNotice : ch::DockReveal::stillTicks;
        for (int turn = 1; turn <= needed; ++turn)
        {
            EXPECT_EQ (shown, 0) << turn;
            juce::dispatchNextMessageOnSystemQueue (true);
            for (int i = 0; i < 5; ++i)
                reveal.tick();
        }
        EXPECT_EQ (shown, 1);
        for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
    }
}

TEST (DockReveal, ACancelledWaitNeverShows)
{
    int shown = 0;
    ch::DockReveal reveal ([] { return juce::Rectangle<int> (0, 0, 998, 386); }, [&shown] { ++shown; });
    reveal.arm();
    reveal.tick();
    reveal.cancel();
    for (int i = 0; i < 2 * ch::DockReveal::stillTicks; ++i)
        reveal.tick();
    EXPECT_EQ (shown, 0);
}

TEST (DockReveal, OnlyAnEditorInsideAWindowItDoesNotOwnWaits)
{
    juce::Component editor;
    editor.setSize (200, 100);
    EXPECT_FALSE (ch::DockReveal::sizeChangesReachAHostWindow (editor)) << "off screen";

    juce::Component wrapper;
    wrapper.setSize (200, 100);
    wrapper.addAndMakeVisible (editor);
    EXPECT_FALSE (ch::DockReveal::sizeChangesReachAHostWindow (editor)) << "in a wrapper not on screen";
}
