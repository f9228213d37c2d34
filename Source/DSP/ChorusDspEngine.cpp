#include "ChorusDspEngine.h"
#include "Stages/Smoothing.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float bypassThreshold = 1.0e-6f;
}

//==============================================================================
ChorusDspEngine::ChorusDspEngine()
{
    mixSmoothed.setCurrentAndTargetValue (mixTarget);
}

ChorusDspEngine::~ChorusDspEngine() = default;

//==============================================================================
int ChorusDspEngine::controlStepSamples (double sampleRate) noexcept
{
    return juce::jlimit (16, 1024, (int) std::lround (sampleRate * controlStepSeconds));
}

void ChorusDspEngine::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    const double sr = spec.sampleRate;
    const int channels = (int) spec.numChannels;
    preparedChannels = channels;
    stepLength = controlStepSamples (sr);
    maxSubBlock = std::max (1, std::min (stepLength, (int) spec.maximumBlockSize));

    // Cores size themselves from the tuning as it stands now.
    const auto tuningNow = tuning.copyLive();
    switcher.prepare (spec, TuningView (tuningNow));

    modulation.prepare (sr, stepLength);
    chains.prepare (channels, stepLength);

    // Dry/wet mixing: balanced law, gains glide over 50 ms; the dry signal and
    // the bypass signal are delayed to line up with the wet signal.
    mixer.prepare (spec, maxCoreWetLatencySamplesAt (sr));

    // Filters.
    using AC = juce::dsp::IIR::ArrayCoefficients<float>;
    preEmphasis.prepare (sr, channels, stepLength);
    input.prepare (sr, new BiquadCoefficients (AC::makeHighPass (sr, clampCutoffHz (sr, 30.0f), 0.707f)), channels);
    output.prepare (spec, maxCoreWetLatencySamplesAt (sr), new BiquadCoefficients (AC::makeLowPass (sr, clampCutoffHz (sr, 20000.0f), 0.707f)),
                    mixTarget <= bypassThreshold);

    colourStages.prepare (sr, channels);

    // A new prepare may change the sample rate: every group is derived again.
    tuning.prepare (sr);

    mixSmoothed.reset (sr, 0.06);
    reset();
}

void ChorusDspEngine::reset()
{
    switcher.reset();
    // Every control starts at the value set or restored before playback.
    modulation.reset (getChorusCoreInfo (switcher.getActive().id), tuning.derivedValues());
    stepPosition = 0;

    mixSmoothed.setCurrentAndTargetValue (mixTarget);
    output.reset (mixTarget <= bypassThreshold);
    mixer.reset (mixTarget);

    input.reset();
    preEmphasis.reset();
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
    if (! realtimeSettersOnly)
        prepareAssignedCores (tenCoreIds);
    switcher.setCoreAssignments (tenCoreIds);
    if (switcher.getSelection().modular)
        requestCore (switcher.getSelection());
}

void ChorusDspEngine::prepareAssignedCores (const uint8_t* tenCoreIds)
{
    if (switcher.areAssignedCoresPrepared (tenCoreIds))
        return;
    const auto tuningNow = tuning.copyLive();
    switcher.prepareAssignedCores (tenCoreIds, TuningView (tuningNow));
}

void ChorusDspEngine::setModularCoresEnabled (bool enabled)
{
    auto selection = switcher.getSelection();
    if (enabled == selection.modular)
        return;
    selection.modular = enabled;
    requestCore (selection);
}

void ChorusDspEngine::setHqEnabled (bool enabled)
{
    auto selection = switcher.getSelection();
    if (enabled == selection.hq)
        return;
    selection.hq = enabled;
    requestCore (selection);
}

void ChorusDspEngine::setEngineIndex (int index)
{
    auto selection = switcher.getSelection();
    const int e = juce::jlimit (0, CoreSwitcher::numEngines - 1, index);
    if (e == selection.engine)
        return;
    selection.engine = e;
    requestCore (selection);
}

void ChorusDspEngine::requestCore (const CoreSelection& selection) noexcept
{
    // The modulation holds its step's end; inside a step, the LFO the core
    // that fades out keeps starts from the last sample played.
    auto held = modulation.hold();
    const float* left = modulation.getLeftLfo();
    if (stepPosition > 0 && stepPosition < stepLength && left != nullptr)
    {
        const float l = left[stepPosition - 1];
        const float amplitude = std::max (held.lfoAmplitude, std::abs (l));
        const float slope = left[stepPosition] - l;
        const float q = std::copysign (std::sqrt (std::max (amplitude * amplitude - l * l, 0.0f)), slope);
        held.lfoPhase = std::atan2 (l, q);
    }
    if (switcher.request (selection, { held, tuning.derivedValues() }, tuning.getMailbox()))
        chains.startPending();
}

//==============================================================================
float clampCutoffHz (double sampleRate, float hz) noexcept
{
    const float L = std::max (0.999f * (float) std::max (sampleRate / 2.0, 1.0), 1.0f);
    const float lo = std::min (L, 20.0f);
    if (std::isnan (hz))
        return lo;
    return hz < lo ? lo : std::min (L, hz);
}

//==============================================================================
void ChorusDspEngine::process (float* const* channels, int numChannels, int startSample, int numSamples)
{
    if (channels == nullptr || numSamples <= 0 || numChannels <= 0 || startSample < 0)
        return;
    juce::dsp::AudioBlock<float> block (channels, (size_t) numChannels, (size_t) startSample, (size_t) numSamples);
    process (block);
}

void ChorusDspEngine::process (const juce::dsp::AudioBlock<float>& fullBlock) noexcept
{
    const int n = (int) fullBlock.getNumSamples();
    if (n <= 0 || spec.sampleRate <= 0.0 || preparedChannels <= 0)
        return;

    // Channels beyond the prepared count have no buffers: they are left as they are.
    const auto block = fullBlock.getSubsetChannelBlock (0, std::min (fullBlock.getNumChannels(), (size_t) preparedChannels));

    // The call is cut where control steps begin, so every step's controls
    // are worked out at the same sample whatever the host's block.
    for (int start = 0; start < n;)
    {
        const int length = std::min ({ stepLength - stepPosition, n - start, maxSubBlock });
        processSubBlock (block.getSubBlock ((size_t) start, (size_t) length));
        start += length;
    }
}

void ChorusDspEngine::beginStep (int numChannels) noexcept
{
    const auto& activeInfo = getChorusCoreInfo (switcher.getActive().id);
    stepFrame = modulation.next (stepLength, numChannels, activeInfo, tuning.derivedValues());
    mixer.setWetMixProportion (firstOfSteps (mixSmoothed, stepLength));
}

void ChorusDspEngine::processSubBlock (const juce::dsp::AudioBlock<float>& block) noexcept
{
    juce::ScopedNoDenormals noDenormals;
    const int n = (int) block.getNumSamples();
    const int numChannels = (int) block.getNumChannels();

    // A request made during a crossfade runs once it has ended.
    if (const auto waiting = switcher.beginSubBlock (n))
        requestCore (*waiting);

    // The input pass also works out what the active core's pre-emphasis needs.
    const auto& activeInfo = getChorusCoreInfo (switcher.getActive().id);
    auto* lookahead = preEmphasis.startLookahead (activeInfo, n, numChannels);
    if (input.process (block, output.bypassDryLine(), switcher.dryTap(), lookahead, stepPosition + n >= stepLength))
        preEmphasis.lookaheadDone();
    if (numChannels > 0)
    {
        if (stepPosition == 0)
            beginStep (numChannels);
        mixer.pushDrySamples (block, switcher.dryTap());
        chains.process (switcher, modulation, stepFrame.at (stepPosition), { tuning.derivedValues(), tuning.facelessValues() }, block);
        mixer.mixWetSamples (block);
        if (switcher.endSubBlock (n))
            chains.promote();
    }
    output.process (block);
    stepPosition = (stepPosition + n) % stepLength;
}
