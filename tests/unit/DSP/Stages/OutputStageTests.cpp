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

TEST (OutputStage, BypassedOutputIsTheAlignedTrimmedDryBitForBit)
{
    // Bypassed (mix 0): whatever the wet path made, the output is the input
    // delayed by the tap and trimmed, in both channels, width notwithstanding;
    // at 0 dB it is the input's own samples.
    for (const float trimDb : { -6.0f, 0.0f })
    {
        OutputStage stage;
        stage.prepare ({ outputRate, (juce::uint32) outputBlock, 2 }, 1024, new BiquadCoefficients (AC::makeLowPass (outputRate, 20000.0f, 0.707f)), true);
        stage.setTrimDb (trimDb);
        stage.setWidth (1.7f);
        stage.reset (true);
        const int delay = 37;
        const float trim = std::pow (10.0f, trimDb / 20.0f);
        auto input = [] (int ch, int k) { return k < 0 ? 0.0f : (ch == 0 ? std::sin (0.1f * (float) k) : 0.5f * std::cos (0.07f * (float) k)); };

        juce::AudioBuffer<float> in (2, outputBlock), io (2, outputBlock);
        for (int b = 0; b < 8; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < outputBlock; ++i)
                {
                    in.setSample (ch, i, input (ch, b * outputBlock + i));
                    io.setSample (ch, i, 0.3f); // the wet path's output, ignored
                }
            juce::dsp::AudioBlock<float> inBlock (in), ioBlock (io);
            stage.pushDrySamples (inBlock, DryTap { delay, delay });
            stage.process (ioBlock, true);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < outputBlock; ++i)
                {
                    const float expected = trim * input (ch, b * outputBlock + i - delay);
                    if (trimDb == 0.0f)
                    {
                        ASSERT_EQ (io.getSample (ch, i), expected) << ch << " " << i;
                    }
                    else
                    {
                        ASSERT_NEAR (io.getSample (ch, i), expected, 1e-6f) << ch << " " << i;
                    }
                }
        }
    }
}

TEST (OutputStage, TheLimiterActsBeforeTheTrimAndRestsAtMixZero)
{
    // A full-scale sine: the limiter takes it down before the trim, so with
    // the trim at +6 dB the output is 6 dB above what the limiter let
    // through. A silent mix leaves the limiter at rest.
    const auto peakOut = [] (float trimDb, bool silentMix)
    {
        OutputStage stage;
        stage.prepare ({ outputRate, (juce::uint32) outputBlock, 2 }, 1024, new BiquadCoefficients (AC::makeLowPass (outputRate, 20000.0f, 0.707f)), false);
        stage.setTrimDb (trimDb);
        stage.reset (false);
        juce::AudioBuffer<float> in (2, outputBlock), io (2, outputBlock);
        in.clear();
        float peak = 0.0f;
        for (int b = 0; b < 200; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < outputBlock; ++i)
                    io.setSample (ch, i, std::sin (0.05f * (float) (b * outputBlock + i)));
            juce::dsp::AudioBlock<float> inBlock (in), ioBlock (io);
            stage.pushDrySamples (inBlock, DryTap {});
            stage.process (ioBlock, silentMix);
            if (b >= 100)
                peak = std::max (peak, io.getMagnitude (0, outputBlock));
        }
        return std::pair { juce::Decibels::gainToDecibels (peak), stage.getLimiter().getPeakReductionDb() };
    };
    const auto plain = peakOut (0.0f, false), raised = peakOut (6.0f, false), resting = peakOut (0.0f, true);
    // The envelope sits a quarter dB under the sine's peak: about 0.87 dB.
    EXPECT_NEAR (plain.second, 0.87f, 0.05f);
    EXPECT_NEAR (plain.first, -plain.second, 0.1f);
    EXPECT_NEAR (raised.first - plain.first, 6.0f, 0.05f);
    EXPECT_NEAR (resting.first, 0.0f, 0.01f);
    EXPECT_EQ (resting.second, 0.0f);
}

TEST (OutputStage, TheHostsBypassIsTheUntouchedAlignedInput)
{
    // Trim +12 dB: the effect's output is trimmed, the host's bypass glides
    // to the input itself, later by the same tap, neither trimmed nor limited.
    OutputStage stage;
    stage.prepare ({ outputRate, (juce::uint32) outputBlock, 2 }, 1024, new BiquadCoefficients (AC::makeLowPass (outputRate, 20000.0f, 0.707f)), true);
    stage.setTrimDb (12.0f);
    stage.reset (true);
    const int delay = 10;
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
        stage.process (ioBlock, true);
        if (b < 20 && b > 2)
            effectPeak = std::max (effectPeak, io.getMagnitude (0, outputBlock));
        if (b < 30)
            continue;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < outputBlock; ++i)
                ASSERT_EQ (io.getSample (ch, i), input (b * outputBlock + i - delay)) << b << " " << i;
    }
    EXPECT_NEAR (effectPeak, 3.98f, 0.02f); // the trimmed dry of the zero mix
}
