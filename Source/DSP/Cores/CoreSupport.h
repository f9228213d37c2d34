#pragma once

#include "../ChorusCore.h"
#include "../DspMath.h"
#include "../FastMath.h"
#include "LoopWidth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
 #include <xmmintrin.h>
#endif

/** Helpers every chorus core uses: tuning reads with a safe fallback, the
    per-sample delay arithmetic, smoother handling and the power-of-two rings
    most cores read from. All of it runs inline inside the cores' per-sample
    loops and never allocates outside prepare. */
namespace coresupport
{
//==============================================================================
/** A derived tuning value; a value that is not a finite number acts as the
    field's default. */
inline float tuning (const CoreContext& context, int field) noexcept
{
    return context.tuning (field);
}

/** The raw tuning value, for prepare; a value that is not a finite number
    acts as the field's default. */
inline float liveTuning (const TuningView& view, int field) noexcept
{
    return view.get (field);
}

/** A smoothing time for prepare: the value held at 0 or more, the field's
    default when it is not finite, and 20 ms without tuning. */
inline float preparedSmoothingMs (const TuningView& view, int field) noexcept
{
    if (view.isEmpty())
        return 20.0f;
    const float live = view.raw (field);
    return std::isfinite (live) ? std::max (live, 0.0f) : EngineInternals::getDefault (field);
}

//==============================================================================
/** The centre delay (ms) of sample i: the context's per-sample centre when it
    gives one for this block, else the block's scalar centre. */
inline float centreAt (const float* centreBuffer, int i, float centreDelayMs) noexcept
{
    return centreBuffer != nullptr ? centreBuffer[i] : centreDelayMs;
}

/** Milliseconds to samples, in the order every core rounds it. */
inline float msToSamples (float sampleRate, float ms) noexcept
{
    return sampleRate * ms / 1000.0f;
}

/** The modulated delay in samples: the centre converted from milliseconds
    plus the modulation scaled by the depth span (samples). */
inline float modulatedDelay (float sampleRate, float centreMs, float span, float modulation) noexcept
{
    return msToSamples (sampleRate, centreMs) + span * modulation;
}

/** Copies m samples into a power-of-two ring from position wp on, in up
    to two straight copies (m no longer than the ring). */
inline void writeRing (float* ring, int mask, int wp, const float* x, int m) noexcept
{
    const int first = std::min (m, mask + 1 - wp);
    std::copy (x, x + first, ring + wp);
    std::copy (x + first, x + m, ring);
}

/** The centre delays (ms) of a sub-block as one array a chunk of up to
    chunkCapacity samples reads from start on: the context's buffer, or the
    block's scalar centre repeated. A loop over a plain array vectorises; one
    that picks between a buffer and a scalar per sample does not. */
struct ChunkCentres
{
    static constexpr int chunkCapacity = 128;

    ChunkCentres (const float* centreBuffer, float centreDelayMs) noexcept : buffer (centreBuffer)
    {
        if (buffer == nullptr)
            std::fill (std::begin (repeated), std::end (repeated), centreDelayMs);
    }

    const float* from (int start) const noexcept { return buffer != nullptr ? buffer + start : repeated; }

    const float* const buffer;
    float repeated[chunkCapacity];
};

/** The sweep of the phase-warp and orbit cores reaches a whole span (20 ms)
    either side of its centre, and the centre law puts that centre at 8 to
    12.5 ms: the sweep is lifted by the least that keeps its lowest point
    1 ms or more above the shortest delay at any Depth. Unlifted, the taps
    rested at the shortest delay for a large share of every turn: the voice
    stopped moving and the wet played in step with the dry, peaking well
    above the input on sustained chords. */
constexpr float sweepLiftMs = 13.0f;

/** The delay law of one sub-block: the centre of sample i (from the
    engine's buffer or the block's scalar) lifted by sweepLiftMs, in samples,
    plus a modulation times the 20 ms span, held to the core's delay range (a
    NaN reads at its shortest delay). */
struct DelayLaw
{
    DelayLaw (const CoreContext& context, const ChorusCore& core, double sampleRate, int numSamples, float centreDelayMs) noexcept
        : minDelay (core.getMinDelaySamples()),
          maxDelay (core.getMaxDelaySamples()),
          span ((float) (sampleRate * 20.0 / 1000.0)),
          sr ((float) sampleRate),
          lift (msToSamples ((float) sampleRate, sweepLiftMs)),
          centreBuffer (context.centreBuffer (numSamples)),
          blockCentreMs (centreDelayMs)
    {
    }

