#pragma once

#include "../ChorusCore.h"
#include "TapDelayLine.h"

#include <vector>

/** Two taps sweep their delay along saw ramps half a cycle apart, each tap
    feeding back into its own delay line, and the taps are mixed with
    complementary raised-cosine gains. Each tap is silent where its own ramp
    wraps (and its delay jumps), so the sweep seems to run on forever without
    a click. The colour control chooses the sweep direction. */
class ChorusCoreBarberPole final : public ChorusCore
{
public:
    ChorusCoreBarberPole();

    void prepare (const juce::dsp::ProcessSpec& spec, const TuningView& view) override;
    void reset() override;
    void process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs) override;

    float getMinDelaySamples() const override { return 2.0f; }
    float getMaxDelaySamples() const override { return (float) capacity - 2.0f; }

    /** Gain of a tap at ramp position t (cycles): 0 where the ramp wraps,
        1 at mid-ramp. The other tap, half a cycle away, gets 1 minus it. */
    static float tapGain (double t) noexcept;

    int getCapacity() const noexcept { return capacity; }
    double getPhase (int channel) const noexcept { return phases[(size_t) channel]; }

private:
    using Line = coresupport::TapDelayLine<juce::dsp::DelayLineInterpolationTypes::Linear>;
    Line lineA { 0 }, lineB { 0 };
    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };
    int capacity = 0;
    std::vector<double> phases;
    std::vector<float> lastA, lastB;
};
