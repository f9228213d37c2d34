// The latency-aligned dry/wet mixer and the dry delay line on their own.

#include "../../../../Source/DSP/Stages/DryWetMixer.h"

#include <gtest/gtest.h>

namespace
{
constexpr int mixerBlock = 64;

juce::dsp::ProcessSpec stereoSpec() { return { 48000.0, (juce::uint32) mixerBlock, 2 }; }

/** A stereo block of n samples: an impulse at sample `at` on both channels. */
struct ImpulseBlock
{
    juce::AudioBuffer<float> buffer { 2, mixerBlock };
    explicit ImpulseBlock (int at = -1)
    {
        buffer.clear();
        if (at >= 0)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, at, 1.0f);
    }
    juce::dsp::AudioBlock<float> block() { return juce::dsp::AudioBlock<float> (buffer); }
};
} // namespace

TEST (DryWetMixer, BalancedLawKeepsBothAtOneInTheMiddle)
{
    struct Case { float mix, dry, wet; };
    for (const auto c : { Case { 0.0f, 1.0f, 0.0f }, Case { 0.25f, 1.0f, 0.5f }, Case { 0.5f, 1.0f, 1.0f },
                          Case { 0.75f, 0.5f, 1.0f }, Case { 1.0f, 0.0f, 1.0f } })
    {
        const auto g = balancedMixGains (c.mix);
        EXPECT_FLOAT_EQ (g.dry, c.dry) << c.mix;
        EXPECT_FLOAT_EQ (g.wet, c.wet) << c.mix;
    }
}

TEST (DryWetMixer, DryArrivesDelayedByTheTapAndWetIsScaled)
{
    // Mix 0.25: dry gain 1, wet gain 0.5. An impulse pushed as dry comes out
    // `delay` samples later; the wet block (all 2) is halved around it.
    for (const int delay : { 0, 1, 37, 63, 200 })
    {
        DryWetMixer mixer;
        mixer.prepare (stereoSpec(), 1024);
        mixer.reset (0.25f);

        std::vector<float> out;
        for (int b = 0; b < 5; ++b)
        {
            ImpulseBlock dry (b == 0 ? 0 : -1);
            mixer.pushDrySamples (dry.block(), DryTap { delay, delay });
            ImpulseBlock wet;
            for (int i = 0; i < mixerBlock; ++i)
                wet.buffer.setSample (1, i, 2.0f);
            mixer.mixWetSamples (wet.block());
            for (int i = 0; i < mixerBlock; ++i)
            {
                out.push_back (wet.buffer.getSample (0, i));
                EXPECT_FLOAT_EQ (wet.buffer.getSample (1, i), 1.0f + (b * mixerBlock + i == delay ? 1.0f : 0.0f));
            }
        }
        for (int i = 0; i < (int) out.size(); ++i)
            EXPECT_FLOAT_EQ (out[(size_t) i], i == delay ? 1.0f : 0.0f) << "delay " << delay << " sample " << i;
    }
}

TEST (DryWetMixer, TapCrossfadeWeighsBothDelays)
{
    DryDelayLine line;
    line.prepare (1, 1024, mixerBlock);
    std::vector<float> newW ((size_t) mixerBlock, 0.25f), oldW ((size_t) mixerBlock, 0.75f);

    juce::AudioBuffer<float> in (1, mixerBlock);
    for (int i = 0; i < mixerBlock; ++i)
        in.setSample (0, i, (float) (i + 1));
    juce::dsp::AudioBlock<float> block (in);
    line.process (block, DryTap { 0, 0 });
    line.process (block, DryTap { 10, 3, newW.data(), oldW.data() });
    // Sample i of the second block: 0.25 x input 10 back + 0.75 x input 3 back,
    // reaching into the first block for small i.
    for (int i = 0; i < mixerBlock; ++i)
    {
        const auto past = [&] (int d) { const int k = mixerBlock + i - d; return (float) (k % mixerBlock + 1); };
        EXPECT_FLOAT_EQ (line.getSample (0, i), 0.25f * past (10) + 0.75f * past (3)) << i;
    }
}

TEST (DryWetMixer, MixChangeGlidesWithoutAJump)
{
    DryWetMixer mixer;
    mixer.prepare (stereoSpec(), 0);
    mixer.reset (1.0f); // dry gain 0, wet 1
    mixer.setWetMixProportion (0.0f);

    // Dry all 1, wet all 0: the output is the dry gain, rising over 50 ms (2400 samples).
    float last = 0.0f;
    for (int b = 0; b < 2400 / mixerBlock + 2; ++b)
    {
        juce::AudioBuffer<float> ones (2, mixerBlock);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (ones.getWritePointer (ch), 1.0f, mixerBlock);
        juce::dsp::AudioBlock<float> dryBlock (ones);
        mixer.pushDrySamples (dryBlock, DryTap {});
        ImpulseBlock wet;
        mixer.mixWetSamples (wet.block());
        for (int i = 0; i < mixerBlock; ++i)
        {
            const float v = wet.buffer.getSample (0, i);
            EXPECT_GE (v, last);
            EXPECT_LE (v - last, 2.0f / 2400.0f);
            last = v;
        }
    }
    EXPECT_FLOAT_EQ (last, 1.0f);
}