    float operator() (int i, float modulation) const noexcept
    {
        return dspmath::limit (modulatedDelay (sr, centreAt (centreBuffer, i, blockCentreMs), span, modulation) + lift, minDelay, maxDelay);
    }

    const float minDelay, maxDelay, span, sr, lift;
    const float* const centreBuffer;
    const float blockCentreMs;
};

/** The context's modulation buffers hold one prepared block: a longer block is
    handed back to the core in pieces. Returns true when it did so and the
    caller has nothing left to do. */
template <typename Core>
inline bool processInPreparedPieces (Core& core, const CoreContext& context, const juce::dsp::AudioBlock<float>& block,
                                     float centreDelayMs, int n, int maxBlock)
{
    if (! (maxBlock > 0 && n > maxBlock))
        return false;
    for (int start = 0; start < n; start += maxBlock)
        core.process (context, block.getSubBlock ((size_t) start, (size_t) std::min (maxBlock, n - start)), centreDelayMs);
    return true;
}

//==============================================================================
/** floor (ms x 0.001 x sampleRate) as a step count, bounded so a huge
    smoothing time cannot overflow. */
inline int rampSteps (float ms, double sampleRate) noexcept
{
    const double steps = std::floor ((double) ms * 0.001 * sampleRate);
    if (! (steps > 0.0))
        return 0;
    return (int) std::min (steps, (double) (1 << 30));
}

/** New ramp length, holding the current value and stopping any ramp. */
inline void retime (juce::SmoothedValue<float>& smoother, int steps) noexcept
{
    const float current = smoother.getCurrentValue();
    smoother.reset (steps);
    smoother.setCurrentAndTargetValue (current);
}

/** Every smoother of the banks given a ramp of the smoothing time and set at
    rest at 0 (prepare). */
template <typename... Banks>
inline void startSmoothers (float smoothingMs, double sampleRate, Banks&... banks) noexcept
{
    const int steps = rampSteps (smoothingMs, sampleRate);
    auto start = [steps] (std::vector<juce::SmoothedValue<float>>& bank) noexcept
    {
        for (auto& smoother : bank)
        {
            smoother.reset (steps);
            smoother.setCurrentAndTargetValue (0.0f);
        }
    };
    (start (banks), ...);
}

/** Every smoother of the banks at rest at 0, keeping its ramp length. */
template <typename... Banks>
inline void zeroSmoothers (Banks&... banks) noexcept
{
    auto zero = [] (std::vector<juce::SmoothedValue<float>>& bank) noexcept
    {
        for (auto& smoother : bank)
            smoother.setCurrentAndTargetValue (0.0f);
    };
    (zero (banks), ...);
}

/** A smoothing time that moved by more than a microsecond re-times every
    smoother of the banks without a jump and becomes the last one. */
template <typename... Banks>
inline void retimeOnChange (float smoothingMs, float& lastSmoothingMs, double sampleRate, Banks&... banks) noexcept
{
    if (! (std::abs (smoothingMs - lastSmoothingMs) > 0.001f))
        return;
    const int steps = rampSteps (smoothingMs, sampleRate);
    auto retimeBank = [steps] (std::vector<juce::SmoothedValue<float>>& bank) noexcept
    {
        for (auto& smoother : bank)
            retime (smoother, steps);
    };
    (retimeBank (banks), ...);
    lastSmoothingMs = smoothingMs;
}

/** One smoother step towards target; an unchanged target keeps the ramp. */
inline float stepTowards (juce::SmoothedValue<float>& smoother, float target) noexcept
{
    if (! dspmath::approximatelyEqual (target, smoother.getTargetValue()))
        smoother.setTargetValue (target);
    return smoother.getNextValue();
}

//==============================================================================
/** Smallest power of two (at least 2) not below minimumSize. */
inline int ringSizeFor (int minimumSize) noexcept
{
    int size = 2;
    while (size < minimumSize)
        size <<= 1;
    return size;
}

/** One power-of-two ring and write position per channel. */
struct Rings
{
    std::vector<std::vector<float>> rings;
    std::vector<int> writePositions;
    int size = 0, mask = 0;

