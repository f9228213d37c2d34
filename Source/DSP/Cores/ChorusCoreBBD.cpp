#include "ChorusCoreBBD.h"
#include "CoreSupport.h"

#include <cmath>

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
 #define MARIVOLUTE_BBD_PAIRED 1
#else
 #define MARIVOLUTE_BBD_PAIRED 0
#endif

using namespace coresupport;
using dspmath::limit;

#if defined (__GNUC__) || defined (__clang__)
 #define FORCE_INLINE_LAMBDA __attribute__ ((always_inline))
#else
 #define FORCE_INLINE_LAMBDA
#endif

namespace
{
constexpr float defaultDelayMs = 20.0f;

/** 2 sin (theta) of the two conjugate pole pairs of a fifth-order
    Butterworth (theta = pi / 10 and 3 pi / 10), worked out once rather than
    at every redesign. */
const double butterworthTwoSines[2] { 2.0 * std::sin (juce::MathConstants<double>::pi / 10.0),
                                      2.0 * std::sin (3.0 * juce::MathConstants<double>::pi / 10.0) };

/** One sample through the sections; the filter's processSample, written
    over plain arrays so that a copy held in locals stays in registers. */
forcedinline float filterSample (const std::array<float, 13>& coeffs, std::array<float, 10>& state, float x) noexcept
{
    float y = coeffs[0] * x + coeffs[1] * state[0] - coeffs[2] * state[1];
    state[0] = x;
    state[1] = y;

    for (int s = 0; s < 2; ++s)
    {
        const float* c = coeffs.data() + 3 + 5 * s;
        float* st = state.data() + 2 + 4 * s;
        const float u = y;
        y = c[0] * u + c[1] * st[0] + c[2] * st[1] - c[3] * st[2] - c[4] * st[3];
        st[1] = st[0];
        st[0] = u;
        st[3] = st[2];
        st[2] = y;
    }

    // Recover from a non-finite input rather than carry it forever.
    if (! std::isfinite (y))
    {
        state.fill (0.0f);
        return 0.0f;
    }
    return y;
}

#if MARIVOLUTE_BBD_PAIRED

/** Four fifth-order filters at once, one per lane. Every lane takes exactly
    the operations of filterSample, in the same order, so each filter's output
    is the one it would give alone. */
struct LaneFilters
{
    __m128 c[13] {};
    __m128 s[10] {};

    static __m128 withLane (__m128 v, int lane, float value) noexcept
    {
        alignas (16) float f[4];
        _mm_store_ps (f, v);
        f[lane] = value;
        return _mm_load_ps (f);
    }

    void setCoeffs (int lane, const std::array<float, 13>& coeffs) noexcept
    {
        for (int k = 0; k < 13; ++k)
            c[k] = withLane (c[k], lane, coeffs[(size_t) k]);
    }

    void setState (int lane, const std::array<float, 10>& state) noexcept
    {
        for (int k = 0; k < 10; ++k)
            s[k] = withLane (s[k], lane, state[(size_t) k]);
    }

    void getState (int lane, std::array<float, 10>& state) const noexcept
    {
        for (int k = 0; k < 10; ++k)
        {
            alignas (16) float f[4];
            _mm_store_ps (f, s[k]);
            state[(size_t) k] = f[lane];
        }
    }

    forcedinline __m128 process (__m128 x) noexcept
    {
        __m128 y = _mm_sub_ps (_mm_add_ps (_mm_mul_ps (c[0], x), _mm_mul_ps (c[1], s[0])), _mm_mul_ps (c[2], s[1]));
        s[0] = x;
        s[1] = y;

        for (int k = 0; k < 2; ++k)
        {
            const __m128* cc = c + 3 + 5 * k;
            __m128* st = s + 2 + 4 * k;
            const __m128 u = y;
            y = _mm_add_ps (_mm_mul_ps (cc[0], u), _mm_mul_ps (cc[1], st[0]));
            y = _mm_add_ps (y, _mm_mul_ps (cc[2], st[1]));
            y = _mm_sub_ps (y, _mm_mul_ps (cc[3], st[2]));
            y = _mm_sub_ps (y, _mm_mul_ps (cc[4], st[3]));
            st[1] = st[0];
            st[0] = u;
            st[3] = st[2];
            st[2] = y;
        }

        // A lane that went non-finite starts again from silence, as a lone
        // filter would (y - y is zero exactly when y is finite).
        const __m128 finite = _mm_cmpeq_ps (_mm_sub_ps (y, y), _mm_setzero_ps());
        if (_mm_movemask_ps (finite) != 0xf)
        {
            for (auto& v : s)
                v = _mm_and_ps (v, finite);
            y = _mm_and_ps (y, finite);
        }
        return y;
    }

    /** process, leaving the state of the lanes set in `hold` as it was. */
    __m128 processHolding (__m128 x, __m128 hold) noexcept
    {
        __m128 before[10];
        std::copy (std::begin (s), std::end (s), before);
        const __m128 y = process (x);
        for (int k = 0; k < 10; ++k)
            s[k] = _mm_or_ps (_mm_and_ps (hold, before[k]), _mm_andnot_ps (hold, s[k]));
        return y;
    }
};
#endif
} // namespace

//==============================================================================
void ChorusCoreBBD::Butterworth5::design (float cornerHz, float sampleRate) noexcept
{
    const double fs = sampleRate;
    const double fc = juce::jlimit (20.0, std::max (20.0, 0.49 * fs), (double) cornerHz);
    const double K = 1.0 / std::tan (juce::MathConstants<double>::pi * fc / fs);

    coeffs[0] = (float) (1.0 / (1.0 + K));
    coeffs[1] = coeffs[0];
    coeffs[2] = (float) ((1.0 - K) / (1.0 + K));

    for (int s = 0; s < 2; ++s)
    {
        const double twoSin = butterworthTwoSines[s];
        const double r = K * K + twoSin * K + 1.0;
        float* c = coeffs.data() + 3 + 5 * s;
        c[0] = (float) (1.0 / r);
        c[1] = (float) (2.0 / r);
        c[2] = (float) (1.0 / r);
        c[3] = (float) (2.0 * (1.0 - K * K) / r);
        c[4] = (float) ((K * K - twoSin * K + 1.0) / r);
    }
}

float ChorusCoreBBD::Butterworth5::processSample (float x) noexcept
{
    return filterSample (coeffs, state, x);
}

//==============================================================================
void ChorusCoreBBD::LinearRamp::setTarget (float newTarget) noexcept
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

float ChorusCoreBBD::LinearRamp::next() noexcept
{
    if (remaining <= 0)
        return target;
    --remaining;
    current = remaining > 0 ? current + step : target;
    return current;
}

void ChorusCoreBBD::LinearRamp::hold (int newLength) noexcept
{
    target = current;
    remaining = 0;
    step = 0.0f;
    length = newLength;
}

//==============================================================================
ChorusCoreBBD::ChorusCoreBBD() = default;

int ChorusCoreBBD::clampStages (float stages) noexcept
{
    if (std::isnan (stages))
        return 1024;
    return (int) juce::jlimit ((float) minStages, (float) maxStages, stages);
}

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

    int stages = 1024;
    float delayMaxSeconds = 0.1f;
    if (! view.isEmpty())
    {
        stages = clampStages (liveTuning (view, EngineInternals::bbdStages));
        delayMaxSeconds = std::max (liveTuning (view, EngineInternals::bbdDelayMaxMs) * 0.001f, 0.001f);
    }

    const float fs = (float) spec.sampleRate;
    const float corner = prepareCorner (stages, delayMaxSeconds, fs);

    Butterworth5 designed;
    if (fs > 0.0f)
        designed.design (corner, fs);

    for (auto& record : channelRecords)
    {
        record.ring.assign ((size_t) maxStages, 0.0f);
        record.writeIndex = 0;
        record.phase = 0.0;
        record.newestRead = record.previousRead = 0.0f;
        record.lastInput = 0.0f;
        record.antiAliasing.coeffs = designed.coeffs;
        record.reconstruction.coeffs = designed.coeffs;
        record.antiAliasing.clearState();
        record.reconstruction.clearState();
        record.delayMs.current = record.delayMs.target = defaultDelayMs;
        record.delayMs.remaining = 0;
        record.delayMs.step = 0.0f;
        record.delayMs.length = rampSteps (defaultDelayMs, spec.sampleRate);
        record.targetCorner = corner;
        record.designedCorner = corner;
        record.cornerCounter = 0;
    }
}

