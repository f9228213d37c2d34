/*
 * Turns one sub-block of input into the wet signal of whichever cores the switcher names,
 * filtering before and after each core. Without a switch, the audible core works directly on the
 * block. During pre-roll or a crossfade, the other cores work on copies held in two member
 * buffers, so the input must be copied before anything writes to the block. Contexts for the cores
 * that are not audible are derived from the audible core's context, with some fields replaced.
 * Buffers must be prepared for the largest sub-block first, and slot memory must be moved in step
 * with the switcher.
 */
#include "CoreChains.h"
#include "FiniteCheck.h"
#include "../Cores/LoopWidth.h"

#include <cmath>

namespace
{
// Returns a view, not a copy: processing it changes the buffer itself. The buffer must hold at
// least the requested channels and samples, which lets a short sub-block use the front of a larger
// buffer.
juce::dsp::AudioBlock<float> blockOf (juce::AudioBuffer<float>& buffer, int numChannels, int n)
{
    return juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0, (size_t) numChannels).getSubBlock (0, (size_t) n);
}

void copyBlock (const juce::dsp::AudioBlock<float>& src, juce::AudioBuffer<float>& dest, int numChannels, int n)
{
    for (int ch = 0; ch < numChannels; ++ch)
        juce::FloatVectorOperations::copy (dest.getWritePointer (ch), src.getChannelPointer ((size_t) ch), n);
}

/** The centre delay of a core that is not the audible one: its own depth
    traits (or, for a default core, its engine's) shape the depth. */
float centreForIdentity (const ChorusCoreInfo& info, const CoreSelection& selection, const float* derived, float depth, float c0) noexcept
{
    // A modular selection takes its depth behaviour from the core's traits. Otherwise the engine
    // number decides: engine 3 scales the depth, engine 0 blooms both depth and centre, and other
    // engines do neither.
    const bool useFlags = selection.modular;
    const bool scale = useFlags ? info.has (scaledDepth) : selection.engine == 3;
    const bool bloomDepth = useFlags ? info.has (depthBloom) : selection.engine == 0;
    const bool bloomCentre = useFlags ? info.has (centreBloom) : selection.engine == 0;
    // The exponent is held at 0.1 or more so that zero colour gives zero bloom; an exponent of 0
    // would give 1. Colour 0.5 with exponent 2 gives 0.25.
    const float shaped = std::pow (juce::jlimit (0.0f, 1.0f, c0), std::max (derived[EngineInternals::greenBloomExponent], 0.1f));

    float d = scale ? depth * 0.45f : depth;
    if (bloomDepth)
        d *= 1.0f + shaped * std::max (derived[EngineInternals::greenBloomDepthScale], 0.0f);
    // The bloomed depth is converted to milliseconds before the centre offset is added. With
    // unscaled depth 0.5, shaped colour 0.5 and depth scale 0.4, d is 0.6; base 8 and scale 10
    // give 14 ms, and an offset of 2 adds 1 for 15 ms.
    float centre = derived[EngineInternals::centreDelayBaseMs] + derived[EngineInternals::centreDelayScale] * d;
    if (bloomCentre)
        centre += shaped * std::max (derived[EngineInternals::greenBloomCentreOffsetMs], 0.0f);
    return centre;
}
} // namespace

void CoreChains::prepare (int numChannels, int maxBlock)
{
    scratch.setSize (1, maxBlock);
    scratch.clear();
    // An unchanged size skips the resize and leaves old samples in place. They are not heard,
    // because each use first copies the input over the range it reads.
    if (newCoreBuffer.getNumChannels() != numChannels || newCoreBuffer.getNumSamples() != maxBlock)
        newCoreBuffer.setSize (numChannels, maxBlock);
    if (oldCoreBuffer.getNumChannels() != numChannels || oldCoreBuffer.getNumSamples() != maxBlock)
        oldCoreBuffer.setSize (numChannels, maxBlock);
}

void CoreChains::startPending() noexcept
{
    preEmphasis.startPending();
    colourStages.startPending();
}

