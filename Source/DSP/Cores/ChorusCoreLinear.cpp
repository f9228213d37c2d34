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
    // The ring holds the longest read (capacity samples back) plus one chunk
    // written ahead of its reads.
    rings.prepare ((size_t) spec.numChannels, coresupport::ringSizeFor (capacity + 1 + linearChunk));
    glideCoeff = spec.sampleRate > 0.0 ? 1.0f - (float) std::exp (-1.0 / (2.5 * 0.001 * spec.sampleRate)) : 1.0f;
    lastGlideMs = 2.5f;
    smoothedDelays.assign ((size_t) spec.numChannels, 0.0f);
    initialised.assign ((size_t) spec.numChannels, false);
}

void ChorusCoreLinear::reset()
{
    rings.clear();
    std::fill (smoothedDelays.begin(), smoothedDelays.end(), 0.0f);
    std::fill (initialised.begin(), initialised.end(), false);
    lastGlideMs = -1.0f;
}

struct ChorusCoreLinear::BlockSettings
{
    int n;
    float minDelay, maxDelay, sr, spanScale, spanBase, fixedSpan, centreDelayMs;
    const float* centreBuffer;
    const float* colour;
    const float* lfoLeft;
    const float* lfoRight;
    bool mono;
};

void ChorusCoreLinear::process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs)
{
    const int n = (int) block.getNumSamples();
    const int numChannels = std::min ((int) block.getNumChannels(), (int) smoothedDelays.size());
    if (n <= 0 || numChannels <= 0 || capacity <= 0 || rings.size <= 0)
        return;

    if (coresupport::processInPreparedPieces (*this, context, block, centreDelayMs, n, (int) spec.maximumBlockSize))
        return;

    BlockSettings settings;
    settings.n = n;
    settings.minDelay = getMinDelaySamples();
    settings.maxDelay = getMaxDelaySamples();
    settings.sr = (float) spec.sampleRate;
    settings.centreDelayMs = centreDelayMs;
    settings.centreBuffer = context.centreBuffer (n);
    settings.mono = block.getNumChannels() < 2;
    settings.lfoLeft = context.lfoFor (0, settings.mono ? 1 : 2);
    settings.lfoRight = context.lfoFor (1, settings.mono ? 1 : 2);

    // The sweep's span follows the colour sample by sample, so a colour
    // glide moves it smoothly (held per call, it would step at every call).
    const float c = juce::jlimit (0.0f, 1.0f, context.currentColour);
    const float msToSamples = (float) (20.0 * spec.sampleRate / 1000.0);
    settings.spanScale = std::max (tuning (context, EngineInternals::blackNqDepthScale), 0.0f) * msToSamples;
    settings.spanBase = std::max (tuning (context, EngineInternals::blackNqDepthBase), 0.0f) * msToSamples;
    settings.colour = context.colourBuffer (n);
    settings.fixedSpan = settings.spanScale * c + settings.spanBase;

    const float glideMs = std::max (tuning (context, EngineInternals::blackNqDelayGlideMs), 0.0f);
    if (std::abs (glideMs - lastGlideMs) > 0.001f)
    {
        glideCoeff = (spec.sampleRate > 0.0 && glideMs > 0.0f)
                         ? 1.0f - (float) std::exp (-1.0 / ((double) glideMs * 0.001 * spec.sampleRate))
                         : 1.0f;
        lastGlideMs = glideMs;
    }

    int ch = 0;
    for (; ch + 2 <= numChannels; ch += 2)
        processLanes<2> (settings, block, ch);
    for (; ch < numChannels; ++ch)
        processLanes<1> (settings, block, ch);
}

template <int lanes>
void ChorusCoreLinear::processLanes (const BlockSettings& settings, const juce::dsp::AudioBlock<float>& block, int firstChannel) noexcept
{
    constexpr auto L = (size_t) lanes;
    constexpr int chunk = linearChunk;
    const int n = settings.n;
    const float sr = settings.sr, minDelay = settings.minDelay, maxDelay = settings.maxDelay;
    const float spanScale = settings.spanScale, spanBase = settings.spanBase;
    const float* colour = settings.colour;
    const float g = glideCoeff;
    const int mask = rings.mask;
    const coresupport::ChunkCentres centres (settings.centreBuffer, settings.centreDelayMs);

    // Everything that differs between the lanes, and their running state in locals.
    const float* own[L];
    float* samples[L];
    float* ring[L];
    int w[L];
    float smoothed[L];
    bool ready[L];
    for (size_t l = 0; l < L; ++l)
    {
        const int ch = firstChannel + (int) l;
        own[l] = ch == 0 ? settings.lfoLeft : settings.lfoRight;
        samples[l] = block.getChannelPointer ((size_t) ch);
        ring[l] = rings.rings[(size_t) ch].data();
        w[l] = rings.writePositions[(size_t) ch];
        smoothed[l] = smoothedDelays[(size_t) ch];
        ready[l] = initialised[(size_t) ch];
    }

    for (int start = 0; start < n; start += chunk)
    {
        const int len = std::min (chunk, n - start);
        const float* centreMs = centres.from (start);

        // The span of every sample, then each lane's delay target (both
        // independent per sample).
        float span[chunk];
        if (colour != nullptr)
            for (int i = 0; i < len; ++i)
                span[i] = spanScale * juce::jlimit (0.0f, 1.0f, colour[start + i]) + spanBase;
        else
            std::fill (span, span + len, settings.fixedSpan);

        float delays[L][chunk];
        for (size_t l = 0; l < L; ++l)
        {
            const float* lfo = own[l] + start;
            float* t = delays[l];
            for (int i = 0; i < len; ++i)
                t[i] = limit (coresupport::modulatedDelay (sr, centreMs[i], span[i], lfo[i]), -targetBound, targetBound);

            // The first sample after a reset starts the glide at its target
            // (the step below then adds exactly nothing).
            if (! ready[l])
            {
                smoothed[l] = t[0];
                ready[l] = true;
            }
        }

        // The glides of the lanes side by side: the only serial step.
        for (int i = 0; i < len; ++i)
            for (size_t l = 0; l < L; ++l)
            {
                smoothed[l] += (delays[l][i] - smoothed[l]) * g;
                delays[l][i] = smoothed[l];
            }

        for (size_t l = 0; l < L; ++l)
        {
            // The chunk goes onto the ring before its reads: a read at the
            // shortest delay (1) reaches back to the sample before its own,
            // and the ring is a chunk longer than the longest read, so every
            // read sees what it would see sample by sample.
            float* x = samples[l] + start;
            float* r = ring[l];
            const int first = w[l];
            coresupport::writeRing (r, mask, first, x, len);
            w[l] = (first + len) & mask;

            // The linear read of sample i at delay d: the sample d whole
            // samples back, moved by the fraction towards the one before it.
            const float* d = delays[l];
            for (int i = 0; i < len; ++i)
            {
                const float delay = limit (d[i], minDelay, maxDelay);
                const int whole = (int) delay; // delay >= 1, so truncation is the floor
                const float fraction = delay - (float) whole;
                const int index = first + i - whole;
                const float v1 = r[index & mask], v2 = r[(index - 1) & mask];
                x[i] = v1 + fraction * (v2 - v1);
            }
        }
    }

    for (size_t l = 0; l < L; ++l)
    {
        const int ch = firstChannel + (int) l;
        smoothedDelays[(size_t) ch] = smoothed[l];
        initialised[(size_t) ch] = ready[l];
        rings.writePositions[(size_t) ch] = w[l];
    }
}
