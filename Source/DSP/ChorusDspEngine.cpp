#include "ChorusDspEngine.h"

#include <limits>
#include <utility>

#include <cmath>

namespace
{
constexpr float bypassThreshold = 1.0e-6f;
}

//==============================================================================
ChorusDspEngine::ChorusDspEngine()
{
    // Every core instance exists from construction on: a switch only moves
    // pointers, so the audio thread never builds or frees a core.
    for (int s = 0; s < numSlots; ++s)
        defaultCores[(size_t) s] = createChorusCore ((uint8_t) s);
    for (int i = 0; i < numSlots * numCoreIds; ++i)
        modularCores[(size_t) i] = createChorusCore ((uint8_t) (i % numCoreIds));

    for (int i = 0; i < InternalsSnapshot::numValues; ++i)
        derived[(size_t) i] = EngineInternals::getDefault (i);
    facelessTuning = InternalsSnapshot().faceless;
    savedDerived = derived;
    lastApplied = derived;

    lfoAmplitude.reset (0);
    lfoAmplitude.setCurrentAndTargetValue (0.125f);
    lfoFrequency.setCurrentAndTargetValue (1.0f);
    rateSmoothed.setCurrentAndTargetValue (rateTarget);
    centreDelaySmoothed.setCurrentAndTargetValue (8.0f);
    colorSmoothed.setCurrentAndTargetValue (colorTarget);
    widthSmoothed.setCurrentAndTargetValue (widthTarget);
    offsetSmoothed.setCurrentAndTargetValue (offsetTarget);
    mixSmoothed.setCurrentAndTargetValue (mixTarget);
    trimSmoothed.setCurrentAndTargetValue (1.0f);

    uint8_t id = 0;
    activeCore = findCore (0, false, false, &id);
    activeCoreId = pendingCoreId = previousCoreId = id;
    pendingEngineIndex = engineIndex;
    pendingHq = hqEnabled;
    pendingModular = modularEnabled;
}

ChorusDspEngine::~ChorusDspEngine() = default;

//==============================================================================
namespace
{
inline void snapToZero (float& v) noexcept
{
    if (! (v < -1.0e-8f || v > 1.0e-8f))
        v = 0.0f;
}
} // namespace

void ChorusDspEngine::FilterBank::prepare (Coefficients::Ptr coefs, int numChannels)
{
    coefficients = coefs;
    state.assign ((size_t) std::max (0, numChannels), std::array<float, 2> { 0.0f, 0.0f });
}

void ChorusDspEngine::FilterBank::reset() noexcept
{
    for (auto& s : state)
        s = { 0.0f, 0.0f };
}

void ChorusDspEngine::FilterBank::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    if (coefficients == nullptr || coefficients->coefficients.size() < 5)
        return;
    const float* c = coefficients->coefficients.getRawDataPointer();
    // Away from z = 1 (1 + a1 + a2 is the denominator at DC) rounding
    // differences are not amplified much by the recursion, and the shorter
    // form stays within about 3e-6 of the direct one (checked up to Q 50).
    if (allowShortChain && 1.0f + c[3] + c[4] >= 0.1f)
        processShortChain (block, c);
    else
        processDirect (block, c);
}

