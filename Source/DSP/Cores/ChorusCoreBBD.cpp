#include "ChorusCoreBBD.h"
#include "CoreSupport.h"
#include "../FastMath.h"

#include <cmath>

using namespace bbdstages;

namespace
{
constexpr float defaultDelayMs = 20.0f;
/** Control samples worked out ahead of the audio: one corner period, so at
    most one redesign per channel falls inside a chunk. */
constexpr int controlChunk = CornerTracker::period;
static_assert (controlChunk <= BucketRing::maxChunk, "a chunk's ticks run in one pass");

/** On the host's timeline the ticks are drawn back to where it puts them
    within about this long (a step's worth, as a rule), the clock moved by
    at most maxPullShare of itself: far below what the LFO sweeps it by. */
constexpr double pullSeconds = 0.002, maxPullShare = 0.002;
} // namespace

/** A channel over one sub-block, its state held in locals (the filters
    included) so nothing is re-read from memory after every store into the
    ring, and written back once at the end; with the control values of the
    current chunk. */
struct ChorusCoreBBD::Run
{
    Channel* record = nullptr;
    const float* lfo = nullptr;
    float* samples = nullptr;
    DelayGlide glide;
    CornerTracker corner;
    Butterworth5::Coeffs aaCoeffs {}, rcCoeffs {};
    Butterworth5::State aaState {}, rcState {};
    float smoothedClock = 0.0f;
    double speed = 1.0;
    BucketRing::Run buckets;

    // The chunk: delay targets, then clocks; delays, then smoothed clocks;
    // ticks per sample; the sample at which the filters take a new design.
    alignas (16) float clocks[controlChunk];
    alignas (16) float smoothed[controlChunk];
    double ticks[controlChunk];
    int redesignAt = -1;
    Butterworth5::Coeffs redesigned {};

    void load (Channel& r) noexcept
    {
        record = &r;
        glide = r.delayMs;
        corner = r.corner;
        aaCoeffs = r.antiAliasing.coeffs;
        rcCoeffs = r.reconstruction.coeffs;
        aaState = r.antiAliasing.state;
        rcState = r.reconstruction.state;
        smoothedClock = r.smoothedClock;
        speed = r.speed;
        buckets = r.buckets.start();
    }

    void store() const noexcept
    {
        auto& r = *record;
        r.delayMs = glide;
        r.corner = corner;
        r.antiAliasing.coeffs = aaCoeffs;
        r.reconstruction.coeffs = rcCoeffs;
        r.antiAliasing.state = aaState;
        r.reconstruction.state = rcState;
        r.smoothedClock = smoothedClock;
        r.buckets.finish (buckets);
    }

    /** The corner's look within the next m samples, at the clock there
        (clocks[k * stride] for sample k): where it asks for a new design,
        redesignAt and redesigned say which. */
    template <bool onTimeline>
    MARIVOLUTE_BBD_INLINE void lookAtCorner (const ClockLaw& law, const float* clocks, int stride, int m) noexcept
    {
        redesignAt = -1;
        const int k = corner.lookWithin (m);
        if (k < 0)
            return;
        const float asked = law.cornerFor (clocks[k * stride]);
        if (onTimeline ? corner.retargetOnGrid (asked) : corner.retarget (asked))
        {
            // Both filters always share one design.
            redesigned = Butterworth5::designed (corner.designed, law.fs);
            redesignAt = k;
        }
    }

    /** At the chunk's redesign sample both filters take the new design. */
    bool takeDesignAt (int k) noexcept
    {
        if (k != redesignAt)
            return false;
        aaCoeffs = rcCoeffs = redesigned;
        return true;
    }
};

//==============================================================================
ChorusCoreBBD::ChorusCoreBBD() = default;

float ChorusCoreBBD::prepareCorner (int stages, float delayMaxSeconds, float sampleRate) noexcept
{
    const float f = (float) stages / (2.0f * delayMaxSeconds) * 0.5f;
    return f < 500.0f ? 500.0f : std::min (0.4f * sampleRate, f);
}

void ChorusCoreBBD::prepare (const juce::dsp::ProcessSpec& newSpec, const TuningView& view)
{
    spec = newSpec;
    capacity = computeChorusCoreCapacity (spec.sampleRate);
    channelRecords.resize ((size_t) spec.numChannels);
    // The glides below start at the default ramp: the first block re-times
    // them from the tuning, after every prepare alike.
    lastDelaySmoothingMs = -1.0f;

    int stages = 1024;
    float delayMaxSeconds = 0.1f;
    if (! view.isEmpty())
    {
        stages = clampStages (coresupport::liveTuning (view, EngineInternals::bbdStages));
        delayMaxSeconds = std::max (coresupport::liveTuning (view, EngineInternals::bbdDelayMaxMs) * 0.001f, 0.001f);
    }

    const float fs = (float) spec.sampleRate;
    const float corner = prepareCorner (stages, delayMaxSeconds, fs);

    Butterworth5 designed;
    if (fs > 0.0f)
        designed.design (corner, fs);

    for (auto& record : channelRecords)
    {
        record.buckets.prepare();
        record.antiAliasing.coeffs = designed.coeffs;
        record.reconstruction.coeffs = designed.coeffs;
        record.antiAliasing.clearState();
        record.reconstruction.clearState();
        record.delayMs.settle (defaultDelayMs);
        record.delayMs.length = coresupport::rampSteps (defaultDelayMs, spec.sampleRate);
        record.corner.target = corner;
        record.corner.designed = corner;
        record.corner.counter = 0;
        record.onTimeline = false;
        record.speed = 1.0;
    }
}

void ChorusCoreBBD::reset()
{
    for (auto& record : channelRecords)
    {
        record.buckets.clear();
        record.antiAliasing.clearState();
        record.reconstruction.clearState();
        record.smoothedClock = 5000.0f;
        record.delayMs.settle (defaultDelayMs);
        record.corner = { 0.0f, -1.0f, 0 };
        record.onTimeline = false;
        record.speed = 1.0;
    }
    lastDelaySmoothingMs = -1.0f;
}

//==============================================================================
template <int numRuns>
void ChorusCoreBBD::glideTargets (Run* runs, const ClockLaw& law, const float* centreBuffer, float centreDelayMs, int j0, int m) noexcept
{
    for (int c = 0; c < numRuns; ++c)
    {
        const float* lfo = runs[c].lfo + j0;
        float* t = runs[c].clocks;
        if (centreBuffer != nullptr)
            for (int k = 0; k < m; ++k)
                t[k] = law.targetDelay (centreBuffer[j0 + k], lfo[k]);
        else
            for (int k = 0; k < m; ++k)
                t[k] = law.targetDelay (centreDelayMs, lfo[k]);
    }
}

template <int numRuns, bool onTimeline>
void ChorusCoreBBD::redesigns (Run* runs, const ClockLaw& law, int m) noexcept
{
    // The corner the clocks ask for every period.
    for (int c = 0; c < numRuns; ++c)
        runs[c].template lookAtCorner<onTimeline> (law, runs[c].clocks, 1, m);
}

template <int numRuns, bool onTimeline>
void ChorusCoreBBD::ticksOfSmoothed (Run* runs, double sampleRate, int m) noexcept
{
    for (int c = 0; c < numRuns; ++c)
    {
        if constexpr (onTimeline)
        {
            const double speed = runs[c].speed;
            for (int k = 0; k < m; ++k)
                runs[c].ticks[k] = (double) runs[c].smoothed[k] * speed / sampleRate;
        }
        else
        {
            for (int k = 0; k < m; ++k)
                runs[c].ticks[k] = (double) runs[c].smoothed[k] / sampleRate;
        }
    }
}

template <int numRuns, bool onTimeline>
void ChorusCoreBBD::clocksAndTicks (Run* runs, const ClockLaw& law, double sampleRate, int m) noexcept
{
    for (int c = 0; c < numRuns; ++c)
        for (int k = 0; k < m; ++k)
            runs[c].clocks[k] = law.clockFor (runs[c].smoothed[k]);

    redesigns<numRuns, onTimeline> (runs, law, m);

    // Smoothed clocks, then ticks per sample.
    float smoothedClocks[(size_t) numRuns];
    for (int c = 0; c < numRuns; ++c)
        smoothedClocks[c] = runs[c].smoothedClock;
    for (int k = 0; k < m; ++k)
        for (int c = 0; c < numRuns; ++c)
            runs[c].smoothed[k] = smoothedClocks[c] = law.smooth (runs[c].clocks[k], smoothedClocks[c]);
    for (int c = 0; c < numRuns; ++c)
        runs[c].smoothedClock = smoothedClocks[c];

    ticksOfSmoothed<numRuns, onTimeline> (runs, sampleRate, m);
}

