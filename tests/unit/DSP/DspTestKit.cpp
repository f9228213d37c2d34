/*
 * Drives a ChorusDspEngine over whole buffers for tests, makes the signals that go in and measures
 * what comes out. An EngineRenderer owns the engine and feeds it in-place blocks, so filter, delay
 * and ramp state carries on from one render to the next. The usual order is to construct, edit
 * params, call applyParams, pick a core or engine, settle, then render. The free functions hold no
 * state: generators return fresh buffers, and the measurements read a half-open sample range of
 * one channel, or of each channel in turn for click reports.
 */
#include "DspTestKit.h"
#include "TestSupport.h"

#include <juce_dsp/juce_dsp.h>
#include <algorithm>
#include <cmath>
#include <random>

namespace dsptest
{
namespace
{
// A negative end means the whole buffer, and a larger one is cut to its length. The start is not
// checked, so callers must pass one that is not negative.
int rangeEnd (const Buffer& b, int end) { return end < 0 ? b.getNumSamples() : std::min (end, b.getNumSamples()); }
} // namespace

// Leaves a prepared engine, but params are not pushed to it until applyParams is called.
EngineRenderer::EngineRenderer (double sampleRate, int blockSize, int numChannels, int preparedMaxBlock)
    : eng (std::make_unique<ChorusDspEngine>())
{
    prepare (sampleRate, blockSize, numChannels, preparedMaxBlock);
}

void EngineRenderer::prepare (double sampleRate, int blockSize, int numChannels, int preparedMaxBlock)
{
    rate = sampleRate;
    block = std::max (1, blockSize);
    channels = std::max (1, numChannels);
    // With no explicit maximum, the engine is prepared for at least 4096 samples: a block of 256
    // gives 4096, a block of 8192 gives 8192. A positive preparedMaxBlock is passed on as it is,
    // even if it is smaller than the block.
    const int maxBlock = preparedMaxBlock > 0 ? preparedMaxBlock : std::max (block, 4096);
    eng->prepare ({ rate, (juce::uint32) maxBlock, (juce::uint32) channels });
}

// Edits to params reach the engine only through this call; prepare and the render methods do not
// push them.
void EngineRenderer::applyParams()
{
    eng->setRate (params.rate);
    eng->setDepth (params.depth);
    eng->setOffset (params.offset);
    eng->setWidth (params.width);
    eng->setColor (params.color);
    eng->setMix (params.mix);
    eng->setOutputTrimDb (params.trimDb);
}

void EngineRenderer::setEngine (int engineIndex, bool hq)
{
    eng->setEngineIndex (engineIndex);
    eng->setHqEnabled (hq);
}

void EngineRenderer::setModular (bool enabled) { eng->setModularCoresEnabled (enabled); }

void EngineRenderer::setCoreAssignments (const std::array<uint8_t, 10>& ids) { eng->setCoreAssignments (ids.data()); }

// All ten slots get the same id, so the choice of slot no longer matters. The change may still be
// pending on return, and settle waits for it.
void EngineRenderer::selectModularCore (int coreId)
{
    std::array<uint8_t, 10> ids;
    ids.fill ((uint8_t) coreId);
    eng->setCoreAssignments (ids.data());
    eng->setModularCoresEnabled (true);
}

bool switchInProgress (const ChorusDspEngine& e)
{
    return e.getSwitcher().hasPendingCore() || e.getSwitcher().isCrossfadeActive() || e.getSwitcher().hasDeferredRequest();
}

// Runs silence through the engine until depth has arrived and no core switch is under way, or
// until maxSeconds is used up. Running out of time is not reported. At 48000 Hz and blocks of 256
// the minimum is 9600 samples, so the earliest exit is after 38 blocks, or 9728 samples.
void EngineRenderer::settle (double maxSeconds)
{
    const int total = (int) (maxSeconds * rate);
    const int minimum = std::min (total, (int) (0.2 * rate)); // mix, width and mixer ramps
    Buffer buf (channels, block);
    int done = 0;
    while (done < total)
    {
        // Processing is in place, so without this the last output would be fed back as input.
        buf.clear();
        eng->process (buf.getArrayOfWritePointers(), channels, 0, block);
        done += block;
        const bool depthSettled = std::abs (eng->getModulation().getSmoothedDepth() - eng->getModulation().getDepthTarget()) < 1.0e-6f
                               && eng->getModulation().getRateLimitedDepth() == eng->getModulation().getDepthTarget();
        if (done >= minimum && depthSettled && ! switchInProgress (*eng))
            break;
    }
}

// The hook runs just before its block is processed, so it sees the state the previous block left.
// The last block may be short: 600 samples in blocks of 256 run as 256, 256 and 88. Both counters
// restart here and stay zero unless countAudioThreadViolations is set.
void EngineRenderer::renderInPlace (Buffer& buffer, const BlockHook& hook)
{
    jassert (buffer.getNumChannels() >= channels);
    const int n = buffer.getNumSamples();
    allocations = 0;
    locks = 0;
    int blockIndex = 0;
    for (int start = 0; start < n; start += block, ++blockIndex)
    {
        const int len = std::min (block, n - start);
        if (countAudioThreadViolations)
        {
            // One guard per block, opened before the hook, so work done in the hook falls inside
            // the counted span too.
            testsupport::AudioThreadGuard guard;
            if (hook)
                hook (blockIndex, start, *eng);
            eng->process (buffer.getArrayOfWritePointers(), channels, start, len);
            allocations += guard.allocations();
            locks += guard.locks();
        }
        else
        {
            if (hook)
                hook (blockIndex, start, *eng);
            eng->process (buffer.getArrayOfWritePointers(), channels, start, len);
        }
    }
}

// Works on a copy and leaves the input alone. If the input has fewer channels than the engine, its
// last channel is repeated, so mono feeds both sides of a stereo engine.
Buffer EngineRenderer::render (const Buffer& input, const BlockHook& hook)
{
    Buffer out (channels, input.getNumSamples());
    out.clear();
    for (int ch = 0; ch < channels; ++ch)
        out.copyFrom (ch, 0, input, std::min (ch, input.getNumChannels() - 1), 0, input.getNumSamples());
    renderInPlace (out, hook);
    return out;
}

Buffer EngineRenderer::renderSilence (int numSamples, const BlockHook& hook)
{
    Buffer out (channels, numSamples);
    out.clear();
    renderInPlace (out, hook);
    return out;
}

//==============================================================================
Buffer silence (int numSamples, int numChannels)
{
    Buffer b (numChannels, numSamples);
    b.clear();
    return b;
}

// A position outside the buffer gives plain silence.
Buffer impulse (int numSamples, int position, float amplitude, int numChannels)
{
    auto b = silence (numSamples, numChannels);
    if (juce::isPositiveAndBelow (position, numSamples))
        for (int ch = 0; ch < numChannels; ++ch)
            b.setSample (ch, position, amplitude);
    return b;
}

Buffer sine (double sampleRate, double frequency, int numSamples, float amplitude, int numChannels, double phaseRadians)
{
    Buffer b (numChannels, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        const float v = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate + phaseRadians);
        for (int ch = 0; ch < numChannels; ++ch)
            b.setSample (ch, i, v);
    }
    return b;
}

