// The stages of the bucket-brigade core on their own: the delay glide, the
// corner tracker, the clock law, the bucket ring, the two forms of the
// four-lane filter bank against each other, and the chunked form stereo
// blocks run in against the exact one.

#include "../CoreHarness.h"
#include "DSP/Cores/ChorusCoreBBD.h"
#include "DSP/Cores/CoreSupport.h"
#include "DSP/FastMath.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace bbdstages;
using F = EngineInternals;

namespace
{
/** Bits of a render, so equal means identical to the last bit. */
bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

/** A stereo (or mono) render through the core with a moving LFO, so the
    corner is redesigned along the way, in blocks of 96 samples. */
juce::AudioBuffer<float> render (LanePath path, int numChannels, int poisonAt = -1, bool exactForms = true)
{
    const fastmath::ScopedExactForms forms (exactForms);
    coreharness::CoreHarness harness (48000.0, numChannels, 96);
    ChorusCoreBBD core;
    core.setLanePath (path);
    harness.prepare (core);

    constexpr int length = 4800;
    juce::AudioBuffer<float> buffer (numChannels, length);
    std::mt19937 gen (11);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < length; ++i)
            buffer.setSample (ch, i, dist (gen));
    if (poisonAt >= 0)
        buffer.setSample (1, poisonAt, std::numeric_limits<float>::quiet_NaN());

    for (int start = 0; start < length; start += 96)
    {
        for (int i = 0; i < 96; ++i)
        {
            const double t = (double) (start + i) / 48000.0;
            harness.leftLfo[(size_t) i] = (float) (0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * 3.0 * t));
            harness.rightLfo[(size_t) i] = (float) (0.4 * std::cos (2.0 * juce::MathConstants<double>::pi * 3.0 * t));
        }
        juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), (size_t) numChannels, (size_t) start, 96);
        harness.process (core, block, 8.0f + (float) start / (float) length);
    }
    return buffer;
}

/** Largest |a - b| against the largest |b|, in dB. */
double peakDifferenceDb (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    double peak = 0.0, worst = 0.0;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            peak = std::max (peak, (double) std::abs (b.getSample (ch, i)));
            worst = std::max (worst, std::abs ((double) a.getSample (ch, i) - (double) b.getSample (ch, i)));
        }
    return 20.0 * std::log10 (worst / peak + 1.0e-40);
}

/** What a stereo render leaves in the core's clock after every block: the
    ticks' phase, the glide and the smoothed clock of both channels. */
struct ClockTrace
{
    std::vector<double> phases;
    std::vector<float> glides, clocks;
    bool operator== (const ClockTrace& o) const
    {
        return phases.size() == o.phases.size() && std::memcmp (phases.data(), o.phases.data(), sizeof (double) * phases.size()) == 0
            && std::memcmp (glides.data(), o.glides.data(), sizeof (float) * glides.size()) == 0
            && std::memcmp (clocks.data(), o.clocks.data(), sizeof (float) * clocks.size()) == 0;
    }
};

/** A stereo render of tones and noise with the LFO sweeping at 0.8 Hz, its
    depth and the centre delay moving along every sample (so the corner is
    redesigned and the glide restarts as in play), cut into host blocks that
    cycle through `blocks`. */
juce::AudioBuffer<float> renderSweep (double fs, double seconds, const std::vector<int>& blocks, bool exactForms, ClockTrace* trace = nullptr,
                                      LanePath path = defaultLanePath())
{
    const fastmath::ScopedExactForms forms (exactForms);
    const int largest = *std::max_element (blocks.begin(), blocks.end());
    coreharness::CoreHarness harness (fs, 2, largest);
    ChorusCoreBBD core;
    core.setLanePath (path);
    harness.prepare (core);
    harness.setControls (0.8f, 0.7f, 0.5f);

    const int length = (int) (seconds * fs);
    juce::AudioBuffer<float> buffer (2, length);
    uint32_t state = 0x2545F491u;
    for (int i = 0; i < length; ++i)
        for (int ch = 0; ch < 2; ++ch)
        {
            state = state * 1664525u + 1013904223u;
            const double t = (double) i / fs, noise = (double) (state >> 8) / 8388608.0 - 1.0;
            buffer.setSample (ch, i, (float) (0.3 * std::sin (2.0 * M_PI * (ch == 0 ? 220.0 : 330.0) * t)
                                              + 0.15 * std::sin (2.0 * M_PI * 2750.25 * t) + 0.1 * noise));
        }

    std::vector<float> centre ((size_t) largest);
    harness.context.centreDelayMs = centre.data();
    size_t next = 0;
    for (int start = 0; start < length;)
    {
        const int len = std::min (blocks[next++ % blocks.size()], length - start);
        for (int i = 0; i < len; ++i)
        {
            const double t = (double) (start + i) / fs, lfo = 2.0 * M_PI * 0.8 * t;
            const float depth = (float) (0.3 + 0.25 * std::sin (2.0 * M_PI * 0.07 * t));
            harness.leftLfo[(size_t) i] = depth * (float) std::sin (lfo);
            harness.rightLfo[(size_t) i] = depth * (float) std::cos (lfo);
            centre[(size_t) i] = (float) (8.0 + 3.0 * std::sin (2.0 * M_PI * 0.05 * t));
        }
        harness.context.bufferLength = len;
        juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), 2, (size_t) start, (size_t) len);
        harness.process (core, block, centre[0]);
        start += len;
        if (trace != nullptr)
            for (int ch = 0; ch < 2; ++ch)
            {
                trace->phases.push_back (core.getChannel (ch).buckets.state.phase);
                trace->glides.push_back (core.getChannel (ch).delayMs.current);
                trace->clocks.push_back (core.getChannel (ch).smoothedClock);
            }
    }
    return buffer;
}

/** The lane paths stereo blocks run in chunks on in this build, with their
    names. The fused path runs the loop's AVX-512 build where the processor
    has it, the vector path the build every processor runs, so both builds
    are held to the exact form's clock here. */
std::vector<std::pair<LanePath, const char*>> chunkedPaths()
{
    std::vector<std::pair<LanePath, const char*>> paths;
   #if MARIVOLUTE_BBD_VECTOR_LANES
    paths.push_back ({ LanePath::vector, "vector" });
    if (hasFusedLanes())
        paths.push_back ({ LanePath::fused, "fused" });
   #endif
    return paths;
}
} // namespace

TEST (BbdStages, BothFilterLanePathsRenderTheSameBits)
{
    // The second case feeds one channel a NaN: its lanes start again from
    // silence exactly as a lone filter does, the other channel carries on.
    for (int poisonAt : { -1, 1000 })
    {
        const auto vector = render (defaultLanePath(), 2, poisonAt);
        const auto portable = render (LanePath::portable, 2, poisonAt);
        EXPECT_TRUE (sameBits (vector, portable)) << "NaN at " << poisonAt;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < vector.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (vector.getSample (ch, i))) << ch << " " << i;

        // The chunked form resets a poisoned filter as the exact form does.
        const auto chunked = render (defaultLanePath(), 2, poisonAt, false);
        EXPECT_LT (peakDifferenceDb (chunked, vector), -120.0) << "NaN at " << poisonAt;
    }
}