template <int numRuns, bool onTimeline>
void ChorusCoreBBD::runControl (Run* runs, const ClockLaw& sharedLaw, const float* centreBuffer, float centreDelayMs, int j0, int m) noexcept
{
    // A copy the stores below cannot alias, so its loops vectorise.
    const ClockLaw law = sharedLaw;

    // Delay targets.
    glideTargets<numRuns> (runs, law, centreBuffer, centreDelayMs, j0, m);

    // The glide's step is a division on its own recursion: the channels'
    // glides run in one loop, in locals, so they overlap.
    DelayGlide glides[(size_t) numRuns];
    for (int c = 0; c < numRuns; ++c)
        glides[c] = runs[c].glide;
    for (int k = 0; k < m; ++k)
        for (int c = 0; c < numRuns; ++c)
            runs[c].smoothed[k] = onTimeline ? glides[c].track (runs[c].clocks[k]) : glides[c].follow (runs[c].clocks[k]);
    for (int c = 0; c < numRuns; ++c)
        runs[c].glide = glides[c];

    clocksAndTicks<numRuns, onTimeline> (runs, law, spec.sampleRate, m);
}

template <bool onTimeline>
void ChorusCoreBBD::processOne (Run& r, const ClockLaw& law, const float* centreBuffer, float centreDelayMs, int n) noexcept
{
    // The audio side's state in locals of this function: the stores into the
    // ring and the block cannot then alias it.
    float* const x = r.samples;
    auto aaCoeffs = r.aaCoeffs, rcCoeffs = r.rcCoeffs;
    auto aaState = r.aaState, rcState = r.rcState;
    auto buckets = r.buckets;
    const int stages = law.stages, half = stages / 2;

    for (int j0 = 0; j0 < n; j0 += controlChunk)
    {
        const int m = std::min (controlChunk, n - j0);
        runControl<1, onTimeline> (&r, law, centreBuffer, centreDelayMs, j0, m);

        for (int k = 0; k < m; ++k)
        {
            if (r.takeDesignAt (k))
                aaCoeffs = rcCoeffs = r.redesigned;
            const float e = Butterworth5::run (aaCoeffs, aaState, x[j0 + k]);
            x[j0 + k] = Butterworth5::run (rcCoeffs, rcState, buckets.tick (e, r.ticks[k], stages, half));
        }
    }

    r.aaState = aaState;
    r.rcState = rcState;
    r.buckets = buckets;
}

namespace
{
/** Lanes 0 and 1 take the two channels' anti-aliasing filters, 2 and 3
    their reconstruction filters. */
template <typename Lanes, typename Runs>
void loadBank (Lanes& bank, const Runs* runs) noexcept
{
    const Butterworth5::Coeffs* coeffs[4] { &runs[0].aaCoeffs, &runs[1].aaCoeffs, &runs[0].rcCoeffs, &runs[1].rcCoeffs };
    const Butterworth5::State* states[4] { &runs[0].aaState, &runs[1].aaState, &runs[0].rcState, &runs[1].rcState };
    bank.setLanes (coeffs, states);
}
} // namespace

/** Both channels through one four-lane bank: the anti-aliasing filters
    (lanes 0, 1) take this sample while the reconstruction filters (lanes 2,
    3) take the previous one, whose input the clock has just produced. A
    redesign reaches the reconstruction lanes one sample later, when they
    catch up to it. */
template <typename Lanes, bool onTimeline>
void ChorusCoreBBD::processTwo (Run* runs, const ClockLaw& law, const float* centreBuffer, float centreDelayMs, int n) noexcept
{
    Lanes bank;
    loadBank (bank, runs);

    float* const left = runs[0].samples;
    float* const right = runs[1].samples;
    // The rings' state in locals of this function: the stores into the rings
    // and the block cannot then alias it.
    auto bucketsLeft = runs[0].buckets, bucketsRight = runs[1].buckets;
    const int stages = law.stages, half = stages / 2;
    float readLeft = 0.0f, readRight = 0.0f;
    alignas (16) float out[4];
    constexpr int holdReconstruction = 0xc, holdAntiAliasing = 0x3;

    for (int j0 = 0; j0 < n; j0 += controlChunk)
    {
        const int m = std::min (controlChunk, n - j0);
        runControl<2, onTimeline> (runs, law, centreBuffer, centreDelayMs, j0, m);

        for (int k = 0; k < m; ++k)
        {
            const int j = j0 + k;
            const bool newLeft = runs[0].takeDesignAt (k);
            const bool newRight = runs[1].takeDesignAt (k);
            if (newLeft)
                bank.setCoeffs (0, runs[0].aaCoeffs);
            if (newRight)
                bank.setCoeffs (1, runs[1].aaCoeffs);

            bank.process (left[j], right[j], readLeft, readRight, out, j == 0 ? holdReconstruction : 0);

            if (newLeft)
                bank.setCoeffs (2, runs[0].rcCoeffs);
            if (newRight)
                bank.setCoeffs (3, runs[1].rcCoeffs);

            if (j > 0)
            {
                left[j - 1] = out[2];
                right[j - 1] = out[3];
            }
            readLeft = bucketsLeft.tick (out[0], runs[0].ticks[k], stages, half);
            readRight = bucketsRight.tick (out[1], runs[1].ticks[k], stages, half);
        }
    }

    bank.process (0.0f, 0.0f, readLeft, readRight, out, holdAntiAliasing);
    left[n - 1] = out[2];
    right[n - 1] = out[3];

    runs[0].buckets = bucketsLeft;
    runs[1].buckets = bucketsRight;
    for (int lane = 0; lane < 2; ++lane)
    {
        bank.getState (lane, runs[lane].aaState);
        bank.getState (lane + 2, runs[lane].rcState);
    }
}

#if MARIVOLUTE_BBD_VECTOR_LANES
// The loop's lambdas are inlined into each build of it, so the AVX-512
// build compiles them for its own target too.
#if defined (__GNUC__) || defined (__clang__)
 #define MARIVOLUTE_BBD_LAMBDA_INLINE __attribute__ ((always_inline))
#else
 #define MARIVOLUTE_BBD_LAMBDA_INLINE
#endif

/** processTwo staggered by a control chunk instead of a sample: each pass of
    the four-lane bank runs a chunk's input through the anti-aliasing lanes
    and the chunk before's reads through the reconstruction lanes, with
    nothing else in its loop, so the sections' recursions overlap from one
    sample to the next; the chunk's ticks then run on their own, their
    weights from reciprocals worked out for the whole chunk at once. Every
    filter takes the operations processTwo gives it, in the same order, and
    a redesign lands on the same sample; the phase of the ticks is the same
    to the bit, only a tick's weight can differ by a float step or two. The
    first chunk of a block runs its anti-aliasing lanes alone and the last
    its reconstruction lanes alone (the other lanes held). */
template <bool onTimeline, bool wide>
void ChorusCoreBBD::chunks (Run* runs, const ClockLaw& sharedLaw, const float* centreBuffer, float centreDelayMs, int n) noexcept
{
    const ClockLaw law = sharedLaw;
    VectorLanes bank;
    loadBank (bank, runs);

    float* const left = runs[0].samples;
    float* const right = runs[1].samples;
    auto bucketsLeft = runs[0].buckets, bucketsRight = runs[1].buckets;
    const int stages = law.stages, half = stages / 2;

    alignas (16) float out[controlChunk * 4];
    alignas (16) float readsLeft[controlChunk] {}, readsRight[controlChunk] {};

    // The chunk before: where it starts, its length, and where (and to
    // what) its reconstruction lanes change design.
    int before = 0, beforeLength = 0;
    int beforeAt[2] { -1, -1 };
    Butterworth5::Coeffs beforeDesign[2] {};

    // Lanes 0 and 1 (held == 1) or 2 and 3 (held == 2) keep their state
    // over a stretch and are fed silence, the others run.
    constexpr int holdAntiAliasing = 1, holdReconstruction = 2;
    alignas (16) static constexpr float silence[controlChunk] {};
    const bool fused = lanePath == LanePath::fused && hasFusedLanes();
    auto stretch = [&bank, fused] (const float* in0, const float* in1, const float* in2, const float* in3, float* to, int count) noexcept MARIVOLUTE_BBD_LAMBDA_INLINE
    {
        if (fused)
            bank.runStretchFused (in0, in1, in2, in3, to, count);
        else
            bank.runStretch (in0, in1, in2, in3, to, count);
    };
    auto pass = [&bank, &out, &readsLeft, &readsRight, &stretch] (const float* inLeft, const float* inRight, int from, int to, int held) noexcept MARIVOLUTE_BBD_LAMBDA_INLINE
    {
        if (held == 0)
        {
            stretch (inLeft + from, inRight + from, readsLeft + from, readsRight + from, out + 4 * from, to - from);
            return;
        }
        __m128 kept[10];
        std::copy (std::begin (bank.s), std::end (bank.s), kept);
        if (held == holdAntiAliasing)
            stretch (silence, silence, readsLeft + from, readsRight + from, out + 4 * from, to - from);
        else
            stretch (inLeft + from, inRight + from, silence, silence, out + 4 * from, to - from);
        const __m128 hold = held == holdAntiAliasing ? _mm_castsi128_ps (_mm_setr_epi32 (-1, -1, 0, 0))
                                                     : _mm_castsi128_ps (_mm_setr_epi32 (0, 0, -1, -1));
        for (int i = 0; i < 10; ++i)
            bank.s[i] = _mm_or_ps (_mm_and_ps (hold, kept[i]), _mm_andnot_ps (hold, bank.s[i]));
    };

    // The glides' steps are divisions on their own recursions: each chunk's
    // run along with the ticks of the chunk before, so the two overlap,
    // both channels in one register; the clock law and the smoothing's
    // recursion ride along in that register too (the scalar operations lane
    // by lane). The ticks per sample and their reciprocals follow for the
    // whole chunk at once (clocks below). Two sets, one the chunk ticks
    // from, the other the next chunk's.
    GlidePair glides (runs[0].glide, runs[1].glide);
    alignas (16) float smoothedPairs[controlChunk * 2 + 2];
    alignas (16) float clockPairs[2][controlChunk * 2 + 2], inversePairs[2][controlChunk * 2 + 2];
    // The ticks' phases: both rings' at the chunk's start, then after each
    // sample.
    alignas (16) double tickPairs[2][controlChunk * 2], phasePairs[controlChunk * 2 + 2];
    __m128 smoothedClock = _mm_setr_ps (runs[0].smoothedClock, runs[1].smoothedClock, 0.0f, 0.0f);
    const double speeds[2] { runs[0].speed, runs[1].speed }, rate = spec.sampleRate;
    int filling = 0;
    auto control = [&glides, &smoothedPairs, &clockPairs, &smoothedClock, &filling, &law, runs] (int k) noexcept MARIVOLUTE_BBD_LAMBDA_INLINE
    {
        const __m128 delay = glides.next<onTimeline> (_mm_setr_ps (runs[0].clocks[k], runs[1].clocks[k], 0.0f, 0.0f));
        // law.clockFor: limit (min (fs, stages / (2 delay 0.001)), clockMin, clockMax)
        const __m128 buckets = _mm_div_ps (_mm_set1_ps ((float) law.stages), _mm_mul_ps (_mm_mul_ps (_mm_set1_ps (2.0f), delay), _mm_set1_ps (0.001f)));
        const __m128 fast = _mm_min_ps (buckets, _mm_set1_ps (law.fs)), lowest = _mm_set1_ps (law.clockMin);
        const __m128 atLeast = _mm_cmpge_ps (fast, lowest);
        const __m128 clock = _mm_or_ps (_mm_and_ps (atLeast, _mm_min_ps (fast, _mm_set1_ps (law.clockMax))), _mm_andnot_ps (atLeast, lowest));
        _mm_storel_pi ((__m64*) (clockPairs[filling] + 2 * k), clock);
        // law.smooth
        smoothedClock = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (1.0f - law.clockCoeff), clock), _mm_mul_ps (_mm_set1_ps (law.clockCoeff), smoothedClock));
        _mm_storel_pi ((__m64*) (smoothedPairs + 2 * k), smoothedClock);
    };
    // The ticks a sample and their reciprocals of a chunk whose smoothed
    // clocks the loop above has given, in whole registers.
    auto clocks = [&smoothedPairs, &inversePairs, &tickPairs, &speeds, rate] (int set, int count) noexcept MARIVOLUTE_BBD_LAMBDA_INLINE
    {
        double* const ticks = tickPairs[set];
        float* const inverse = inversePairs[set];
        for (int i = 0; i < 2 * count; ++i)
            ticks[i] = (double) smoothedPairs[i];
        if constexpr (onTimeline)
            for (int k = 0; k < count; ++k)
            {
                ticks[2 * k] = ticks[2 * k] * speeds[0] / rate;
                ticks[2 * k + 1] = ticks[2 * k + 1] * speeds[1] / rate;
            }
        else
            for (int i = 0; i < 2 * count; ++i)
                ticks[i] = ticks[i] / rate;
        for (int i = 0; i < 2 * count; ++i)
            inverse[i] = 1.0f / (float) ticks[i];
    };
    const int first = std::min (controlChunk, n);
    glideTargets<2> (runs, law, centreBuffer, centreDelayMs, 0, first);
    for (int k = 0; k < first; ++k)
        control (k);
    clocks (filling, first);

    for (int j0 = 0;; j0 += controlChunk)
    {
        const int m = j0 < n ? std::min (controlChunk, n - j0) : 0;
        const int ticking = filling;
        int at[2] { -1, -1 };
        if (m > 0)
        {
            for (int c = 0; c < 2; ++c)
            {
                runs[c].template lookAtCorner<onTimeline> (law, clockPairs[ticking] + c, 2, m);
                at[c] = runs[c].redesignAt;
            }
        }

        // The pass, cut where a lane takes a new design or a pair of
        // lanes runs out of samples.
        const int span = std::max (m, beforeLength);
        for (int k = 0; k < span;)
        {
            int next = span;
            for (int c = 0; c < 2; ++c)
            {
                if (at[c] == k)
                {
                    runs[c].aaCoeffs = runs[c].redesigned;
                    bank.setCoeffs (c, runs[c].aaCoeffs);
                }
                if (beforeAt[c] == k)
                {
                    runs[c].rcCoeffs = beforeDesign[c];
                    bank.setCoeffs (c + 2, runs[c].rcCoeffs);
                }
                if (at[c] > k)
                    next = std::min (next, at[c]);
                if (beforeAt[c] > k)
                    next = std::min (next, beforeAt[c]);
            }
            if (m > k)
                next = std::min (next, m);
            if (beforeLength > k)
                next = std::min (next, beforeLength);
            pass (left + j0, right + j0, k, next, k >= m ? holdAntiAliasing : (k >= beforeLength ? holdReconstruction : 0));
            k = next;
        }

        for (int k = 0; k < beforeLength; ++k)
        {
            left[before + k] = out[4 * k + 2];
            right[before + k] = out[4 * k + 3];
        }
        if (m == 0)
            break;

        // The next chunk's targets go where this one's were, spent by now.
        const int next = j0 + m, nextLength = next < n ? std::min (controlChunk, n - next) : 0;
        glideTargets<2> (runs, law, centreBuffer, centreDelayMs, next, nextLength);
        filling = ticking ^ 1;
        const double* ticks = tickPairs[ticking];
        const float* inverse = inversePairs[ticking];
       #if MARIVOLUTE_BBD_WIDE_CHUNKS
        if constexpr (wide)
        {
            // The ticks' one recursion, their phases, both rings in one
            // register beside the glides' (the two overlap); whether every
            // sample is the ticks' usual case is checked off that path. The
            // writes, weights and reads then run in sixteen-lane passes.
            __m128d phases = _mm_setr_pd (bucketsLeft.s.phase, bucketsRight.s.phase), usual = _mm_castsi128_pd (_mm_set1_epi32 (-1));
            _mm_store_pd (phasePairs, phases);
            auto phase = [&phases, &usual, &phasePairs, ticks] (int k) noexcept MARIVOLUTE_BBD_LAMBDA_INLINE
            {
                const __m128d zero = _mm_setzero_pd(), one = _mm_set1_pd (1.0);
                const __m128d p = _mm_add_pd (phases, _mm_load_pd (ticks + 2 * k));
                usual = _mm_and_pd (usual, _mm_and_pd (_mm_cmpge_pd (phases, zero), _mm_and_pd (_mm_cmpge_pd (p, zero), _mm_cmplt_pd (p, _mm_set1_pd (2.0)))));
                // tick()'s phase to the bit: p - 1 where p reached a tick, else p.
                const __m128d ticked = _mm_cmpge_pd (p, one);
                phases = _mm_or_pd (_mm_and_pd (ticked, _mm_sub_pd (p, one)), _mm_andnot_pd (ticked, p));
                _mm_store_pd (phasePairs + 2 + 2 * k, phases);
            };
            for (int k = 0; k < nextLength; ++k)
            {
                phase (k);
                control (k);
            }
            for (int k = nextLength; k < m; ++k)
                phase (k);
            const bool usualChunk = _mm_movemask_pd (usual) == 3;
            wideTickChunk (bucketsLeft, 0, out, ticks, inverse, phasePairs, usualChunk, m, stages, half, readsLeft);
            wideTickChunk (bucketsRight, 1, out, ticks, inverse, phasePairs, usualChunk, m, stages, half, readsRight);
        }
        else
       #endif
        {
            for (int k = 0; k < nextLength; ++k)
            {
                readsLeft[k] = bucketsLeft.tickByInverse (out[4 * k], ticks[2 * k], inverse[2 * k], stages, half);
                readsRight[k] = bucketsRight.tickByInverse (out[4 * k + 1], ticks[2 * k + 1], inverse[2 * k + 1], stages, half);
                control (k);
            }
            for (int k = nextLength; k < m; ++k)
            {
                readsLeft[k] = bucketsLeft.tickByInverse (out[4 * k], ticks[2 * k], inverse[2 * k], stages, half);
                readsRight[k] = bucketsRight.tickByInverse (out[4 * k + 1], ticks[2 * k + 1], inverse[2 * k + 1], stages, half);
            }
        }
        if (nextLength > 0)
            clocks (filling, nextLength);

        before = j0;
        beforeLength = m;
        for (int c = 0; c < 2; ++c)
        {
            beforeAt[c] = at[c];
            beforeDesign[c] = runs[c].redesigned;
        }
    }

    runs[0].buckets = bucketsLeft;
    runs[1].buckets = bucketsRight;
    glides.store (runs[0].glide, runs[1].glide);
    alignas (16) float smoothedAtEnd[4];
    _mm_store_ps (smoothedAtEnd, smoothedClock);
    runs[0].smoothedClock = smoothedAtEnd[0];
    runs[1].smoothedClock = smoothedAtEnd[1];
    for (int lane = 0; lane < 2; ++lane)
    {
        bank.getState (lane, runs[lane].aaState);
        bank.getState (lane + 2, runs[lane].rcState);
    }
}

