// The host's transport as the engine sees it: where playback starts and
// jumps, the timeline's time at a sample of a call, the tempo kept while the
// host stops, and the grid the engine meets after a jump.

#include "../../../../Source/DSP/Stages/TimelineClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace
{
constexpr double clockRate = 48000.0;

HostPosition at (int64_t sample, bool playing = true, double bpm = 120.0)
{
    HostPosition p;
    p.playing = playing;
    p.hasSample = true;
    p.sample = sample;
    p.hasBeat = bpm > 0.0;
    p.beat = (double) sample / clockRate * bpm / 60.0;
    p.bpm = bpm;
    return p;
}

HostPosition beatsOnly (double beat, double bpm = 120.0)
{
    HostPosition p;
    p.playing = true;
    p.hasBeat = true;
    p.beat = beat;
    p.bpm = bpm;
    return p;
}
} // namespace

TEST (TimelineClock, PlaybackStartsAndJumpsWhereTheHostSaysSo)
{
    // A run of calls of 512 samples: the position handed in (none: a call
    // without one), and whether playback starts or jumps there.
    struct Call
    {
        std::optional<HostPosition> position;
        bool jumps;
        const char* what;
    };
    const std::vector<Call> calls {
        { std::nullopt, false, "no position: free" },
        { at (0, false), false, "stopped" },
        { at (0), true, "the host starts" },
        { at (512), false, "the next block" },
        { at (1024), false, "and the next" },
        { at (1024), true, "the same place again (a host that stands still)" },
        { at (48000 * 4), true, "a locate" },
        { at (48000 * 4 + 512), false, "on from there" },
        { at (96000), true, "a loop's return" },
        { at (96512, false), false, "stopped again" },
        { at (96512), true, "starts again where it stopped" },
        { std::nullopt, false, "a call without a position" },
        { at (97536), true, "starts again after it" },
        { beatsOnly (8.0), true, "beats without samples" },
        { beatsOnly (8.0 + 512.0 / clockRate * 2.0), false, "beats that go on" },
        { beatsOnly (2.0), true, "beats that jump" },
    };
    TimelineClock clock;
    clock.prepare (clockRate);
    for (const auto& c : calls)
    {
        if (c.position)
            clock.setPosition (*c.position);
        // Once its position is handed in, before the call: the block's
        // values then wait for the grid.
        EXPECT_EQ (clock.isFollowing(), c.position && c.position->playing) << c.what;
        EXPECT_EQ (clock.beginCall(), c.jumps) << c.what;
        clock.endCall (512);
        EXPECT_FALSE (clock.isFollowing()) << "between calls, after " << c.what;
    }
}

TEST (TimelineClock, TheTimeAtASampleOfACallAndTheTempoKeptWhileStopped)
{
    TimelineClock clock;
    clock.prepare (clockRate);
    clock.setPosition (at (96000, true, 90.0));
    ASSERT_TRUE (clock.beginCall());
    const auto c = clock.at (4800, true);
    EXPECT_TRUE (c.following);
    EXPECT_TRUE (c.locate);
    EXPECT_DOUBLE_EQ (c.seconds, 2.1);
    EXPECT_TRUE (c.hasBeat);
    EXPECT_NEAR (c.beat, 2.1 * 1.5, 1e-12);
    EXPECT_EQ (c.bpm, 90.0);
    clock.endCall (8192);

    // Stopped, the tempo stays for a synced rate; the clock runs free.
    clock.setPosition (at (0, false, 90.0));
    EXPECT_FALSE (clock.beginCall());
    EXPECT_FALSE (clock.at (0, false).following);
    EXPECT_EQ (clock.at (0, false).bpm, 90.0);
    clock.endCall (512);
    EXPECT_FALSE (clock.beginCall()) << "no position handed in";
    EXPECT_EQ (clock.getTempo(), 90.0);
}

TEST (TimelineClock, AHostsNumbersOutOfReachAreNoPosition)
{
    struct Case
    {
        HostPosition position;
        bool follows;
        const char* what;
    };
    auto nan = at (0);
    nan.beat = std::nan ("");
    nan.hasSample = false;
    auto negative = at (0);
    negative.sample = -4096;
    negative.hasBeat = false;
    auto tempo = beatsOnly (4.0, 0.0);
    auto huge = beatsOnly (4.0, 1.0e9);
    const Case cases[] { { nan, false, "a beat that is no number" },
                         { negative, false, "a time before the timeline's start" },
                         { tempo, false, "beats without a tempo" },
                         { huge, false, "a tempo no host plays" } };
    for (const auto& c : cases)
    {
        TimelineClock clock;
        clock.prepare (clockRate);
        clock.setPosition (c.position);
        clock.beginCall();
        EXPECT_EQ (clock.isFollowing(), c.follows) << c.what;
    }
}

TEST (TimelineClock, AfterAJumpTheGridMeetsTheTimelines)
{
    TimelineClock clock;
    clock.prepare (clockRate);
    clock.setPosition (at (1000));
    clock.beginCall();
    EXPECT_EQ (clock.samplesToTimelineGrid (256), 24) << "1000 + 24 is a multiple of 256";
    clock.endCall (512);
    clock.setPosition (at (2048));
    clock.beginCall();
    EXPECT_EQ (clock.samplesToTimelineGrid (256), 256);
}
