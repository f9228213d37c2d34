#pragma once

#include <cstdint>

/** Where the host's timeline stands at the first sample of a process call,
    as its play head tells it. */
struct HostPosition
{
    bool playing = false;
    bool hasSample = false;
    int64_t sample = 0;   // samples from the timeline's start
    bool hasBeat = false;
    double beat = 0.0;    // quarter notes from the timeline's start
    double bpm = 0.0;     // 0: the host gives no tempo
};

/** What the modulation follows at the first sample of a control step. */
struct LfoClock
{
    bool following = false; // the host plays and gives a position
    bool locate = false;    // playback starts or jumps at this sample
    double seconds = 0.0;   // the timeline's time at this sample
    bool hasBeat = false;
    double beat = 0.0;      // quarter notes at this sample
    double bpm = 0.0;       // 0: no tempo known
};

/** The host's transport as the engine sees it: the position handed in for
    a call, whether playback starts or jumps there, and the timeline's time
    at any sample of the call. A call without a position handed in for it
    runs free, as does a stopped host.

    Playback starts where the host begins to play with a position, and jumps
    where the position is not the one the last call led to (a locate, a
    loop's return). The tempo it gives is kept while it stops, so a synced
    rate keeps its tempo. */
class TimelineClock
{
public:
    void prepare (double sampleRate) noexcept;
    /** Forgets the transport: the next position handed in starts playback. */
    void reset() noexcept;

    /** The position at the next call's first sample (audio thread, before the call). */
    void setPosition (const HostPosition& position) noexcept;

    /** The start of a call: true when playback starts or jumps at its first sample. */
    bool beginCall() noexcept;
    /** The end of a call of n samples: the position is used up. */
    void endCall (int numSamples) noexcept;

    /** The call under way follows the timeline; between calls, the one
        whose position was handed in does (a change set before it then waits
        for the grid), and none handed in runs free. */
    bool isFollowing() const noexcept { return given && follows(); }
    /** The clock at a sample of the call (offset from its first sample). */
    LfoClock at (int offset, bool locate) const noexcept;
    /** The tempo last given, also while the host stops (0: none yet). */
    double getTempo() const noexcept { return tempo; }
    /** Samples from a call's first sample to the next multiple of
        stepLength on the timeline (1..stepLength): where the engine's
        control grid meets the timeline's once playback jumped. */
    int samplesToTimelineGrid (int stepLength) const noexcept;

private:
    bool follows() const noexcept;

    double sampleRate = 0.0;
    HostPosition position;
    bool given = false, wasFollowing = false;
    bool expectsSample = false, expectsBeat = false;
    int64_t expectedSample = 0;
    double expectedBeat = 0.0;
    double tempo = 0.0;
};