// Amplitude applies to each partial, not the sum: three at 0.2 can peak at up to 0.6.
Buffer multiSine (double sampleRate, const std::vector<double>& frequencies, int numSamples, float amplitude, int numChannels)
{
    auto b = silence (numSamples, numChannels);
    for (auto f : frequencies)
    {
        auto s = sine (sampleRate, f, numSamples, amplitude, numChannels);
        for (int ch = 0; ch < numChannels; ++ch)
            b.addFrom (ch, 0, s, ch, 0, numSamples);
    }
    return b;
}

// One generator fills the channels in turn, so they differ from each other while the same seed and
// sizes repeat the same buffer.
Buffer noise (int numSamples, float amplitude, int numChannels, uint32_t seed)
{
    Buffer b (numChannels, numSamples);
    std::mt19937 gen (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            b.setSample (ch, i, dist (gen));
    return b;
}

Buffer dc (int numSamples, float value, int numChannels)
{
    Buffer b (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        juce::FloatVectorOperations::fill (b.getWritePointer (ch), value, numSamples);
    return b;
}

Buffer slice (const Buffer& b, int start, int length)
{
    Buffer out (b.getNumChannels(), length);
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        out.copyFrom (ch, 0, b, ch, start, length);
    return out;
}

//==============================================================================
double rms (const Buffer& b, int channel, int start, int end)
{
    end = rangeEnd (b, end);
    if (end <= start)
        return 0.0;
    double sum = 0.0;
    const float* d = b.getReadPointer (channel);
    for (int i = start; i < end; ++i)
        sum += (double) d[i] * d[i];
    return std::sqrt (sum / (end - start));
}

double rmsDb (const Buffer& b, int channel, int start, int end)
{
    // The floor keeps the logarithm finite: silence reads as -240 dB.
    return 20.0 * std::log10 (std::max (rms (b, channel, start, end), 1e-12));
}

double peak (const Buffer& b, int channel, int start, int end)
{
    const int i = peakIndex (b, channel, start, end);
    return i < 0 ? 0.0 : std::abs ((double) b.getSample (channel, i));
}

// Returns the first of equal peaks, and -1 for an empty range. Starting below zero lets a silent
// range return its first index. NaN fails the comparison and is passed over, so finiteness has to
// be checked separately.
int peakIndex (const Buffer& b, int channel, int start, int end)
{
    end = rangeEnd (b, end);
    int best = -1;
    float bestV = -1.0f;
    const float* d = b.getReadPointer (channel);
    for (int i = start; i < end; ++i)
        if (std::abs (d[i]) > bestV)
        {
            bestV = std::abs (d[i]);
            best = i;
        }
    return best;
}

double maxAbsDifference (const Buffer& a, int channelA, const Buffer& b, int channelB, int start, int end)
{
    // Buffers of unequal length are compared only up to the shorter one.
    end = std::min (rangeEnd (a, end), b.getNumSamples());
    double m = 0.0;
    for (int i = start; i < end; ++i)
        m = std::max (m, std::abs ((double) a.getSample (channelA, i) - b.getSample (channelB, i)));
    return m;
}

// Finds the lag with the highest normalised correlation. Dividing by the energy of the overlapping
// parts keeps long lags, which overlap less, comparable with short ones. An impulse at 10 in the
// reference and at 15 in the delayed signal scores 1 at lag 5. Ties go to the smaller lag, silence
// gives 0, and a polarity-inverted copy scores negative at its true delay.
int estimateDelay (const Buffer& reference, int channelRef, const Buffer& delayed, int channelDelayed, int maxLag)
{
    const int n = std::min (reference.getNumSamples(), delayed.getNumSamples());
    const float* r = reference.getReadPointer (channelRef);
    const float* d = delayed.getReadPointer (channelDelayed);
    int bestLag = 0;
    double best = -1e300;
    for (int lag = 0; lag <= maxLag && lag < n; ++lag)
    {
        double num = 0.0, er = 0.0, ed = 0.0;
        for (int i = 0; i + lag < n; ++i)
        {
            num += (double) r[i] * d[i + lag];
            er += (double) r[i] * r[i];
            ed += (double) d[i + lag] * d[i + lag];
        }
        const double c = (er > 0 && ed > 0) ? num / std::sqrt (er * ed) : 0.0;
        if (c > best)
        {
            best = c;
            bestLag = lag;
        }
    }
    return bestLag;
}

// Correlates a Hann-windowed range with a single frequency, which need not fall on an FFT bin.
// Dividing by half the window sum makes a steady sine of amplitude 0.5 read about 0.5.
double magnitudeAt (const Buffer& b, int channel, double sampleRate, double frequency, int start, int end)
{
    end = rangeEnd (b, end);
    const int n = end - start;
    if (n <= 1)
        return 0.0;
    const float* d = b.getReadPointer (channel);
    double re = 0.0, im = 0.0, wsum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / (n - 1));
        const double ph = juce::MathConstants<double>::twoPi * frequency * i / sampleRate;
        re += w * d[start + i] * std::cos (ph);
        im -= w * d[start + i] * std::sin (ph);
        wsum += w;
    }
    return 2.0 * std::sqrt (re * re + im * im) / wsum;
}

