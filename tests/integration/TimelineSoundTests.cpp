// A session plays the same every time, through the built VST3 as a host
// drives it: an engine and a quality change automated at 1.024 s sound the
// same at every host block, with a play head or without, two bounces with a play head are bit for bit
// the same whatever was played between them, a bounce from bar 3 meets the
// same span of one from bar 1 (Red NQ's bucket clock, Purple's glides and
// every ring too), and a Rate synced to a quarter note stays on
// the beat for three minutes across a tempo change.

#include "IntegrationFixture.h"
#include "../MusicSignals.h"
#include "../ToneDelay.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <vector>

using namespace marivolute::host;
using namespace marivolute::host::testing;

namespace
{
constexpr double rate = 48000.0;

/** Writes a buffer as a 32-bit float WAV. */
juce::File writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, (unsigned) buffer.getNumChannels(), 32, {}, 0));
    if (writer != nullptr)
    {
        stream.release();
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }
    return file;
}

juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    juce::AudioBuffer<float> b;
    if (reader != nullptr)
    {
        b.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&b, 0, b.getNumSamples(), 0, true, true);
    }
    return b;
}
} // namespace

class TimelineSound : public MarivoluteVst3
{
protected:
    juce::File file (const juce::String& name) const { return folders.root.getChildFile (name); }

    RenderResult renderTo (RenderSettings s, const juce::String& out)
    {
        s.output = file (out);
        const auto r = host->render (s);
        EXPECT_TRUE (r.ok) << r.error;
        return r;
    }

    double distance (const juce::String& a, const juce::String& b, double from = 0.0, double offset = 0.0)
    {
        const auto c = compareFiles (file (a), file (b), from, offset);
        EXPECT_TRUE (c.ok) << c.error;
        return c.firstDifferent < 0 ? -300.0 : c.differenceDb;
    }
};

namespace
{
struct HostBlock
{
    int block;
    bool split, atBlockStart, withOffsets = false;
};
} // namespace

class TimelineSwitches : public TimelineSound
{
protected:
    /** An engine and quality change at 1.024 s, played at block 64 and at
        each of the blocks given, all within -80 dB of one another. */
    void expectAlike (std::initializer_list<HostBlock> blocks, bool playing = true)
    {
        RenderSettings s;
        s.input = writeWav (file ("drums.wav"), musicsignals::drums (rate, (int) (1.8 * rate)), rate);
        s.automation = { { 1.024, "engineColor=Red" }, { 1.024, "hq=1" } };
        // A host that plays and gives its position: a switch starts on the
        // grid. Running free, it starts where it is asked for.
        s.playing = playing;
        // Every render, the reference too, follows one that ended on Red HQ.
        // Running free, the plug-in plays on from where the last render left
        // it unless it is prepared afresh, as it is at each render here.
        renderTo (s, "before.wav");
        ASSERT_TRUE (host->setParameter ("engineColor", "Green").wasOk());
        ASSERT_TRUE (host->setParameter ("hq", "0").wasOk());
        if (! playing)
            host->release();
        renderTo (s, "at64.wav");

        for (const auto& c : blocks)
        {
            ASSERT_TRUE (host->setParameter ("engineColor", "Green").wasOk());
            ASSERT_TRUE (host->setParameter ("hq", "0").wasOk());
            if (! playing)
                host->release();
            auto other = s;
            other.blockSize = c.block;
            other.splitAtEvents = c.split;
            other.eventsAtBlockStart = c.atBlockStart;
            other.eventsWithOffsets = c.withOffsets;
            renderTo (other, "other.wav");
            EXPECT_LT (distance ("at64.wav", "other.wav"), -80.0)
                << "block " << c.block << (c.split ? ", cut at the event" : c.atBlockStart ? ", at the start of its block"
                                           : c.withOffsets ? ", at its offset inside the block" : ", between blocks");
        }
    }
};

// Between blocks at blocks that have a boundary at 1.024 s; in a block cut
// at the event, as a host that splits its blocks does, at others.
TEST_F (TimelineSwitches, EngineAndQualityChangesAtOneSecondSoundAlikeAtEveryHostBlock)
{
    expectAlike ({ { 1, false, false }, { 512, false, false }, { 2048, false, false }, { 8192, false, false },
                   { 37, true, false }, { 4097, true, false } });
}

// A VST3 host passes the change inside the block it falls in, with its
// sample offset: 4085 samples into a block of 4097, 16 into one of 37. The
// plug-in plays it from that sample, not from the block's start (which at
// 4097 is 85 ms early, well before the engine's grid).
TEST_F (TimelineSwitches, AChangePassedWithItsOffsetInsideTheBlockLandsOnItsSample)
{
    expectAlike ({ { 37, false, false, true }, { 4097, false, false, true } });
}

