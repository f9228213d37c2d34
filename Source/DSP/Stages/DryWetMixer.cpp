#include "DryWetMixer.h"

void DryWetMixer::prepare (const juce::dsp::ProcessSpec& spec)
{
    dryGain.reset (spec.sampleRate, 0.05);
    wetGain.reset (spec.sampleRate, 0.05);
}

void DryWetMixer::reset (float mix) noexcept
{
    const auto g = mixLawGains (mix);
    dryGain.setCurrentAndTargetValue (g.dry);
    wetGain.setCurrentAndTargetValue (g.wet);
}

void DryWetMixer::setWetMixProportion (float mix) noexcept
{
    const auto g = mixLawGains (mix);
    dryGain.setTargetValue (g.dry);
    wetGain.setTargetValue (g.wet);
}

void DryWetMixer::mixWetSamples (const juce::dsp::AudioBlock<float>& block, const DryDelayLine& dryLine) noexcept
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
