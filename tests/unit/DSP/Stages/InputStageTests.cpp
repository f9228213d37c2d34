// The stages before the wet path: the finite check's two forms, and the
// input stage's order (scrub, bypass capture, high-pass).

#include "../../../../Source/DSP/Stages/FiniteCheck.h"
#include "../../../../Source/DSP/Stages/InputStage.h"

#include <gtest/gtest.h>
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
    for (int n : { 1, 3, 4, 7, 8, 9, 15, 16, 17, 33 })
        for (const auto& c : cases)
            for (int at = 0; at < n; ++at)
            {
                std::vector<float> x ((size_t) n, 0.25f);
                x[(size_t) at] = c.value;
                EXPECT_EQ (finitecheck::allFinite (x.data(), n), c.finite) << "value " << c.value << " at " << at << " of " << n;
                EXPECT_EQ (finitecheck::allFinitePortable (x.data(), n), c.finite) << "value " << c.value << " at " << at << " of " << n;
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
