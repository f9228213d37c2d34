#include "Processor/PluginProcessor.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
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
