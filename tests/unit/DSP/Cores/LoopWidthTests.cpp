// The AVX2 build of the cores' element-wise loops against the baseline one:
// the same bits, read by read and over whole renders.

#include "../CoreHarness.h"
#include "DSP/Cores/ChorusCoreFormant.h"
#include "DSP/Cores/ChorusCoreOrbit.h"
#include "DSP/Cores/ChorusCorePhaseVocoder.h"
#include "DSP/Cores/ChorusCorePhaseWarped.h"
#include "DSP/Cores/ChorusCoreThiran.h"
#include "DSP/FastMath.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <type_traits>
#include <vector>

using coresupport::LoopWidth;

namespace
{
bool sameBits (const float* a, const float* b, int n)
{
    return std::memcmp (a, b, sizeof (float) * (size_t) n) == 0;
}

void skipWithoutAvx2()
{
    if (! coresupport::hasAvx2Loops())
        GTEST_SKIP() << "this processor has no AVX2";
}

/** Three channels (a pair and a lone one) through a core with moving LFOs,
    colour and centre, in blocks of 100 so the eight-sample groups straddle
    the block ends. The input is a sawtooth gliding from 110 to 300 Hz under
    a little noise, so a pitch tracker has a period to find and follow. */
juce::AudioBuffer<float> render (ChorusCore& core, const std::function<void (LoopWidth)>& setWidth, LoopWidth width)
{
    coreharness::CoreHarness harness (48000.0, 3, 100);
    harness.setControls (1.3f, 0.8f, 0.6f);
    setWidth (width);
    harness.prepare (core);

    constexpr int length = 9600, block = 100;
    juce::AudioBuffer<float> buffer (3, length);
    std::mt19937 gen (11);
    std::uniform_real_distribution<float> dist (-0.1f, 0.1f);
    double phase = 0.0;
    for (int i = 0; i < length; ++i)
    {
        phase += (110.0 + 190.0 * i / length) / 48000.0;
        const float saw = (float) (2.0 * (phase - std::floor (phase)) - 1.0);
        for (int ch = 0; ch < 3; ++ch)
            buffer.setSample (ch, i, 0.8f * saw + dist (gen));
    }

    for (int start = 0; start < length; start += block)
    {
        for (int i = 0; i < block; ++i)
        {
            const double t = (double) (start + i) / 48000.0;
            harness.leftLfo[(size_t) i] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * 3.0 * t);
            harness.rightLfo[(size_t) i] = (float) std::cos (2.0 * juce::MathConstants<double>::pi * 3.0 * t);
        }
        harness.setControls (1.3f, 0.8f, (float) start / (float) length);
        juce::dsp::AudioBlock<float> audio (buffer.getArrayOfWritePointers(), 3, (size_t) start, block);
        // The centre sweeps down to the shortest delays, where reads touch the newest samples.
        harness.process (core, audio, 12.0f - 11.9f * (float) start / (float) length);
    }
    return buffer;
}

template <typename Core>
void expectWidthsAgree (const char* name)
{
    Core baseline, wide;
    // The multi-tap core's fast reads fuse their multiply-adds where AVX2
    // has them; its exact forms are the ones both builds share bit for bit.
    const fastmath::ScopedExactForms exactForms (std::is_same_v<Core, ChorusCoreThiran>);
    const auto a = render (baseline, [&] (LoopWidth w) { baseline.setLoopWidth (w); }, LoopWidth::baseline);
    const auto b = render (wide, [&] (LoopWidth w) { wide.setLoopWidth (w); }, LoopWidth::avx2);
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        EXPECT_TRUE (sameBits (a.getReadPointer (ch), b.getReadPointer (ch), a.getNumSamples())) << name << " channel " << ch;
    EXPECT_GT (a.getMagnitude (0, a.getNumSamples()), 0.1f) << name;
}
} // namespace

TEST (LoopWidth, CatmullRomReadsGiveTheScalarReadAtEveryWidth)
{
    // A ring of noise; positions over the whole ring, the first and last
    // slots included (whose points wrap round the ring's end), and a ragged
    // count so every build ends in a tail.
    constexpr int size = 64, mask = size - 1;
    std::vector<float> ring (size);
    std::mt19937 gen (3);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    for (auto& v : ring)
        v = dist (gen);

    std::vector<float> positions;
    for (float p = 0.0f; p < (float) size; p += 0.37f)
        positions.push_back (p);
    for (float p : { 0.0f, 0.999f, 1.0f, 61.0f, 61.5f, 62.0f, 62.999f, 63.0f, 63.99f })
        positions.push_back (p);
    const int n = (int) positions.size();
    ASSERT_NE (n % 8, 0);

    std::vector<float> expected ((size_t) n);
    for (int i = 0; i < n; ++i)
        expected[(size_t) i] = coresupport::catmullRom (ring.data(), mask, positions[(size_t) i]);

    for (auto width : { LoopWidth::baseline, coresupport::widestLoops() })
    {
        std::vector<float> out ((size_t) n, -99.0f);
        coresupport::catmullRomReads (ring.data(), mask, positions.data(), out.data(), n, width);
        EXPECT_TRUE (sameBits (out.data(), expected.data(), n)) << (int) width;

        // Read in place: the positions' array takes the reads.
        auto inPlace = positions;
        coresupport::catmullRomReads (ring.data(), mask, inPlace.data(), inPlace.data(), n, width);
        EXPECT_TRUE (sameBits (inPlace.data(), expected.data(), n)) << (int) width;
    }
}

TEST (LoopWidth, MultiTapCoreFastFormsOfBothBuildsLieWithinAHairOfEachOther)
{
    skipWithoutAvx2();
    ChorusCoreThiran baseline, wide;
    const auto a = render (baseline, [&] (LoopWidth w) { baseline.setLoopWidth (w); }, LoopWidth::baseline);
    const auto b = render (wide, [&] (LoopWidth w) { wide.setLoopWidth (w); }, LoopWidth::avx2);
    float worst = 0.0f;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    // A few float steps of a read at this level, far below -90 dB of it.
    EXPECT_LT (worst, 1.0e-6f * a.getMagnitude (0, a.getNumSamples()));
    EXPECT_GT (a.getMagnitude (0, a.getNumSamples()), 0.1f);
}

TEST (LoopWidth, CoresRenderTheSameBitsInBothBuilds)
{
    skipWithoutAvx2();
    expectWidthsAgree<ChorusCoreThiran> ("thiran");
    expectWidthsAgree<ChorusCorePhaseWarped> ("phase warp");
    expectWidthsAgree<ChorusCoreOrbit> ("orbit");
    expectWidthsAgree<ChorusCoreFormant> ("formant");
    expectWidthsAgree<ChorusCorePhaseVocoder> ("phase vocoder");
}

// The phase-warp and orbit cores' sine loops run sixteen wide where the
// processor has AVX-512 (and the phase-warp core's phases in runs of exact
// products): still the baseline build's bits, at every rate, at host blocks
// of one sample (every loop all tail), of odd lengths, of whole passes and
// of changing sizes, and with a colour that moves every block.
TEST (LoopWidth, OwnPhaseCoresKeepTheirBitsAtEveryRateAndHostBlock)
{
    skipWithoutAvx2();
    struct Schedule { const char* name; std::vector<int> blocks; };
    const Schedule schedules[] {
        { "1", { 1 } }, { "37", { 37 } }, { "64", { 64 } }, { "512", { 512 } }, { "changing", { 1, 37, 512, 64, 300, 7, 256 } },
    };
    for (double rate : { 44100.0, 96000.0, 192000.0 })
        for (const auto& schedule : schedules)
            for (int which = 0; which < 2; ++which)
            {
                SCOPED_TRACE (std::string (which == 0 ? "phase warp" : "orbit") + " at " + std::to_string ((int) rate)
                              + " Hz, blocks of " + schedule.name);
                auto renderAt = [&] (LoopWidth width)
                {
                    std::unique_ptr<ChorusCore> core;
                    if (which == 0)
                    {
                        auto warp = std::make_unique<ChorusCorePhaseWarped>();
                        warp->setLoopWidth (width);
                        core = std::move (warp);
                    }
                    else
                    {
                        auto orbit = std::make_unique<ChorusCoreOrbit>();
                        orbit->setLoopWidth (width);
                        core = std::move (orbit);
                    }
                    coreharness::CoreHarness harness (rate, 2, 512);
                    harness.setControls (2.3f, 0.8f, 0.2f);
                    harness.prepare (*core);
                    const int length = (int) (0.4 * rate);
                    juce::AudioBuffer<float> buffer (2, length);
                    for (int i = 0; i < length; ++i)
                        for (int ch = 0; ch < 2; ++ch)
                            buffer.setSample (ch, i, 0.5f * (float) std::sin (0.05 * i + ch) + 0.3f * (float) std::sin (0.31 * i));
                    int next = 0;
                    for (int start = 0; start < length;)
                    {
                        const int block = std::min (schedule.blocks[(size_t) next++ % schedule.blocks.size()], length - start);
                        harness.setControls (2.3f, 0.8f, 0.2f + 0.6f * (float) start / (float) length);
                        juce::dsp::AudioBlock<float> audio (buffer.getArrayOfWritePointers(), 2, (size_t) start, (size_t) block);
                        harness.process (*core, audio, 9.0f);
                        start += block;
                    }
                    return buffer;
                };
                const auto a = renderAt (LoopWidth::baseline);
                const auto b = renderAt (LoopWidth::avx2);
                for (int ch = 0; ch < 2; ++ch)
                    EXPECT_TRUE (sameBits (a.getReadPointer (ch), b.getReadPointer (ch), a.getNumSamples())) << "channel " << ch;
                EXPECT_GT (a.getMagnitude (0, a.getNumSamples()), 0.1f);
            }
}

// Where the processor has AVX-512 the multi-tap core runs its per-chunk work
// as one sixteen-wide build, its delay smoothers, satellites' delays and
// read splits in one pass. Its fast forms must give the AVX2 loops' bits:
// at blocks of one sample (every step a tail), of odd lengths, of whole
// steps and of changing sizes, with a channel pair and a lone channel, the
// centre buffer stepping and ramping down to the shortest delays, the rate
// moving, and an LFO that is not a number for a few samples (held to the
// shortest delay in both).
TEST (LoopWidth, MultiTapCoreWideBuildGivesTheAvx2BuildsBits)
{
    skipWithoutAvx2();
    struct Schedule { const char* name; std::vector<int> blocks; };
    const Schedule schedules[] {
        { "1", { 1 } }, { "37", { 37 } }, { "64", { 64 } }, { "512", { 512 } }, { "changing", { 1, 37, 512, 64, 300, 7, 256, 16, 15 } },
    };
    for (double rate : { 44100.0, 96000.0 })
        for (const auto& schedule : schedules)
        {
            SCOPED_TRACE (std::to_string ((int) rate) + " Hz, blocks of " + schedule.name);
            const int length = (int) rate / 4;
            std::vector<float> centre ((size_t) length);
            for (int i = 0; i < length; ++i)
                centre[(size_t) i] = i < length / 3 ? 9.0f : (i < length / 2 ? 14.0f : 14.0f - 13.95f * (float) (i - length / 2) / (float) (length / 2));
            auto renderAt = [&] (bool wideBuild)
            {
                const fastmath::ScopedExactForms fastForms (false);
                ChorusCoreThiran core;
                core.setLoopWidth (LoopWidth::avx2);
                core.setWideBuild (wideBuild);
                coreharness::CoreHarness harness (rate, 3, 512);
                harness.setControls (1.3f, 1.0f, 0.6f);
                harness.prepare (core);
                juce::AudioBuffer<float> buffer (3, length);
                std::mt19937 gen (5);
                std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
                for (int ch = 0; ch < 3; ++ch)
                    for (int i = 0; i < length; ++i)
                        buffer.setSample (ch, i, dist (gen));
                size_t next = 0;
                for (int start = 0; start < length;)
                {
                    const int len = std::min (schedule.blocks[next++ % schedule.blocks.size()], length - start);
                    for (int i = 0; i < len; ++i)
                    {
                        const double t = (double) (start + i) / rate;
                        const bool broken = start + i >= length / 5 && start + i < length / 5 + 3;
                        harness.leftLfo[(size_t) i] = broken ? std::nanf ("") : (float) std::sin (2.0 * juce::MathConstants<double>::pi * 2.0 * t);
                        harness.rightLfo[(size_t) i] = (float) std::cos (2.0 * juce::MathConstants<double>::pi * 2.0 * t);
                    }
                    harness.setControls (start < length / 2 ? 1.3f : 6.0f, 1.0f, 0.6f);
                    harness.context.centreDelayMs = centre.data() + start;
                    harness.context.bufferLength = len;
                    juce::dsp::AudioBlock<float> audio (buffer.getArrayOfWritePointers(), 3, (size_t) start, (size_t) len);
                    harness.process (core, audio, centre[(size_t) start]);
                    start += len;
                }
                return buffer;
            };
            const auto wide = renderAt (true), avx2 = renderAt (false);
            for (int ch = 0; ch < 3; ++ch)
            {
                EXPECT_TRUE (sameBits (wide.getReadPointer (ch), avx2.getReadPointer (ch), length)) << "channel " << ch;
                EXPECT_GT (avx2.getMagnitude (ch, 0, length), 0.1f) << "channel " << ch;
            }
        }
}
