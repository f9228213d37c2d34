// Non-finite input: played as silence, reported once, and never left behind
// in a core, a filter or the limiter.

#include "DspTestKit.h"
#include "DSP/Cores/ChorusCoreGranular.h"
#include "DSP/Cores/ChorusCoreStochastic.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace dsptest;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr int badAt = 4800; // inside the fifth 1024-sample sub-block

/** Renders input through a fresh engine running coreId, with 1024-sample sub-blocks. */
Buffer renderThroughCore (int coreId, const Buffer& input, float mix = 0.5f)
{
    EngineRenderer r (rate, blockSize, 2, 1024);
    r.params.mix = mix;
    r.applyParams();
    r.selectModularCore (coreId);
    r.settle();

    // Same start for every run, the random cores included.
    auto* core = r.engine().getSwitcher().getActiveCore();
    core->reset();
    if (auto* granular = dynamic_cast<ChorusCoreGranular*> (core))
        granular->setRandomSeedForTesting (7);
    if (auto* stochastic = dynamic_cast<ChorusCoreStochastic*> (core))
        stochastic->setRandomSeedForTesting (7);
    return r.render (input);
}

int lastNonFiniteSample (const Buffer& b)
{
    int last = -1;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (ch, i)))
                last = std::max (last, i);
    return last;
}
} // namespace

TEST (DspNonFiniteInput, EveryCoreAndChannelPlaysItAsSilenceAndRecovers)
{
    const auto clean = multiSine (rate, { 220.0, 1000.0, 3300.0 }, 24000, 0.2f);
    const float badValues[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity() };

    for (int coreId = 0; coreId < CoreSwitcher::numCoreIds; ++coreId)
    {
        auto silenced = clean;
        silenced.setSample (0, badAt, 0.0f);
        silenced.setSample (1, badAt, 0.0f);
        const auto reference = renderThroughCore (coreId, silenced);

        for (int channel = 0; channel < 2; ++channel)
        {
            for (const float bad : badValues)
            {
                SCOPED_TRACE ("core " + std::to_string (coreId) + ", channel " + std::to_string (channel) + ", value " + std::to_string (bad));
                auto input = clean;
                input.setSample (channel, badAt, bad);
                input.setSample (1 - channel, badAt, 0.0f);
                const auto out = renderThroughCore (coreId, input);

                EXPECT_EQ (lastNonFiniteSample (out), -1);

                // The bad sample counts as silence: the result is the one of
                // a zero there, sample for sample.
                for (int ch = 0; ch < 2; ++ch)
                    EXPECT_EQ (maxAbsDifference (out, ch, reference, ch), 0.0);
            }
        }
    }
}

TEST (DspNonFiniteInput, TheLimiterKeepsWorkingOnTheChannelThatHadIt)
{
    // A +6 dBFS tone, one NaN on the left: both channels stay limited alike.
    auto input = sine (rate, 440.0, 48000, 2.0f);
    input.setSample (0, badAt, std::numeric_limits<float>::quiet_NaN());
    const auto out = renderThroughCore (0, input, 1.0f);

    EXPECT_EQ (lastNonFiniteSample (out), -1);
    const double left = peak (out, 0, 24000), right = peak (out, 1, 24000);
    EXPECT_LT (left, 1.5);
    EXPECT_NEAR (left, right, 0.02 * right);
}

TEST (DspNonFiniteInput, TheEngineReportsWhatItReplacedOnce)
{
    EngineRenderer r (rate, blockSize);
    auto input = silence (blockSize * 3);
    input.setSample (1, 10, std::numeric_limits<float>::infinity());
    input.setSample (0, blockSize + 3, std::numeric_limits<float>::quiet_NaN());

    std::vector<ChorusDspEngine::NonFiniteInput> seen;
    r.render (input, [&seen] (int, int, ChorusDspEngine& e) { seen.push_back (e.takeNonFiniteInput()); });
    seen.push_back (r.engine().takeNonFiniteInput());

    ASSERT_EQ (seen.size(), 4u);
    EXPECT_FALSE (seen[0].nan || seen[0].inf); // before the first block
    EXPECT_TRUE (seen[1].inf && ! seen[1].nan);
    EXPECT_TRUE (seen[2].nan && ! seen[2].inf);
    EXPECT_FALSE (seen[3].nan || seen[3].inf);
}
