// Speed of the bucket-brigade and tape cores on their own, without the rest
// of the chain: stereo at 48 kHz, the modulation buffers filled as the
// engine fills them (an LFO of 0.8 Hz at depth 0.6, a slowly moving centre
// delay, colour 0.5). `rtf` is audio seconds per CPU second.

#include "DSP/ChorusCore.h"

#include <benchmark/benchmark.h>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
// Each run feeds one core noise under a slow swell, block by block, and times nothing but the
// block loop. runCore builds a CoreBench, plays about a second through it untimed, then measures
// processBlock. Input and modulation are one-second buffers read at one shared position, so they
// must keep the same length and wrap together.
constexpr double coreBenchRate = 48000.0;
constexpr int coreBenchChannels = 2;

struct CoreBench
{
    std::unique_ptr<ChorusCore> core;
    std::array<float, EngineInternals::numFields> raw {};
    std::array<float, EngineInternals::numDocumentFields> derived {};
    std::array<float, numFacelessTuningFields> faceless {};
    std::vector<float> lfoLeft, lfoRight, centre, colour, scratch;
    juce::AudioBuffer<float> input, work;
    CoreContext context;
    int block = 512, position = 0;

    // The raw fields are filled first because both derive calls and prepare read them. The context
    // then keeps bare pointers into this object's own arrays and scratch, so a CoreBench must stay
    // where it was built and scratch must not be resized afterwards.
    CoreBench (uint8_t coreId, int blockSize)
        : core (createChorusCore (coreId)), block (blockSize)
    {
        for (int i = 0; i < EngineInternals::numFields; ++i)
            raw[(size_t) i] = EngineInternals::getDefault (i);
        deriveTuning (TuningView (raw), coreBenchRate, derived.data());
        deriveFacelessTuning (TuningView (raw), faceless.data());
        core->prepare ({ coreBenchRate, (juce::uint32) blockSize, (juce::uint32) coreBenchChannels }, TuningView (raw));
        core->reset();

        scratch.assign ((size_t) blockSize, 0.0f);
        context.bufferLength = blockSize;
        context.scratch = scratch.data();
        context.scratchLength = blockSize;
        context.derived = derived.data();
        context.faceless = faceless.data();
        context.smoothedDepth = 0.6f;
        context.rate = 0.8f;

        const int length = (int) coreBenchRate;
        input.setSize (coreBenchChannels, length);
        // The fixed seed gives every run and both cores the same noise.
        std::mt19937 gen (7);
        std::uniform_real_distribution<float> dist (-0.3f, 0.3f);
        for (int ch = 0; ch < coreBenchChannels; ++ch)
            for (int i = 0; i < length; ++i)
                input.setSample (ch, i, dist (gen) * (0.5f + 0.5f * std::sin ((float) i * 0.0005f)));
        work.setSize (coreBenchChannels, blockSize);
        computeModulation();
    }

    /** One second of modulation, computed once; each block points into it. */
    void computeModulation()
    {
        // Takes its length from input, so the constructor must size that buffer first.
        const int length = input.getNumSamples();
        for (auto* v : { &lfoLeft, &lfoRight, &centre, &colour })
            v->assign ((size_t) length, 0.0f);
        const double w = juce::MathConstants<double>::twoPi * 0.8 / coreBenchRate;
        for (int i = 0; i < length; ++i)
        {
            const double a = w * (double) i;
            lfoLeft[(size_t) i] = (float) (0.3 * std::sin (a));
            lfoRight[(size_t) i] = (float) (0.3 * std::sin (a + juce::MathConstants<double>::halfPi));
            // In one second the centre only drifts from 8.0 to about 8.24 ms, and the LFOs cover
            // 0.8 of a cycle, so each wrap to position 0 makes the modulation jump.
            centre[(size_t) i] = (float) (8.0 + 0.5 * std::sin (a * 0.1));
            colour[(size_t) i] = 0.5f;
        }
    }

    void processBlock()
    {
        // Only whole blocks are played: at 512 the wrap comes after 93 blocks (47616 samples) and
        // the last 384 go unused, while 64 divides the second exactly.
        if (position + block > input.getNumSamples())
            position = 0;
        for (int ch = 0; ch < coreBenchChannels; ++ch)
            work.copyFrom (ch, 0, input, ch, position, block);
        context.lfoLeft = lfoLeft.data() + position;
        context.lfoRight = lfoRight.data() + position;
        context.centreDelayMs = centre.data() + position;
        context.colour = colour.data() + position;
        // Read before position moves on, so that it belongs to this block's first sample.
        const float firstCentre = centre[(size_t) position];
        position += block;
        juce::dsp::AudioBlock<float> audio (work);
        core->process (context, audio, firstCentre);
        benchmark::DoNotOptimize (work.getReadPointer (0));
    }
};

void runCore (benchmark::State& state, uint8_t coreId)
{
    const int block = (int) state.range (0);
    CoreBench b (coreId, block);
    // Rounds up past a full second: 94 blocks at 512, 751 at 64.
    for (int i = 0; i < (int) (coreBenchRate / block) + 1; ++i)
        b.processBlock();

    double samples = 0.0;
    for (auto _ : state)
    {
        b.processBlock();
        samples += block;
    }
    // kIsRate divides by the measured CPU time, so 100 means a hundred seconds of audio per CPU
    // second.
    state.counters["rtf"] = benchmark::Counter (samples / coreBenchRate, benchmark::Counter::kIsRate);
}

void BM_BbdCoreAlone (benchmark::State& state) { runCore (state, 4); }
void BM_TapeCoreAlone (benchmark::State& state) { runCore (state, 5); }
} // namespace

BENCHMARK (BM_BbdCoreAlone)->Arg (64)->Arg (512)->MinTime (0.2);
BENCHMARK (BM_TapeCoreAlone)->Arg (64)->Arg (512)->MinTime (0.2);
