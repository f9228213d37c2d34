#include "Assets/UserAssetIndex.h"
#include "Create/Dock/CreateDockPanel.h"
#include "Create/Workspace/CreateEnginePanel.h"
#include "Editor/PluginEditor.h"
#include "Editor/CreateHosting/CreateHosting.h"
#include "Engines/CustomEngineManager.h"
#include "Processor/PluginProcessor.h"

#include "BenchMessageLoop.h"
#include "BenchSupport.h"
#include "LargeLibraryFixture.h"
#include "TestSupport.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A heavy user's library (1,000 engines, 5,000 pictures, 500 cores, written
// into a scratch library first) through the real processor and editor, its
// window shown: the plug-in's load (the first processor of the process, then
// a second one), the longest single message of the first ten seconds from
// the load on, and the longest the host's message thread runs while Create
// opens, while the workspace switches between its pages and per keystroke
// of its search. After each
// action the message loop runs for a while, so work the action left to
// later messages counts too. Run alone under xvfb-run -a
// (--benchmark_filter=BM_LargeLibrary): it wants a process that has loaded
// no library yet.

namespace
{
using benchsupport::monotonicSeconds;
using benchsupport::nowMs;
using benchsupport::threadCpuMs;
using benchsupport::threadRunQueueMs;
using benchsupport::pumpUntil;

/** The longest message seen, by wall time and by the thread's CPU time,
    and what each of the two was. */
struct Longest
{
    double wallMs = 0.0, cpuMs = 0.0;
    std::string wallWhat, cpuWhat;

    void add (double wall, double cpu, const std::string& what)
    {
        if (wall > wallMs || wallWhat.empty())
            wallMs = wall, wallWhat = what;
        if (cpu > cpuMs || cpuWhat.empty())
            cpuMs = cpu, cpuWhat = what;
    }

