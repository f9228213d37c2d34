#include "ChorusCoreBBD.h"
#include "CoreSupport.h"

#include <cmath>

using namespace coresupport;
using dspmath::limit;

namespace
{
constexpr float defaultDelayMs = 20.0f;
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

    const double thetas[2] { juce::MathConstants<double>::pi / 10.0, 3.0 * juce::MathConstants<double>::pi / 10.0 };
    for (int s = 0; s < 2; ++s)
    {
        const double twoSin = 2.0 * std::sin (thetas[s]);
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
        clearState();
        return 0.0f;
    }
    return y;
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

float ChorusCoreBBD::bucketStep (Channel& r, float x, float clock, float clockCoeff, int stages) const noexcept
{
    r.smoothedClock = (1.0f - clockCoeff) * clock + clockCoeff * r.smoothedClock;
    const float e = r.antiAliasing.processSample (x);

    const double g = (double) r.smoothedClock / spec.sampleRate;
    const double f = r.phase;
    r.phase = f + g;
    const int h = (int) f;
    // The clock never exceeds the sample rate by more than a hertz, so at
    // most two ticks fall inside one sample; the bound only guards the loop.
    const int ticks = juce::jlimit (0, stages, (int) (f + g) - h);
    const int half = stages / 2;

    for (int k = 0; k < ticks; ++k)
    {
        const float w = (float) juce::jlimit (0.0, 1.0, ((double) (h + k + 1) - f) / g);
        r.ring[(size_t) r.writeIndex] = (1.0f - w) * r.lastInput + w * e;
        r.previousRead = r.newestRead;
        r.writeIndex = (r.writeIndex + 1) % stages;
        r.newestRead = r.ring[(size_t) ((r.writeIndex + stages - half) % stages)];
    }

    r.lastInput = e;
    r.phase -= ticks;
    if (! (r.phase >= 0.0 && r.phase < 1.0))
        r.phase = 0.0;

    const float frac = (float) r.phase;
    return r.reconstruction.processSample ((r.newestRead - r.previousRead) * frac + r.previousRead);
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

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto& record = channelRecords[(size_t) ch];
        const float* lfo = engine.getLfoBufferForChannel (ch, mono ? 1 : 2);
        float* samples = block.getChannelPointer ((size_t) ch);

        const bool designedOk = std::isfinite (record.designedCorner) && record.designedCorner > 0.0f;
        const bool targetOk = std::isfinite (record.targetCorner) && record.targetCorner > 0.0f;
        if (! designedOk || ! targetOk)
        {
            record.antiAliasing.design (corner0, fs);
            record.reconstruction.design (corner0, fs);
            record.designedCorner = record.targetCorner = corner0;
        }

        for (int j = 0; j < n; ++j)
        {
            const float c = centreAt (centreBuffer, j, centreDelayMs);
            const float target = limit ((c - 8.0f) * centreScale + centreBase + depthMs * lfo[j], delayMin, delayMax);
            if (! dspmath::approximatelyEqual (target, record.delayMs.target))
                record.delayMs.setTarget (target);
            float delay = record.delayMs.next();
            if (! std::isfinite (delay))
            {
                record.delayMs.current = record.delayMs.target = target;
                record.delayMs.remaining = 0;
                delay = target;
            }

            const float clock = clockForDelay (delay);

            if (++record.cornerCounter >= 32)
            {
                record.cornerCounter = 0;
                record.targetCorner = limit (clock * cutScale, cutMin, cutMax);
                if (std::abs (record.targetCorner - record.designedCorner) >= 10.0f)
                {
                    record.antiAliasing.design (record.targetCorner, fs);
                    record.reconstruction.design (record.targetCorner, fs);
                    record.designedCorner = record.targetCorner;
                }
            }

            samples[j] = bucketStep (record, samples[j], clock, clockCoeff, stages);
        }
    }
}
