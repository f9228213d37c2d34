#include "FacelessTestUtil.h"
#include "DSP/Cores/ChorusCoreFormant.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace facelesstest;

namespace
{
/** Period the estimator finds in a sine whose newest sample is `offset`
    samples past a whole 2048. */
float detectPeriodOfSine (double frequency, int offset = 0, double sampleRate = 48000.0)
{
    EngineHost host (sampleRate);
    ChorusCoreFormant core;
    prepareCore (core, host);
    auto sine = makeSine (1, 2048 + offset, frequency, sampleRate);
    core.feedAnalysisForTesting (sine.getReadPointer (0), 2048 + offset);
    return core.estimatePitchPeriod();
}

/** Longest run of exactly-zero samples in [start, end). */
int longestZeroRun (const juce::AudioBuffer<float>& b, int channel, int start, int end)
{
    int longest = 0, run = 0;
    for (int i = start; i < end; ++i)
    {
        run = b.getSample (channel, i) == 0.0f ? run + 1 : 0;
        longest = std::max (longest, run);
    }
    return longest;
}

/** A pitched test tone rich in harmonics: a band-limited sawtooth. */
juce::AudioBuffer<float> makeSaw (int numSamples, double frequency, double sampleRate = 48000.0)
{
    juce::AudioBuffer<float> b (2, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        double v = 0.0;
        for (int h = 1; h * frequency < 8000.0; ++h)
            v += std::sin (juce::MathConstants<double>::twoPi * h * frequency * i / sampleRate) / h;
        b.setSample (0, i, (float) (0.3 * v));
        b.setSample (1, i, (float) (0.3 * v));
    }
    return b;
}
} // namespace

TEST (FormantCore, SizesFollowTheSampleRate)
{
    struct Case { double rate; int ring, maxPeriod, accumulator, firstOutputIndex; };
    const Case cases[] = { { 48000.0, 1836, 804, 3216, 402 }, { 44100.0, 1771, 739, 2956, 369 } };
    for (const auto& c : cases)
    {
        EngineHost host (c.rate);
        ChorusCoreFormant core;
        prepareCore (core, host);
        EXPECT_EQ (core.getAnalysisRingSize(), c.ring);
        EXPECT_EQ (core.getMaxPeriod(), c.maxPeriod);
        for (int ch = 0; ch < 2; ++ch)
            for (int v = 0; v < 2; ++v)
            {
                EXPECT_EQ (core.getVoice (ch, v).accumulatorLength, c.accumulator);
                EXPECT_EQ ((int) core.getVoice (ch, v).accumulator.size(), c.accumulator);
                EXPECT_EQ (core.getVoice (ch, v).outputIndex, c.firstOutputIndex);
            }
    }
}

TEST (FormantCore, EstimatorFindsTheFiguresOfItsLagSearch)
{
    // 200 Hz (period 240): best lag 238, refined by the parabola to about
    // 238.17; the refinement moves a little with the phase of the window.
    double sum = 0.0;
    int count = 0;
    for (int offset = 0; offset < 240; offset += 10)
    {
        const float period = detectPeriodOfSine (200.0, offset);
        EXPECT_NEAR (period, 238.17f, 0.35f) << "offset " << offset;
        sum += period;
        ++count;
    }
    EXPECT_NEAR (sum / count, 238.17, 0.05);
    // Slow waves correlate best at the shortest lag searched, 48 at 48 kHz.
    EXPECT_EQ (detectPeriodOfSine (100.0), 48.0f);
    EXPECT_EQ (detectPeriodOfSine (60.0), 48.0f);
}

TEST (FormantCore, SilenceKeepsTheFallbackPeriod)
{
    struct Case { float fallbackHz; float period; };
    const Case cases[] = { { 100.0f, 480.0f }, { 30.0f, 48000.0f / 45.0f }, { 400.0f, 48000.0f / 220.0f } };
    for (const auto& c : cases)
    {
        EngineHost host;
        host.set (Field::facelessFormantFallbackHz, c.fallbackHz);
        ChorusCoreFormant core;
        prepareCore (core, host);
        auto silence = juce::AudioBuffer<float> (2, 4096);
        silence.clear();
        run (core, host, silence, 256, 8.0f);
        EXPECT_FLOAT_EQ (core.getCurrentPeriod(), c.period) << c.fallbackHz;
        EXPECT_FLOAT_EQ (core.getLastDetectedPeriod(), c.period) << c.fallbackHz;
    }

    ChorusCoreFormant withoutEngine;
    withoutEngine.prepare ({ 48000.0, 512, 2 }, TuningView());
    EXPECT_FLOAT_EQ (withoutEngine.getCurrentPeriod(), 480.0f);
}

