// Speed of the chorus engine: real-time factor per core and block size, the
// worst single block, and switch storms. Each core's figure is also given as
// a ratio to a plain reference chorus (juce::dsp::Chorus in stereo, its own
// mixer fully wet) measured in slices taking turns with the core's, at the
// same block size, so the figures compare across machines and loads.
// bench/core-ratios.sh runs these in several processes and takes medians.

#include "DSP/ChorusDspEngine.h"
#include "DSP/FastMath.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <random>
#include <time.h>

namespace
{
constexpr double benchRate = 48000.0;
constexpr int benchChannels = 2;

/** Program material: noise in a changing envelope, one second that the
    benchmarks loop over, a fresh block every call. */
juce::AudioBuffer<float> programMaterial()
{
    const int length = (int) benchRate;
    juce::AudioBuffer<float> input (benchChannels, length);
    std::mt19937 gen (7);
    std::uniform_real_distribution<float> dist (-0.3f, 0.3f);
    for (int ch = 0; ch < benchChannels; ++ch)
        for (int i = 0; i < length; ++i)
            input.setSample (ch, i, dist (gen) * (0.5f + 0.5f * std::sin ((float) i * 0.0005f)));
    return input;
}

/** CPU time of this thread: both sides of a ratio are timed this way, a
    slice of blocks at a time, so time spent waiting for the CPU on a loaded
    machine counts for neither. */
double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + 1.0e-9 * (double) ts.tv_nsec;
}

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

        input = programMaterial();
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

    /** Processes one host block; returns its wall time in microseconds
        (the steady clock is cheap to read; the thread CPU clock is a system
        call that would weigh on a 64-sample block). */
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

/** The reference: juce::dsp::Chorus<float> on the same program material and
    host blocks, with its dry/wet mixer at mix 1. */
struct ReferenceChorus
{
    juce::dsp::Chorus<float> chorus;
    juce::AudioBuffer<float> input, work;
    int block = 512, position = 0;

    explicit ReferenceChorus (int blockSize) : block (blockSize)
    {
        chorus.prepare ({ benchRate, (juce::uint32) std::max (blockSize, 4096), (juce::uint32) benchChannels });
        chorus.setRate (0.8f);
        chorus.setDepth (0.6f);
        chorus.setCentreDelay (8.0f);
        chorus.setFeedback (0.0f);
        chorus.setMix (1.0f);
        input = programMaterial();
        work.setSize (benchChannels, blockSize);
    }

    double processBlock()
    {
        if (position + block > input.getNumSamples())
            position = 0;
        for (int ch = 0; ch < benchChannels; ++ch)
            work.copyFrom (ch, 0, input, ch, position, block);
        position += block;

        const auto t0 = std::chrono::steady_clock::now();
        juce::dsp::AudioBlock<float> audio (work);
        chorus.process (juce::dsp::ProcessContextReplacing<float> (audio));
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize (work.getReadPointer (0));
        return std::chrono::duration<double, std::micro> (t1 - t0).count();
    }
};

void reportCounters (benchmark::State& state, double samples, double worstUs)
{
    state.counters["rtf"] = benchmark::Counter (samples / benchRate, benchmark::Counter::kIsRate);
    state.counters["worst_block_us"] = worstUs;
}

/** Real-time factor of one core with the whole chain, stereo at 48 kHz,
    against the reference measured in turn with it: each iteration is a
    slice of the core's blocks and then a slice of the reference's (about
    1.4 s of audio each), so a change of CPU speed or load during the run
    meets both sides alike. `rtf` is the core's, `ref_rtf` the reference's,
    `ratio_to_ref` the one over the other; `worst_block_us` is the core's
    slowest single block (wall time) in one more second after the slices. */
void BM_CoreRealtime (benchmark::State& state)
{
    const int coreId = (int) state.range (0);
    const int block = (int) state.range (1);
    BenchEngine b (block);
    b.select (coreId);
    b.settle (1.0);
    ReferenceChorus ref (block);
    for (int i = 0; i < (int) (benchRate / block) + 1; ++i)
        ref.processBlock();

    const int blocksPerSlice = std::max (1, 65536 / block);
    double coreSeconds = 0.0, refSeconds = 0.0, worst = 0.0;
    double samples = 0.0;
    for (auto _ : state)
    {
        double t0 = threadCpuSeconds();
        for (int i = 0; i < blocksPerSlice; ++i)
            b.processBlock();
        double t1 = threadCpuSeconds();
        coreSeconds += t1 - t0;

        t0 = threadCpuSeconds();
        for (int i = 0; i < blocksPerSlice; ++i)
            ref.processBlock();
        t1 = threadCpuSeconds();
        refSeconds += t1 - t0;
        samples += (double) block * blocksPerSlice;
    }
    // The slowest single block of one more second, timed on its own.
    for (int i = 0; i < (int) (benchRate / block) + 1; ++i)
        worst = std::max (worst, b.processBlock());

    const double audioSeconds = samples / benchRate;
    if (coreSeconds > 0.0 && refSeconds > 0.0)
    {
        state.counters["rtf"] = audioSeconds / coreSeconds;
        state.counters["ref_rtf"] = audioSeconds / refSeconds;
        state.counters["ratio_to_ref"] = (audioSeconds / coreSeconds) / (audioSeconds / refSeconds);
    }
    state.counters["worst_block_us"] = worst;
    state.SetLabel (getChorusCoreInfo (coreId).id);
}

