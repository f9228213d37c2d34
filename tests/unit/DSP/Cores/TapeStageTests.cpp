// The stages of the tape core on their own: head, transport, tone, drive,
// oscillators and base delay.

#include "../CoreHarness.h"
#include "DSP/Cores/ChorusCoreTape.h"
#include "DSP/FastMath.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <utility>
#include <vector>

using namespace tapestages;

namespace
{
Settings quietSettings()
{
    Settings s;
    s.fs = 48000.0f;
    s.minDelay = 4.0f;
    s.maxDelay = 4000.0f;
    s.depthTarget = 0.0f;
    s.depthCoeff = 0.5f;
    s.toneLo = s.toneHi = 12000.0f;
    s.toneCoeff = 0.0f;   // the tone corner lands at once
    s.toneCornerMax = 0.49f * s.fs;
    s.ratioMin = 0.5f;
    s.ratioMax = 1.5f;
    s.lfoModCoeff = 1.0f;
    s.ratioCoeff = 1.0f;
    s.lfoRatioScale = 1.0f;
    return s;
}

bool sameBits (const float* a, const float* b, int n)
{
    return std::memcmp (a, b, sizeof (float) * (size_t) n) == 0;
}
} // namespace

TEST (TapeStages, HeadReadsWhatWasWrittenTheDelayAgo)
{
    std::vector<float> ring (64, 0.0f);
    Head head { ring.data(), 63, 60 };   // the chunk wraps round the ring's end
    float ramp[8], delays[8], out[8];
    for (int j = 0; j < 8; ++j)
        ramp[j] = 100.0f + (float) j;
    const int first = head.write (ramp, 8);
    EXPECT_EQ (first, 60);
    EXPECT_EQ (head.writePosition, 4);

    // Whole delays read the sample exactly; halfway delays on a straight
    // line read its midpoint at the Catmull-Rom tension.
    for (int j = 0; j < 8; ++j)
        delays[j] = j < 4 ? 2.0f : 2.5f;
    head.read (first, delays, 0.5f, 8, out);
    EXPECT_FLOAT_EQ (out[3], 101.0f);
    EXPECT_FLOAT_EQ (out[2], 100.0f);
    EXPECT_FLOAT_EQ (out[6], 103.5f);
    EXPECT_FLOAT_EQ (out[7], 104.5f);
}

TEST (TapeStages, HeadReadsTheSameBitsWhereverTheRingStands)
{
    // A ring the size a long tape gets: near its top a float has only a few
    // bits below the point, which must not reach the read's fraction.
    constexpr int ringSize = 1 << 17, history = 400, len = 300;
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> noise (-0.9f, 0.9f);
    std::vector<float> input (history + len), delays (len);
    for (float& v : input)
        v = noise (rng);
    for (int j = 0; j < len; ++j)   // fine fractions, whole samples, none at all
        delays[(size_t) j] = j % 5 == 0 ? (float) (j % 40) : 2.0f + 387.0f * noise (rng) * noise (rng) + 0.0001f * (float) j;
    for (float& d : delays)
        d = std::abs (d);

    const auto readAt = [&] (int chunkStart, VectorPath path)
    {
        std::vector<float> ring ((size_t) ringSize, 0.0f), out ((size_t) len);
        Head head { ring.data(), ringSize - 1, (chunkStart - history) & (ringSize - 1) };
        head.write (input.data(), history);
        const int first = head.write (input.data() + history, len);
        head.read (first, delays.data(), 0.5f, len, out.data(), path);
        return out;
    };
    // Reads reaching back over the ring's start; a chunk near the top, and
    // one wrapping round the end.
    for (VectorPath path : { VectorPath::portable, VectorPath::vector, VectorPath::wide })
    {
        const auto low = readAt (150, path);
        for (int top : { ringSize - 1000, ringSize - 120 })
        {
            const auto high = readAt (top, path);
            EXPECT_TRUE (sameBits (low.data(), high.data(), len)) << (int) path << " " << top;
        }
    }
}

TEST (TapeStages, TransportIntegratesTheSpeedRatioIntoTheOffset)
{
    struct Row { float lfo; float damping; float expectedOffsetAfter4; };
    // A ratio of 1.01 takes 0.01 samples of delay off per sample; damping 0
    // leaves only the base delay.
    for (const Row& row : { Row { 0.0f, 1.0f, 0.0f }, Row { 0.01f, 1.0f, -0.04f }, Row { -0.01f, 1.0f, 0.04f }, Row { 0.01f, 0.0f, 0.0f } })
    {
        auto settings = quietSettings();
        settings.damping = row.damping;
        SharedGlides shared;
        Transport transport;
        const float colour[4] {}, wow[4] {}, flutter[4] {}, base[4] { 100.0f, 100.0f, 100.0f, 100.0f };
        const float lfo[4] { row.lfo, row.lfo, row.lfo, row.lfo };
        float delays[4], corners[4];
        transport.run (shared, settings, colour, wow, flutter, lfo, base, 4, delays, corners);
        EXPECT_NEAR (transport.offset, row.expectedOffsetAfter4, 1.0e-5f) << row.lfo << " " << row.damping;
        EXPECT_NEAR (delays[3], 100.0f + row.expectedOffsetAfter4, 1.0e-4f);
        EXPECT_FLOAT_EQ (corners[3], 12000.0f);
    }

    // The delay never leaves the range, and the offset follows it there.
    auto settings = quietSettings();
    settings.damping = 1.0f;
    SharedGlides shared;
    Transport transport;
    const float colour[2] {}, wow[2] {}, flutter[2] {}, lfo[2] { -0.5f, -0.5f }, base[2] { 3999.5f, 3999.5f };
    float delays[2], corners[2];
    transport.run (shared, settings, colour, wow, flutter, lfo, base, 2, delays, corners);
    EXPECT_FLOAT_EQ (delays[1], 4000.0f);
    EXPECT_FLOAT_EQ (transport.offset, 0.5f);
}

