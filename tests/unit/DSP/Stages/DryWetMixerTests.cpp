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

TEST (DryWetMixer, MixLawKeepsThePowerAndHoldsTheCoherentSum)
{
    // Outside the middle the powers add to 1; in it the amplitudes add to at
    // most +2.5 dB, the power dipping by at most 0.5 dB; the ends are the dry
    // or the wet alone to the bit; a mix outside 0..1 is held to it.
    struct Case { float mix, dry, wet; };
    for (const auto c : { Case { 0.0f, 1.0f, 0.0f }, Case { 0.25f, 0.9238795f, 0.3826834f }, Case { 0.75f, 0.3826834f, 0.9238795f },
                          Case { 1.0f, 0.0f, 1.0f }, Case { -0.5f, 1.0f, 0.0f }, Case { 1.5f, 0.0f, 1.0f } })
    {
        const auto g = mixLawGains (c.mix);
        EXPECT_NEAR (g.dry, c.dry, 1e-6f) << c.mix;
        EXPECT_NEAR (g.wet, c.wet, 1e-6f) << c.mix;
        EXPECT_NEAR (g.dry * g.dry + g.wet * g.wet, 1.0f, 1e-6f) << c.mix;
    }
    for (float m = 0.0f; m <= 1.0f; m += 0.01f)
    {
        const auto g = mixLawGains (m);
        EXPECT_LE (g.dry + g.wet, 1.3341f) << m;
        EXPECT_GE (10.0f * std::log10 (g.dry * g.dry + g.wet * g.wet), -0.51f) << m;
    }
    EXPECT_NEAR (mixLawGains (0.5f).dry, 0.667f, 1e-6f);
    EXPECT_EQ (mixLawGains (0.0f).dry, 1.0f);
    EXPECT_EQ (mixLawGains (0.0f).wet, 0.0f);
    EXPECT_EQ (mixLawGains (1.0f).dry, 0.0f);
    EXPECT_EQ (mixLawGains (1.0f).wet, 1.0f);
}

