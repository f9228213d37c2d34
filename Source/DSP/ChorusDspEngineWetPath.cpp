/*
 * Renders the wet signal of one sub-block in place: it takes the controls, sets the dry signal
 * aside, runs the audible core's chain and mixes the two. A switch set up by switchCore plays out
 * here. The pending core first runs on a copy nobody hears, promote then makes it the active core,
 * and the two are crossfaded until endCrossfade lets the former one go. The counters move by whole
 * sub-blocks, so a change of state takes effect from the next one.
 */
#include "ChorusDspEngine.h"
#include "DspMath.h"
#include "Stages/Smoothing.h"

#include <cmath>

namespace
{
// A view of the buffer's own samples, not a copy; the buffer must hold at least numChannels
// channels and n samples.
inline juce::dsp::AudioBlock<float> blockOf (juce::AudioBuffer<float>& buffer, int numChannels, int n)
{
    return juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0, (size_t) numChannels).getSubBlock (0, (size_t) n);
}

inline void copyBlock (const juce::dsp::AudioBlock<float>& src, juce::AudioBuffer<float>& dest, int numChannels, int n)
{
    for (int ch = 0; ch < numChannels; ++ch)
        juce::FloatVectorOperations::copy (dest.getWritePointer (ch), src.getChannelPointer ((size_t) ch), n);
}

} // namespace

//==============================================================================
float ChorusDspEngine::centreForIdentity (const ChorusCoreInfo& info, bool useFlags, int engine, float depth, float c0) const noexcept
{
    // A modular selection goes by the core's registry flags, a default one by the engine number.
    // With flags, one core can have the depth scaling and the bloom together; by number they
    // exclude each other.
    const bool scale = useFlags ? info.has (scaledDepth) : engine == 3;
    const bool bloomDepth = useFlags ? info.has (depthBloom) : engine == 0;
    const bool bloomCentre = useFlags ? info.has (centreBloom) : engine == 0;
    // The floor on the exponent keeps a colour of 0 at 0, where an exponent of 0 would give 1 and
    // so a full bloom. A colour of 0.5 with an exponent of 2 gives 0.25.
    const float shaped = std::pow (juce::jlimit (0.0f, 1.0f, c0), std::max (getDerived (EngineInternals::greenBloomExponent), 0.1f));

    float d = scale ? depth * 0.45f : depth;
    if (bloomDepth)
        d *= 1.0f + shaped * std::max (getDerived (EngineInternals::greenBloomDepthScale), 0.0f);
    // For example, with depth 0.8, shaped 0.25 and a bloom depth scale of 2, d is 0.8 * 1.5 = 1.2.
    // A base of 10 ms and a scale of 5 then give 16 ms, and a bloom offset of 4 ms adds 1 more.
    float centre = getDerived (EngineInternals::centreDelayBaseMs) + getDerived (EngineInternals::centreDelayScale) * d;
    if (bloomCentre)
        centre += shaped * std::max (getDerived (EngineInternals::greenBloomCentreOffsetMs), 0.0f);
    return centre;
}

// Fills in what the cores have in common; the caller still has to set colour, LFO, rate and
// derived tuning. The pointers are borrowed from the engine's buffers, so a context is meant for
// the current sub-block only. With no tape scratch allocated, scratch is null and its length 0.
CoreContext ChorusDspEngine::sharedContext (const float* centreBuffer, int n) noexcept
{
    CoreContext c;
    c.centreDelayMs = centreBuffer;
    c.bufferLength = n;
    c.scratch = tapeScratch.getNumSamples() > 0 ? tapeScratch.getWritePointer (0) : nullptr;
    c.scratchLength = tapeScratch.getNumSamples();
    c.smoothedDepth = modulation.getSmoothedDepth();
    c.faceless = facelessTuning.data();
    return c;
}

void ChorusDspEngine::runCoreChain (ChorusCore* core, const ChorusCoreInfo& info, CoreSlot slot, const CoreContext& context,
                                    const juce::dsp::AudioBlock<float>& block, float centreMs) noexcept
{
    preEmphasis.process (info, slot, context, block);
    // Without a core the block still passes through both stages around it.
    if (core != nullptr)
        runCore (*core, context, block, centreMs);
    colourStages.process (info, slot, context, block);
}

