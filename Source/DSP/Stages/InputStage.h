#pragma once

#include "Biquad.h"
#include "DryDelayLine.h"
#include "PreEmphasis.h"

/** The stages before the wet path: a non-finite input sample is played as
    silence (its kind remembered), the input is captured for the bypass
    blend, and the input high-pass runs. */
class InputStage
{
public:
    /** Which kinds of non-finite samples were replaced by silence. */
    struct NonFinite
    {
        bool nan = false, inf = false;
    };

    /** The stages before a core stay sample-exact (no short form): some cores
        react strongly to the smallest change of their input. */
    void prepare (double sampleRate, BiquadCoefficients::Ptr highPass, int numChannels);
    /** Clears the high-pass; what was met of non-finite input is kept until taken. */
    void reset() noexcept { inputHighPass.reset(); }

    RampedBiquad& highPass() noexcept { return inputHighPass; }
    const RampedBiquad& highPass() const noexcept { return inputHighPass; }

    /** The block in place: scrubbed, written to the bypass line through the
        tap, then high-passed. With a lookahead, the high-pass pass also fills
        it; true when it did. endsStep: the block ends a step of the engine's
        control grid, where the high-pass snaps its tiny state to 0. Its poles
        sit so close to 1 that a snap echoes for tens of milliseconds, so a
        snap wherever a host's call ends would make the sound depend on the
        host's block. */
    bool process (const juce::dsp::AudioBlock<float>& block, DryDelayLine& bypass, const DryTap& tap,
                  PreEmphasis::Lookahead* lookahead = nullptr, bool endsStep = true) noexcept;

    /** While the host plays with a position the high-pass runs in double
        and snaps only at the end of a control step, so its sound does not
        depend on the host's block; running free it plays as it always has
        (float, snapped after every pass). */
    void setFollowingTimeline (bool following) noexcept;

    /** What was met since the last call. */
    NonFinite takeNonFinite() noexcept;

private:
    bool highPassWithLookahead (const juce::dsp::AudioBlock<float>& block, PreEmphasis::Lookahead& lookahead, bool endsStep) noexcept;
    void scrub (const juce::dsp::AudioBlock<float>& block) noexcept;

    RampedBiquad inputHighPass;
    NonFinite met;
};
