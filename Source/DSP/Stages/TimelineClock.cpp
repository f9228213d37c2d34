/*
 * Turns the host position handed in before a process call into a clock for the modulation, and
 * tells whether playback starts or jumps there. setPosition checks and stores the position,
 * beginCall compares it with where the last call led, at answers for samples inside the call, and
 * endCall works out the next expected position and marks this one used. The order matters:
 * beginCall reads what the previous endCall left, and after endCall at gives a clock that does not
 * follow.
 */
#include "TimelineClock.h"

#include <algorithm>
#include <cmath>

namespace
{
/** Tempi outside this range are taken as no tempo. */
constexpr double lowestTempo = 1.0, highestTempo = 2000.0;
/** Positions this far from the timeline's start (samples, beats) are taken
    as no position: a time from them would lose its fraction. */
constexpr double farthestSample = 1.0e15, farthestBeat = 1.0e9;
} // namespace

void TimelineClock::prepare (double sr) noexcept
{
    sampleRate = sr;
    reset();
}

void TimelineClock::reset() noexcept
{
    // The tempo is left alone, so a synced rate keeps it through a reset and a new prepare.
    position = {};
    given = wasFollowing = false;
    expectsSample = expectsBeat = false;
}

void TimelineClock::setPosition (const HostPosition& p) noexcept
{
    position = p;
    if (position.hasSample && ! (position.sample >= 0 && (double) position.sample < farthestSample))
        position.hasSample = false;
    if (position.hasBeat && ! (std::isfinite (position.beat) && std::abs (position.beat) < farthestBeat))
        position.hasBeat = false;
    // Written as a negated range test so that a NaN tempo, which fails both comparisons, also
    // becomes 0.
    if (! (position.bpm >= lowestTempo && position.bpm <= highestTempo))
        position.bpm = 0.0;
    given = true;
}

bool TimelineClock::beginCall() noexcept
{
    if (given && position.bpm > 0.0)
        tempo = position.bpm;
    if (! isFollowing())
        return false;

    // The first following call counts as a jump. After that a sample position must match exactly:
    // a call of 512 samples at 1000 expects 1512.
    bool jumped = ! wasFollowing;
    if (! jumped && position.hasSample)
        jumped = ! expectsSample || position.sample != expectedSample;
    else if (! jumped && position.hasBeat)
        // Within a sample's worth of beats of where the last call led.
        jumped = ! expectsBeat || std::abs (position.beat - expectedBeat) > std::max (tempo, lowestTempo) / 60.0 / sampleRate;
    return jumped;
}

bool TimelineClock::follows() const noexcept
{
    return position.playing && sampleRate > 0.0 && (position.hasSample || (position.hasBeat && position.bpm > 0.0));
}

void TimelineClock::endCall (int numSamples) noexcept
{
    const bool following = isFollowing();
    wasFollowing = following;
    expectsSample = following && position.hasSample;
    expectsBeat = following && position.hasBeat && position.bpm > 0.0;
    if (expectsSample)
        expectedSample = position.sample + numSamples;
    if (expectsBeat)
        expectedBeat = position.beat + numSamples * position.bpm / 60.0 / sampleRate;
    given = false;
}

LfoClock TimelineClock::at (int offset, bool locate) const noexcept
{
    LfoClock c;
    c.bpm = tempo;
    if (! isFollowing())
        return c;
    c.following = true;
    c.locate = locate;
    const double beatsPerSample = position.bpm / 60.0 / sampleRate;
    if (position.hasBeat && position.bpm > 0.0)
    {
        c.hasBeat = true;
        c.beat = position.beat + offset * beatsPerSample;
    }
    if (position.hasSample)
        c.seconds = (double) (position.sample + offset) / sampleRate;
    else if (c.hasBeat)
        c.seconds = c.beat * 60.0 / position.bpm;
    return c;
}

int TimelineClock::samplesToTimelineGrid (int stepLength) const noexcept
{
    if (stepLength <= 1 || ! isFollowing() || ! position.hasSample)
        return std::max (stepLength, 1);
    // With steps of 64 and position 100, the remainder 36 leaves 28 samples. On a multiple the
    // result is a whole step, never 0.
    return stepLength - (int) (position.sample % stepLength);
}