// A host that gives no position: the change lands where the host puts it,
// and the switch's pre-roll and crossfade, counted from there, end on the
// same sample whatever the block (at 512 the pre-roll used to end at the
// next 512-sample boundary, 20 ms on: -39 dB against block 64).
TEST_F (TimelineSwitches, ChangesWithoutAPositionSoundAlikeAtEveryHostBlock)
{
    expectAlike ({ { 1, false, false }, { 512, false, false }, { 8192, false, false },
                   { 37, true, false }, { 4097, true, false } },
                 false);
}

// A change landed at its block's start, 16 samples early at block 37: the
// switch still waits for the engine's grid, at 1.024 s.
TEST_F (TimelineSwitches, AChangeLandedAtItsBlocksStartStillSwitchesOnTheGrid)
{
    expectAlike ({ { 37, false, true } });
}

// The second bounce begins with an engine change from the engine the first
// ended on: the incoming tuning's filters stand at once where playback
// starts, not ramping from the other engine's.
TEST_F (TimelineSound, TwoBouncesWithAPlayHeadAreBitIdenticalWhateverCameBetween)
{
    RenderSettings bounce;
    bounce.input = writeWav (file ("drums.wav"), musicsignals::drums (rate, 3 * 48000), rate);
    bounce.blockSize = 1024;
    bounce.playing = true;
    bounce.automation = { { 0.0, "engineColor=Green" }, { 0.0, "hq=0" }, { 0.0, "rate=1.2" },
                          { 1.024, "engineColor=Red" }, { 1.5, "rate=2.5" }, { 2.048, "hq=1" } };

    // Between the bounces the host stands still and plays other things, then waits in silence.
    RenderSettings between;
    between.blockSize = 1024;
    between.seconds = 1.3;
    between.signal = "noise";
    RenderSettings wait = between;
    wait.seconds = 2.0;
    wait.level = 0.0f;

    renderTo (between, "between.wav");
    renderTo (wait, "wait.wav");
    renderTo (bounce, "first.wav");
    between.seconds = 2.1;
    between.signal = "sine:220";
    renderTo (between, "between.wav");
    renderTo (wait, "wait.wav");
    renderTo (bounce, "second.wav");
    const auto c = compareFiles (file ("first.wav"), file ("second.wav"), 0.0, 0.0);
    ASSERT_TRUE (c.ok);
    EXPECT_LT (c.firstDifferent, 0) << "first difference at sample " << c.firstDifferent << ", " << c.differenceDb << " dB";
}

// Where playback starts the engine lets go of what it heard before, and its
// filters stand at the tuning handed in: after 100 ms the two meet. Red NQ's
// bucket clock ticks where the timeline puts it; loud noise, whose every
// sample a tick that fell elsewhere would move, shows where it does not. The
// same noise shows a ring read a hair off (Blue, and Purple's rings, whose
// read positions round by where the write position stands, most at 192 kHz)
// and Purple's delay glides, which lag their targets by tens of samples;
// played at half that level, where the output stage's level memory (which a
// bounce from bar 3 never heard) stays out of the comparison.
TEST_F (TimelineSound, ABounceFromBarThreeMeetsTheSameSpanOfOneFromBarOne)
{
    // 120 BPM, 4/4: bar 3 begins at 4 s.
    const auto noiseAt = [] (double sampleRate, float peak)
    {
        juce::AudioBuffer<float> noise (2, (int) (8 * sampleRate));
        juce::Random random (87);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < noise.getNumSamples(); ++i)
                noise.setSample (ch, i, peak * (2.0f * random.nextFloat() - 1.0f));
        return noise;
    };
    struct Case
    {
        const char* name;
        const char* engine;
        float hq;
        double sampleRate;
        float peak = 0.45f;
    };
    const Case cases[] { { "drums, the default engine", nullptr, 0.0f, rate }, { "noise, Red NQ", "Red", 0.0f, rate, 0.9f },
                         { "noise, Purple NQ", "Purple", 0.0f, rate },        { "noise, Purple HQ", "Purple", 1.0f, rate },
                         { "noise, Blue NQ", "Blue", 0.0f, rate },            { "noise, Purple NQ", "Purple", 0.0f, 192000.0 },
                         { "noise, Purple HQ", "Purple", 1.0f, 192000.0 },    { "noise, Blue NQ", "Blue", 0.0f, 192000.0 },
                         { "noise, Blue HQ", "Blue", 1.0f, 192000.0 } };
    for (const auto& c : cases)
    {
        const auto input = c.engine != nullptr ? noiseAt (c.sampleRate, c.peak) : musicsignals::drums (c.sampleRate, (int) (8 * c.sampleRate));
        if (c.engine != nullptr)
        {
            ASSERT_TRUE (host->setParameter ("engineColor", c.engine).wasOk());
            ASSERT_TRUE (host->setParameterNormalised ("hq", c.hq).wasOk());
        }
        RenderSettings whole;
        whole.input = writeWav (file ("whole.wav"), input, c.sampleRate);
        whole.playing = true;
        ASSERT_TRUE (host->setParameter ("rate", "1.7").wasOk());
        renderTo (whole, "bar1.wav");

        const int bar3 = (int) (4 * c.sampleRate);
        juce::AudioBuffer<float> tail (2, input.getNumSamples() - bar3);
        for (int ch = 0; ch < 2; ++ch)
            tail.copyFrom (ch, 0, input, ch, bar3, tail.getNumSamples());
        RenderSettings fromBar3 = whole;
        fromBar3.input = writeWav (file ("tail.wav"), tail, c.sampleRate);
        fromBar3.startSeconds = 4.0;
        renderTo (fromBar3, "bar3.wav");
        EXPECT_LT (distance ("bar1.wav", "bar3.wav", 0.1, 4.0), -80.0) << c.name << " at " << c.sampleRate << " Hz";
    }
}

TEST_F (TimelineSound, ARateSyncedToAQuarterStaysOnTheBeatForThreeMinutesAcrossATempoChange)
{
    // A 1 kHz tone through the wet path: its delay follows the LFO. Fitted
    // in 2 s windows against the beats (120 BPM, then 97 from 61.3 s), the
    // sweep's phase holds within a degree; the Rate's own step (1.9984 Hz
    // for a quarter at 120) would drift by about 100 degrees.
    constexpr double tone = 1000.0, seconds = 180.0, change = 61.3;
    const auto beatsAt = [&] (double t) { return t < change ? 2.0 * t : 2.0 * change + (t - change) * 97.0 / 60.0; };
    for (const bool synced : { true, false })
    {
        ASSERT_TRUE (host->setParameter ("engineColor", "Green").wasOk());
        ASSERT_TRUE (host->setParameter ("rate", "2").wasOk());
        ASSERT_TRUE (host->setParameterNormalised ("mix", 1.0f).wasOk());
        ASSERT_TRUE (host->setParameterNormalised ("depth", 0.5f).wasOk());
        pumpMessages (200);
        // The sync as a saved session holds it, or none.
        const auto state = host->getState();
        auto xml = pluginState (state);
        ASSERT_NE (xml, nullptr);
        if (synced)
            xml->setAttribute ("rateSyncBeats", 1.0);
        else
            xml->removeAttribute ("rateSyncBeats");
        ASSERT_TRUE (host->setState (withPluginState (state, *xml)).wasOk());
        pumpMessages (200);
        RenderSettings s;
        s.signal = "sine:1000";
        s.level = 0.3f;
        s.seconds = seconds;
        s.playing = true;
        s.tempoChanges = { { change, 97.0 } };
        renderTo (s, "sync.wav");
        const auto out = readWav (file ("sync.wav"));
        ASSERT_EQ (out.getNumSamples(), (int) (seconds * rate));
        const auto delays = tonedelay::delaysMs (out, 0, rate, tone);

        std::vector<double> phases;
        for (double from = 4.0; from + 2.0 <= seconds; from += 2.0)
        {
            double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0, y1 = 0, s1 = 0, c1 = 0, n = 0;
            for (auto k = (size_t) (from * tone); k < (size_t) ((from + 2.0) * tone); ++k)
            {
                const double t = (double) k / tone, a = juce::MathConstants<double>::twoPi * beatsAt (t);
                const double s0 = std::sin (a), c0 = std::cos (a), y = delays[k];
                ss += s0 * s0; sc += s0 * c0; cc += c0 * c0; ys += y * s0; yc += y * c0; y1 += y; s1 += s0; c1 += c0; n += 1;
            }
            // Least squares of y = m + p sin + q cos (the mean taken out first).
            ss -= s1 * s1 / n; sc -= s1 * c1 / n; cc -= c1 * c1 / n; ys -= y1 * s1 / n; yc -= y1 * c1 / n;
            const double det = ss * cc - sc * sc;
            const double p = (ys * cc - yc * sc) / det, q = (yc * ss - ys * sc) / det;
            phases.push_back (std::atan2 (q, p));
        }
        double worst = 0.0;
        for (double ph : phases)
            worst = std::max (worst, std::abs (std::remainder (ph - phases.front(), juce::MathConstants<double>::twoPi)) * 180.0 / juce::MathConstants<double>::pi);
        if (synced)
            EXPECT_LE (worst, 1.0) << "degrees off the beat over three minutes";
        else
            EXPECT_GT (worst, 45.0) << "the Rate's own step drifts off the beat";
    }
}
