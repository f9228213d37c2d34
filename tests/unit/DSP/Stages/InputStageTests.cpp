// The stages before the wet path: the finite check's two forms, and the
// input stage's order (scrub, bypass capture, high-pass).

#include "../../../../Source/DSP/Stages/FiniteCheck.h"
#include "../../../../Source/DSP/Stages/InputStage.h"

#include <gtest/gtest.h>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float quietNan = std::numeric_limits<float>::quiet_NaN();
constexpr float largest = std::numeric_limits<float>::max();
constexpr float tiniest = std::numeric_limits<float>::denorm_min();
} // namespace

TEST (FiniteCheck, VectorAndPortableFormsAgreeForEveryValueAtEveryPosition)
{
    // Each value alone in otherwise finite data, at every position of
    // lengths that cover whole vectors, the tail and both together.
    struct Case
    {
        float value;
        bool finite;
    };
    const Case cases[] = { { 0.0f, true },  { -0.0f, true },     { largest, true },  { -largest, true }, { tiniest, true },
                           { inf, false },  { -inf, false },     { quietNan, false },     { -quietNan, false } };
    for (int n : { 1, 3, 4, 7, 8, 9, 15, 16, 17, 24, 31, 33, 64, 65 })
        for (const auto& c : cases)
            for (int at = 0; at < n; ++at)
            {
                std::vector<float> x ((size_t) n, 0.25f);
                x[(size_t) at] = c.value;
                EXPECT_EQ (finitecheck::allFinite (x.data(), n), c.finite) << "value " << c.value << " at " << at << " of " << n;
                for (const auto width : { coresupport::LoopWidth::baseline, coresupport::LoopWidth::avx2 })
                    EXPECT_EQ (finitecheck::allFinite (x.data(), n, width), c.finite)
                        << "value " << c.value << " at " << at << " of " << n << " width " << (int) width;
                EXPECT_EQ (finitecheck::allFinitePortable (x.data(), n), c.finite) << "value " << c.value << " at " << at << " of " << n;
                // A block of two channels (checked in one pass) with the value in either.
                std::vector<float> other ((size_t) n, -0.5f);
                for (int channel = 0; channel < 2; ++channel)
                {
                    float* channels[2] = { channel == 0 ? x.data() : other.data(), channel == 0 ? other.data() : x.data() };
                    EXPECT_EQ (finitecheck::allFinite (juce::dsp::AudioBlock<float> (channels, 2, (size_t) n)), c.finite)
                        << "value " << c.value << " at " << at << " of " << n << " in channel " << channel;
                }
            }
    EXPECT_TRUE (finitecheck::allFinite (nullptr, 0));
}

TEST (InputStage, ScrubsBeforeTheBypassLineAndTheHighPassAndReportsOnce)
{
    constexpr double sampleRate = 48000.0;
    constexpr int n = 32;
    using AC = juce::dsp::IIR::ArrayCoefficients<float>;
    InputStage stage;
    stage.prepare (sampleRate, new BiquadCoefficients (AC::makeHighPass (sampleRate, 30.0f, 0.707f)), 2);
    DryDelayLine bypass;
    bypass.prepare (2, 16, n);

    juce::AudioBuffer<float> buffer (2, n);
    for (int i = 0; i < n; ++i)
    {
        buffer.setSample (0, i, 0.5f);
        buffer.setSample (1, i, -0.5f);
    }
    buffer.setSample (0, 5, quietNan);
    buffer.setSample (1, 9, -inf);
    juce::dsp::AudioBlock<float> block (buffer);
    stage.process (block, bypass, DryTap {});

    // The bypass line holds the scrubbed input, not high-passed: 0 where
    // the non-finite samples were.
    EXPECT_EQ (bypass.getSample (0, 5), 0.0f);
    EXPECT_EQ (bypass.getSample (1, 9), 0.0f);
    EXPECT_EQ (bypass.getSample (0, 6), 0.5f);
    EXPECT_EQ (bypass.getSample (1, 8), -0.5f);

    // The block is high-passed and finite: a step through a 30 Hz high-pass
    // starts at the step and falls slowly; the gap dips it.
    EXPECT_TRUE (finitecheck::allFinite (block));
    EXPECT_NEAR (buffer.getSample (0, 0), 0.5f, 0.005f);
    EXPECT_NE (buffer.getSample (0, 0), 0.5f);
    EXPECT_GT (buffer.getSample (0, 4), 0.48f);
    EXPECT_LT (buffer.getSample (0, 5), 0.01f);
    EXPECT_LT (buffer.getSample (1, 4), -0.48f);

    const auto met = stage.takeNonFinite();
    EXPECT_TRUE (met.nan);
    EXPECT_TRUE (met.inf);
    const auto again = stage.takeNonFinite();
    EXPECT_FALSE (again.nan || again.inf);
}

