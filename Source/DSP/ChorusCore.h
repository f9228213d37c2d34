#pragma once

#include "CoreContext.h"

#include <juce_dsp/juce_dsp.h>

/** One delay-line modulation algorithm. The engine owns every instance from
    construction on; a core is prepared with the engine's sample rate and block size, reset when it
    is chosen as the pending core of a switch, and processes the wet sub-block
    in place on the audio thread without allocating. */
class ChorusCore
{
public:
    virtual ~ChorusCore() = default;

    /** tuning may be empty: cores that size themselves from tuning then use
        their built-in defaults. */
    virtual void prepare (const juce::dsp::ProcessSpec& spec, const TuningView& tuning) = 0;
    virtual void reset() = 0;

    /** Replaces the block with the core's output. centreDelayMs is the centre
        delay of the block's first sample, used when the context has no
        per-sample centre buffer for this block. */
    virtual void process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs) = 0;

    virtual float getMinDelaySamples() const = 0;
    /** Capacity minus the minimum delay. */
    virtual float getMaxDelaySamples() const = 0;
    virtual float getOutputGain() const { return 1.0f; }

    /** The host plays: the core's own motion (what does not follow the
        engine's LFO buffers) stands where the timeline puts it, `seconds`
        from the timeline's start and `lfoTurns` turns of the engine's LFO
        since, its own rates taken as they stand. The engine says so at the
        start of every control step while the host plays; it takes effect at
        the core's next process. Cores without motion of their own ignore it. */
    virtual void seekMotion (double seconds, double lfoTurns) noexcept { juce::ignoreUnused (seconds, lfoTurns); }
};

/** A seek of a core's own motion, kept until the core's next process. */
struct MotionSeek
{
    bool pending = false;
    double seconds = 0.0, lfoTurns = 0.0;

    void set (double s, double turns) noexcept { pending = std::isfinite (s) && std::isfinite (turns); seconds = s; lfoTurns = turns; }
    /** The fraction of a turn of `turns`, in [0, 1). */
    static double fraction (double turns) noexcept { return turns - std::floor (turns); }
};

/** Builds the core of a registry id; unknown ids give the Lagrange-3 core. */
std::unique_ptr<ChorusCore> createChorusCore (uint8_t coreId);

/** Sample capacity shared by most cores: 110 ms plus four guard samples
    (5284 at 48 kHz, 4855 at 44.1 kHz). */
inline int computeChorusCoreCapacity (double sampleRate) noexcept
{
    return (int) std::ceil (sampleRate * 110.0 / 1000.0) + 4;
}
