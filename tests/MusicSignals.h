#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdint>

// Shared by the unit and the integration tests: programme a session holds,
// made the same at every sample rate (times, not samples).
namespace musicsignals
{
/** A drum loop at 120 BPM: a kick on beats 1 and 3 (a falling sine), a
    snare on 2 and 4 (noise and a 190 Hz body), a closed hat on every eighth;
    the right channel a little quieter. The noise is the same at every call. */
inline juce::AudioBuffer<float> drums (double rate, int length)
{
    juce::AudioBuffer<float> b (2, length);
    const double beat = 0.5, twoPi = juce::MathConstants<double>::twoPi;
    uint32_t state = 1;
    for (int i = 0; i < length; ++i)
    {
        const double t = i / rate;
        const int beatIndex = (int) std::floor (t / beat) % 4;
        const double inBeat = std::fmod (t, beat), inEighth = std::fmod (t, beat / 2.0);
        state = state * 1664525u + 1013904223u;
        const double noise = (double) (state >> 8) / 8388608.0 - 1.0;
        double x = 0.0;
        if (beatIndex == 0 || beatIndex == 2)
            x += 0.7 * std::sin (twoPi * (50.0 * inBeat + 3.0 * (1.0 - std::exp (-inBeat / 0.03)))) * std::exp (-inBeat / 0.15);
        else
            x += (0.4 * noise + 0.3 * std::sin (twoPi * 190.0 * inBeat)) * std::exp (-inBeat / 0.08);
        x += 0.15 * noise * std::exp (-inEighth / 0.02);
        b.setSample (0, i, (float) x);
        b.setSample (1, i, (float) (0.9 * x));
    }
    return b;
}

/** A bass line at 120 BPM: eighth notes walking E1, G1, A1, B1, D2 (41 to
    73 Hz), each a sawtooth softened by its harmonics' fall and shaped by a
    plucked envelope; the same in both channels. */
inline juce::AudioBuffer<float> bassLine (double rate, int length)
{
    juce::AudioBuffer<float> b (2, length);
    constexpr double notes[] { 41.2, 49.0, 55.0, 61.7, 73.4, 61.7, 55.0, 49.0 };
    const double eighth = 0.25, twoPi = juce::MathConstants<double>::twoPi;
    for (int i = 0; i < length; ++i)
    {
        const double t = i / rate;
        const double f = notes[(int) std::floor (t / eighth) % 8];
        const double inNote = std::fmod (t, eighth);
        double x = 0.0;
        for (int h = 1; h <= 12; ++h)
            x += std::sin (twoPi * f * h * inNote) / (h * h * 0.5 + 0.5 * h);
        const double envelope = (1.0 - std::exp (-inNote / 0.004)) * std::exp (-inNote / 0.18);
        b.setSample (0, i, (float) (0.45 * envelope * x));
        b.setSample (1, i, (float) (0.45 * envelope * x));
    }
    return b;
}
} // namespace musicsignals
