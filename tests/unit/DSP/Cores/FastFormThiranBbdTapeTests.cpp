// The multi-tap and tape cores compute their sines, their drive and their
// ring reads in fast forms. These tests hold them to straightforward
// renders of the exact forms (std::sin, std::tanh, one read at a time),
// written out here sample by sample.

#include "CoreRig.h"
#include "DSP/Cores/BandLimitedRead.h"
#include "DSP/Cores/CoreSupport.h"
#include "DSP/FastMath.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace corerig;
using F = EngineInternals;

namespace
{
Buffer noise (int numChannels, int numSamples, float amplitude, uint32_t seed)
{
    std::mt19937 gen (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    return makeBuffer (numChannels, numSamples, [&] (int, int) { return dist (gen); });
}

/** Largest difference between two renders over their peak. */
double relativeDifference (const Buffer& a, const Buffer& b)
{
    double worst = 0.0, peak = 0.0;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            worst = std::max (worst, (double) std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
            peak = std::max (peak, (double) std::abs (b.getSample (ch, i)));
        }
    return peak > 0.0 ? worst / peak : worst;
}

//==============================================================================
/** The multi-tap core, every sample on its own: ring write, five
    band-limited reads, library sines. */
struct ExactThiran
{
    static constexpr int taps = 4;
    const float offsets[taps] { 28.0f, -24.0f, 63.0f, -74.0f }; // samples at 48 kHz
    const float depths[taps] { 0.07f, 0.065f, 0.055f, 0.04f };
    const float weights[taps] { 0.17f, 0.13f, 0.11f, 0.09f };
    const float rates[taps] { 0.71f, 1.09f, 0.47f, 1.61f };
    const float factors[taps] { 1.0f, 1.0f, 2.0f, 2.0f };

    struct Channel
    {
        std::vector<float> ring;
        int wp = 0;
        float centre = 0.0f, t = 0.0f, y = 0.0f;
        bool started = false;
        float phases[taps] {};
    };

    double sampleRate;
    int capacity, size, mask;
    std::vector<Channel> channels;

    ExactThiran (double sr, int numChannels)
        : sampleRate (sr), capacity (computeChorusCoreCapacity (sr)), size (coresupport::ringSizeFor (capacity + 16)), mask (size - 1)
    {
        channels.resize ((size_t) numChannels);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            channels[(size_t) ch].ring.assign ((size_t) size, 0.0f);
            for (int j = 0; j < taps; ++j)
            {
                const float fj = (float) j;
                channels[(size_t) ch].phases[j] = dspmath::wrapFiniteInto (0.61f * fj + 0.43f * (float) ch + 0.29f * fj * fj,
                                                                           juce::MathConstants<float>::twoPi);
            }
        }
    }

    void process (const CoreContext& context, Buffer& buffer, int start, int n, float centreMs)
    {
        const float sr = (float) sampleRate, twoPi = juce::MathConstants<float>::twoPi;
        const float lo = 8.0f, hi = (float) capacity - 8.0f, span = sr * 20.0f / 1000.0f;
        const float c = sr * centreMs / 1000.0f;
        const float step = juce::jlimit (0.01f, 20.0f, context.rate) * twoPi / sr;
        const float centreCoeff = 1.0f - std::exp (-1.0f / (sr * 0.003f));
        const float k = std::exp (-1.0f / (sr * 0.006f)), a = std::exp (-51522.12f / sr);
        const bool mono = buffer.getNumChannels() < 2;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            auto& st = channels[(size_t) ch];
            const float* own = (mono || ch == 0) ? context.lfoLeft : context.lfoRight;
            const float* other = mono ? context.lfoLeft : (ch == 0 ? context.lfoRight : context.lfoLeft);
            const float otherSign = mono ? -1.0f : 1.0f, s = ch == 0 ? 1.0f : -1.0f;
            const float at48k = (float) sampleRate / 48000.0f;
            if (! st.started)
            {
                st.centre = c;
                st.t = dspmath::limit (c + span * own[0], lo, hi);
                st.started = true;
            }
            float* x = buffer.getWritePointer (ch, start);
            for (int i = 0; i < n; ++i)
            {
                st.centre = st.centre + (c - st.centre) * centreCoeff;
                st.t = (1.0f - k) * dspmath::limit (st.centre + span * own[i], lo, hi) + k * st.t;
                st.ring[(size_t) st.wp] = x[i];
                st.wp = (st.wp + 1) & mask;

                float w[taps];
                for (int j = 0; j < taps; ++j)
                {
                    const float phi = st.phases[j];
                    w[j] = 0.82f * std::sin (phi) + 0.18f * std::sin ((float) (j + 1) * 0.37f + factors[j] * phi);
                    st.phases[j] = dspmath::wrapFiniteInto (phi + step * rates[j], twoPi);
                }
                const float d[taps + 1] {
                    st.t,
                    dspmath::limit (st.t + at48k * offsets[0] + span * depths[0] * w[0] + 0.025f * span * own[i], lo, hi),
                    dspmath::limit (st.t + at48k * offsets[1] + span * depths[1] * w[1] - 0.02f * span * (otherSign * other[i]), lo, hi),
                    dspmath::limit (st.t + at48k * (offsets[2] + 9.0f * s) + span * depths[2] * w[2], lo, hi),
                    dspmath::limit (st.t + at48k * (offsets[3] - 9.0f * s) + span * depths[3] * w[3], lo, hi)
                };
                float sum = 0.0f;
                for (int j = 0; j <= taps; ++j)
                {
                    int index = 0;
                    float fraction = 0.0f;
                    coresupport::splitRead (st.wp, d[j], mask, index, fraction);
                    sum += (j == 0 ? 0.5f : weights[j - 1]) * coresupport::sincRead (st.ring.data(), mask, index, fraction);
                }
                st.y = (1.0f - a) * sum + a * st.y;
                x[i] = st.y;
            }
        }
    }
};