/** Where a core's time goes: nanoseconds per stereo sample of each stage
    (input, lfo, core, colour, output: StageClock), beside the whole engine
    (`whole_ns`, an engine with no clock attached, so the clock's own cost is
    not in it) and the reference chorus (`ref_ns`), the three taking turns a
    slice at a time as in BM_CoreRealtime. The stages are timed per sub-block
    on the wall clock, leaving out sub-blocks the thread was preempted in
    (StageClock::perSample); their sum exceeds `whole_ns` by the clock reads
    (a few ns a sub-block). */
void BM_StageCost (benchmark::State& state)
{
    const int coreId = (int) state.range (0);
    const int block = (int) state.range (1);
    BenchEngine timed (block), whole (block);
    timed.select (coreId);
    whole.select (coreId);
    timed.settle (1.0);
    whole.settle (1.0);
    ReferenceChorus ref (block);
    for (int i = 0; i < (int) (benchRate / block) + 1; ++i)
        ref.processBlock();

    StageClock clock;
    clock.subBlocks.reserve ((size_t) (state.max_iterations * std::max (1, 65536 / block) * (block / 64 + 2)));
    timed.engine->setStageClock (&clock);
    const int blocksPerSlice = std::max (1, 65536 / block);
    double wholeSeconds = 0.0, refSeconds = 0.0, samples = 0.0;
    for (auto _ : state)
    {
        for (int i = 0; i < blocksPerSlice; ++i)
            timed.processBlock();

        double t0 = threadCpuSeconds();
        for (int i = 0; i < blocksPerSlice; ++i)
            whole.processBlock();
        wholeSeconds += threadCpuSeconds() - t0;

        t0 = threadCpuSeconds();
        for (int i = 0; i < blocksPerSlice; ++i)
            ref.processBlock();
        refSeconds += threadCpuSeconds() - t0;
        samples += (double) block * blocksPerSlice;
    }
    timed.engine->setStageClock (nullptr);

    static constexpr std::array<const char*, StageClock::numStages> names { "input_ns", "lfo_ns", "core_ns", "colour_ns", "output_ns" };
    const auto perSample = clock.perSample();
    for (size_t s = 0; s < names.size(); ++s)
        state.counters[names[s]] = 1.0e9 * perSample[s];
    state.counters["whole_ns"] = 1.0e9 * wholeSeconds / samples;
    state.counters["ref_ns"] = 1.0e9 * refSeconds / samples;
    state.SetLabel (getChorusCoreInfo (coreId).id);
}

void stageArgs (benchmark::internal::Benchmark* bm)
{
    for (int id = 0; id < CoreSwitcher::numCoreIds; ++id)
        for (int block : { 64, 512 })
            bm->Args ({ id, block });
}

/** How much faster a core runs in its fast forms than in its exact ones
    (fastmath::ScopedExactForms; the whole chain each time): two engines
    take turns a slice at a time, as in BM_CoreRealtime. `gain` is the exact
    form's CPU time over the fast form's. */
void BM_FastFormGain (benchmark::State& state)
{
    const int coreId = (int) state.range (0);
    const int block = 512;
    BenchEngine fast (block), exact (block);
    fast.select (coreId);
    exact.select (coreId);
    fast.settle (1.0);
    {
        const fastmath::ScopedExactForms forms;
        exact.settle (1.0);
    }

    const int blocksPerSlice = 65536 / block;
    double fastSeconds = 0.0, exactSeconds = 0.0;
    for (auto _ : state)
    {
        double t0 = threadCpuSeconds();
        for (int i = 0; i < blocksPerSlice; ++i)
            fast.processBlock();
        double t1 = threadCpuSeconds();
        fastSeconds += t1 - t0;
        {
            const fastmath::ScopedExactForms forms;
            t0 = threadCpuSeconds();
            for (int i = 0; i < blocksPerSlice; ++i)
                exact.processBlock();
            t1 = threadCpuSeconds();
        }
        exactSeconds += t1 - t0;
    }
    if (fastSeconds > 0.0)
        state.counters["gain"] = exactSeconds / fastSeconds;
    state.SetLabel (getChorusCoreInfo (coreId).id);
}

/** The reference chorus alone, for its absolute figures. */
void BM_ReferenceChorus (benchmark::State& state)
{
    const int block = (int) state.range (0);
    ReferenceChorus ref (block);
    for (int i = 0; i < (int) (benchRate / block) + 1; ++i)
        ref.processBlock();

    double samples = 0.0, worst = 0.0;
    for (auto _ : state)
    {
        worst = std::max (worst, ref.processBlock());
        samples += block;
    }
    reportCounters (state, samples, worst);
    state.SetLabel ("juce::dsp::Chorus");
}

void coreArgs (benchmark::internal::Benchmark* bm)
{
    for (int id = 0; id < CoreSwitcher::numCoreIds; ++id)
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
            next = (next + 1) % CoreSwitcher::numCoreIds;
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

BENCHMARK (BM_ReferenceChorus)->Arg (64)->Arg (512)->Arg (4096)->MinTime (0.2);
BENCHMARK (BM_CoreRealtime)->Apply (coreArgs)->Iterations (24);
BENCHMARK (BM_StageCost)->Apply (stageArgs)->Iterations (12);
BENCHMARK (BM_FastFormGain)->DenseRange (0, CoreSwitcher::numCoreIds - 1)->Iterations (24);
BENCHMARK (BM_SwitchStormAllCores)->MinTime (2.0);
BENCHMARK (BM_SwitchStormFormantPhaseVocoder)->Arg (64)->Arg (512)->MinTime (2.0);
