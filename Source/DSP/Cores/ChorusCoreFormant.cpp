#include "ChorusCoreFormant.h"
#include "FacelessTuning.h"
#include "../FastMath.h"

#include <cmath>

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
#endif

void ChorusCoreFormant::prepare (const juce::dsp::ProcessSpec& newSpec, const TuningView& view)
{
    spec = newSpec;
    capacity = computeChorusCoreCapacity (spec.sampleRate);
    maxPeriod = (int) std::ceil (spec.sampleRate / 60.0) + 4;
    analysisRingSize = (int) std::ceil (spec.sampleRate / 60.0) + 1036;
    analysisRing.assign ((size_t) analysisRingSize, 0.0f);
    analysisWriteIndex = 0;
    analysisWindow.assign ((size_t) analysisLength, 0.0f);
    grainWindow.assign ((size_t) maxPeriod, 0.0f);
    grainWindowLength = 0;

    const float fallbackHz = ! view.isEmpty()
                                 ? juce::jlimit (45.0f, 220.0f, faceless::read (view, EngineInternals::facelessFormantFallbackHz))
                                 : 100.0f;
    currentPeriod = lastDetectedPeriod = (float) (spec.sampleRate / fallbackHz);
    hopCounter = 0;

    voicePairs.resize ((size_t) spec.numChannels);
    for (auto& pair : voicePairs)
    {
        for (auto* v : { &pair.first, &pair.second })
        {
            v->accumulatorLength = 4 * maxPeriod;
            v->accumulator.assign ((size_t) v->accumulatorLength, 0.0f);
            v->weights.assign ((size_t) v->accumulatorLength, 0.0f);
            v->ratio = 1.0f;
            resetVoice (*v);
        }
    }
}

void ChorusCoreFormant::resetVoice (Voice& v) const noexcept
{
    std::fill (v.accumulator.begin(), v.accumulator.end(), 0.0f);
    std::fill (v.weights.begin(), v.weights.end(), 0.0f);
    v.grainCounter = 0.0f;
    v.readPosition = 0.0f;
    v.writePosition = 0;
    v.writeCarry = 0.0f;
    v.outputIndex = maxPeriod / 2;
}

void ChorusCoreFormant::reset()
{
    std::fill (analysisRing.begin(), analysisRing.end(), 0.0f);
    currentPeriod = lastDetectedPeriod;
    analysisWriteIndex = 0;
    hopCounter = 0;
    for (auto& pair : voicePairs)
    {
        resetVoice (pair.first);
        resetVoice (pair.second);
    }
}

void ChorusCoreFormant::feedAnalysisForTesting (const float* samples, int numSamples) noexcept
{
    if (analysisRingSize <= 0)
        return;
    for (int i = 0; i < numSamples; ++i)
    {
        analysisRing[(size_t) analysisWriteIndex] = samples[i];
        analysisWriteIndex = (analysisWriteIndex + 1) % analysisRingSize;
    }
}

float ChorusCoreFormant::correlation (const float* a, int length, int lag) noexcept
{
    // Eight independent partial sums let the compiler keep the products in
    // vector registers; the estimator runs over many lags every hop.
    const float* b = a + lag;
    const int n = length - lag;
    float acc[8] = {};
    int k = 0;
    for (; k + 8 <= n; k += 8)
        for (int m = 0; m < 8; ++m)
            acc[m] += a[k + m] * b[k + m];
    float sum = ((acc[0] + acc[1]) + (acc[2] + acc[3])) + ((acc[4] + acc[5]) + (acc[6] + acc[7]));
    for (; k < n; ++k)
        sum += a[k] * b[k];
    return sum;
}

float ChorusCoreFormant::autocorrelation (int lag) const noexcept
{
    return correlation (analysisWindow.data(), analysisLength, lag);
}