TEST (InputStage, StereoHighPassWithLookaheadGivesEachChannelTheBitsItHasAlone)
{
    // Two channels run side by side must not change a bit of either: the
    // output, the sums of squares, the pre-emphasis filtered ahead and the
    // states carried to the next call, each against the channel through a
    // mono stage. Lengths cover whole groups of four, tails and single
    // samples; steps end on some calls only (the snap); the input has a
    // DC offset, loud noise and a silent stretch whose tail is snapped.
    constexpr double sampleRate = 44100.0;
    using AC = juce::dsp::IIR::ArrayCoefficients<float>;
    const auto hpDesign = AC::makeHighPass (sampleRate, 30.0f, 0.707f);
    const auto peDesign = AC::makeHighShelf (sampleRate, 2000.0f, 0.7f, 3.0f);
    BiquadTaps peTaps;
    peTaps.b0 = peDesign[0] / peDesign[3];
    peTaps.b1 = peDesign[1] / peDesign[3];
    peTaps.b2 = peDesign[2] / peDesign[3];
    peTaps.a1 = peDesign[4] / peDesign[3];
    peTaps.a2 = peDesign[5] / peDesign[3];
    const int lengths[] = { 64, 7, 1, 4, 3, 512, 5, 9, 2, 300, 33, 3000, 4096, 1001, 17 };

    for (bool following : { false, true })
        for (bool filter : { true, false })
        {
            SCOPED_TRACE (testing::Message() << (following ? "following the timeline" : "running free") << (filter ? ", filtered ahead" : ", sums only"));
            InputStage stereo, mono[2];
            stereo.prepare (sampleRate, new BiquadCoefficients (hpDesign), 2);
            for (auto& m : mono)
                m.prepare (sampleRate, new BiquadCoefficients (hpDesign), 1);
            stereo.setFollowingTimeline (following);
            for (auto& m : mono)
                m.setFollowingTimeline (following);
            DryDelayLine stereoBypass, monoBypass[2];
            stereoBypass.prepare (2, 16, 4096);
            for (auto& b : monoBypass)
                b.prepare (1, 16, 4096);

            std::array<float, 2> stereoPe[2] {}, monoPe[2][1] {};
            juce::AudioBuffer<float> stereoFiltered (2, 4096), monoFiltered[2] { { 1, 4096 }, { 1, 4096 } };
            double stereoSums[2] {}, monoSums[2][1] {};

            juce::Random random (88);
            int call = 0, at = 0;
            for (int n : lengths)
            {
                juce::AudioBuffer<float> in (2, n);
                for (int i = 0; i < n; ++i, ++at)
                {
                    const bool silent = at >= 1000 && at < 9000;
                    in.setSample (0, i, silent ? 0.0f : 0.3f + 0.6f * (random.nextFloat() - 0.5f));
                    in.setSample (1, i, silent ? 0.0f : -0.2f + 1.8f * (random.nextFloat() - 0.5f));
                }
                const bool endsStep = call++ % 3 != 1;

                juce::AudioBuffer<float> both (in);
                juce::dsp::AudioBlock<float> block (both);
                PreEmphasis::Lookahead ahead;
                ahead.sums = stereoSums;
                ahead.taps = peTaps;
                if (filter)
                {
                    ahead.state = stereoPe;
                    ahead.filtered = stereoFiltered.getArrayOfWritePointers();
                    ahead.numFiltered = 2;
                }
                ASSERT_TRUE (stereo.process (block, stereoBypass, DryTap {}, &ahead, endsStep));

                for (int c = 0; c < 2; ++c)
                {
                    juce::AudioBuffer<float> alone (1, n);
                    alone.copyFrom (0, 0, in, c, 0, n);
                    juce::dsp::AudioBlock<float> monoBlock (alone);
                    PreEmphasis::Lookahead monoAhead;
                    monoAhead.sums = monoSums[c];
                    monoAhead.taps = peTaps;
                    if (filter)
                    {
                        monoAhead.state = monoPe[c];
                        monoAhead.filtered = monoFiltered[c].getArrayOfWritePointers();
                        monoAhead.numFiltered = 1;
                    }
                    ASSERT_TRUE (mono[c].process (monoBlock, monoBypass[c], DryTap {}, &monoAhead, endsStep));

                    for (int i = 0; i < n; ++i)
                    {
                        ASSERT_EQ (both.getSample (c, i), alone.getSample (0, i)) << "channel " << c << ", sample " << i << " of " << n;
                        if (filter)
                        {
                            ASSERT_EQ (stereoFiltered.getSample (c, i), monoFiltered[c].getSample (0, i)) << "channel " << c << ", sample " << i << " of " << n;
                        }
                    }
                    EXPECT_EQ (stereoSums[c], monoSums[c][0]) << "channel " << c << ", call of " << n;
                    if (filter)
                    {
                        EXPECT_EQ (stereoPe[c][0], monoPe[c][0][0]);
                        EXPECT_EQ (stereoPe[c][1], monoPe[c][0][1]);
                    }
                }
            }
            // The long silence ended a call on a step, so its tail was
            // snapped (running free) before the noise came back.
            EXPECT_GT (at, 9000);
        }
}
