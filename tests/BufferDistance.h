#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

// Shared by the unit and the integration tests: how far one render lies from
// another.
namespace bufferdistance
{
/** Energy of the difference against the reference's, in dB, from a sample on. */
inline double distanceDb (const juce::AudioBuffer<float>& reference, const juce::AudioBuffer<float>& other, int from)
{
    double diff = 0.0, ref = 0.0;
    for (int ch = 0; ch < reference.getNumChannels(); ++ch)
        for (int i = from; i < reference.getNumSamples(); ++i)
        {
            const double r = reference.getSample (ch, i);
            const double d = (double) other.getSample (ch, i) - r;
            diff += d * d;
            ref += r * r;
        }
    return diff <= 0.0 ? -300.0 : 10.0 * std::log10 (diff / std::max (ref, 1.0e-30));
}
} // namespace bufferdistance
