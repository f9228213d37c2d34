#include "DryWetMixer.h"

void DryWetMixer::prepare (const juce::dsp::ProcessSpec& spec, int maxLatencySamples)
{
    dryGain.reset (spec.sampleRate, 0.05);
    wetGain.reset (spec.sampleRate, 0.05);
    dryLine.prepare ((int) spec.numChannels, maxLatencySamples, (int) spec.maximumBlockSize);
}

void DryWetMixer::reset (float mix) noexcept
{
    dryLine.reset();
    const auto g = balancedMixGains (mix);
    dryGain.setCurrentAndTargetValue (g.dry);
    wetGain.setCurrentAndTargetValue (g.wet);
}

void DryWetMixer::setWetMixProportion (float mix) noexcept
{
    const auto g = balancedMixGains (mix);
    dryGain.setTargetValue (g.dry);
    wetGain.setTargetValue (g.wet);
}

void DryWetMixer::pushDrySamples (const juce::dsp::AudioBlock<float>& block, const DryTap& tap) noexcept
{
    dryLine.process (block, tap);
}

void DryWetMixer::mixWetSamples (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const int n = (int) block.getNumSamples();
    const int numChannels = (int) block.getNumChannels();
    if (! dryGain.isSmoothing() && ! wetGain.isSmoothing())
    {
        const float dg = dryGain.getCurrentValue(), wg = wetGain.getCurrentValue();
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* out = block.getChannelPointer ((size_t) ch);
            const float* dry = dryLine.getChannel (ch);
            for (int i = 0; i < n; ++i)
                out[i] = out[i] * wg + dry[i] * dg;
        }
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        const float dg = dryGain.getNextValue(), wg = wetGain.getNextValue();
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* out = block.getChannelPointer ((size_t) ch);
            out[i] = out[i] * wg + dryLine.getSample (ch, i) * dg;
        }
    }
}
