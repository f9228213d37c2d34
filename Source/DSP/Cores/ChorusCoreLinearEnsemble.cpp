#include "ChorusCoreLinearEnsemble.h"

#include <cmath>

using coresupport::passLength;
using coresupport::SincRead;
using coresupport::tuning;
using dspmath::limit;

ChorusCoreLinearEnsemble::ChorusCoreLinearEnsemble() = default;

void ChorusCoreLinearEnsemble::prepare (const juce::dsp::ProcessSpec& newSpec, const TuningView&)
{
    spec = newSpec;
    capacity = computeChorusCoreCapacity (spec.sampleRate);
    // A pass goes onto the ring before its reads, which reach the longest
    // delay and the read's taps behind it.
    rings.prepare ((size_t) spec.numChannels, coresupport::ringSizeFor (capacity + passLength + 2 * coresupport::SincRead::reach));
    colourCoeff = spec.sampleRate > 0.0 ? 1.0f - (float) std::exp (-1.0 / (spec.sampleRate * colourPoleSeconds)) : 1.0f;
    approachingColour = nearingColour = smoothedColour = 0.0f;
    colourInitialised = false;
}

void ChorusCoreLinearEnsemble::reset()
{
    rings.clear();
    approachingColour = nearingColour = smoothedColour = 0.0f;
    colourInitialised = false;
}