    void add (const Longest& other)
    {
        add (other.wallMs, 0.0, other.wallWhat);
        add (0.0, other.cpuMs, other.cpuWhat);
    }
};

/** MARIVOLUTE_BENCH_LONG_MS=N prints each message that ran more than N ms
    of the thread's CPU, with its start and end on the monotonic clock
    (perf record -k CLOCK_MONOTONIC gives the same times, so perf script
    --time can pick out its samples). */
void printIfLong (const char* what, double startSeconds, double wallMs, double cpuMs, double queuedMs)
{
    static const char* const env = std::getenv ("MARIVOLUTE_BENCH_LONG_MS");
    static const double printOver = env != nullptr ? std::atof (env) : -1.0;
    if (printOver >= 0.0 && cpuMs > printOver)
        std::fprintf (stderr, "%s %.6f-%.6f: %.1f ms wall, %.1f ms CPU, %.1f ms waiting for a CPU, %.1f ms blocked\n", what,
                      startSeconds, monotonicSeconds(), wallMs, cpuMs, queuedMs, std::max (0.0, wallMs - cpuMs - queuedMs));
}

/** The stage the next messages belong to, and when it began: a pumped
    message is named by both. */
struct Stage
{
    std::string name;
    double startMs = 0.0;
};

Stage& currentStage()
{
    static Stage stage;
    return stage;
}

/** Names the stage the next messages belong to (printed with
    MARIVOLUTE_BENCH_LONG_MS set). */
void markStage (const char* stage)
{
    currentStage() = { stage, nowMs() };
    if (std::getenv ("MARIVOLUTE_BENCH_LONG_MS") != nullptr)
        std::fprintf (stderr, "stage %s from %.6f\n", stage, monotonicSeconds());
}

/** Runs one action as a message, timed. */
void timeMessage (const char* what, const std::function<void()>& action, Longest& longest)
{
    const double t0 = nowMs(), c0 = threadCpuMs(), q0 = threadRunQueueMs(), m0 = monotonicSeconds();
    action();
    const double wall = nowMs() - t0, cpu = threadCpuMs() - c0;
    longest.add (wall, cpu, what);
    printIfLong (what, m0, wall, cpu, threadRunQueueMs() - q0);
}

/** Runs the message loop until done() holds, keeping the longest message. */
void pumpTimed (const std::function<bool()>& done, Longest& longest)
{
    while (! done())
    {
        const double t = nowMs(), c = threadCpuMs(), q = threadRunQueueMs(), m = monotonicSeconds();
        if (juce::dispatchNextMessageOnSystemQueue (true))
        {
            const double wall = nowMs() - t, cpu = threadCpuMs() - c;
            const auto& stage = currentStage();
            const auto what = "a message " + std::to_string ((int) (t - stage.startMs)) + " ms into " + stage.name
                              + " (monotonic " + std::to_string (m) + ")";
            longest.add (wall, cpu, what);
            printIfLong ("message", m, wall, cpu, threadRunQueueMs() - q);
        }
        else
            juce::Thread::sleep (1);
    }
}

/** Runs action as one message, then the loop for settleMs; the longest
    message of the two. */
Longest longestMessageAround (const char* what, const std::function<void()>& action, double settleMs)
{
    Longest longest;
    timeMessage (what, action, longest);
    const double until = nowMs() + settleMs;
    pumpTimed ([until] { return nowMs() > until; }, longest);
    return longest;
}

/** Every measure also goes to the summary printed at the end, one line
    each, with what its longest message was. */
std::vector<std::pair<std::string, Longest>>& summary()
{
    static std::vector<std::pair<std::string, Longest>> lines;
    return lines;
}

void report (benchmark::State& state, const char* name, const Longest& longest)
{
    state.counters[name] = longest.wallMs;
    state.counters[juce::String (name).replace ("_ms", "_cpu_ms").toStdString()] = longest.cpuMs;
    summary().emplace_back (name, longest);
}

std::string loadAverage()
{
    return juce::File ("/proc/loadavg").loadFileAsString().upToFirstOccurrenceOf (" ", false, false)
        .toStdString();
}

/** The goals beside each measure, on stdout, readable without the counters. */
void printSummary (const std::string& loadBefore)
{
    std::printf ("\nLarge library, load average %s before and %s after (goals: load <= 300 ms; "
                 "Create and page switches <= 50 ms per message; no message over 100 ms in the first 10 s)\n",
                 loadBefore.c_str(), loadAverage().c_str());
    for (const auto& [name, longest] : summary())
    {
        std::printf ("  %-34s %8.1f ms wall  %7.1f ms CPU\n", name.c_str(), longest.wallMs, longest.cpuMs);
        std::printf ("  %-34s   longest by wall: %s\n", "", longest.wallWhat.c_str());
        if (longest.cpuWhat != longest.wallWhat)
            std::printf ("  %-34s   longest by CPU:  %s\n", "", longest.cpuWhat.c_str());
    }
    std::fflush (stdout);
}

void BM_LargeLibrary (benchmark::State& state)
{
    benchsupport::useScratchFolders();
    benchsupport::pointAtGeneratedPack();
    testsupport::prepareBareXDisplay();
    testsupport::paintBareXScreen();
    const double w0 = nowMs();
    if (! testsupport::writeLargeLibrary())
    {
        state.SkipWithError ("the library could not be written");
        return;
    }
    state.counters["write_library_ms"] = nowMs() - w0;

    const auto loadBefore = loadAverage();
    for (auto _ : state)
    {
        // The host loads the plug-in and shows its window at once; every
        // message of the first ten seconds counts, the loads and the
        // editor's construction too.
        const double start = nowMs();
        markStage ("first ten seconds");
        Longest firstSeconds;
        Longest step;
        std::unique_ptr<MarivoluteAudioProcessor> processor, second;
        timeMessage ("the first plug-in load", [&] { processor = std::make_unique<MarivoluteAudioProcessor>(); }, step);
        report (state, "load_first_ms", step);
        firstSeconds = step;
        step = {};
        timeMessage ("the second plug-in load", [&] { second = std::make_unique<MarivoluteAudioProcessor>(); }, step);
        report (state, "load_second_ms", step);
        firstSeconds.add (step);

        // The host builds the editor and shows its window in one message.
        std::unique_ptr<MarivolutePluginEditor> editor;
        step = {};
        timeMessage ("the editor's construction and showing", [&] {
            editor.reset (dynamic_cast<MarivolutePluginEditor*> (processor->createEditor()));
            editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            editor->setVisible (true);
        }, step);
        report (state, "editor_open_ms", step);
        firstSeconds.add (step);
        pumpTimed ([start] { return nowMs() - start >= 10000.0; }, firstSeconds);
        report (state, "first_10s_longest_ms", firstSeconds);

        // On a loaded machine the library's first reads may still run after
        // ten seconds: Create opens on the whole library, so they end
        // first, and the messages that take them in are timed too.
        markStage ("the reads' end");
        Longest readsEnd;
        {
            const auto engines = CustomEngineManager::getShared();
            const juce::SharedResourcePointer<marivolute::UserAssetIndex> pictures;
            pumpTimed ([&] { return ! engines->isLoading() && pictures->listing()->complete; }, readsEnd);
        }
        report (state, "reads_end_longest_ms", readsEnd);

        markStage ("settling");
        editor->finishLoadingScreen();
        if (! pumpUntil ([&] { return ! editor->isSkinArtPending(); }))
        {
            state.SkipWithError ("the editor did not settle");
            return;
        }
        benchsupport::drainMessages();

        markStage ("opening Create");
        report (state, "open_create_longest_ms", longestMessageAround ("Create's opening", [&] { editor->getCreateHosting().openCreate(); }, 2000.0));
        auto* dock = editor->getCreateHosting().getCreateDock();
        if (dock == nullptr)
        {
            state.SkipWithError ("Create did not open");
            return;
        }
        auto& panel = dock->getEnginePanel();
        markStage ("page switches");
        Longest switchLongest;
        using Panel = marivolute::create::CreateEnginePanel;
        const std::pair<const char*, void (Panel::*)()> pages[] = { { "assets", &Panel::showAssetsPage },
                                                                    { "cores", &Panel::showCoresPage },
                                                                    { "engines", &Panel::showEnginesPage } };
        for (int round = 1; round <= 2; ++round)
            for (const auto& [page, show] : pages)
            {
                const auto name = "switch_to_" + std::string (page) + "_" + std::to_string (round) + "_ms";
                const auto what = "showing the " + std::string (page) + " page";
                markStage (what.c_str());
                const auto one = longestMessageAround (what.c_str(), [&, show = show] { (panel.*show)(); }, 300.0);
                report (state, name.c_str(), one);
                switchLongest.add (one);
            }
        report (state, "page_switch_longest_ms", switchLongest);

        // The search: each keystroke of three names (an engine, a picture, a
        // core) searches the whole library and lists what it found, as one
        // message; the first keystrokes match thousands of names.
        markStage ("search");
        panel.showFinder();
        Longest keyLongest;
        if (auto* finder = panel.getFinder())
            for (const char* name : { "Engine 0999", "Picture 4321", "Core 12" })
            {
                finder->getField().clear();
                for (const auto c : juce::String (name))
                {
                    const auto one = longestMessageAround ("a keystroke in the search", [&] {
                        finder->getField().insertTextAtCaret (juce::String::charToString (c));
                    }, 20.0);
                    keyLongest.add (one);
                }
            }
        report (state, "search_keystroke_longest_ms", keyLongest);

        state.PauseTiming();
        editor->getCreateHosting().closeCreate();
        editor.reset();
        second.reset();
        processor.reset();
        benchsupport::drainMessages();
        state.ResumeTiming();
    }
    printSummary (loadBefore);
}
BENCHMARK (BM_LargeLibrary)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace
