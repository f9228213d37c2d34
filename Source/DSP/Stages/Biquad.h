#pragma once

#include "BlockFilter.h"

#include <juce_dsp/juce_dsp.h>
#include <array>
#include <vector>

using BiquadCoefficients = juce::dsp::IIR::Coefficients<float>;

/** Writes a design (b0, b1, b2, a0, a1, a2) normalised by a0; a design that
    is not finite or has a0 = 0 leaves the coefficients as they are. */
void writeBiquadCoefficients (BiquadCoefficients& coefs, const std::array<float, 6>& design) noexcept;

/** The coefficients a biquad loop runs with, and one sample of each form
    (transposed direct form II). Loops that fuse a biquad with other stages
    use these, so every form has one definition. */
struct BiquadTaps
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    /** b1 - b0 a1 and b2 - b0 a2, for the short form. */
    float c1 = 0.0f, c2 = 0.0f;
    bool shortChain = false;

    float direct (float in, float& s1, float& s2) const noexcept
    {
        const float out = in * b0 + s1;
        s1 = (in * b1) - (out * a1) + s2;
        s2 = (in * b2) - (out * a2);
        return out;
    }

    /** The same recursion with the output substituted into the state update,
        so each state depends on the previous states through one multiply and
        one add instead of four dependent operations. */
    float shortForm (float in, float& s1, float& s2) const noexcept
    {
        const float out = in * b0 + s1;
        const float t1 = (in * c1 + s2) - s1 * a1;
        s2 = in * c2 - s1 * a2;
        s1 = t1;
        return out;
    }

    /** Tiny state is snapped to 0 after each block. */
    static void snap (float& v, float below = 1.0e-8f) noexcept
    {
        if (! (v < -below || v > below))
            v = 0.0f;
    }
};

/** Per-channel biquads (transposed direct form II) sharing one coefficient
    object; two channels are run side by side so their recursions overlap. */
struct BiquadBank
{
    BiquadCoefficients::Ptr coefficients;
    std::vector<std::array<float, 2>> state;
    /** process() may use the shorter-latency form when the poles are away
        from DC (for filters after the cores only). */
    bool allowShortChain = false;
    /** State this small is snapped to 0. */
    float snapBelow = 1.0e-8f;
    /** The recursion in double on preciseState. A filter whose poles sit
        close to 1 (a high-pass at 30 Hz) amplifies float rounding into
        noise near -70 dB that differs with everything the filter heard
        before, so two renders of the same input from different starts
        would never null; in double that noise is far below hearing, and a
        precise bank snaps only what a silent input leaves (snapBelow). */
    bool precise = false;
    std::vector<std::array<double, 2>> preciseState;
    /** The short form's fast form, four samples a step on the same state
        (the exact forms keep the sample-by-sample loop); its design follows
        the taps it was made for. */
    BlockFilter blockForm;
    std::array<float, 5> blockFormTaps {};
    /** Each channel's place in the fast form's groups of four; every other
        form moves it on by the samples it runs, so the groups stay on the
        bank's own sample count whichever form ran before. */
    std::vector<BlockFilter::Carry> carries;

    void prepare (BiquadCoefficients::Ptr coefs, int numChannels);
    void reset() noexcept;
    /** Moves to or from the double recursion, the state carried across. */
    void setPrecise (bool runPrecise, float snapStateBelow) noexcept;
    int numChannels() const noexcept { return (int) state.size(); }
    /** Samples of a channel run by a form outside this bank. */
    void skipped (int channel, int n) noexcept
    {
        if ((size_t) channel < carries.size())
            carries[(size_t) channel].skip (n);
    }
    /** Tiny state is snapped to 0 at the end unless snapAfter is false: a
        filter whose state must not depend on where calls end snaps only at
        the end of a control step. */
    void process (const juce::dsp::AudioBlock<float>& block, bool snapAfter = true) noexcept;
    /** One sample of one channel, tiny state snapped to 0 afterwards. */
    float processSample (int channel, float x) noexcept;

    /** The coefficients and form process() would use now; false when there
        are no usable coefficients (process() then leaves the block alone). */
    bool taps (BiquadTaps& out) const noexcept;

private:
    template <bool ShortChain>
    void run (const juce::dsp::AudioBlock<float>& block, const BiquadTaps& t, bool snapAfter) noexcept;
    void runPrecise (const juce::dsp::AudioBlock<float>& block, const BiquadTaps& t, bool snapAfter) noexcept;
    void runBlockForm (const juce::dsp::AudioBlock<float>& block, const BiquadTaps& t, bool snapAfter) noexcept;
};

/** One sample of the direct form in double (a precise bank's step). */
inline float preciseBiquadStep (const BiquadTaps& t, float in, double& s1, double& s2) noexcept
{
    const double x = in;
    const double out = x * t.b0 + s1;
    s1 = (x * t.b1) - (out * t.a1) + s2;
    s2 = (x * t.b2) - (out * t.a2);
    return (float) out;
}

/** A precise bank's tiny state snapped to 0. */
inline void snapPrecise (double& v, float below) noexcept
{
    if (! (v < -below || v > below))
        v = 0.0;
}

/** A biquad bank whose coefficients move to a new design linearly over 20 ms,
    so a tuning change does not click. */
class RampedBiquad
{
public:
    void prepare (double sampleRate, BiquadCoefficients::Ptr initial, int numChannels, bool allowShortChain);
    void reset() noexcept { bank.reset(); }

    /** Takes a design at once, ending any ramp. */
    void setDesign (const std::array<float, 6>& design) noexcept;
    /** Ramps to a design (takes it at once when firstTime); a design that is
        not usable is ignored. */
    void rampTo (const std::array<float, 6>& design, bool firstTime) noexcept;

    /** snapAfter: as BiquadBank::process (a ramp snaps after every sample). */
    void process (const juce::dsp::AudioBlock<float>& block, bool snapAfter = true) noexcept;

    bool isRamping() const noexcept { return counter > 0; }
    /** The bank that runs when no ramp is under way. */
    BiquadBank& steadyBank() noexcept { return bank; }

    /** Samples left in the coefficient ramp. */
    int getRampRemaining() const noexcept { return counter; }

private:
    BiquadBank bank;
    double sampleRate = 0.0;
    std::array<float, 5> target {}, start {};
    int counter = 0;
};
