#include "ChorusCoreMultiRate.h"
#include "FacelessTuning.h"

#include <cmath>

double ChorusCoreMultiRate::startingPhase (int voice) noexcept
{
    return juce::MathConstants<double>::twoPi * (double) voice / 3.0;
}

void ChorusCoreMultiRate::prepare (const juce::dsp::ProcessSpec& newSpec, const TuningView&)
{
    spec = newSpec;
    capacity = computeChorusCoreCapacity (spec.sampleRate);
    ringSize = (int) std::ceil (spec.sampleRate * 110.0 / 1000.0) + (int) (spec.sampleRate * 200.0 / 1000.0) + 8;

    const auto numChannels = (size_t) spec.numChannels;
    rings.assign (numChannels, std::vector<float> ((size_t) ringSize, 0.0f));
    writeIndices.assign (numChannels, 0);
    voiceSets.assign (numChannels, VoiceSet {});
    resetVoices();
}

void ChorusCoreMultiRate::resetVoices() noexcept
{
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

    const int active = std::min (numChannels, (int) voiceSets.size());
    const float S = (float) ringSize;

    std::array<float, numVoices> headSpeeds {};
    for (int v = 0; v < numVoices; ++v)
        headSpeeds[(size_t) v] = (speeds[(size_t) v] - 1.0f) * m + 1.0f;

    for (int ch = 0; ch < active; ++ch)
    {
        auto& ring = rings[(size_t) ch];
        auto& voices = voiceSets[(size_t) ch];
        int w = writeIndices[(size_t) ch];
        float* data = block.getChannelPointer ((size_t) ch);

        for (int i = 0; i < numSamples; ++i)
        {
            ring[(size_t) w] = data[i];
            float sum = 0.0f;

            for (int v = 0; v < numVoices; ++v)
            {
                auto& voice = voices[(size_t) v];
                const float target = dspmath::limit ((float) std::sin (voice.lfoPhase) * depth + centre,
                                                           getMinDelaySamples(), maxDelay);

                sum += coresupport::linearRead (ring.data(), ringSize, voice.readPosition) * gains[(size_t) v];

                voice.readPosition += headSpeeds[(size_t) v];
                if (voice.readPosition >= S)
                    voice.readPosition -= S;

                // Pull the head a thousandth of the way towards its target
                // read point, along the shorter way round the ring.
                float a = faceless::wrapInto ((float) w - target, S);
                a -= voice.readPosition;
                if (a > S * 0.5f)
                    a -= S;
                if (a < -S * 0.5f)
                    a += S;
                voice.readPosition += pullCoefficient * a;
                if (voice.readPosition < 0.0f)
                    voice.readPosition += S;
                else if (voice.readPosition >= S)
                    voice.readPosition -= S;

                voice.lfoPhase += rateMultipliers[(size_t) v] * increment;
                if (voice.lfoPhase >= twoPi)
                    voice.lfoPhase -= twoPi;
            }

            data[i] = sum;
            w = (w + 1) % ringSize;
        }

        writeIndices[(size_t) ch] = w;
    }
}