// Both stages must rotate their slots together, and together with the switcher's cores; otherwise
// a core would continue on filter memory built up by another.
void CoreChains::promote() noexcept
{
    preEmphasis.promote();
    colourStages.promote();
}

void CoreChains::runCore (ChorusCore& core, const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreMs) noexcept
{
    core.process (context, block, centreMs);
    // The check comes before the colour stages, so they receive silence rather than a NaN or
    // infinity that could stay in their filter memory. Only the failing core is reset.
    if (! finitecheck::allFinite (block))
    {
        core.reset();
        block.clear();
    }
}

// A null core is allowed: the block then passes from pre-emphasis straight to the colour stages.
// With a clock set, the time spent in the colour stages is measured and moved out of the core's
// share.
void CoreChains::runChain (ChorusCore* core, const ChorusCoreInfo& info, CoreSlot slot, const CoreContext& context,
                           const juce::dsp::AudioBlock<float>& block, float centreMs) noexcept
{
    preEmphasis.process (info, slot, context, block);
    if (core != nullptr)
        runCore (*core, context, block, centreMs);
    if (clock == nullptr)
    {
        colourStages.process (info, slot, context, block);
        return;
    }
    const double t = StageClock::now();
    colourStages.process (info, slot, context, block);
    clock->move (StageClock::core, StageClock::colour, StageClock::now() - t);
}

