/*
 * Feeds hand-built host positions into a HostTimeline and checks what it reports after frames have
 * been played. The usual path is apply, then advance by some frames, then getPosition. Several
 * tests start from one shared update and change only the fields they are about. Each test makes
 * its own timeline, so no state passes between them.
 */
#include "Formats/LV2/HostTimeline.h"

#include <gtest/gtest.h>

using marivolute::lv2::HostTimeline;
using marivolute::lv2::PositionUpdate;

namespace
{
/** What a host sends at the start of bar 3 (counted from 0), playing 4/4 at 120 bpm. */
PositionUpdate playingAtBarThree()
{
    PositionUpdate u;
    // Six seconds at 48 kHz: three bars of four beats at half a second a beat, so frame and bar
    // name the same moment.
    u.frame = 48000 * 6;
    u.speed = 1.0;
    u.bar = 3;
    u.barBeat = 0.0;
    u.beatUnit = 4;
    u.beatsPerBar = 4.0;
    u.beatsPerMinute = 120.0;
    return u;
}
} // namespace

TEST (Lv2HostTimeline, NothingIsKnownUntilTheHostSendsAPosition)
{
    HostTimeline timeline (48000.0);
    // Frames alone must not start a position at zero: advancing before the first apply leaves it
    // empty.
    timeline.advance (512);
    EXPECT_FALSE (timeline.getPosition().hasValue());
}

TEST (Lv2HostTimeline, APositionIsCarriedThroughTheFramesPlayed)
{
    HostTimeline timeline (48000.0);
    timeline.apply (playingAtBarThree());
    auto info = timeline.getPosition();
    ASSERT_TRUE (info.hasValue());
    EXPECT_EQ (*info->getTimeInSamples(), 48000 * 6);
    EXPECT_DOUBLE_EQ (*info->getTimeInSeconds(), 6.0);
    EXPECT_TRUE (info->getIsPlaying());
    EXPECT_DOUBLE_EQ (*info->getBpm(), 120.0);
    EXPECT_EQ (info->getTimeSignature()->numerator, 4);
    EXPECT_EQ (info->getTimeSignature()->denominator, 4);
    // Three whole bars of four quarters are 12, and with barBeat 0 the position is the bar's own
    // start.
    EXPECT_DOUBLE_EQ (*info->getPpqPosition(), 12.0);
    EXPECT_DOUBLE_EQ (*info->getPpqPositionOfLastBarStart(), 12.0);

    // 2.5 s at 120 bpm: five beats on, one bar and a beat.
    for (int i = 0; i < 250; ++i)
        timeline.advance (480);
    info = timeline.getPosition();
    EXPECT_EQ (*info->getTimeInSamples(), 48000 * 6 + 120000);
    // 12 + 5 = 17, and the last bar line at or before 17 is 16, the start of bar 4. The tolerance
    // leaves room for rounding.
    EXPECT_NEAR (*info->getPpqPosition(), 17.0, 1.0e-9);
    EXPECT_NEAR (*info->getPpqPositionOfLastBarStart(), 16.0, 1.0e-9);
    EXPECT_EQ (*info->getBarCount(), 4);
}

TEST (Lv2HostTimeline, BeatsInEighthsAreCountedInQuarters)
{
    HostTimeline timeline (44100.0);
    auto u = playingAtBarThree();
    u.beatUnit = 8;
    u.beatsPerBar = 6.0;
    u.barBeat = 3.0;
    timeline.apply (u);
    const auto info = timeline.getPosition();
    // An eighth is half a quarter: three bars of six eighths are 9 quarters, and three eighths
    // more give 10.5.
    EXPECT_DOUBLE_EQ (*info->getPpqPositionOfLastBarStart(), 3 * 6 * 0.5);
    EXPECT_DOUBLE_EQ (*info->getPpqPosition(), 3 * 6 * 0.5 + 1.5);
    EXPECT_EQ (info->getTimeSignature()->denominator, 8);
}

TEST (Lv2HostTimeline, AStoppedTransportStaysWhereItIs)
{
    HostTimeline timeline (48000.0);
    auto u = playingAtBarThree();
    u.speed = 0.0;
    timeline.apply (u);
    // A full second, which would move the position two beats to 14 if the speed were ignored.
    timeline.advance (48000);
    const auto info = timeline.getPosition();
    EXPECT_FALSE (info->getIsPlaying());
    EXPECT_EQ (*info->getTimeInSamples(), 48000 * 6);
    EXPECT_DOUBLE_EQ (*info->getPpqPosition(), 12.0);
}

TEST (Lv2HostTimeline, ValuesThatMakeNoSenseLeaveWhatWasKnown)
{
    HostTimeline timeline (48000.0);
    timeline.apply (playingAtBarThree());
    PositionUpdate nonsense;
    nonsense.beatsPerMinute = -5.0;
    nonsense.beatUnit = 0;
    nonsense.beatsPerBar = std::numeric_limits<double>::quiet_NaN();
    nonsense.speed = std::numeric_limits<double>::infinity();
    nonsense.barBeat = std::numeric_limits<double>::quiet_NaN();
    // A NaN that got through to the position would fail the check below, as NaN equals nothing.
    timeline.apply (nonsense);
    const auto info = timeline.getPosition();
    EXPECT_DOUBLE_EQ (*info->getBpm(), 120.0);
    EXPECT_EQ (info->getTimeSignature()->denominator, 4);
    EXPECT_DOUBLE_EQ (*info->getPpqPosition(), 12.0);
    EXPECT_TRUE (info->getIsPlaying());
}

TEST (Lv2HostTimeline, APositionWithoutBarsGivesTimeAlone)
{
    HostTimeline timeline (48000.0);
    PositionUpdate u;
    u.frame = 1000;
    u.speed = 1.0;
    timeline.apply (u);
    timeline.advance (24);
    const auto info = timeline.getPosition();
    // Frame and speed are enough for 1000 + 24 = 1024. Without tempo and bars the musical values
    // are absent, not zero.
    EXPECT_EQ (*info->getTimeInSamples(), 1024);
    EXPECT_FALSE (info->getPpqPosition().hasValue());
    EXPECT_FALSE (info->getBpm().hasValue());
}
