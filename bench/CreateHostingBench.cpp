#include "Create/Dock/CreateDockPanel.h"
#include "Editor/CreateHosting/DetachedCreateWindow.h"
#include "Editor/PluginEditor.h"
#include "Editor/CreateHosting/CreateHosting.h"
#include "Processor/PluginProcessor.h"

#include "BenchMessageLoop.h"
#include "BenchRounds.h"
#include "BenchSupport.h"
#include "TestSupport.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <memory>

// Opening Create in the editor over a real processor with the generated
// asset pack: docked (the workspace built on first use, then painted once,
// which decodes the dock's art), moved into its own window (needs a
// display: run under xvfb-run; skipped without one) and back, and closed.
// Time is wall time on the message thread; resident memory is counted from
// just before each step. Run on their own and in this order
// (--benchmark_filter=BM_CreateHosting): the first one wants a process
// that has not built a Create workspace yet.

namespace
{
using benchsupport::drainMessages;
using benchsupport::nowMs;
using benchsupport::paintOnce;
using benchsupport::pointAtGeneratedPack;
using benchsupport::pumpUntil;
using benchsupport::residentBytes;
using benchsupport::useScratchFolders;

constexpr double mib = 1024.0 * 1024.0;

/** The editor with its loading screen over and its art in place. */
std::unique_ptr<MarivolutePluginEditor> openSettledEditor (MarivoluteAudioProcessor& processor)
{
    std::unique_ptr<MarivolutePluginEditor> editor (dynamic_cast<MarivolutePluginEditor*> (processor.createEditor()));
    if (editor == nullptr)
        return nullptr;
    editor->finishLoadingScreen();
    if (! pumpUntil ([&] { return ! editor->isSkinArtPending(); }))
        return nullptr;
    paintOnce (*editor);
    drainMessages();
    return editor;
}

struct Step
{
    double ms = 0.0, paintMs = 0.0, rssMiB = 0.0;
};

/** Runs action, then paints what shows; resident memory from before. */
Step measure (const std::function<void()>& action, juce::Component* shown)
{
    Step s;
    const long before = residentBytes();
    const double t0 = nowMs();
    action();
    const double t1 = nowMs();
    if (shown != nullptr)
        paintOnce (*shown);
    const double t2 = nowMs();
    s.ms = t1 - t0;
    s.paintMs = t2 - t1;
    s.rssMiB = (double) (residentBytes() - before) / mib;
    return s;
}

// Every step once, the first opening of Create in the process first.
void BM_CreateHostingFirstOpen (benchmark::State& state)
{
    useScratchFolders();
    pointAtGeneratedPack();
    testsupport::prepareBareXDisplay();
    auto processor = std::make_unique<MarivoluteAudioProcessor>();
    const bool display = std::getenv ("DISPLAY") != nullptr;

    for (auto _ : state)
    {
        auto editor = openSettledEditor (*processor);
        if (editor == nullptr)
        {
            state.SkipWithError ("the editor did not settle");
            return;
        }
        if (editor->getCreateHosting().getCreateDock() != nullptr)
        {
            state.SkipWithError ("Create was built before: run with --benchmark_filter=BM_CreateHosting");
            return;
        }

        const auto open = measure ([&] { editor->getCreateHosting().openCreate(); }, editor.get());
        state.counters["open_docked_ms"] = open.ms;
        state.counters["open_docked_paint_ms"] = open.paintMs;
        state.counters["open_docked_rss_MiB"] = open.rssMiB;

        if (display)
        {
            const auto detach = measure ([&] { editor->getCreateHosting().detachCreateWindow(); }, nullptr);
            auto* window = editor->getCreateHosting().getDetachedCreateWindow();
            const auto paint = measure ([] {}, window != nullptr ? window->getContentComponent() : nullptr);
            state.counters["detach_ms"] = detach.ms;
            state.counters["detach_paint_ms"] = paint.paintMs;
            state.counters["detach_rss_MiB"] = detach.rssMiB + paint.rssMiB;

            const auto dock = measure ([&] { editor->getCreateHosting().dockCreateWindow(); }, editor.get());
            state.counters["dock_again_ms"] = dock.ms;
        }

        const auto close = measure ([&] { editor->getCreateHosting().closeCreate(); }, editor.get());
        state.counters["close_ms"] = close.ms;
        state.counters["close_rss_MiB"] = close.rssMiB;

        state.PauseTiming();
        editor.reset();
        drainMessages();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_CreateHostingFirstOpen)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();

// Opening and closing again in one editor (the workspace reused, its art
// decoded, every colour's skin preloaded first): rounds (the argument) of
// open docked, paint, [detach, paint, dock,] close; the means per step, and
// the resident memory and main heap after round 1 and every tenth.
void BM_CreateHostingAgain (benchmark::State& state)
{
    useScratchFolders();
    pointAtGeneratedPack();
    testsupport::prepareBareXDisplay();
    auto processor = std::make_unique<MarivoluteAudioProcessor>();
    const bool display = std::getenv ("DISPLAY") != nullptr;
    auto editor = openSettledEditor (*processor);
    if (editor == nullptr || ! pumpUntil ([&] { return benchsupport::allColoursInstalled (*editor); }))
    {
        state.SkipWithError ("the editor did not settle");
        return;
    }
    editor->getCreateHosting().openCreate();
    paintOnce (*editor);
    editor->getCreateHosting().closeCreate();
    drainMessages();
    malloc_trim (0);

    const int rounds = (int) state.range (0);
    for (auto _ : state)
    {
        double openMs = 0.0, detachMs = 0.0, closeMs = 0.0;
        const benchsupport::RoundGrowth growth;
        for (int i = 1; i <= rounds; ++i)
        {
            openMs += measure ([&] { editor->getCreateHosting().openCreate(); }, editor.get()).ms;
            if (display)
            {
                detachMs += measure ([&] { editor->getCreateHosting().detachCreateWindow(); }, nullptr).ms;
                if (auto* window = editor->getCreateHosting().getDetachedCreateWindow())
                    paintOnce (*window->getContentComponent());
                editor->getCreateHosting().dockCreateWindow();
                paintOnce (*editor);
            }
            closeMs += measure ([&] { editor->getCreateHosting().closeCreate(); }, editor.get()).ms;
            drainMessages();
            growth.record (state, i);
        }
        state.counters["open_docked_ms"] = openMs / rounds;
        if (display)
            state.counters["detach_ms"] = detachMs / rounds;
        state.counters["close_ms"] = closeMs / rounds;
    }
    editor.reset();
    drainMessages();
}
BENCHMARK (BM_CreateHostingAgain)->Arg (10)->Arg (120)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace
