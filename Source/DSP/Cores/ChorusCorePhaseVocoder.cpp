#include "ChorusCorePhaseVocoder.h"
#include "FacelessTuning.h"

#include <cmath>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
constexpr float twoPi = juce::MathConstants<float>::twoPi;
constexpr float halfPi = juce::MathConstants<float>::halfPi;

/** x reduced into [-pi, pi] by whole turns, in constant time. */
inline float wrapPhase (float x) noexcept
{
    if (x >= -pi && x <= pi)
        return x;
    if (! (std::abs (x) < 1.0e6f))
        return 0.0f; // NaN from a non-finite input sample
    // Nearest whole number of turns (|x| stays far below int range: bins
    // move by at most ~1600 radians per hop).
    const float turns = x * (1.0f / twoPi);
    const int n = (int) (turns + (turns >= 0.0f ? 0.5f : -0.5f));
    return x - twoPi * (float) n;
}
} // namespace

ChorusCorePhaseVocoder::ChorusCorePhaseVocoder() = default;

void ChorusCorePhaseVocoder::prepare (const juce::dsp::ProcessSpec& newSpec, ChorusDspEngine*)
{
    spec = newSpec;
    capacity = computeChorusCoreCapacity (spec.sampleRate);

    for (int k = 0; k < frameSize; ++k)
        window[(size_t) k] = (1.0f - std::cos (twoPi * (float) k / (float) frameSize)) * 0.5f;

    channels.resize ((size_t) spec.numChannels);
    for (auto& s : channels)
    {
        s.inputRing.assign (inputRingSize, 0.0f);
        s.transform.assign (2 * frameSize, 0.0f);
        s.magnitudes.assign (numBins, 0.0f);
        s.phases.assign (numBins, 0.0f);
        s.previousPhases.assign (numBins, 0.0f);
        for (auto& v : s.voices)
        {
            v.synthesisMagnitudes.assign (numBins, 0.0f);
            v.synthesisPhases.assign (numBins, 0.0f);
            v.previousSynthesisPhases.assign (numBins, 0.0f);
        }
        s.synthesis.assign (2 * frameSize, 0.0f);
        s.outputRing.assign (outputRingSize, 0.0f);
        clearState (s);
    }
}

void ChorusCorePhaseVocoder::clearState (ChannelState& s) noexcept
{
    for (auto* v : { &s.inputRing, &s.transform, &s.magnitudes, &s.phases, &s.previousPhases, &s.synthesis, &s.outputRing })
        std::fill (v->begin(), v->end(), 0.0f);
    for (auto& voice : s.voices)
        for (auto* v : { &voice.synthesisMagnitudes, &voice.synthesisPhases, &voice.previousSynthesisPhases })
            std::fill (v->begin(), v->end(), 0.0f);
    s.inputWriteIndex = 0;
    s.hopCounter = 0;
    s.outputWritePosition = 0;
    s.outputRingSizeValue = outputRingSize;
    s.outputReadIndex = s.outputRingSizeValue - hopSize; // 256 behind the first frame's output
}

void ChorusCorePhaseVocoder::reset()
{
    for (auto& s : channels)
        clearState (s);
}

