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
/** CPU seconds this process has used (all threads). */
double processCpuSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + (double) ts.tv_nsec * 1.0e-9;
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
        const double cpu0 = processCpuSeconds();
        for (int i = 0; i < count; ++i)
        {
            alive.push_back (std::make_unique<MarivoluteAudioProcessor>());
            alive.back()->prepareToPlay (48000.0, block);
        }
        const double cpuBuilt = processCpuSeconds();
        const long after = residentBytes();

        juce::AudioBuffer<float> input (2, block), buffer (2, block);
        juce::MidiBuffer midi;
        juce::Random random (1);
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < block; ++n)
                input.setSample (ch, n, random.nextFloat() * 0.5f - 0.25f);
        constexpr int blocks = 200;
        const double cpuRun0 = processCpuSeconds();
        for (int b = 0; b < blocks; ++b)
            for (auto& p : alive)
            {
                buffer.makeCopyOf (input, true);
                p->processBlock (buffer, midi);
            }
        const double cpuRun = processCpuSeconds() - cpuRun0;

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
