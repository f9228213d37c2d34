// The output stage's parts on their own: ramped filters and the bypass blend.

#include "../../../../Source/DSP/Stages/OutputStage.h"

#include <gtest/gtest.h>

namespace
{
using AC = juce::dsp::IIR::ArrayCoefficients<float>;
constexpr double outputRate = 48000.0;
constexpr int outputBlock = 64;

/** Runs a constant signal through a ramped low-pass and returns the last output. */
float settleOn (RampedBiquad& filter, float value, int samples)
{
    juce::AudioBuffer<float> buffer (1, outputBlock);
    float last = 0.0f;
    for (int done = 0; done < samples; done += outputBlock)
    {
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), value, outputBlock);
        juce::dsp::AudioBlock<float> block (buffer);
        filter.process (block);
        last = buffer.getSample (0, outputBlock - 1);
    }
    return last;
}
} // namespace

TEST (RampedBiquad, RampsOverTwentyMillisecondsAndIgnoresUnusableDesigns)
{
    RampedBiquad filter;
    filter.prepare (outputRate, new BiquadCoefficients (AC::makeHighPass (outputRate, 1000.0f, 0.707f)), 1, false);
    EXPECT_NEAR (settleOn (filter, 1.0f, 4800), 0.0f, 1e-4f); // a high-pass blocks DC

    filter.rampTo (AC::makeLowPass (outputRate, 1000.0f, 0.707f), false);
    EXPECT_EQ (filter.getRampRemaining(), 960);
    settleOn (filter, 1.0f, 960);
    EXPECT_EQ (filter.getRampRemaining(), 0);
    EXPECT_NEAR (settleOn (filter, 1.0f, 4800), 1.0f, 1e-4f); // now the low-pass passes DC

    // Not finite, or a0 = 0: the running design stays and no ramp starts.
    auto nan = AC::makeHighPass (outputRate, 1000.0f, 0.707f);
    nan[1] = std::numeric_limits<float>::quiet_NaN();
    filter.rampTo (nan, false);
    filter.rampTo ({ 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f }, false);
    filter.setDesign (nan);
    EXPECT_EQ (filter.getRampRemaining(), 0);
    EXPECT_NEAR (settleOn (filter, 1.0f, 480), 1.0f, 1e-4f);

    // A design taken at once ends a ramp under way.
    filter.rampTo (AC::makeHighPass (outputRate, 1000.0f, 0.707f), false);
    filter.setDesign (AC::makeLowPass (outputRate, 2000.0f, 0.707f));
    EXPECT_EQ (filter.getRampRemaining(), 0);
}

TEST (OutputStage, BypassedOutputIsTheAlignedTrimmedDry)
{
    // Bypassed (mix 0): whatever the wet path made, the output is the input
    // delayed by the tap and the limiter's look-ahead and trimmed, in both
    // channels, width notwithstanding.
    OutputStage stage;
    stage.prepare ({ outputRate, (juce::uint32) outputBlock, 2 }, 1024, new BiquadCoefficients (AC::makeLowPass (outputRate, 20000.0f, 0.707f)), true);
    stage.reset (true);
    stage.setTrimDb (-6.0f);
    stage.reset (true); // trim jumps to its target
    stage.setWidth (0.0f);
    stage.reset (true);

    const int delay = 10;
    const float trim = std::pow (10.0f, -6.0f / 20.0f);
    juce::AudioBuffer<float> in (2, outputBlock), io (2, outputBlock);
    for (int b = 0; b < 3; ++b)
    {
        for (int i = 0; i < outputBlock; ++i)
        {
            in.setSample (0, i, std::sin (0.1f * (float) (b * outputBlock + i)));
            in.setSample (1, i, 0.5f * std::cos (0.07f * (float) (b * outputBlock + i)));
            io.setSample (0, i, 0.9f); // what the wet path left
            io.setSample (1, i, -0.9f);
        }
        juce::dsp::AudioBlock<float> inBlock (in), ioBlock (io);
        stage.pushDrySamples (inBlock, DryTap { delay, delay });
        stage.process (ioBlock);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < outputBlock; ++i)
            {
                const int k = b * outputBlock + i - delay - stage.getLatencySamples();
                const float expected = k < 0 ? 0.0f : trim * (ch == 0 ? std::sin (0.1f * (float) k) : 0.5f * std::cos (0.07f * (float) k));
                EXPECT_NEAR (io.getSample (ch, i), expected, 1e-6f) << ch << " " << k;
            }
    }
}

TEST (OutputStage, TheHostsBypassIsTheUntouchedInputAlignedWithTheLimitedOutput)
{
    // Trim +12 dB on a full-scale input: the effect's output is held under
    // full scale, and the host's bypass glides to the input itself, later by
    // the same tap and look-ahead, neither trimmed nor limited.
    OutputStage stage;
    stage.prepare ({ outputRate, (juce::uint32) outputBlock, 2 }, 1024, new BiquadCoefficients (AC::makeLowPass (outputRate, 20000.0f, 0.707f)), true);
    stage.setTrimDb (12.0f);
    stage.reset (true);
    const int delay = 10, latency = delay + stage.getLatencySamples();
    auto input = [] (int k) { return k < 0 ? 0.0f : (float) std::sin (0.05 * k); };

    juce::AudioBuffer<float> in (2, outputBlock), io (2, outputBlock);
    float effectPeak = 0.0f;
    for (int b = 0; b < 40; ++b)
    {
        if (b == 20)
            stage.setHostBypassed (true);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < outputBlock; ++i)
                in.setSample (ch, i, input (b * outputBlock + i));
        io.clear();
        juce::dsp::AudioBlock<float> inBlock (in), ioBlock (io);
        stage.pushDrySamples (inBlock, DryTap { delay, delay });
        stage.process (ioBlock);
        if (b < 20)
            effectPeak = std::max (effectPeak, io.getMagnitude (0, outputBlock));
        if (b >= 30)
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < outputBlock; ++i)
                    ASSERT_NEAR (io.getSample (ch, i), input (b * outputBlock + i - latency), 1e-6f) << b << " " << i;
    }
    EXPECT_GT (effectPeak, 0.9f);
    EXPECT_LE (effectPeak, std::pow (10.0f, -0.1f / 20.0f));
}
