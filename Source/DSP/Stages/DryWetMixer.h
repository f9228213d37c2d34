#pragma once

#include "DryDelayLine.h"

#include <cmath>

/** Dry and wet gains of the mix law. */
struct MixGains
{
    float dry = 1.0f, wet = 0.0f;
};

/** The mix law: equal power (dry = cos (mix pi / 2), wet = sin (mix pi / 2)),
    both scaled down where their sum would pass 1.334 (+2.5 dB).

    A chorus's wet signal is its dry one delayed by milliseconds, so the two
    are unrelated above the lowest notes and their powers add: with the wet
    at the input's level (each core's wet gain sees to that) the mix keeps
    the input's level at every setting. Where the wet lines up with the dry,
    as a held tone does each time the sweep passes a whole number of its
    periods, their amplitudes add instead; the cap keeps that sum within
    2.5 dB of the input, so a tone peaking 6 dB under full scale stays under
    the limiter's knee. The cap reaches only mixes from about 0.29 to 0.71,
    by 0.5 dB at most (at 0.5). Mix 0 is the dry signal alone and mix 1 the
    wet alone, exactly. */
inline MixGains mixLawGains (float mix) noexcept
{
    constexpr float quarterTurn = 1.57079632679489661923f;
    constexpr float mostCoherentGain = 1.334f; // +2.5 dB
    const float m = mix < 0.0f ? 0.0f : (mix > 1.0f ? 1.0f : mix);
    const float dry = std::sin ((1.0f - m) * quarterTurn), wet = std::sin (m * quarterTurn);
    const float k = dry + wet > mostCoherentGain ? mostCoherentGain / (dry + wet) : 1.0f;
    return { dry * k, wet * k };
}

/** Mixes the wet signal with the dry one under the mix law, the
    gains gliding over 50 ms. The dry signal is the input as it came in,
    before any of the wet path's filters, delayed to line up with the wet:
    at any mix the dry part of the output is the track itself. */
class DryWetMixer
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec);
    /** Gains jump to the given mix. */
    void reset (float mix) noexcept;
    /** Gains glide to the given mix. */
    void setWetMixProportion (float mix) noexcept;

    /** The wet block in, the mix out; the dry from the line that holds this
        block's input, aligned. coreGain scales the wet block first (each
        sample as a pass of its own would: x * coreGain, then the mix). */
    void mixWetSamples (const juce::dsp::AudioBlock<float>& block, const DryDelayLine& dry, float coreGain = 1.0f) noexcept;

private:
    juce::SmoothedValue<float> dryGain { 1.0f }, wetGain { 0.0f };
};
