// A session plays the same every time. While the host plays and gives its
// position, the LFO follows its timeline (the beats for a synced rate, across
// tempo changes), a bounce repeats bit for bit whatever the engine heard
// before, a bounce from the middle meets one from the start, and engine and
// quality changes land on the engine's grid at every host block and every
// sample rate. Without a position the engine runs free and plays as it always
// has (its golden renders hold bit for bit): a switch starts where it is asked
// for and the input high-pass runs in float.

#include "DspTestKit.h"
#include "../../BufferDistance.h"
#include "../../MusicSignals.h"
#include "DSP/Cores/FacelessTuning.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace timelinetests
{
using bufferdistance::distanceDb;
constexpr double sampleRate = 48000.0;
constexpr double twoPi = juce::MathConstants<double>::twoPi;

/** A host's timeline: a tempo from its start and changes at times (seconds). */
struct TempoMap
{
    double bpm = 120.0;
    std::vector<std::pair<double, double>> changes;

    double beatsAt (double seconds) const
    {
        double beats = 0.0, from = 0.0, tempo = bpm;
        for (const auto& [at, next] : changes)
        {
            if (seconds < at)
                break;
            beats += (at - from) * tempo / 60.0;
            from = at;
            tempo = next;
        }
        return beats + (seconds - from) * tempo / 60.0;
    }

    double tempoAt (double seconds) const
    {
        double tempo = bpm;
        for (const auto& [at, next] : changes)
            if (seconds >= at)
                tempo = next;
        return tempo;
    }

    HostPosition at (int64_t sample, double rate = sampleRate) const
    {
        HostPosition p;
        p.playing = true;
        p.hasSample = true;
        p.sample = sample;
        p.hasBeat = true;
        p.beat = beatsAt ((double) sample / rate);
        p.bpm = tempoAt ((double) sample / rate);
        return p;
    }
};

/** A value set at a sample of the render: the block is cut there, or the
    value lands at the start of the block it falls in. */
struct Move
{
    int at;
    std::function<void (ChorusDspEngine&)> apply;
};

struct Render
{
    int engine = 0;
    bool hq = false;
    double rate = sampleRate;
    std::vector<int> blocks { 64 };
    std::vector<Move> moves;
    bool movesAtBlockStart = false; // as JUCE's VST3 wrapper plays an offset inside a block
    bool playing = false;      // the host gives its position
    bool stopped = false;      // ... and says it stands still
    int64_t timelineStart = 0; // where on the timeline the render starts
    TempoMap tempo;
};

void setUp (ChorusDspEngine& e, const Render& r)
{
    e.setRate (0.6f);
    e.setDepth (0.7f);
    e.setColor (0.6f);
    e.setMix (0.6f);
    e.setEngineIndex (r.engine);
    e.setHqEnabled (r.hq);
}

/** Renders input through engine e in blocks cycling through r.blocks, each
    cut at a move's sample (unless moves land at their block's start). The
    position comes first, then the block's values, as the processor hands
    them in. */
dsptest::Buffer play (ChorusDspEngine& e, const Render& r, dsptest::Buffer buffer)
{
    size_t next = 0, index = 0;
    const int length = buffer.getNumSamples();
    for (int start = 0; start < length; ++index)
    {
        int len = std::min (r.blocks[index % r.blocks.size()], length - start);
        if (r.playing)
        {
            auto position = r.tempo.at (r.timelineStart + start, r.rate);
            position.playing = ! r.stopped;
            e.setHostPosition (position);
        }
        const int landsBefore = r.movesAtBlockStart ? start + len : start + 1;
        while (next < r.moves.size() && r.moves[next].at < landsBefore)
            r.moves[next++].apply (e);
        if (next < r.moves.size())
            len = std::min (len, r.moves[next].at - start);
        e.process (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, len);
        start += len;
    }
    return buffer;
}

/** A fresh engine prepared at the render's values, playing the input. */
dsptest::Buffer render (const Render& r, const dsptest::Buffer& input)
{
    faceless::setProcessWideTestSeed (20261217);
    ChorusDspEngine e;
    setUp (e, r);
    e.prepare ({ r.rate, 4096, 2 });
    faceless::setProcessWideTestSeed (0);
    return play (e, r, input);
}

std::string slotName (int engine, bool hq)
{
    constexpr const char* names[] { "Green", "Blue", "Red", "Purple", "Black" };
    return std::string (names[engine]) + (hq ? " HQ" : " NQ");
}

double wrapDegrees (double radians)
{
    return std::abs (std::remainder (radians, twoPi)) * 180.0 / juce::MathConstants<double>::pi;
}

//==============================================================================
TEST (Timeline, WithoutAPositionTheEngineRunsFreeAsBefore)
{
    // A stopped host's position, or none at all, changes nothing.
    const auto input = musicsignals::drums (sampleRate, 36000);
    for (const auto& [engine, hq] : { std::pair { 0, false }, std::pair { 2, true }, std::pair { 3, false } })
    {
        Render none { engine, hq };
        none.blocks = { 512, 37 };
        none.moves = { { 9000, [] (ChorusDspEngine& e) { e.setRate (3.0f); } } };
        Render stopped = none;
        stopped.playing = true;
        stopped.stopped = true;
        stopped.timelineStart = 123456;
        EXPECT_EQ (distanceDb (render (none, input), render (stopped, input), 0), -300.0) << slotName (engine, hq);
    }
}

TEST (Timeline, TheLfoStandsWhereTheTimelinePutsItWherePlaybackStartsAndJumps)
{
    // At 1.3 Hz the LFO has turned 1.3 t since the timeline's start, whatever
    // it did before the host played and wherever the host's block falls.
    for (int block : { 37, 512, 4097 })
    {
        ChorusDspEngine e;
        e.setRate (1.3f);
        e.prepare ({ sampleRate, 4096, 2 });
        Render before;
        before.blocks = { block };
        play (e, before, dsptest::silence (3001)); // free, before the host plays
        for (const int64_t start : { (int64_t) 0, (int64_t) 5 * 48000 + 17, (int64_t) 2 * 48000 })
        {
            Render from;
            from.blocks = { block };
            from.playing = true;
            from.timelineStart = start;
            // Played up to where a step ends (the last block shorter), the phase is the one at the next sample.
            int length = 40000;
            while ((start + length) % e.getControlStepLength() != 0)
                ++length;
            play (e, from, dsptest::silence (length));
            ASSERT_EQ (e.getControlStepPosition(), 0) << "the grid meets the timeline's";
            const double expected = twoPi * 1.3 * (double) (start + length) / sampleRate;
            EXPECT_LT (wrapDegrees (e.getModulation().getLfoPhase() - expected), 0.001) << "block " << block << ", from sample " << start;
        }
    }
}

TEST (Timeline, ASyncedRateStaysOnTheBeatForThreeMinutesAcrossATempoChange)
{
    // One cycle per quarter note: 2 Hz at 120 BPM, which the Rate's own
    // steps play as 1.9984 Hz; then 97 BPM. Every step starts on the beat.
    TempoMap tempo;
    tempo.changes = { { 61.3, 97.0 } };
    constexpr double seconds = 180.0;
    for (int block : { 512, 4097 })
    {
        for (const bool synced : { true, false })
        {
            ChorusDspEngine e;
            e.setRate (1.9984f);
            e.setDepth (0.5f);
            if (synced)
                e.setRateSync (1.0);
            e.prepare ({ sampleRate, 4096, 2 });
            dsptest::Buffer buffer (2, block);
            const auto total = (int64_t) (seconds * sampleRate);
            double worst = 0.0;
            for (int64_t t = 0; t < total; t += block)
            {
                buffer.clear();
                e.setHostPosition (tempo.at (t));
                e.process (buffer.getArrayOfWritePointers(), 2, 0, block);
                if (e.getControlStepPosition() == 0)
                    worst = std::max (worst, wrapDegrees (e.getModulation().getLfoPhase() - twoPi * tempo.beatsAt ((double) (t + block) / sampleRate)));
            }
            if (synced)
                EXPECT_LE (worst, 1.0) << "block " << block << ": degrees off the beat";
            else
                EXPECT_GT (worst, 45.0) << "the Rate's own step drifts off the beat";
        }
    }
}

TEST (Timeline, ABounceRepeatsBitForBitWhateverCameBefore)
{
    // The host stops and plays other things between two bounces of one
    // session (here: noise, then the silence a host plays while it waits);
    // the session's automation moves the engine, the quality and the rate.
    const auto session = musicsignals::drums (sampleRate, 3 * 48000);
    for (const auto& [engine, hq] : { std::pair { 0, false }, std::pair { 2, true }, std::pair { 3, true } })
    {
        Render bounce { engine, hq };
        bounce.blocks = { 1024 };
        bounce.playing = true;
        bounce.moves = { { 0, [engine, hq] (ChorusDspEngine& e) { e.setEngineIndex (engine); e.setHqEnabled (hq); e.setRate (0.6f); } },
                         { 49152, [] (ChorusDspEngine& e) { e.setEngineIndex (1); } },
                         { 72000, [] (ChorusDspEngine& e) { e.setRate (2.4f); } },
                         { 96000, [] (ChorusDspEngine& e) { e.setHqEnabled (false); e.setEngineIndex (4); } } };

        faceless::setProcessWideTestSeed (20261217);
        ChorusDspEngine e;
        setUp (e, bounce);
        e.prepare ({ sampleRate, 4096, 2 });
        faceless::setProcessWideTestSeed (0);
        // Before the second bounce another engine's tuning plays (other
        // filters); the bounce's engine change at its start brings the
        // session's back.
        const auto own = e.getTuning().makeSnapshot();
        e.getTuning().getLive().set (EngineInternals::hpfCutoffHz, 120.0f);
        e.getTuning().getLive().set (EngineInternals::lpfCutoffHz, 9000.0f);
        const auto other = e.getTuning().makeSnapshot();
        bounce.moves.insert (bounce.moves.begin(), { 0, [&own] (ChorusDspEngine& en) { en.setTuningOnTheGrid (own); } });
        std::vector<dsptest::Buffer> bounces;
        for (uint32_t seed : { 3u, 4u })
        {
            Render stopped;
            stopped.blocks = { 1024 };
            if (seed == 4u)
                stopped.moves = { { 0, [&other] (ChorusDspEngine& en) { en.setTuningOnTheGrid (other); } } };
            play (e, stopped, dsptest::noise (48000 + (int) seed * 1000, 0.3f, 2, seed));
            play (e, stopped, dsptest::silence (2 * 48000));
            bounces.push_back (play (e, bounce, session));
        }
        EXPECT_EQ (distanceDb (bounces[0], bounces[1], 0), -300.0) << slotName (engine, hq);
    }
}

TEST (Timeline, ABounceFromTheMiddleMeetsOneFromTheStart)
{
    // From 4 s on the timeline against the same span of a bounce from 0 s:
    // what the engine heard before the middle fades within the time each
    // slot keeps it (its delay glides). Red HQ's tape transport sums its
    // speed for good, and Red NQ's bucket clock its ticks: each starts where
    // it would stand had it always played. So do the rings (a read position
    // is a slot less a float delay, rounded by the slot's size: large rings
    // at 192 kHz show it most) and Purple's delay glides, which lag their
    // targets by tens of samples.
    struct Case
    {
        int engine;
        bool hq;
        double afterSeconds;
        double rate = sampleRate;
    };
    const Case cases[] { { 0, false, 0.1 }, { 0, true, 0.1 }, { 1, true, 0.1 }, { 4, false, 0.1 }, { 2, true, 0.1 }, { 2, false, 0.1 },
                         { 1, false, 0.1 }, { 3, false, 0.1 }, { 4, true, 0.5 }, { 3, true, 0.1 },
                         { 1, false, 0.1, 192000.0 }, { 1, true, 0.1, 192000.0 }, { 3, false, 0.1, 192000.0 }, { 3, true, 0.1, 192000.0 } };
    for (const auto& c : cases)
    {
        const auto session = musicsignals::drums (c.rate, (int) (7 * c.rate));
        const int middle = (int) (4 * c.rate);
        Render fromStart { c.engine, c.hq, c.rate };
        fromStart.blocks = { 512 };
        fromStart.playing = true;
        Render fromMiddle = fromStart;
        fromMiddle.timelineStart = middle;
        const auto whole = render (fromStart, session);
        const auto part = render (fromMiddle, dsptest::slice (session, middle, session.getNumSamples() - middle));
        EXPECT_LT (distanceDb (dsptest::slice (whole, middle, part.getNumSamples()), part, (int) (c.afterSeconds * c.rate)), -80.0)
            << slotName (c.engine, c.hq) << " at " << c.rate << " Hz after " << c.afterSeconds << " s";
    }
}

TEST (Timeline, RedSwitchedInBeforeTheMiddleMeetsABounceFromThere)
{
    // Red HQ comes in at 2.5 s (its quality switched on, Red NQ before), or
    // Red NQ (the engine switched from Green), as a session's lane does: its
    // tape transport or bucket clock starts where the timeline puts it, so
    // at 4 s it stands where a bounce from 4 s starts it.
    const auto session = musicsignals::drums (sampleRate, 7 * 48000);
    const int middle = 4 * 48000;
    for (const bool hq : { true, false })
    for (int block : { 512, 37 })
    {
        Render fromStart { hq ? 2 : 0, false };
        fromStart.blocks = { block };
        fromStart.playing = true;
        fromStart.moves = { { 120000, [hq] (ChorusDspEngine& e) { hq ? e.setHqEnabled (true) : e.setEngineIndex (2); } } };
        Render fromMiddle { 2, hq };
        fromMiddle.blocks = { block };
        fromMiddle.playing = true;
        fromMiddle.timelineStart = middle;
        const auto whole = render (fromStart, session);
        const auto part = render (fromMiddle, dsptest::slice (session, middle, session.getNumSamples() - middle));
        EXPECT_LT (distanceDb (dsptest::slice (whole, middle, part.getNumSamples()), part, (int) (0.1 * sampleRate)), -80.0)
            << slotName (2, hq) << ", block " << block;
    }
}

TEST (Timeline, AfterTheRateMovesTheLfoGlidesBackOntoTheTimeline)
{
    // The rate ramps from 1.3 to 2.7 Hz between 1 and 1.5 s (a lane the host
    // sends block by block, cut at block 37 or not): what it turned meanwhile
    // leaves the LFO off 2.7 t, which a bounce from 4 s plays. Once the rate
    // stands, the LFO glides back, and from 4 s on the two meet: Red NQ's
    // bucket clock, which the ramp put elsewhere, is drawn back too.
    const auto session = musicsignals::drums (sampleRate, 7 * 48000);
    const int middle = 4 * 48000;
    std::vector<Move> ramp;
    for (int at = 48000; at < 72000; at += 512)
        ramp.push_back ({ at, [at] (ChorusDspEngine& e) { e.setRate (1.3f + 1.4f * (float) (at - 48000) / 24000.0f); } });
    ramp.push_back ({ 72000, [] (ChorusDspEngine& e) { e.setRate (2.7f); } });
    for (const auto& [engine, hq] : { std::pair { 1, true }, std::pair { 2, false }, std::pair { 1, false }, std::pair { 3, false },
                                      std::pair { 3, true } })
    for (int block : { 512, 37 })
    {
        Render fromStart { engine, hq };
        fromStart.blocks = { block };
        fromStart.playing = true;
        fromStart.moves = ramp;
        fromStart.moves.insert (fromStart.moves.begin(), { 0, [] (ChorusDspEngine& e) { e.setRate (1.3f); } });
        Render fromMiddle { engine, hq };
        fromMiddle.blocks = { block };
        fromMiddle.playing = true;
        fromMiddle.timelineStart = middle;
        fromMiddle.moves = { { 0, [] (ChorusDspEngine& e) { e.setRate (2.7f); } } };
        const auto whole = render (fromStart, session);
        const auto part = render (fromMiddle, dsptest::slice (session, middle, session.getNumSamples() - middle));
        EXPECT_LT (distanceDb (dsptest::slice (whole, middle, part.getNumSamples()), part, (int) (0.1 * sampleRate)), -80.0)
            << slotName (engine, hq) << ", block " << block;
        // Without the glide the two stay apart.
        Render unmoved = fromStart;
        unmoved.moves = { { 0, [] (ChorusDspEngine& e) { e.setRate (2.7f); } } };
        unmoved.timelineStart = 48000 * 20 + 11;
        EXPECT_GT (distanceDb (dsptest::slice (whole, middle, part.getNumSamples()),
                               dsptest::slice (render (unmoved, session), middle, part.getNumSamples()), 0), -40.0);
    }
}

TEST (Timeline, TheGlideBackPlaysTheLfoAtMostAFifthFasterOrSlower)
{
    // How far the LFO's rate strays while it glides back onto the timeline,
    // for a rate stepped at 1 s. Half a turn off takes 1.85 s at 2.7 Hz, 24 s
    // at 0.21 Hz (a slow sweep glides slowly) and the shortest glide, 1 s,
    // at 19 Hz, each after the rate settles and stands for 0.25 s; once
    // there it plays the rate set.
    struct Case
    {
        float from, to;
        double withinSeconds;
    };
    for (const auto& c : { Case { 1.3f, 2.7f, 3.3 }, Case { 0.5f, 0.21f, 25.3 }, Case { 7.0f, 19.0f, 2.4 } })
    {
        ChorusDspEngine e;
        e.setRate (c.from);
        e.prepare ({ sampleRate, 4096, 2 });
        dsptest::Buffer buffer (2, 64);
        double largest = 0.0, onTimelineAt = -1.0;
        bool wentOff = false;
        TempoMap tempo;
        for (int64_t t = 0; t < (int64_t) (28 * sampleRate); t += 64)
        {
            if (t == 48000)
                e.setRate (c.to);
            e.setHostPosition (tempo.at (t));
            e.process (buffer.getArrayOfWritePointers(), 2, 0, 64);
            largest = std::max (largest, std::abs (e.getModulation().getGlideDeviation()));
            wentOff = wentOff || ! e.getModulation().isOnTimeline();
            if (wentOff && onTimelineAt < 0.0 && e.getModulation().isOnTimeline())
                onTimelineAt = (double) t / sampleRate;
        }
        EXPECT_GT (largest, 0.0) << c.from << " to " << c.to << " Hz: no glide";
        EXPECT_LE (largest, 0.2 * c.to + 1.0e-4) << c.from << " to " << c.to << " Hz";
        EXPECT_GT (onTimelineAt, 1.0) << c.from << " to " << c.to << " Hz";
        EXPECT_LT (onTimelineAt, c.withinSeconds) << c.from << " to " << c.to << " Hz";
        EXPECT_LT (wrapDegrees (e.getModulation().getLfoPhase() - twoPi * c.to * 28.0), 1.0e-3) << c.from << " to " << c.to << " Hz";
        std::printf ("%.2f to %.2f Hz: largest deviation %.4f Hz, on the timeline at %.3f s\n", c.from, c.to, largest, onTimelineAt);
    }
}

//==============================================================================
TEST (EngineGrid, EngineAndQualityChangesAtOneSecondLandAlikeAtEveryHostBlock)
{
    // At 1.024 s (a boundary of blocks 1, 512, 2048 and 8192 at 48 kHz; cut
    // there for blocks 37 and 4097, as a host that splits its block at the
    // event does), over the whole file.
    const auto input = musicsignals::drums (sampleRate, (int) (1.8 * sampleRate));
    const std::vector<std::pair<std::string, std::vector<Move>>> changes {
        { "engine", { { 49152, [] (ChorusDspEngine& e) { e.setEngineIndex (2); } } } },
        { "HQ", { { 49152, [] (ChorusDspEngine& e) { e.setHqEnabled (true); } } } },
        { "engine and HQ", { { 49152, [] (ChorusDspEngine& e) { e.setEngineIndex (3); e.setHqEnabled (true); } } } },
    };
    // With a position and without: running free, the switch starts where
    // it is asked, and its pre-roll and crossfade end on their own samples
    // wherever the host's blocks end.
    for (const bool playing : { true, false })
        for (const auto& [what, moves] : changes)
        {
            const std::string how = playing ? " playing" : " running free";
            Render reference;
            reference.playing = playing;
            reference.moves = moves;
            const auto at64 = render (reference, input);
            for (const std::vector<int>& blocks : { std::vector<int> { 1 }, { 37 }, { 512 }, { 2048 }, { 4097 }, { 8192 }, { 5, 300, 64, 1000, 1, 4096, 13 } })
            {
                Render other = reference;
                other.blocks = blocks;
                EXPECT_LT (distanceDb (at64, render (other, input), 0), -80.0) << what << how << " at block " << blocks[0] << (blocks.size() > 1 ? " and on" : "");
            }
            if (! playing)
                continue;
            // Landed at its block's start, 16 samples early at block 37: the
            // switch still waits for the grid.
            Render early = reference;
            early.blocks = { 37 };
            early.movesAtBlockStart = true;
            EXPECT_LT (distanceDb (at64, render (early, input), 0), -80.0) << what << " landed at the start of its block 37";
        }
}

TEST (EngineGrid, DrumsAtBlockOneSoundLikeBlock64AtEveryRate)
{
    for (double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
    {
        const auto input = musicsignals::drums (rate, (int) (1.5 * rate));
        for (int engine = 0; engine < 5; ++engine)
            for (bool hq : { false, true })
            {
                Render r { engine, hq, rate };
                r.playing = true;
                const auto at64 = render (r, input);
                r.blocks = { 1 };
                EXPECT_LT (distanceDb (at64, render (r, input), 0), -80.0) << slotName (engine, hq) << " at " << rate << " Hz";
            }
    }
}

TEST (EngineGrid, RedNqsBassAt192kHzSoundsLikeBlock64AtEveryBlock)
{
    constexpr double rate = 192000.0;
    const auto input = musicsignals::bassLine (rate, (int) (2.0 * rate));
    Render r { 2, false, rate };
    r.playing = true;
    const auto at64 = render (r, input);
    for (int block : { 1, 37, 4097 })
    {
        r.blocks = { block };
        EXPECT_LT (distanceDb (at64, render (r, input), 0), -80.0) << "block " << block;
    }
}
} // namespace timelinetests
