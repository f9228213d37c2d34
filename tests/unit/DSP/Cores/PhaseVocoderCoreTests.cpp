#include "FacelessTestUtil.h"
#include "DSP/Cores/ChorusCorePhaseVocoder.h"
#include "DSP/DspTestKit.h"
#include "../../../ToneDelay.h"

#include <gtest/gtest.h>
#include <cmath>
#include <complex>
#include <vector>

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

TEST (PhaseVocoderCore, TheFrameIsTheNearestPowerOfTwoTo23Milliseconds)
{
    struct Case { double rate; int frame; };
    const Case cases[] = { { 22050.0, 512 },   { 44100.0, 1024 },  { 48000.0, 1024 }, { 88200.0, 2048 },
                           { 96000.0, 2048 },  { 176400.0, 4096 }, { 192000.0, 4096 }, { 384000.0, 4096 },
                           { 8000.0, 256 },    { 0.0, 1024 } };
    for (const auto& c : cases)
        EXPECT_EQ (ChorusCorePhaseVocoder::frameSizeFor (c.rate), c.frame) << c.rate;

    // A prepare at another rate sizes every ring and the window to that frame.
    EngineHost host (192000.0, 2);
    ChorusCorePhaseVocoder core;
    prepareCore (core, host);
    const auto& s = core.getChannelState (0);
    EXPECT_EQ (core.getFrameSize(), 4096);
    EXPECT_EQ (core.getHopSize(), 1024);
    EXPECT_EQ (s.transform.size(), 8192u);
    EXPECT_EQ (s.magnitudes.size(), 2049u);
    EXPECT_EQ (s.outputReadIndex, (int) s.outputRing.size() - 1024);
    EXPECT_FLOAT_EQ (core.getWindow()[2048], 1.0f);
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
        run (v.core, v.host, buffer, blockSize, 0.0f);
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
    const double inputCentroid = tonedelay::energyCentre (buffer, 0);
    run (v.core, v.host, buffer, 64, 0.0f);
    EXPECT_NEAR (tonedelay::energyCentre (buffer, 0) - inputCentroid, 1024.0, 2.0);
    EXPECT_NEAR (tonedelay::energyCentre (buffer, 1) - inputCentroid, 1024.0, 2.0);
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
        run (v.core, v.host, buffer, 512, 0.0f);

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
    run (v.core, v.host, dc, 256, 0.0f);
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
        run (v.core, v.host, buffer, 512, 0.0f);
    }
    // Everything but the tone: the output's power less the tone's power.
    const double atTone = dsptest::magnitudeAt (buffer, 0, 48000.0, f, 0, 48000);
    const double power = std::pow (buffer.getRMSLevel (0, 0, 48000), 2.0);
    const double residual = std::max (0.0, power - atTone * atTone / 2.0);
    EXPECT_GT (atTone, 0.3);
    EXPECT_LT (residual, 1e-3 * atTone * atTone / 2.0);
}

namespace
{
/** In-place radix-2 complex FFT in double (sign -1 forward, +1 inverse,
    unscaled): the reference below must not share the core's transform. */
void referenceFft (std::vector<std::complex<double>>& a, int sign)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const double angle = sign * 2.0 * juce::MathConstants<double>::pi / (double) len;
        for (size_t i = 0; i < n; i += len)
            for (size_t k = 0; k < len / 2; ++k)
            {
                const auto w = std::polar (1.0, angle * (double) k);
                const auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
    }
}

/** The core's algorithm written out plainly in double precision with the
    library's atan2, sin and cos: frame n is taken when sample 256 (n + 1)
    has arrived and its windowed output starts at sample 256 (n + 1). */