TEST (TapeStages, APairOfTransportsStepsAsEachAlone)
{
    // Two channels run together give each channel's delays, state and the
    // shared glides to the bit as a channel run alone, on and off the
    // timeline, where the delay meets the range's ends, and where an input
    // is not finite; chunk after chunk, so a pair that met a check and went
    // back to the plain steps after it is checked too. Steady glides (depth
    // and tone corner standing, colour held) take the pair's shortest form,
    // which must fall back alike where a delay passes twice its base delay
    // (an offset of +20 on a base of 6 leaves a delay whose offset is no
    // longer exact).
    struct Row { const char* what; bool timeline; float baseDelay; float lfoScale; float badLfo; bool steady = false; };
    const float inf = std::numeric_limits<float>::infinity();
    for (const Row& row : { Row { "free", false, 600.0f, 1.0f, 0.0f }, Row { "timeline", true, 600.0f, 1.0f, 0.0f },
                            Row { "meets the ends", false, 40.0f, 40.0f, 0.0f }, Row { "meets the ends, timeline", true, 40.0f, 40.0f, 0.0f },
                            Row { "infinite lfo", false, 600.0f, 1.0f, inf }, Row { "nan lfo", true, 600.0f, 1.0f, std::nanf ("") },
                            Row { "steady", false, 600.0f, 1.0f, 0.0f, true }, Row { "steady, meets the ends", false, 40.0f, 40.0f, 0.0f, true },
                            Row { "steady, past twice its base", false, 6.0f, -2.0f, 0.0f, true },
                            Row { "steady, infinite lfo", false, 600.0f, 1.0f, inf, true } })
    {
        auto settings = quietSettings();
        settings.damping = 0.99995f;
        settings.depthTarget = 0.7f;
        settings.depthCoeff = 0.9f;
        settings.toneLo = 2000.0f;
        settings.toneCoeff = 0.99f;
        settings.lfoModCoeff = 0.01f;
        settings.ratioCoeff = 0.02f;
        settings.ratioMin = 0.9f;
        settings.ratioMax = 1.1f;
        settings.lfoRatioScale = 0.05f * row.lfoScale;

        Transport pair[2], alone[2];
        for (int c = 0; c < 2; ++c)
        {
            pair[c].offset = alone[c].offset = 0.25f * (float) c;
            pair[c].onTimeline = alone[c].onTimeline = row.timeline;
            pair[c].exact.offset = alone[c].exact.offset = -0.125 * c;
            pair[c].drift = alone[c].drift = 1.0e-4 * (c + 1);
        }
        SharedGlides shared;
        if (row.steady)
        {
            // Glides that stand at their targets from the start.
            settings.depthTarget = shared.depth = 0.5f;
            settings.depthCoeff = 0.5f;
            shared.toneCorner = settings.toneLo + 0.5f * (settings.toneHi - settings.toneLo);
        }
        bool metEnd = false;
        constexpr int len = 100;
        std::mt19937 gen (11);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        for (int chunk = 0; chunk < 60; ++chunk)
        {
            float colour[len], base[len], wow[2][len], flutter[2][len], lfo[2][len];
            for (int j = 0; j < len; ++j)
            {
                const float t = (float) (chunk * len + j);
                colour[j] = row.steady ? 0.5f : 0.5f + 0.5f * std::sin (t * 0.001f);
                base[j] = row.baseDelay + 5.0f * std::sin (t * 0.0007f);
                for (int c = 0; c < 2; ++c)
                {
                    wow[c][j] = 0.002f * noise (gen);
                    flutter[c][j] = 0.001f * noise (gen);
                    lfo[c][j] = std::sin (t * 0.0004f + (float) c);
                }
            }
            if (chunk == 20 && row.badLfo != 0.0f)
                lfo[1][37] = row.badLfo;

            float delaysPair[2][len], delaysAlone[2][len], cornersPair[len], cornersAlone[len];
            SharedGlides stepped = shared;
            Transport::runTwo (pair[0], pair[1], stepped, settings, colour, wow[0], flutter[0], lfo[0], wow[1], flutter[1], lfo[1],
                               base, len, delaysPair[0], delaysPair[1], cornersPair);
            for (int c = 0; c < 2; ++c)
            {
                SharedGlides own = shared;
                alone[c].run (own, settings, colour, wow[c], flutter[c], lfo[c], base, len, delaysAlone[c], cornersAlone);
                EXPECT_TRUE (sameBits (delaysPair[c], delaysAlone[c], len)) << row.what << " chunk " << chunk << " channel " << c;
                EXPECT_TRUE (sameBits (&pair[c].offset, &alone[c].offset, 1) && sameBits (&pair[c].ratio, &alone[c].ratio, 1)
                             && sameBits (&pair[c].lfoMod, &alone[c].lfoMod, 1)) << row.what << " chunk " << chunk;
                EXPECT_EQ (pair[c].exact.offset, alone[c].exact.offset) << row.what << " chunk " << chunk;
                EXPECT_TRUE (sameBits (&stepped.toneCorner, &own.toneCorner, 1) && sameBits (&stepped.depth, &own.depth, 1));
            }
            EXPECT_TRUE (sameBits (cornersPair, cornersAlone, len)) << row.what;
            shared = stepped;
            for (int j = 0; j < len; ++j)
                metEnd = metEnd || delaysPair[0][j] == settings.minDelay || delaysPair[0][j] == settings.maxDelay;
        }
        EXPECT_EQ (metEnd, row.lfoScale > 1.0f) << row.what;
    }
}

