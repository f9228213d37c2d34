/*
 * Runs a FadingNotice on a clock that the test sets by hand, so no real time has to pass. show()
 * starts the hold, and update() then brings visibility and alpha in line with the time since, so
 * the clock has to move before update() is called. opacityAfter is also checked alone, as a
 * function of elapsed time.
 */
#include "Create/Look/FadingNotice.h"

#include <gtest/gtest.h>
#include <limits>

using marivolute::create::FadingNotice;

TEST (FadingNotice, ShowsAtOnceHoldsThenFadesAndHides)
{
    double clock = 1000.0;
    juce::Component parent;
    parent.setSize (300, 100);
    FadingNotice notice;
    // Set before show(), so the start time comes from this clock. The lambda holds a reference,
    // and the clock is declared before the notice in order to outlive it.
    notice.nowMs = [&clock] { return clock; };
    parent.addChildComponent (notice);
    notice.setBounds (10, 10, 200, 28);
    EXPECT_FALSE (notice.isVisible());
    bool clicks = true, childClicks = true;
    notice.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks) << "the notice must not take the clicks meant for what lies under it";

    notice.show ("Saved to your library");
    EXPECT_TRUE (notice.isVisible());
    EXPECT_EQ (notice.getText(), "Saved to your library");
    EXPECT_FLOAT_EQ (notice.getAlpha(), 1.0f);

    struct Step
    {
        double elapsed;
        bool visible;
        float lowest, highest;
    };
    const Step steps[] = {
        { FadingNotice::holdMs, true, 1.0f, 1.0f },                               // still whole to read
        { FadingNotice::holdMs + FadingNotice::fadeMs / 2.0, true, 0.3f, 0.7f }, // fading
        { FadingNotice::holdMs + FadingNotice::fadeMs, false, 0.0f, 1.0f },       // gone
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.elapsed);
        clock = 1000.0 + s.elapsed;
        notice.update();
        EXPECT_EQ (notice.isVisible(), s.visible);
        if (s.visible)
        {
            EXPECT_GE (notice.getAlpha(), s.lowest);
            EXPECT_LE (notice.getAlpha(), s.highest);
        }
    }

    // A second save shows it whole again, from the start.
    notice.show ("Saved to Your Cores");
    EXPECT_TRUE (notice.isVisible());
    EXPECT_FLOAT_EQ (notice.getAlpha(), 1.0f);
    // The clock already stands at the end of the first fade. Full alpha one more hold later proves
    // that show() restarted the count.
    clock += FadingNotice::holdMs;
    notice.update();
    EXPECT_FLOAT_EQ (notice.getAlpha(), 1.0f);
}

TEST (FadingNotice, TheFadeFallsSteadilyAndAnOddTimeShowsNothing)
{
    float previous = 1.0f;
    for (double t = FadingNotice::holdMs; t <= FadingNotice::holdMs + FadingNotice::fadeMs; t += 25.0)
    {
        const float o = FadingNotice::opacityAfter (t);
        // Equal neighbours pass, a rise does not.
        EXPECT_LE (o, previous) << t;
        previous = o;
    }
    EXPECT_EQ (FadingNotice::opacityAfter (std::numeric_limits<double>::quiet_NaN()), 0.0f);
    EXPECT_EQ (FadingNotice::opacityAfter (std::numeric_limits<double>::infinity()), 0.0f);
}