//==============================================================================
void ChorusDspEngine::wetPath (const juce::dsp::AudioBlock<float>& block) noexcept
{
    // An empty block leaves before the controls are taken, so neither the modulation nor the
    // switch counters move.
    const int n = (int) block.getNumSamples();
    const int numChannels = (int) block.getNumChannels();
    if (n <= 0 || numChannels <= 0)
        return;

    const double sr = spec.sampleRate;
    const auto& activeInfo = getChorusCoreInfo (activeCoreId);

    // 1. Controls and LFO, once per sub-block.
    const auto frame = modulation.next (n, numChannels, activeInfo, derived.data());
    mixer.setWetMixProportion (firstOfSteps (mixSmoothed, n));
    const float rate = frame.firstRate, c0 = frame.firstColour, centreArg = frame.firstCentreMs;

    // The audible core runs with this sub-block's controls and tuning.
    CoreContext activeContext = sharedContext (frame.centreDelayMs, n);
    // Colour and LFO come as per-sample buffers. The single values beside them differ in time:
    // rate and currentColour are the sub-block's last, subBlockColour is its first.
    activeContext.colour = frame.colour;
    activeContext.lfoLeft = frame.lfoLeft;
    activeContext.lfoRight = frame.lfoRight;
    activeContext.rate = frame.lastRate;
    activeContext.currentColour = frame.lastColour;
    activeContext.subBlockColour = c0;
    activeContext.derived = derived.data();

    // A core that is not the audible one sees its colour held over the
    // sub-block, and the audible core keeps the tuning, LFO, rate and colour
    // it had when the switch was requested.
    const auto heldContext = [&] (float heldRate, float heldColour)
    {
        CoreContext c = activeContext;
        c.colour = nullptr;
        c.rate = heldRate;
        c.currentColour = c.subBlockColour = heldColour;
        return c;
    };
    const auto savedLfoContext = [&]
    {
        // The held LFO must be rendered before its buffers are handed out below. The centre
        // buffer, smoothed depth and faceless values in this context are still the current
        // sub-block's.
        modulation.renderHeldLfo (savedContext, n);
        CoreContext c = heldContext (savedContext.rate, savedContext.colour);
        c.lfoLeft = modulation.getHeldLeft();
        c.lfoRight = modulation.getHeldRight();
        c.derived = savedDerived.data();
        return c;
    };

    // 3. Dry capture, aligned with the wet signal.
    const bool crossfading = crossfadeActive && previousCore != nullptr;
    // Has to come before any chain runs, because the audible core writes its output over block.
    mixer.pushDrySamples (block, dryTap());

    // 4. Silent pre-roll of the pending core.
    if (pendingCore != nullptr)
    {
        // The pending core works on a copy, so the audible core still finds the input untouched.
        // The output is thrown away; what matters is the state the core builds up.
        copyBlock (block, newCoreBuffer, numChannels, n);
        auto newBlock = blockOf (newCoreBuffer, numChannels, n);
        const auto& pendingInfo = getChorusCoreInfo (pendingCoreId);
        // The frame's centre was worked out for the active core, so the pending one gets its own
        // from its identity and the same depth and colour.
        const float pendingCentre = centreForIdentity (pendingInfo, pendingModular, pendingEngineIndex, frame.smoothedDepth, c0);
        const auto pendingContext = heldContext (activeContext.rate, activeContext.currentColour);
        runCoreChain (pendingCore, pendingInfo, pendingSlot, pendingContext, newBlock, pendingCentre);

        // Counted after the run and stopped at 0. With sub-blocks of 256, a pre-roll of 2880
        // samples ends in the twelfth, after which promotion follows.
        if (preRollRemaining > 0)
            preRollRemaining = std::max (0, preRollRemaining - n);
    }

    // 5. The audible core(s).
    if (crossfading)
    {
        // Both cores need the same input, and block itself receives the result, so each gets its
        // own copy. The new core's buffer is the one the pre-roll used, whose content is no longer
        // needed.
        copyBlock (block, newCoreBuffer, numChannels, n);
        copyBlock (block, oldCoreBuffer, numChannels, n);
        auto newBlock = blockOf (newCoreBuffer, numChannels, n);
        auto oldBlock = blockOf (oldCoreBuffer, numChannels, n);

        preEmphasis.process (activeInfo, activeSlot, activeContext, newBlock);
        if (activeCore != nullptr)
            runCore (*activeCore, activeContext, newBlock, centreArg);

        // The fading core: the controls it had when the switch was requested,
        // or this sub-block's first ones when none were kept.
        const auto& previousInfo = getChorusCoreInfo (previousCoreId);
        CoreContext previousContext;
        float previousCentre = centreArg;
        if (savedContext.saved)
        {
            previousContext = savedLfoContext();
            previousCentre = savedContext.centreMs;
        }
        else
        {
            previousContext = heldContext (rate, c0);
            previousContext.derived = savedDerived.data();
        }
        runCoreChain (previousCore, previousInfo, previousSlot, previousContext, oldBlock, previousCentre);

        colourStages.process (activeInfo, activeSlot, activeContext, newBlock);

        // Each side carries its own core's gain. With gains 1 and 0.5 and weights 0.25 and 0.75, a
        // sample is 0.25 of the new core plus 0.375 of the old one. The weight arrays are only
        // read here, from index 0, so they must already hold this sub-block's n weights.
        const float gNew = activeCore != nullptr ? activeCore->getOutputGain() : 1.0f;
        const float gOld = previousCore->getOutputGain();
        const float* wn = crossfadeNewWeights.data();
        const float* wo = crossfadeOldWeights.data();
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* out = block.getChannelPointer ((size_t) ch);
            const float* nw = newCoreBuffer.getReadPointer (ch);
            const float* od = oldCoreBuffer.getReadPointer (ch);
            for (int i = 0; i < n; ++i)
                out[i] = gNew * nw[i] * wn[i] + gOld * od[i] * wo[i];
        }

        crossfadeRemaining = std::max (crossfadeRemaining - n, 0);
        if (crossfadeRemaining <= 0)
            endCrossfade();
    }
    else if (pendingCore != nullptr)
    {
        // The audible core keeps the tuning, LFO, rate and colour it had when
        // the switch was requested while the pending core pre-rolls.
        CoreContext keptContext;
        if (savedContext.saved)
        {
            keptContext = savedLfoContext();
        }
        else
        {
            // With no modulation held, the core follows the current controls but still plays the
            // tuning kept at the request.
            keptContext = activeContext;
            keptContext.derived = savedDerived.data();
        }
        runCoreChain (activeCore, activeInfo, activeSlot, keptContext, block, centreArg);
    }
    else
    {
        runCoreChain (activeCore, activeInfo, activeSlot, activeContext, block, centreArg);
    }

    // 6. Mix.
    mixer.mixWetSamples (block);

    // 7. Promotion at the end of the pre-roll.
    if (! crossfadeActive && pendingCore != nullptr && preRollRemaining <= 0)
        promote();
}