void ChorusDspEngine::FilterBank::processDirect (const juce::dsp::AudioBlock<float>& block, const float* c) noexcept
{
    const float b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[3], a2 = c[4];
    const int n = (int) block.getNumSamples();
    const int numCh = std::min ((int) block.getNumChannels(), (int) state.size());

    int ch = 0;
    for (; ch + 1 < numCh; ch += 2)
    {
        float* xa = block.getChannelPointer ((size_t) ch);
        float* xb = block.getChannelPointer ((size_t) ch + 1);
        float s1a = state[(size_t) ch][0], s2a = state[(size_t) ch][1];
        float s1b = state[(size_t) ch + 1][0], s2b = state[(size_t) ch + 1][1];
        for (int i = 0; i < n; ++i)
        {
            const float ia = xa[i], ib = xb[i];
            const float oa = ia * b0 + s1a;
            const float ob = ib * b0 + s1b;
            s1a = (ia * b1) - (oa * a1) + s2a;
            s1b = (ib * b1) - (ob * a1) + s2b;
            s2a = (ia * b2) - (oa * a2);
            s2b = (ib * b2) - (ob * a2);
            xa[i] = oa;
            xb[i] = ob;
        }
        snapToZero (s1a); snapToZero (s2a); snapToZero (s1b); snapToZero (s2b);
        state[(size_t) ch] = { s1a, s2a };
        state[(size_t) ch + 1] = { s1b, s2b };
    }
    for (; ch < numCh; ++ch)
    {
        float* x = block.getChannelPointer ((size_t) ch);
        float s1 = state[(size_t) ch][0], s2 = state[(size_t) ch][1];
        for (int i = 0; i < n; ++i)
        {
            const float in = x[i];
            const float out = in * b0 + s1;
            s1 = (in * b1) - (out * a1) + s2;
            s2 = (in * b2) - (out * a2);
            x[i] = out;
        }
        snapToZero (s1); snapToZero (s2);
        state[(size_t) ch] = { s1, s2 };
    }
}

void ChorusDspEngine::FilterBank::processShortChain (const juce::dsp::AudioBlock<float>& block, const float* c) noexcept
{
    // The same recursion with the output substituted into the state update,
    // so each state depends on the previous states through one multiply and
    // one add instead of four dependent operations:
    //   y = b0 x + s1,  s1' = (c1 x + s2) - a1 s1,  s2' = c2 x - a2 s1,
    // with c1 = b1 - b0 a1 and c2 = b2 - b0 a2 formed in double (they cancel).
    const float b0 = c[0], a1 = c[3], a2 = c[4];
    const float c1 = (float) ((double) c[1] - (double) b0 * a1);
    const float c2 = (float) ((double) c[2] - (double) b0 * a2);
    const int n = (int) block.getNumSamples();
    const int numCh = std::min ((int) block.getNumChannels(), (int) state.size());

    int ch = 0;
    for (; ch + 1 < numCh; ch += 2)
    {
        float* xa = block.getChannelPointer ((size_t) ch);
        float* xb = block.getChannelPointer ((size_t) ch + 1);
        float s1a = state[(size_t) ch][0], s2a = state[(size_t) ch][1];
        float s1b = state[(size_t) ch + 1][0], s2b = state[(size_t) ch + 1][1];
        for (int i = 0; i < n; ++i)
        {
            const float ia = xa[i], ib = xb[i];
            xa[i] = ia * b0 + s1a;
            xb[i] = ib * b0 + s1b;
            const float t1a = (ia * c1 + s2a) - s1a * a1;
            const float t1b = (ib * c1 + s2b) - s1b * a1;
            s2a = ia * c2 - s1a * a2;
            s2b = ib * c2 - s1b * a2;
            s1a = t1a;
            s1b = t1b;
        }
        snapToZero (s1a); snapToZero (s2a); snapToZero (s1b); snapToZero (s2b);
        state[(size_t) ch] = { s1a, s2a };
        state[(size_t) ch + 1] = { s1b, s2b };
    }
    for (; ch < numCh; ++ch)
    {
        float* x = block.getChannelPointer ((size_t) ch);
        float s1 = state[(size_t) ch][0], s2 = state[(size_t) ch][1];
        for (int i = 0; i < n; ++i)
        {
            const float in = x[i];
            x[i] = in * b0 + s1;
            const float t1 = (in * c1 + s2) - s1 * a1;
            s2 = in * c2 - s1 * a2;
            s1 = t1;
        }
        snapToZero (s1); snapToZero (s2);
        state[(size_t) ch] = { s1, s2 };
    }
}

