#pragma once

#include <juce_dsp/juce_dsp.h>
#include <vector>

/** Soft-knee limiter after the mix: a per-channel follower (1 ms attack,
    100 ms release) whose envelope above -4 dBFS sets the gain reduction,
    2:1 above a 4 dB knee from -4 to 0 dBFS. With a level-neutral mix it
    meets only material near full scale; below the knee it leaves every
    sample as it is.

    While a block and the envelope both stay at or below the knee no sample
    can change, so such a block costs a peak scan and a copy into a history:
    the followers catch up on it only when a block comes that could reach
    the knee. The history holds 14 release times, after which the envelope
    has forgotten where it started to within e^-14: after a shorter quiet
    stretch the output is the per-sample form's bit for bit, after a longer
    one within -120 dB of it. */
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

    /** Samples the followers have yet to catch up on (tests). */
    int getPendingSamples() const noexcept { return pending; }

private:
    struct Follower
    {
        float envelope = 0.0f, attack = 0.0f, release = 0.0f;
        /** While samples are pending: the envelope cannot be above this. */
        float bound = 0.0f;
        std::vector<float> history; // the pending samples, a ring
    };

    /** True when no sample of the block can be changed: every channel's
        samples and envelope at or below the knee. Updates the bounds. */
    bool leavesBlockAsItIs (const juce::dsp::AudioBlock<float>& block, int numChannels) noexcept;
    void keepPending (const juce::dsp::AudioBlock<float>& block, int numChannels) noexcept;
    void catchUp() noexcept;
    void follow (const juce::dsp::AudioBlock<float>& block, int numChannels) noexcept;

    std::vector<Follower> followers;
    int historyLength = 1, historyWrite = 0;
    int pending = 0; // samples in the histories the envelopes have not seen (at most the history's length)
    mutable float peakEnvelope = 0.0f; // the meter: the highest envelope that reduced the gain
};
