#include "ChorusCorePhaseVocoder.h"
#include "FacelessTuning.h"
#include "../FastMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
using fastmath::halfPi;

/** Each bin's phase deviation from its expected advance over one hop (bin
    k advances by k pi/2, only (k mod 4) quarter turns of which matter), its
    frequency in bins, and the phase kept for the next frame. The arrays
    never overlap; saying so lets the loop vectorise. */
#if defined (__GNUC__) || defined (__clang__)
__attribute__ ((always_inline))
#endif
inline void measureDeviations (const float* __restrict phases, float* __restrict previous, float* __restrict dev,
                               float* __restrict bins, int numBins) noexcept
{
    // Two loops: with the division in the first, compilers keep the wrap's
    // selects as branches and give up vectorising it.
    for (int k = 0; k < numBins; ++k)
    {
        dev[k] = fastmath::wrapPi (phases[k] - previous[k] - (float) (k & 3) * halfPi);
        previous[k] = phases[k];
    }
    for (int k = 0; k < numBins; ++k)
        bins[k] = dev[k] / halfPi + (float) k;
}
} // namespace

ChorusCorePhaseVocoder::ChorusCorePhaseVocoder() = default;

int ChorusCorePhaseVocoder::frameSizeFor (double sampleRate) noexcept
{
    // The power of two nearest 23.2 ms, on a log scale.
    constexpr double frameSeconds = 0.0232;
    if (! (sampleRate > 0.0 && sampleRate < 1.0e7))
        return 1 << 10;
    const int order = (int) std::lround (std::log2 (sampleRate * frameSeconds));
    return 1 << juce::jlimit (minFftOrder, maxFftOrder, order);
}

void ChorusCorePhaseVocoder::prepare (const juce::dsp::ProcessSpec& newSpec, const TuningView&)
{
    spec = newSpec;
    capacity = computeChorusCoreCapacity (spec.sampleRate);

    frameSize = frameSizeFor (spec.sampleRate);
    fftOrder = juce::roundToInt (std::log2 ((double) frameSize));
    hopSize = frameSize / 4;
    numBins = frameSize / 2 + 1;
    inputRingSize = frameSize + 8;
    outputRingSize = 4 * frameSize;
    if (fft.getSize() != frameSize)
        fft.prepare (fftOrder);

    window.resize ((size_t) frameSize);
    for (int k = 0; k < frameSize; ++k)
        window[(size_t) k] = (1.0f - std::cos (juce::MathConstants<float>::twoPi * (float) k / (float) frameSize)) * 0.5f;

    for (auto* v : { &trueBins, &deviations, &steps, &stepAt, &real, &imag, &binPhaseSteps[0], &binPhaseSteps[1] })
        v->assign ((size_t) numBins, 0.0f);
    targets.assign ((size_t) numBins, 0);

    // No ratio seen yet: the first frame fills the tables.
    binPhaseStepRatios.fill (std::numeric_limits<float>::quiet_NaN());

    channels.resize ((size_t) spec.numChannels);
    for (auto& s : channels)
    {
        s.inputRing.assign ((size_t) inputRingSize, 0.0f);
        s.transform.assign ((size_t) (2 * frameSize), 0.0f);
        s.magnitudes.assign ((size_t) numBins, 0.0f);
        s.phases.assign ((size_t) numBins, 0.0f);
        s.previousPhases.assign ((size_t) numBins, 0.0f);
        for (auto& v : s.voices)
        {
            v.synthesisMagnitudes.assign ((size_t) numBins, 0.0f);
            v.synthesisPhases.assign ((size_t) numBins, 0.0f);
            v.previousSynthesisPhases.assign ((size_t) numBins, 0.0f);
        }
        s.synthesis.assign ((size_t) (2 * frameSize), 0.0f);
        s.outputRing.assign ((size_t) outputRingSize, 0.0f);
        clearState (s);
    }
}

void ChorusCorePhaseVocoder::clearState (ChannelState& s) const noexcept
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
    s.outputReadIndex = s.outputRingSizeValue - hopSize; // one hop behind the first frame's output
}

void ChorusCorePhaseVocoder::reset()
{
    for (auto& s : channels)
        clearState (s);
}

void ChorusCorePhaseVocoder::updatePhaseSteps (int voice, float ratio) noexcept
{
    auto& table = binPhaseSteps[(size_t) voice];
    binPhaseStepRatios[(size_t) voice] = ratio;
    if (! (ratio > 0.0f && ratio < 1.0e3f))
    {
        std::fill (table.begin(), table.end(), 0.0f); // no bin can land anywhere with such a ratio
        return;
    }
    constexpr double quarterTurn = 1.57079632679489661923;
    constexpr double turn = 6.28318530717958647692;
    const int bins = numBins;
    for (int k = 0; k < bins; ++k)
    {
        const double x = (double) ratio * (double) k * quarterTurn; // >= 0
        const double whole = (double) (long long) (x * (1.0 / turn) + 0.5);
        table[(size_t) k] = (float) (x - whole * turn);
    }
}

void ChorusCorePhaseVocoder::processFrame (ChannelState& s, float up, float down) noexcept
{
    coresupport::atWidth (loopWidth, [&] () MARIVOLUTE_LOOP { frameLoops (s, up, down); });
}

MARIVOLUTE_LOOP inline void ChorusCorePhaseVocoder::frameLoops (ChannelState& s, float up, float down) noexcept
{
    const int n = frameSize;
    const int bins = numBins;
    const int topBin = bins - 2; // the highest bin resynthesised (Nyquist stays 0)
    float* const buffer = s.transform.data();
    const float* const w = window.data();
    {
        // The newest frame of samples, oldest first: at most two straight
        // runs round the ring.
        const float* ring = s.inputRing.data();
        int first = s.inputWriteIndex - n;
        if (first < 0)
            first += inputRingSize;
        const int firstRun = std::min (n, inputRingSize - first);
        for (int k = 0; k < firstRun; ++k)
            buffer[k] = ring[first + k] * w[k];
        for (int k = firstRun; k < n; ++k)
            buffer[k] = ring[k - firstRun] * w[k];
        std::fill (buffer + n, buffer + 2 * n, 0.0f);
    }

    fft.forward (buffer); // bins 0 .. n/2, interleaved

    // Everything a bin's measurement gives is the same for both voices:
    // magnitude, phase, and its frequency in bins from the phase advance.
    {
        float* const mags = s.magnitudes.data();
        float* const phases = s.phases.data();
        float* const previous = s.previousPhases.data();
        float* const dev = deviations.data();
        float* const trueBin = trueBins.data();
        for (int k = 0; k < bins; ++k)
        {
            const float re = buffer[2 * k];
            const float im = buffer[2 * k + 1];
            mags[k] = re * re + im * im; // square roots below, four at a time
            phases[k] = fastmath::atan2 (im, re);
        }
        measureDeviations (phases, previous, dev, trueBin, bins);
        fastmath::sqrtInPlace (mags, bins);
    }

    float* __restrict const re = real.data();
    float* __restrict const im = imag.data();
    const float ratios[2] = { up, down };
    for (int vi = 0; vi < 2; ++vi)
    {
        auto& voice = s.voices[(size_t) vi];
        const float ratio = ratios[vi];
        if (! (ratio == binPhaseStepRatios[(size_t) vi]))
            updatePhaseSteps (vi, ratio);

        int* __restrict const to = targets.data();
        float* __restrict const step = steps.data();

        // Where each bin goes and the phase advance it brings there:
        // h * pi/2 for the moved bin h = (deviation / (pi/2) + k) * ratio,
        // summed as ratio * deviation + ratio * k * pi/2 so that neither
        // part is ever a large float.
        {
            const float* __restrict const trueBin = trueBins.data();
            const float* __restrict const dev = deviations.data();
            const float* __restrict const binSteps = binPhaseSteps[(size_t) vi].data();
            const float limit = (float) (topBin + 1);
            for (int k = 1; k <= topBin; ++k)
            {
                const float targetF = trueBin[k] * ratio + 0.5f;
                const bool kept = (targetF >= 1.0f) & (targetF < limit); // no branch: the loop vectorises
                to[k] = (int) (kept ? targetF : 0.0f); // bin 0 collects the dropped ones
                step[k] = fastmath::wrapPi (ratio * dev[k] + binSteps[k]);
            }
        }

        // Bins landing together add their magnitudes; the last one sets the
        // phase advance.
        float* __restrict const synthMags = voice.synthesisMagnitudes.data();
        float* __restrict const landed = stepAt.data();
        std::fill (synthMags, synthMags + bins, 0.0f);
        std::fill (landed, landed + bins, 0.0f);
        {
            const float* __restrict const mags = s.magnitudes.data();
            for (int k = 1; k <= topBin; ++k)
            {
                const int t = to[k];
                synthMags[t] += mags[k];
                landed[t] = step[k];
            }
        }
        synthMags[0] = 0.0f;
        landed[0] = 0.0f;

        // Kept within one turn: the value's sine and cosine are what matter,
        // and an ever-growing phase would lose its precision. A bin nothing
        // landed on keeps its phase (its step is 0).
        {
            float* __restrict const phases = voice.synthesisPhases.data();
            float* __restrict const previous = voice.previousSynthesisPhases.data();
            for (int m = 0; m < bins; ++m)
            {
                const float p = fastmath::wrapPi (previous[m] + landed[m]);
                phases[m] = p;
                previous[m] = p;
            }
        }

        {
            const float* __restrict const phases = voice.synthesisPhases.data();
            if (vi == 0)
            {
                std::fill (re, re + bins, 0.0f);
                std::fill (im, im + bins, 0.0f);
            }
            for (int m = 1; m <= topBin; ++m)
            {
                float sn, cs;
                fastmath::sinCos (phases[m], sn, cs);
                const float mag = synthMags[m];
                re[m] += cs * mag;
                im[m] += sn * mag;
            }
        }
    }

    // The average of the two voices; DC and Nyquist stay 0.
    float* const spectrum = s.synthesis.data();
    std::fill (spectrum, spectrum + 2 * n, 0.0f);
    for (int m = 1; m <= topBin; ++m)
    {
        spectrum[2 * m] = re[m] * 0.5f;
        spectrum[2 * m + 1] = im[m] * 0.5f;
    }

    fft.inverse (spectrum); // scaled by 1/n

    constexpr float overlapGain = 0.6666667f; // four overlapping squared Hann windows sum to 1.5
    const int size = s.outputRingSizeValue;
    // The frame wraps round the ring at most once: two straight runs.
    const int firstRun = std::min (n, size - s.outputWritePosition);
    float* const out = s.outputRing.data();
    float* const outHere = out + s.outputWritePosition;
    for (int k = 0; k < firstRun; ++k)
        outHere[k] += spectrum[k] * w[k] * overlapGain;
    for (int k = firstRun; k < n; ++k)
        out[k - firstRun] += spectrum[k] * w[k] * overlapGain;

    s.outputWritePosition = (s.outputWritePosition + hopSize) % size;
}

