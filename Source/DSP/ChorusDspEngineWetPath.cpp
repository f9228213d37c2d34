#include "ChorusDspEngine.h"
#include "DspMath.h"

#include <cmath>

namespace
{
inline juce::dsp::AudioBlock<float> blockOf (juce::AudioBuffer<float>& buffer, int numChannels, int n)
{
    return juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0, (size_t) numChannels).getSubBlock (0, (size_t) n);
}

inline void copyBlock (const juce::dsp::AudioBlock<float>& src, juce::AudioBuffer<float>& dest, int numChannels, int n)
{
    for (int ch = 0; ch < numChannels; ++ch)
        juce::FloatVectorOperations::copy (dest.getWritePointer (ch), src.getChannelPointer ((size_t) ch), n);
}

/** Advances a smoothed value by n steps and returns its value after the first. */
inline float firstOfSteps (juce::SmoothedValue<float>& v, int n) noexcept
{
    const float first = v.getNextValue();
    if (n > 1)
        v.skip (n - 1);
    return first;
}

/** Fills dest with the values after each of n steps; returns the first. */
inline float fillSteps (juce::SmoothedValue<float>& v, float* dest, int n) noexcept
{
    if (! v.isSmoothing())
    {
        const float value = v.getNextValue();
        juce::FloatVectorOperations::fill (dest, value, n);
        return value;
    }
    for (int i = 0; i < n; ++i)
        dest[i] = v.getNextValue();
    return dest[0];
}
} // namespace

//==============================================================================
float ChorusDspEngine::centreForIdentity (const ChorusCoreInfo& info, bool useFlags, int engine, float depth, float c0) const noexcept
{
    const bool scale = useFlags ? info.has (scaledDepth) : engine == 3;
    const bool bloomDepth = useFlags ? info.has (depthBloom) : engine == 0;
    const bool bloomCentre = useFlags ? info.has (centreBloom) : engine == 0;
    const float shaped = std::pow (juce::jlimit (0.0f, 1.0f, c0), std::max (getDerived (EngineInternals::greenBloomExponent), 0.1f));

    float d = scale ? depth * 0.45f : depth;
    if (bloomDepth)
        d *= 1.0f + shaped * std::max (getDerived (EngineInternals::greenBloomDepthScale), 0.0f);
    float centre = getDerived (EngineInternals::centreDelayBaseMs) + getDerived (EngineInternals::centreDelayScale) * d;
    if (bloomCentre)
        centre += shaped * std::max (getDerived (EngineInternals::greenBloomCentreOffsetMs), 0.0f);
    return centre;
}

void ChorusDspEngine::regenerateSavedLfo (int n) noexcept
{
    const float inc = std::max (savedContext.rate, 0.0f) * juce::MathConstants<float>::twoPi / (float) std::max (spec.sampleRate, 1.0);
    const float offsetRad = savedContext.lfoOffsetDeg * juce::MathConstants<float>::pi / 180.0f;
    const float amp = savedContext.lfoAmplitude;
    float phase = savedContext.lfoPhase;
    float* l = savedLeftLfo.getWritePointer (0);
    float* r = savedRightLfo.getWritePointer (0);
    for (int i = 0; i < n; ++i)
    {
        phase = dspmath::wrapPhase (phase + inc, juce::MathConstants<float>::twoPi);
        l[i] = amp * std::sin (phase);
        r[i] = amp * std::sin (phase + offsetRad);
    }
    savedContext.lfoPhase = phase;
}

CoreContext ChorusDspEngine::sharedContext (const float* centreBuffer, int n) noexcept
{
    CoreContext c;
    c.centreDelayMs = centreBuffer;
    c.bufferLength = n;
    c.scratch = tapeScratch.getNumSamples() > 0 ? tapeScratch.getWritePointer (0) : nullptr;
    c.scratchLength = tapeScratch.getNumSamples();
    c.smoothedDepth = smoothedDepth;
    c.faceless = facelessTuning.data();
    return c;
}

void ChorusDspEngine::runCoreChain (ChorusCore* core, const ChorusCoreInfo& info, CoreSlot slot, const CoreContext& context,
                                    const juce::dsp::AudioBlock<float>& block, float centreMs) noexcept
{
    preEmphasis.process (info, slot, context, block);
    if (core != nullptr)
        runCore (*core, context, block, centreMs);
    colourStages.process (info, slot, context, block);
}

