#pragma once

#include <juce_dsp/juce_dsp.h>
#include <vector>

/** Soft-knee peak limiter: a per-channel follower (1 ms attack, 100 ms
    release) whose envelope above -4 dBFS sets the gain reduction. */
class Limiter
{
public:
    void prepare (double sampleRate, int numChannels);
    /** Clears the followers' envelopes. */
    void reset() noexcept;
    void process (const juce::dsp::AudioBlock<float>& block) noexcept;

    /** Gain reduction (dB) for a follower envelope: none below -4 dBFS, a
        quadratic knee up to 0 dBFS, then half the excess plus 1 dB. */
    static float gainReductionDb (float envelope) noexcept;

private:
    struct Follower
    {
        float envelope = 0.0f, attack = 0.0f, release = 0.0f;
    };
    std::vector<Follower> followers;
};