void ChorusCoreBBD::reset()
{
    for (auto& record : channelRecords)
    {
        std::fill (record.ring.begin(), record.ring.end(), 0.0f);
        record.writeIndex = 0;
        record.phase = 0.0;
        record.newestRead = record.previousRead = 0.0f;
        record.lastInput = 0.0f;
        record.antiAliasing.clearState();
        record.reconstruction.clearState();
        record.smoothedClock = 5000.0f;
        record.targetCorner = 0.0f;
        record.delayMs.current = record.delayMs.target = defaultDelayMs;
        record.delayMs.remaining = 0;
        record.delayMs.step = 0.0f;
        record.cornerCounter = 0;
        record.designedCorner = -1.0f;
    }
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

    const float fs = (float) sampleRate;

    // 1. Delay smoothing time: a change re-times later ramps without a jump.
    const float smoothingMs = std::max (tuning (context, EngineInternals::bbdDelaySmoothingMs), 0.0f);
    if (smoothingMs != lastDelaySmoothingMs)
    {
        const int steps = rampSteps (smoothingMs, sampleRate);
        for (auto& record : channelRecords)
            record.delayMs.hold (steps);
        lastDelaySmoothingMs = smoothingMs;
    }

    // 2..6. Clock and filter limits of this sub-block.
    const float clockCoeff = std::exp (-1.0f / (std::max (tuning (context, EngineInternals::bbdClockSmoothingMs), 0.001f) * 0.001f * fs));
    const int stages = clampStages (tuning (context, EngineInternals::bbdStages));
    // A bucket cannot be clocked faster than the sample rate: a minimum clock
    // above it is held there so the ticks of one sample stay bounded.
    const float clockMin = std::min (std::max (tuning (context, EngineInternals::bbdClockMinHz), 20.0f), std::max (fs, 20.0f));
    float clockMax = std::min (juce::jlimit (0.05f, 1.0f, tuning (context, EngineInternals::bbdClockMaxRatio)) * fs, fs);
    clockMax = std::max (clockMax, clockMin + 1.0f);

    const float delayMin = std::max ((float) stages / (2.0f * clockMax) * 1000.0f, tuning (context, EngineInternals::bbdDelayMinMs));
    const float delayMax = std::max (tuning (context, EngineInternals::bbdDelayMaxMs), delayMin);

    const float cutMin = std::max (tuning (context, EngineInternals::bbdFilterCutoffMinHz), 20.0f);
    const float cutMax = std::max (std::min (juce::jlimit (0.1f, 0.5f, tuning (context, EngineInternals::bbdFilterMaxRatio)) * fs,
                                             std::max (tuning (context, EngineInternals::bbdFilterCutoffMaxHz), cutMin)),
                                   cutMin);
    const float cutScale = std::max (tuning (context, EngineInternals::bbdFilterCutoffScale), 0.0f);

    const float centreScale = tuning (context, EngineInternals::bbdCentreScale);
    const float centreBase = tuning (context, EngineInternals::bbdCentreBaseMs);
    const float depthMs = tuning (context, EngineInternals::bbdDepthMs);

    auto clockForDelay = [&] (float delayMsValue) noexcept
    {
        return limit (std::min (fs, (float) stages / (2.0f * delayMsValue * 0.001f)), clockMin, clockMax);
    };

    // 7. Corner for a fresh design, from the block's centre argument.
    const float d0 = limit ((centreDelayMs - 8.0f) * centreScale + centreBase, delayMin, delayMax);
    const float clock0 = limit (std::min (fs, (float) stages / (2.0f * std::max (d0 * 0.001f, 0.001f))), clockMin, clockMax);
    const float corner0 = limit (clock0 * cutScale, cutMin, cutMax);

    const float* centreBuffer = context.centreBuffer (n);
    const bool mono = block.getNumChannels() < 2;

    // The running state of a channel, worked on in locals (the filters
    // included) so nothing is re-read from memory after every store into the
    // ring, and written back once at the end.
    struct Run
    {
        Channel* record = nullptr;
        const float* lfo = nullptr;
        float* samples = nullptr;
        LinearRamp ramp;
        std::array<float, 13> aaCoeffs {}, rcCoeffs {};
        std::array<float, 10> aaState {}, rcState {};
        float smoothedClock = 0.0f;
        double phase = 0.0;
        int writeIndex = 0;
        float newestRead = 0.0f, previousRead = 0.0f, lastInput = 0.0f;
        int cornerCounter = 0;
        float targetCorner = 0.0f, designedCorner = 0.0f;
        float* ring = nullptr;

        void load (Channel& r) noexcept
        {
            record = &r;
            ramp = r.delayMs;
            aaCoeffs = r.antiAliasing.coeffs;
            rcCoeffs = r.reconstruction.coeffs;
            aaState = r.antiAliasing.state;
            rcState = r.reconstruction.state;
            smoothedClock = r.smoothedClock;
            phase = r.phase;
            writeIndex = r.writeIndex;
            newestRead = r.newestRead;
            previousRead = r.previousRead;
            lastInput = r.lastInput;
            cornerCounter = r.cornerCounter;
            targetCorner = r.targetCorner;
            designedCorner = r.designedCorner;
            ring = r.ring.data();
        }

        void store() const noexcept
        {
            auto& r = *record;
            r.delayMs = ramp;
            r.antiAliasing.coeffs = aaCoeffs;
            r.reconstruction.coeffs = rcCoeffs;
            r.antiAliasing.state = aaState;
            r.reconstruction.state = rcState;
            r.smoothedClock = smoothedClock;
            r.phase = phase;
            r.writeIndex = writeIndex;
            r.newestRead = newestRead;
            r.previousRead = previousRead;
            r.lastInput = lastInput;
            r.cornerCounter = cornerCounter;
            r.targetCorner = targetCorner;
            r.designedCorner = designedCorner;
        }
    };

    const int half = stages / 2;

    // The delay, clock and corner of one sample, leaving the smoothed clock
    // in the run; true when the filters were redesigned.
    auto control = [&] (Run& r, int j) noexcept FORCE_INLINE_LAMBDA -> bool
    {
        const float c = centreAt (centreBuffer, j, centreDelayMs);
        const float target = limit ((c - 8.0f) * centreScale + centreBase + depthMs * r.lfo[j], delayMin, delayMax);
        if (! dspmath::approximatelyEqual (target, r.ramp.target))
            r.ramp.setTarget (target);
        float delay = r.ramp.next();
        if (! std::isfinite (delay))
        {
            r.ramp.current = r.ramp.target = target;
            r.ramp.remaining = 0;
            delay = target;
        }

        const float clock = clockForDelay (delay);
        bool redesigned = false;

        if (++r.cornerCounter >= 32)
        {
            r.cornerCounter = 0;
            r.targetCorner = limit (clock * cutScale, cutMin, cutMax);
            if (std::abs (r.targetCorner - r.designedCorner) >= 10.0f)
            {
                // Both filters always share one design.
                Butterworth5 designed;
                designed.design (r.targetCorner, fs);
                r.aaCoeffs = r.rcCoeffs = designed.coeffs;
                r.designedCorner = r.targetCorner;
                redesigned = true;
            }
        }

        r.smoothedClock = (1.0f - clockCoeff) * clock + clockCoeff * r.smoothedClock;
        return redesigned;
    };

    // The bucket clock: the filtered input e is sampled onto the ring at
    // every tick that falls inside this sample, interpolated between the
    // previous and the current filtered input. Returns the interpolated read
    // that goes on to the reconstruction filter.
    auto clockTicks = [&] (Run& r, float e, double g) noexcept FORCE_INLINE_LAMBDA -> float
    {
        const double f = r.phase;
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
            const bool tick = p >= 1.0;
            const float w = (float) juce::jlimit (0.0, 1.0, (1.0 - f) / g);
            r.ring[r.writeIndex] = (1.0f - w) * r.lastInput + w * e;
            // The index stays below the stage count except after a change of
            // it, which the remainder handles once.
            const int advanced = r.writeIndex + 1 < stages ? r.writeIndex + 1 : (r.writeIndex + 1) % stages;
            const int readIndex = advanced + stages - half;
            const float read = r.ring[readIndex >= stages ? readIndex - stages : readIndex];
            r.previousRead = tick ? r.newestRead : r.previousRead;
            r.newestRead = tick ? read : r.newestRead;
            r.writeIndex = tick ? advanced : r.writeIndex;
            r.phase = tick ? p - 1.0 : p;
        }
        else
        {
            r.phase = p;
            const int h = (int) f;
            // The clock never exceeds the sample rate by more than a hertz, so
            // at most two ticks fall inside one sample; the bound only guards
            // the loop.
            const int ticks = juce::jlimit (0, stages, (int) p - h);
            for (int k = 0; k < ticks; ++k)
            {
                const float w = (float) juce::jlimit (0.0, 1.0, ((double) (h + k + 1) - f) / g);
                r.ring[r.writeIndex] = (1.0f - w) * r.lastInput + w * e;
                r.previousRead = r.newestRead;
                r.writeIndex = r.writeIndex + 1 < stages ? r.writeIndex + 1 : (r.writeIndex + 1) % stages;
                const int readIndex = r.writeIndex + stages - half;
                r.newestRead = r.ring[readIndex >= stages ? readIndex - stages : readIndex];
            }
            r.phase -= ticks;
            if (! (r.phase >= 0.0 && r.phase < 1.0))
                r.phase = 0.0;
        }

        r.lastInput = e;
        const float frac = (float) r.phase;
        return (r.newestRead - r.previousRead) * frac + r.previousRead;
    };

    auto step = [&] (Run& r, int j) noexcept FORCE_INLINE_LAMBDA
    {
        control (r, j);
        const float e = filterSample (r.aaCoeffs, r.aaState, r.samples[j]);
        r.samples[j] = filterSample (r.rcCoeffs, r.rcState, clockTicks (r, e, (double) r.smoothedClock / sampleRate));
    };

    // Channels are independent: two at a time, sample by sample, so the
    // recursions of one overlap those of the other.
    for (int first = 0; first < numChannels; first += 2)
    {
        const int count = std::min (2, numChannels - first);
        Run runs[2];
        for (int c = 0; c < count; ++c)
        {
            const int ch = first + c;
            auto& record = channelRecords[(size_t) ch];
            const bool designedOk = std::isfinite (record.designedCorner) && record.designedCorner > 0.0f;
            const bool targetOk = std::isfinite (record.targetCorner) && record.targetCorner > 0.0f;
            if (! designedOk || ! targetOk)
            {
                record.antiAliasing.design (corner0, fs);
                record.reconstruction.design (corner0, fs);
                record.designedCorner = record.targetCorner = corner0;
            }
            runs[c].load (record);
            runs[c].lfo = context.lfoFor (ch, mono ? 1 : 2);
            runs[c].samples = block.getChannelPointer ((size_t) ch);
        }

        if (count == 2)
        {
           #if MARIVOLUTE_BBD_PAIRED
            // One four-lane filter bank: the anti-aliasing filters of both
            // channels (lanes 0, 1) take this sample while the reconstruction
            // filters (lanes 2, 3) take the previous one, whose input the
            // clock has just produced. A redesign reaches the reconstruction
            // lanes one sample later, when they catch up to it.
            LaneFilters bank;
            for (int lane = 0; lane < 2; ++lane)
            {
                bank.setCoeffs (lane, runs[lane].aaCoeffs);
                bank.setState (lane, runs[lane].aaState);
                bank.setCoeffs (lane + 2, runs[lane].rcCoeffs);
                bank.setState (lane + 2, runs[lane].rcState);
            }
            float* const left = runs[0].samples;
            float* const right = runs[1].samples;
            float readLeft = 0.0f, readRight = 0.0f;
            const __m128 holdLastTwo = _mm_castsi128_ps (_mm_setr_epi32 (0, 0, -1, -1));
            const __m128 holdFirstTwo = _mm_castsi128_ps (_mm_setr_epi32 (-1, -1, 0, 0));

            // The control side runs ahead in chunks of a corner period, so at
            // most one redesign per channel falls inside a chunk: the delay
            // targets and clocks in vector passes, the glide and the clock
            // smoothing in scalar ones, leaving the per-sample loop only the
            // filters and the bucket clock.
            constexpr int chunk = 32;
            // Targets, then clocks; delays, then smoothed clocks.
            alignas (16) float targets[2][chunk], delays[2][chunk];
            double steps[2][chunk];
            int redesignAt[2];

            for (int j0 = 0; j0 < n; j0 += chunk)
            {
                const int m = std::min (chunk, n - j0);

                for (int c = 0; c < 2; ++c)
                {
                    const float* lfo = runs[c].lfo + j0;
                    float* t = targets[c];
                    if (centreBuffer != nullptr)
                        for (int k = 0; k < m; ++k)
                            t[k] = limit ((centreBuffer[j0 + k] - 8.0f) * centreScale + centreBase + depthMs * lfo[k], delayMin, delayMax);
                    else
                        for (int k = 0; k < m; ++k)
                            t[k] = limit ((centreDelayMs - 8.0f) * centreScale + centreBase + depthMs * lfo[k], delayMin, delayMax);
                }

                // The glide's step is a division on its own recursion: the two
                // channels' glides run in one loop, in locals, so they overlap.
                LinearRamp rampLeft = runs[0].ramp, rampRight = runs[1].ramp;
                auto glide = [] (LinearRamp& ramp, float target) noexcept FORCE_INLINE_LAMBDA
                {
                    if (! dspmath::approximatelyEqual (target, ramp.target))
                        ramp.setTarget (target);
                    float delay = ramp.next();
                    if (! std::isfinite (delay))
                    {
                        ramp.current = ramp.target = target;
                        ramp.remaining = 0;
                        delay = target;
                    }
                    return delay;
                };
                for (int k = 0; k < m; ++k)
                {
                    delays[0][k] = glide (rampLeft, targets[0][k]);
                    delays[1][k] = glide (rampRight, targets[1][k]);
                }
                runs[0].ramp = rampLeft;
                runs[1].ramp = rampRight;

                for (int c = 0; c < 2; ++c)
                {
                    Run& r = runs[c];
                    float* clocks = targets[c];
                    for (int k = 0; k < m; ++k)
                        clocks[k] = clockForDelay (delays[c][k]);

                    redesignAt[c] = -1;
                    for (int k = 0; k < m; ++k)
                    {
                        if (++r.cornerCounter >= 32)
                        {
                            r.cornerCounter = 0;
                            r.targetCorner = limit (clocks[k] * cutScale, cutMin, cutMax);
                            if (std::abs (r.targetCorner - r.designedCorner) >= 10.0f)
                            {
                                // Both filters always share one design.
                                Butterworth5 designed;
                                designed.design (r.targetCorner, fs);
                                r.aaCoeffs = r.rcCoeffs = designed.coeffs;
                                r.designedCorner = r.targetCorner;
                                redesignAt[c] = k;
                            }
                        }
                    }
                }

                float smoothedLeft = runs[0].smoothedClock, smoothedRight = runs[1].smoothedClock;
                for (int k = 0; k < m; ++k)
                {
                    smoothedLeft = (1.0f - clockCoeff) * targets[0][k] + clockCoeff * smoothedLeft;
                    smoothedRight = (1.0f - clockCoeff) * targets[1][k] + clockCoeff * smoothedRight;
                    delays[0][k] = smoothedLeft;
                    delays[1][k] = smoothedRight;
                }
                runs[0].smoothedClock = smoothedLeft;
                runs[1].smoothedClock = smoothedRight;

                for (int c = 0; c < 2; ++c)
                    for (int k = 0; k < m; ++k)
                        steps[c][k] = (double) delays[c][k] / sampleRate;

                for (int k = 0; k < m; ++k)
                {
                    const int j = j0 + k;
                    if (k == redesignAt[0])
                        bank.setCoeffs (0, runs[0].aaCoeffs);
                    if (k == redesignAt[1])
                        bank.setCoeffs (1, runs[1].aaCoeffs);

                    const __m128 x = _mm_setr_ps (left[j], right[j], readLeft, readRight);
                    alignas (16) float y[4];
                    if (j == 0)
                        _mm_store_ps (y, bank.processHolding (x, holdLastTwo));
                    else
                        _mm_store_ps (y, bank.process (x));

                    if (k == redesignAt[0])
                        bank.setCoeffs (2, runs[0].rcCoeffs);
                    if (k == redesignAt[1])
                        bank.setCoeffs (3, runs[1].rcCoeffs);

                    if (j > 0)
                    {
                        left[j - 1] = y[2];
                        right[j - 1] = y[3];
                    }
                    readLeft = clockTicks (runs[0], y[0], steps[0][k]);
                    readRight = clockTicks (runs[1], y[1], steps[1][k]);
                }
            }

            {
                alignas (16) float y[4];
                _mm_store_ps (y, bank.processHolding (_mm_setr_ps (0.0f, 0.0f, readLeft, readRight), holdFirstTwo));
                left[n - 1] = y[2];
                right[n - 1] = y[3];
            }

            for (int lane = 0; lane < 2; ++lane)
            {
                bank.getState (lane, runs[lane].aaState);
                bank.getState (lane + 2, runs[lane].rcState);
            }
           #else
            for (int j = 0; j < n; ++j)
            {
                step (runs[0], j);
                step (runs[1], j);
            }
           #endif
        }
        else
        {
            for (int j = 0; j < n; ++j)
                step (runs[0], j);
        }

        for (int c = 0; c < count; ++c)
            runs[c].store();
    }
}
