#pragma once

#include "ColourStages.h"
#include "CoreSwitcher.h"
#include "ModulationSource.h"
#include "PreEmphasis.h"
#include "StageClock.h"

#include <juce_dsp/juce_dsp.h>

/** Runs the cores the switcher names for one sub-block, each between its
    pre-emphasis and its colour stages: the pending core silently on a copy
    of the input, then the audible core, or the new and the old core summed
    under the crossfade weights, each at its wet gain. Each core sees its own context: the audible
    core this sub-block's modulation and tuning, a core that is not audible
    its colour held over the sub-block, and during a switch the audible core
    what it kept at the request. */
class CoreChains
{
public:
    CoreChains (PreEmphasis& preEmphasisToUse, ColourStages& colourStagesToUse) noexcept : preEmphasis (preEmphasisToUse), colourStages (colourStagesToUse) {}

    void prepare (int numChannels, int maxBlock);

    /** The tuning every core of a sub-block reads. */
    struct Tuning
    {
        const float* derived = nullptr;  // fields 0..102
        const float* faceless = nullptr; // fields 103..133
    };

    /** The wet signal of the block's input, in place, but for a gain it
        returns: the audible core's wet gain, left for the mixer to apply in
        its own pass over the block (1 where the block has its gains). */
    [[nodiscard]] float process (CoreSwitcher& switcher, ModulationSource& modulation, const ModulationFrame& frame, const Tuning& tuning,
                  const juce::dsp::AudioBlock<float>& block) noexcept;

    /** The stages' per-slot memory follows the cores: a core starts pre-rolling, ... */
    void startPending() noexcept;
    /** ... and pending becomes active, active previous. */
    void promote() noexcept;

    /** Benchmarks only: the colour stages' time is moved from the core's to its own. */
    void setStageClock (StageClock* clockToUse) noexcept { clock = clockToUse; }

    /** The core's process; a core whose output is not finite is reset and
        its sub-block silenced, so a bad value never lingers in its state. */
    static void runCore (ChorusCore& core, const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreMs) noexcept;

private:
    void runChain (ChorusCore* core, const ChorusCoreInfo& info, CoreSlot slot, const CoreContext& context,
                   const juce::dsp::AudioBlock<float>& block, float centreMs) noexcept;

    PreEmphasis& preEmphasis;
    ColourStages& colourStages;
    juce::AudioBuffer<float> scratch;
    juce::AudioBuffer<float> newCoreBuffer, oldCoreBuffer;
    StageClock* clock = nullptr;
};
