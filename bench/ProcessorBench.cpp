#include "Processor/PluginProcessor.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <unistd.h>
#include <vector>

namespace
{
using benchsupport::residentBytes;
using benchsupport::useScratchFolders;
} // namespace

// Construction and preparation of one processor; the resident memory each
// instance adds is measured over a batch kept alive together.
static void BM_ProcessorConstructAndPrepare (benchmark::State& state)
{
    useScratchFolders();
    constexpr int batch = 8;
    double bytesPerInstance = 0.0;
    for (auto _ : state)
    {
        std::vector<std::unique_ptr<MarivoluteAudioProcessor>> alive;
        const long before = residentBytes();
        for (int i = 0; i < batch; ++i)
        {
            alive.push_back (std::make_unique<MarivoluteAudioProcessor>());
            alive.back()->prepareToPlay (48000.0, 512);
        }
        bytesPerInstance = (double) (residentBytes() - before) / batch;
        for (auto& p : alive)
            p->releaseResources();
        state.PauseTiming();
        alive.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed (state.iterations() * batch);
    state.counters["residentMiBPerInstance"] = bytesPerInstance / (1024.0 * 1024.0);
}
BENCHMARK (BM_ProcessorConstructAndPrepare)->Unit (benchmark::kMillisecond)->Iterations (3);

namespace
{
/** CPU seconds of a clock: the process's (all threads) or the calling thread's. */
double cpuSeconds (clockid_t clock = CLOCK_PROCESS_CPUTIME_ID)
{
    timespec ts {};
    clock_gettime (clock, &ts);
    return (double) ts.tv_sec + (double) ts.tv_nsec * 1.0e-9;
}

/** A stereo block of quiet noise, the same every run. */
juce::AudioBuffer<float> noiseBlock (int length)
{
    juce::AudioBuffer<float> input (2, length);
    juce::Random random (1);
    for (int ch = 0; ch < 2; ++ch)
        for (int n = 0; n < length; ++n)
            input.setSample (ch, n, random.nextFloat() * 0.5f - 0.25f);
    return input;
}
} // namespace

// Many instances in one process, as a session with several tracks loads
// them: CPU time and resident memory each instance adds while it is built
// and prepared (the first instance of the process is made beforehand, so
// what every process pays once, such as parsing the factory documents, is
// not counted), then the processing cost per instance per 512-sample block
// with all of them running.
static void BM_ProcessorInstances (benchmark::State& state)
{
    useScratchFolders();
    const int count = (int) state.range (0);
    constexpr int block = 512;
    auto first = std::make_unique<MarivoluteAudioProcessor>();
    first->prepareToPlay (48000.0, block);

    for (auto _ : state)
    {
        std::vector<std::unique_ptr<MarivoluteAudioProcessor>> alive;
        const long before = residentBytes();
        const double cpu0 = cpuSeconds();
        for (int i = 0; i < count; ++i)
        {
            alive.push_back (std::make_unique<MarivoluteAudioProcessor>());
            alive.back()->prepareToPlay (48000.0, block);
        }
        const double cpuBuilt = cpuSeconds();
        const long after = residentBytes();

        const auto input = noiseBlock (block);
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        constexpr int blocks = 200;
        const double cpuRun0 = cpuSeconds();
        for (int b = 0; b < blocks; ++b)
            for (auto& p : alive)
            {
                buffer.makeCopyOf (input, true);
                p->processBlock (buffer, midi);
            }
        const double cpuRun = cpuSeconds() - cpuRun0;

        state.counters["ctor_prepare_cpu_ms_each"] = (cpuBuilt - cpu0) * 1000.0 / count;
        state.counters["rss_MiB_each"] = (double) (after - before) / count / (1024.0 * 1024.0);
        state.counters["process_us_per_block_each"] = cpuRun * 1.0e6 / (blocks * count);

        state.PauseTiming();
        for (auto& p : alive)
            p->releaseResources();
        alive.clear();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_ProcessorInstances)->Arg (1)->Arg (16)->Unit (benchmark::kMillisecond)->Iterations (1)->UseRealTime();

// What the analyzer costs one instance of the default engine (Green) at
// 512-sample blocks, run in real time so that its worker makes its passes:
// arg 0 with nothing showing it (a session's usual instance), arg 1 with an
// editor open. Before the analyzer waited for something to show it, every
// instance paid what arg 1 pays. "audio_us_per_block" is the processing
// thread's CPU, "other_threads_us_per_block" that of every other thread
// (the analyzer's worker among them).
static void BM_ProcessorAnalyzerCost (benchmark::State& state)
{
    useScratchFolders();
    const bool shown = state.range (0) != 0;
    constexpr int block = 512;
    constexpr double sampleRate = 48000.0;
    MarivoluteAudioProcessor processor;
    processor.prepareToPlay (sampleRate, block);
    if (shown)
        processor.getAnalyzer().addViewer();

    const auto input = noiseBlock (block);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;

    constexpr int blocks = 400; // about 4.3 s of audio, paced at real time
    const auto blockMs = 1000.0 * block / sampleRate;
    for (auto _ : state)
    {
        double audioCpu = 0.0;
        const double all0 = cpuSeconds(), main0 = cpuSeconds (CLOCK_THREAD_CPUTIME_ID);
        const double start = juce::Time::getMillisecondCounterHiRes();
        for (int b = 0; b < blocks; ++b)
        {
            buffer.makeCopyOf (input, true);
            const double t0 = cpuSeconds (CLOCK_THREAD_CPUTIME_ID);
            processor.processBlock (buffer, midi);
            audioCpu += cpuSeconds (CLOCK_THREAD_CPUTIME_ID) - t0;
            const double wait = start + (b + 1) * blockMs - juce::Time::getMillisecondCounterHiRes();
            if (wait >= 1.0)
                juce::Thread::sleep ((int) wait);
        }
        const double others = (cpuSeconds() - all0) - (cpuSeconds (CLOCK_THREAD_CPUTIME_ID) - main0);
        state.counters["audio_us_per_block"] = audioCpu * 1.0e6 / blocks;
        state.counters["other_threads_us_per_block"] = others * 1.0e6 / blocks;
        state.counters["worker_running"] = processor.getAnalyzer().isWorkerRunning() ? 1.0 : 0.0;
    }
    if (shown)
        processor.getAnalyzer().removeViewer();
    processor.releaseResources();
}
BENCHMARK (BM_ProcessorAnalyzerCost)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (1)->UseRealTime();
