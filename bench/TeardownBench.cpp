#include "Editor/PluginEditor.h"
#include "Processor/PluginProcessor.h"
#include "Util/ThemePreloadOwner.h"

#include "BenchMessageLoop.h"
#include "BenchSupport.h"
#include "LargeLibraryFixture.h"
#include "TestSupport.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

// Removing the plug-in from a host: cycles (the first argument) of create,
// process, destroy with a heavy user's library (1,000 engines, 5,000
// pictures, 500 cores), the editor opened in each cycle when the second
// argument is 1. The library's first read, the pictures' index and, with the
// editor, the skin decodes are under way when the host removes the plug-in
// after a varying few milliseconds. Timed on the host's thread (here the
// message thread): the editor's close and the processor's destructor, as
// p50, p99 and max. Run alone, under xvfb-run -a with the editor
// (--benchmark_filter=BM_Teardown).

namespace
{
using benchsupport::monotonicSeconds;
using benchsupport::nowMs;
using benchsupport::threadCpuMs;
using benchsupport::threadRunQueueMs;

/** The process's threads right now, and how many of them are runnable
    (running or waiting for a CPU), read from /proc/self/task. */
struct ThreadCensus
{
    int alive = 0, runnable = 0;
};

ThreadCensus takeThreadCensus()
{
    ThreadCensus census;
    for (const auto& task : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*", juce::File::findDirectories))
    {
        ++census.alive;
        // "pid (name) S ...": the state follows the last ')'.
        const auto stat = task.getFile().getChildFile ("stat").loadFileAsString();
        const auto state = stat.fromLastOccurrenceOf (")", false, false).trimStart();
        if (state.startsWithChar ('R'))
            ++census.runnable;
    }
    return census;
}

double percentile (std::vector<double> v, double p)
{
    if (v.empty())
        return 0.0;
    std::sort (v.begin(), v.end());
    const auto i = (size_t) std::min ((double) v.size() - 1.0, std::ceil (p * (double) v.size()) - 1.0);
    return v[i];
}

void report (benchmark::State& state, const char* name, const std::vector<double>& ms)
{
    state.counters[std::string (name) + "_p50_ms"] = percentile (ms, 0.50);
    state.counters[std::string (name) + "_p99_ms"] = percentile (ms, 0.99);
    state.counters[std::string (name) + "_max_ms"] = percentile (ms, 1.0);
}

void BM_Teardown (benchmark::State& state)
{
    benchsupport::useScratchFolders();
    benchsupport::pointAtGeneratedPack();
    testsupport::prepareBareXDisplay();
    if (! testsupport::writeLargeLibrary())
    {
        state.SkipWithError ("the library could not be written");
        return;
    }
    // MARIVOLUTE_TEARDOWN_CYCLES runs fewer (a quick look).
    const int cycles = std::getenv ("MARIVOLUTE_TEARDOWN_CYCLES") != nullptr
                           ? juce::jmax (1, std::atoi (std::getenv ("MARIVOLUTE_TEARDOWN_CYCLES")))
                           : (int) state.range (0);
    const bool withEditor = state.range (1) != 0;
    // MARIVOLUTE_TEARDOWN_SLOW_MS names each editor close, and each close +
    // destroy, at least that long.
    const double slowMs = std::getenv ("MARIVOLUTE_TEARDOWN_SLOW_MS") != nullptr ? std::atof (std::getenv ("MARIVOLUTE_TEARDOWN_SLOW_MS")) : 0.0;
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    juce::Random random (86);

    for (auto _ : state)
    {
        std::vector<double> editorClose, editorCloseCpu, editorCloseBlocked, destroy, both, bothCpu, bothBlocked;
        // Threads left by the instances destroyed so far, right after each
        // destroy: workers the last release told to stop and that have not
        // ended yet, each wanting one of the host's CPUs.
        std::vector<double> aliveAfter, runnableAfter;
        for (int cycle = 0; cycle < cycles; ++cycle)
        {
            auto processor = std::make_unique<MarivoluteAudioProcessor>();
            processor->prepareToPlay (48000.0, 512);
            for (int b = 0; b < 8; ++b)
            {
                buffer.clear();
                buffer.setSample (0, 0, 0.5f);
                processor->processBlock (buffer, midi);
            }

            std::unique_ptr<juce::AudioProcessorEditor> editor;
            if (withEditor)
                editor.reset (processor->createEditor());
            // The host removes the plug-in at some moment of its loading.
            const double until = nowMs() + random.nextInt (120);
            benchsupport::pumpUntil ([until] { return nowMs() >= until; });

            // Our threads wanting a CPU as the host starts removing the
            // plug-in: each competes with the host's thread for the same CPUs.
            const auto before = slowMs > 0.0 ? takeThreadCensus() : ThreadCensus {};
            const double cpu0 = threadCpuMs();
            const double queued0 = threadRunQueueMs();
            const double closeStart = monotonicSeconds();
            double t = nowMs();
            editor.reset();
            const double closed = nowMs() - t;
            if (withEditor)
            {
                const double cpu = threadCpuMs() - cpu0, queued = threadRunQueueMs() - queued0;
                editorCloseCpu.push_back (cpu);
                editorCloseBlocked.push_back (juce::jmax (0.0, closed - cpu - queued));
                if (slowMs > 0.0 && closed >= slowMs)
                    std::fprintf (stderr, "cycle %d: editor close %.1f ms from monotonic %.6f: cpu %.1f, waiting for a cpu %.1f, blocked %.1f\n",
                                  cycle, closed, closeStart, cpu, queued, juce::jmax (0.0, closed - cpu - queued));
            }
            t = nowMs();
            processor.reset();
            const double destroyed = nowMs() - t;
            const double cpu = threadCpuMs() - cpu0;
            bothCpu.push_back (cpu);
            // Neither running nor waiting for a CPU: blocked (a lock, a join, a file).
            bothBlocked.push_back (juce::jmax (0.0, closed + destroyed - cpu - (threadRunQueueMs() - queued0)));
            if (withEditor)
                editorClose.push_back (closed);
            destroy.push_back (destroyed);
            both.push_back (closed + destroyed);
            const auto census = takeThreadCensus();
            aliveAfter.push_back (census.alive);
            runnableAfter.push_back (census.runnable);
            if (slowMs > 0.0 && closed + destroyed >= slowMs)
                std::fprintf (stderr, "cycle %d: close + destroy %.1f ms from monotonic %.6f: cpu %.1f, blocked %.1f; %d threads, %d runnable before; %d, %d after\n",
                              cycle, closed + destroyed, closeStart, cpu, bothBlocked.back(), before.alive, before.runnable, census.alive, census.runnable);
            if (std::getenv ("MARIVOLUTE_TEARDOWN_CENSUS") != nullptr && cycle % 50 == 0)
                std::fprintf (stderr, "cycle %d: %d threads, %d runnable, %d of the owner's\n", cycle, census.alive,
                              census.runnable, marivolute::ThemePreloadOwner::getInstance().getNumThreads());
            benchsupport::drainMessages();
        }
        if (withEditor)
        {
            report (state, "editor_close", editorClose);
            report (state, "editor_close_cpu", editorCloseCpu);
            report (state, "editor_close_blocked", editorCloseBlocked);
        }
        report (state, "destroy", destroy);
        report (state, "host_thread", both);
        // The same in the thread's CPU time: what is left is waiting (for
        // the CPU, on a busy machine, or for anything else).
        report (state, "host_thread_cpu", bothCpu);
        report (state, "host_thread_blocked", bothBlocked);
        state.counters["threads_after_destroy_p50"] = percentile (aliveAfter, 0.5);
        state.counters["threads_after_destroy_max"] = percentile (aliveAfter, 1.0);
        state.counters["runnable_after_destroy_p50"] = percentile (runnableAfter, 0.5);
        state.counters["runnable_after_destroy_max"] = percentile (runnableAfter, 1.0);
        state.counters["threads_left"] = marivolute::ThemePreloadOwner::getInstance().getNumThreads();
    }
}
BENCHMARK (BM_Teardown)->Args ({ 1000, 0 })->Args ({ 1000, 1 })->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace
