// Levels through the bundle as a host runs it: no engine but the phase
// vocoder adds latency, and mix 0 gives the input back.

#include "IntegrationFixture.h"

#include <cmath>

using namespace marivolute::host;
using namespace marivolute::host::testing;

namespace
{
constexpr int block = 512;
const char* const engineNames[] = { "Green", "Blue", "Red", "Purple", "Black" };

std::string slotName (const char* engine, bool hq) { return std::string (engine) + (hq ? " HQ" : " NQ"); }
} // namespace

TEST_F (MarivoluteVst3, EveryEngineInBothQualitiesPlaysWithoutLatency)
{
    for (const char* engine : engineNames)
        for (const bool hq : { false, true })
        {
            ASSERT_TRUE (host->setParameter ("engineColor", engine).wasOk());
            ASSERT_TRUE (host->setParameterNormalised ("hq", hq ? 1.0f : 0.0f).wasOk());
            processSome (*host);
            pumpMessages (200);
            EXPECT_EQ (host->getLatencySamples(), 0) << slotName (engine, hq);
        }
}

TEST_F (MarivoluteVst3, MixZeroIsTheInputItselfSampleForSample)
{
    // A mastered track peaks just under full scale: every sample comes back
    // as it went in, at every rate.
    ASSERT_TRUE (host->setParameterNormalised ("mix", 0.0f).wasOk());
    for (const double r : { 44100.0, 96000.0 })
    {
        host->prepare (r, block);
        pumpMessages (200);
        ASSERT_EQ (host->getLatencySamples(), 0) << r;

        juce::AudioBuffer<float> in (2, (int) r);
        SignalSpec noise;
        noise.kind = SignalSpec::Kind::noise;
        generateSignal (noise, 0.9886f, r, in); // -0.1 dBFS
        auto out = in;
        host->process (out, block);
        int changed = 0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < in.getNumSamples(); ++i)
                changed += out.getSample (ch, i) != in.getSample (ch, i) ? 1 : 0;
        EXPECT_EQ (changed, 0) << r;
    }
}
