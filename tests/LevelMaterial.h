#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

// Shared by the unit and the integration tests: stereo material to measure
// levels on, as a chorus meets it. Each piece is reproducible (no random
// generator of the library) and scaled to the sample peak asked for.
namespace levelmaterial
{
using Buffer = juce::AudioBuffer<float>;

inline double wrap (double phase) { return phase - std::floor (phase); }
inline double saw (double phase) { return 2.0 * wrap (phase) - 1.0; }

/** Noise in [-1, 1) from an integer generator. */
struct Noise
{
    uint32_t state;
    explicit Noise (uint32_t seed) : state (seed) {}
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return (double) (state >> 8) / 8388608.0 - 1.0;
    }
};

/** The buffer scaled so its sample peak sits at peakDb. */
inline Buffer atPeak (Buffer b, float peakDb)
{
    const float peak = b.getMagnitude (0, b.getNumSamples());
    if (peak > 0.0f)
        b.applyGain (juce::Decibels::decibelsToGain (peakDb) / peak);
    return b;
}

/** A held four-note chord of detuned saws, two voices a side. */
inline Buffer sawPad (double rate, double seconds, float peakDb = -1.0f)
{
    Buffer pad (2, (int) (rate * seconds));
    const double notes[] = { 130.81, 164.81, 196.0, 261.63 };
    for (int i = 0; i < pad.getNumSamples(); ++i)
    {
        const double t = i / rate;
        double l = 0.0, r = 0.0;
        for (const double f : notes)
        {
            l += saw (f * t) + saw (f * 1.003 * t + 0.3);
            r += saw (f * 0.998 * t + 0.1) + saw (f * 1.004 * t + 0.7);
        }
        pad.setSample (0, i, (float) l);
        pad.setSample (1, i, (float) r);
    }
    return atPeak (std::move (pad), peakDb);
}

/** Kick, snare and hats at 120 bpm, an accented kick on every bar. */
inline Buffer drums (double rate, double seconds, float peakDb = -1.0f)
{
    Buffer out (2, (int) (rate * seconds));
    out.clear();
    Noise noise (0x5eed1234u);
    const int eighth = (int) (rate * 0.25);
    const double twoPi = juce::MathConstants<double>::twoPi;
    double snareLow = 0.0, snareBand = 0.0, hatLast = 0.0;
    for (int start = 0, step = 0; start < out.getNumSamples(); start += eighth, ++step)
    {
        const int length = std::min ((int) (rate * 0.4), out.getNumSamples() - start);
        for (int i = 0; i < length; ++i)
        {
            const double t = i / rate;
            double l = 0.0, r = 0.0;
            if (step % 4 == 0)
            {
                const double accent = step % 8 == 0 ? 1.8 : 1.0;
                const double kick = accent * std::sin (twoPi * (50.0 * t + 4.0 * (1.0 - std::exp (-t * 30.0)))) * std::exp (-t * 9.0);
                l += kick;
                r += kick;
            }
            if (step % 4 == 2)
            {
                // Noise through a resonant band-pass near 3 kHz, and a body at 190 Hz.
                const double n = noise.next();
                snareLow += 0.35 * (n - snareLow);
                snareBand = 0.6 * snareBand + (n - snareLow);
                const double snare = (0.3 * snareBand + 0.5 * std::sin (twoPi * 190.0 * t)) * std::exp (-t * 20.0);
                l += 0.9 * snare;
                r += snare;
            }
            const double n = noise.next();
            const double hat = 0.35 * (n - hatLast) * std::exp (-t * 60.0); // a first difference: bright
            hatLast = n;
            l += 0.7 * hat;
            r += 0.5 * hat;
            out.addSample (0, start + i, (float) l);
            out.addSample (1, start + i, (float) r);
        }
    }
    return atPeak (std::move (out), peakDb);
}

/** A sung line, double-tracked: a pulse-like source with vibrato and
    glides through three formants, changing vowel every quarter, in phrases
    with breaths between; the right channel is a second take a few cents
    higher with its vibrato a little off, as a doubled vocal is. */
inline Buffer vocal (double rate, double seconds, float peakDb = -3.0f)
{
    Buffer out (2, (int) (rate * seconds));
    const double twoPi = juce::MathConstants<double>::twoPi;
    const double vowels[4][3] = { { 700, 1220, 2600 }, { 400, 2000, 2800 }, { 300, 870, 2240 }, { 500, 1000, 2500 } };
    const double bandwidths[3] = { 90, 110, 160 }, gains[3] = { 1.0, 0.5, 0.25 };
    const int n = out.getNumSamples();
    for (int take = 0; take < 2; ++take)
    {
        double phase = 0.0, tilt = 0.0, y1[3] {}, y2[3] {};
        for (int i = 0; i < n; ++i)
        {
            const double t = i / rate;
            const double f0 = (180.0 + 40.0 * std::sin (twoPi * 0.25 * t) + 3.0 * std::sin (twoPi * 5.5 * t + 1.3 * take)) * (1.0 + 0.002 * take);
            phase = wrap (phase + f0 / rate);
            tilt = 0.9 * tilt + saw (phase);
            const auto& v = vowels[std::min (3, i * 4 / n)];
            double sum = 0.0;
            for (int k = 0; k < 3; ++k)
            {
                const double radius = std::exp (-juce::MathConstants<double>::pi * bandwidths[k] / rate);
                const double y = (1.0 - radius) * tilt + 2.0 * radius * std::cos (twoPi * v[k] / rate) * y1[k] - radius * radius * y2[k];
                y2[k] = y1[k];
                y1[k] = y;
                sum += gains[k] * y;
            }
            const double phrase = std::clamp (std::sin (juce::MathConstants<double>::pi * wrap (t * 0.8)) * 1.6, 0.0, 1.0);
            out.setSample (take, i, (float) (sum * phrase));
        }
    }
    return atPeak (std::move (out), peakDb);
}

