#include "OutputStage.h"
#include "Smoothing.h"

#include <cmath>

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
    hostDryDelay.prepare (channels, limiter.getLatencySamples(), (int) spec.maximumBlockSize);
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
    hostDryDelay.reset();
}

void OutputStage::setTrimDb (float clampedDb) noexcept
{
    trimSmoothed.setTargetValue (std::pow (10.0f, clampedDb / 20.0f));
}

void OutputStage::setWidthSmoothingMs (float ms) noexcept
{
    retimeSmoothedValue (widthSmoothed, ms, sampleRate);
}

void OutputStage::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const int n = (int) block.getNumSamples();
    const int numChannels = (int) block.getNumChannels();
    const bool bypassActive = bypassAmount.isSmoothing() || bypassAmount.getCurrentValue() > 0.0f;
    // The bypassed signal gets the trim of the same samples.
    const auto trimForBypass = trimSmoothed;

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

    outputLowPass.process (block);

    if (numChannels >= 2)
        applyWidth (block);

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
                out[i] += b * (g * dry - out[i]);
            }
        }
    }

    // After every stage that can add gain, the trimmed dry of a zero mix included.
    limiter.process (block);

    // Last, so that the host hears its input as it gave it, whatever the
    // mix, trim and width. The dry line runs every block so that its
    // look-ahead history is there when the bypass starts.
    const bool hostBypassActive = hostBypassAmount.isSmoothing() || hostBypassAmount.getCurrentValue() > 0.0f;
    auto glide = hostBypassAmount;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* dry = hostDryDelay.process (ch, bypassLine.getChannel (ch), n);
        if (! hostBypassActive)
            continue;
        glide = hostBypassAmount;
        float* out = block.getChannelPointer ((size_t) ch);
        for (int i = 0; i < n; ++i)
            out[i] += glide.getNextValue() * (dry[i] - out[i]);
    }
    if (hostBypassActive)
        hostBypassAmount = glide;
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
        for (int i = 0; i < n; ++i)
        {
            const float m = (l[i] + r[i]) * 0.5f;
            const float s = (l[i] - r[i]) * 0.5f * w;
            l[i] = (m + s) * k;
            r[i] = (m - s) * k;
        }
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
