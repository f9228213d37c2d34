#include "IntegrationFixture.h"

#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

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
    ASSERT_TRUE (host->setParameter ("mix", "100").wasOk());
    ASSERT_TRUE (host->setParameter ("depth", "80").wasOk());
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
    ASSERT_TRUE (host->setParameter ("mix", "50").wasOk());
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

namespace
{
/** The tone's phase through the output, one value per tone period, unwrapped
    sample by sample: complex demodulation at the tone, averaged over whole
    periods. A modulated delay moves it at the LFO's rate. */
std::vector<double> phaseTrajectory (const float* x, int numSamples, double rate, double tone, int skip)
{
    const int period = (int) std::lround (rate / tone);
    std::vector<double> trajectory;
    double unwrapped = 0.0, previous = 0.0;
    bool first = true;
    for (int start = skip; start + period <= numSamples; start += period)
    {
        std::complex<double> sum;
        for (int i = start; i < start + period; ++i)
        {
            const double w = 2.0 * juce::MathConstants<double>::pi * tone * (double) i / rate;
            sum += (double) x[i] * std::complex<double> (std::cos (w), -std::sin (w));
        }
        const double p = std::arg (sum);
        unwrapped = first ? p : unwrapped + std::remainder (p - previous, 2.0 * juce::MathConstants<double>::pi);
        previous = p;
        first = false;
        trajectory.push_back (unwrapped);
    }
    return trajectory;
}

/** The frequency in [lo, hi] whose sine (any phase, plus an offset) fits the
    trajectory best, by least squares on a fine grid. */
double bestFittingHz (const std::vector<double>& y, double step, double lo, double hi)
{
    double best = lo, bestFit = -1.0;
    const double n = (double) y.size();
    for (double f = lo; f <= hi; f += (hi - lo) / 2000.0)
    {
        // Normal equations of y = a sin + b cos + c.
        double ss = 0, cc = 0, sc = 0, s1 = 0, c1 = 0, ys = 0, yc = 0, y1 = 0;
        for (size_t k = 0; k < y.size(); ++k)
        {
            const double w = 2.0 * juce::MathConstants<double>::pi * f * (double) k * step;
            const double s = std::sin (w), c = std::cos (w);
            ss += s * s; cc += c * c; sc += s * c; s1 += s; c1 += c;
            ys += y[k] * s; yc += y[k] * c; y1 += y[k];
        }
        const double m[3][4] = { { ss, sc, s1, ys }, { sc, cc, c1, yc }, { s1, c1, n, y1 } };
        double a[3][4];
        std::memcpy (a, m, sizeof (a));
        for (int i = 0; i < 3; ++i)
            for (int j = i + 1; j < 3; ++j)
            {
                const double r = a[j][i] / a[i][i];
                for (int k = i; k < 4; ++k)
                    a[j][k] -= r * a[i][k];
            }
        double sol[3];
        for (int i = 2; i >= 0; --i)
        {
            sol[i] = a[i][3];
            for (int k = i + 1; k < 3; ++k)
                sol[i] -= a[i][k] * sol[k];
            sol[i] /= a[i][i];
        }
        const double fit = sol[0] * ys + sol[1] * yc + sol[2] * y1; // explained sum of squares
        if (fit > bestFit)
        {
            bestFit = fit;
            best = f;
        }
    }
    return best;
}
} // namespace

