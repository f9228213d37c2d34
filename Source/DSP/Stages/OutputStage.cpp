#include "OutputStage.h"
#include "Smoothing.h"
#include "../Cores/LoopWidth.h"

#include <cmath>

namespace
{
/** The width at rest: mid and side of each sample, the side scaled by w,
    both by k. Element-wise, so the AVX2 build's lanes give the same bits. */
MARIVOLUTE_LOOP inline void widenLoop (float* __restrict l, float* __restrict r, int n, float w, float k) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float m = (l[i] + r[i]) * 0.5f;
        const float s = (l[i] - r[i]) * 0.5f * w;
        l[i] = (m + s) * k;
        r[i] = (m - s) * k;
    }
}
} // namespace

void OutputStage::prepare (const juce::dsp::ProcessSpec& spec, int maxLatencySamples, BiquadCoefficients::Ptr lowPass, bool bypassed)
{
    sampleRate = spec.sampleRate;
    const int channels = (int) spec.numChannels;
    bypassAmount.reset (sampleRate, 0.01);
    bypassAmount.setCurrentAndTargetValue (bypassed ? 1.0f : 0.0f);
    const float hostBypass = hostBypassAmount.getTargetValue();
    hostBypassAmount.reset (sampleRate, 0.01);
    hostBypassAmount.setCurrentAndTargetValue (hostBypass);
    bypassLine.prepare (channels, maxLatencySamples, (int) spec.maximumBlockSize);
    limiter.prepare (sampleRate, channels);
    trimSmoothed.reset (sampleRate, 0.01);
    trimSmoothed.setCurrentAndTargetValue (1.0f);
    // The short form: the output low-pass sits after the cores, where the
    // smallest change of the input no longer matters.
    outputLowPass.prepare (sampleRate, lowPass, channels, true);
}

void OutputStage::reset (bool bypassed) noexcept
{
    bypassLine.reset();
    bypassAmount.setCurrentAndTargetValue (bypassed ? 1.0f : 0.0f);
    hostBypassAmount.setCurrentAndTargetValue (hostBypassAmount.getTargetValue());
    trimSmoothed.setCurrentAndTargetValue (trimSmoothed.getTargetValue());
    widthSmoothed.setCurrentAndTargetValue (widthSmoothed.getTargetValue());
    outputLowPass.reset();
    limiter.reset();
}

void OutputStage::setTrimDb (float clampedDb) noexcept
{
    trimSmoothed.setTargetValue (std::pow (10.0f, clampedDb / 20.0f));
}

void OutputStage::setWidthSmoothingMs (float ms) noexcept
{
    retimeSmoothedValue (widthSmoothed, ms, sampleRate);
}

void OutputStage::process (const juce::dsp::AudioBlock<float>& block, bool silentMix, bool stepEnds) noexcept
{
    const int n = (int) block.getNumSamples();
    const int numChannels = (int) block.getNumChannels();
    const bool bypassActive = bypassAmount.isSmoothing() || bypassAmount.getCurrentValue() > 0.0f;
    // The bypassed signal gets the trim of the same samples.
    const auto trimForBypass = trimSmoothed;

    if (silentMix)
        limiter.reset();
    else
        limiter.process (block);

    if (trimSmoothed.isSmoothing())
    {
        for (int i = 0; i < n; ++i)
        {
            const float g = trimSmoothed.getNextValue();
            for (int ch = 0; ch < numChannels; ++ch)
                block.getChannelPointer ((size_t) ch)[i] *= g;
        }
    }
    else
    {
        const float g = trimSmoothed.getCurrentValue();
        if (g != 1.0f)
            block.multiplyBy (g);
    }

    outputLowPass.process (block, stepEnds);

    if (numChannels >= 2)
        applyWidth (block);

    // Once a glide has arrived the blend is the dry signal itself, not the
    // blend formula's rounding of it: mix 0 gives the input back bit for bit.
    if (bypassActive)
    {
        auto t = trimForBypass;
        for (int i = 0; i < n; ++i)
        {
            const float b = bypassAmount.getNextValue();
            const float g = t.getNextValue();
            for (int ch = 0; ch < numChannels; ++ch)
            {
                float* out = block.getChannelPointer ((size_t) ch);
                const float dry = bypassLine.getSample (ch, i);
                out[i] = b == 1.0f ? g * dry : out[i] + b * (g * dry - out[i]);
            }
        }
    }

    // Last, so that the host hears its input as it gave it, whatever the
    // mix, trim and width.
    if (hostBypassAmount.isSmoothing() || hostBypassAmount.getCurrentValue() > 0.0f)
    {
        for (int i = 0; i < n; ++i)
        {
            const float h = hostBypassAmount.getNextValue();
            for (int ch = 0; ch < numChannels; ++ch)
            {
                float* out = block.getChannelPointer ((size_t) ch);
                const float dry = bypassLine.getSample (ch, i);
                out[i] = h == 1.0f ? dry : out[i] + h * (dry - out[i]);
            }
        }
    }
}

void OutputStage::applyWidth (const juce::dsp::AudioBlock<float>& block) noexcept
{
    if (block.getNumChannels() < 2)
        return;
    const int n = (int) block.getNumSamples();
    float* l = block.getChannelPointer (0);
    float* r = block.getChannelPointer (1);

    if (! widthSmoothed.isSmoothing())
    {
        const float w = widthSmoothed.getCurrentValue();
        if (w == 1.0f)
            return; // k = 1 and S unchanged: the stage is an identity
        const float k = 1.0f / std::sqrt (0.5f * w * w + 0.5f);
        coresupport::atWidth (coresupport::widestLoops(), [=] () MARIVOLUTE_LOOP { widenLoop (l, r, n, w, k); });
        return;
    }

    float w = widthSmoothed.getCurrentValue();
    float k = 1.0f / std::sqrt (0.5f * w * w + 0.5f);
    for (int i = 0; i < n; ++i)
    {
        if (widthSmoothed.isSmoothing())
        {
            w = widthSmoothed.getNextValue();
            k = 1.0f / std::sqrt (0.5f * w * w + 0.5f);
        }
        const float m = (l[i] + r[i]) * 0.5f;
        const float s = (l[i] - r[i]) * 0.5f * w;
        l[i] = (m + s) * k;
        r[i] = (m - s) * k;
    }
}