float ChorusDspEngine::FilterBank::processSample (int channel, float in) noexcept
{
    const float* c = coefficients->coefficients.getRawDataPointer();
    auto& s = state[(size_t) channel];
    const float out = in * c[0] + s[0];
    s[0] = (in * c[1]) - (out * c[3]) + s[1];
    s[1] = (in * c[2]) - (out * c[4]);
    snapToZero (s[0]);
    snapToZero (s[1]);
    return out;
}

void ChorusDspEngine::ColourStageState::reset (int numChannels)
{
    const auto n = (size_t) std::max (0, numChannels);
    greenLow.assign (n, 0.0f);
    blueHighIntegrator.assign (n, 0.0f);
    blueLow.assign (n, 0.0f);
    presence.assign (n, std::array<float, 4> { 0.0f, 0.0f, 0.0f, 0.0f });
    b0 = 1.0f;
    b1 = b2 = a1 = a2 = 0.0f;
    cachedFreq = -1.0f;
    cachedQ = -1.0f;
    cachedGainDb = -1000.0f;
}

//==============================================================================
void ChorusDspEngine::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    const double sr = spec.sampleRate;
    const int channels = (int) spec.numChannels;
    const int block = (int) spec.maximumBlockSize;
    preparedChannels = channels;

    // Cores size themselves from the tuning as it stands now.
    const auto tuningNow = copyLiveTuning();
    const TuningView tuning (tuningNow);
    for (auto& c : defaultCores)
        if (c != nullptr)
            c->prepare (spec, tuning);
    for (auto& c : modularCores)
        if (c != nullptr)
            c->prepare (spec, tuning);

    // LFO
    lfoFrequency.reset (sr, 0.05);
    lfoFrequency.setCurrentAndTargetValue (1.0f);
    lfoPhase = 0.0;
    lfoAmplitude.reset (0);
    lfoAmplitude.setCurrentAndTargetValue (0.125f);

    // Buffers
    for (auto* b : { &leftLfo, &rightLfo, &tapeScratch, &centreDelayBuffer, &colorBuffer, &cosineLfo, &savedLeftLfo, &savedRightLfo })
    {
        b->setSize (1, block);
        b->clear();
    }
    for (auto* b : { &preEmphasisScratch })
    {
        b->setSize (channels, block);
        b->clear();
    }
    crossfadeNewWeights.assign ((size_t) block, 0.0f);
    crossfadeOldWeights.assign ((size_t) block, 0.0f);
    bypassAmount.reset (sr, 0.01);
    bypassAmount.setCurrentAndTargetValue (mixTarget <= bypassThreshold ? 1.0f : 0.0f);

    // Dry/wet mixing: balanced law, gains glide over 50 ms; the dry signal and
    // the bypass signal are delayed to line up with the wet signal.
    mixer.prepare (spec, maxCoreWetLatencySamples);
    bypassDryLine.prepare (channels, maxCoreWetLatencySamples, block);

    limiterFollowers.assign ((size_t) channels, LimiterFollower {});
    for (auto& f : limiterFollowers)
    {
        f.envelope = 0.0f;
        f.attack = std::exp (-1.0f / ((float) sr * 0.001f));
        f.release = std::exp (-1.0f / ((float) sr * 0.1f));
    }

    // Filters
    trimSmoothed.reset (sr, 0.01);
    trimSmoothed.setCurrentAndTargetValue (1.0f);
    using AC = juce::dsp::IIR::ArrayCoefficients<float>;
    highPassCoefficients = new Coefficients (AC::makeHighPass (sr, clampCutoffHz (sr, 30.0f), 0.707f));
    lowPassCoefficients = new Coefficients (AC::makeLowPass (sr, clampCutoffHz (sr, 20000.0f), 0.707f));
    preEmphasisCoefficients = new Coefficients (AC::makePeakFilter (sr, clampCutoffHz (sr, 3000.0f), 0.707f, 1.2f));
    inputHighPass.prepare (highPassCoefficients, channels);
    outputLowPass.prepare (lowPassCoefficients, channels);
    // Only the output low-pass: the stages before a core stay sample-exact,
    // as some cores react strongly to the smallest change of their input.
    outputLowPass.allowShortChain = true;
    for (auto& set : preEmphasisSets)
        set.prepare (preEmphasisCoefficients, channels);
    highPassRamp = lowPassRamp = 0;

    subBlockSize = block;
    if (newCoreBuffer.getNumChannels() != channels || newCoreBuffer.getNumSamples() != block)
        newCoreBuffer.setSize (channels, block);
    if (oldCoreBuffer.getNumChannels() != channels || oldCoreBuffer.getNumSamples() != block)
        oldCoreBuffer.setSize (channels, block);

    resetColourStates (channels);

    // A new prepare may change the sample rate: every group is derived again.
    internalsApplied = false;
    deriveInternals();

    smoothedDepth = rateLimitedDepth = depthTarget;
    rateSmoothed.setCurrentAndTargetValue (rateTarget);
    centreDelaySmoothed.setCurrentAndTargetValue (computeCentreDelayMs (depthTarget));
    colorSmoothed.setCurrentAndTargetValue (colorTarget);
    widthSmoothed.setCurrentAndTargetValue (widthTarget);

    offsetSmoothed.reset (sr, 0.06);
    offsetSmoothed.setCurrentAndTargetValue (offsetTarget);
    mixSmoothed.reset (sr, 0.06);
    mixSmoothed.setCurrentAndTargetValue (mixTarget);

    lfoFrequency.setTargetValue (rateTarget);
    lfoAmplitude.setCurrentAndTargetValue (scaleDepthForCore (depthTarget) * 0.5f);

    reset();
}

