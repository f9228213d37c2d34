/*
 * Turns each channel into the sum of several heads that read one ring of past input, replacing the
 * block in place. Each head advances at its own speed while being pulled towards a delay swept by
 * its own sine, so its pitch and position drift around a moving target. Rings, write indices and
 * voices are held per channel and sized in prepare, which has to run before process. Within
 * process, a chunk's delay targets are worked out first and shared between channels whose phases
 * agree, then each channel runs its heads sample by sample.
 */
#include "ChorusCoreMultiRate.h"
#include "FacelessTuning.h"
#include "../FastMath.h"

#include <cmath>
#include <cstring>

// Spreads the sines over a third of a turn each: voice 0 starts at 0, voice 1 at about 2.094 and
// voice 2 at about 4.189 radians.
double ChorusCoreMultiRate::startingPhase (int voice) noexcept
{
    return juce::MathConstants<double>::twoPi * (double) voice / 3.0;
}

void ChorusCoreMultiRate::prepare (const juce::dsp::ProcessSpec& newSpec, const TuningView&)
{
    spec = newSpec;
    capacity = computeChorusCoreCapacity (spec.sampleRate);
    // Two spans of 110 ms and 200 ms plus 8 samples: at 48 kHz that is 5280 + 9600 + 8 = 14888.
    // The size is not a power of two, so positions wrap by comparison and not by a mask.
    ringSize = (int) std::ceil (spec.sampleRate * 110.0 / 1000.0) + (int) (spec.sampleRate * 200.0 / 1000.0) + 8;

    const auto numChannels = (size_t) spec.numChannels;
    rings.assign (numChannels, std::vector<float> ((size_t) ringSize, 0.0f));
    writeIndices.assign (numChannels, 0);
    voiceSets.assign (numChannels, VoiceSet {});
    // Has to follow the assignment of voiceSets, since it only walks the sets that exist.
    resetVoices();
}

void ChorusCoreMultiRate::resetVoices() noexcept
{
    // Every channel gets identical phases here, which is what lets process share targets. All
    // heads start at slot 0, level with the write index, and glide out to their delays from there.
    for (auto& set : voiceSets)
        for (int v = 0; v < numVoices; ++v)
            set[(size_t) v] = { 0.0f, startingPhase (v) };
}

void ChorusCoreMultiRate::reset()
{
    for (auto& ring : rings)
        std::fill (ring.begin(), ring.end(), 0.0f);
    std::fill (writeIndices.begin(), writeIndices.end(), 0);
    resetVoices();
}