/** A mix: drums, bass, pad and voice, about -17.6 dBFS RMS at a -1 dBFS peak. */
inline Buffer program (double rate, double seconds, float peakDb = -1.0f)
{
    auto mix = drums (rate, seconds, 0.0f);
    const auto pad = sawPad (rate, seconds, 0.0f);
    const auto voice = vocal (rate, seconds, 0.0f);
    const double twoPi = juce::MathConstants<double>::twoPi;
    double bassPhase = 0.0, padLow[2] {};
    for (int i = 0; i < mix.getNumSamples(); ++i)
    {
        const double t = i / rate;
        bassPhase = wrap (bassPhase + (std::fmod (t, 2.0) < 1.0 ? 55.0 : 73.42) / rate);
        const double bass = std::tanh (2.0 * std::sin (twoPi * bassPhase)) * (0.6 + 0.4 * std::abs (std::sin (twoPi * t)));
        for (int ch = 0; ch < 2; ++ch)
        {
            padLow[ch] += 0.28 * (pad.getSample (ch, i) - padLow[ch]); // a darker pad
            mix.addSample (ch, i, (float) (0.15 * bass + 0.085 * padLow[ch] + 0.13 * voice.getSample (ch, i)));
        }
    }
    return atPeak (std::move (mix), peakDb);
}

/** Power of every channel from sample `from` on, in dB. */
inline double rmsDb (const Buffer& b, int from = 0)
{
    double sum = 0.0;
    long count = 0;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = from; i < b.getNumSamples(); ++i, ++count)
            sum += (double) b.getSample (ch, i) * b.getSample (ch, i);
    return count > 0 && sum > 0.0 ? 10.0 * std::log10 (sum / (double) count) : -400.0;
}
/** The zeroth-order modified Bessel function of the first kind, by its series. */
inline double bessel0 (double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 80; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

/** Power spectrum of one channel from `from` on, 2^order points under a
    Kaiser window (beta 20: leakage far below -120 dB a few bins away); bin k
    is k x rate / 2^order. */
inline std::vector<double> powerSpectrum (const Buffer& b, int channel, int from, int order = 16)
{
    const int size = 1 << order;
    std::vector<std::complex<double>> x ((size_t) size);
    const double norm = bessel0 (20.0);
    for (int i = 0; i < size && from + i < b.getNumSamples(); ++i)
    {
        const double r = 2.0 * i / (size - 1) - 1.0;
        x[(size_t) i] = b.getSample (channel, from + i) * bessel0 (20.0 * std::sqrt (std::max (0.0, 1.0 - r * r))) / norm;
    }
    // Iterative radix-2 transform.
    for (int i = 1, j = 0; i < size; ++i)
    {
        int bit = size >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (x[(size_t) i], x[(size_t) j]);
    }
    for (int length = 2; length <= size; length <<= 1)
    {
        const auto step = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi / length);
        for (int start = 0; start < size; start += length)
        {
            std::complex<double> w (1.0);
            for (int k = 0; k < length / 2; ++k, w *= step)
            {
                const auto u = x[(size_t) (start + k)], v = x[(size_t) (start + k + length / 2)] * w;
                x[(size_t) (start + k)] = u + v;
                x[(size_t) (start + k + length / 2)] = u - v;
            }
        }
    }
    std::vector<double> power ((size_t) size / 2 + 1);
    for (size_t k = 0; k < power.size(); ++k)
        power[k] = std::norm (x[k]);
    return power;
}

/** The peak between the samples too (dBFS): each channel read at quarter
    samples through a 64-tap windowed sinc. */
inline float truePeakDb (const Buffer& b)
{
    constexpr int half = 32;
    double peak = 0.0;
    double weights[3][2 * half];
    for (int q = 1; q <= 3; ++q)
        for (int k = 0; k < 2 * half; ++k)
        {
            const double t = (double) (k - half + 1) - q / 4.0;
            const double r = t / half;
            const double x = juce::MathConstants<double>::pi * t;
            weights[q - 1][k] = std::sin (x) / x * bessel0 (8.0 * std::sqrt (std::max (0.0, 1.0 - r * r))) / bessel0 (8.0);
        }
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
    {
        const float* s = b.getReadPointer (ch);
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            peak = std::max (peak, (double) std::abs (s[i]));
            if (i < half || i + half >= b.getNumSamples())
                continue;
            for (int q = 0; q < 3; ++q)
            {
                double sum = 0.0;
                for (int k = 0; k < 2 * half; ++k)
                    sum += weights[q][k] * s[i - half + 1 + k];
                peak = std::max (peak, std::abs (sum));
            }
        }
    }
    return (float) juce::Decibels::gainToDecibels (peak, -200.0);
}
} // namespace levelmaterial
