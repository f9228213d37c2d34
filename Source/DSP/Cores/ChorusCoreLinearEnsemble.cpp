#include "ChorusCoreLinearEnsemble.h"
#include "CoreSupport.h"

#include <cmath>

using coresupport::tuning;
using dspmath::limit;

ChorusCoreLinearEnsemble::ChorusCoreLinearEnsemble() = default;

void ChorusCoreLinearEnsemble::prepare (const juce::dsp::ProcessSpec& newSpec, ChorusDspEngine*)
{
    spec = newSpec;
    capacity = computeChorusCoreCapacity (spec.sampleRate);
    for (auto* line : { &firstLine, &secondLine })
    {
        line->setMaximumDelayInSamples (capacity);
        if (spec.numChannels > 0)
            line->prepare (spec);
    }
    colourCoeff = spec.sampleRate > 0.0 ? 1.0f - (float) std::exp (-1.0 / (spec.sampleRate * 0.005)) : 1.0f;
    smoothedColour = 0.0f;
    colourInitialised = false;
}

void ChorusCoreLinearEnsemble::reset()
{
    firstLine.reset();
    secondLine.reset();
    smoothedColour = 0.0f;
    colourInitialised = false;
}

void ChorusCoreLinearEnsemble::process (ChorusDspEngine& engine, const juce::dsp::AudioBlock<float>& block, float centreDelayMs)
{
    const int n = (int) block.getNumSamples();
    const int numChannels = std::min ((int) block.getNumChannels(), (int) spec.numChannels);
    if (n <= 0 || numChannels <= 0 || capacity <= 0)
        return;

    if (coresupport::processInPreparedPieces (*this, engine, block, centreDelayMs, n, (int) spec.maximumBlockSize))
        return;

    // 1. Constants of this call.
    const float minDelay = getMinDelaySamples();
    const float maxDelay = getMaxDelaySamples();
    const float F = (float) (spec.sampleRate * 20.0 / 1000.0);
    const float* centreBuffer = engine.getCentreDelayBuffer (n);
    const float c = juce::jlimit (0.0f, 1.0f, engine.getCurrentColor());
    const float sr = (float) spec.sampleRate;

    const float mixBase = tuning (engine, EngineInternals::blackHqTap2MixBase);
    const float mixScale = tuning (engine, EngineInternals::blackHqTap2MixScale);
    const float depthBase = tuning (engine, EngineInternals::blackHqSecondTapDepthBase);
    const float depthScale = tuning (engine, EngineInternals::blackHqSecondTapDepthScale);
    const float offsetBase = tuning (engine, EngineInternals::blackHqSecondTapDelayOffsetBase);
    const float offsetScale = tuning (engine, EngineInternals::blackHqSecondTapDelayOffsetScale);

    // 2. The first call after a reset starts the colour glide at the colour.
    if (! colourInitialised)
    {
        smoothedColour = c;
        colourInitialised = true;
    }

    const bool mono = block.getNumChannels() < 2;
    const float* left = engine.getLeftLfoBuffer();
    const float* right = mono ? left : engine.getRightLfoBuffer();

    // 3. Per channel and sample. One colour glide serves the whole core and
    // steps inside every channel's loop.
    float t = smoothedColour;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* own = ch == 0 ? left : right;
        const float* other = ch == 0 ? right : left;
        float* samples = block.getChannelPointer ((size_t) ch);

        for (int i = 0; i < n; ++i)
        {
            t += (c - t) * colourCoeff;
            const float E = coresupport::msToSamples (sr, coresupport::centreAt (centreBuffer, i, centreDelayMs));
            const float m2 = juce::jlimit (0.0f, 1.0f, t * mixScale + mixBase);

            firstLine.pushSample (ch, samples[i]);
            secondLine.pushSample (ch, samples[i]);

            const float ownValue = own[i];
            const float otherValue = other[i];

            const float dA = limit (ownValue * F + E, minDelay, maxDelay);
            const float A = firstLine.popSample (ch, dA, true);

            // The offset term is a count of samples, added to the delay as it stands.
            const float dB = limit (std::max (t * depthScale + depthBase, 0.0f) * F * (ownValue + (otherValue - ownValue) * t)
                                             + E + std::max (t * offsetScale + offsetBase, 0.0f),
                                         minDelay, maxDelay);
            const float B = secondLine.popSample (ch, dB, true);

            samples[i] = B * m2 + (1.0f - m2) * A;
        }
    }
    smoothedColour = t;
}