template <bool onTimeline>
void ChorusCoreBBD::processTwoInChunks (Run* runs, const ClockLaw& law, const float* centreBuffer, float centreDelayMs, int n) noexcept
{
    chunks<onTimeline, false> (runs, law, centreBuffer, centreDelayMs, n);
}

 #if MARIVOLUTE_BBD_WIDE_CHUNKS
template <bool onTimeline>
void ChorusCoreBBD::processTwoInChunksWide (Run* runs, const ClockLaw& law, const float* centreBuffer, float centreDelayMs, int n) noexcept
{
    chunks<onTimeline, true> (runs, law, centreBuffer, centreDelayMs, n);
}

namespace
{
/** Asked once when the library loads, so the audio thread never waits on
    a first-use guard. */
const bool wideChunks = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512vl") && __builtin_cpu_supports ("avx2")
           && __builtin_cpu_supports ("fma") && __builtin_cpu_supports ("popcnt");
}();
} // namespace
 #endif
#endif

template <bool onTimeline>
void ChorusCoreBBD::processChannels (Run* runs, int count, const ClockLaw& law, const float* centreBuffer, float centreDelayMs, int n) noexcept
{
    if (count == 1)
        processOne<onTimeline> (runs[0], law, centreBuffer, centreDelayMs, n);
#if MARIVOLUTE_BBD_VECTOR_LANES
    else if (lanePath != LanePath::portable && ! fastmath::useExactForms())
    {
 #if MARIVOLUTE_BBD_WIDE_CHUNKS
        // The plain vector path keeps the build every processor runs, so a
        // processor with AVX-512 still checks it against the exact form.
        if (wideChunks && lanePath != LanePath::vector)
            processTwoInChunksWide<onTimeline> (runs, law, centreBuffer, centreDelayMs, n);
        else
 #endif
            processTwoInChunks<onTimeline> (runs, law, centreBuffer, centreDelayMs, n);
    }
    else if (lanePath != LanePath::portable)
        processTwo<VectorLanes, onTimeline> (runs, law, centreBuffer, centreDelayMs, n);
#endif
    else
        processTwo<PortableLanes, onTimeline> (runs, law, centreBuffer, centreDelayMs, n);
}

void ChorusCoreBBD::process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs)
{
    const int n = (int) block.getNumSamples();
    const int numChannels = std::min ((int) block.getNumChannels(), (int) channelRecords.size());
    const double sampleRate = spec.sampleRate;
    if (n <= 0 || numChannels <= 0 || sampleRate <= 0.0)
        return;

    if (coresupport::processInPreparedPieces (*this, context, block, centreDelayMs, n, (int) spec.maximumBlockSize))
        return;

    // A new delay smoothing time re-times later ramps without a jump.
    const float smoothingMs = std::max (context.tuning (EngineInternals::bbdDelaySmoothingMs), 0.0f);
    if (smoothingMs != lastDelaySmoothingMs)
    {
        const int steps = coresupport::rampSteps (smoothingMs, sampleRate);
        for (auto& record : channelRecords)
            record.delayMs.hold (steps);
        lastDelaySmoothingMs = smoothingMs;
    }

    const auto law = ClockLaw::fromTuning (context, (float) sampleRate);
    const float corner0 = law.startCorner (centreDelayMs);
    const float* centreBuffer = context.centreBuffer (n);
    const bool mono = block.getNumChannels() < 2;
    followTimeline (context, law, centreDelayMs, numChannels, mono);

    for (int first = 0; first < numChannels; first += 2)
    {
        const int count = std::min (2, numChannels - first);
        Run runs[2];
        for (int c = 0; c < count; ++c)
        {
            const int ch = first + c;
            auto& record = channelRecords[(size_t) ch];
            if (record.corner.needsDesign())
            {
                record.antiAliasing.design (corner0, law.fs);
                record.reconstruction.design (corner0, law.fs);
                record.corner.designed = record.corner.target = corner0;
            }
            runs[c].load (record);
            runs[c].lfo = context.lfoFor (ch, mono ? 1 : 2);
            runs[c].samples = block.getChannelPointer ((size_t) ch);
        }

        bool onTimeline = true;
        for (int c = 0; c < count; ++c)
            onTimeline = onTimeline && channelRecords[(size_t) (first + c)].onTimeline;
        if (onTimeline)
            processChannels<true> (runs, count, law, centreBuffer, centreDelayMs, n);
        else
            processChannels<false> (runs, count, law, centreBuffer, centreDelayMs, n);

        for (int c = 0; c < count; ++c)
            runs[c].store();
    }
}

