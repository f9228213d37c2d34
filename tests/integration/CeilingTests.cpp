// The output never passes full scale, through the bundle as a host runs it:
// every engine in both qualities at mix 0, 50 and 100 %, on a saw pad
// peaking at -1 dBFS and on a full-scale sine. Below the ceiling the output
// is the input, later by exactly the latency the host is told.

#include "IntegrationFixture.h"

#include <cmath>

using namespace marivolute::host;
using namespace marivolute::host::testing;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
const float ceiling = std::pow (10.0f, -0.1f / 20.0f);

/** Four-note chord of detuned saws in stereo, its sample peak at -1 dBFS. */
juce::AudioBuffer<float> sawPad (double seconds)
{
    juce::AudioBuffer<float> pad (2, (int) (rate * seconds));
    const double notes[] = { 130.81, 164.81, 196.0, 261.63 };
    auto saw = [] (double phase) { return (float) (2.0 * (phase - std::floor (phase)) - 1.0); };
    for (int i = 0; i < pad.getNumSamples(); ++i)
    {
        const double t = i / rate;
        float l = 0.0f, r = 0.0f;
        for (const double f : notes)
        {
            l += saw (f * t) + saw (f * 1.003 * t + 0.3);
            r += saw (f * 0.998 * t + 0.1) + saw (f * 1.004 * t + 0.7);
        }
        pad.setSample (0, i, l);
        pad.setSample (1, i, r);
    }
    pad.applyGain (juce::Decibels::decibelsToGain (-1.0f) / pad.getMagnitude (0, pad.getNumSamples()));
    return pad;
}

juce::AudioBuffer<float> fullScaleSine (double seconds)
{
    juce::AudioBuffer<float> sine (2, (int) (rate * seconds));
    for (int i = 0; i < sine.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
            sine.setSample (ch, i, (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / rate));
    return sine;
}
} // namespace

TEST_F (MarivoluteVst3, NoEngineQualityOrMixPassesTheCeiling)
{
    const char* const engines[] = { "Green", "Blue", "Red", "Purple", "Black" };
    const float mixes[] = { 0.0f, 0.5f, 1.0f };
    const std::pair<const char*, juce::AudioBuffer<float>> inputs[] = { { "saw pad at -1 dBFS", sawPad (3.0) },
                                                                        { "0 dBFS sine", fullScaleSine (2.0) } };
    host.reset();
    for (const char* engine : engines)
        for (const bool hq : { false, true })
        {
            auto h = loadPlugin();
            ASSERT_NE (h, nullptr);
            ASSERT_TRUE (h->setParameter ("engineColor", engine).wasOk());
            ASSERT_TRUE (h->setParameterNormalised ("hq", hq ? 1.0f : 0.0f).wasOk());
            processSome (*h);
            pumpMessages (400); // the engine's own values arrive before the mix is set
            for (const float mix : mixes)
            {
                ASSERT_TRUE (h->setParameterNormalised ("mix", mix).wasOk());
                processSome (*h);
                for (const auto& [name, input] : inputs)
                {
                    auto buffer = input;
                    h->process (buffer, block);
                    const auto out = measure (buffer);
                    ASSERT_TRUE (out.finite);
                    EXPECT_LE (out.maxPeak(), ceiling) << engine << (hq ? " HQ" : " NQ") << ", mix " << mix * 100.0f << " %, " << name
                                                       << ": " << juce::Decibels::gainToDecibels (out.maxPeak()) << " dBFS";
                }
            }
        }
}

TEST_F (MarivoluteVst3, BelowTheCeilingMixZeroIsTheInputLaterByTheDeclaredLatency)
{
    ASSERT_TRUE (host->setParameterNormalised ("mix", 0.0f).wasOk());
    for (const double r : { 44100.0, 96000.0 })
    {
        host->prepare (r, block);
        pumpMessages (200);
        const int latency = host->getLatencySamples();
        EXPECT_EQ (latency, (int) std::lround (r * 0.0015)) << r; // the limiter's 1.5 ms look-ahead

        juce::AudioBuffer<float> in (2, (int) r);
        SignalSpec noise;
        noise.kind = SignalSpec::Kind::noise;
        generateSignal (noise, 0.9f, r, in);
        auto out = in;
        host->process (out, block);
        float worst = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = latency + block; i < in.getNumSamples(); ++i)
                worst = std::max (worst, std::abs (out.getSample (ch, i) - in.getSample (ch, i - latency)));
        EXPECT_LT (worst, 1.0e-6f) << r;
    }
}