void ChorusCoreMultiRate::process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs)
{
    const int numSamples = (int) block.getNumSamples();
    const int numChannels = (int) block.getNumChannels();
    if (numSamples <= 0 || numChannels <= 0 || ringSize <= 0)
        return;

    juce::ScopedNoDenormals noDenormals;

    using F = EngineInternals;
    const float maxDelay = getMaxDelaySamples();
    const float c = faceless::readColour (context, numSamples, 0.7f);
    const float m = juce::jlimit (0.0f, 1.0f, faceless::read (context, F::facelessMultiRateSpread) * c);

    const double sr = spec.sampleRate;
    const float centre = (float) sr * faceless::sanitiseCentreMs (centreDelayMs) / 1000.0f;
    const float depth = (float) sr * faceless::read (context, F::facelessMultiRateDepthMs) / 1000.0f;
    const double increment = (double) faceless::read (context, F::facelessMultiRateRateHz) * juce::MathConstants<double>::twoPi / sr;
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    // Channels beyond those prepared have no ring or voices and are left as they came.
    const int active = std::min (numChannels, (int) voiceSets.size());
    const float S = (float) ringSize;

    std::array<float, numVoices> headSpeeds {};
    // Spread m moves each speed between 1 (m = 0, the heads keep pace with the writing) and its
    // full value (m = 1). A speed of 1.01 at m = 0.5 becomes 1.005.
    for (int v = 0; v < numVoices; ++v)
        headSpeeds[(size_t) v] = (speeds[(size_t) v] - 1.0f) * m + 1.0f;

    // The heads' targets hang on their sines alone. Every channel steps its
    // voices' phases the same way from the same start, so a chunk's targets,
    // worked out once, serve every channel whose phases match bit for bit.
    constexpr int chunkLength = 256;
    float targets[numVoices][chunkLength];
    std::array<double, numVoices> fromPhases {}, toPhases {};
    const float minDelay = getMinDelaySamples();
    const bool exact = fastmath::useExactForms();
    double runPhases[chunkLength];

    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const int len = std::min (chunkLength, numSamples - start);
        bool computed = false;

        for (int ch = 0; ch < active; ++ch)
        {
            auto& voices = voiceSets[(size_t) ch];
            bool reuse = computed;
            // Compares bits because the shared targets are exact only for identical starting
            // phases. The first channel of a chunk always computes, and a channel that differs
            // recomputes and becomes the reference for those after it.
            for (int v = 0; v < numVoices && reuse; ++v)
                reuse = std::memcmp (&voices[(size_t) v].lfoPhase, &fromPhases[(size_t) v], sizeof (double)) == 0;

            if (! reuse)
            {
                for (int v = 0; v < numVoices; ++v)
                {
                    double phase = voices[(size_t) v].lfoPhase;
                    fromPhases[(size_t) v] = phase;
                    const double step = rateMultipliers[(size_t) v] * increment;
                    if (exact)
                    {
                        for (int i = 0; i < len; ++i)
                        {
                            targets[v][i] = dspmath::limit ((float) std::sin (phase) * depth + centre, minDelay, maxDelay);
                            phase += step;
                            if (phase >= twoPi)
                                phase -= twoPi;
                        }
                    }
                    else
                    {
                        // The same double phases, their sines in one vectorised pass.
                        for (int i = 0; i < len; ++i)
                        {
                            runPhases[i] = phase;
                            phase += step;
                            if (phase >= twoPi)
                                phase -= twoPi;
                        }
                        float* const t = targets[v];
                        fastmath::sinOfPhases (runPhases, t, len);
                        for (int i = 0; i < len; ++i)
                            t[i] = dspmath::limit (t[i] * depth + centre, minDelay, maxDelay);
                    }
                    toPhases[(size_t) v] = phase;
                }
                computed = true;
            }
            // Runs for reused targets too: the same start and the same steps end at the same
            // phase, so skipping it would leave this channel behind at the next chunk.
            for (int v = 0; v < numVoices; ++v)
                voices[(size_t) v].lfoPhase = toPhases[(size_t) v];

            auto& ring = rings[(size_t) ch];
            int w = writeIndices[(size_t) ch];
            float* data = block.getChannelPointer ((size_t) ch) + start;
            float heads[numVoices];
            for (int v = 0; v < numVoices; ++v)
                heads[v] = voices[(size_t) v].readPosition;

            for (int i = 0; i < len; ++i)
            {
                // The input is stored before the reads because data[i] is overwritten with the sum
                // below.
                ring[(size_t) w] = data[i];
                float sum = 0.0f;

                for (int v = 0; v < numVoices; ++v)
                {
                    float& head = heads[v];
                    sum += coresupport::linearRead (ring.data(), ringSize, head) * gains[(size_t) v];

                    head += headSpeeds[(size_t) v];
                    if (head >= S)
                        head -= S;

                    // Pull the head a thousandth of the way towards its target
                    // read point, along the shorter way round the ring.
                    float a = faceless::wrapInto ((float) w - targets[v][i], S);
                    // With S = 14888, a target at 14788 and a head at 50 give 14738, over half the
                    // ring, so the gap becomes -150 and the head steps back across the seam.
                    a -= head;
                    if (a > S * 0.5f)
                        a -= S;
                    if (a < -S * 0.5f)
                        a += S;
                    // The pull bounds the drift: with a steady delay, a head at speed 1.01 gains
                    // 0.01 samples each step and settles where a thousandth of the gap cancels
                    // that, about 10 samples ahead of its target.
                    head += pullCoefficient * a;
                    if (head < 0.0f)
                        head += S;
                    else if (head >= S)
                        head -= S;
                }

                data[i] = sum;
                if (++w == ringSize)
                    w = 0;
            }

            for (int v = 0; v < numVoices; ++v)
                voices[(size_t) v].readPosition = heads[v];
            writeIndices[(size_t) ch] = w;
        }
    }
}
