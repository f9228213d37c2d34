#include "IntegrationFixture.h"

#include <cmath>
#include <complex>

using namespace marivolute::host;
using namespace marivolute::host::testing;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr double toneHz = 440.0;

/** Phase of the tone in a window, by correlation with a complex exponential. */
double tonePhase (const float* x, int start, int length)
{
    std::complex<double> sum;
    for (int i = 0; i < length; ++i)
    {
        const double w = 2.0 * juce::MathConstants<double>::pi * toneHz * (double) (start + i) / sampleRate;
        sum += (double) x[start + i] * std::complex<double> (std::cos (w), -std::sin (w));
    }
    return std::arg (sum);
}

/** Range of the tone's phase across windows: a modulated delay moves it. */
double phaseSwing (const juce::AudioBuffer<float>& out, int channel, int skip)
{
    constexpr int window = 2400; // a whole number of 440 Hz periods at 48 kHz (22)
    double lo = 1e9, hi = -1e9, previous = 0.0, unwrapped = 0.0;
    bool first = true;
    for (int start = skip; start + window <= out.getNumSamples(); start += window)
    {
        const double p = tonePhase (out.getReadPointer (channel), start, window);
        if (first)
            unwrapped = p;
        else
            unwrapped += std::remainder (p - previous, 2.0 * juce::MathConstants<double>::pi);
        previous = p;
        first = false;
        lo = std::min (lo, unwrapped);
        hi = std::max (hi, unwrapped);
    }
    return hi - lo;
}

} // namespace

class ChorusSound : public MarivoluteVst3,
                    public ::testing::WithParamInterface<std::tuple<const char*, bool>>
{
protected:
    void selectEngine (const char* engine, bool hq)
    {
        ASSERT_TRUE (host->setParameter ("engineColor", engine).wasOk());
        ASSERT_TRUE (host->setParameterNormalised ("hq", hq ? 1.0f : 0.0f).wasOk());
        processSome (*host);
        // The engine change re-announces that engine's values; let it settle
        // before the test writes its own.
        pumpMessages (400);
        processSome (*host);
    }
};

TEST_P (ChorusSound, EveryEngineModulatesTheDelayInStereo)
{
    const auto [engine, hq] = GetParam();
    selectEngine (engine, hq);
    ASSERT_TRUE (host->setParameter ("mix", "1").wasOk());
    ASSERT_TRUE (host->setParameter ("depth", "0.8").wasOk());
    ASSERT_TRUE (host->setParameter ("rate", "2.16").wasOk()); // Hz

    juce::AudioBuffer<float> buffer (2, (int) (sampleRate * 3.0));
    SignalSpec sine;
    sine.frequency = toneHz;
    generateSignal (sine, 0.4f, sampleRate, buffer);
    const auto input = measure (buffer);
    host->process (buffer, 512);
    const auto output = measure (buffer, (int) sampleRate / 2);

    ASSERT_TRUE (output.finite);
    EXPECT_GT (output.maxRms(), input.maxRms() * 0.25f) << "the wet signal is there";
    EXPECT_LT (output.maxPeak(), 2.0f);

    // A chorus moves the tone's phase as its delay sweeps, and left and right
    // sweep apart, except on Purple NQ, whose phase-warp motion is the same
    // on every channel by design.
    const int skip = (int) sampleRate / 2;
    EXPECT_GT (phaseSwing (buffer, 0, skip), 0.15) << engine;
    if (juce::String (engine) == "Purple" && ! hq)
        return;
    float maxDifference = 0.0f;
    for (int i = skip; i < buffer.getNumSamples(); ++i)
        maxDifference = std::max (maxDifference, std::abs (buffer.getSample (0, i) - buffer.getSample (1, i)));
    EXPECT_GT (maxDifference, 0.01f) << engine << ": left and right should differ";
}

INSTANTIATE_TEST_SUITE_P (AllEngines, ChorusSound,
                          ::testing::Combine (::testing::Values ("Green", "Blue", "Red", "Purple", "Black"), ::testing::Bool()));

TEST_F (MarivoluteVst3, EngineSwitchesDuringAudioAreClickFree)
{
    ASSERT_TRUE (host->setParameter ("mix", "0.5").wasOk());
    host->prepare (sampleRate, 64);

    const int segment = (int) sampleRate / 2;
    const char* engines[] = { "Blue", "Red", "Purple", "Black", "Green", "Red" };
    SignalSpec sine;
    sine.frequency = toneHz;
    const float level = 0.4f;

    // One continuous tone, processed in 64-sample blocks, with an engine (or
    // quality) change at every segment boundary.
    juce::AudioBuffer<float> all (2, segment * (int) std::size (engines) * 2);
    generateSignal (sine, level, sampleRate, all);
    int position = 0;
    for (int i = 0; i < (int) std::size (engines) * 2; ++i)
    {
        if (i % 2 == 0)
            ASSERT_TRUE (host->setParameter ("engineColor", engines[i / 2]).wasOk());
        else
            ASSERT_TRUE (host->setParameterNormalised ("hq", (i / 2) % 2 == 0 ? 1.0f : 0.0f).wasOk());

        juce::AudioBuffer<float> part (all.getArrayOfWritePointers(), 2, position, segment);
        host->process (part, 64);
        position += segment;
    }

    // The largest step a 440 Hz tone can take between samples, with room for
    // the chorus's own sum of two voices and the saturation.
    const float toneStep = (float) (2.0 * juce::MathConstants<double>::pi * toneHz / sampleRate);
    float peak = 0.0f, worstStep = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 1024; i < all.getNumSamples(); ++i)
        {
            peak = std::max (peak, std::abs (all.getSample (ch, i)));
            worstStep = std::max (worstStep, std::abs (all.getSample (ch, i) - all.getSample (ch, i - 1)));
        }
    ASSERT_TRUE (std::isfinite (worstStep));
    EXPECT_LT (worstStep, toneStep * peak * 1.6f) << "a switch left a step beyond the tone's own slope";
}