void ChorusDspEngine::resetColourStates (int numChannels)
{
    for (auto& s : colourStates)
        s.reset (numChannels);
}

void ChorusDspEngine::reset()
{
    for (auto& c : defaultCores)
        if (c != nullptr)
            c->reset();
    for (auto& c : modularCores)
        if (c != nullptr)
            c->reset();

    // Both LFO outputs share one phase and one frequency, so left and right
    // keep exactly the offset between them from the first sample on.
    lfoPhase = 0.0;
    lfoFrequency.setCurrentAndTargetValue (lfoFrequency.getTargetValue());
    lfoAmplitude.reset (0);
    lfoAmplitude.setCurrentAndTargetValue (depthTarget * 0.5f);

    bypassDryLine.reset();

    offsetSmoothed.setCurrentAndTargetValue (offsetTarget);
    mixSmoothed.setCurrentAndTargetValue (mixTarget);
    bypassAmount.setCurrentAndTargetValue (mixTarget <= bypassThreshold ? 1.0f : 0.0f);
    trimSmoothed.setCurrentAndTargetValue (trimSmoothed.getTargetValue());
    widthSmoothed.setCurrentAndTargetValue (widthTarget);
    mixer.reset (mixTarget);

    inputHighPass.reset();
    outputLowPass.reset();
    for (auto& set : preEmphasisSets)
        set.reset();
    slotSet = { 0, 1, 2 };

    for (auto& f : limiterFollowers)
        f.envelope = 0.0f;

    savedContext.rate = rateSmoothed.getCurrentValue();
    savedContext.depth = smoothedDepth;
    savedContext.centreMs = centreDelaySmoothed.getCurrentValue();
    savedContext.colour = colorSmoothed.getCurrentValue();
    savedContext.lfoOffsetDeg = lastLfoOffset;

    quietLevels = { 0.0f, 0.0f, 0.0f };
    crossfadeActive = false;
    deferredRequest = false;
    savedContext.saved = false;
    crossfadeRemaining = crossfadeLength = crossfadeSamples = 0;
    preRollRemaining = preRollLength = 0;
    savedContext.lfoPhase = savedContext.lfoAmplitude = 0.0f;
    lastLfoPhase = lastLfoMagnitude = 0.0f;
    previousCore = nullptr;
    pendingCore = nullptr;

    uint8_t id = 0;
    activeCore = findCore (engineIndex, hqEnabled, modularEnabled, &id);
    activeCoreId = pendingCoreId = previousCoreId = id;
    pendingEngineIndex = engineIndex;
    pendingHq = hqEnabled;
    pendingModular = modularEnabled;

    wetLatency = dryLatency = dryLatencyOld = latencyFor (activeCoreId);
    dryTapCrossfade = false;

    resetColourStates (colourStates[0].numChannels());

    smoothedDepth = rateLimitedDepth = depthTarget;
}

