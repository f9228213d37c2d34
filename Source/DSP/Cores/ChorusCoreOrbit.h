#pragma once

#include "ChorusCorePhaseWarped.h"   // TargetGlide

#include <vector>

/** A point travels an ellipse at the engine's rate; two slowly turning
    projection angles read it from two directions, giving two delay taps
    mixed by a tuning value. Colour flattens the ellipse and speeds up the
    turning. Each tap has its own linear smoother and a Catmull-Rom read.

    The sines and cosines run on fastmath::sinCos (at most 1e-7 from the
    exact values): the taps move by at most a few thousandths of a sample
    from the library-sine form. */
class ChorusCoreOrbit final : public ChorusCore
{
public:
    ChorusCoreOrbit();

    void prepare (const juce::dsp::ProcessSpec& spec, const TuningView& view) override;
    void reset() override;
    void process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs) override;
    void seekMotion (double seconds, double lfoTurns) noexcept override { seek.set (seconds, lfoTurns); }

    float getMinDelaySamples() const override { return 2.0f; }
    float getMaxDelaySamples() const override { return (float) capacity - 2.0f; }

    /** Catmull-Rom read of a channel's ring at delay d (samples). */
    float readTap (int channel, float d) const noexcept;

    int getRingSize() const noexcept { return rings.size; }
    float getFirstTapDelay (int channel) const noexcept { return firstSmoothers[(size_t) channel].getCurrentValue(); }
    float getSecondTapDelay (int channel) const noexcept { return secondSmoothers[(size_t) channel].getCurrentValue(); }
    float getLastSmoothingMs() const noexcept { return lastSmoothingMs; }

    /** The build its element-wise loops run in (AVX2 only where the processor has it). */
    void setLoopWidth (coresupport::LoopWidth width) noexcept { loopWidth = coresupport::usableWidth (width); }

private:
    MotionSeek seek;
    struct OrbitState
    {
        // Cycles at the start of the control step under way, accumulated in
        // double: a float phase rounds each step of a slow turn by up to a
        // few percent, differently at every sample rate.
        double orbitPhase = 0.0, firstAnglePhase = 0.0, secondAnglePhase = 0.0;
        bool initialised = false;
    };

    coresupport::Rings rings;
    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };
    int capacity = 0;
    std::vector<OrbitState> orbitStates;
    std::vector<TargetGlide> firstSmoothers, secondSmoothers;
    float lastSmoothingMs = -1.0f;
    coresupport::LoopWidth loopWidth = coresupport::widestLoops();
};