TEST (TapeStages, PairedTonesAndOscillatorsGiveEachChannelsOwnBits)
{
    constexpr int len = 96;
    float corners[len], colour[len], y[2][len];
    for (int j = 0; j < len; ++j)
    {
        corners[j] = 3000.0f + 40.0f * (float) j; // remade every few samples
        colour[j] = (float) j / len;
        y[0][j] = std::sin (0.3f * (float) j);
        y[1][j] = std::cos (0.17f * (float) j);
    }
    // Tones that have seen the same corners, and two that have not (one
    // fresh, one made for another corner).
    for (float secondCorner : { 3000.0f, -1.0f, 9000.0f })
    {
        Tone pair[2], alone[2];
        for (Tone* t : { &pair[0], &alone[0] })
            *t = Tone { 0.1f, -0.2f, std::exp (-juce::MathConstants<float>::twoPi * 3000.0f / 48000.0f), 3000.0f };
        for (Tone* t : { &pair[1], &alone[1] })
            *t = Tone { 0.3f, 0.05f, std::exp (-juce::MathConstants<float>::twoPi * secondCorner / 48000.0f), secondCorner };
        float outPair[2][len], outAlone[2][len];
        Tone::runTwo (pair[0], pair[1], corners, y[0], y[1], colour, 48000.0f, len, outPair[0], outPair[1]);
        for (int c = 0; c < 2; ++c)
        {
            alone[c].run (corners, y[c], colour, 48000.0f, len, outAlone[c]);
            EXPECT_TRUE (sameBits (outPair[c], outAlone[c], len)) << secondCorner << " " << c;
            EXPECT_TRUE (sameBits (&pair[c].stage2, &alone[c].stage2, 1) && sameBits (&pair[c].coeff, &alone[c].coeff, 1));
        }
    }

    // Oscillators whose phases wrap simply, and one that starts past a turn.
    for (float secondPhase : { 0.7f, 3.25f })
    {
        Oscillators pair[2], alone[2];
        for (int c = 0; c < 2; ++c)
        {
            pair[c] = alone[c] = Oscillators { 0.9f, c == 0 ? 0.2f : secondPhase, 0.33f + 0.03f * c, 5.8f + 900.0f * c,
                                               0.0022f, 0.0011f };
        }
        float wow[2][len], flutter[2][len], wowAlone[len], flutterAlone[len];
        Oscillators::runTwo (pair[0], pair[1], len, 48000.0f, wow[0], flutter[0], wow[1], flutter[1]);
        for (int c = 0; c < 2; ++c)
        {
            alone[c].run (len, 48000.0f, wowAlone, flutterAlone);
            EXPECT_TRUE (sameBits (wow[c], wowAlone, len) && sameBits (flutter[c], flutterAlone, len)) << secondPhase << " " << c;
            EXPECT_TRUE (sameBits (&pair[c].flutterPhase, &alone[c].flutterPhase, 1));
        }
    }
}

TEST (TapeStages, DriveAndToneStayOutOfTheWayAtColourZero)
{
    const float x[4] { 0.9f, -0.5f, 0.25f, 0.0f };
    const float none[4] {}, full[4] { 1.0f, 1.0f, 1.0f, 1.0f };
    float written[4];
    drive (x, none, 1.0f, 4, written);
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ (written[j], x[j]);
    drive (x, full, 1.0f, 4, written);
    for (int j = 0; j < 4; ++j)
        EXPECT_NEAR (written[j], std::tanh (2.0f * x[j]) / 2.0f, 1.0e-6f);

    Tone tone;
    const float corners[4] { 1000.0f, 1004.0f, 1005.0f, 1005.0f };
    float out[4];
    tone.run (corners, x, none, 48000.0f, 4, out);
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ (out[j], x[j]);
    // The coefficient is remade only for a move of more than 5 Hz.
    EXPECT_FLOAT_EQ (tone.corner, 1000.0f);
    const float later[1] { 1005.5f };
    tone.run (later, x, none, 48000.0f, 1, out);
    EXPECT_FLOAT_EQ (tone.corner, 1005.5f);
    EXPECT_FLOAT_EQ (tone.coeff, std::exp (-juce::MathConstants<float>::twoPi * 1005.5f / 48000.0f));
}

