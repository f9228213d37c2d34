#include "FacelessTestUtil.h"
#include "DSP/Cores/ChorusCorePhaseVocoder.h"
#include "DSP/DspTestKit.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace facelesstest;

namespace
{
struct Vocoder
{
    explicit Vocoder (float cents, int numChannels = 2) : Vocoder (cents, cents, numChannels) {}
    Vocoder (float baseCents, float highCents, int numChannels = 2)
        : host (48000.0, numChannels)
    {
        host.set (Field::facelessPhaseVocoderDetuneBaseCents, baseCents);
        host.set (Field::facelessPhaseVocoderDetuneHighCents, highCents);
        prepareCore (core, host);
    }

    EngineHost host;
    ChorusCorePhaseVocoder core;
};

constexpr double binHz = 48000.0 / 1024.0;

/** Energy centroid (in samples) of a channel. */
double energyCentroid (const juce::AudioBuffer<float>& b, int channel)
{
    double sum = 0, weighted = 0;
    for (int i = 0; i < b.getNumSamples(); ++i)
    {
        const double e = (double) b.getSample (channel, i) * b.getSample (channel, i);
        sum += e;
        weighted += e * i;
    }
    return weighted / sum;
}
} // namespace

TEST (PhaseVocoderCore, StateSizesAndTheStartingReadIndex)
{
    Vocoder v (0.0f);
    const auto& s = v.core.getChannelState (1);
    EXPECT_EQ (s.inputRing.size(), 1032u);
    EXPECT_EQ (s.transform.size(), 2048u);
    EXPECT_EQ (s.magnitudes.size(), 513u);
    EXPECT_EQ (s.voices[1].previousSynthesisPhases.size(), 513u);
    EXPECT_EQ (s.outputRing.size(), 4096u);
    EXPECT_EQ (s.outputReadIndex, 3840);
    EXPECT_EQ (s.outputWritePosition, 0);
    EXPECT_EQ (v.core.getWindow()[0], 0.0f);
    EXPECT_FLOAT_EQ (v.core.getWindow()[512], 1.0f);
    EXPECT_FLOAT_EQ (v.core.getWindow()[256], 0.5f);
}

TEST (PhaseVocoderCore, FirstHopIsSilentAndTheFirstFrameFollowsAtOnce)
{
    // The first frame is computed on the 256th sample and its output starts
    // being read on the next one; its window starts at exactly 0, so the
    // first audible sample is 257.
    for (int blockSize : { 1, 64, 300 })
    {
        Vocoder v (0.0f);
        auto buffer = makeNoise (2, 2048);
        run (v.core, *v.host.engine, buffer, blockSize, 0.0f);
        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i <= 256; ++i)
                ASSERT_EQ (buffer.getSample (ch, i), 0.0f) << "block " << blockSize << " sample " << i;
            EXPECT_NE (buffer.getSample (ch, 257), 0.0f) << "block " << blockSize;
        }
    }
}

TEST (PhaseVocoderCore, OutputLagsTheInputBy1024Samples)
{
    // A tone under a broad Gaussian envelope: whatever happens to its phase,
    // its energy comes out centred exactly 1024 samples later.
    Vocoder v (0.0f);
    const int total = 20000;
    const double centre = 8000.0, sigma = 1500.0;
    juce::AudioBuffer<float> buffer (2, total);
    for (int i = 0; i < total; ++i)
    {
        const double env = std::exp (-0.5 * std::pow ((i - centre) / sigma, 2.0));
        const float x = (float) (0.5 * env * std::sin (juce::MathConstants<double>::twoPi * 64.0 * binHz * i / 48000.0));
        buffer.setSample (0, i, x);
        buffer.setSample (1, i, x);
    }
    const double inputCentroid = energyCentroid (buffer, 0);
    run (v.core, *v.host.engine, buffer, 64, 0.0f);
    EXPECT_NEAR (energyCentroid (buffer, 0) - inputCentroid, 1024.0, 2.0);
    EXPECT_NEAR (energyCentroid (buffer, 1) - inputCentroid, 1024.0, 2.0);
}

TEST (PhaseVocoderCore, VoicesMoveTheToneByTheDetune)
{
    // Without a colour buffer the colour is 0.45.
    struct Case { float baseCents, highCents; double cents; };
    const Case cases[] = { { 0.0f, 0.0f, 0.0 }, { 100.0f, 100.0f, 100.0 }, { 0.0f, 100.0f, 45.0 } };
    const double f = 64.0 * binHz; // 3000 Hz
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.cents);
        Vocoder v (c.baseCents, c.highCents);
        auto buffer = makeSine (2, 48000, f, 48000.0, 0.5f);
        run (v.core, *v.host.engine, buffer, 512, 0.0f);

        const double up = f * std::pow (2.0, c.cents / 1200.0);
        const double down = f * std::pow (2.0, -c.cents / 1200.0);
        const double atUp = dsptest::magnitudeAt (buffer, 0, 48000.0, up, 8192, 48000);
        const double atDown = dsptest::magnitudeAt (buffer, 0, 48000.0, down, 8192, 48000);
        EXPECT_GT (atUp, 0.1);
        EXPECT_GT (atDown, 0.1);
        if (c.cents >= 45.0)
        {
            const double atInput = dsptest::magnitudeAt (buffer, 0, 48000.0, f, 8192, 48000);
            EXPECT_LT (atInput, 0.25 * std::min (atUp, atDown));
        }
    }
}

TEST (PhaseVocoderCore, DcIsNeverResynthesised)
{
    Vocoder v (0.0f);
    juce::AudioBuffer<float> dc (2, 16384);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (dc.getWritePointer (ch), 0.5f, 16384);
    run (v.core, *v.host.engine, dc, 256, 0.0f);
    EXPECT_LT (dc.getMagnitude (0, 4096, 12288), 1e-3f);
}

TEST (PhaseVocoderCore, LongRunsKeepTheirPitchAndLevel)
{
    // A high tone's synthesis phase advances by ~300 radians per frame. Kept
    // within a turn, the tone still comes out clean after a minute; left to
    // grow, single precision would have turned it into noise by then.
    Vocoder v (0.0f, 1);
    const double f = 200.0 * binHz; // 9375 Hz
    const int total = 48000 * 60;
    juce::AudioBuffer<float> buffer (1, 48000);
    double phase = 0.0;
    for (int start = 0; start < total; start += 48000)
    {
        for (int i = 0; i < 48000; ++i)
        {
            buffer.setSample (0, i, (float) (0.5 * std::sin (phase)));
            phase = std::fmod (phase + juce::MathConstants<double>::twoPi * f / 48000.0, juce::MathConstants<double>::twoPi);
        }
        run (v.core, *v.host.engine, buffer, 512, 0.0f);
    }
    // Everything but the tone: the output's power less the tone's power.
    const double atTone = dsptest::magnitudeAt (buffer, 0, 48000.0, f, 0, 48000);
    const double power = std::pow (buffer.getRMSLevel (0, 0, 48000), 2.0);
    const double residual = std::max (0.0, power - atTone * atTone / 2.0);
    EXPECT_GT (atTone, 0.3);
    EXPECT_LT (residual, 1e-3 * atTone * atTone / 2.0);
}