//==============================================================================
void ChorusDspEngine::setRate (float hz)
{
    rateTarget = juce::jlimit (0.01f, 10.0f, std::isnan (hz) ? rateTarget : hz);
    rateSmoothed.setTargetValue (rateTarget);
}

void ChorusDspEngine::setDepth (float depth)
{
    depthTarget = juce::jlimit (0.0f, 1.0f, std::isnan (depth) ? depthTarget : depth);
}

void ChorusDspEngine::setOffset (float degrees)
{
    offsetTarget = juce::jlimit (0.0f, 180.0f, std::isnan (degrees) ? offsetTarget : degrees);
    offsetSmoothed.setTargetValue (offsetTarget);
}

void ChorusDspEngine::setWidth (float width)
{
    widthTarget = juce::jlimit (0.0f, 2.0f, std::isnan (width) ? widthTarget : width);
    widthSmoothed.setTargetValue (widthTarget);
}

void ChorusDspEngine::setColor (float color)
{
    colorTarget = juce::jlimit (0.0f, 1.0f, std::isnan (color) ? colorTarget : color);
    colorSmoothed.setTargetValue (colorTarget);
}

void ChorusDspEngine::setMix (float mix)
{
    mixTarget = juce::jlimit (0.0f, 1.0f, std::isnan (mix) ? mixTarget : mix);
    mixSmoothed.setTargetValue (mixTarget);
    bypassAmount.setTargetValue (mixTarget <= bypassThreshold ? 1.0f : 0.0f);
}

void ChorusDspEngine::setOutputTrimDb (float dB)
{
    const float clamped = juce::jlimit (-12.0f, 12.0f, std::isnan (dB) ? 0.0f : dB);
    trimSmoothed.setTargetValue (std::pow (10.0f, clamped / 20.0f));
}

void ChorusDspEngine::setCoreAssignments (const uint8_t* tenCoreIds)
{
    if (tenCoreIds == nullptr)
        return;
    std::copy (tenCoreIds, tenCoreIds + numSlots, coreAssignments.begin());
    if (modularEnabled)
        switchCore (engineIndex, hqEnabled, true);
}

void ChorusDspEngine::setModularCoresEnabled (bool enabled)
{
    if (enabled == modularEnabled)
        return;
    modularEnabled = enabled;
    switchCore (engineIndex, hqEnabled, enabled);
}

void ChorusDspEngine::setHqEnabled (bool enabled)
{
    if (enabled == hqEnabled)
        return;
    hqEnabled = enabled;
    switchCore (engineIndex, enabled, modularEnabled);
}

void ChorusDspEngine::setEngineIndex (int index)
{
    const int e = juce::jlimit (0, numEngines - 1, index);
    if (e == engineIndex)
        return;
    engineIndex = e;
    colorSmoothed.setTargetValue (colorTarget);
    switchCore (e, hqEnabled, modularEnabled);
}

//==============================================================================
float ChorusDspEngine::computeCentreDelayMs (float x) const noexcept
{
    return getDerived (EngineInternals::centreDelayBaseMs) + getDerived (EngineInternals::centreDelayScale) * x;
}