// Rate's lowest and highest settings, measured from what the engine plays:
// the tone's phase swings at the LFO's rate.
TEST_F (MarivoluteVst3, RatePlaysItsLowestAndHighestSettings)
{
    ASSERT_TRUE (host->setParameter ("mix", "100").wasOk());
    ASSERT_TRUE (host->setParameter ("color", "0").wasOk());
    const struct { float normalised; const char* shown; double seconds, rate, tone; } settings[] = {
        { 1.0f, "20.0 Hz", 3.0, 48000.0, 1000.0 },
        { 0.0f, "0.005 Hz", 150.0, 8000.0, 200.0 },
    };
    for (const auto& s : settings)
    {
        SCOPED_TRACE (s.shown);
        ASSERT_TRUE (host->setParameterNormalised ("rate", s.normalised).wasOk());
        // A small depth at the top keeps the tone's phase steps below a turn.
        ASSERT_TRUE (host->setParameter ("depth", s.normalised > 0.5f ? "10" : "100").wasOk());
        processSome (*host);
        EXPECT_EQ (host->findParameter ("rate")->getCurrentValueAsText(), s.shown);

        host->prepare (s.rate, 512);
        juce::AudioBuffer<float> buffer (2, (int) (s.rate * s.seconds));
        SignalSpec sine;
        sine.frequency = s.tone;
        generateSignal (sine, 0.4f, s.rate, buffer);
        host->process (buffer, 512);

        const double expected = juce::String (s.shown).getDoubleValue();
        const auto trajectory = phaseTrajectory (buffer.getReadPointer (0), buffer.getNumSamples(), s.rate, s.tone, (int) (s.rate / 2));
        const double step = std::lround (s.rate / s.tone) / s.rate;
        const double measured = bestFittingHz (trajectory, step, expected * 0.5, expected * 1.5);
        EXPECT_NEAR (measured, expected, expected * 0.05) << "plays " << measured << " Hz";
    }
}

namespace
{
double maxStep (const juce::AudioBuffer<float>& b, int channel, int from, int to, int order)
{
    const float* x = b.getReadPointer (channel);
    double peak = 0.0;
    for (int i = from + order; i < to; ++i)
        peak = std::max (peak, (double) std::abs (order == 1 ? x[i] - x[i - 1] : x[i] - 2.0f * x[i - 1] + x[i - 2]));
    return peak;
}

/** Peak over [from, to) of what an eighth-order Butterworth high-pass at
    4 kHz lets through (in double). A gentler one lets the 440 Hz tone through
    at about -80 dBFS, and a tap whose delay moves raises the tone's pitch and
    so that leak: it would read a glide's Doppler as top end. */
double peakAbove4k (const juce::AudioBuffer<float>& b, int channel, int from, int to)
{
    struct Section
    {
        double b0, b1, a1, a2, z1 = 0.0, z2 = 0.0;
        Section (double q)
        {
            const double w = 2.0 * juce::MathConstants<double>::pi * 4000.0 / sampleRate, alpha = std::sin (w) / (2.0 * q);
            const double cw = std::cos (w), a0 = 1.0 + alpha;
            b0 = (1.0 + cw) / 2.0 / a0;
            b1 = -(1.0 + cw) / a0;
            a1 = -2.0 * cw / a0;
            a2 = (1.0 - alpha) / a0;
        }
        double operator() (double x) noexcept
        {
            const double y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b0 * x - a2 * y;
            return y;
        }
    };
    Section sections[] = { Section (0.5098), Section (0.6013), Section (0.9000), Section (2.5629) };
    double peak = 0.0;
    for (int i = 0; i < to; ++i)
    {
        double y = b.getSample (channel, i);
        for (auto& section : sections)
            y = section (y);
        if (i >= from)
            peak = std::max (peak, std::abs (y));
    }
    return peak;
}
} // namespace

