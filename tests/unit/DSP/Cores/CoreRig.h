#pragma once

// Drives one core directly through the core harness, with the modulation
// buffers an engine would hand it written by the test.

#include "../CoreHarness.h"
#include "DSP/Cores/ChorusCoreBBD.h"
#include "DSP/Cores/ChorusCoreLinear.h"
#include "DSP/Cores/ChorusCoreLinearEnsemble.h"
#include "DSP/Cores/ChorusCoreOrbit.h"
#include "DSP/Cores/ChorusCorePhaseWarped.h"
#include "DSP/Cores/ChorusCoreTape.h"
#include "DSP/Cores/ChorusCoreThiran.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace corerig
{
enum CoreId : int { thiran = 3, bbd = 4, tape = 5, phaseWarp = 6, orbit = 7, linear = 8, ensemble = 9 };

inline constexpr int defaultCoreIds[] { thiran, bbd, tape, phaseWarp, orbit, linear, ensemble };

inline const char* coreName (int id)
{
    switch (id)
    {
        case thiran: return "Thiran";
        case bbd: return "BBD";
        case tape: return "Tape";
        case phaseWarp: return "PhaseWarp";
        case orbit: return "Orbit";
        case linear: return "Linear";
        case ensemble: return "Ensemble";
        default: return "Other";
    }
}

using Buffer = juce::AudioBuffer<float>;
/** Modulation value at an absolute sample index. */
using Signal = std::function<float (long)>;

struct Settings
{
    double sampleRate = 48000.0;
    int numChannels = 2;
    int maxBlock = 256;
    float rate = 0.5f;
    float depth = 0.5f;
    float colour = 0.5f;
};

class CoreRig
{
public:
    explicit CoreRig (int coreId, Settings s = {})
        : settings (s), id (coreId), harness (s.sampleRate, s.numChannels, s.maxBlock)
    {
        harness.setControls (s.rate, s.depth, s.colour);
        core = createChorusCore ((uint8_t) coreId);
        prepareCore();
    }

    void prepareCore()
    {
        harness.prepare (*core);
        position = 0;
    }

    /** Sets a raw tuning value and derives the tuning again, as an applied
        snapshot does (the core sees sizes only in its next prepare). */
    void setTuning (int field, float value)
    {
        harness.set (field, value);
        harness.applyTuning();
    }

    /** The context the core reads. */
    const CoreContext& context() const { return harness.context; }

    void resetCore()
    {
        core->reset();
        position = 0;
    }

    /** Overwrites one derived internals value the way an applied snapshot does. */
    void setDerived (int field, float value) { harness.setDerived (field, value); }

    /** Processes the buffer in place in blocks of blockSize (the prepared
        size when 0), writing the LFO buffers before every block. */
    void process (Buffer& buffer, int blockSize = 0)
    {
        const int step = blockSize > 0 ? std::min (blockSize, settings.maxBlock) : settings.maxBlock;
        const int n = buffer.getNumSamples();
        for (int start = 0; start < n; start += step)
        {
            const int len = std::min (step, n - start);
            writeLfo (len);
            juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), (size_t) buffer.getNumChannels(), (size_t) start, (size_t) len);
            harness.process (*core, block, centreMs);
            position += len;
        }
    }

    Buffer run (const Buffer& input, int blockSize = 0)
    {
        Buffer out (input);
        process (out, blockSize);
        return out;
    }

    void writeLfo (int len)
    {
        for (int i = 0; i < len; ++i)
        {
            harness.leftLfo[(size_t) i] = leftLfo ? leftLfo (position + i) : 0.0f;
            harness.rightLfo[(size_t) i] = rightLfo ? rightLfo (position + i) : 0.0f;
        }
    }

    template <typename T>
    T& as() { return *static_cast<T*> (core.get()); }

    Settings settings;
    int id;
    coreharness::CoreHarness harness;
    std::unique_ptr<ChorusCore> core;
    Signal leftLfo, rightLfo;
    float centreMs = 8.0f;
    long position = 0;
};

inline Signal sineLfo (double sampleRate, double hz, float amplitude, double phase = 0.0)
{
    return [=] (long n) { return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * (double) n / sampleRate + phase); };
}

inline Buffer makeBuffer (int numChannels, int numSamples, const std::function<float (int ch, int i)>& f)
{
    Buffer b (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            b.setSample (ch, i, f (ch, i));
    return b;
}

/** A ramp x[i] = i: every interpolator here reads it exactly, so the delay of
    sample i is i - y[i]. */
inline Buffer ramp (int numChannels, int numSamples)
{
    return makeBuffer (numChannels, numSamples, [] (int, int i) { return (float) i; });
}

inline Buffer impulseAt (int numChannels, int numSamples, int position)
{
    return makeBuffer (numChannels, numSamples, [=] (int, int i) { return i == position ? 1.0f : 0.0f; });
}

inline int argMaxAbs (const Buffer& b, int ch, int start = 0, int end = -1)
{
    end = end < 0 ? b.getNumSamples() : end;
    int best = start;
    for (int i = start; i < end; ++i)
        if (std::abs (b.getSample (ch, i)) > std::abs (b.getSample (ch, best)))
            best = i;
    return best;
}

/** Centre of mass (in samples) of |b| over [start, end). */
inline double centroid (const Buffer& b, int ch, int start, int end)
{
    double sum = 0.0, weighted = 0.0;
    for (int i = start; i < end; ++i)
    {
        const double v = std::abs (b.getSample (ch, i));
        sum += v;
        weighted += v * i;
    }
    return sum > 0.0 ? weighted / sum : -1.0;
}
} // namespace corerig
