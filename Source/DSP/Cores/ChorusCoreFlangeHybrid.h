#pragma once

#include "../ChorusCore.h"
#include "FacelessTuning.h"
#include "TapDelayLine.h"

#include <vector>

/** A single third-order Lagrange tap swept by the core's own sine; the tap is
    low-passed by a one-pole filter and fed back, through a tanh saturator,
    into the delay line together with the input. The colour control moves the
    feedback amount and the loop filter's cutoff between their tuning ends. */
class ChorusCoreFlangeHybrid final : public ChorusCore
{
public:
    ChorusCoreFlangeHybrid();

    void prepare (const juce::dsp::ProcessSpec& spec, const TuningView& view) override;
    void reset() override;
    void process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs) override;

    float getMinDelaySamples() const override { return 3.0f; }
    float getMaxDelaySamples() const override { return (float) capacity - 3.0f; }

    /** One-pole coefficient of a cutoff (held at 20 Hz or more). */
    static float loopCoefficient (float cutoffHz, double sampleRate) noexcept;

    int getCapacity() const noexcept { return capacity; }
    float getLoopCoefficient() const noexcept { return coefficient; }
    double getPhase (int channel) const noexcept { return phases[(size_t) channel]; }

private:
    /** What the feedback loop of every channel runs with over one block. */
    struct Loop
    {
        float feedback, coefficient, depth, minDelay, maxDelay;
        double increment;
    };

    /** count (1 or 2) channels from first through the fast forms, side by
        side, in stretches whose reads need nothing the stretch writes. */
    void processStretches (const Loop& loop, const faceless::CentreDelay& centres, const juce::dsp::AudioBlock<float>& block,
                           int numSamples, int first, int count) noexcept;

    using Line = coresupport::TapDelayLine<juce::dsp::DelayLineInterpolationTypes::Lagrange3rd>;
    Line line { 0 };
    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };
    int capacity = 0;
    std::vector<float> loopStates;
    std::vector<double> phases;
    float coefficient = 0.5f;
};