TEST (BbdStages, TheChunkedFormTicksAsTheExactFormAndStaysFarBelowItAtEveryRateAndBlock)
{
    // Stereo blocks run in control chunks: the clock (glide, smoothing,
    // ticks) must be the exact form's to the bit after every block, or its
    // float sums would walk off; only the weights a tick writes with may
    // differ, far below hearing, and that difference must not grow.
    struct Row { double fs; std::vector<int> blocks; };
    const std::vector<Row> rows { { 44100.0, { 1 } }, { 48000.0, { 37 } }, { 96000.0, { 64 } }, { 192000.0, { 512 } },
                                  { 48000.0, { 5, 300, 64, 1000, 1, 13, 127, 256 } } };
    for (const auto& row : rows)
    {
        const double seconds = row.blocks.front() == 1 ? 4.0 : 12.0;
        ClockTrace exactClock;
        const auto exact = renderSweep (row.fs, seconds, row.blocks, true, &exactClock);
        for (const auto& [path, name] : chunkedPaths())
        {
            ClockTrace chunkedClock;
            const auto chunked = renderSweep (row.fs, seconds, row.blocks, false, &chunkedClock, path);
            const std::string what = std::string (name) + ", " + std::to_string ((int) row.fs) + " Hz, blocks of " + std::to_string (row.blocks.front());
            EXPECT_TRUE (chunkedClock == exactClock) << what;

            const int length = exact.getNumSamples(), quarter = length / 4;
            const double whole = coreharness::rmsDifferenceDb (chunked, exact, 0, length);
            const double first = coreharness::rmsDifferenceDb (chunked, exact, 0, quarter), last = coreharness::rmsDifferenceDb (chunked, exact, length - quarter, length);
            EXPECT_LT (whole, -120.0) << what;
            EXPECT_LT (last, first + 3.0) << what << ": the difference grows from " << first << " to " << last << " dB";
            EXPECT_LT (peakDifferenceDb (chunked, exact), -100.0) << what;
            std::printf ("%s: %.1f dB RMS (first quarter %.1f, last %.1f), peak %.1f dB\n", what.c_str(), whole, first, last,
                         peakDifferenceDb (chunked, exact));
        }
    }
}

TEST (BbdStages, TheChunkedFormGivesTheSameBitsAtEveryHostBlock)
{
    // Its chunks run on the core's own count of samples within a call, and
    // every filter and tick carries across calls: one sample, odd sizes and
    // changing sizes give the bits of one large block.
    for (const auto& [path, name] : chunkedPaths())
    {
        const auto whole = renderSweep (48000.0, 1.5, { 4096 }, false, nullptr, path);
        for (const auto& blocks : std::vector<std::vector<int>> { { 1 }, { 37 }, { 64 }, { 512 }, { 5, 300, 64, 1000, 1, 13, 127 } })
            EXPECT_TRUE (sameBits (renderSweep (48000.0, 1.5, blocks, false, nullptr, path), whole)) << name << ", blocks of " << blocks.front();
    }
}

TEST (BbdStages, GlideRampsLinearlyOverItsLengthAndJumpsWithoutOne)
{
    DelayGlide glide;
    glide.settle (10.0f);
    glide.length = 4;
    float delay = 0.0f;
    for (float expected : { 11.0f, 12.0f, 13.0f, 14.0f, 14.0f })
    {
        delay = glide.follow (14.0f);
        EXPECT_FLOAT_EQ (delay, expected);
    }

    // A new length holds the delay where it stands and only times later ramps.
    glide.hold (0);
    EXPECT_FLOAT_EQ (glide.follow (14.0f), 14.0f);
    EXPECT_FLOAT_EQ (glide.follow (20.0f), 20.0f);

    // A ramp that went non-finite lands on the target at once.
    glide.length = 2;
    glide.current = std::numeric_limits<float>::infinity();
    EXPECT_FLOAT_EQ (glide.follow (30.0f), 30.0f);
    EXPECT_FLOAT_EQ (glide.follow (30.0f), 30.0f);
}

TEST (BbdStages, TwoGlidesInOneRegisterGiveTheBitsOfTwoLoneOnes)
{
#if MARIVOLUTE_BBD_VECTOR_LANES
    // Each row drives the left lane and a lone glide with one target list,
    // the right lane and another with a second: moving and standing targets,
    // steps below a float's tolerance, no ramp, a one-step ramp, and targets
    // or states that are not finite, which land on the target.
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Row { int lengthLeft, lengthRight; float startLeft, startRight; std::vector<float> left, right; };
    std::vector<float> sweep, creep;
    for (int i = 0; i < 300; ++i)
    {
        sweep.push_back (12.0f + 5.0f * std::sin ((float) i * 0.05f));
        creep.push_back (i < 150 ? 20.0f + (float) i * 1.0e-7f : 20.0f);
    }
    const std::vector<Row> rows {
        { 960, 2505, 10.0f, 14.0f, sweep, creep },
        { 0, 1, 10.0f, 14.0f, sweep, sweep },
        { 4, 4, 10.0f, 10.0f, { 14.0f, 14.0f, 14.0f, 14.0f, 14.0f, 14.0f, 3.0f }, { 14.0f, 15.0f, 15.0f, 1.0e-38f, 0.0f, -0.0f, 2.0f } },
        { 3, 3, inf, 10.0f, { 14.0f, 14.0f, nan, 12.0f, inf, 9.0f }, { nan, 12.0f, 12.0f, -inf, 12.0f, 12.0f } },
    };
    for (bool always : { false, true })
        for (size_t r = 0; r < rows.size(); ++r)
        {
            const auto& row = rows[r];
            DelayGlide left, right;
            left.settle (row.startLeft);
            right.settle (row.startRight);
            left.length = row.lengthLeft;
            right.length = row.lengthRight;
            GlidePair pair (left, right);
            const size_t n = std::min (row.left.size(), row.right.size());
            for (size_t i = 0; i < n; ++i)
            {
                const float a = always ? left.track (row.left[i]) : left.follow (row.left[i]);
                const float b = always ? right.track (row.right[i]) : right.follow (row.right[i]);
                alignas (16) float got[4];
                _mm_store_ps (got, always ? pair.next<true> (_mm_setr_ps (row.left[i], row.right[i], 0.0f, 0.0f))
                                          : pair.next<false> (_mm_setr_ps (row.left[i], row.right[i], 0.0f, 0.0f)));
                ASSERT_EQ (std::memcmp (&got[0], &a, sizeof (float)), 0) << "row " << r << ", sample " << i << (always ? ", tracking" : "");
                ASSERT_EQ (std::memcmp (&got[1], &b, sizeof (float)), 0) << "row " << r << ", sample " << i << (always ? ", tracking" : "");
            }
            DelayGlide storedLeft = left, storedRight = right;
            pair.store (storedLeft, storedRight);
            for (const auto& [lone, stored] : { std::pair (left, storedLeft), std::pair (right, storedRight) })
            {
                EXPECT_EQ (std::memcmp (&lone.current, &stored.current, sizeof (float)), 0) << "row " << r;
                EXPECT_EQ (std::memcmp (&lone.step, &stored.step, sizeof (float)), 0) << "row " << r;
                EXPECT_EQ (lone.remaining, stored.remaining) << "row " << r;
            }
        }
#else
    GTEST_SKIP() << "no paired glide on this target";
#endif
}

TEST (BbdStages, CornerIsLookedAtEveryPeriodAndMovesOnlyByTenHertz)
{
    struct Row { float designed; float asked; bool redesigns; };
    for (const Row& row : { Row { 4000.0f, 4009.9f, false }, Row { 4000.0f, 4010.0f, true }, Row { 4000.0f, 3990.0f, true },
                            Row { 4000.0f, std::numeric_limits<float>::quiet_NaN(), false } })
    {
        CornerTracker tracker;
        tracker.designed = row.designed;
        int due = 0;
        for (int i = 0; i < 3 * CornerTracker::period; ++i)
            due += tracker.count() ? 1 : 0;
        EXPECT_EQ (due, 3);
        EXPECT_EQ (tracker.retarget (row.asked), row.redesigns) << row.asked;
        EXPECT_FLOAT_EQ (tracker.designed, row.redesigns ? row.asked : row.designed);
    }

    CornerTracker fresh;
    EXPECT_TRUE (fresh.needsDesign());
    fresh.designed = 2000.0f;
    EXPECT_FALSE (fresh.needsDesign());
    fresh.target = std::numeric_limits<float>::infinity();
    EXPECT_TRUE (fresh.needsDesign());
}