//==============================================================================
void ChorusCoreBBD::followTimeline (const CoreContext& context, const ClockLaw& law, float centreDelayMs, int numChannels, bool mono) noexcept
{
    if (context.stepOffset != 0)
    {
        seek.pending = false;
        return;
    }
    // A step the host gave no place for (it stopped, or this core is not
    // the audible one) plays the clock as it comes.
    for (auto& record : channelRecords)
        record.speed = 1.0;
    if (! seek.pending)
        return;
    seek.pending = false;

    SteadyClock::Motion motion;
    motion.centreMs = centreDelayMs;
    motion.lfoAmplitude = context.lfoAmplitude;
    motion.lfoRate = context.rate;
    motion.glideLength = channelRecords.front().delayMs.length;
    bool toSettle = false;
    for (int ch = 0; ch < numChannels; ++ch)
        toSettle = toSettle || ! channelRecords[(size_t) ch].onTimeline;
    const bool stood = steady.follow (law, motion, toSettle);

    const double fs = spec.sampleRate;
    const double samples = seek.seconds * fs;
    const auto sample = (long long) std::llround (samples);
    const int stepLength = context.stepLength > 0 ? context.stepLength : 1;
    const double pull = 1.0 - std::exp (-(double) stepLength / (pullSeconds * fs));
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto& record = channelRecords[(size_t) ch];
        // The corner is looked at on the timeline's own every 32nd sample.
        record.corner.counter = (int) (((sample % CornerTracker::period) + CornerTracker::period) % CornerTracker::period);
        if (! steady.isValid())
            continue;
        const double turns = seek.lfoTurns + (ch == 0 || mono ? 0.0 : (double) context.lfoOffsetDeg / 360.0);
        if (! record.onTimeline)
        {
            settle (record, law, samples, turns);
            continue;
        }
        // Where the sweep moved this step the ticks run as the clock makes
        // them; where it stood they are drawn back to where the timeline
        // puts them, which the sums of a float clock slowly leave.
        const double expected = steady.meanTicks() * stepLength;
        if (! stood || ! (expected > 0.0))
            continue;
        const double off = std::remainder (record.buckets.state.phase - steady.ticksAt (samples, turns), 1.0);
        if (std::isfinite (off))
            record.speed = 1.0 + juce::jlimit (-maxPullShare, maxPullShare, -off * pull / expected);
    }
}