//==============================================================================
void ChorusDspEngine::promote() noexcept
{
    // The outgoing core must be noted before activeCore is overwritten, as the crossfade needs
    // both.
    previousCore = activeCore;
    previousCoreId = activeCoreId;

    // The stages' pending state, started in switchCore, becomes the active one together with the
    // core; otherwise the core would play on with the filter state of the one it replaces.
    preEmphasis.promote();
    colourStages.promote();

    activeCore = pendingCore;
    activeCoreId = pendingCoreId;
    engineIndex = pendingEngineIndex;
    hqEnabled = pendingHq;
    modularEnabled = pendingModular;

    pendingCore = nullptr;
    preRollRemaining = preRollLength = 0;

    if (previousCore != nullptr && spec.sampleRate > 0.0)
    {
        crossfadeActive = true;
        // The length was fixed when the switch was requested; the floor gives the crossfade at
        // least one sample.
        crossfadeRemaining = crossfadeLength = std::max (crossfadeSamples, 1);
        // The dry signal moves to the new core's latency over the same
        // crossfade, so each half of the wet crossfade meets its own dry.
        dryLatencyOld = dryLatency;
        dryLatency = latencyFor (activeCoreId);
        // Cores of equal latency leave the dry tap where it is, so only a real change of latency
        // crossfades it.
        dryTapCrossfade = dryLatencyOld != dryLatency;
    }
    else
    {
        // With no outgoing core, or no sample rate, there is nothing to fade from, so the new core
        // stands alone at once and the dry signal takes its latency directly.
        previousCore = nullptr;
        crossfadeActive = false;
        crossfadeRemaining = crossfadeLength = crossfadeSamples = 0;
        savedContext.saved = false;
        dryLatency = dryLatencyOld = latencyFor (activeCoreId);
        dryTapCrossfade = false;
    }
}

// Clears only the pointer to the former core, which its table still owns. With crossfadeActive
// false, switchCore accepts a different core again; a deferred request is not started here.
void ChorusDspEngine::endCrossfade() noexcept
{
    crossfadeActive = false;
    previousCore = nullptr;
    crossfadeRemaining = crossfadeLength = 0;
    savedContext.saved = false;
    dryLatencyOld = dryLatency;
    dryTapCrossfade = false;
}
