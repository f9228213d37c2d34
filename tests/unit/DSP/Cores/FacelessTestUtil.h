#pragma once

#include "DSP/Cores/FacelessTuning.h"
#include "../CoreHarness.h"
#include "TestSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <memory>

namespace facelesstest
{
using Field = EngineInternals::Field;

/** Cores run outside an engine: the harness's raw tuning in prepare, its
    faceless tuning and no colour buffer (cores use their colour fallback)
    while they process. */
using EngineHost = coreharness::CoreHarness;

struct RunResult
{
    long allocations = 0;
    long locks = 0;
};

/** Runs core over buffer in place, in blocks of blockSize, counting heap
    allocations and mutex locks made by the core. */
inline RunResult run (ChorusCore& core, const EngineHost& host, juce::AudioBuffer<float>& buffer,
                      int blockSize, float centreMs)
{
    RunResult r;
    const int total = buffer.getNumSamples();
    for (int start = 0; start < total; start += blockSize)
    {
        const int n = std::min (blockSize, total - start);
        juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), (size_t) buffer.getNumChannels(),
                                            (size_t) start, (size_t) n);
        long a = 0, l = 0;
        {
            testsupport::AudioThreadGuard guard;
            host.process (core, block, centreMs);
            a = guard.allocations();
            l = guard.locks();
        }
        r.allocations += a;
        r.locks += l;
    }
    return r;
}

/** Prepares and resets a core the way the engine does. */
inline void prepareCore (ChorusCore& core, EngineHost& host)
{
    host.prepare (core);
}

inline juce::AudioBuffer<float> makeSine (int numChannels, int numSamples, double frequency, double sampleRate, float amplitude = 0.5f)
{
    juce::AudioBuffer<float> b (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            b.setSample (ch, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));
    return b;
}

inline juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, float amplitude = 0.5f, juce::int64 seed = 7)
{
    juce::Random r (seed);
    juce::AudioBuffer<float> b (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            b.setSample (ch, i, amplitude * (2.0f * r.nextFloat() - 1.0f));
    return b;
}

inline juce::AudioBuffer<float> makeImpulse (int numChannels, int numSamples, int position, float amplitude = 1.0f)
{
    juce::AudioBuffer<float> b (numChannels, numSamples);
    b.clear();
    for (int ch = 0; ch < numChannels; ++ch)
        b.setSample (ch, position, amplitude);
    return b;
}
} // namespace facelesstest
