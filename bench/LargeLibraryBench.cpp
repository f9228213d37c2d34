#include "Create/Dock/CreateDockPanel.h"
#include "Create/Workspace/CreateEnginePanel.h"
#include "Editor/PluginEditor.h"
#include "Editor/CreateHosting/CreateHosting.h"
#include "Processor/PluginProcessor.h"

#include "BenchMessageLoop.h"
#include "BenchSupport.h"
#include "LargeLibraryFixture.h"
#include "TestSupport.h"

#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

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
using benchsupport::nowMs;
using benchsupport::pumpUntil;

/** Runs action as one message, then the loop for settleMs; the longest
    message of the two. */
double longestMessageAround (const std::function<void()>& action, double settleMs)
{
    const double t0 = nowMs();
    action();
    double longest = nowMs() - t0;
    const double until = nowMs() + settleMs;
    pumpUntil ([until] { return nowMs() > until; }, &longest);
    return longest;
}

void BM_LargeLibrary (benchmark::State& state)
{
    benchsupport::useScratchFolders();
    benchsupport::pointAtGeneratedPack();
    testsupport::prepareBareXDisplay();
    const double w0 = nowMs();
    if (! testsupport::writeLargeLibrary())
    {
        state.SkipWithError ("the library could not be written");
        return;
    }
    state.counters["write_library_ms"] = nowMs() - w0;

    for (auto _ : state)
    {
        // The host loads the plug-in and shows its window at once; every
        // message of the first ten seconds counts, the loads and the
        // editor's construction too.
        const double start = nowMs();
        double firstSecondsLongest = 0.0;
        double t = nowMs();
        auto processor = std::make_unique<MarivoluteAudioProcessor>();
        state.counters["load_first_ms"] = nowMs() - t;
        t = nowMs();
        auto second = std::make_unique<MarivoluteAudioProcessor>();
        state.counters["load_second_ms"] = nowMs() - t;

        t = nowMs();
        std::unique_ptr<MarivolutePluginEditor> editor (dynamic_cast<MarivolutePluginEditor*> (processor->createEditor()));
        state.counters["editor_create_ms"] = nowMs() - t;
        t = nowMs();
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        state.counters["editor_show_ms"] = nowMs() - t;
        firstSecondsLongest = juce::jmax ((double) state.counters["load_first_ms"], (double) state.counters["load_second_ms"],
                                          (double) state.counters["editor_create_ms"] + (double) state.counters["editor_show_ms"]);
        pumpUntil ([start] { return nowMs() - start >= 10000.0; }, &firstSecondsLongest);
        state.counters["first_10s_longest_ms"] = firstSecondsLongest;

        editor->finishLoadingScreen();
        if (! pumpUntil ([&] { return ! editor->isSkinArtPending(); }))
        {
            state.SkipWithError ("the editor did not settle");
            return;
        }
        benchsupport::drainMessages();

        state.counters["open_create_longest_ms"] = longestMessageAround ([&] { editor->getCreateHosting().openCreate(); }, 2000.0);
        auto* dock = editor->getCreateHosting().getCreateDock();
        if (dock == nullptr)
        {
            state.SkipWithError ("Create did not open");
            return;
        }
        auto& panel = dock->getEnginePanel();
        double switchLongest = 0.0;
        for (int round = 0; round < 2; ++round)
            for (auto show : { &marivolute::create::CreateEnginePanel::showAssetsPage,
                               &marivolute::create::CreateEnginePanel::showCoresPage,
                               &marivolute::create::CreateEnginePanel::showEnginesPage })
                switchLongest = juce::jmax (switchLongest, longestMessageAround ([&] { (panel.*show)(); }, 300.0));
        state.counters["page_switch_longest_ms"] = switchLongest;

        // The search: each keystroke of three names (an engine, a picture, a
        // core) searches the whole library and lists what it found, as one
        // message; the first keystrokes match thousands of names.
        panel.showFinder();
        double keyLongest = 0.0;
        if (auto* finder = panel.getFinder())
            for (const char* name : { "Engine 0999", "Picture 4321", "Core 12" })
            {
                finder->getField().clear();
                for (const auto c : juce::String (name))
                    keyLongest = juce::jmax (keyLongest, longestMessageAround ([&] {
                        finder->getField().insertTextAtCaret (juce::String::charToString (c));
                    }, 20.0));
            }
        state.counters["search_keystroke_longest_ms"] = keyLongest;

        state.PauseTiming();
        editor->getCreateHosting().closeCreate();
        editor.reset();
        second.reset();
        processor.reset();
        benchsupport::drainMessages();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_LargeLibrary)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace
