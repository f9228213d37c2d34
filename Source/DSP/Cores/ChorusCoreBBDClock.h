#pragma once

#include "../CoreContext.h"
#include "../DspMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <vector>

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
 #define MARIVOLUTE_BBD_SELECTS 1
#else
 #define MARIVOLUTE_BBD_SELECTS 0
#endif

/** The clock side of the bucket-brigade core: the law that turns the
    engine's centre delay and LFO into a delay, a bucket clock and a filter
    corner; the glide of the delay; and the ring of buckets the clock fills. */
namespace bbdstages
{
constexpr int minStages = 256;
constexpr int maxStages = 2048;

/** v held to [lo, hi], a NaN passing through (the order juce::jlimit tests in). */
template <typename T>
constexpr T clampTo (T lo, T hi, T v) noexcept
{
    return v < lo ? lo : (hi < v ? hi : v);
}

/** A stage count as the core applies it: 256..2048, truncated; NaN gives 1024. */
inline int clampStages (float stages) noexcept
{
    if (std::isnan (stages))
        return 1024;
    return (int) clampTo ((float) minStages, (float) maxStages, stages);
}

/** The delay, clock and corner law of one sub-block, from the tuning. */
struct ClockLaw
{
    float fs = 48000.0f;
    float clockCoeff = 0.0f;     // one-pole smoothing of the clock
    int stages = 1024;
    float clockMin = 20.0f, clockMax = 48000.0f;          // Hz
    float delayMin = 0.0f, delayMax = 0.0f;                // ms
    float cutMin = 20.0f, cutMax = 20.0f, cutScale = 0.0f; // Hz, Hz, per Hz of clock
    float centreScale = 0.0f, centreBase = 0.0f, depthMs = 0.0f;

    static ClockLaw fromTuning (const CoreContext& context, float sampleRate) noexcept;

    /** The delay (ms) asked for by a centre delay (ms) and an LFO value. */
    float targetDelay (float centreMs, float lfo) const noexcept
    {
        return dspmath::limit ((centreMs - 8.0f) * centreScale + centreBase + depthMs * lfo, delayMin, delayMax);
    }

    /** The clock (Hz) that gives a delay of delayMs through the buckets. */
    float clockFor (float delayMs) const noexcept
    {
        return dspmath::limit (std::min (fs, (float) stages / (2.0f * delayMs * 0.001f)), clockMin, clockMax);
    }

    /** The filter corner (Hz) a clock asks for. */
    float cornerFor (float clock) const noexcept { return dspmath::limit (clock * cutScale, cutMin, cutMax); }

    /** The corner of a fresh design, from the centre delay alone. */
    float startCorner (float centreMs) const noexcept
    {
        const float d0 = dspmath::limit ((centreMs - 8.0f) * centreScale + centreBase, delayMin, delayMax);
        const float clock0 = dspmath::limit (std::min (fs, (float) stages / (2.0f * std::max (d0 * 0.001f, 0.001f))), clockMin, clockMax);
        return cornerFor (clock0);
    }

    /** One step of the clock smoothing. */
    float smooth (float clock, float smoothed) const noexcept { return (1.0f - clockCoeff) * clock + clockCoeff * smoothed; }
};

/** The clock's sweep as it stands while the host plays on: the LFO at one
    amplitude and rate, the centre and the tuning held. Played so since the
    timeline's start, the delay glide, the clock smoothing and the ticks
    they sum would stand at a sample wherever the host started; this works
    that out from the sample and the LFO's turns, so a bounce from the
    middle of a song ticks where one from its start does.

    The sweep over one LFO turn goes through the glide and the smoothing as
    sums of its harmonics (both are one-pole recursions, steady on each);
    the ticks up to a sample are the mean clock's share of every sample so
    far plus the harmonics' own sums, exact for a sweep that repeats. */
class SteadyClock
{
public:
    static constexpr int points = 128;                 // of one LFO turn
    static constexpr int harmonics = points / 2 - 1;

    /** What the sweep is made of besides the law. */
    struct Motion
    {
        float centreMs = 0.0f;
        float lfoAmplitude = 0.0f;   // the LFO plays -amplitude sin (2 pi turns)
        float lfoRate = 0.0f;        // Hz
        int glideLength = 0;         // the delay glide's ramp, samples
    };

    SteadyClock();

    /** Takes the sweep of law and motion; true when both stand as the last
        call gave them: only then does the sweep describe what the core has
        just played. It is worked out then, or at once when `now`, so a sweep
        that moves step after step costs a comparison. */
    bool follow (const ClockLaw& law, const Motion& motion, bool now) noexcept;
    /** True when the sweep last taken is worked out and can be (it cannot
        without an LFO rate, or with a value not finite). */
    bool isValid() const noexcept { return valid; }