TEST (TapeStages, OscillatorsSpreadByChannelAndWrapEachTurn)
{
    auto settings = quietSettings();
    settings.wowFreqBase = 0.5f;
    settings.wowFreqSpread = 0.25f;
    settings.flutterFreqBase = 6000.0f;
    settings.flutterFreqSpread = 0.0f;
    settings.wowDepthBase = 1.0f;
    settings.flutterDepthBase = 2.0f;
    Oscillators osc;
    osc.tune (2, settings);
    EXPECT_FLOAT_EQ (osc.wowRate, 1.0f);

    float wow[16], flutter[16];
    osc.run (16, 48000.0f, wow, flutter);
    // Flutter at an eighth of the sample rate: a quarter turn every two samples.
    EXPECT_NEAR (flutter[1], 2.0f, 1.0e-5f);
    EXPECT_NEAR (flutter[3], 0.0f, 1.0e-5f);
    EXPECT_NEAR (flutter[7], 0.0f, 1.0e-5f);
    EXPECT_GE (osc.flutterPhase, 0.0f);
    EXPECT_LT (osc.flutterPhase, 1.0f);
    EXPECT_NEAR (wow[15], std::sin (juce::MathConstants<float>::twoPi * 16.0f / 48000.0f), 1.0e-6f);

    // A phase left outside a turn comes back inside.
    osc.wowPhase = 3.25f;
    osc.run (1, 48000.0f, wow, flutter);
    EXPECT_GE (osc.wowPhase, 0.0f);
    EXPECT_LT (osc.wowPhase, 1.0f);
}

TEST (TapeStages, OscillatorPhasesAreTheSerialSumsToTheBit)
{
    // The phases are taken in runs of one float increment; every sample must
    // still be the serial sum, across powers of two, the turn's end and a
    // run cut by the chunk. Rates from a crawl to near the Nyquist frequency.
    struct Row { float rate, startPhase; };
    for (const Row& row : { Row { 0.0048f, 0.0f }, Row { 0.33f, 0.9999f }, Row { 5.8f, 0.2499999f }, Row { 6.0f, 1.0e-30f },
                            Row { 1234.5f, 0.5f }, Row { 23999.0f, 0.1f } })
        for (int chunk : { 128, 37, 3 })
        {
            Oscillators osc;
            osc.wowRate = row.rate;
            osc.flutterRate = row.rate * 1.37f;
            osc.wowDepth = osc.flutterDepth = 1.0f;
            osc.wowPhase = row.startPhase;
            osc.flutterPhase = 0.75f;
            float serialWow = osc.wowPhase, serialFlutter = osc.flutterPhase;
            const float wowStep = osc.wowRate / 48000.0f, flutterStep = osc.flutterRate / 48000.0f;
            bool same = true;
            for (int start = 0; start < 20000 && same; start += chunk)
            {
                float wow[128], flutter[128], wowPhases[128], flutterPhases[128], expected[128];
                osc.run (chunk, 48000.0f, wow, flutter);
                for (int j = 0; j < chunk; ++j)
                {
                    serialWow += wowStep;
                    serialWow = serialWow >= 1.0f ? serialWow - 1.0f : serialWow;
                    serialFlutter += flutterStep;
                    serialFlutter = serialFlutter >= 1.0f ? serialFlutter - 1.0f : serialFlutter;
                    wowPhases[j] = serialWow;
                    flutterPhases[j] = serialFlutter;
                }
                sines (wowPhases, 1.0f, chunk, expected, VectorPath::portable);
                same = sameBits (wow, expected, chunk);
                sines (flutterPhases, 1.0f, chunk, expected, VectorPath::portable);
                same = same && sameBits (flutter, expected, chunk) && osc.wowPhase == serialWow && osc.flutterPhase == serialFlutter;
            }
            EXPECT_TRUE (same) << row.rate << " Hz from " << row.startPhase << ", chunks of " << chunk;
        }
}

TEST (TapeStages, AHeldCentreGivesTheGlidesStepsToTheBit)
{
    // A centre that holds still lets the glide stop stepping once it stands;
    // every sample must still be what the step gives, from a start far off
    // and from the first sample after a reset.
    coreharness::CoreHarness harness (48000.0, 2, 512);
    auto settings = quietSettings();
    const float a = std::exp (-1.0f / (harness.context.tuning (EngineInternals::tapeDelaySmoothingMs) * 0.001f * 48000.0f));
    const float scale = harness.context.tuning (EngineInternals::tapeCentreScale);
    const float baseMs = harness.context.tuning (EngineInternals::tapeCentreBaseMs);
    std::vector<float> held (512, 9.0f);
    for (float start : { -1.0f, 3000.0f, 700.0f })
    {
        BaseDelay base;
        base.smoothed = start;
        const float target = ((9.0f - 8.0f) * scale + baseMs) * 48000.0f / 1000.0f;
        float s = start;
        std::vector<float> expected, out (512);
        for (int block = 0; block < 200; ++block)
        {
            base.process (harness.context, block % 2 == 0 ? held.data() : nullptr, 9.0f, settings, 512, out.data());
            for (int j = 0; j < 512; ++j)
            {
                s = s < 0.0f ? target : s * a + (1.0f - a) * target;
                expected.push_back (s);
            }
            ASSERT_TRUE (sameBits (out.data(), expected.data() + block * 512, 512)) << start << " block " << block;
        }
        EXPECT_EQ (base.smoothed, s);
    }
}

TEST (TapeStages, KeptCoefficientsFollowTheTuningAndTheRate)
{
    // One core keeps its exp and pow coefficients from call to call: a
    // moved smoothing time, damping or rate must remake the one it feeds,
    // and going back must give the first value again, never a stale one.
    using F = EngineInternals;
    coreharness::CoreHarness harness (48000.0, 2, 64);
    SettingsCoefficients kept;
    BaseDelay keptBase;
    struct Step { int field; float value; float fs; };
    const float toneMs = harness.context.tuning (F::tapeToneSmoothingCoeff);
    const Step steps[] {
        { F::tapeToneSmoothingCoeff, toneMs, 48000.0f },
        { F::tapeToneSmoothingCoeff, 3.0f * toneMs + 1.0f, 48000.0f },
        { F::tapePhaseDampingPerSec, 0.25f, 48000.0f },
        { F::tapeLfoModSmoothingCoeff, 0.002f, 48000.0f },
        { F::tapeRatioSmoothingCoeff, 0.004f, 48000.0f },
        { F::tapeDelaySmoothingMs, 40.0f, 48000.0f },
        { F::tapeDelaySmoothingMs, 40.0f, 96000.0f },   // the rate alone moves
        { F::tapeToneSmoothingCoeff, toneMs, 96000.0f },
        { F::tapeToneSmoothingCoeff, toneMs, 48000.0f },
    };
    for (const auto& step : steps)
    {
        harness.setDerived (step.field, step.value);
        const auto fresh = Settings::fromTuning (harness.context, step.fs, 4.0f, 4000.0f);
        const auto reused = Settings::fromTuning (harness.context, step.fs, 4.0f, 4000.0f, kept);
        for (const auto [a, b] : { std::pair { fresh.depthCoeff, reused.depthCoeff }, std::pair { fresh.toneCoeff, reused.toneCoeff },
                                   std::pair { fresh.damping, reused.damping }, std::pair { fresh.lfoModCoeff, reused.lfoModCoeff },
                                   std::pair { fresh.ratioCoeff, reused.ratioCoeff } })
            EXPECT_TRUE (sameBits (&a, &b, 1)) << "field " << step.field << " at " << step.fs;

        // The base delay's glide from the same point, once with its kept
        // coefficient and once made afresh.
        BaseDelay freshBase;
        freshBase.smoothed = keptBase.smoothed = 500.0f;
        float got[64], want[64];
        keptBase.process (harness.context, nullptr, 9.0f, fresh, 64, got);
        freshBase.process (harness.context, nullptr, 9.0f, fresh, 64, want);
        EXPECT_TRUE (sameBits (got, want, 64)) << "field " << step.field << " at " << step.fs;
    }
}