//==============================================================================
float CoreChains::process (CoreSwitcher& switcher, ModulationSource& modulation, const ModulationFrame& frame, const Tuning& tuning,
                          const juce::dsp::AudioBlock<float>& block) noexcept
{
    const int n = (int) block.getNumSamples();
    const int numChannels = (int) block.getNumChannels();
    const auto active = switcher.getActive();
    const auto pending = switcher.getPending();
    const auto& activeInfo = getChorusCoreInfo (active.id);
    const float rate = frame.firstRate, c0 = frame.firstColour, centreArg = frame.firstCentreMs;

    // The audible core runs with this sub-block's controls and tuning.
    CoreContext activeContext;
    activeContext.centreDelayMs = frame.centreDelayMs;
    activeContext.bufferLength = n;
    // Every context copied from this one shares the same scratch memory. That works because the
    // cores run one after another, so a core must not expect its scratch contents to survive until
    // its next call.
    activeContext.scratch = scratch.getNumSamples() > 0 ? scratch.getWritePointer (0) : nullptr;
    activeContext.scratchLength = scratch.getNumSamples();
    activeContext.smoothedDepth = modulation.getSmoothedDepth();
    activeContext.faceless = tuning.faceless;
    activeContext.colour = frame.colour;
    activeContext.lfoLeft = frame.lfoLeft;
    activeContext.lfoRight = frame.lfoRight;
    activeContext.rate = frame.lastRate;
    activeContext.lfoAmplitude = modulation.getLfoAmplitude();
    activeContext.lfoOffsetDeg = modulation.getLfoOffsetDegrees();
    activeContext.currentColour = frame.lastColour;
    activeContext.subBlockColour = c0;
    activeContext.derived = tuning.derived;
    activeContext.stepOffset = frame.stepOffset;
    activeContext.stepLength = frame.stepLength;
    activeContext.colourHeldOverStep = frame.colourHeld;

    // A core that is not the audible one sees its colour held over the
    // sub-block, and the audible core keeps the tuning, LFO, rate and colour
    // it had when the switch was requested.
    const auto heldContext = [&] (float heldRate, float heldColour)
    {
        CoreContext c = activeContext;
        // Without a per-sample colour pointer, the two scalar colours below carry the value, and
        // both are set alike so that it does not change within the sub-block.
        c.colour = nullptr;
        c.rate = heldRate;
        c.currentColour = c.subBlockColour = heldColour;
        return c;
    };
    auto& kept = switcher.getKeptModulation();
    const auto keptLfoContext = [&]
    {
        // The held LFO has to be rendered before its pointers are taken. The branches that call
        // this exclude each other, so it runs at most once per sub-block.
        modulation.renderHeldLfo (kept, n);
        CoreContext c = heldContext (kept.rate, kept.colour);
        c.lfoLeft = modulation.getHeldLeft();
        c.lfoRight = modulation.getHeldRight();
        c.derived = switcher.getKeptTuning();
        return c;
    };

    // Silent pre-roll of the pending core.
    if (pending.core != nullptr)
    {
        // This must come before the audible core, which overwrites the block in place. The output
        // is discarded; the run only builds up the state of the core and its pendingSlot filters.
        copyBlock (block, newCoreBuffer, numChannels, n);
        auto newBlock = blockOf (newCoreBuffer, numChannels, n);
        const auto& pendingInfo = getChorusCoreInfo (pending.id);
        const float pendingCentre = centreForIdentity (pendingInfo, switcher.getPendingSelection(), tuning.derived, frame.smoothedDepth, c0);
        const auto pendingContext = heldContext (activeContext.rate, activeContext.currentColour);
        runChain (pending.core, pendingInfo, pendingSlot, pendingContext, newBlock, pendingCentre);
    }

    // The audible core(s).
    if (switcher.isCrossfading())
    {
        const auto previous = switcher.getPrevious();
        copyBlock (block, newCoreBuffer, numChannels, n);
        copyBlock (block, oldCoreBuffer, numChannels, n);
        auto newBlock = blockOf (newCoreBuffer, numChannels, n);
        auto oldBlock = blockOf (oldCoreBuffer, numChannels, n);

        preEmphasis.process (activeInfo, activeSlot, activeContext, newBlock);
        if (active.core != nullptr)
            runCore (*active.core, activeContext, newBlock, centreArg);

        // The fading core: the controls it had when the switch was requested,
        // or this sub-block's first ones when none were kept.
        const auto& previousInfo = getChorusCoreInfo (previous.id);
        CoreContext previousContext;
        float previousCentre = centreArg;
        if (kept.saved)
        {
            previousContext = keptLfoContext();
            previousCentre = kept.centreMs;
        }
        else
        {
            // With nothing kept, the LFO stays the current one, while rate and colour are held at
            // the sub-block's first values and the tuning is still the kept one.
            previousContext = heldContext (rate, c0);
            previousContext.derived = switcher.getKeptTuning();
        }
        runChain (previous.core, previousInfo, previousSlot, previousContext, oldBlock, previousCentre);

        colourStages.process (activeInfo, activeSlot, activeContext, newBlock);

        const float gNew = (active.core != nullptr ? active.core->getOutputGain() : 1.0f) * coreWetGain (active.id);
        const float gOld = previous.core->getOutputGain() * coreWetGain (previous.id);
        const float* wn = switcher.getNewWeights();
        const float* wo = switcher.getOldWeights();
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* out = block.getChannelPointer ((size_t) ch);
            const float* nw = newCoreBuffer.getReadPointer (ch);
            const float* od = oldCoreBuffer.getReadPointer (ch);
            // Both inputs are separate buffers, so writing to the block is harmless here. With
            // gains 1 and 0.5, samples 0.4 and 0.2, and weights 0.75 and 0.25, the result is 0.3 +
            // 0.025 = 0.325.
            for (int i = 0; i < n; ++i)
                out[i] = gNew * nw[i] * wn[i] + gOld * od[i] * wo[i];
        }
        // The two wet gains can differ and are already in the sum, so a further gain from the
        // caller would count them twice.
        return 1.0f;
    }
    else if (pending.core != nullptr)
    {
        // The audible core keeps the tuning, LFO, rate and colour it had when
        // the switch was requested while the pending core pre-rolls.
        CoreContext keptContext;
        if (kept.saved)
        {
            keptContext = keptLfoContext();
        }
        else
        {
            // Only the tuning is replaced here; unlike the fading core's fallback, the colour
            // pointer and the last rate stay those of this sub-block.
            keptContext = activeContext;
            keptContext.derived = switcher.getKeptTuning();
        }
        runChain (active.core, activeInfo, activeSlot, keptContext, block, centreArg);
    }
    else
    {
        runChain (active.core, activeInfo, activeSlot, activeContext, block, centreArg);
    }
    return coreWetGain (active.id);
}