//==============================================================================
/** The half-band filter of the tape's drive, designed again here in double:
    47 taps, a Kaiser-windowed sinc (beta 8), the middle tap 1/2 and the side
    taps (every other one) scaled to carry the other half. */
std::array<double, 24> halfBandSideTaps()
{
    const auto bessel = [] (double x)
    {
        double sum = 1.0, term = 1.0;
        for (int k = 1; k < 60; ++k)
        {
            term *= (x / (2.0 * k)) * (x / (2.0 * k));
            sum += term;
        }
        return sum;
    };
    std::array<double, 24> side {};
    double total = 0.0;
    for (int q = 0; q < 24; ++q)
    {
        const double t = (double) (2 * q - 23);
        const double x = 0.5 * t;
        side[(size_t) q] = 0.5 * std::sin (M_PI * x) / (M_PI * x) * bessel (8.0 * std::sqrt (1.0 - (t / 23.0) * (t / 23.0))) / bessel (8.0);
        total += side[(size_t) q];
    }
    for (auto& v : side)
        v *= 0.5 / total;
    return side;
}

/** The tape core, every sample on its own: library sines and tanh, the
    drive at twice the rate in double. */
struct ExactTape
{
    struct Channel
    {
        std::vector<float> ring;
        std::array<double, 24> input {}, drivenEven {}; // newest first
        int wp = 0;
        float offset = 0.0f, ratio = 1.0f, lfoMod = 0.0f;
        float wow = 0.0f, flutter = 0.0f;
        float stage1 = 0.0f, stage2 = 0.0f, q = 0.0f, corner = -1.0f;
    };

    double sampleRate;
    int capacity, size, mask;
    std::vector<Channel> channels;
    std::vector<float> base;
    float smoothedBase = -1.0f, toneCorner = 14000.0f, depth = 0.0f;

    ExactTape (double sr, int numChannels, int maxBlock)
        : sampleRate (sr), capacity ((int) std::ceil ((float) sr * 100.0f / 1000.0f) + 16),
          size (coresupport::ringSizeFor (capacity + 8)), mask (size - 1)
    {
        channels.resize ((size_t) numChannels);
        for (auto& c : channels)
            c.ring.assign ((size_t) size, 0.0f);
        base.resize ((size_t) maxBlock);
    }

    const std::array<double, 24> side = halfBandSideTaps();

    /** What goes onto the tape for input in: the drive of the input 23 samples ago. */
    float driveOnto (Channel& c, float in, float drive) const
    {
        const auto driven = [drive] (double v) { return drive > 1.0f ? std::tanh (v * drive) / drive : v; };
        std::copy_backward (c.input.begin(), c.input.end() - 1, c.input.end());
        c.input[0] = in;
        double even = 0.0;
        for (int q = 0; q < 24; ++q)
            even += 2.0 * side[(size_t) q] * c.input[(size_t) q];
        std::copy_backward (c.drivenEven.begin(), c.drivenEven.end() - 1, c.drivenEven.end());
        c.drivenEven[0] = driven (even);
        double out = 0.5 * driven (c.input[23]);
        for (int q = 0; q < 24; ++q)
            out += side[(size_t) q] * c.drivenEven[(size_t) q];
        return (float) out;
    }

    void process (const CoreContext& context, Buffer& buffer, int start, int n, float centreMs)
    {
        using coresupport::tuning;
        const float fs = (float) sampleRate, twoPi = juce::MathConstants<float>::twoPi;
        const float dmin = 4.0f, dmax = (float) capacity - 4.0f;
        const float a = std::exp (-1.0f / (std::max (tuning (context, F::tapeDelaySmoothingMs), 0.001f) * 0.001f * fs));
        for (int j = 0; j < n; ++j)
        {
            const float target = dspmath::limit (((centreMs - 8.0f) * tuning (context, F::tapeCentreScale) + tuning (context, F::tapeCentreBaseMs)) * fs / 1000.0f, dmin, dmax);
            smoothedBase = smoothedBase < 0.0f ? target : smoothedBase * a + (1.0f - a) * target;
            base[(size_t) j] = smoothedBase;
        }

        const float depthTarget = juce::jlimit (0.0f, 1.0f, context.smoothedDepth);
        const float depthCoeff = std::exp (-1.0f / (fs * 0.005f));
        const float lo = std::min (tuning (context, F::tapeToneMinHz), tuning (context, F::tapeToneMaxHz));
        const float hi = std::max (tuning (context, F::tapeToneMinHz), tuning (context, F::tapeToneMaxHz));
        const float toneCoeff = std::exp (-1.0f / (std::max (tuning (context, F::tapeToneSmoothingCoeff), 0.01f) * 0.001f * fs));
        const float damping = std::pow (juce::jlimit (0.0f, 1.0f, tuning (context, F::tapePhaseDampingPerSec)), 1.0f / fs);
        const float ratioMin = std::min (tuning (context, F::tapeRatioMin), tuning (context, F::tapeRatioMax));
        const float ratioMax = std::max (tuning (context, F::tapeRatioMin), tuning (context, F::tapeRatioMax));
        const float tension = juce::jlimit (0.0f, 1.0f, tuning (context, F::tapeHermiteTension));
        const float colour = juce::jlimit (0.0f, 1.0f, context.subBlockColour);
        // The shared glides step once per sample: every channel from the same start.
        const float cornerAtStart = toneCorner, depthAtStart = depth;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            toneCorner = cornerAtStart;
            depth = depthAtStart;
            auto& c = channels[(size_t) ch];
            const float fi = (float) ch;
            const float wowStep = (tuning (context, F::tapeWowFreqBase) + fi * tuning (context, F::tapeWowFreqSpread)) / fs;
            const float flutterStep = (tuning (context, F::tapeFlutterFreqBase) + fi * tuning (context, F::tapeFlutterFreqSpread)) / fs;
            const float wowDepth = tuning (context, F::tapeWowDepthBase) + fi * tuning (context, F::tapeWowDepthSpread);
            const float flutterDepth = tuning (context, F::tapeFlutterDepthBase) + fi * tuning (context, F::tapeFlutterDepthSpread);
            const float* lfo = context.lfoFor (ch, buffer.getNumChannels() < 2 ? 1 : 2);
            float* x = buffer.getWritePointer (ch, start);
            for (int j = 0; j < n; ++j)
            {
                toneCorner += (lo + colour * (hi - lo) - toneCorner) * (1.0f - toneCoeff);
                depth = depthCoeff * depth + (1.0f - depthCoeff) * depthTarget;
                const float drive = 1.0f + colour * tuning (context, F::tapeDriveScale);
                const float in = x[j];
                c.wow = dspmath::wrapPhase (c.wow + wowStep, 1.0f);
                c.flutter = dspmath::wrapPhase (c.flutter + flutterStep, 1.0f);
                const float wow = std::sin (twoPi * c.wow) * wowDepth * depth;
                const float flutter = std::sin (twoPi * c.flutter) * flutterDepth * depth;
                c.lfoMod += (lfo[j] * tuning (context, F::tapeLfoRatioScale) - c.lfoMod) * tuning (context, F::tapeLfoModSmoothingCoeff);
                c.ratio += (dspmath::limit (1.0f + c.lfoMod + wow + flutter, ratioMin, ratioMax) - c.ratio) * tuning (context, F::tapeRatioSmoothingCoeff);
                c.offset = (c.offset + 1.0f - c.ratio) * damping;
                const float delay = dspmath::limit (base[(size_t) j] + c.offset, dmin, dmax);
                c.offset = delay - base[(size_t) j];

                // The drive's filters are 23 samples late: the head reads that much nearer.
                // The position in double, so the fraction is the delay's own
                // wherever the write index stands.
                const double p = (double) c.wp - (double) std::max (delay - 23.0f, dmin);
                const int i0 = (int) std::floor (p);
                const float f = (float) (p - std::floor (p));
                const float xm1 = c.ring[(size_t) ((i0 - 1) & mask)], x0 = c.ring[(size_t) (i0 & mask)];
                const float x1 = c.ring[(size_t) ((i0 + 1) & mask)], x2 = c.ring[(size_t) ((i0 + 2) & mask)];
                const float m0 = tension * (x1 - xm1), m1 = tension * (x2 - x0);
                const float y = (((2.0f * x0 - 2.0f * x1 + m0 + m1) * f + (3.0f * x1 - 3.0f * x0 - 2.0f * m0 - m1)) * f + m0) * f + x0;

                const float corner = std::clamp (toneCorner, 20.0f, 0.49f * fs);
                if (std::abs (corner - c.corner) > 5.0f || c.corner < 0.0f)
                {
                    c.q = std::exp (-twoPi * corner / fs);
                    c.corner = corner;
                }
                c.stage1 = c.q * c.stage1 + (1.0f - c.q) * y;
                c.stage2 = (1.0f - c.q) * c.stage1 + c.q * c.stage2;
                x[j] = y + colour * (c.stage2 - y);

                c.ring[(size_t) c.wp] = driveOnto (c, in, drive);
                c.wp = (c.wp + 1) & mask;
            }
        }
    }
};

/** Renders the input through the rig's core and through the exact form,
    block by block against the same context and modulation. */
template <typename Exact>
void renderBoth (CoreRig& rig, Exact& exact, const Buffer& input, Buffer& fast, Buffer& reference)
{
    fast = input;
    reference = input;
    const int step = rig.settings.maxBlock;
    for (int start = 0; start < input.getNumSamples(); start += step)
    {
        const int len = std::min (step, input.getNumSamples() - start);
        rig.writeLfo (len);
        juce::dsp::AudioBlock<float> block (fast.getArrayOfWritePointers(), (size_t) fast.getNumChannels(), (size_t) start, (size_t) len);
        rig.core->process (rig.context(), block, rig.centreMs);
        exact.process (rig.context(), reference, start, len, rig.centreMs);
        rig.position += len;
    }
}
} // namespace

//==============================================================================
TEST (FastForms, TanhWithinAMillionthRelative)
{
    struct Row { float from, to; };
    for (const Row& row : { Row { 1.0e-30f, 1.0e-3f }, Row { 1.0e-3f, 0.25f }, Row { 0.25f, 1.0f }, Row { 1.0f, 4.0f }, Row { 4.0f, 50.0f } })
    {
        double worst = 0.0;
        for (int i = 0; i <= 20000; ++i)
        {
            const float x = row.from * std::pow (row.to / row.from, (float) i / 20000.0f);
            for (const float v : { x, -x })
                worst = std::max (worst, std::abs ((double) fastmath::tanh (v) - std::tanh ((double) v)) / std::tanh ((double) std::abs (v)));
        }
        EXPECT_LT (worst, 1.0e-6) << row.from << ".." << row.to;
    }
    EXPECT_EQ (fastmath::tanh (0.0f), 0.0f);
    EXPECT_EQ (fastmath::tanh (std::numeric_limits<float>::infinity()), 1.0f);
    EXPECT_EQ (fastmath::tanh (-std::numeric_limits<float>::infinity()), -1.0f);
    EXPECT_TRUE (std::isnan (fastmath::tanh (std::numeric_limits<float>::quiet_NaN())));
}

TEST (FastForms, FourLaneTanhGivesTheScalarBitsInEveryLane)
{
#if defined (__SSE2__) || defined (_M_X64)
    // Every 4099th bit pattern (all signs, exponents, NaNs, denormals), then
    // the values where the scalar form changes course, each in every lane.
    std::vector<float> inputs;
    for (std::uint64_t bits = 0; bits <= 0xffffffffull; bits += 4099)
    {
        const auto b = (std::uint32_t) bits;
        float v;
        std::memcpy (&v, &b, sizeof (v));
        inputs.push_back (v);
    }
    const float inf = std::numeric_limits<float>::infinity();
    for (const float v : { 0.0f, 0.25f, std::nextafter (0.25f, 0.0f), 10.0f, std::nextafter (10.0f, 0.0f), 1.0e-45f, 88.0f, inf,
                           std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::max() })
        for (const float s : { v, -v })
            for (int lane = 0; lane < 4; ++lane)
            {
                for (int k = 0; k < 4; ++k)
                    inputs.push_back (k == lane ? s : 0.7f * (float) k);
            }
    while (inputs.size() % 4 != 0)
        inputs.push_back (0.5f);

    int mismatches = 0;
    for (size_t i = 0; i < inputs.size(); i += 4)
    {
        alignas (16) float out[4];
        _mm_store_ps (out, fastmath::tanh4 (_mm_loadu_ps (inputs.data() + i)));
        for (size_t k = 0; k < 4; ++k)
        {
            const float expected = fastmath::tanh (inputs[i + k]);
            if (std::memcmp (&expected, &out[k], sizeof (float)) != 0 && ++mismatches <= 5)
                ADD_FAILURE() << "tanh (" << inputs[i + k] << "): " << out[k] << " in lane " << k << ", scalar " << expected;
        }
    }
    EXPECT_EQ (mismatches, 0);
#else
    GTEST_SKIP() << "no four-lane form on this target";
#endif
}

TEST (FastForms, BlockOfCatmullRomReadsMatchesSingleReadsExactly)
{
    constexpr int size = 64, mask = size - 1;
    std::vector<float> ring (size);
    for (int i = 0; i < size; ++i)
        ring[(size_t) i] = std::sin (0.7f * (float) i) + 0.01f * (float) i;
    // Positions inside the ring, at both of its ends (where the four points
    // wrap) and one that rounded onto the size.
    std::vector<float> positions;
    for (int i = 0; i < 61; ++i)
        positions.push_back (std::fmod (0.37f + 1.071f * (float) i, (float) size));
    for (const float p : { 0.0f, 0.5f, 1.0f, 1.25f, 60.9f, 61.0f, 61.5f, 62.2f, 63.99f, 64.0f })
        positions.push_back (p);
    std::vector<float> out (positions.size());
    coresupport::catmullRomReads (ring.data(), mask, positions.data(), out.data(), (int) positions.size());
    for (size_t i = 0; i < positions.size(); ++i)
        EXPECT_EQ (out[i], coresupport::catmullRom (ring.data(), mask, positions[i])) << positions[i];
}

