/*
 * Runs a chorus whose per-channel delay glides between random targets around a centre delay.
 * Preparing sizes the delay line and gives each channel a random segment, while a reset puts every
 * channel on the centre and restarts the random sequence. Processing then walks each channel's
 * segment a sample at a time, and all channels draw their next segments from one shared generator.
 */
#include "ChorusCoreStochastic.h"
#include "FacelessTuning.h"

#include <cmath>

ChorusCoreStochastic::ChorusCoreStochastic()
{
    random.setSeed (playbackSeed);
}

void ChorusCoreStochastic::prepare (const juce::dsp::ProcessSpec& newSpec, const TuningView&)
{
    spec = newSpec;
    capacity = computeChorusCoreCapacity (spec.sampleRate);
    line.setMaximumDelayInSamples (capacity);
    line.prepare (spec);

    // The seed has to be in place before the segments below draw from the generator.
    if (const auto seed = faceless::getProcessWideTestSeed())
        setRandomSeedForTesting (seed);

    segments.assign ((size_t) spec.numChannels, Segment {});
    for (auto& s : segments)
    {
        s.start = 2.0f * random.nextFloat() - 1.0f;
        s.end = 2.0f * random.nextFloat() - 1.0f;
        // Between 300 and 1400 ms: at 48 kHz a draw of 0.5 gives 850 ms, or 40800 samples.
        s.length = (int) (((double) random.nextFloat() * 1100.0 + 300.0) * spec.sampleRate / 1000.0);
        s.progress = random.nextFloat();
        s.position = 0;
    }
}

void ChorusCoreStochastic::reset()
{
    random.setSeed (playbackSeed);
    line.reset();
    // Start and end are both 0, so the delay stays on the centre for 300 ms before the first
    // random glide leaves from there.
    const int flatLength = (int) (spec.sampleRate * 300.0 / 1000.0);
    for (auto& s : segments)
        s = { 0.0f, 0.0f, 0.0f, flatLength, 0 };
}

void ChorusCoreStochastic::process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs)
{
    const int numSamples = (int) block.getNumSamples();
    const int numChannels = (int) block.getNumChannels();
    // Capacity is 0 until prepare() has run, so an unprepared core leaves the block as it is.
    if (numSamples <= 0 || numChannels <= 0 || capacity <= 0)
        return;

    juce::ScopedNoDenormals noDenormals;

    using F = EngineInternals;
    const float minDelay = getMinDelaySamples();
    const float maxDelay = getMaxDelaySamples();
    const float c = faceless::readColour (context, numSamples, 0.4f);

    const float minMs = faceless::read (context, F::facelessStochasticWanderMinMs);
    const float maxMs = faceless::read (context, F::facelessStochasticWanderMaxMs);
    const float minFastMs = faceless::read (context, F::facelessStochasticWanderMinFastMs);
    const float maxFastMs = faceless::read (context, F::facelessStochasticWanderMaxFastMs);
    const float lo = minMs + (minFastMs - minMs) * c;
    // Keeps the range from inverting, so the length drawn below is never shorter than lo.
    const float hi = std::max (maxMs + (maxFastMs - maxMs) * c, lo);

    const double sr = spec.sampleRate;
    const faceless::CentreDelay centres (context, numSamples, sr, centreDelayMs);
    const float depth = coresupport::msToSamples ((float) sr, faceless::read (context, F::facelessStochasticDepthMs));

    // Channels beyond the prepared count have no segment and pass through unchanged.
    const int active = std::min (numChannels, (int) segments.size());
    for (int ch = 0; ch < active; ++ch)
    {
        auto& seg = segments[(size_t) ch];
        float* data = block.getChannelPointer ((size_t) ch);

        for (int i = 0; i < numSamples; ++i)
        {
            // Progress 0 gives start, 0.5 the midpoint and values near 1 approach end, with no
            // slope at either end.
            const float value = seg.start + (seg.end - seg.start)
                                    * (1.0f - std::cos (juce::MathConstants<float>::pi * seg.progress)) * 0.5f;
            const float d = dspmath::limit (value * depth + centres.at (i), minDelay, maxDelay);

            line.pushSample (ch, data[i]);
            data[i] = line.popSample (ch, d, true);

            ++seg.position;
            // A zero length skips the division, and the check below replaces that segment at once.
            if (seg.length > 0)
                seg.progress = (float) seg.position / (float) seg.length;

            if (seg.position >= seg.length)
            {
                // The old target must be taken before a new one is drawn, or the delay would jump.
                seg.start = seg.end;
                seg.end = 2.0f * random.nextFloat() - 1.0f;
                seg.position = 0;
                seg.progress = 0.0f;
                const double ms = (double) (random.nextFloat() * (hi - lo) + lo);
                seg.length = std::max (1, (int) (ms * sr / 1000.0));
            }
        }
    }
}