void ChorusCorePhaseVocoder::process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float)
{
    const int numSamples = (int) block.getNumSamples();
    const int numChannels = (int) block.getNumChannels();
    if (numSamples <= 0 || numChannels <= 0)
        return;

    juce::ScopedNoDenormals noDenormals;

    using F = EngineInternals;
    const float c = faceless::readColour (context, numSamples, 0.45f);
    const float baseCents = faceless::read (context, F::facelessPhaseVocoderDetuneBaseCents);
    const float highCents = faceless::read (context, F::facelessPhaseVocoderDetuneHighCents);
    const float cents = baseCents + (highCents - baseCents) * c;
    const float up = std::pow (2.0f, cents / 1200.0f);
    const float down = std::pow (2.0f, -cents / 1200.0f);

    const int active = std::min (numChannels, (int) channels.size());
    for (int ch = 0; ch < active; ++ch)
    {
        auto& s = channels[(size_t) ch];
        float* data = block.getChannelPointer ((size_t) ch);

        // In runs up to the next frame: a frame only writes output from the
        // current read position on, so the run's inputs can go in, the frame
        // run, and then the run's outputs come out.
        for (int i = 0; i < numSamples;)
        {
            const int run = std::min (numSamples - i, hopSize - s.hopCounter);
            for (int j = 0; j < run;)
            {
                const int n = std::min (run - j, inputRingSize - s.inputWriteIndex);
                std::copy (data + i + j, data + i + j + n, s.inputRing.data() + s.inputWriteIndex);
                s.inputWriteIndex = (s.inputWriteIndex + n) % inputRingSize;
                j += n;
            }
            s.hopCounter += run;
            if (s.hopCounter >= hopSize)
            {
                s.hopCounter = 0;
                processFrame (s, up, down);
            }
            for (int j = 0; j < run;)
            {
                const int n = std::min (run - j, s.outputRingSizeValue - s.outputReadIndex);
                float* const from = s.outputRing.data() + s.outputReadIndex;
                std::copy (from, from + n, data + i + j);
                std::fill (from, from + n, 0.0f);
                s.outputReadIndex = (s.outputReadIndex + n) % s.outputRingSizeValue;
                j += n;
            }
            i += run;
        }
    }
}