double magnitudeAtDb (const Buffer& b, int channel, double sampleRate, double frequency, int start, int end)
{
    return 20.0 * std::log10 (std::max (magnitudeAt (b, channel, sampleRate, frequency, start, end), 1e-12));
}

// Order 10 reads 1024 samples and returns 513 magnitudes, bin k lying at k * sampleRate / 1024.
// Input that ends early is padded with zeros, and the values are not scaled to amplitude.
std::vector<float> spectrum (const Buffer& b, int channel, int start, int order)
{
    const int size = 1 << order;
    // The JUCE transform works in place and needs twice the FFT size.
    std::vector<float> data ((size_t) size * 2, 0.0f);
    const float* d = b.getReadPointer (channel);
    for (int i = 0; i < size && start + i < b.getNumSamples(); ++i)
        data[(size_t) i] = d[start + i] * (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / (size - 1)));
    juce::dsp::FFT fft (order);
    fft.performFrequencyOnlyForwardTransform (data.data());
    data.resize ((size_t) size / 2 + 1);
    return data;
}

// Uses no window or scaling, since an impulse response is summed whole: a lone sample of 1 gives
// gain 1 at every frequency. The result is a true gain only if the exciting impulse had amplitude
// 1.
double impulseResponseGainAt (const Buffer& ir, int channel, double sampleRate, double frequency, int start, int end)
{
    end = rangeEnd (ir, end);
    const float* d = ir.getReadPointer (channel);
    double re = 0.0, im = 0.0;
    for (int i = start; i < end; ++i)
    {
        const double ph = juce::MathConstants<double>::twoPi * frequency * (i - start) / sampleRate;
        re += d[i] * std::cos (ph);
        im -= d[i] * std::sin (ph);
    }
    return std::sqrt (re * re + im * im);
}

