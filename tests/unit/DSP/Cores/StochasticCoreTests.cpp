/*
 * Feeds impulses, silence, a ramp and a sine through the stochastic chorus core and judges the
 * delay path from the output, looking at the segment state directly where lengths matter. A test
 * sets its tuning fields on an EngineHost, seeds the core if it needs a fixed path, calls
 * prepareCore, and then lets run process the buffer in place, with the block size and the centre
 * in ms as the last arguments. The core holds its centre for the first 14400 samples, so checks on
 * the wander look past that point. Delays are counted at 48 samples per ms.
 */
#include "FacelessTestUtil.h"
#include "DSP/Cores/ChorusCoreStochastic.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace facelesstest;

TEST (StochasticCore, FirstThreeHundredMsReadAtTheCentre)
{
    EngineHost host;
    // A depth of 8 ms would shift the impulses by up to 384 samples if the wander were already
    // running, so finding them exactly at the centre shows it is not.
    host.set (Field::facelessStochasticDepthMs, 8.0f);
    ChorusCoreStochastic core;
    prepareCore (core, host);
    // 300 ms at 48 kHz is 14400 samples, and an end value of 0 means the first segment leads
    // nowhere but the centre.
    EXPECT_EQ (core.getSegment (0).length, 14400);
    EXPECT_EQ (core.getSegment (1).end, 0.0f);

    auto buffer = makeImpulse (2, 14400, 0);
    buffer.setSample (0, 10000, 1.0f);
    buffer.setSample (1, 10000, 1.0f);
    run (core, host, buffer, 64, 5.0f);
    for (int ch = 0; ch < 2; ++ch)
    {
        // 5 ms is 240 samples, so the impulses at 0 and 10000 come out at 240 and 10240, both
        // still inside the flat segment.
        EXPECT_NEAR (buffer.getSample (ch, 240), 1.0f, 1e-5f);
        EXPECT_NEAR (buffer.getSample (ch, 10240), 1.0f, 1e-5f);
    }
}

TEST (StochasticCore, ZeroDepthIsAPlainClampedDelay)
{
    struct Case { float centreMs; int delay; };
    // The outer rows meet the clamp: a centre of 0 ms is held up to 2 samples, and 200 ms, which
    // would be 9600 samples, is held down to 5282.
    const Case cases[] = { { 0.0f, 2 }, { 5.0f, 240 }, { 200.0f, 5282 } };
    for (const auto& c : cases)
    {
        EngineHost host;
        host.set (Field::facelessStochasticDepthMs, 0.0f);
        ChorusCoreStochastic core;
        prepareCore (core, host);
        auto buffer = makeImpulse (2, 48000, 20000); // well past the flat start
        run (core, host, buffer, 256, c.centreMs);
        // The delays are whole numbers of samples, so the impulse must come back at full height in
        // one sample instead of being spread by interpolation.
        EXPECT_NEAR (buffer.getSample (0, 20000 + c.delay), 1.0f, 1e-5f) << c.centreMs;
        EXPECT_NEAR (buffer.getSample (1, 20000 + c.delay), 1.0f, 1e-5f) << c.centreMs;
    }
}

TEST (StochasticCore, SegmentLengthsStayWithinTheWanderRange)
{
    struct Case { float minMs, maxMs; int lo, hi; };
    // Colour falls back to 0.4; slow and fast bounds are set equal here.
    const Case cases[] = {
        { 50.0f, 10.0f, 2400, 2400 },   // maximum below minimum: exactly lo
        { 20.0f, 40.0f, 960, 1920 },
        { 1.0f, 1.0f, 48, 48 },         // the shortest wander the tuning allows
    };
    for (const auto& c : cases)
    {
        EngineHost host;
        host.set (Field::facelessStochasticWanderMinMs, c.minMs);
        host.set (Field::facelessStochasticWanderMinFastMs, c.minMs);
        host.set (Field::facelessStochasticWanderMaxMs, c.maxMs);
        host.set (Field::facelessStochasticWanderMaxFastMs, c.maxMs);
        ChorusCoreStochastic core;
        core.setRandomSeedForTesting (3);
        prepareCore (core, host);

        juce::AudioBuffer<float> one (2, 1);
        juce::AudioBuffer<float> flat (2, 14400);
        flat.clear();
        run (core, host, flat, 512, 8.0f); // the flat start ends on its last sample
        // Stepping one sample at a time catches each new segment while its position is still 0. In
        // 2000 steps the 48-sample row passes some forty segment starts, while the 2400-sample row
        // sees only the one drawn as the flat start ends.
        for (int n = 0; n < 2000; ++n)
        {
            const auto& s = core.getSegment (0);
            if (s.position == 0)
            {
                ASSERT_GE (s.length, c.lo) << c.minMs;
                ASSERT_LE (s.length, c.hi) << c.minMs;
            }
            one.clear();
            run (core, host, one, 1, 8.0f);
        }
    }
}

TEST (StochasticCore, WanderIsContinuousAndReachesItsDepth)
{
    // Fast wander over +-8 ms around 10 ms: a DC-free ramp signal reveals
    // the delay through the output; the path never jumps.
    EngineHost host;
    host.set (Field::facelessStochasticDepthMs, 8.0f);
    host.set (Field::facelessStochasticWanderMinMs, 20.0f);
    host.set (Field::facelessStochasticWanderMinFastMs, 20.0f);
    host.set (Field::facelessStochasticWanderMaxMs, 60.0f);
    host.set (Field::facelessStochasticWanderMaxFastMs, 60.0f);
    ChorusCoreStochastic core;
    core.setRandomSeedForTesting (17);
    prepareCore (core, host);

    // A slow ramp x[n] = n / 48000: the output is (n - delay) / 48000, so
    // the delay path is readable sample by sample.
    const int total = 96000;
    juce::AudioBuffer<float> ramp (2, total);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < total; ++i)
            ramp.setSample (ch, i, (float) i / 48000.0f);
    run (core, host, ramp, 128, 10.0f);

    double minDelay = 1e9, maxDelay = -1e9, maxStep = 0;
    double previous = 480.0;
    // Starting at 20000 leaves out the flat start, and every read from here on lands on ramp
    // samples that were really written.
    for (int i = 20000; i < total; ++i)
    {
        // Solves the output (i - delay) / 48000 for the delay. An output of 0.40625 at i = 20000,
        // for example, means 20000 - 19500 = 500 samples.
        const double delay = i - ramp.getSample (0, i) * 48000.0;
        minDelay = std::min (minDelay, delay);
        maxDelay = std::max (maxDelay, delay);
        // The first pass has no measured delay before it, only the nominal centre, so it must not
        // count as a step.
        if (i > 20000)
            maxStep = std::max (maxStep, std::abs (delay - previous));
        previous = delay;
    }
    // The centre of 480 samples and the depth of 384 bound the path to 96 and 864. The extra
    // sample allows for float rounding, since near a ramp value of 2 one float step is already
    // about 0.006 samples.
    EXPECT_GE (minDelay, 480.0 - 384.0 - 1.0);
    EXPECT_LE (maxDelay, 480.0 + 384.0 + 1.0);
    EXPECT_GT (maxDelay - minDelay, 200.0); // it does wander
    // Steepest half-cosine: pi/2 x 768 samples over a 960-sample segment.
    EXPECT_LT (maxStep, 1.3);
}

TEST (StochasticCore, SeedMakesTheWanderRepeatable)
{
    auto render = [] (uint64_t seed)
    {
        // Each render gets its own host and core, so nothing but the seed can differ between two
        // renders.
        EngineHost host;
        host.set (Field::facelessStochasticWanderMinMs, 20.0f);
        host.set (Field::facelessStochasticWanderMinFastMs, 20.0f);
        host.set (Field::facelessStochasticWanderMaxMs, 60.0f);
        host.set (Field::facelessStochasticWanderMaxFastMs, 60.0f);
        ChorusCoreStochastic core;
        core.setRandomSeedForTesting (seed);
        prepareCore (core, host);
        auto buffer = makeSine (2, 48000, 300.0, 48000.0);
        run (core, host, buffer, 256, 8.0f);
        return buffer;
    };
    const auto a = render (5), b = render (5), c = render (6);
    float same = 0, other = 0, channels = 0;
    for (int i = 0; i < 48000; ++i)
    {
        same = std::max (same, std::abs (a.getSample (0, i) - b.getSample (0, i)));
        other = std::max (other, std::abs (a.getSample (0, i) - c.getSample (0, i)));
        channels = std::max (channels, std::abs (a.getSample (0, i) - a.getSample (1, i)));
    }
    // Equal seeds must agree exactly, not just closely. The largest difference over the whole
    // second is taken, because during the flat start different seeds still read at the same delay.
    EXPECT_EQ (same, 0.0f);
    EXPECT_GT (other, 0.01f);
    EXPECT_GT (channels, 0.01f); // the channels draw their own paths
}