//==============================================================================
void ChorusDspEngine::wetPath (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const int n = (int) block.getNumSamples();
    const int numChannels = (int) block.getNumChannels();
    if (n <= 0 || numChannels <= 0)
        return;

    const double sr = spec.sampleRate;
    const auto& activeInfo = getChorusCoreInfo (activeCoreId);

    // 1. Controls, once per sub-block.
    const float maxMove = (float) n / (float) sr * depthRateLimit;
    rateLimitedDepth += juce::jlimit (-maxMove, maxMove, depthTarget - rateLimitedDepth);
    const float kn = std::pow (depthCoeff, (float) n);
    smoothedDepth = (1.0f - kn) * rateLimitedDepth + kn * smoothedDepth;
    float effectiveDepth = activeInfo.has (scaledDepth) ? smoothedDepth * 0.45f : smoothedDepth;

    const float rate = firstOfSteps (rateSmoothed, n);

    const float mixNow = firstOfSteps (mixSmoothed, n);
    mixer.setWetMixProportion (mixNow);

    float c0;
    const float* colourPtr = nullptr;
    if (colorBuffer.getNumSamples() >= n)
    {
        c0 = fillSteps (colorSmoothed, colorBuffer.getWritePointer (0), n);
        colourPtr = colorBuffer.getReadPointer (0);
    }
    else
    {
        c0 = firstOfSteps (colorSmoothed, n);
    }

    const float shaped = std::pow (juce::jlimit (0.0f, 1.0f, c0), std::max (getDerived (EngineInternals::greenBloomExponent), 0.1f));
    if (activeInfo.has (depthBloom))
        effectiveDepth *= 1.0f + shaped * std::max (getDerived (EngineInternals::greenBloomDepthScale), 0.0f);
    float centreTarget = getDerived (EngineInternals::centreDelayBaseMs) + getDerived (EngineInternals::centreDelayScale) * effectiveDepth;
    if (activeInfo.has (centreBloom))
        centreTarget += shaped * std::max (getDerived (EngineInternals::greenBloomCentreOffsetMs), 0.0f);
    centreDelaySmoothed.setTargetValue (centreTarget);

    float centreArg;
    const float* centrePtr = nullptr;
    if (centreDelayBuffer.getNumSamples() >= n)
    {
        centreArg = fillSteps (centreDelaySmoothed, centreDelayBuffer.getWritePointer (0), n);
        centrePtr = centreDelayBuffer.getReadPointer (0);
    }
    else
    {
        centreArg = firstOfSteps (centreDelaySmoothed, n);
    }

    // 2. LFO buffers: one phase gives the sine (left) and its cosine; the
    // right LFO is the left one advanced by the offset.
    lfoFrequency.setTargetValue (rate);
    lfoAmplitude.setTargetValue (0.5f * effectiveDepth);
    const float amp = lfoAmplitude.getNextValue();
    {
        float* left = leftLfo.getWritePointer (0);
        float* cosine = cosineLfo.getWritePointer (0);
        const double baseInc = juce::MathConstants<double>::twoPi / sr;
        constexpr double twoPi = juce::MathConstants<double>::twoPi;
        constexpr double pi = juce::MathConstants<double>::pi;
        double phase = lfoPhase;
        if (lfoFrequency.isSmoothing())
        {
            for (int i = 0; i < n; ++i)
            {
                const double inc = baseInc * lfoFrequency.getNextValue();
                const float p = (float) (phase - pi);
                left[i] = amp * std::sin (p);
                cosine[i] = amp * std::cos (p);
                phase = dspmath::wrapPhase (phase + inc, twoPi);
            }
        }
        else
        {
            // Constant frequency: rotate unit phasors (in double, exact to
            // well below float resolution over a sub-block). Two phasors a
            // sample apart each step two samples, so their rotations overlap.
            const double inc = baseInc * lfoFrequency.getNextValue();
            double sn = std::sin (phase - pi), cs = std::cos (phase - pi);
            const double rs = std::sin (inc), rc = std::cos (inc);
            double sn2 = sn * rc + cs * rs, cs2 = cs * rc - sn * rs;
            const double rs2 = std::sin (2.0 * inc), rc2 = std::cos (2.0 * inc);
            int i = 0;
            for (; i + 1 < n; i += 2)
            {
                left[i] = amp * (float) sn;
                cosine[i] = amp * (float) cs;
                left[i + 1] = amp * (float) sn2;
                cosine[i + 1] = amp * (float) cs2;
                const double nextSn = sn * rc2 + cs * rs2;
                cs = cs * rc2 - sn * rs2;
                sn = nextSn;
                const double nextSn2 = sn2 * rc2 + cs2 * rs2;
                cs2 = cs2 * rc2 - sn2 * rs2;
                sn2 = nextSn2;
            }
            if (i < n)
            {
                left[i] = amp * (float) sn;
                cosine[i] = amp * (float) cs;
            }
            phase = dspmath::wrapPhase (phase + inc * n, twoPi);
        }
        lfoPhase = phase;
    }

    if (numChannels < 2)
    {
        lastLfoOffset = firstOfSteps (offsetSmoothed, n);
        const float v = leftLfo.getSample (0, n - 1);
        lastLfoPhase = v >= 0.0f ? juce::MathConstants<float>::halfPi : -juce::MathConstants<float>::halfPi;
        lastLfoMagnitude = std::abs (v);
    }
    else
    {
        const float* left = leftLfo.getReadPointer (0);
        const float* cosine = cosineLfo.getReadPointer (0);
        float* right = rightLfo.getWritePointer (0);
        const float L = left[n - 1], Q = cosine[n - 1];
        lastLfoPhase = std::atan2 (L, Q);
        lastLfoMagnitude = std::sqrt (L * L + Q * Q);
        constexpr float degToRad = juce::MathConstants<float>::pi / 180.0f;
        if (offsetSmoothed.isSmoothing())
        {
            float off = offsetSmoothed.getCurrentValue();
            for (int i = 0; i < n; ++i)
            {
                off = offsetSmoothed.getNextValue();
                right[i] = std::cos (off * degToRad) * left[i] + std::sin (off * degToRad) * cosine[i];
            }
            lastLfoOffset = off;
        }
        else
        {
            const float off = offsetSmoothed.getNextValue();
            const float co = std::cos (off * degToRad), so = std::sin (off * degToRad);
            for (int i = 0; i < n; ++i)
                right[i] = co * left[i] + so * cosine[i];
            lastLfoOffset = off;
        }
    }

    // The audible core runs with this sub-block's controls and tuning.
    CoreContext activeContext = sharedContext (centrePtr, n);
    activeContext.colour = colourPtr;
    activeContext.lfoLeft = leftLfo.getReadPointer (0);
    activeContext.lfoRight = rightLfo.getReadPointer (0);
    activeContext.rate = rateSmoothed.getCurrentValue();
    activeContext.currentColour = colorSmoothed.getCurrentValue();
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
        regenerateSavedLfo (n);
        CoreContext c = heldContext (savedContext.rate, savedContext.colour);
        c.lfoLeft = savedLeftLfo.getReadPointer (0);
        c.lfoRight = savedRightLfo.getReadPointer (0);
        c.derived = savedDerived.data();
        return c;
    };

    // 3. Dry capture, aligned with the wet signal.
    const bool crossfading = crossfadeActive && previousCore != nullptr;
    mixer.pushDrySamples (block, dryTap());

    // 4. Silent pre-roll of the pending core.
    if (pendingCore != nullptr)
    {
        copyBlock (block, newCoreBuffer, numChannels, n);
        auto newBlock = blockOf (newCoreBuffer, numChannels, n);
        const auto& pendingInfo = getChorusCoreInfo (pendingCoreId);
        const float pendingCentre = centreForIdentity (pendingInfo, pendingModular, pendingEngineIndex, smoothedDepth, c0);
        const auto pendingContext = heldContext (activeContext.rate, activeContext.currentColour);
        runCoreChain (pendingCore, pendingInfo, pendingSlot, pendingContext, newBlock, pendingCentre);

        if (preRollRemaining > 0)
            preRollRemaining = std::max (0, preRollRemaining - n);
    }

    // 5. The audible core(s).
    if (crossfading)
    {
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
    previousCore = activeCore;
    previousCoreId = activeCoreId;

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
        crossfadeRemaining = crossfadeLength = std::max (crossfadeSamples, 1);
        // The dry signal moves to the new core's latency over the same
        // crossfade, so each half of the wet crossfade meets its own dry.
        dryLatencyOld = dryLatency;
        dryLatency = latencyFor (activeCoreId);
        dryTapCrossfade = dryLatencyOld != dryLatency;
    }
    else
    {
        previousCore = nullptr;
        crossfadeActive = false;
        crossfadeRemaining = crossfadeLength = crossfadeSamples = 0;
        savedContext.saved = false;
        dryLatency = dryLatencyOld = latencyFor (activeCoreId);
        dryTapCrossfade = false;
    }
}

void ChorusDspEngine::endCrossfade() noexcept
{
    crossfadeActive = false;
    previousCore = nullptr;
    crossfadeRemaining = crossfadeLength = 0;
    savedContext.saved = false;
    dryLatencyOld = dryLatency;
    dryTapCrossfade = false;
}