void ChorusCorePhaseVocoder::processFrame (ChannelState& s, float up, float down) noexcept
{
    float* buffer = s.transform.data();
    std::fill (s.transform.begin(), s.transform.end(), 0.0f);
    for (int k = 0; k < frameSize; ++k)
    {
        int idx = s.inputWriteIndex - frameSize + k;
        if (idx < 0)
            idx += inputRingSize;
        buffer[k] = s.inputRing[(size_t) idx] * window[(size_t) k];
    }

    fft.forward (buffer); // bins 0 .. 512, interleaved

    for (int k = 0; k < numBins; ++k)
    {
        const float re = buffer[2 * k];
        const float im = buffer[2 * k + 1];
        s.magnitudes[(size_t) k] = std::sqrt (re * re + im * im);
        s.phases[(size_t) k] = std::atan2 (im, re);
    }

    float* spectrum = s.synthesis.data();
    std::fill (s.synthesis.begin(), s.synthesis.end(), 0.0f);

    const float ratios[2] = { up, down };
    for (int vi = 0; vi < 2; ++vi)
    {
        auto& voice = s.voices[(size_t) vi];
        const float ratio = ratios[vi];
        std::fill (voice.synthesisMagnitudes.begin(), voice.synthesisMagnitudes.end(), 0.0f);

        for (int k = 1; k <= 511; ++k)
        {
            // Bin k advances by k * pi/2 over one hop; only that advance
            // modulo a whole turn matters, (k mod 4) quarter turns.
            float delta = s.phases[(size_t) k] - s.previousPhases[(size_t) k] - (float) (k & 3) * halfPi;
            delta = wrapPhase (delta);
            const float h = (delta / halfPi + (float) k) * ratio;
            const float targetF = h + 0.5f;
            if (! (targetF >= 1.0f && targetF < 512.0f))
                continue;
            const int t = (int) targetF;
            voice.synthesisMagnitudes[(size_t) t] += s.magnitudes[(size_t) k];
            // Kept within one turn: the value's sine and cosine are what
            // matter, and an ever-growing phase would lose its precision.
            voice.synthesisPhases[(size_t) t] = wrapPhase (voice.previousSynthesisPhases[(size_t) t] + wrapPhase (h * halfPi));
        }

        for (int m = 1; m <= 511; ++m)
        {
            const float mag = voice.synthesisMagnitudes[(size_t) m];
            if (mag == 0.0f)
                continue; // adds nothing
            const float ph = voice.synthesisPhases[(size_t) m];
            spectrum[2 * m] += std::cos (ph) * mag;
            spectrum[2 * m + 1] += std::sin (ph) * mag;
        }

        std::copy (voice.synthesisPhases.begin(), voice.synthesisPhases.end(), voice.previousSynthesisPhases.begin());
    }

    for (auto& x : s.synthesis)
        x *= 0.5f;

    std::copy (s.phases.begin(), s.phases.end(), s.previousPhases.begin());

    fft.inverse (spectrum); // scaled by 1/1024

    constexpr float overlapGain = 0.6666667f; // four overlapping squared Hann windows sum to 1.5
    const int size = s.outputRingSizeValue;
    // The frame wraps round the ring at most once: two straight runs.
    const int firstRun = std::min (frameSize, size - s.outputWritePosition);
    float* out = s.outputRing.data();
    for (int k = 0; k < firstRun; ++k)
        out[s.outputWritePosition + k] += spectrum[k] * window[(size_t) k] * overlapGain;
    for (int k = firstRun; k < frameSize; ++k)
        out[k - firstRun] += spectrum[k] * window[(size_t) k] * overlapGain;

    s.outputWritePosition = (s.outputWritePosition + hopSize) % size;
}

void ChorusCorePhaseVocoder::process (ChorusDspEngine& engine, const juce::dsp::AudioBlock<float>& block, float)
{
    const int numSamples = (int) block.getNumSamples();
    const int numChannels = (int) block.getNumChannels();
    if (numSamples <= 0 || numChannels <= 0)
        return;

    juce::ScopedNoDenormals noDenormals;

    using F = EngineInternals;
    const float c = faceless::readColour (engine, numSamples, 0.45f);
    const float baseCents = faceless::read (engine, F::facelessPhaseVocoderDetuneBaseCents);
    const float highCents = faceless::read (engine, F::facelessPhaseVocoderDetuneHighCents);
    const float cents = baseCents + (highCents - baseCents) * c;
    const float up = std::pow (2.0f, cents / 1200.0f);
    const float down = std::pow (2.0f, -cents / 1200.0f);

    const int active = std::min (numChannels, (int) channels.size());
    for (int ch = 0; ch < active; ++ch)
    {
        auto& s = channels[(size_t) ch];
        float* data = block.getChannelPointer ((size_t) ch);

        for (int i = 0; i < numSamples; ++i)
        {
            s.inputRing[(size_t) s.inputWriteIndex] = data[i];
            ++s.hopCounter;
            s.inputWriteIndex = (s.inputWriteIndex + 1) % inputRingSize;

            if (s.hopCounter >= hopSize)
            {
                s.hopCounter = 0;
                processFrame (s, up, down);
            }

            data[i] = s.outputRing[(size_t) s.outputReadIndex];
            s.outputRing[(size_t) s.outputReadIndex] = 0.0f;
            s.outputReadIndex = (s.outputReadIndex + 1) % s.outputRingSizeValue;
        }
    }
}