    /** Allocates (prepare only); newSize must be a power of two. */
    void prepare (size_t numChannels, int newSize)
    {
        size = newSize;
        mask = newSize - 1;
        rings.assign (numChannels, std::vector<float> ((size_t) newSize, 0.0f));
        writePositions.assign (numChannels, 0);
    }

    void clear() noexcept
    {
        for (auto& r : rings)
            std::fill (r.begin(), r.end(), 0.0f);
        std::fill (writePositions.begin(), writePositions.end(), 0);
    }

    /** Every write position where it would stand at `seconds` on the host's
        timeline had the ring written since the timeline's start. A read
        position is a whole slot less a float delay, whose rounding depends
        on the slot's magnitude: a ring that starts where the timeline puts
        it reads alike wherever playback started. */
    void placeOnTimeline (double seconds, double sampleRate) noexcept
    {
        const double sample = std::round (seconds * sampleRate);
        if (! (std::abs (sample) < 1.0e15))
            return;
        std::fill (writePositions.begin(), writePositions.end(), (int) ((int64_t) sample & (int64_t) mask));
    }
};

/** Catmull-Rom read of a power-of-two ring between index i and i + 1, at
    fraction h. */
inline float catmullRom (const float* ring, int mask, int i, float h) noexcept
{
    const float xm1 = ring[(i - 1) & mask];
    const float x0 = ring[i & mask];
    const float x1 = ring[(i + 1) & mask];
    const float x2 = ring[(i + 2) & mask];
    const float h2 = h * h, h3 = h2 * h;
    return 0.5f * ((2.0f * h2 - h3 - h) * xm1 + (3.0f * h3 - 5.0f * h2 + 2.0f) * x0
                   + (4.0f * h2 - 3.0f * h3 + h) * x1 + (h3 - h2) * x2);
}

/** Catmull-Rom read of a power-of-two ring at position p >= 0 (samples). */
inline float catmullRom (const float* ring, int mask, float p) noexcept
{
    const int i = (int) p;
    return catmullRom (ring, mask, i, p - (float) i);
}

/** Catmull-Rom reads of a power-of-two ring at n positions, each >= 0 and
    below the ring size: out[i] is exactly what catmullRom (ring, mask,
    positions[i]) gives. For reads that no write interleaves with, four at a
    time where the four points of each read lie in one piece of the ring. */
inline void catmullRomReads (const float* ring, int mask, const float* positions, float* out, int n) noexcept
{
    int i = 0;
#if defined (__SSE2__) || defined (_M_X64)
    const __m128 half = _mm_set1_ps (0.5f), two = _mm_set1_ps (2.0f), three = _mm_set1_ps (3.0f),
                 four = _mm_set1_ps (4.0f), five = _mm_set1_ps (5.0f);
    const __m128i first = _mm_set1_epi32 (1), last = _mm_set1_epi32 (mask - 2);
    for (; i + 4 <= n; i += 4)
    {
        const __m128 p = _mm_loadu_ps (positions + i);
        const __m128i index = _mm_cvttps_epi32 (p);
        // Every read's points index - 1 .. index + 2 inside the ring: one load each.
        const __m128i outside = _mm_or_si128 (_mm_cmplt_epi32 (index, first), _mm_cmpgt_epi32 (index, last));
        if (_mm_movemask_epi8 (outside) != 0)
        {
            for (int k = i; k < i + 4; ++k)
                out[k] = catmullRom (ring, mask, positions[k]);
            continue;
        }
        alignas (16) int idx[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (idx), index);
        __m128 xm1 = _mm_loadu_ps (ring + idx[0] - 1);
        __m128 x0 = _mm_loadu_ps (ring + idx[1] - 1);
        __m128 x1 = _mm_loadu_ps (ring + idx[2] - 1);
        __m128 x2 = _mm_loadu_ps (ring + idx[3] - 1);
        _MM_TRANSPOSE4_PS (xm1, x0, x1, x2);

        // The same operations in the same order as catmullRom, lane by lane.
        const __m128 h = _mm_sub_ps (p, _mm_cvtepi32_ps (index));
        const __m128 h2 = _mm_mul_ps (h, h), h3 = _mm_mul_ps (h2, h);
        const __m128 a = _mm_sub_ps (_mm_sub_ps (_mm_mul_ps (two, h2), h3), h);
        const __m128 b = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (three, h3), _mm_mul_ps (five, h2)), two);
        const __m128 c = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (four, h2), _mm_mul_ps (three, h3)), h);
        const __m128 d = _mm_sub_ps (h3, h2);
        __m128 sum = _mm_add_ps (_mm_mul_ps (a, xm1), _mm_mul_ps (b, x0));
        sum = _mm_add_ps (sum, _mm_mul_ps (c, x1));
        sum = _mm_add_ps (sum, _mm_mul_ps (d, x2));
        _mm_storeu_ps (out + i, _mm_mul_ps (half, sum));
    }
#endif
    for (; i < n; ++i)
        out[i] = catmullRom (ring, mask, positions[i]);
}

#if MARIVOLUTE_AVX2_LOOPS
/** ring[lo - 1 .. lo + 2] in the low half, ring[hi - 1 .. hi + 2] in the high half. */
MARIVOLUTE_AVX2_TARGET inline __m256 ringPointsAvx2 (const float* ring, int lo, int hi) noexcept
{
    return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (ring + lo - 1)), _mm_loadu_ps (ring + hi - 1), 1);
}

/** catmullRomReads eight at a time in AVX2, up to the last whole eight;
    returns how many it read. Each lane takes catmullRom's operations in
    its order, so the reads are the same bits. */
MARIVOLUTE_AVX2_TARGET inline int catmullRomReadsAvx2 (const float* ring, int mask, const float* positions, float* out,
                                                       int n) noexcept
{
    const __m256 half = _mm256_set1_ps (0.5f), two = _mm256_set1_ps (2.0f), three = _mm256_set1_ps (3.0f),
                 four = _mm256_set1_ps (4.0f), five = _mm256_set1_ps (5.0f);
    const __m256i first = _mm256_set1_epi32 (1), last = _mm256_set1_epi32 (mask - 2);
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m256 p = _mm256_loadu_ps (positions + i);
        const __m256i index = _mm256_cvttps_epi32 (p);
        const __m256i outside = _mm256_or_si256 (_mm256_cmpgt_epi32 (first, index), _mm256_cmpgt_epi32 (index, last));
        if (_mm256_movemask_epi8 (outside) != 0)
        {
            for (int k = i; k < i + 8; ++k)
                out[k] = catmullRom (ring, mask, positions[k]);
            continue;
        }
        alignas (32) int idx[8];
        _mm256_store_si256 (reinterpret_cast<__m256i*> (idx), index);
        // The four points of read k (low half) beside those of read k + 4
        // (high half), then transposed within each half.
        const __m256 r0 = ringPointsAvx2 (ring, idx[0], idx[4]), r1 = ringPointsAvx2 (ring, idx[1], idx[5]);
        const __m256 r2 = ringPointsAvx2 (ring, idx[2], idx[6]), r3 = ringPointsAvx2 (ring, idx[3], idx[7]);
        const __m256 t0 = _mm256_unpacklo_ps (r0, r1), t1 = _mm256_unpackhi_ps (r0, r1);
        const __m256 t2 = _mm256_unpacklo_ps (r2, r3), t3 = _mm256_unpackhi_ps (r2, r3);
        const __m256 xm1 = _mm256_shuffle_ps (t0, t2, 0x44), x0 = _mm256_shuffle_ps (t0, t2, 0xee);
        const __m256 x1 = _mm256_shuffle_ps (t1, t3, 0x44), x2 = _mm256_shuffle_ps (t1, t3, 0xee);

        const __m256 h = _mm256_sub_ps (p, _mm256_cvtepi32_ps (index));
        const __m256 h2 = _mm256_mul_ps (h, h), h3 = _mm256_mul_ps (h2, h);
        const __m256 a = _mm256_sub_ps (_mm256_sub_ps (_mm256_mul_ps (two, h2), h3), h);
        const __m256 b = _mm256_add_ps (_mm256_sub_ps (_mm256_mul_ps (three, h3), _mm256_mul_ps (five, h2)), two);
        const __m256 c = _mm256_add_ps (_mm256_sub_ps (_mm256_mul_ps (four, h2), _mm256_mul_ps (three, h3)), h);
        const __m256 d = _mm256_sub_ps (h3, h2);
        __m256 sum = _mm256_add_ps (_mm256_mul_ps (a, xm1), _mm256_mul_ps (b, x0));
        sum = _mm256_add_ps (sum, _mm256_mul_ps (c, x1));
        sum = _mm256_add_ps (sum, _mm256_mul_ps (d, x2));
        _mm256_storeu_ps (out + i, _mm256_mul_ps (half, sum));
    }
    return i;
}
#endif

