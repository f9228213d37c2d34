#pragma once

#include <juce_dsp/juce_dsp.h>
#include <array>
#include <vector>

using BiquadCoefficients = juce::dsp::IIR::Coefficients<float>;

/** Writes a design (b0, b1, b2, a0, a1, a2) normalised by a0; a design that
    is not finite or has a0 = 0 leaves the coefficients as they are. */
void writeBiquadCoefficients (BiquadCoefficients& coefs, const std::array<float, 6>& design) noexcept;

/** Per-channel biquads (transposed direct form II) sharing one coefficient
    object; two channels are run side by side so their recursions overlap. */
struct BiquadBank
{
    BiquadCoefficients::Ptr coefficients;
    std::vector<std::array<float, 2>> state;
    /** process() may use the shorter-latency form when the poles are away
        from DC (for filters after the cores only). */
    bool allowShortChain = false;

    void prepare (BiquadCoefficients::Ptr coefs, int numChannels);
    void reset() noexcept;
    int numChannels() const noexcept { return (int) state.size(); }
    void process (const juce::dsp::AudioBlock<float>& block) noexcept;
    /** One sample of one channel, tiny state snapped to 0 afterwards. */
    float processSample (int channel, float x) noexcept;

private:
    void processDirect (const juce::dsp::AudioBlock<float>& block, const float* c) noexcept;
    void processShortChain (const juce::dsp::AudioBlock<float>& block, const float* c) noexcept;
};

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

    void process (const juce::dsp::AudioBlock<float>& block) noexcept;

    /** Samples left in the coefficient ramp. */
    int getRampRemaining() const noexcept { return counter; }

private:
    BiquadBank bank;
    double sampleRate = 0.0;
    std::array<float, 5> target {}, start {};
    int counter = 0;
};
