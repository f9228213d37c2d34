#include "ChorusDspEngine.h"

// Interim engine body: the processor and the cores are wired through the
// final interface, the signal itself passes through with the output trim.

ChorusDspEngine::ChorusDspEngine()
{
    for (int s = 0; s < numSlots; ++s)
        defaultCores[(size_t) s] = createChorusCore ((uint8_t) s);
    for (int i = 0; i < numSlots * numCoreIds; ++i)
        modularCores[(size_t) i] = createChorusCore ((uint8_t) (i % numCoreIds));
    for (int i = 0; i < InternalsSnapshot::numValues; ++i)
        derived[(size_t) i] = EngineInternals::getDefault (i);
}

ChorusDspEngine::~ChorusDspEngine() = default;

void ChorusDspEngine::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    subBlockSize = (int) spec.maximumBlockSize;
    for (auto* b : { &leftLfo, &rightLfo, &tapeScratch, &centreDelayBuffer, &colorBuffer })
        b->setSize (1, subBlockSize);
    trimSmoothed.reset (spec.sampleRate, 0.01);
    reset();
}

void ChorusDspEngine::reset()
{
    trimSmoothed.setCurrentAndTargetValue (trimSmoothed.getTargetValue());
    centreDelayPtr = nullptr;
    colorPtr = nullptr;
}

void ChorusDspEngine::process (const juce::dsp::AudioBlock<float>& block)
{
    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
        for (size_t i = 0; i < block.getNumSamples(); ++i)
            block.getChannelPointer (ch)[i] *= trimSmoothed.getTargetValue();
}

void ChorusDspEngine::process (float* const* channels, int numChannels, int startSample, int numSamples)
{
    if (numSamples <= 0 || numChannels <= 0)
        return;
    juce::dsp::AudioBlock<float> block (channels, (size_t) numChannels, (size_t) startSample, (size_t) numSamples);
    process (block);
}

void ChorusDspEngine::setRate (float v) { rateTarget = juce::jlimit (0.01f, 10.0f, v); }
void ChorusDspEngine::setDepth (float v) { depthTarget = juce::jlimit (0.0f, 1.0f, v); }
void ChorusDspEngine::setOffset (float v) { offsetTarget = juce::jlimit (0.0f, 180.0f, v); }
void ChorusDspEngine::setWidth (float v) { widthTarget = juce::jlimit (0.0f, 2.0f, v); }
void ChorusDspEngine::setColor (float v) { colorTarget = juce::jlimit (0.0f, 1.0f, v); }
void ChorusDspEngine::setMix (float v) { mixTarget = juce::jlimit (0.0f, 1.0f, v); }
void ChorusDspEngine::setOutputTrimDb (float dB) { trimSmoothed.setTargetValue (juce::Decibels::decibelsToGain (juce::jlimit (-12.0f, 12.0f, dB), -1000.0f)); }
void ChorusDspEngine::setCoreAssignments (const uint8_t* ids) { std::copy (ids, ids + numSlots, coreAssignments.begin()); }
void ChorusDspEngine::setModularCoresEnabled (bool e) { modularEnabled = e; }
void ChorusDspEngine::setHqEnabled (bool e) { hqEnabled = e; }
void ChorusDspEngine::setEngineIndex (int e) { engineIndex = juce::jlimit (0, 4, e); }

InternalsSnapshot ChorusDspEngine::makeInternalsSnapshot() { return {}; }
void ChorusDspEngine::applyInternalsSnapshot (const InternalsSnapshot& s) { derived = s.values; }
void ChorusDspEngine::deriveInternals() {}

float ChorusDspEngine::clampCutoff (double sampleRate, float hz) noexcept
{
    const float L = std::max (0.999f * (float) std::max (sampleRate / 2.0, 1.0), 1.0f);
    const float lo = std::min (L, 20.0f);
    return hz < lo ? lo : std::min (L, hz);
}

const float* ChorusDspEngine::getCentreDelayBuffer (int n) const noexcept
{
    return (centreDelayPtr != nullptr && n > 0 && n <= centreDelayBuffer.getNumSamples()) ? centreDelayPtr : nullptr;
}

const float* ChorusDspEngine::getColorBuffer (int n) const noexcept
{
    return (colorPtr != nullptr && n > 0 && n <= colorBuffer.getNumSamples()) ? colorPtr : nullptr;
}

const float* ChorusDspEngine::getLeftLfoBuffer() const noexcept { return leftLfo.getReadPointer (0); }
const float* ChorusDspEngine::getRightLfoBuffer() const noexcept { return rightLfo.getReadPointer (0); }

const float* ChorusDspEngine::getLfoBufferForChannel (int channel, int numChannels) const noexcept
{
    return (channel == 0 || numChannels < 2) ? getLeftLfoBuffer() : getRightLfoBuffer();
}

float* ChorusDspEngine::getTapeScratchBuffer() noexcept { return tapeScratch.getWritePointer (0); }

float ChorusDspEngine::computeCentreDelayMs (float x) const noexcept
{
    return derived[EngineInternals::centreDelayBaseMs] + derived[EngineInternals::centreDelayScale] * x;
}

float ChorusDspEngine::applySaturation (float x, float amount) const noexcept
{
    if (amount < 0.0f)
        return x;
    const float a = std::min (amount, 1.0f);
    if (a <= 0.0f)
        return x;
    return x + a * (std::tanh ((1.0f + a * derived[EngineInternals::saturationDriveScale]) * x) - x);
}