std::vector<double> referenceVocoder (const std::vector<float>& input, double up, double down)
{
    constexpr int n = 1024, hop = 256, bins = 513;
    const double pi = juce::MathConstants<double>::pi, twoPi = 2.0 * pi, halfPi = pi / 2.0;
    std::vector<double> window (n), output (input.size() + 2 * n, 0.0);
    for (int k = 0; k < n; ++k)
        window[(size_t) k] = 0.5 * (1.0 - std::cos (twoPi * k / n));

    std::vector<double> previousPhases (bins, 0.0), phases (bins), mags (bins);
    std::vector<double> synthPhases[2] = { std::vector<double> (bins, 0.0), std::vector<double> (bins, 0.0) };
    std::vector<std::complex<double>> frame (n);
    const double ratios[2] = { up, down };

    for (size_t end = hop; end <= input.size(); end += hop)
    {
        for (int k = 0; k < n; ++k)
        {
            const long idx = (long) end - n + k;
            frame[(size_t) k] = idx >= 0 ? (double) input[(size_t) idx] * window[(size_t) k] : 0.0;
        }
        referenceFft (frame, -1);
        for (int k = 0; k < bins; ++k)
        {
            mags[(size_t) k] = std::abs (frame[(size_t) k]);
            phases[(size_t) k] = std::atan2 (frame[(size_t) k].imag(), frame[(size_t) k].real());
        }

        std::vector<std::complex<double>> spectrum (n, 0.0);
        for (int v = 0; v < 2; ++v)
        {
            std::vector<double> synthMags (bins, 0.0);
            const auto previousSynthPhases = synthPhases[v]; // several bins may land on one
            for (int k = 1; k <= 511; ++k)
            {
                const double delta = std::remainder (phases[(size_t) k] - previousPhases[(size_t) k] - k * halfPi, twoPi);
                const double h = (delta / halfPi + k) * ratios[v];
                if (! (h + 0.5 >= 1.0 && h + 0.5 < 512.0))
                    continue;
                const auto t = (size_t) (h + 0.5);
                synthMags[t] += mags[(size_t) k];
                synthPhases[v][t] = std::remainder (previousSynthPhases[t] + h * halfPi, twoPi);
            }
            for (size_t m = 1; m <= 511; ++m)
                spectrum[m] += 0.5 * std::polar (synthMags[m], synthPhases[v][m]);
        }
        previousPhases = phases;

        for (size_t m = 1; m <= 511; ++m)
            spectrum[(size_t) n - m] = std::conj (spectrum[m]);
        referenceFft (spectrum, 1);
        for (int k = 0; k < n; ++k)
            output[end + (size_t) k] += spectrum[(size_t) k].real() / n * window[(size_t) k] * (2.0 / 3.0);
    }
    output.resize (input.size());
    return output;
}
} // namespace

TEST (PhaseVocoderCore, MatchesTheExactFormWithinItsStatedError)
{
    // Four tones well apart, off the bin centres and away from half-bin
    // boundaries after the detune (a bin landing on the other side of one
    // would be a different, equally valid, choice rather than an error).
    // Over three seconds the fast arctangent, sine and cosine and the single
    // precision phase sums must stay within 1e-4 of the output's peak of the
    // same algorithm in double precision with the library functions.
    struct Tone { double bin, amplitude; };
    const Tone tones[] = { { 23.3, 0.3 }, { 71.7, 0.25 }, { 140.2, 0.2 }, { 310.4, 0.15 } };
    const int total = 3 * 48000;
    std::vector<float> input ((size_t) total);
    for (int i = 0; i < total; ++i)
    {
        double x = 0.0;
        for (const auto& t : tones)
            x += t.amplitude * std::sin (juce::MathConstants<double>::twoPi * t.bin * i / 1024.0 + t.bin);
        input[(size_t) i] = (float) x;
    }

    for (float cents : { 0.0f, 300.0f, -300.0f, 100.0f })
    {
        SCOPED_TRACE (cents);
        Vocoder v (cents, 1);
        juce::AudioBuffer<float> buffer (1, total);
        std::copy (input.begin(), input.end(), buffer.getWritePointer (0));
        run (v.core, v.host, buffer, 512, 0.0f);

        // The ratios exactly as the core forms them.
        const auto reference = referenceVocoder (input, (double) std::pow (2.0f, cents / 1200.0f), (double) std::pow (2.0f, -cents / 1200.0f));
        double peak = 0.0, worst = 0.0;
        for (int i = 0; i < total; ++i)
        {
            peak = std::max (peak, std::abs (reference[(size_t) i]));
            worst = std::max (worst, std::abs (reference[(size_t) i] - (double) buffer.getSample (0, i)));
        }
        EXPECT_GT (peak, 0.3);
        EXPECT_LT (worst, 1e-4 * peak) << "worst " << worst << " peak " << peak;
    }
}
