#pragma once

#include "Biquad.h"
#include "CoreSlot.h"
#include "../ChorusCoreRegistry.h"
#include "../CoreContext.h"

/** Quiet-signal pre-emphasis before a core: a peak filter blended in as the
    core's input level falls below a threshold. Each core slot has its own
    level follower and filter memory. The follower steps once per control
    step (its time constant a time, whatever the host's block) and the blend
    ramps per sample across the next step to the amount it gives. */
class PreEmphasis
{
public:
    void prepare (double sampleRate, int numChannels, int maxBlock);
    void reset() noexcept;

    /** The peak filter's design (b0, b1, b2, a0, a1, a2); an unusable one is ignored. */
    void setDesign (const std::array<float, 6>& design) noexcept;

    void process (const ChorusCoreInfo& info, CoreSlot slot, const CoreContext& context, const juce::dsp::AudioBlock<float>& block) noexcept;

    /** What the input stage works out for this sub-block in its own pass, so
        the core chains do not run over the block again: each channel's sum
        of squares, and the active slot's filter run over the block ahead
        (kept aside until the slot's amount is known). */
    struct Lookahead
    {
        double* sums = nullptr;           // one per channel
        BiquadTaps taps;
        std::array<float, 2>* state = nullptr; // a working copy of the filter state, one per channel
        float* const* filtered = nullptr; // the filter's output, one per filtered channel; nullptr: no filtering
        int numFiltered = 0;
    };
    /** Prepares the lookahead for a sub-block of n samples and numChannels
        channels whose active core is info; nullptr when the active core has
        no pre-emphasis. Call done() after the input stage filled it. */
    Lookahead* startLookahead (const ChorusCoreInfo& info, int n, int numChannels) noexcept;
    /** The input stage filled the lookahead (sums, and the filter when asked). */
    void lookaheadDone() noexcept { lookaheadReady = true; }

    /** A core starts pre-rolling: its slot starts from silence with the audible core's level. */
    void startPending() noexcept;
    /** Pending becomes active and active previous; the old previous slot is cleared for the next pending core. */
    void promote() noexcept;

private:
    BiquadCoefficients::Ptr coefficients;
    std::array<BiquadBank, numCoreSlots> sets;
    std::array<int, numCoreSlots> slotSet { 0, 1, 2 };
    /** One slot's level follower: the step's sums of squares so far, the
        smoothed level and the blend amounts the current step ramps between. */
    struct Follower
    {
        static constexpr int maxChannels = 8;
        std::array<double, maxChannels> sums {};
        float level = 0.0f, fromAmount = 0.0f, toAmount = 0.0f;
    };
    std::array<Follower, numCoreSlots> followers {};
    double sampleRate = 48000.0;
    std::vector<float> amounts;
    juce::AudioBuffer<float> scratch;

    // The lookahead of the current sub-block.
    Lookahead lookahead;
    std::vector<double> sums;
    std::vector<std::array<float, 2>> lookaheadState;
    juce::AudioBuffer<float> lookaheadOut;
    std::array<float, 5> lookaheadCoefficients {};
    int lookaheadSet = -1, lookaheadSamples = 0, lookaheadChannels = 0;
    bool lookaheadReady = false;
    /** Whether each filter set blended last time: the lookahead filters
        ahead only for a set that is likely to be used. */
    std::array<bool, numCoreSlots> setWasBlending { false, false, false };
};