TEST (TapeStages, BaseDelayStartsAtItsTargetThenGlides)
{
    coreharness::CoreHarness harness (48000.0, 2, 64);
    harness.setDerived (EngineInternals::tapeCentreScale, 1.0f);
    harness.setDerived (EngineInternals::tapeCentreBaseMs, 10.0f);
    harness.setDerived (EngineInternals::tapeDelaySmoothingMs, 10.0f);
    auto settings = quietSettings();
    BaseDelay base;
    float out[64];
    base.process (harness.context, nullptr, 8.0f, settings, 64, out);
    EXPECT_FLOAT_EQ (out[0], 480.0f);   // 10 ms at 48 kHz
    EXPECT_FLOAT_EQ (out[63], 480.0f);

    base.process (harness.context, nullptr, 9.0f, settings, 64, out);   // 11 ms: 528 samples
    EXPECT_GT (out[0], 480.0f);
    EXPECT_LT (out[63], 528.0f);
    EXPECT_GT (out[63], out[0]);
}

//==============================================================================
namespace
{

/** A stereo render through the core with moving LFOs and colour, in blocks
    of 100 samples (so the four-sample groups straddle the chunk ends). */
juce::AudioBuffer<float> renderTape (VectorPath path)
{
    // The paths that give the same bits are the exact forms'.
    const fastmath::ScopedExactForms exactForms;
    coreharness::CoreHarness harness (48000.0, 2, 100);
    harness.setControls (0.5f, 0.8f, 0.7f);
    ChorusCoreTape core;
    core.setVectorPath (path);
    harness.prepare (core);

    constexpr int length = 6000;
    juce::AudioBuffer<float> buffer (2, length);
    std::mt19937 gen (5);
    std::uniform_real_distribution<float> dist (-1.5f, 1.5f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            buffer.setSample (ch, i, dist (gen));

    std::vector<float> colour (100);
    harness.context.colour = colour.data();
    harness.context.bufferLength = 100;
    for (int start = 0; start < length; start += 100)
    {
        for (int i = 0; i < 100; ++i)
        {
            const double t = (double) (start + i) / 48000.0;
            harness.leftLfo[(size_t) i] = (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 2.0 * t));
            harness.rightLfo[(size_t) i] = (float) (0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * 2.0 * t));
            colour[(size_t) i] = (float) (0.5 + 0.5 * std::sin (t * 7.0));
        }
        juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), 2, (size_t) start, 100);
        harness.process (core, block, 6.0f + 4.0f * (float) start / (float) length);
    }
    return buffer;
}
} // namespace

TEST (TapeStages, FusedDriveStaysWithinAFewFloatStepsOfTheExactOne)
{
    // The fast form's drive has its own tanh: over a wide sweep (past the
    // range its fit holds the input to), the specials, every colour and a
    // ragged tail it must stay within a few float steps of the exact drive,
    // and a sample that is not a number must stay one.
    if (fastPathFor (VectorPath::wide) != VectorPath::fused)
        GTEST_SKIP() << "no fused multiply-add here";
    std::vector<float> x, colour;
    for (float v = -30.0f; v <= 30.0f; v += 0.00731f)
        x.push_back (v);
    for (float v = -0.3f; v <= 0.3f; v += 0.0000937f)   // the small signals, densely
        x.push_back (v);
    for (float v : { 0.0f, -0.0f, 1.0e-40f, -1.0e-40f, 7.9053f, -7.9054f, 1.0e30f, -1.0e30f,
                     std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() })
        x.push_back (v);
    for (size_t i = 0; i < x.size(); ++i)
        colour.push_back ((float) (i % 7) / 6.0f);
    x.push_back (std::numeric_limits<float>::quiet_NaN());
    colour.push_back (1.0f);
    const int n = (int) x.size();   // not a whole number of runs of eight
    ASSERT_NE (n % 8, 0);
    std::vector<float> fusedOut ((size_t) n), exactOut ((size_t) n);
    drive (x.data(), colour.data(), 0.9f, n, fusedOut.data(), VectorPath::fused);
    drive (x.data(), colour.data(), 0.9f, n, exactOut.data(), VectorPath::portable);
    double worst = 0.0;
    for (int i = 0; i < n - 1; ++i)
    {
        const double error = std::abs ((double) fusedOut[(size_t) i] - (double) exactOut[(size_t) i]);
        worst = std::max (worst, error);
        // Relative (about -120 dB), also near nought, where the drive is nearly x.
        EXPECT_LE (error, 1.0e-6 * std::max (1.0e-3, (double) std::abs (exactOut[(size_t) i]))) << "x " << x[(size_t) i];
    }
    EXPECT_TRUE (std::isnan (fusedOut.back()));
    std::printf ("worst difference from the exact drive: %.3g\n", worst);
}

TEST (TapeStages, VectorAndPortablePathsGiveTheSameBits)
{
    // The drive's tanh over a wide sweep, the specials and a ragged tail.
    std::vector<float> x, colour;
    for (float v = -30.0f; v <= 30.0f; v += 0.00731f)
        x.push_back (v);
    for (float v : { 0.0f, -0.0f, 1.0e-40f, -1.0e-40f, 0.2499999f, 0.25f, 9.99f, 10.0f, 1.0e30f, -1.0e30f,
                     std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                     std::numeric_limits<float>::quiet_NaN() })
        x.push_back (v);
    for (size_t i = 0; i < x.size(); ++i)
        colour.push_back ((float) (i % 7) / 6.0f);
    const int n = (int) x.size();
    std::vector<float> vectorOut ((size_t) n), portableOut ((size_t) n);
    drive (x.data(), colour.data(), 0.9f, n, vectorOut.data(), VectorPath::vector);
    drive (x.data(), colour.data(), 0.9f, n, portableOut.data(), VectorPath::portable);
    EXPECT_TRUE (sameBits (vectorOut.data(), portableOut.data(), n));

    // The sines over phases of a turn, and past it.
    std::vector<float> phases;
    for (float p = -1.5f; p < 2.5f; p += 0.000173f)
        phases.push_back (p);
    const int m = (int) phases.size();
    vectorOut.resize ((size_t) m);
    portableOut.resize ((size_t) m);
    sines (phases.data(), 0.0021f, m, portableOut.data(), VectorPath::portable);
    for (VectorPath path : { VectorPath::wide, VectorPath::vector })
    {
        // Lengths that leave tails of every size after the groups of eight and four.
        for (int len : { m, m - 1, m - 3, m - 5, m - 7, 7, 3 })
        {
            std::vector<float> out ((size_t) len);
            sines (phases.data(), 0.0021f, len, out.data(), path);
            EXPECT_TRUE (sameBits (out.data(), portableOut.data(), len)) << (int) path << " " << len;
        }
        // In place, as the oscillators call it.
        std::vector<float> inPlace (phases);
        sines (inPlace.data(), 0.0021f, m, inPlace.data(), path);
        EXPECT_TRUE (sameBits (inPlace.data(), portableOut.data(), m)) << (int) path;
    }

    // The whole core, head reads round the ring's end included.
    const auto b = renderTape (VectorPath::portable);
    for (VectorPath path : { VectorPath::wide, VectorPath::vector })
    {
        const auto a = renderTape (path);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_TRUE (sameBits (a.getReadPointer (ch), b.getReadPointer (ch), a.getNumSamples())) << (int) path << " " << ch;
    }
}