float clampCutoffHz (double sampleRate, float hz) noexcept
{
    const float L = std::max (0.999f * (float) std::max (sampleRate / 2.0, 1.0), 1.0f);
    const float lo = std::min (L, 20.0f);
    if (std::isnan (hz))
        return lo;
    return hz < lo ? lo : std::min (L, hz);
}

ChorusCore* ChorusDspEngine::getDefaultCore (int slot) const noexcept
{
    return juce::isPositiveAndBelow (slot, numSlots) ? defaultCores[(size_t) slot].get() : nullptr;
}

ChorusCore* ChorusDspEngine::getModularCore (int engine, int quality, int coreId) const noexcept
{
    if (! juce::isPositiveAndBelow (engine, numEngines) || ! juce::isPositiveAndBelow (quality, numQualities)
        || ! juce::isPositiveAndBelow (coreId, numCoreIds))
        return nullptr;
    return modularCores[(size_t) ((engine * numQualities + quality) * numCoreIds + coreId)].get();
}

//==============================================================================
void ChorusDspEngine::process (float* const* channels, int numChannels, int startSample, int numSamples)
{
    if (channels == nullptr || numSamples <= 0 || numChannels <= 0 || startSample < 0)
        return;
    juce::dsp::AudioBlock<float> block (channels, (size_t) numChannels, (size_t) startSample, (size_t) numSamples);
    process (block);
}

void ChorusDspEngine::process (const juce::dsp::AudioBlock<float>& fullBlock)
{
    const int n = (int) fullBlock.getNumSamples();
    if (n <= 0 || subBlockSize <= 0 || spec.sampleRate <= 0.0 || preparedChannels <= 0)
        return;

    // Channels beyond the prepared count have no buffers: they are left as they are.
    const auto block = fullBlock.getSubsetChannelBlock (0, std::min (fullBlock.getNumChannels(), (size_t) preparedChannels));

    for (int start = 0; start < n; start += subBlockSize)
        processSubBlock (block.getSubBlock ((size_t) start, (size_t) std::min (subBlockSize, n - start)));
}

namespace
{
bool allFinite (const float* x, int n) noexcept
{
    // One comparison per sample and no early exit, so the loop vectorises:
    // NaN and infinities both fail |x| <= max.
    bool ok = true;
    for (int i = 0; i < n; ++i)
        ok &= std::abs (x[i]) <= std::numeric_limits<float>::max();
    return ok;
}

bool allFinite (const juce::dsp::AudioBlock<float>& block) noexcept
{
    bool ok = true;
    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
        ok &= allFinite (block.getChannelPointer (ch), (int) block.getNumSamples());
    return ok;
}
} // namespace

void ChorusDspEngine::scrubNonFiniteInput (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const int n = (int) block.getNumSamples();
    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        float* x = block.getChannelPointer (ch);
        if (allFinite (x, n))
            continue;
        for (int i = 0; i < n; ++i)
        {
            if (std::isnan (x[i]))
                nonFiniteInput.nan = true;
            else if (std::isinf (x[i]))
                nonFiniteInput.inf = true;
            else
                continue;
            x[i] = 0.0f;
        }
    }
}

ChorusDspEngine::NonFiniteInput ChorusDspEngine::takeNonFiniteInput() noexcept
{
    return std::exchange (nonFiniteInput, NonFiniteInput {});
}

void ChorusDspEngine::runCore (ChorusCore& core, const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreMs) noexcept
{
    core.process (context, block, centreMs);
    if (! allFinite (block))
    {
        core.reset();
        block.clear();
    }
}

