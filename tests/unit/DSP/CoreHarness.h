#pragma once

// Runs chorus cores without an engine: the harness holds the raw tuning a
// core is prepared with, the tuning derived from it, the LFO and scratch
// buffers, and fills the context a core reads while it processes.

#include "DSP/ChorusCore.h"
#include "DSP/Stages/ModulationSource.h"

#include <array>
#include <cmath>
#include <vector>

namespace coreharness
{
class CoreHarness
{
public:
    explicit CoreHarness (double sampleRate = 48000.0, int numChannels = 2, int maxBlock = 4096)
        : spec { sampleRate, (juce::uint32) maxBlock, (juce::uint32) numChannels },
          leftLfo ((size_t) maxBlock, 0.0f), rightLfo ((size_t) maxBlock, 0.0f), scratch ((size_t) maxBlock, 0.0f)
    {
        for (int i = 0; i < EngineInternals::numFields; ++i)
            raw[(size_t) i] = EngineInternals::getDefault (i);
        applyTuning();
        deriveFacelessTuning (TuningView (raw), faceless.data());

        context.lfoLeft = leftLfo.data();
        context.lfoRight = rightLfo.data();
        context.scratch = scratch.data();
        context.scratchLength = maxBlock;
        context.derived = derived.data();
        context.faceless = faceless.data();
    }

    /** Sets a raw tuning value. Cores see it in their next prepare; a
        faceless field reaches the context at once, a derived one only
        through applyTuning(). */
    void set (int field, float value)
    {
        raw[(size_t) field] = value;
        deriveFacelessTuning (TuningView (raw), faceless.data());
    }

    /** Derives fields 0..102 from the raw tuning, as an applied snapshot does. */
    void applyTuning() { deriveTuning (TuningView (raw), spec.sampleRate, derived.data()); }

    /** Overwrites one derived value directly. */
    void setDerived (int field, float value) { derived[(size_t) field] = value; }

    TuningView tuning() const { return TuningView (raw); }

    /** Rate, colour and depth held to the ranges the engine's setters use. */
    void setControls (float rate, float depth, float colour)
    {
        context.rate = juce::jlimit (lfoMinRateHz, lfoMaxRateHz, rate);
        context.smoothedDepth = juce::jlimit (0.0f, 1.0f, depth);
        context.currentColour = context.subBlockColour = juce::jlimit (0.0f, 1.0f, colour);
    }

    void prepare (ChorusCore& core) const
    {
        core.prepare (spec, tuning());
        core.reset();
    }

    void process (ChorusCore& core, const juce::dsp::AudioBlock<float>& block, float centreMs) const
    {
        core.process (context, block, centreMs);
    }

    juce::dsp::ProcessSpec spec;
    std::array<float, EngineInternals::numFields> raw {};
    std::array<float, EngineInternals::numDocumentFields> derived {};
    std::array<float, numFacelessTuningFields> faceless {};
    std::vector<float> leftLfo, rightLfo, scratch;
    CoreContext context;
};
/** RMS of a - reference over samples [from, to) of every channel, in dB of
    the reference's RMS there: how far a fast form lies from its exact one. */
inline double rmsDifferenceDb (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& reference, int from, int to)
{
    double ref = 0.0, diff = 0.0;
    for (int ch = 0; ch < reference.getNumChannels(); ++ch)
        for (int i = from; i < to; ++i)
        {
            const double r = reference.getSample (ch, i), d = (double) a.getSample (ch, i) - r;
            ref += r * r;
            diff += d * d;
        }
    return 10.0 * std::log10 (diff / ref + 1.0e-40);
}
} // namespace coreharness