TEST (FastForms, MultiTapCoreMatchesTheExactForm)
{
    struct Row { double sr; int numChannels; int maxBlock; float rate; };
    for (const Row& row : { Row { 48000.0, 2, 256, 0.5f }, Row { 44100.0, 2, 100, 7.0f }, Row { 48000.0, 1, 64, 2.0f } })
    {
        Settings s;
        s.sampleRate = row.sr;
        s.numChannels = row.numChannels;
        s.maxBlock = row.maxBlock;
        s.rate = row.rate;
        CoreRig rig (thiran, s);
        rig.leftLfo = sineLfo (row.sr, 1.3, 0.4f);
        rig.rightLfo = sineLfo (row.sr, 1.1, -0.35f, 0.5);
        ExactThiran exact (row.sr, row.numChannels);
        Buffer fast, reference;
        // A tone rather than noise: the exact form itself reads at positions
        // rounded to a float step of the ring (about 5e-4 samples), so on white
        // noise any change in the last bit of a delay already moves the output
        // by ~1e-4 of its peak.
        const double sr = row.sr;
        const auto input = makeBuffer (row.numChannels, 24000, [sr] (int ch, int i)
        {
            const double t = (double) i / sr;
            return (float) (0.4 * std::sin (2.0 * M_PI * 220.0 * t + ch) + 0.25 * std::sin (2.0 * M_PI * 1370.0 * t)
                            + 0.1 * std::sin (2.0 * M_PI * 3100.0 * t));
        });
        renderBoth (rig, exact, input, fast, reference);
        EXPECT_LT (relativeDifference (fast, reference), 1.0e-4) << row.sr << " " << row.numChannels;
    }
}

TEST (FastForms, TapeCoreMatchesTheExactForm)
{
    // Colour decides the drive into the tanh: none, moderate, strong.
    struct Row { float colour; float depth; int numChannels; };
    for (const Row& row : { Row { 0.0f, 0.5f, 2 }, Row { 0.5f, 1.0f, 2 }, Row { 1.0f, 0.8f, 1 } })
    {
        Settings s;
        s.colour = row.colour;
        s.depth = row.depth;
        s.numChannels = row.numChannels;
        CoreRig rig (tape, s);
        rig.leftLfo = sineLfo (48000.0, 0.9, 0.5f);
        rig.rightLfo = sineLfo (48000.0, 0.9, -0.5f);
        ExactTape exact (48000.0, row.numChannels, s.maxBlock);
        Buffer fast, reference;
        renderBoth (rig, exact, noise (row.numChannels, 24000, 0.9f, 9), fast, reference);
        EXPECT_LT (relativeDifference (fast, reference), 1.0e-4) << row.colour;
    }
}

