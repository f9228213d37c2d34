// Speed of the chorus engine: real-time factor per core and block size, the
// worst single block, and switch storms.

#include "DSP/ChorusDspEngine.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <random>

namespace
{
constexpr double benchRate = 48000.0;
constexpr int benchChannels = 2;

struct BenchEngine
{
    std::unique_ptr<ChorusDspEngine> engine = std::make_unique<ChorusDspEngine>();
    juce::AudioBuffer<float> input, work;
    int block = 512;

    explicit BenchEngine (int blockSize) : block (blockSize)
    {
        engine->prepare ({ benchRate, (juce::uint32) std::max (blockSize, 4096), (juce::uint32) benchChannels });
        engine->setRate (0.8f);
        engine->setDepth (0.6f);
        engine->setOffset (90.0f);
        engine->setColor (0.5f);
        engine->setMix (0.5f);
        engine->setWidth (1.2f);

        // Program material: noise in a changing envelope, a fresh block every call.
        const int length = (int) benchRate; // one second, looped
        input.setSize (benchChannels, length);
        std::mt19937 gen (7);
        std::uniform_real_distribution<float> dist (-0.3f, 0.3f);
        for (int ch = 0; ch < benchChannels; ++ch)
            for (int i = 0; i < length; ++i)
                input.setSample (ch, i, dist (gen) * (0.5f + 0.5f * std::sin ((float) i * 0.0005f)));
        work.setSize (benchChannels, blockSize);
    }

    void select (int coreId)
    {
        std::array<uint8_t, 10> ids;
        ids.fill ((uint8_t) coreId);
        engine->setCoreAssignments (ids.data());
        engine->setModularCoresEnabled (true);
    }

    int position = 0;

    /** Processes one host block; returns its wall time in microseconds. */
    double processBlock()
    {
        const int len = block;
        if (position + len > input.getNumSamples())
            position = 0;
        for (int ch = 0; ch < benchChannels; ++ch)
            work.copyFrom (ch, 0, input, ch, position, len);
        position += len;

        const auto t0 = std::chrono::steady_clock::now();
        engine->process (work.getArrayOfWritePointers(), benchChannels, 0, len);
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize (work.getReadPointer (0));
        return std::chrono::duration<double, std::micro> (t1 - t0).count();
    }

    void settle (double seconds)
    {
        const int blocks = (int) (seconds * benchRate / block) + 1;
        for (int i = 0; i < blocks; ++i)
            processBlock();
    }
};

void reportCounters (benchmark::State& state, double samples, double worstUs)
{
    state.counters["rtf"] = benchmark::Counter (samples / benchRate, benchmark::Counter::kIsRate);
    state.counters["worst_block_us"] = worstUs;
}

/** Real-time factor of one core with the whole chain, stereo at 48 kHz. */
void BM_CoreRealtime (benchmark::State& state)
{
    const int coreId = (int) state.range (0);
    const int block = (int) state.range (1);
    BenchEngine b (block);
    b.select (coreId);
    b.settle (1.0);

    double samples = 0.0, worst = 0.0;
    for (auto _ : state)
    {
        worst = std::max (worst, b.processBlock());
        samples += block;
    }
    reportCounters (state, samples, worst);
    state.SetLabel (getChorusCoreInfo (coreId).id);
}

void coreArgs (benchmark::internal::Benchmark* bm)
{
    for (int id = 0; id < ChorusDspEngine::numCoreIds; ++id)
        for (int block : { 64, 512, 4096 })
            bm->Args ({ id, block });
}

/** Requests the next core id every 100 ms (so requests land in pre-rolls and
    crossfades too), cycling through all of them. */
void BM_SwitchStormAllCores (benchmark::State& state)
{
    const int block = 512;
    BenchEngine b (block);
    b.select (0);
    b.settle (0.5);
    const int blocksPerSwitch = (int) (0.1 * benchRate / block);

    double samples = 0.0, worst = 0.0;
    int counter = 0, next = 1;
    for (auto _ : state)
    {
        if (++counter >= blocksPerSwitch)
        {
            counter = 0;
            b.select (next);
            next = (next + 1) % ChorusDspEngine::numCoreIds;
        }
        worst = std::max (worst, b.processBlock());
        samples += block;
    }
    reportCounters (state, samples, worst);
}

/** Alternates formant (11) and phase vocoder (16) every 250 ms: the latency
    changes at every switch. */
void BM_SwitchStormFormantPhaseVocoder (benchmark::State& state)
{
    const int block = (int) state.range (0);
    BenchEngine b (block);
    b.select (11);
    b.settle (0.5);
    const int blocksPerSwitch = std::max (1, (int) (0.25 * benchRate / block));

    double samples = 0.0, worst = 0.0;
    int counter = 0;
    bool pv = false;
    for (auto _ : state)
    {
        if (++counter >= blocksPerSwitch)
        {
            counter = 0;
            pv = ! pv;
            b.select (pv ? 16 : 11);
        }
        worst = std::max (worst, b.processBlock());
        samples += block;
    }
    reportCounters (state, samples, worst);
}
} // namespace

BENCHMARK (BM_CoreRealtime)->Apply (coreArgs)->MinTime (0.2);
BENCHMARK (BM_SwitchStormAllCores)->MinTime (2.0);
BENCHMARK (BM_SwitchStormFormantPhaseVocoder)->Arg (64)->Arg (512)->MinTime (2.0);