#if MARIVOLUTE_AVX2_LOOPS
namespace
{
/** The common whole eights of eight lags from lag on, each lag's eight
    partial sums in one AVX2 register: lane m of lag j's register takes the
    products k + m in the order the baseline's two SSE registers do. Returns
    how far it got; sums[j] holds lag + j's eight partial sums. */
MARIVOLUTE_AVX2_TARGET int eightLagsInAvx2 (const float* a, int length, int lag, float (*sums)[8]) noexcept
{
    const int common = length - (lag + 7);
    __m256 acc[8];
    for (int j = 0; j < 8; ++j)
        acc[j] = _mm256_setzero_ps();
    int k = 0;
    for (; k + 8 <= common; k += 8)
    {
        const __m256 a0 = _mm256_loadu_ps (a + k);
        for (int j = 0; j < 8; ++j)
            acc[j] = _mm256_add_ps (acc[j], _mm256_mul_ps (a0, _mm256_loadu_ps (a + lag + j + k)));
    }
    for (int j = 0; j < 8; ++j)
        _mm256_storeu_ps (sums[j], acc[j]);
    return k;
}
} // namespace
#endif

int ChorusCoreFormant::autocorrelationGroup() const noexcept
{
#if MARIVOLUTE_AVX2_LOOPS
    if (loopWidth == coresupport::LoopWidth::avx2)
        return 8;
#endif
    return 4;
}

void ChorusCoreFormant::correlationsOfGroup (const float* a, int length, int lag, float* out) const noexcept
{
#if defined (__SSE2__) || defined (_M_X64)
    // The group's lags side by side, each with its own eight partial sums
    // added in the order autocorrelation() adds them, so each result is bit
    // for bit the same; the lags' addition chains overlap instead of one
    // lag's chains waiting on their own latency.
    const int lags = autocorrelationGroup();
    float sums[8][8];
    int k = 0;
   #if MARIVOLUTE_AVX2_LOOPS
    if (lags == 8)
        k = eightLagsInAvx2 (a, length, lag, sums);
    else
   #endif
    {
        const int common = length - (lag + 3);
        __m128 low[4], high[4];
        for (int j = 0; j < 4; ++j)
            low[j] = high[j] = _mm_setzero_ps();
        for (; k + 8 <= common; k += 8)
        {
            const __m128 a0 = _mm_loadu_ps (a + k), a1 = _mm_loadu_ps (a + k + 4);
            for (int j = 0; j < 4; ++j)
            {
                const float* b = a + lag + j + k;
                low[j] = _mm_add_ps (low[j], _mm_mul_ps (a0, _mm_loadu_ps (b)));
                high[j] = _mm_add_ps (high[j], _mm_mul_ps (a1, _mm_loadu_ps (b + 4)));
            }
        }
        for (int j = 0; j < 4; ++j)
        {
            _mm_storeu_ps (sums[j], low[j]);
            _mm_storeu_ps (sums[j] + 4, high[j]);
        }
    }

    // Each lag's last whole eights (it may have more than the longest lag)
    // and its tail, exactly as autocorrelation() ends.
    for (int j = 0; j < lags; ++j)
    {
        float* s = sums[j];
        const float* b = a + lag + j;
        const int n = length - lag - j;
        int kk = k;
        for (; kk + 8 <= n; kk += 8)
            for (int m = 0; m < 8; ++m)
                s[m] += a[kk + m] * b[kk + m];
        float sum = ((s[0] + s[1]) + (s[2] + s[3])) + ((s[4] + s[5]) + (s[6] + s[7]));
        for (; kk < n; ++kk)
            sum += a[kk] * b[kk];
        out[j] = sum;
    }
#else
    for (int j = 0; j < autocorrelationGroup(); ++j)
        out[j] = correlation (a, length, lag + j);
#endif
}

void ChorusCoreFormant::autocorrelationsOfGroup (int lag, float* out) const noexcept
{
    correlationsOfGroup (analysisWindow.data(), analysisLength, lag, out);
}

void ChorusCoreFormant::correlationsOfRange (const float* a, int length, int from, int to, float* out) const noexcept
{
    const int group = autocorrelationGroup();
    int lag = from;
    for (; lag + group - 1 <= to; lag += group)
        correlationsOfGroup (a, length, lag, out + (lag - from));
    for (; lag <= to; ++lag)
        out[lag - from] = correlation (a, length, lag);
}