TEST (FastForms, MultiTapCoreFastFormsStayFarBelowTheExactOnesOverAMinuteAtEveryRate)
{
    // The fast forms' satellite sines rotate from a polynomial anchor and its
    // reads fuse their multiply-adds. Over a minute of tones and noise, with
    // the rate stepping and sliding (new rotation tables, runs cut short at
    // every binade and wrap), the difference must stay far below -90 dB and
    // must not grow: a rotation that carried its rounding on would drift.
    for (double sr : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        Settings s;
        s.sampleRate = sr;
        s.maxBlock = 512;
        s.depth = 1.0f;
        const int length = (int) (60.0 * sr);
        uint32_t state = 0x2545F491u;
        const auto input = makeBuffer (2, length, [&] (int ch, int i)
        {
            state = state * 1664525u + 1013904223u;
            const double t = (double) i / sr, noise = (double) (state >> 8) / 8388608.0 - 1.0;
            return (float) (0.3 * std::sin (2.0 * M_PI * (ch == 0 ? 220.0 : 330.0) * t) + 0.15 * std::sin (2.0 * M_PI * 2750.25 * t)
                            + 0.1 * noise);
        });

        auto render = [&] (bool exactForms)
        {
            const fastmath::ScopedExactForms forms (exactForms);
            CoreRig rig (thiran, s);
            rig.leftLfo = sineLfo (sr, 0.8, 0.5f);
            rig.rightLfo = sineLfo (sr, 0.8, -0.5f, 1.0);
            Buffer out (input);
            const float steps[] { 0.8f, 3.0f, 0.05f, 20.0f, 0.01f, 7.0f };
            for (int start = 0; start < length; start += s.maxBlock)
            {
                const double t = (double) start / sr;
                const int second = (int) t;
                // Even seconds hold a rate from the list, odd ones slide.
                const float rate = second % 2 == 0 ? steps[(second / 2) % 6] : (float) (0.1 + 5.0 * (t - second));
                rig.harness.setControls (rate, 1.0f, 0.5f);
                const int len = std::min (s.maxBlock, length - start);
                rig.writeLfo (len);
                juce::dsp::AudioBlock<float> block (out.getArrayOfWritePointers(), 2, (size_t) start, (size_t) len);
                rig.harness.process (*rig.core, block, rig.centreMs);
                rig.position += len;
            }
            return out;
        };
        const auto exact = render (true);
        const auto fast = render (false);

        auto differenceDb = [&] (int from, int to) { return coreharness::rmsDifferenceDb (fast, exact, from, to); };
        const int tenSeconds = (int) (10.0 * sr);
        const double whole = differenceDb (0, length), first = differenceDb (0, tenSeconds), last = differenceDb (length - tenSeconds, length);
        EXPECT_LT (whole, -110.0) << sr;
        EXPECT_LT (last, first + 3.0) << sr << ": the difference grows from " << first << " to " << last << " dB";
        EXPECT_LT (relativeDifference (fast, exact), std::pow (10.0, -90.0 / 20.0)) << sr;
        if (std::getenv ("MARIVOLUTE_PRINT_GOLDENS") != nullptr)
            std::printf ("%6.0f Hz: %.1f dB RMS (first 10 s %.1f, last %.1f), peak %.1f dB of the peak\n", sr, whole, first, last,
                         20.0 * std::log10 (relativeDifference (fast, exact)));
    }
}

TEST (FastForms, MultiTapCoreFastFormsGiveTheSameBitsAtEveryHostBlock)
{
    // The fast forms rotate the satellites' sines along runs of the core's
    // own clock, never of the blocks it is handed: one sample, odd sizes and
    // changing sizes give the bits of one large block, with the rate moving
    // between blocks that every render cuts alike.
    const double sr = 44100.0;
    const int length = 30000;
    const auto input = noise (2, length, 0.5f, 21);
    auto render = [&] (const std::vector<int>& sizes)
    {
        Settings s;
        s.sampleRate = sr;
        s.maxBlock = 4096;
        CoreRig rig (thiran, s);
        rig.leftLfo = sineLfo (sr, 0.9, 0.6f);
        rig.rightLfo = sineLfo (sr, 0.9, -0.6f, 0.7);
        Buffer out (input);
        size_t next = 0;
        for (int start = 0; start < length;)
        {
            // The rate moves every 2940 samples (a cut every render shares).
            rig.harness.setControls (start < 2940 * 5 ? 0.8f + 0.7f * (float) (start / 2940) : 9.0f, 0.7f, 0.5f);
            int len = std::min (sizes[next++ % sizes.size()], length - start);
            len = std::min (len, 2940 - start % 2940);
            rig.writeLfo (len);
            juce::dsp::AudioBlock<float> block (out.getArrayOfWritePointers(), 2, (size_t) start, (size_t) len);
            rig.harness.process (*rig.core, block, rig.centreMs);
            rig.position += len;
            start += len;
        }
        return out;
    };
    const auto whole = render ({ 4096 });
    for (const auto& sizes : std::vector<std::vector<int>> { { 1 }, { 37 }, { 64 }, { 500 }, { 5, 300, 64, 1000, 1, 13, 127 } })
    {
        const auto other = render (sizes);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ (std::memcmp (whole.getReadPointer (ch), other.getReadPointer (ch), sizeof (float) * (size_t) length), 0)
                << "blocks of " << sizes[0] << (sizes.size() > 1 ? " and more" : "") << ", channel " << ch;
    }
}

TEST (FastForms, MultiTapCoreFollowsEveryMoveOfItsCentreBufferAtEveryHostBlock)
{
    // The core finds a centre held over a piece of its block by the buffer's
    // own milliseconds and then works out one target for the whole piece.
    // Blocks of one sample always see a held centre; one large block sees the
    // moves inside its pieces: a step at the last sample of a piece, a single
    // sample out of line, a slow ramp, a value one float step away. Missing
    // any of them would part the large block's bits from the small ones'.
    const double sr = 48000.0;
    const int length = 6000;
    std::vector<float> centre ((size_t) length, 8.0f);
    for (int i = 127; i < 1500; ++i)
        centre[(size_t) i] = 12.0f; // from the last sample of the first run of the core's clock
    centre[2000] = 5.0f;            // one sample out of line
    for (int i = 2500; i < 3500; ++i)
        centre[(size_t) i] = 8.0f + 0.004f * (float) (i - 2500);
    for (int i = 3500; i < length; ++i)
        centre[(size_t) i] = 12.0f;
    centre[4095] = std::nextafter (12.0f, 13.0f);

    const auto input = noise (2, length, 0.5f, 45);
    auto render = [&] (const std::vector<int>& sizes, bool exactForms)
    {
        const fastmath::ScopedExactForms forms (exactForms);
        Settings s;
        s.sampleRate = sr;
        s.maxBlock = 4096;
        CoreRig rig (thiran, s);
        rig.leftLfo = sineLfo (sr, 0.9, 0.6f);
        rig.rightLfo = sineLfo (sr, 0.9, -0.6f, 0.7);
        Buffer out (input);
        size_t next = 0;
        for (int start = 0; start < length;)
        {
            const int len = std::min (sizes[next++ % sizes.size()], length - start);
            rig.writeLfo (len);
            rig.harness.context.centreDelayMs = centre.data() + start;
            rig.harness.context.bufferLength = len;
            juce::dsp::AudioBlock<float> block (out.getArrayOfWritePointers(), 2, (size_t) start, (size_t) len);
            rig.harness.process (*rig.core, block, centre[(size_t) start]);
            rig.position += len;
            start += len;
        }
        return out;
    };
    for (const bool exactForms : { false, true })
    {
        const auto whole = render ({ 4096 }, exactForms);
        for (const auto& sizes : std::vector<std::vector<int>> { { 1 }, { 37 }, { 5, 300, 64, 1000, 1, 13, 127 } })
        {
            const auto other = render (sizes, exactForms);
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_EQ (std::memcmp (whole.getReadPointer (ch), other.getReadPointer (ch), sizeof (float) * (size_t) length), 0)
                    << (exactForms ? "exact" : "fast") << " forms, blocks of " << sizes[0] << (sizes.size() > 1 ? " and more" : "")
                    << ", channel " << ch;
        }
    }
}

TEST (FastForms, MultiTapCoreSwitchesFormsInsideItsLowPassGroups)
{
    // The fast forms' output low-pass works in groups on the core's clock and
    // finishes a group a call ended inside from its record. Blocks of 37 that
    // take turns between the forms leave every group half done in the other
    // form: a record kept across an exact block would restart the filter
    // from a stale output, a jump far above the forms' own difference.
    Settings s;
    s.sampleRate = 44100.0;
    s.maxBlock = 512;
    const int length = 20000;
    const auto input = noise (2, length, 0.5f, 33);
    auto render = [&] (bool alternate)
    {
        CoreRig rig (thiran, s);
        rig.leftLfo = sineLfo (s.sampleRate, 0.9, 0.6f);
        rig.rightLfo = sineLfo (s.sampleRate, 0.9, -0.6f, 0.7);
        Buffer out (input);
        for (int start = 0, turn = 0; start < length; start += 37, ++turn)
        {
            const fastmath::ScopedExactForms forms (! alternate || turn % 2 == 0);
            const int len = std::min (37, length - start);
            rig.writeLfo (len);
            juce::dsp::AudioBlock<float> block (out.getArrayOfWritePointers(), 2, (size_t) start, (size_t) len);
            rig.harness.process (*rig.core, block, rig.centreMs);
            rig.position += len;
        }
        return out;
    };
    EXPECT_LT (relativeDifference (render (true), render (false)), std::pow (10.0, -90.0 / 20.0));
}
