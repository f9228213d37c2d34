#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <complex>
#include <vector>

// Shared by the unit and the integration tests: the delay a steady tone went
// through, read from its phase.
namespace tonedelay
{
/** The delay (ms) a tone of toneHz went through in each of its periods
    (a whole number of samples at rate), against the input's phase latency
    samples earlier, unwrapped from the first period on. */
inline std::vector<double> delaysMs (const juce::AudioBuffer<float>& out, int channel, double rate, double toneHz, int latency = 0)
{
    const int period = (int) std::lround (rate / toneHz);
    std::vector<double> delays;
    double previous = 0.0, unwrapped = 0.0;
    for (int start = 0; start + period <= out.getNumSamples(); start += period)
    {
        std::complex<double> sum;
        for (int i = start; i < start + period; ++i)
        {
            const double w = juce::MathConstants<double>::twoPi * toneHz * (double) (i - latency) / rate;
            sum += (double) out.getSample (channel, i) * std::complex<double> (std::cos (w), -std::sin (w));
        }
        const double p = std::arg (sum);
        unwrapped = delays.empty() ? p : unwrapped + std::remainder (p - previous, juce::MathConstants<double>::twoPi);
        previous = p;
        delays.push_back (-unwrapped / (juce::MathConstants<double>::twoPi * toneHz) * 1000.0);
    }
    return delays;
}

/** Centre (in samples) of a channel's energy: a burst's delay is how far
    its centre moved, whatever happened to its phase. */
inline double energyCentre (const juce::AudioBuffer<float>& b, int channel)
{
    double sum = 0.0, weighted = 0.0;
    for (int i = 0; i < b.getNumSamples(); ++i)
    {
        const double e = (double) b.getSample (channel, i) * b.getSample (channel, i);
        sum += e;
        weighted += e * i;
    }
    return weighted / sum;
}
} // namespace tonedelay