// The host moves Colour at a block edge, the plug-in at its other values as
// it opens (1 Hz, depth 50 %, mix 50 %): while the colour glides, Red NQ and
// Black HQ step and kink within 1.1x of the steady signal at either colour,
// and what lies above 4 kHz never rises over the steady level (the highest
// that any colour on the way gives when held, within 0.5 dB) unless it stays
// 100 dB under the tone. Each steady window holds a whole LFO period. Black
// HQ's second tap moves its delay by up to some 300 samples in the glide: a
// glide whose speed starts and stops at once put about -100 dBFS above 4 kHz
// there, 20 dB over the steady -121 dBFS.
TEST_F (MarivoluteVst3, ColourMovedByTheHostGlidesWithoutKinkOrTopEnd)
{
    struct Case
    {
        const char* engine;
        bool hq;
        float from, to;
    };
    constexpr int block = 512, period = 48000, glide = 36000;
    // 100 dB under the tone: what lies there is the arithmetic's own.
    const double inaudible = juce::Decibels::decibelsToGain (-110.0, -200.0);
    for (const auto& c : { Case { "Red", false, 0.2f, 1.0f }, Case { "Red", false, 1.0f, 0.2f }, Case { "Black", true, 0.2f, 1.0f },
                           Case { "Black", true, 1.0f, 0.2f } })
    {
        ASSERT_TRUE (host->setParameter ("engineColor", c.engine).wasOk());
        ASSERT_TRUE (host->setParameterNormalised ("hq", c.hq ? 1.0f : 0.0f).wasOk());
        SignalSpec sine;
        sine.frequency = 440.0;

        // The steady level on the way: each colour held, a period after the start.
        double held[2] = { 0.0, 0.0 };
        for (int k = 0; k <= 4; ++k)
        {
            ASSERT_TRUE (host->setParameterNormalised ("color", c.from + (c.to - c.from) * (float) k / 4.0f).wasOk());
            processSome (*host);
            host->prepare (sampleRate, block);
            juce::AudioBuffer<float> steady (2, 2 * period);
            generateSignal (sine, 0.4f, sampleRate, steady);
            host->process (steady, block);
            for (int ch = 0; ch < 2; ++ch)
                held[ch] = std::max (held[ch], peakAbove4k (steady, ch, period, 2 * period));
        }

        for (int phase : { 0, period / 4 })
        {
            const auto name = ::testing::Message() << c.engine << (c.hq ? " HQ " : " NQ ") << c.from << " to " << c.to << " at " << phase;
            ASSERT_TRUE (host->setParameterNormalised ("color", c.from).wasOk());
            processSome (*host);
            host->prepare (sampleRate, block);

            const int jumpAt = (period / 2 + period + phase) / block * block, settled = jumpAt + glide, end = settled + period;
            juce::AudioBuffer<float> buffer (2, end);
            generateSignal (sine, 0.4f, sampleRate, buffer);
            for (int start = 0; start < end; start += block)
            {
                if (start == jumpAt)
                    ASSERT_TRUE (host->setParameterNormalised ("color", c.to).wasOk());
                const int len = std::min (block, end - start);
                juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), 2, start, len);
                host->process (part, len);
            }

            const int steadyFrom = jumpAt - period;
            for (int ch = 0; ch < 2; ++ch)
            {
                const double step = std::max (maxStep (buffer, ch, steadyFrom, jumpAt, 1), maxStep (buffer, ch, settled, end, 1));
                const double kink = std::max (maxStep (buffer, ch, steadyFrom, jumpAt, 2), maxStep (buffer, ch, settled, end, 2));
                const double top = std::max ({ held[ch], peakAbove4k (buffer, ch, steadyFrom, jumpAt), peakAbove4k (buffer, ch, settled, end) });
                const double topDuring = peakAbove4k (buffer, ch, jumpAt, settled);
                ASSERT_GT (step, 0.0) << name;
                EXPECT_LE (maxStep (buffer, ch, jumpAt, settled, 1), 1.1 * step) << name << ", channel " << ch;
                EXPECT_LE (maxStep (buffer, ch, jumpAt, settled, 2), 1.1 * kink) << name << ", channel " << ch;
                EXPECT_LE (topDuring, std::max (1.06 * top, inaudible))
                    << name << ", channel " << ch << ": " << juce::Decibels::gainToDecibels (topDuring, -200.0) << " dBFS over "
                    << juce::Decibels::gainToDecibels (top, -200.0) << " dBFS";
            }
        }
    }
}
