#pragma once

#include "CoreSupport.h"

#include <vector>

/** A linear glide toward a target that may move every sample: whenever the
    target moves (beyond float rounding) a fresh ramp of the set length starts
    from where the glide stands; an unmoved target lets the running ramp go
    on. It behaves as a linear juce::SmoothedValue stepped once per target,
    with the ramp's step taken as a product instead of a division, and keeps
    its state in plain members so a core's per-sample loop inlines it. */
struct TargetGlide
{
    /** Sets the ramp length (samples; 0 or less jumps to every target) and
        holds the glide where it stands, stopping any ramp. */
    void setRampLength (int steps) noexcept
    {
        rampLength = steps;
        stepScale = steps > 0 ? 1.0f / (float) steps : 0.0f;
        setCurrentAndTarget (current);
    }

    void setCurrentAndTarget (float value) noexcept
    {
        current = target = value;
        remaining = 0;
    }

    /** One step toward newTarget; returns the new value. */
    float next (float newTarget) noexcept
    {
        if (! dspmath::approximatelyEqual (newTarget, target))
        {
            target = newTarget;
            if (rampLength > 0)
            {
                remaining = rampLength;
                step = (newTarget - current) * stepScale;
            }
            else
            {
                current = newTarget;
                remaining = 0;
            }
        }
        if (remaining <= 0)
            return target;
        current = --remaining > 0 ? current + step : target;
        return current;
    }

    float getCurrentValue() const noexcept { return current; }

    float current = 0.0f, target = 0.0f, step = 0.0f, stepScale = 0.0f;
    int remaining = 0, rampLength = 0;

    /** Every glide of the banks given the ramp of a smoothing time and set at
        rest at 0. */
    template <typename... Banks>
    static void start (float smoothingMs, double sampleRate, Banks&... banks) noexcept
    {
        const int steps = coresupport::rampSteps (smoothingMs, sampleRate);
        ((setAll (banks, steps, true)), ...);
    }

    /** Every glide of the banks at rest at 0, keeping its ramp length. */
    template <typename... Banks>
    static void zero (Banks&... banks) noexcept
    {
        auto zeroBank = [] (std::vector<TargetGlide>& bank) noexcept
        {
            for (auto& g : bank)
                g.setCurrentAndTarget (0.0f);
        };
        (zeroBank (banks), ...);
    }

    /** A smoothing time that moved by more than a microsecond re-times every
        glide of the banks without a jump and becomes the last one. */
    template <typename... Banks>
    static void retimeOnChange (float smoothingMs, float& lastSmoothingMs, double sampleRate, Banks&... banks) noexcept
    {
        if (! (std::abs (smoothingMs - lastSmoothingMs) > 0.001f))
            return;
        const int steps = coresupport::rampSteps (smoothingMs, sampleRate);
        ((setAll (banks, steps, false)), ...);
        lastSmoothingMs = smoothingMs;
    }

private:
    static void setAll (std::vector<TargetGlide>& bank, int steps, bool toZero) noexcept
    {
        for (auto& g : bank)
        {
            g.setRampLength (steps);
            if (toZero)
                g.setCurrentAndTarget (0.0f);
        }
    }
};

/** Block form of the per-sample "write, advance, read d back" of a ring
    with Catmull-Rom taps, for delays of at least 2 samples: the reads of a
    pass never reach the samples the same pass writes, save the newest point
    of a read at exactly 2 samples, which then carries a weight of 0. */
namespace ringpass
{
/** Copies m samples into the ring from write position wp on. */
inline void write (float* ring, int mask, int wp, const float* x, int m) noexcept
{
    coresupport::writeRing (ring, mask, wp, x, m);
}

MARIVOLUTE_LOOP inline void positionsLoop (const float* __restrict d, float* __restrict out, int m, int wp, int mask) noexcept
{
    const float size = (float) (mask + 1);
    for (int i = 0; i < m; ++i)
    {
        float p = (float) ((wp + i + 1) & mask) - d[i];
        // With d >= 2, p is never -0, so adding 0 leaves it as it was; the
        // sum inside the select would keep the loop from vectorising.
        p += p < 0.0f ? size : 0.0f;
        out[i] = p < size ? p : 0.0f;   // a hair below 0 can round up onto the edge
    }
}

/** out[i] = the read position, wrapped into the ring, of sample i's delay
    d[i] (2 <= d < ring size) once sample i sits at wp + i. */
inline void positions (const float* d, float* out, int m, int wp, int mask, coresupport::LoopWidth width) noexcept
{
    coresupport::atWidth (width, [=] () MARIVOLUTE_LOOP { positionsLoop (d, out, m, wp, mask); });
}
} // namespace ringpass

/** Runs its own phase at the engine's rate and bends it through a nested
    sine; colour sets how strongly the phase is warped and how many warp
    cycles fit into one cycle. The warped value moves a Catmull-Rom tap whose
    delay is glided by a per-channel linear smoother. */
class ChorusCorePhaseWarped final : public ChorusCore
{
public:
    ChorusCorePhaseWarped();

    void prepare (const juce::dsp::ProcessSpec& spec, const TuningView& view) override;
    void reset() override;
    void process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs) override;
    void seekMotion (double seconds, double lfoTurns) noexcept override { seek.set (seconds, lfoTurns); }

    float getMinDelaySamples() const override { return 2.0f; }
    float getMaxDelaySamples() const override { return (float) capacity - 2.0f; }

    int getRingSize() const noexcept { return rings.size; }
    float getPhase (int channel) const noexcept { return warpStates[(size_t) channel].phase; }
    float getCurrentDelay (int channel) const noexcept { return smoothers[(size_t) channel].getCurrentValue(); }
    float getLastSmoothingMs() const noexcept { return lastSmoothingMs; }

    /** The build its element-wise loops run in (AVX2 only where the processor has it). */
    void setLoopWidth (coresupport::LoopWidth width) noexcept { loopWidth = coresupport::usableWidth (width); }

private:
    MotionSeek seek;
    struct WarpState
    {
        float phase = 0.0f;   // cycles
        bool initialised = false;
    };

    coresupport::Rings rings;
    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };
    int capacity = 0;
    std::vector<WarpState> warpStates;
    std::vector<TargetGlide> smoothers;
    float lastSmoothingMs = -1.0f;
    coresupport::LoopWidth loopWidth = coresupport::widestLoops();
};