void ChorusCoreBBD::settle (Channel& record, const ClockLaw& law, double samples, double turns) noexcept
{
    // The state after the sample before: the glide, the smoothed clock and
    // the corner stand where the sweep had put them, and the ticks where
    // it would have summed them from the timeline's start.
    const double before = turns - steady.turnsPerSample();
    const float target = steady.targetAt (before);
    const auto delay = (float) steady.delayAt (before);
    auto& glide = record.delayMs;
    if (glide.length > 1)
    {
        glide.current = delay;
        glide.target = target;
        glide.remaining = glide.length - 1;
        glide.step = (target - delay) / (float) (glide.length - 1);
    }
    else
    {
        glide.settle (target);
    }
    record.smoothedClock = (float) steady.smoothedClockAt (before);

    const double ticks = steady.ticksAt (samples, turns);
    double phase = ticks - std::floor (ticks);
    record.buckets.state.phase = phase >= 0.0 && phase < 1.0 ? phase : 0.0;

    // The corner as the last look before this sample set it.
    const auto sinceLook = 1 + record.corner.counter;
    const float looked = law.cornerFor (law.clockFor ((float) steady.delayAt (turns - sinceLook * steady.turnsPerSample())));
    record.corner.target = looked;
    record.corner.designed = CornerTracker::gridStep (looked);
    record.antiAliasing.design (record.corner.designed, law.fs);
    record.reconstruction.design (record.corner.designed, law.fs);

    record.onTimeline = true;
    record.speed = 1.0;
}
