#pragma once

#include "Biquad.h"
#include "DryDelayLine.h"
#include "Limiter.h"

/** The stages after the mix: limiter, output trim, output low-pass (with
    coefficient ramps), stereo width, the blend to the aligned, trimmed
    dry signal that bypasses the effect when the mix is 0, and the host's
    bypass, a blend to the aligned input itself. None of them adds latency. */
class OutputStage
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec, int maxLatencySamples, BiquadCoefficients::Ptr lowPass, bool bypassed);
    /** Clears the filter, limiter and bypass line; smoothed values jump to their targets. */
    void reset (bool bypassed) noexcept;

    void setTrimDb (float clampedDb) noexcept;
    void setWidth (float width) noexcept { widthSmoothed.setTargetValue (width); }
    void setWidthSmoothingMs (float ms) noexcept;
    /** The bypass blend glides (10 ms) towards the dry signal or away from it. */
    void setBypassed (bool bypassed) noexcept { bypassAmount.setTargetValue (bypassed ? 1.0f : 0.0f); }
    /** The host's bypass: glides (10 ms) to the aligned input as it came in,
        untrimmed, or back. */
    void setHostBypassed (bool bypassed) noexcept { hostBypassAmount.setTargetValue (bypassed ? 1.0f : 0.0f); }
    RampedBiquad& lowPass() noexcept { return outputLowPass; }

    /** Captures the input for the bypass blend, delayed through the tap.
        Runs every sub-block so its history is ready when the mix reaches 0. */
    void pushDrySamples (const juce::dsp::AudioBlock<float>& block, const DryTap& tap) noexcept { bypassLine.process (block, tap); }
    /** The line pushDrySamples() writes, for a stage that feeds it in its own pass. */
    DryDelayLine& bypassDryLine() noexcept { return bypassLine; }

    /** The mixed block in, the plug-in's output out. A silent mix (0 and not
        gliding) holds the limiter at rest. The low-pass snaps its tiny state
        to zero only where a block ends a control step (stepEnds), so where
        the host's calls end changes nothing. */
    void process (const juce::dsp::AudioBlock<float>& block, bool silentMix, bool stepEnds = true) noexcept;

    float getBypassAmount() const noexcept { return bypassAmount.getCurrentValue(); }
    float getHostBypassAmount() const noexcept { return hostBypassAmount.getCurrentValue(); }
    int getLowPassRampRemaining() const noexcept { return outputLowPass.getRampRemaining(); }
    const Limiter& getLimiter() const noexcept { return limiter; }

private:
    void applyWidth (const juce::dsp::AudioBlock<float>& block) noexcept;

    double sampleRate = 0.0;
    Limiter limiter;
    RampedBiquad outputLowPass;
    DryDelayLine bypassLine;
    juce::SmoothedValue<float> trimSmoothed { 1.0f }, widthSmoothed { 1.0f }, bypassAmount, hostBypassAmount;
};