TEST (BbdStages, ALookFoundForAWholeStretchIsTheOneCountingSampleBySampleFinds)
{
    // Every place in the period, every stretch up to one period long, and
    // stretches after stretches: the same look and the same count after.
    for (int counter = 0; counter < CornerTracker::period; ++counter)
        for (int m = 1; m <= CornerTracker::period; ++m)
        {
            CornerTracker bySample, byStretch;
            bySample.counter = byStretch.counter = counter;
            for (int round = 0; round < 3; ++round)
            {
                int look = -1;
                for (int k = 0; k < m; ++k)
                    if (bySample.count())
                        look = k;
                ASSERT_EQ (byStretch.lookWithin (m), look) << counter << " " << m << " " << round;
                ASSERT_EQ (byStretch.counter, bySample.counter) << counter << " " << m << " " << round;
            }
        }
}

TEST (BbdStages, ClockLawHoldsTheDelayToWhatTheBucketsCanGive)
{
    coreharness::CoreHarness harness (48000.0, 2, 64);
    harness.setDerived (F::bbdStages, 1024.0f);
    harness.setDerived (F::bbdClockMaxRatio, 1.0f);
    harness.setDerived (F::bbdDelayMinMs, 0.0f);
    const auto law = ClockLaw::fromTuning (harness.context, 48000.0f);

    // 1024 stages at a clock of at most 48 kHz: never shorter than 10.67 ms.
    EXPECT_NEAR (law.delayMin, 1024.0f / 96000.0f * 1000.0f, 1.0e-4f);
    EXPECT_FLOAT_EQ (law.clockFor (20.0f), 25600.0f);
    EXPECT_FLOAT_EQ (law.clockFor (law.delayMin), 48000.0f);
    // A centre of 8 ms and no LFO asks for the base delay.
    EXPECT_FLOAT_EQ (law.targetDelay (8.0f, 0.0f), std::min (law.delayMax, std::max (law.centreBase, law.delayMin)));
    EXPECT_FLOAT_EQ (law.targetDelay (8.0f, 1.0e6f), law.delayMax);
    EXPECT_GE (law.cornerFor (1.0e9f), law.cornerFor (25600.0f));
    EXPECT_EQ (law.cornerFor (1.0e9f), law.cutMax);
}

TEST (BbdStages, BucketsDelayByHalfTheStagesInTicks)
{
    constexpr int stages = 256, half = stages / 2;
    struct Row { double ticksPerSample; int delaySamples; };
    for (const Row& row : { Row { 1.0, half }, Row { 0.5, 2 * half } })
    {
        BucketRing ring;
        ring.prepare();
        auto run = ring.start();
        int firstOut = -1;
        for (int i = 0; i < 3 * stages && firstOut < 0; ++i)
        {
            const float y = run.tick (1.0f, row.ticksPerSample, stages, half);
            if (y != 0.0f)
                firstOut = i;
        }
        ring.finish (run);
        // A step is read once the write index has gone half a ring on; at half
        // the clock the reads blend in over the sample before.
        EXPECT_NEAR (firstOut, row.delaySamples, 2) << row.ticksPerSample;
    }
}

TEST (BbdStages, OnTheTimelineASteadySweepTicksWhereTheTimelinePutsItWithoutBeingDrawnBack)
{
    // The core plays a sweep that stands, given its place on the timeline at
    // every control step (from 3.7 s on), as an engine does while the host
    // plays. Its ticks are where the sweep would have put them from the
    // timeline's start, and the clock's own sums keep them there: the pull
    // that draws them back stays a small part of the 0.2 % it may take
    // (what it takes is the float clock smoothing's own rounding). Deep
    // sweeps hold the delay at its shortest for part of each turn, where a
    // glide that finished its ramp in a straight line would leave the
    // sweep's harmonics, and run the clock into the sample rate.
    struct Row { double fs; float rate, amplitude, centreMs; };
    for (const Row& row : { Row { 48000.0, 0.6f, 0.35f, 8.0f }, Row { 44100.0, 1.7f, 0.5f, 8.0f }, Row { 192000.0, 0.6f, 0.35f, 8.0f },
                            Row { 48000.0, 9.0f, 0.5f, 9.0f }, Row { 96000.0, 0.13f, 0.2f, 12.0f } })
    {
        const int step = (int) std::lround (row.fs * 256.0 / 48000.0);
        coreharness::CoreHarness harness (row.fs, 2, step);
        ChorusCoreBBD core;
        harness.prepare (core);
        harness.setControls (row.rate, 0.5f, 0.5f);
        harness.context.lfoAmplitude = row.amplitude;
        harness.context.lfoOffsetDeg = 90.0f;
        harness.context.stepLength = step;

        SteadyClock expected;
        SteadyClock::Motion motion;
        motion.centreMs = row.centreMs;
        motion.lfoAmplitude = row.amplitude;
        motion.lfoRate = harness.context.rate;
        motion.glideLength = coresupport::rampSteps (harness.context.tuning (F::bbdDelaySmoothingMs), row.fs);
        expected.follow (ClockLaw::fromTuning (harness.context, (float) row.fs), motion, true);
        ASSERT_TRUE (expected.isValid());

        const auto start = (int64_t) std::lround (3.7 * row.fs);
        const int steps = (int) (8.0 * row.fs) / step;
        juce::AudioBuffer<float> buffer (2, step);
        std::mt19937 gen (5);
        std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
        double worstPull = 0.0, worstOff = 0.0;
        for (int s = 0; s < steps; ++s)
        {
            const int64_t at = start + (int64_t) s * step;
            const double turns = (double) harness.context.rate * (double) at / row.fs;
            for (int i = 0; i < step; ++i)
            {
                const double t = juce::MathConstants<double>::twoPi * (turns + (double) harness.context.rate * i / row.fs);
                harness.leftLfo[(size_t) i] = -row.amplitude * (float) std::sin (t);
                harness.rightLfo[(size_t) i] = -row.amplitude * (float) std::sin (t + juce::MathConstants<double>::halfPi);
                buffer.setSample (0, i, dist (gen));
                buffer.setSample (1, i, dist (gen));
            }
            core.seekMotion ((double) at / row.fs, turns);
            juce::dsp::AudioBlock<float> block (buffer);
            harness.process (core, block, row.centreMs);
            for (int ch = 0; ch < 2; ++ch)
            {
                const auto& channel = core.getChannel (ch);
                const double ticks = expected.ticksAt ((double) (at + step), turns + (double) harness.context.rate * step / row.fs + 0.25 * ch);
                worstOff = std::max (worstOff, std::abs (std::remainder (channel.buckets.state.phase - ticks, 1.0)));
                worstPull = std::max (worstPull, std::abs (channel.speed - 1.0));
            }
        }
        EXPECT_LT (worstOff, 0.05) << row.fs << " Hz, " << row.rate << " Hz sweep: ticks off the timeline's";
        EXPECT_LT (worstPull, 5.0e-4) << row.fs << " Hz, " << row.rate << " Hz sweep: share of the clock drawn back";
        std::printf ("%.0f Hz, %.2f Hz sweep: ticks off by %.2e at most, pulled by %.2e\n", row.fs, (double) row.rate, worstOff, worstPull);
    }
}

TEST (BbdStages, WideTicksOfAChunkGiveTheRingStateAndReadsOfTickingSampleBySample)
{
#if MARIVOLUTE_BBD_WIDE_CHUNKS
    if (! hasWideTicks())
        GTEST_SKIP() << "this processor runs the sample-by-sample ticks";

    // Two rings side by side in the loop's pairs, chunk after chunk, against
    // two rings ticked sample by sample. Rows: clocks that tick on most
    // samples, on every one, on none; chunks cut short; writes and reads
    // that wrap around the ring's end; a phase that gains two ticks in one
    // sample and a write index past a shrunk stage count (both leave the
    // usual case, and the chunk ticks sample by sample).
    struct Row { const char* what; int stages; int writeIndex; double phase; double gLow, gHigh; std::vector<int> counts; };
    const std::vector<Row> rows {
        { "most samples tick", 1024, 10, 0.25, 0.3, 0.99, { 32 } },
        { "every sample ticks", 512, 3, 0.0, 1.0, 1.0, { 32 } },
        { "no sample ticks", 512, 3, 0.1, 0.001, 0.002, { 32 } },
        { "short chunks", 1024, 700, 0.5, 0.2, 1.0, { 1, 15, 16, 17, 31, 2 } },
        { "writes wrap", 300, 280, 0.9, 0.6, 1.0, { 32 } },
        { "reads wrap", 300, 140, 0.9, 0.6, 1.0, { 32 } },
        { "two ticks in a sample", 1024, 10, 0.999, 1.0015, 1.002, { 32 } },
        { "write index past the stages", 1024, 1500, 0.5, 0.3, 0.9, { 32 } },
    };
    for (const auto& row : rows)
    {
        const int stages = row.stages, half = stages / 2;
        BucketRing wideRings[2], loneRings[2];
        BucketRing::Run wide[2], lone[2];
        std::mt19937 gen (5);
        std::uniform_real_distribution<float> signal (-1.0f, 1.0f);
        for (int c = 0; c < 2; ++c)
        {
            wideRings[c].prepare();
            loneRings[c].prepare();
            wide[c] = wideRings[c].start();
            lone[c] = loneRings[c].start();
            // The same history in both: a ring full of signal and a state.
            for (int i = 0; i < maxStages; ++i)
                wide[c].ring[i] = lone[c].ring[i] = signal (gen);
            wide[c].s = { row.writeIndex, row.phase + 0.01 * c, 0.3f, -0.2f, 0.1f };
            lone[c].s = wide[c].s;
        }

        std::uniform_real_distribution<double> ticksPerSample (row.gLow, row.gHigh);
        for (int round = 0; round < 40; ++round)
        {
            const int count = row.counts[(size_t) round % row.counts.size()];
            alignas (64) float quads[BucketRing::maxChunk * 4] {}, inverses[BucketRing::maxChunk * 2] {};
            alignas (64) double g[BucketRing::maxChunk * 2] {}, phases[BucketRing::maxChunk * 2 + 2] {};
            bool usual = true;
            for (int c = 0; c < 2; ++c)
            {
                double phase = phases[c] = wide[c].s.phase;
                for (int k = 0; k < count; ++k)
                {
                    quads[4 * k + c] = signal (gen);
                    g[2 * k + c] = ticksPerSample (gen);
                    inverses[2 * k + c] = 1.0f / (float) g[2 * k + c];
                    const double p = phase + g[2 * k + c];
                    usual = usual && phase >= 0.0 && p >= 0.0 && p < 2.0;
                    phases[2 + 2 * k + c] = phase = p >= 1.0 ? p - 1.0 : p;
                }
            }

            for (int c = 0; c < 2; ++c)
            {
                float wideReads[BucketRing::maxChunk] {};
                wideTickChunk (wide[c], c, quads, g, inverses, phases, usual, count, stages, half, wideReads);
                for (int k = 0; k < count; ++k)
                {
                    const float read = lone[c].tickByInverse (quads[4 * k + c], g[2 * k + c], inverses[2 * k + c], stages, half);
                    ASSERT_EQ (std::memcmp (&read, &wideReads[k], sizeof (float)), 0) << row.what << ", ring " << c << ", round " << round << ", sample " << k;
                }
                const auto& a = wide[c].s;
                const auto& b = lone[c].s;
                ASSERT_EQ (a.writeIndex, b.writeIndex) << row.what << ", round " << round;
                ASSERT_EQ (std::memcmp (&a.phase, &b.phase, sizeof (double)), 0) << row.what << ", round " << round;
                ASSERT_EQ (std::memcmp (&a.newestRead, &b.newestRead, sizeof (float)), 0) << row.what << ", round " << round;
                ASSERT_EQ (std::memcmp (&a.previousRead, &b.previousRead, sizeof (float)), 0) << row.what << ", round " << round;
                ASSERT_EQ (std::memcmp (&a.lastInput, &b.lastInput, sizeof (float)), 0) << row.what << ", round " << round;
                ASSERT_EQ (std::memcmp (wideRings[c].buckets().data(), loneRings[c].buckets().data(), sizeof (float) * (size_t) maxStages), 0)
                    << row.what << ", ring " << c << ", round " << round;
            }
        }
    }
#else
    GTEST_SKIP() << "no wide ticks on this target";
#endif
}
