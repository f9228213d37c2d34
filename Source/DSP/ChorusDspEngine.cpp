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

    mixSmoothed.setCurrentAndTargetValue (mixTarget);

    uint8_t id = 0;
    activeCore = findCore (0, false, false, &id);
    activeCoreId = pendingCoreId = previousCoreId = id;
    pendingEngineIndex = engineIndex;
    pendingHq = hqEnabled;
    pendingModular = modularEnabled;
}

ChorusDspEngine::~ChorusDspEngine() = default;

//==============================================================================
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
    modulation.prepare (sr, block);

    // Buffers
    tapeScratch.setSize (1, block);
    tapeScratch.clear();
    crossfadeNewWeights.assign ((size_t) block, 0.0f);
    crossfadeOldWeights.assign ((size_t) block, 0.0f);

    // Dry/wet mixing: balanced law, gains glide over 50 ms; the dry signal and
    // the bypass signal are delayed to line up with the wet signal.
    mixer.prepare (spec, maxCoreWetLatencySamples);

    // Filters. The stages before a core stay sample-exact (no short form),
    // as some cores react strongly to the smallest change of their input.
    using AC = juce::dsp::IIR::ArrayCoefficients<float>;
    preEmphasis.prepare (sr, channels, block);
    inputHighPass.prepare (sr, new BiquadCoefficients (AC::makeHighPass (sr, clampCutoffHz (sr, 30.0f), 0.707f)), channels, false);
    output.prepare (spec, maxCoreWetLatencySamples, new BiquadCoefficients (AC::makeLowPass (sr, clampCutoffHz (sr, 20000.0f), 0.707f)),
                    mixTarget <= bypassThreshold);

    subBlockSize = block;
    if (newCoreBuffer.getNumChannels() != channels || newCoreBuffer.getNumSamples() != block)
        newCoreBuffer.setSize (channels, block);
    if (oldCoreBuffer.getNumChannels() != channels || oldCoreBuffer.getNumSamples() != block)
        oldCoreBuffer.setSize (channels, block);

    colourStages.prepare (sr, channels);

    // A new prepare may change the sample rate: every group is derived again.
    internalsApplied = false;
    deriveInternals();

    const float depth = modulation.getDepthTarget();
    modulation.start (computeCentreDelayMs (depth), scaleDepthForCore (depth) * 0.5f);

    mixSmoothed.reset (sr, 0.06);
    mixSmoothed.setCurrentAndTargetValue (mixTarget);


    reset();
}

void ChorusDspEngine::reset()
{
    for (auto& c : defaultCores)
        if (c != nullptr)
            c->reset();
    for (auto& c : modularCores)
        if (c != nullptr)
            c->reset();

    // What a switch right after the reset holds: the controls as they
    // stand, with no LFO.
    savedContext = modulation.hold();
    savedContext.saved = false;
    savedContext.lfoPhase = savedContext.lfoAmplitude = 0.0f;
    modulation.reset();

    mixSmoothed.setCurrentAndTargetValue (mixTarget);
    output.reset (mixTarget <= bypassThreshold);
    mixer.reset (mixTarget);

    inputHighPass.reset();
    preEmphasis.reset();


    crossfadeActive = false;
    deferredRequest = false;
    crossfadeRemaining = crossfadeLength = crossfadeSamples = 0;
    preRollRemaining = preRollLength = 0;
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

    colourStages.reset();
}

//==============================================================================
void ChorusDspEngine::setRate (float hz)
{
    modulation.setRate (hz);
}

void ChorusDspEngine::setDepth (float depth)
{
    modulation.setDepth (depth);
}

void ChorusDspEngine::setOffset (float degrees)
{
    modulation.setOffset (degrees);
}

void ChorusDspEngine::setWidth (float width)
{
    widthTarget = juce::jlimit (0.0f, 2.0f, std::isnan (width) ? widthTarget : width);
    output.setWidth (widthTarget);
}

void ChorusDspEngine::setColor (float color)
{
    modulation.setColour (color);
}

void ChorusDspEngine::setMix (float mix)
{
    mixTarget = juce::jlimit (0.0f, 1.0f, std::isnan (mix) ? mixTarget : mix);
    mixSmoothed.setTargetValue (mixTarget);
    output.setBypassed (mixTarget <= bypassThreshold);
}

void ChorusDspEngine::setOutputTrimDb (float dB)
{
    const float clamped = juce::jlimit (-12.0f, 12.0f, std::isnan (dB) ? 0.0f : dB);
    output.setTrimDb (clamped);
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

    if (deferredRequest && ! crossfadeActive)
        switchCore (deferredEngine, deferredHq, deferredModular);

    const bool crossfading = crossfadeActive && previousCore != nullptr;
    if (crossfading)
        computeCrossfadeWeights (n);

    // A non-finite sample would stay in every filter and delay line it
    // reaches; it is played as silence instead.
    scrubNonFiniteInput (block);

    output.pushDrySamples (block, dryTap());

    inputHighPass.process (block);
    wetPath (block);
    output.process (block, mixTarget <= 1.0e-6f && ! mixSmoothed.isSmoothing());
}
