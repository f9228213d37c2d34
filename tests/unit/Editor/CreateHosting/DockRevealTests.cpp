// The docked panel shows only after the editor's size has stood still for
// a number of separate messages, never while a resize is still under way,
// and not at all once Create closed or detached meanwhile.

#include "Editor/CreateHosting/DockReveal.h"

#include <gtest/gtest.h>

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