bool allFinite (const Buffer& b)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (ch, i)))
                return false;
    return true;
}

//==============================================================================
double maxAbsStep (const Buffer& b, int channel, int start, int end)
{
    end = rangeEnd (b, end);
    const float* d = b.getReadPointer (channel);
    double m = 0.0;
    // Each step needs the sample before it, so a start above 0 also counts the step into the
    // range.
    for (int i = std::max (start, 1); i < end; ++i)
        m = std::max (m, std::abs ((double) d[i] - d[i - 1]));
    return m;
}

// Catches kinks that a step check misses: 0, 1, 2, 1 has equal steps of 1, but a second difference
// of -2 at the turn. A straight ramp gives 0.
double maxAbsSecondDifference (const Buffer& b, int channel, int start, int end)
{
    end = rangeEnd (b, end);
    const float* d = b.getReadPointer (channel);
    double m = 0.0;
    for (int i = std::max (start, 2); i < end; ++i)
        m = std::max (m, std::abs ((double) d[i] - 2.0 * d[i - 1] + d[i - 2]));
    return m;
}

// Compares the event range with a steady range of the same channel, so the signal's own slope sets
// the scale. Steps of 0.05 against 0.01 give 5, curvatures of 0.002 against 0.001 give 2, and the
// larger, 5, is held against tolerance. The channel with the highest ratio is returned.
ClickReport detectClick (const Buffer& b, int eventStart, int eventEnd, int steadyStart, int steadyEnd, double tolerance)
{
    ClickReport worst;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
    {
        ClickReport r;
        r.steadyStep = maxAbsStep (b, ch, steadyStart, steadyEnd);
        r.eventStep = maxAbsStep (b, ch, eventStart, eventEnd);
        r.steadyCurvature = maxAbsSecondDifference (b, ch, steadyStart, steadyEnd);
        r.eventCurvature = maxAbsSecondDifference (b, ch, eventStart, eventEnd);
        // The floor avoids dividing by zero when the steady range is flat; even a small event step
        // then gives a huge ratio.
        const double a = r.eventStep / std::max (r.steadyStep, 1e-9);
        const double c = r.eventCurvature / std::max (r.steadyCurvature, 1e-9);
        r.ratio = std::max (a, c);
        r.click = r.ratio > tolerance;
        if (ch == 0 || r.ratio > worst.ratio)
            worst = r;
    }
    return worst;
}
} // namespace dsptest
