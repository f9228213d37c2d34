#include "ChorusCoreBBD.h"
#include "CoreSupport.h"

#include <cmath>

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

void ChorusCoreBBD::prepare (const juce::dsp::ProcessSpec& newSpec, ChorusDspEngine* engine)
{
    spec = newSpec;
    capacity = computeChorusCoreCapacity (spec.sampleRate);
    channelRecords.resize ((size_t) spec.numChannels);

    int stages = 1024;
    float delayMaxSeconds = 0.1f;
    if (engine != nullptr)
    {
        stages = clampStages (liveTuning (*engine, EngineInternals::bbdStages));
        delayMaxSeconds = std::max (liveTuning (*engine, EngineInternals::bbdDelayMaxMs) * 0.001f, 0.001f);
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

void ChorusCoreBBD::process (ChorusDspEngine& engine, const juce::dsp::AudioBlock<float>& block, float centreDelayMs)
{
    const int n = (int) block.getNumSamples();
    const int numChannels = std::min ((int) block.getNumChannels(), (int) channelRecords.size());
    const double sampleRate = spec.sampleRate;
    if (n <= 0 || numChannels <= 0 || sampleRate <= 0.0)
        return;

    if (coresupport::processInPreparedPieces (*this, engine, block, centreDelayMs, n, (int) spec.maximumBlockSize))
        return;

    const float fs = (float) sampleRate;

    // 1. Delay smoothing time: a change re-times later ramps without a jump.
    const float smoothingMs = std::max (tuning (engine, EngineInternals::bbdDelaySmoothingMs), 0.0f);
    if (smoothingMs != lastDelaySmoothingMs)
    {
        const int steps = rampSteps (smoothingMs, sampleRate);
        for (auto& record : channelRecords)
            record.delayMs.hold (steps);
        lastDelaySmoothingMs = smoothingMs;
    }

    // 2..6. Clock and filter limits of this sub-block.
    const float clockCoeff = std::exp (-1.0f / (std::max (tuning (engine, EngineInternals::bbdClockSmoothingMs), 0.001f) * 0.001f * fs));
    const int stages = clampStages (tuning (engine, EngineInternals::bbdStages));
    // A bucket cannot be clocked faster than the sample rate: a minimum clock
    // above it is held there so the ticks of one sample stay bounded.
    const float clockMin = std::min (std::max (tuning (engine, EngineInternals::bbdClockMinHz), 20.0f), std::max (fs, 20.0f));
    float clockMax = std::min (juce::jlimit (0.05f, 1.0f, tuning (engine, EngineInternals::bbdClockMaxRatio)) * fs, fs);
    clockMax = std::max (clockMax, clockMin + 1.0f);

    const float delayMin = std::max ((float) stages / (2.0f * clockMax) * 1000.0f, tuning (engine, EngineInternals::bbdDelayMinMs));
    const float delayMax = std::max (tuning (engine, EngineInternals::bbdDelayMaxMs), delayMin);

    const float cutMin = std::max (tuning (engine, EngineInternals::bbdFilterCutoffMinHz), 20.0f);
    const float cutMax = std::max (std::min (juce::jlimit (0.1f, 0.5f, tuning (engine, EngineInternals::bbdFilterMaxRatio)) * fs,
                                             std::max (tuning (engine, EngineInternals::bbdFilterCutoffMaxHz), cutMin)),
                                   cutMin);
    const float cutScale = std::max (tuning (engine, EngineInternals::bbdFilterCutoffScale), 0.0f);

    const float centreScale = tuning (engine, EngineInternals::bbdCentreScale);
    const float centreBase = tuning (engine, EngineInternals::bbdCentreBaseMs);
    const float depthMs = tuning (engine, EngineInternals::bbdDepthMs);

    auto clockForDelay = [&] (float delayMsValue) noexcept
    {
        return limit (std::min (fs, (float) stages / (2.0f * delayMsValue * 0.001f)), clockMin, clockMax);
    };

    // 7. Corner for a fresh design, from the block's centre argument.
    const float d0 = limit ((centreDelayMs - 8.0f) * centreScale + centreBase, delayMin, delayMax);
    const float clock0 = limit (std::min (fs, (float) stages / (2.0f * std::max (d0 * 0.001f, 0.001f))), clockMin, clockMax);
    const float corner0 = limit (clock0 * cutScale, cutMin, cutMax);

    const float* centreBuffer = engine.getCentreDelayBuffer (n);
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
    auto step = [&] (Run& r, int j) noexcept FORCE_INLINE_LAMBDA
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
            }
        }

        // The bucket clock: the input is sampled onto the ring at every tick
        // that falls inside this sample, interpolated between the previous and
        // the current filtered input.
        r.smoothedClock = (1.0f - clockCoeff) * clock + clockCoeff * r.smoothedClock;
        const float e = filterSample (r.aaCoeffs, r.aaState, r.samples[j]);

        const double g = (double) r.smoothedClock / sampleRate;
        const double f = r.phase;
        r.phase = f + g;
        const int h = (int) f;
        // The clock never exceeds the sample rate by more than a hertz, so at
        // most two ticks fall inside one sample; the bound only guards the loop.
        const int ticks = juce::jlimit (0, stages, (int) (f + g) - h);

        for (int k = 0; k < ticks; ++k)
        {
            const float w = (float) juce::jlimit (0.0, 1.0, ((double) (h + k + 1) - f) / g);
            r.ring[r.writeIndex] = (1.0f - w) * r.lastInput + w * e;
            r.previousRead = r.newestRead;
            // The index stays below the stage count except after a change of
            // it, which the remainder handles once.
            r.writeIndex = r.writeIndex + 1 < stages ? r.writeIndex + 1 : (r.writeIndex + 1) % stages;
            const int readIndex = r.writeIndex + stages - half;
            r.newestRead = r.ring[readIndex >= stages ? readIndex - stages : readIndex];
        }

        r.lastInput = e;
        r.phase -= ticks;
        if (! (r.phase >= 0.0 && r.phase < 1.0))
            r.phase = 0.0;

        const float frac = (float) r.phase;
        r.samples[j] = filterSample (r.rcCoeffs, r.rcState, (r.newestRead - r.previousRead) * frac + r.previousRead);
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
            runs[c].lfo = engine.getLfoBufferForChannel (ch, mono ? 1 : 2);
            runs[c].samples = block.getChannelPointer ((size_t) ch);
        }

        if (count == 2)
        {
            for (int j = 0; j < n; ++j)
            {
                step (runs[0], j);
                step (runs[1], j);
            }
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
