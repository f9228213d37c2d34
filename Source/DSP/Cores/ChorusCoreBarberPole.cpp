/*
 * Runs two modulated delay lines per channel and crossfades their taps. The prepare call sizes the
 * lines and per-channel state, and until then capacity is 0 and process leaves the block
 * untouched. Settings are read once per block, then channels run one after another on local copies
 * of phase and last tap outputs. Storing these back lets the sweep and both feedback loops
 * continue into the next block.
 */
#include "ChorusCoreBarberPole.h"
#include "FacelessTuning.h"

#include <cmath>

ChorusCoreBarberPole::ChorusCoreBarberPole() = default;

void ChorusCoreBarberPole::prepare (const juce::dsp::ProcessSpec& newSpec, const TuningView&)
{
    spec = newSpec;
    capacity = computeChorusCoreCapacity (spec.sampleRate);
    for (auto* line : { &lineA, &lineB })
    {
        line->setMaximumDelayInSamples (capacity);
        line->prepare (spec);
    }
    phases.assign ((size_t) spec.numChannels, 0.0);
    lastA.assign ((size_t) spec.numChannels, 0.0f);
    lastB.assign ((size_t) spec.numChannels, 0.0f);
}

void ChorusCoreBarberPole::reset()
{
    lineA.reset();
    lineB.reset();
    std::fill (phases.begin(), phases.end(), 0.0);
    std::fill (lastA.begin(), lastA.end(), 0.0f);
    std::fill (lastB.begin(), lastB.end(), 0.0f);
}

float ChorusCoreBarberPole::tapGain (double t) noexcept
{
    // A quarter of the way up the ramp, t = 0.25, the cosine is 0 and the gain 0.5.
    return (1.0f - std::cos (juce::MathConstants<float>::twoPi * (float) t)) * 0.5f;
}

void ChorusCoreBarberPole::process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs)
{
    const int numSamples = (int) block.getNumSamples();
    const int numChannels = (int) block.getNumChannels();
    if (numSamples <= 0 || numChannels <= 0 || capacity <= 0)
        return;

    juce::ScopedNoDenormals noDenormals;

    using F = EngineInternals;
    const float minDelay = getMinDelaySamples();
    const float maxDelay = getMaxDelaySamples();

    float direction = 1.0f;
    // Only the first colour value counts, for the whole block: 0.5 and above sweeps upwards,
    // anything lower downwards. Without a buffer the sweep goes upwards.
    if (const float* colour = context.colourBuffer (numSamples))
    {
        const float v = colour[0];
        direction = v < 0.0f ? -1.0f : (std::min (v, 1.0f) >= 0.5f ? 1.0f : -1.0f);
    }

    const double sr = spec.sampleRate;
    double increment = (double) faceless::read (context, F::facelessBarberRateHz) * (double) direction / sr;
    // The ramp steps by less than a cycle per sample, so one wrap per sample
    // always brings it back into [0, 1).
    increment = std::fmod (increment, 1.0);

    const float centreMs = faceless::sanitiseCentreMs (centreDelayMs);
    // The centre delay adds 0.04 ms per ms, at most 5 ms: 20 ms adds 0.8 ms.
    const float base = (juce::jlimit (0.0f, 5.0f, centreMs * 0.04f) + faceless::read (context, F::facelessBarberBaseDelayMs))
                       * (float) sr / 1000.0f;
    const float depth = coresupport::msToSamples ((float) sr, faceless::read (context, F::facelessBarberDepthMs));
    // Staying below 1 makes the feedback die away.
    const float g = juce::jlimit (0.0f, 0.95f, faceless::read (context, F::facelessBarberFeedback));
    const double o = (double) juce::jlimit (0.0f, 1.0f, faceless::read (context, F::facelessBarberStereoOffset));

    // Channels beyond the prepared count pass through unchanged.
    const int active = std::min (numChannels, (int) phases.size());
    for (int ch = 0; ch < active; ++ch)
    {
        double t = phases[(size_t) ch];
        if (ch != 0)
            t = std::fmod (o + t, 1.0);
        float uA = lastA[(size_t) ch];
        float uB = lastB[(size_t) ch];
        float* data = block.getChannelPointer ((size_t) ch);

        for (int i = 0; i < numSamples; ++i)
        {
            // t is in [0, 1), so the other ramp wraps with one subtraction
            // (exact, as fmod is).
            const double half = t + 0.5;
            const double s = half >= 1.0 ? half - 1.0 : half;
            const float gA = tapGain (t);
            // Half a cycle flips the cosine's sign, so this equals tapGain (s) without a second
            // cosine.
            const float gB = 1.0f - gA;

            // The ramp maps to -1..1, so t = 0.75 gives base plus half the depth.
            const float dA = dspmath::limit ((float) (2.0 * t - 1.0) * depth + base, minDelay, maxDelay);
            const float dB = dspmath::limit ((float) (2.0 * s - 1.0) * depth + base, minDelay, maxDelay);

            const float input = data[i];
            // Feedback uses the tap's previous output, so it arrives one sample late.
            lineA.pushSample (ch, g * uA + input);
            lineB.pushSample (ch, g * uB + input);
            uA = lineA.popSample (ch, dA, true);
            uB = lineB.popSample (ch, dB, true);

            data[i] = uB * gB + uA * gA;

            t += increment;
            if (t >= 1.0)
                t -= 1.0;
            // Reached when sweeping downwards, where increment is negative.
            if (t < 0.0)
                t += 1.0;
        }

        // The stored phase excludes the stereo offset, so the next block can add a changed one.
        // Adding 1 keeps fmod's argument from going negative: t = 0.1 with o = 0.25 gives 0.85.
        if (ch != 0)
            t = std::fmod (t - o + 1.0, 1.0);
        phases[(size_t) ch] = t;
        lastA[(size_t) ch] = uA;
        lastB[(size_t) ch] = uB;
    }
}