void ChorusCoreLinearEnsemble::process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs)
{
    const int n = (int) block.getNumSamples();
    const int numChannels = std::min ({ (int) block.getNumChannels(), (int) spec.numChannels, (int) rings.rings.size() });
    if (n <= 0 || numChannels <= 0 || capacity <= 0)
        return;

    if (coresupport::processInPreparedPieces (*this, context, block, centreDelayMs, n, (int) spec.maximumBlockSize))
        return;

    // 1. Constants of this call.
    const float minDelay = getMinDelaySamples();
    const float maxDelay = getMaxDelaySamples();
    const float F = (float) (spec.sampleRate * 20.0 / 1000.0);
    const float* centreBuffer = context.centreBuffer (n);
    const float c = juce::jlimit (0.0f, 1.0f, context.currentColour);
    const float sr = (float) spec.sampleRate;

    const float mixBase = tuning (context, EngineInternals::blackHqTap2MixBase);
    const float mixScale = tuning (context, EngineInternals::blackHqTap2MixScale);
    const float depthBase = tuning (context, EngineInternals::blackHqSecondTapDepthBase);
    const float depthScale = tuning (context, EngineInternals::blackHqSecondTapDepthScale);
    // The second tap's offset is tuned in samples at 48 kHz: the same time at every rate.
    const float samplesPer48k = sr / 48000.0f;
    const float offsetBase = tuning (context, EngineInternals::blackHqSecondTapDelayOffsetBase) * samplesPer48k;
    const float offsetScale = tuning (context, EngineInternals::blackHqSecondTapDelayOffsetScale) * samplesPer48k;

    // 2. The first call after a reset starts the colour glide at the colour.
    if (! colourInitialised)
    {
        approachingColour = nearingColour = smoothedColour = c;
        colourInitialised = true;
    }

    const bool mono = block.getNumChannels() < 2;
    const float* left = context.lfoLeft;
    const float* right = mono ? left : context.lfoRight;
    const int mask = rings.mask;
    const auto width = coresupport::widestLoops();

    // 3. In passes. One colour glide serves every channel: each sample steps
    // it once, and every channel reads the same value at that sample (a
    // glide stepped again for each channel would run ahead on the later
    // channels and jump at every block edge). It follows the colour of each
    // sample where the engine gives one, not the step's last: a target that
    // jumps once a control step starts the glide's slope again at every
    // step, a kink the second tap's delay turns into a pitch click. Three
    // short one-poles in a row (5 ms of lag in all, as one of 5 ms had) let
    // the glide's speed start and stop smoothly as well: the colour's own
    // ramp starts and stops at once, and the second tap, whose delay the
    // colour moves by hundreds of samples, turned each of those corners into
    // a tick 20 dB over its steady top end. Once a step no longer moves any
    // pole towards a held colour, no later step can either, and the glide is
    // filled in without stepping.
    const float* colourBuffer = context.colourBuffer (n);
    float u = approachingColour, v = nearingColour, t = smoothedColour;
    float glide[passLength], delayA[passLength], delayB[passLength], mix[passLength];
    for (int start = 0; start < n; start += passLength)
    {
        const int m = std::min (passLength, n - start);
        // Within a step the colour is one straight segment: equal ends hold it.
        const bool held = colourBuffer == nullptr || colourBuffer[start] == colourBuffer[start + m - 1];
        const float heldTarget = colourBuffer == nullptr ? c : juce::jlimit (0.0f, 1.0f, colourBuffer[start]);
        if (held && u + (heldTarget - u) * colourCoeff == u && v + (u - v) * colourCoeff == v && t + (v - t) * colourCoeff == t)
        {
            std::fill (glide, glide + m, t);
        }
        else if (held)
        {
            for (int i = 0; i < m; ++i)
            {
                u += (heldTarget - u) * colourCoeff;
                v += (u - v) * colourCoeff;
                t += (v - t) * colourCoeff;
                glide[i] = t;
            }
        }
        else
        {
            for (int i = 0; i < m; ++i)
            {
                u += (juce::jlimit (0.0f, 1.0f, colourBuffer[start + i]) - u) * colourCoeff;
                v += (u - v) * colourCoeff;
                t += (v - t) * colourCoeff;
                glide[i] = t;
            }
        }

        for (int ch = 0; ch < numChannels; ++ch)
        {
            const float* ownPart = (ch == 0 ? left : right) + start;
            const float* otherPart = (ch == 0 ? right : left) + start;
            float* x = block.getChannelPointer ((size_t) ch) + start;
            float* ring = rings.rings[(size_t) ch].data();
            int wp = rings.writePositions[(size_t) ch];

            // Both delays and the mix of every sample, in the order of the
            // per-sample form.
            for (int i = 0; i < m; ++i)
            {
                const float g = glide[i];
                const float centre = centreBuffer != nullptr ? centreBuffer[start + i] : centreDelayMs;
                const float E = coresupport::msToSamples (sr, centre);
                const float ownValue = ownPart[i];
                const float otherValue = otherPart[i];

                delayA[i] = limit (ownValue * F + E, minDelay, maxDelay);
                // The offset term is a count of samples, added to the delay as it stands.
                delayB[i] = limit (std::max (g * depthScale + depthBase, 0.0f) * F * (ownValue + (otherValue - ownValue) * g)
                                       + E + std::max (g * offsetScale + offsetBase, 0.0f),
                                   minDelay, maxDelay);
                mix[i] = juce::jlimit (0.0f, 1.0f, g * mixScale + mixBase);
            }

            // The pass onto the ring, then both taps of every sample read
            // band-limited at their delays behind that sample; the pass is
            // short enough never to overwrite what a read still needs.
            int indexA[passLength], indexB[passLength];
            float fractionA[passLength], fractionB[passLength];
            coresupport::splitReads (wp, delayA, mask, indexA, fractionA, m);
            coresupport::splitReads (wp, delayB, mask, indexB, fractionB, m);
            coresupport::writeRing (ring, mask, wp, x, m);
            float tapA[passLength], tapB[passLength];
            coresupport::sincReads (ring, mask, indexA, fractionA, tapA, m, width);
            coresupport::sincReads (ring, mask, indexB, fractionB, tapB, m, width);
            for (int i = 0; i < m; ++i)
                x[i] = tapB[i] * mix[i] + (1.0f - mix[i]) * tapA[i];
            wp = (wp + m) & mask;
            rings.writePositions[(size_t) ch] = wp;
        }
    }
    approachingColour = u;
    nearingColour = v;
    smoothedColour = t;
}