TEST (DryWetMixer, DryArrivesDelayedByTheTapAndWetIsScaled)
{
    // Mix 0.25: dry gain cos 22.5 degrees, wet gain sin 22.5 degrees. An
    // impulse pushed as dry comes out `delay` samples later; the wet block
    // (all 2) is scaled around it.
    const auto g = mixLawGains (0.25f);
    for (const int delay : { 0, 1, 37, 63, 200 })
    {
        DryWetMixer mixer;
        mixer.prepare (stereoSpec());
        mixer.reset (0.25f);
        DryDelayLine line;
        line.prepare (2, 1024, mixerBlock);

        std::vector<float> out;
        for (int b = 0; b < 5; ++b)
        {
            ImpulseBlock dry (b == 0 ? 0 : -1);
            line.process (dry.block(), DryTap { delay, delay });
            ImpulseBlock wet;
            for (int i = 0; i < mixerBlock; ++i)
                wet.buffer.setSample (1, i, 2.0f);
            mixer.mixWetSamples (wet.block(), line);
            for (int i = 0; i < mixerBlock; ++i)
            {
                out.push_back (wet.buffer.getSample (0, i));
                EXPECT_FLOAT_EQ (wet.buffer.getSample (1, i), 2.0f * g.wet + (b * mixerBlock + i == delay ? g.dry : 0.0f));
            }
        }
        for (int i = 0; i < (int) out.size(); ++i)
            EXPECT_FLOAT_EQ (out[(size_t) i], i == delay ? g.dry : 0.0f) << "delay " << delay << " sample " << i;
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
    mixer.prepare (stereoSpec());
    mixer.reset (1.0f); // dry gain 0, wet 1
    DryDelayLine line;
    line.prepare (2, 0, mixerBlock);
    mixer.setWetMixProportion (0.0f);

    // Dry all 1, wet all 0: the output is the dry gain, rising over 50 ms (2400 samples).
    float last = 0.0f;
    for (int b = 0; b < 2400 / mixerBlock + 2; ++b)
    {
        juce::AudioBuffer<float> ones (2, mixerBlock);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (ones.getWritePointer (ch), 1.0f, mixerBlock);
        juce::dsp::AudioBlock<float> dryBlock (ones);
        line.process (dryBlock, DryTap {});
        ImpulseBlock wet;
        mixer.mixWetSamples (wet.block(), line);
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

TEST (DryWetMixer, DryLineReadsTheDelayedInputAcrossTheRingsWrap)
{
    // Calls of uneven lengths walk the write position round the ring (256
    // samples here) so reads fall both in one piece and across its end; a
    // crossfaded tap between plain ones, and a reset, must not leave a read
    // pointing at samples of another call.
    struct Case
    {
        int delay;
        bool crossfadeEvery3rd;
    };
    for (const auto c : { Case { 0, false }, Case { 7, false }, Case { 100, false }, Case { 37, true } })
    {
        DryDelayLine line;
        line.prepare (2, 100, mixerBlock);
        std::vector<float> history[2];
        juce::Random random (c.delay + 1);
        std::vector<float> newW ((size_t) mixerBlock, 0.5f), oldW ((size_t) mixerBlock, 0.5f);
        for (int call = 0; call < 60; ++call)
        {
            if (call == 41)
            {
                line.reset();
                history[0].clear();
                history[1].clear();
            }
            const int n = 1 + (call * 23) % mixerBlock;
            juce::AudioBuffer<float> in (2, n);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    in.setSample (ch, i, random.nextFloat() - 0.5f);
            const bool fade = c.crossfadeEvery3rd && call % 3 == 0;
            const DryTap tap = fade ? DryTap { c.delay, 3, newW.data(), oldW.data() } : DryTap { c.delay, c.delay };
            line.process (juce::dsp::AudioBlock<float> (in), tap);
            for (int ch = 0; ch < 2; ++ch)
            {
                for (int i = 0; i < n; ++i)
                    history[ch].push_back (in.getSample (ch, i));
                const auto past = [&] (int i, int d)
                {
                    const int k = (int) history[ch].size() - n + i - d;
                    return k >= 0 ? history[ch][(size_t) k] : 0.0f;
                };
                for (int i = 0; i < n; ++i)
                {
                    const float expected = fade ? 0.5f * past (i, c.delay) + 0.5f * past (i, 3) : past (i, c.delay);
                    ASSERT_EQ (line.getSample (ch, i), expected) << "delay " << c.delay << " call " << call << " channel " << ch << " sample " << i;
                    ASSERT_EQ (line.getChannel (ch)[i], expected);
                }
            }
        }
    }
}

TEST (DryWetMixer, WetGainInTheMixGivesTheBitsOfAGainPassBeforeIt)
{
    // The core's wet gain taken in the mixer's pass must round as a pass of
    // its own before the mix did, at rest and while the gains glide, at
    // lengths that leave samples past the vector groups.
    for (const float wetGain : { 1.0f, 0.70710677f, 1.9f })
        for (const bool gliding : { false, true })
            for (const int n : { 64, 37, 5 })
            {
                DryWetMixer fused, separate;
                for (auto* m : { &fused, &separate })
                {
                    m->prepare (stereoSpec());
                    m->reset (0.35f);
                    if (gliding)
                        m->setWetMixProportion (0.8f);
                }
                DryDelayLine line;
                line.prepare (2, 16, mixerBlock);
                juce::Random random (n);
                for (int call = 0; call < 3; ++call)
                {
                    juce::AudioBuffer<float> dry (2, n), wetA (2, n), wetB (2, n);
                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < n; ++i)
                        {
                            dry.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
                            const float w = random.nextFloat() * 2.0f - 1.0f;
                            wetA.setSample (ch, i, w);
                            wetB.setSample (ch, i, w * wetGain);
                        }
                    line.process (juce::dsp::AudioBlock<float> (dry), DryTap { 3, 3 });
                    fused.mixWetSamples (juce::dsp::AudioBlock<float> (wetA), line, wetGain);
                    separate.mixWetSamples (juce::dsp::AudioBlock<float> (wetB), line);
                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < n; ++i)
                            ASSERT_EQ (wetA.getSample (ch, i), wetB.getSample (ch, i))
                                << "gain " << wetGain << (gliding ? " gliding" : " at rest") << " length " << n << " call " << call << " sample " << i;
                }
            }
}