    /** Ticks made from the timeline's start to `samples` into it, the LFO
        `turns` turns on there (only the fraction matters). */
    double ticksAt (double samples, double turns) const noexcept;
    /** After the sample the LFO plays at `turns`: the glide's target and
        delay (ms) and the smoothed clock (Hz). */
    float targetAt (double turns) const noexcept;
    double delayAt (double turns) const noexcept { return sum (delays, turns); }
    double smoothedClockAt (double turns) const noexcept { return sum (clocks, turns); }
    /** LFO turns a sample. */
    double turnsPerSample() const noexcept { return turnsPerStep; }
    /** The clock's mean, ticks a sample. */
    double meanTicks() const noexcept { return ticks[0].real(); }

private:
    using Harmonics = std::array<std::complex<double>, (size_t) harmonics + 1>;
    static double sum (const Harmonics& h, double turns) noexcept;
    void analyse (const std::array<double, points>& values, Harmonics& out) const noexcept;

    std::array<std::complex<double>, points> roots {};   // e^(-2 pi i j / points)
    ClockLaw law;
    Motion motion;
    void workOut() noexcept;

    bool valid = false, worked = false, taken = false;
    double turnsPerStep = 0.0;
    Harmonics delays {}, clocks {}, ticks {}, sums {};
};

/** The delay's linear glide: a new target starts a ramp of `length` steps
    from where the delay stands (a jump when the length is 0). */
struct DelayGlide
{
    float current = 0.0f, target = 0.0f;
    int remaining = 0;
    float step = 0.0f;
    int length = 0;

    void setTarget (float newTarget) noexcept
    {
        if (length <= 0)
        {
            current = target = newTarget;
            remaining = 0;
            return;
        }
        target = newTarget;
        remaining = length;
        step = (target - current) / (float) length;
    }

    float next() noexcept
    {
        if (remaining <= 0)
            return target;
        --remaining;
        current = remaining > 0 ? current + step : target;
        return current;
    }

    /** Stops at the current value and takes a new ramp length for later ramps. */
    void hold (int newLength) noexcept
    {
        target = current;
        remaining = 0;
        step = 0.0f;
        length = newLength;
    }

    /** Stands still at ms. */
    void settle (float ms) noexcept
    {
        current = target = ms;
        remaining = 0;
        step = 0.0f;
    }

    /** The delay of the next sample when the target is newTarget: a target
        that moved restarts the ramp; a non-finite delay jumps to the target. */
    float follow (float newTarget) noexcept
    {
        if (! dspmath::approximatelyEqual (newTarget, target))
            setTarget (newTarget);
        return stepTowards (newTarget);
    }

    /** follow() with the ramp restarted at every sample, the target moved or
        not: a glide of 1 / length of the way a sample, which a sweep that
        stands still at an end of the delay (a held target would finish its
        ramp in a straight line) keeps as it is. On the host's timeline the
        core glides so, the one form whose steady sweep its harmonics give. */
    float track (float newTarget) noexcept
    {
        setTarget (newTarget);
        return stepTowards (newTarget);
    }

    /** One step of the ramp; a non-finite delay jumps to newTarget. */
    float stepTowards (float newTarget) noexcept
    {
        float delay = next();
        if (! std::isfinite (delay))
        {
            current = target = newTarget;
            remaining = 0;
            delay = newTarget;
        }
        return delay;
    }
};

/** The ring of buckets: the anti-aliased input is sampled onto it at every
    clock tick and read half a ring behind, so the delay is half the stage
    count in ticks. The ring always holds the largest stage count, so the
    count can change without allocation. */
class BucketRing
{
public:
    struct State
    {
        int writeIndex = 0;
        double phase = 0.0;      // fractional ticks not yet emitted, in [0, 1)
        float newestRead = 0.0f, previousRead = 0.0f;
        float lastInput = 0.0f;  // the anti-aliased input of the previous sample
    };

    /** Most samples one call of wideTickChunk() takes. */
    static constexpr int maxChunk = 32;

    /** The ring in use over one sub-block, its state held in locals. */
    struct Run
    {
        State s;
        float* ring = nullptr;

        /** One sample: e (the anti-aliased input) goes onto the ring at every
            tick that falls inside this sample, interpolated between the
            previous input and e; g is the clock over the sample rate (ticks
            per sample); the ring reads stages / 2 (half) ticks behind. Returns the reads interpolated by the phase left
            over, the value the reconstruction filter takes. */
        inline float tick (float e, double g, int stages, int half) noexcept
        {
            return step<false> (e, g, 0.0f, stages, half);
        }

        /** tick() with the weight of the usual case from inverseG (1 / g,
            worked out ahead for a whole chunk) in place of a division per
            sample. The phase, the writes' places and the reads are tick()'s
            to the bit; a weight may differ by a float step or two. */
        inline float tickByInverse (float e, double g, float inverseG, int stages, int half) noexcept
        {
            return step<true> (e, g, inverseG, stages, half);
        }