void ChorusDspEngine::computeCrossfadeWeights (int n) noexcept
{
    // The weights the wet crossfade will use for each sample of this
    // sub-block (the counters only change at the end of a sub-block).
    const float L = (float) std::max (crossfadeLength, 1);
    int r = crossfadeRemaining;
    for (int i = 0; i < n; ++i)
    {
        const float u = 1.0f - (float) std::max (r, 0) / L;
        const float k = std::pow (u, 1.8f) * juce::MathConstants<float>::halfPi;
        const float s = std::sin (juce::MathConstants<float>::pi * u);
        const float dip = 1.0f - 0.06f * s * s;
        crossfadeNewWeights[(size_t) i] = std::sin (k) * dip;
        crossfadeOldWeights[(size_t) i] = std::cos (k) * dip;
        r = std::max (r - 1, 0);
    }
}

DryTap ChorusDspEngine::dryTap() const noexcept
{
    const bool tapFade = crossfadeActive && previousCore != nullptr && dryTapCrossfade;
    return { dryLatency, dryLatencyOld, tapFade ? crossfadeNewWeights.data() : nullptr, tapFade ? crossfadeOldWeights.data() : nullptr };
}

void ChorusDspEngine::processSubBlock (const juce::dsp::AudioBlock<float>& block) noexcept
{
    juce::ScopedNoDenormals noDenormals;
    const int n = (int) block.getNumSamples();
    const int numChannels = (int) block.getNumChannels();

    if (deferredRequest && ! crossfadeActive)
        switchCore (deferredEngine, deferredHq, deferredModular);

    const bool crossfading = crossfadeActive && previousCore != nullptr;
    if (crossfading)
        computeCrossfadeWeights (n);

    // Bypass capture: the line always runs so that its history is ready when
    // the mix reaches 0.
    // A non-finite sample would stay in every filter and delay line it
    // reaches; it is played as silence instead.
    scrubNonFiniteInput (block);

    const bool bypassActive = bypassAmount.isSmoothing() || bypassAmount.getCurrentValue() > 0.0f;
    const auto trimCopy = trimSmoothed;
    bypassDryLine.process (block, dryTap());

    processFilterWithRamp (inputHighPass, highPassTarget, highPassStart, highPassRamp, block);
    wetPath (block);
    processFilterWithRamp (outputLowPass, lowPassTarget, lowPassStart, lowPassRamp, block);

    if (numChannels >= 2)
        applyWidth (block);

    if (bypassActive)
    {
        auto t = trimCopy;
        for (int i = 0; i < n; ++i)
        {
            const float b = bypassAmount.getNextValue();
            const float g = t.getNextValue();
            for (int ch = 0; ch < numChannels; ++ch)
            {
                float* out = block.getChannelPointer ((size_t) ch);
                const float dry = bypassDryLine.getSample (ch, i);
                out[i] += b * (g * dry - out[i]);
            }
        }
    }
}

void ChorusDspEngine::processFilterWithRamp (FilterBank& bank, std::array<float, 5>& target, std::array<float, 5>& start,
                                             int& counter, const juce::dsp::AudioBlock<float>& block) noexcept
{
    if (bank.coefficients == nullptr)
        return;
    if (counter <= 0)
    {
        bank.process (block);
        return;
    }

    const int n = (int) block.getNumSamples();
    const int numChannels = std::min ((int) block.getNumChannels(), bank.numChannels());
    if (bank.coefficients->coefficients.size() < 5)
        return;
    const float rampLength = (float) std::max (1, (int) std::floor (spec.sampleRate * 0.02));
    float* coefs = bank.coefficients->coefficients.getRawDataPointer();

    for (int i = 0; i < n; ++i)
    {
        if (counter > 0)
        {
            const float progress = 1.0f - (float) (counter - 1) / rampLength;
            for (int k = 0; k < 5; ++k)
                coefs[k] = start[(size_t) k] + (target[(size_t) k] - start[(size_t) k]) * progress;
            --counter;
        }
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* x = block.getChannelPointer ((size_t) ch);
            x[i] = bank.processSample (ch, x[i]);
        }
    }
}