TEST (FormantCore, SteadyPitchedInputGivesContinuousOutput)
{
    // Each voice's accumulator must be filled as fast as it is read: a
    // steady tone must come out as a steady tone, never gated to silence.
    struct Case { double frequency; float cents; };
    const Case cases[] = { { 220.0, 15.0f }, { 110.0, 5.0f }, { 330.0, 40.0f }, { 200.0, 0.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.frequency << " Hz, " << c.cents << " cents");
        EngineHost host;
        host.set (Field::facelessFormantDetuneBaseCents, c.cents);
        host.set (Field::facelessFormantDetuneHighCents, c.cents);
        ChorusCoreFormant core;
        prepareCore (core, host);

        const int total = 96000;
        auto buffer = makeSaw (total, c.frequency);
        const double inputRms = buffer.getRMSLevel (0, 24000, total - 24000);
        run (core, host, buffer, 64, 8.0f);

        // After the accumulator's start-up stretch no 10 ms window drops
        // out. Exact zeros occur only at single grain seams (a window edge,
        // a fraction of a sample of spacing left uncovered).
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_LE (longestZeroRun (buffer, ch, 9600, total), 2);
            int zeros = 0;
            for (int i = 9600; i < total; ++i)
                zeros += buffer.getSample (ch, i) == 0.0f ? 1 : 0;
            EXPECT_LT (zeros, (total - 9600) / 100);
            double quietest = 1.0e9;
            for (int start = 9600; start + 480 <= total; start += 240)
                quietest = std::min (quietest, (double) buffer.getRMSLevel (ch, start, 480));
            EXPECT_GT (quietest, 0.3 * inputRms);
        }
    }
}

TEST (FormantCore, VoicesLayGrainsAtPeriodOverRatio)
{
    // With detune 0 both voices lay one grain per period; the write position
    // moves on by exactly the spacing each time, so after a whole number of
    // grains it sits that many periods further on.
    EngineHost host;
    host.set (Field::facelessFormantDetuneBaseCents, 0.0f);
    host.set (Field::facelessFormantDetuneHighCents, 0.0f);
    ChorusCoreFormant core;
    prepareCore (core, host);

    juce::AudioBuffer<float> silence (2, 255); // before the first estimate
    silence.clear();
    run (core, host, silence, 255, 8.0f);
    // Fallback 100 Hz: period 480, no grain yet.
    EXPECT_EQ (core.getVoice (0, 0).writePosition, 0);
    EXPECT_FLOAT_EQ (core.getVoice (0, 0).ratio, 1.0f);
    EXPECT_FLOAT_EQ (core.getVoice (0, 0).grainCounter, 255.0f);

    juce::AudioBuffer<float> more (2, 225);
    more.clear();
    run (core, host, more, 225, 8.0f);
    for (int v = 0; v < 2; ++v)
    {
        EXPECT_EQ (core.getVoice (0, v).writePosition, 480);
        EXPECT_FLOAT_EQ (core.getVoice (0, v).readPosition, 480.0f);
        EXPECT_FLOAT_EQ (core.getVoice (0, v).grainCounter, 0.0f);
    }
}

TEST (FormantCore, DetuneMovesTheVoicesApartInPitch)
{
    // 100 cents up and down from a 200 Hz sine: the output carries energy
    // near 200 x 2^(+-1/12) rather than only at 200 Hz.
    EngineHost host;
    host.set (Field::facelessFormantDetuneBaseCents, 100.0f);
    host.set (Field::facelessFormantDetuneHighCents, 100.0f);
    ChorusCoreFormant core;
    prepareCore (core, host);
    auto buffer = makeSine (2, 96000, 200.0, 48000.0, 0.5f);
    run (core, host, buffer, 256, 8.0f);

    // Spectrum of the second half by a direct DFT at a few frequencies.
    auto level = [&] (double f)
    {
        double re = 0, im = 0;
        const int start = 48000, n = 48000;
        for (int i = 0; i < n; ++i)
        {
            const double w = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / n);
            const double x = buffer.getSample (0, start + i) * w;
            re += x * std::cos (juce::MathConstants<double>::twoPi * f * i / 48000.0);
            im -= x * std::sin (juce::MathConstants<double>::twoPi * f * i / 48000.0);
        }
        return std::sqrt (re * re + im * im) * 4.0 / n;
    };
    const double upper = level (200.0 * std::pow (2.0, 1.0 / 12.0));
    const double lower = level (200.0 * std::pow (2.0, -1.0 / 12.0));
    EXPECT_GT (upper, 0.05);
    EXPECT_GT (lower, 0.05);
}

TEST (FormantCore, MonoBlockFeedsTheAnalysisFromItsOnlyChannel)
{
    EngineHost host (48000.0, 1);
    ChorusCoreFormant core;
    prepareCore (core, host);
    auto buffer = makeSine (1, 4096, 200.0, 48000.0);
    run (core, host, buffer, 128, 8.0f);
    EXPECT_NEAR (core.getLastDetectedPeriod(), 238.17f, 0.5f);
}
