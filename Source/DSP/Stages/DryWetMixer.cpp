/*
 * Blends the delayed dry signal into the wet block in place, with two gains that mixLawGains
 * derives from one mix value. setWetMixProportion gives the gains new targets to ramp to, reset
 * jumps to them, and mixWetSamples advances the ramps. The dry line must have processed the same
 * block first, since its channels are read here by index.
 */
#include "DryWetMixer.h"
#include "../Cores/LoopWidth.h"

namespace
{
/** The mix at rest, element-wise (the AVX2 build's lanes give the same bits). */
MARIVOLUTE_LOOP inline void mixLoop (float* __restrict out, const float* __restrict dry, int n, float wg, float dg) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = out[i] * wg + dry[i] * dg;
}

/** mixLoop after the wet gain g, rounded between the two as two passes would. */
MARIVOLUTE_LOOP inline void gainMixLoop (float* __restrict out, const float* __restrict dry, int n, float g, float wg, float dg) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float wet = out[i] * g;
        out[i] = wet * wg + dry[i] * dg;
    }
}
} // namespace

void DryWetMixer::prepare (const juce::dsp::ProcessSpec& spec)
{
    // Both ramps last 50 ms, which is 2400 samples at 48000.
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

void DryWetMixer::mixWetSamples (const juce::dsp::AudioBlock<float>& block, const DryDelayLine& dryLine, float coreGain) noexcept
{
    const int n = (int) block.getNumSamples();
    const int numChannels = (int) block.getNumChannels();
    // With both ramps finished the gains are constants, so each channel can go through a wide loop
    // in one piece.
    if (! dryGain.isSmoothing() && ! wetGain.isSmoothing())
    {
        const float dg = dryGain.getCurrentValue(), wg = wetGain.getCurrentValue();
        const auto width = coresupport::widestLoops();
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* out = block.getChannelPointer ((size_t) ch);
            const float* dry = dryLine.getChannel (ch);
            // A gain of exactly 1 leaves the wet signal unchanged, so its multiplication is
            // skipped.
            if (coreGain == 1.0f)
                coresupport::atWidth (width, [=] () MARIVOLUTE_LOOP { mixLoop (out, dry, n, wg, dg); });
            else
                coresupport::atWidth (width, [=] () MARIVOLUTE_LOOP { gainMixLoop (out, dry, n, coreGain, wg, dg); });
        }
        return;
    }
    // Samples form the outer loop because getNextValue advances a ramp: one call per sample gives
    // all channels the same gain.
    for (int i = 0; i < n; ++i)
    {
        const float dg = dryGain.getNextValue(), wg = wetGain.getNextValue();
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* out = block.getChannelPointer ((size_t) ch);
            const float wet = out[i] * coreGain;
            out[i] = wet * wg + dryLine.getSample (ch, i) * dg;
        }
    }
}
