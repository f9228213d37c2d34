#include "ChorusCoreLinear.h"
#include "CoreSupport.h"

#include <cmath>

using coresupport::tuning;
using dspmath::limit;

namespace
{
/** Bound on a delay target before it is smoothed: far outside every delay
    range, it only keeps an absurd centre from overflowing the glide state. */
constexpr float targetBound = 1.0e7f;
} // namespace

ChorusCoreLinear::ChorusCoreLinear() = default;

void ChorusCoreLinear::prepare (const juce::dsp::ProcessSpec& newSpec, const TuningView&)
{
    spec = newSpec;
    capacity = computeChorusCoreCapacity (spec.sampleRate);
    delayLine.setMaximumDelayInSamples (capacity);
    if (spec.numChannels > 0)
        delayLine.prepare (spec);
    glideCoeff = spec.sampleRate > 0.0 ? 1.0f - (float) std::exp (-1.0 / (2.5 * 0.001 * spec.sampleRate)) : 1.0f;
    lastGlideMs = 2.5f;
    smoothedDelays.assign ((size_t) spec.numChannels, 0.0f);
    initialised.assign ((size_t) spec.numChannels, false);
}

void ChorusCoreLinear::reset()
{
    delayLine.reset();
    std::fill (smoothedDelays.begin(), smoothedDelays.end(), 0.0f);
    std::fill (initialised.begin(), initialised.end(), false);
    lastGlideMs = -1.0f;
}

void ChorusCoreLinear::process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs)
{
    const int n = (int) block.getNumSamples();
    const int numChannels = std::min ((int) block.getNumChannels(), (int) smoothedDelays.size());
    if (n <= 0 || numChannels <= 0 || capacity <= 0)
        return;

    if (coresupport::processInPreparedPieces (*this, context, block, centreDelayMs, n, (int) spec.maximumBlockSize))
        return;

    // 1..3. Constants of this call.
    const float minDelay = getMinDelaySamples();
    const float maxDelay = getMaxDelaySamples();
    const float c = juce::jlimit (0.0f, 1.0f, context.currentColour);
    const float* centreBuffer = context.centreBuffer (n);
    const float sr = (float) spec.sampleRate;

    // The sweep's span follows the colour sample by sample, so a colour
    // glide moves it smoothly (held per call, it would step at every call).
    const float msToSamples = (float) (20.0 * spec.sampleRate / 1000.0);
    const float spanScale = std::max (tuning (context, EngineInternals::blackNqDepthScale), 0.0f) * msToSamples;
    const float spanBase = std::max (tuning (context, EngineInternals::blackNqDepthBase), 0.0f) * msToSamples;
    const float* colour = context.colourBuffer (n);
    const float fixedSpan = spanScale * c + spanBase;

    const float glideMs = std::max (tuning (context, EngineInternals::blackNqDelayGlideMs), 0.0f);
    if (std::abs (glideMs - lastGlideMs) > 0.001f)
    {
        glideCoeff = (spec.sampleRate > 0.0 && glideMs > 0.0f)
                         ? 1.0f - (float) std::exp (-1.0 / ((double) glideMs * 0.001 * spec.sampleRate))
                         : 1.0f;
        lastGlideMs = glideMs;
    }

    const bool mono = block.getNumChannels() < 2;

    // 4. Per channel and sample.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* own = context.lfoFor (ch, mono ? 1 : 2);
        float* samples = block.getChannelPointer ((size_t) ch);
        float smoothed = smoothedDelays[(size_t) ch];
        bool ready = initialised[(size_t) ch];

        for (int i = 0; i < n; ++i)
        {
            delayLine.pushSample (ch, samples[i]);

            const float centre = coresupport::centreAt (centreBuffer, i, centreDelayMs);
            const float modSpan = colour != nullptr ? spanScale * juce::jlimit (0.0f, 1.0f, colour[i]) + spanBase : fixedSpan;
            const float target = limit (coresupport::modulatedDelay (sr, centre, modSpan, own[i]), -targetBound, targetBound);
            if (ready)
            {
                smoothed += (target - smoothed) * glideCoeff;
            }
            else
            {
                smoothed = target;
                ready = true;
            }

            samples[i] = delayLine.popSample (ch, limit (smoothed, minDelay, maxDelay), true);
        }

        smoothedDelays[(size_t) ch] = smoothed;
        initialised[(size_t) ch] = ready;
    }
}