void ChorusCoreFormant::fillAnalysisWindow() noexcept
{
    for (int k = 0; k < analysisLength; ++k)
    {
        int idx = analysisWriteIndex - analysisLength + k;
        while (idx < 0)
            idx += analysisRingSize;
        analysisWindow[(size_t) k] = analysisRing[(size_t) idx];
    }
}

int ChorusCoreFormant::fullLagSearch (int lo, int hi, float norm) const noexcept
{
    int bestLag = -1;
    float bestRho = minimumCorrelation; // a lag must beat this and every earlier lag
    const int group = autocorrelationGroup();
    float groupLags[8] {};
    for (int lag = lo; lag <= hi; ++lag)
    {
        // Lags in groups from lo; the last few one at a time.
        const int j = (lag - lo) % group;
        const bool inGroup = lag - j + group - 1 <= hi;
        if (inGroup && j == 0)
            autocorrelationsOfGroup (lag, groupLags);
        const float rho = (inGroup ? groupLags[j] : autocorrelation (lag)) / norm;
        if (rho > bestRho)
        {
            bestRho = rho;
            bestLag = lag;
        }
    }
    return bestLag;
}


int ChorusCoreFormant::coarseToFineLagSearch (int lo, int hi, float norm) const noexcept
{
    // The window summed in fours (a box low-pass, then every fourth sample)
    // has an autocorrelation that follows the full one's, smoothed, at every
    // fourth lag: sixteen times cheaper to compute over the whole range.
    constexpr int factor = coarseFactor;
    constexpr int coarseLength = analysisLength / factor;
    float coarse[coarseLength];
    const float* w = analysisWindow.data();
    for (int m = 0; m < coarseLength; ++m)
        coarse[m] = (w[factor * m] + w[factor * m + 1]) + (w[factor * m + 2] + w[factor * m + 3]);

    const int coarseLo = lo / factor;
    const int coarseHi = std::min (coarseLength - 1, (hi + factor - 1) / factor);
    float coarseR[coarseLength] {};
    correlationsOfRange (coarse, coarseLength, coarseLo, coarseHi, coarseR + coarseLo);

    // Candidates: the coarse peaks (and both ends of the range), the
    // strongest few. The full search's lag sits under one of them unless
    // several peaks of nearly the same height compete.
    int candidates[maxCandidates];
    float heights[maxCandidates];
    int numCandidates = 0;
    for (int m = coarseLo; m <= coarseHi; ++m)
    {
        const bool peak = (m == coarseLo || coarseR[m] >= coarseR[m - 1]) && (m == coarseHi || coarseR[m] > coarseR[m + 1]);
        if (! peak)
            continue;
        if (numCandidates < maxCandidates)
        {
            candidates[numCandidates] = m;
            heights[numCandidates++] = coarseR[m];
            continue;
        }
        int lowest = 0;
        for (int c = 1; c < maxCandidates; ++c)
            if (heights[c] < heights[lowest])
                lowest = c;
        if (coarseR[m] > heights[lowest])
        {
            candidates[lowest] = m;
            heights[lowest] = coarseR[m];
        }
    }

    // Each candidate refined at the full rate: every lag within a coarse
    // step and a bit, then up the slope while the next lag is higher. The
    // sums are autocorrelation()'s, bit for bit the full search's, and the
    // same rule picks among them (the greatest; the smaller lag on a tie).
    int bestLag = -1;
    float bestRho = 0.0f;
    const auto rhoAt = [this, norm] (int lag) { return autocorrelation (lag) / norm; };
    const auto consider = [&] (int lag, float rho)
    {
        if (bestLag < 0 || rho > bestRho || (rho == bestRho && lag < bestLag))
        {
            bestLag = lag;
            bestRho = rho;
        }
    };
    const int span = std::max (refineSpan, autocorrelationGroup());
    for (int c = 0; c < numCandidates; ++c)
    {
        // A run of lags round the candidate, kept inside [lo, hi], computed
        // a group at a time.
        const int to = std::min (hi, std::max (lo, factor * candidates[c] - span / 2) + span - 1);
        const int from = std::max (lo, to - span + 1);
        float sums[maxRefineSpan];
        correlationsOfRange (analysisWindow.data(), analysisLength, from, to, sums);
        int localLag = from;
        float localRho = sums[0] / norm;
        for (int lag = from + 1; lag <= to; ++lag)
            if (const float rho = sums[lag - from] / norm; rho > localRho)
            {
                localLag = lag;
                localRho = rho;
            }
        if (localLag == to)
            for (float rho; localLag < hi && (rho = rhoAt (localLag + 1)) > localRho;)
            {
                ++localLag;
                localRho = rho;
            }
        if (localLag == from)
            for (float rho; localLag > lo && (rho = rhoAt (localLag - 1)) >= localRho;)
            {
                --localLag;
                localRho = rho;
            }
        consider (localLag, localRho);
    }

    return bestLag >= 0 && bestRho > minimumCorrelation ? bestLag : -1;
}