/** catmullRomReads in the build of the given width: the same bits either way. */
inline void catmullRomReads (const float* ring, int mask, const float* positions, float* out, int n,
                             LoopWidth width) noexcept
{
    int done = 0;
#if MARIVOLUTE_AVX2_LOOPS
    if (width == LoopWidth::avx2)
        done = catmullRomReadsAvx2 (ring, mask, positions, out, n);
#else
    (void) width;
#endif
    catmullRomReads (ring, mask, positions + done, out + done, n - done);
}

/** Linear read of a ring of any size at position (wrapped into the ring). */
inline float linearRead (const float* ring, int ringSize, float position) noexcept
{
    const float q = dspmath::wrapInto (position, (float) ringSize);
    int j = (int) q;
    if (j >= ringSize)
        j = ringSize - 1;
    const float f = q - (float) j;
    const int j1 = (j + 1 == ringSize) ? 0 : j + 1;
    return (1.0f - f) * ring[j] + f * ring[j1];
}

/** The layout the cubic and fifth-order cores share (they differ only in
    how they interpolate): one modulated tap per channel read from a
    power-of-two ring, reach samples of interpolation support either side, so
    the shortest delay is reach and the ring holds the capacity plus twice
    the reach. */
template <int reach>
class SingleTapRingCore : public ChorusCore
{
public:
    void prepare (const juce::dsp::ProcessSpec& newSpec, const TuningView&) override
    {
        spec = newSpec;
        capacity = computeChorusCoreCapacity (spec.sampleRate);
        rings.prepare (spec.numChannels, (int) juce::nextPowerOfTwo (capacity + 2 * reach));
        fresh = true;
        seek = {};
    }

    void reset() override
    {
        rings.clear();
        fresh = true;
        seek = {};
    }

    /** Only where the core starts: the ring then stands where the timeline puts it. */
    void seekMotion (double seconds, double lfoTurns) noexcept override
    {
        if (fresh)
            seek.set (seconds, lfoTurns);
    }

    float getMinDelaySamples() const final { return (float) reach; }
    float getMaxDelaySamples() const final { return (float) capacity - getMinDelaySamples(); }

    int getRingSize() const noexcept { return rings.size; }

protected:
    /** The input is written first, then the tap reads at the centre plus the
        channel's LFO times the 20 ms span, held to the delay range (a NaN
        lands on its upper end) and to the interpolator's reach.
        readAll (ring, mask, positions, out, len) gives len reads at once, each
        exactly readOne (ring, mask, index, fraction) at the position's
        integer index and fraction. */
    template <typename ReadAll, typename ReadOne>
    void processTap (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs,
                     ReadAll&& readAll, ReadOne&& readOne) noexcept
    {
        const int numChannels = (int) std::min (block.getNumChannels(), rings.rings.size());
        const int n = (int) block.getNumSamples();
        if (numChannels <= 0 || n <= 0 || rings.size <= 0)
            return;

        if (fresh)
        {
            if (seek.pending)
                rings.placeOnTimeline (seek.seconds, spec.sampleRate);
            fresh = false;
            seek = {};
        }

        const float* centre = context.centreBuffer (n);
        const float span = (float) (spec.sampleRate * 20.0 / 1000.0);
        const float fs = (float) spec.sampleRate;
        const float minD = shortestDelay;
        const float maxD = getMaxDelaySamples();
        const float lo = shortestDelay, hi = (float) capacity - (float) reach;
        const float size = (float) rings.size;
        const int mask = rings.mask;

        // Worked in chunks: the read positions of a chunk in a plain-array
        // loop, then the chunk onto the ring, then the reads. The chunk is
        // short enough never to overwrite a sample a read still needs; the
        // one slot a read may reach that sample by sample was not written
        // yet (at the shortest delay, with weight 0) is read again with its
        // old contents, so every output is bit for bit the sample-by-sample one.
        const int chunkLength = std::max (1, std::min (tapChunk, rings.size - capacity));
        const ChunkCentres centres (centre, centreDelayMs);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const float* lfo = context.lfoFor (ch, numChannels);
            float* x = block.getChannelPointer ((size_t) ch);
            float* ring = rings.rings[(size_t) ch].data();
            int w = rings.writePositions[(size_t) ch];

            for (int start = 0; start < n; start += chunkLength)
            {
                const int len = std::min (chunkLength, n - start);
                const float* centreMs = centres.from (start);
                float positions[tapChunk], ahead[tapChunk];
                int i = 0;
#if defined (__SSE2__) || defined (_M_X64)
                // Four positions at a time, each lane taking the scalar
                // operations below in their order (the same bits): a NaN
                // delay lands on the upper end through the minimum's order.
                {
                    const __m128 fsV = _mm_set1_ps (fs), thousand = _mm_set1_ps (1000.0f), spanV = _mm_set1_ps (span);
                    const __m128 minV = _mm_set1_ps (minD), maxV = _mm_set1_ps (maxD), loV = _mm_set1_ps (lo), hiV = _mm_set1_ps (hi);
                    const __m128 sizeV = _mm_set1_ps (size), zero = _mm_setzero_ps();
                    const __m128i steps = _mm_setr_epi32 (1, 2, 3, 4), masks = _mm_set1_epi32 (mask);
                    const auto below = [] (__m128 v, __m128 bound, __m128 other) noexcept
                    {
                        const __m128 under = _mm_cmplt_ps (v, bound);
                        return _mm_or_ps (_mm_and_ps (under, bound), _mm_andnot_ps (under, other));
                    };
                    for (; i + 4 <= len; i += 4)
                    {
                        __m128 d = _mm_add_ps (_mm_div_ps (_mm_mul_ps (fsV, _mm_loadu_ps (centreMs + i)), thousand),
                                               _mm_mul_ps (spanV, _mm_loadu_ps (lfo + start + i)));
                        d = below (d, minV, _mm_min_ps (d, maxV));
                        d = below (d, loV, _mm_min_ps (d, hiV));
                        const __m128i slot = _mm_and_si128 (_mm_add_epi32 (_mm_set1_epi32 (w + i), steps), masks);
                        __m128 p = _mm_sub_ps (_mm_cvtepi32_ps (slot), d);
                        p = _mm_add_ps (p, _mm_and_ps (_mm_cmplt_ps (p, zero), sizeV));
                        _mm_storeu_ps (positions + i, p);
                    }
                }
#endif
                for (; i < len; ++i)
                {
                    float d = modulatedDelay (fs, centreMs[i], span, lfo[start + i]);
                    d = d < minD ? minD : std::min (maxD, d);
                    d = d < lo ? lo : std::min (hi, d);

                    float p = (float) ((w + i + 1) & mask) - d;
                    p += p < 0.0f ? size : 0.0f; // d never exceeds the ring, so one wrap is enough
                    positions[i] = p;
                }

                float* chunk = x + start;
                // What each slot held before this chunk (ahead[i] is slot
                // w + i + 1's), then the chunk onto the ring, both in up to
                // two straight copies.
                {
                    const int from = (w + 1) & mask;
                    const int first = std::min (len, mask + 1 - from);
                    std::copy (ring + from, ring + from + first, ahead);
                    std::copy (ring, ring + (len - first), ahead + first);
                    writeRing (ring, mask, w, chunk, len);
                }
                readAll (ring, mask, positions, chunk, len);

                // The reads that reached a slot written in this chunk ahead
                // of their own sample, four looked at together.
                for (i = 0; i + 1 < len; ++i)
                {
#if defined (__SSE2__) || defined (_M_X64)
                    if ((i & 3) == 0 && i + 4 < len)
                    {
                        const __m128i slots = _mm_and_si128 (_mm_add_epi32 (_mm_set1_epi32 (w + i + 1), _mm_setr_epi32 (0, 1, 2, 3)),
                                                             _mm_set1_epi32 (mask));
                        const __m128i reached = _mm_and_si128 (_mm_add_epi32 (_mm_cvttps_epi32 (_mm_loadu_ps (positions + i)),
                                                                              _mm_set1_epi32 (reach)),
                                                               _mm_set1_epi32 (mask));
                        if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (slots, reached)) == 0)
                        {
                            i += 3;
                            continue;
                        }
                    }
#endif
                    const int slot = (w + i + 1) & mask;
                    const int idx = (int) positions[i];
                    if (((idx + reach) & mask) != slot)
                        continue;
                    const float written = ring[slot];
                    ring[slot] = ahead[i];
                    chunk[i] = readOne (ring, mask, idx, positions[i] - (float) idx);
                    ring[slot] = written;
                }
                w = (w + len) & mask;
            }
            rings.writePositions[(size_t) ch] = w;
        }
    }

    /** processTap with a per-read interpolator: interpolate (ring, mask,
        index, fraction) reads around the integer index. */
    template <typename Interpolate>
    void processTap (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs,
                     Interpolate&& interpolate) noexcept
    {
        processTap (context, block, centreDelayMs,
                    [&] (const float* ring, int mask, const float* positions, float* out, int len) noexcept
                    {
                        for (int i = 0; i < len; ++i)
                        {
                            const int idx = (int) positions[i];
                            out[i] = interpolate (ring, mask, idx, positions[i] - (float) idx);
                        }
                    },
                    interpolate);
    }

    static constexpr int tapChunk = ChunkCentres::chunkCapacity;

    Rings rings;
    /** Reset and not yet processed; the timeline's place handed in meanwhile. */
    bool fresh = true;
    MotionSeek seek;
    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };
    int capacity = 0;
    /** The shortest delay (reach), read from memory in the per-sample loops:
        a compiler that knows the constant folds the reads at that delay into
        a branch of their own and then cannot vectorise the loop. */
    float shortestDelay = (float) reach;
};

/** Samples handled per pass by the cores that stage a pass's per-sample
    values on the stack. */
constexpr int passLength = 256;

/** x less a whole number of turns, within one turn of 0 (for |x| below
    about 4e5). The turn is taken off in two parts: the first has so few bits
    that n times it is exact, so only the small second product and the last
    subtraction round, and the result stays within a few 1e-7 of the exact
    reduction even after several turns (a single float 2 pi would be off by
    n times its own 1.7e-7 error, plus the product's rounding). No clamp on
    the result either, which would let the compiler bound the angle and turn
    sinCos's selects into branches. */
inline float dropTurns (float x) noexcept
{
    constexpr float turnHigh = 6.28125f;                  // 201 / 32
    constexpr float turnLow = 1.9353071795864769253e-3f; // 2 pi - turnHigh
    const float n = (float) (int) (x * (1.0f / fastmath::twoPi));
    return (x - n * turnHigh) - n * turnLow;
}
} // namespace coresupport
