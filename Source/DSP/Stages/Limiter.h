#pragma once

#include <juce_dsp/juce_dsp.h>
#include <vector>

/** Soft-knee limiter after the mix: a per-channel follower (1 ms attack,
    100 ms release) whose envelope above -4 dBFS sets the gain reduction,
    2:1 above a 4 dB knee from -4 to 0 dBFS. With a level-neutral mix it
    meets only material near full scale; below the knee it leaves every
    sample as it is. */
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

    /** The largest gain reduction (dB) applied since prepare() or the last
        clearPeakReduction(), 0 when none: a meter for tests and benchmarks,
        which read it between blocks. Clearing it changes nothing the
        limiter does. */
    float getPeakReductionDb() const noexcept { return gainReductionDb (peakEnvelope); }
    void clearPeakReduction() const noexcept { peakEnvelope = 0.0f; }

private:
    struct Follower
    {
        float envelope = 0.0f, attack = 0.0f, release = 0.0f;
    };
    std::vector<Follower> followers;
    mutable float peakEnvelope = 0.0f; // the meter: the highest envelope that reduced the gain
};