int ChorusCoreFormant::findBestLag (bool fullSearch) noexcept
{
    if (analysisRingSize < analysisLength)
        return -1;

    fillAnalysisWindow();
    float energy = 0.0f;
    for (float x : analysisWindow)
        energy += x * x;
    const float norm = std::max (energy, 1e-10f);

    const int lo = lowestLag(), hi = highestLag();
    if (hi < lo)
        return -1;
    return fullSearch ? fullLagSearch (lo, hi, norm) : coarseToFineLagSearch (lo, hi, norm);
}

float ChorusCoreFormant::estimatePitchPeriod() noexcept
{
    const int bestLag = findBestLag (fastmath::useExactForms());
    if (bestLag < 0)
        return lastDetectedPeriod;

    const int lo = lowestLag(), hi = highestLag();
    float period = (float) bestLag;
    if (bestLag > lo && bestLag < hi)
    {
        const float a = autocorrelation (bestLag - 1);
        const float b = autocorrelation (bestLag);
        const float c = autocorrelation (bestLag + 1);
        const float g = a - 2.0f * b + c;
        if (std::abs (2.0f * g) > 1e-10f)
            period = (float) bestLag + (a - c) / (2.0f * g);
    }

    lastDetectedPeriod = period;
    return period;
}

namespace
{
/** acc[m] += ((1 - f) ring[m] + f ring[m + 1]) window[m], weights[m] +=
    window[m], for m < run: arrays that never overlap, so it vectorises. */
void addGrainRun (const float* __restrict ring, const float* __restrict window, float* __restrict acc,
                  float* __restrict weights, float f, int run) noexcept
{
    const float g = 1.0f - f;
    for (int m = 0; m < run; ++m)
    {
        const float w = window[m];
        acc[m] += (g * ring[m] + f * ring[m + 1]) * w;
        weights[m] += w;
    }
}
} // namespace

void ChorusCoreFormant::layGrain (Voice& v, float P, float spacing, float o) noexcept
{
    int n = (int) P;
    n = n < 4 ? 4 : std::min (maxPeriod, n);

    const float ringSize = (float) analysisRingSize;
    const float base = v.readPosition - o;
    const int L = v.accumulatorLength;
    // The Hann window of a grain length, kept while grains keep that length
    // (every voice lays grains of the same period).
    if (n != grainWindowLength)
    {
        const float twoPiOverN = juce::MathConstants<float>::twoPi / (float) n;
        for (int k = 0; k < n; ++k)
            grainWindow[(size_t) k] = (1.0f - std::cos (twoPiOverN * (float) k)) * 0.5f;
        grainWindowLength = n;
    }

    if (fastmath::useExactForms())
    {
        // The grain is shorter than the accumulator, so it wraps at most once.
        for (int k = 0; k < n; ++k)
        {
            const float w = grainWindow[(size_t) k];
            const float s = coresupport::linearRead (analysisRing.data(), analysisRingSize, (float) k + base);

            int idx = v.writePosition + k;
            idx -= idx >= L ? L : 0;
            v.accumulator[(size_t) idx] += s * w;
            v.weights[(size_t) idx] += w;
        }
    }
    else
    {
        // The reads step one sample at a time from the grain's first read
        // point, so all of them share its fraction: the grain goes down in
        // straight runs between the places where the ring or the
        // accumulator wraps, each a loop that vectorises. (The exact form
        // above rounds k + base afresh for each read, which moves the
        // fraction by up to half a float step of the ring's size.)
        const int R = analysisRingSize;
        const float first = dspmath::wrapInto (base, ringSize);
        int j = std::min ((int) first, R - 1);
        const float f = first - (float) j;
        int idx = v.writePosition;
        const float* ring = analysisRing.data();
        for (int k = 0; k < n;)
        {
            if (j == R - 1)
            {
                // The one read whose neighbour is the ring's first sample.
                const float w = grainWindow[(size_t) k];
                v.accumulator[(size_t) idx] += ((1.0f - f) * ring[j] + f * ring[0]) * w;
                v.weights[(size_t) idx] += w;
                ++k;
                j = 0;
                idx = idx + 1 == L ? 0 : idx + 1;
                continue;
            }
            const int run = std::min (n - k, std::min (R - 1 - j, L - idx));
            addGrainRun (ring + j, grainWindow.data() + k, v.accumulator.data() + idx, v.weights.data() + idx, f, run);
            k += run;
            j += run;
            idx += run;
            if (idx == L)
                idx = 0;
        }
    }

    v.readPosition += P;
    if (v.readPosition >= ringSize)
        v.readPosition -= ringSize;

    // The next grain goes down `spacing` samples later, so the write position
    // moves by the same amount: the accumulator then fills exactly as fast as
    // the reader empties it, one sample per sample.
    v.writeCarry += spacing;
    const int advance = (int) v.writeCarry;
    v.writeCarry -= (float) advance;
    v.writePosition = (v.writePosition + advance) % L;
}

void ChorusCoreFormant::process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs)
{
    const int numSamples = (int) block.getNumSamples();
    const int numChannels = (int) block.getNumChannels();
    if (numSamples <= 0 || numChannels <= 0 || analysisRingSize <= 0)
        return;

    juce::ScopedNoDenormals noDenormals;

    using F = EngineInternals;
    const float b = faceless::readColour (context, numSamples, 0.5f);
    const float baseCents = faceless::read (context, F::facelessFormantDetuneBaseCents);
    const float highCents = faceless::read (context, F::facelessFormantDetuneHighCents);
    const float cents = baseCents + (highCents - baseCents) * b;
    const float up = std::pow (2.0f, cents / 1200.0f);
    const float down = std::pow (2.0f, -cents / 1200.0f);

    const float o = (float) spec.sampleRate * faceless::sanitiseCentreMs (centreDelayMs) / 1000.0f;
    const float minP = (float) (spec.sampleRate / 1000.0);
    const float maxP = (float) (spec.sampleRate / 60.0);
    const int activeChannels = std::min (numChannels, (int) voicePairs.size());

    const float* in0 = block.getChannelPointer (0);

    for (int i = 0; i < numSamples; ++i)
    {
        analysisRing[(size_t) analysisWriteIndex] = in0[i];
        if (++analysisWriteIndex == analysisRingSize)
            analysisWriteIndex = 0;

        if (++hopCounter >= hopSize)
        {
            hopCounter = 0;
            currentPeriod = estimatePitchPeriod();
        }

        const float P = currentPeriod < minP ? minP : std::min (maxP, currentPeriod);

        for (int ch = 0; ch < activeChannels; ++ch)
        {
            auto& pair = voicePairs[(size_t) ch];
            pair.first.ratio = up;
            pair.second.ratio = down;

            float sum = 0.0f;
            for (auto* v : { &pair.first, &pair.second })
            {
                const float spacing = P / v->ratio;
                v->grainCounter += 1.0f;
                if (v->grainCounter >= spacing)
                {
                    v->grainCounter -= spacing;
                    layGrain (*v, P, spacing, o);
                }

                const auto oi = (size_t) v->outputIndex;
                float value = v->accumulator[oi];
                if (v->weights[oi] > 0.1f)
                    value /= v->weights[oi];
                v->accumulator[oi] = 0.0f;
                v->weights[oi] = 0.0f;
                if (++v->outputIndex == v->accumulatorLength)
                    v->outputIndex = 0;
                sum += 0.5f * value;
            }

            block.getChannelPointer ((size_t) ch)[i] = sum;
        }
    }
}