        template <bool byInverse>
        inline float step (float e, double g, float inverseG, int stages, int half) noexcept
        {
            const double f = s.phase;
            const double p = f + g;

            if (f >= 0.0 && p >= 0.0 && p < 2.0)
            {
                // The usual case: the phase starts inside [0, 1) and gains less
                // than a whole tick, so one tick falls inside this sample exactly
                // when it passes 1. No branch on which: the bucket is always
                // written (a write without a tick lands in the slot the next tick
                // overwrites, which nothing reads before then) and the reads and
                // the phase are kept or moved on by selection, which also keeps
                // the phase's own recursion short.
                // The index stays below the stage count except after a change of
                // it, which the remainder handles once.
                const int advanced = s.writeIndex + 1 < stages ? s.writeIndex + 1 : (s.writeIndex + 1) % stages;
                const int readIndex = advanced + stages - half;
               #if MARIVOLUTE_BBD_SELECTS
                // Written as masks: a compiler left to it branches on the tick,
                // which a moving clock makes a guess the processor often gets
                // wrong, throwing away the glide and filter work beside it.
                // The same values as the plain form below, to the bit.
                const __m128d ticked = _mm_cmpge_sd (_mm_set_sd (p), _mm_set_sd (1.0));
                const __m128 tickedLane = _mm_castpd_ps (_mm_unpacklo_pd (ticked, ticked));
                __m128 w;
                if constexpr (byInverse)
                    w = _mm_set_ss ((float) (1.0 - f) * inverseG);
                else
                    w = _mm_cvtsd_ss (_mm_setzero_ps(), _mm_min_sd (_mm_set_sd (1.0), _mm_max_sd (_mm_setzero_pd(), _mm_set_sd ((1.0 - f) / g))));
                // min (hi, max (lo, v)) is clampTo (lo, hi, v), a NaN included.
                const float weight = _mm_cvtss_f32 (_mm_min_ss (_mm_set_ss (1.0f), _mm_max_ss (_mm_setzero_ps(), w)));
                ring[s.writeIndex] = (1.0f - weight) * s.lastInput + weight * e;
                const float read = ring[readIndex >= stages ? readIndex - stages : readIndex];
                const __m128 newest = _mm_set_ss (s.newestRead);
                s.previousRead = _mm_cvtss_f32 (_mm_or_ps (_mm_and_ps (tickedLane, newest), _mm_andnot_ps (tickedLane, _mm_set_ss (s.previousRead))));
                s.newestRead = _mm_cvtss_f32 (_mm_or_ps (_mm_and_ps (tickedLane, _mm_set_ss (read)), _mm_andnot_ps (tickedLane, newest)));
                const int moved = _mm_cvtsi128_si32 (_mm_castpd_si128 (ticked));
                s.writeIndex = (advanced & moved) | (s.writeIndex & ~moved);
                s.phase = _mm_cvtsd_f64 (_mm_sub_sd (_mm_set_sd (p), _mm_and_pd (ticked, _mm_set_sd (1.0))));
               #else
                const bool ticked = p >= 1.0;
                float w;
                if constexpr (byInverse)
                    w = clampTo (0.0f, 1.0f, (float) (1.0 - f) * inverseG);
                else
                    w = (float) clampTo (0.0, 1.0, (1.0 - f) / g);
                ring[s.writeIndex] = (1.0f - w) * s.lastInput + w * e;
                const float read = ring[readIndex >= stages ? readIndex - stages : readIndex];
                s.previousRead = ticked ? s.newestRead : s.previousRead;
                s.newestRead = ticked ? read : s.newestRead;
                s.writeIndex = ticked ? advanced : s.writeIndex;
                s.phase = ticked ? p - 1.0 : p;
               #endif
            }
            else
            {
                s.phase = p;
                const int h = (int) f;
                // The clock never exceeds the sample rate by more than a hertz, so
                // at most two ticks fall inside one sample; the bound only guards
                // the loop.
                const int ticks = clampTo (0, stages, (int) p - h);
                for (int k = 0; k < ticks; ++k)
                {
                    const float w = (float) clampTo (0.0, 1.0, ((double) (h + k + 1) - f) / g);
                    ring[s.writeIndex] = (1.0f - w) * s.lastInput + w * e;
                    s.previousRead = s.newestRead;
                    s.writeIndex = s.writeIndex + 1 < stages ? s.writeIndex + 1 : (s.writeIndex + 1) % stages;
                    const int readIndex = s.writeIndex + stages - half;
                    s.newestRead = ring[readIndex >= stages ? readIndex - stages : readIndex];
                }
                s.phase -= ticks;
                if (! (s.phase >= 0.0 && s.phase < 1.0))
                    s.phase = 0.0;
            }

            s.lastInput = e;
            const float frac = (float) s.phase;
            return (s.newestRead - s.previousRead) * frac + s.previousRead;
        }
    };

    /** Sizes the ring (zeroed) and clears the state. */
    void prepare()
    {
        storage.assign ((size_t) maxStages, 0.0f);
        state = {};
    }

    void clear() noexcept
    {
        std::fill (storage.begin(), storage.end(), 0.0f);
        state = {};
    }

    Run start() noexcept { return { state, storage.data() }; }
    void finish (const Run& run) noexcept { state = run.s; }

    const std::vector<float>& buckets() const noexcept { return storage; }

    State state;

private:
    std::vector<float> storage;
};
} // namespace bbdstages
