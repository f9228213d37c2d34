#include "BenchMessageLoop.h"
#include "BenchRounds.h"
#include "BenchSupport.h"

#include "Create/Dock/CreateDockPanel.h"
#include "Create/Model/CreateSession.h"
#include "Processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

// The editor makes the dock once, the first time Create opens; after every
// change notice of the session it refreshes the dock, which refreshes the
// workspace and every panel, chooses the view and lays the body out; the
// dock repaints with its children. Each is timed at the docked width (440)
// and a detached one (1200), per view, with the resident memory the process
// holds after the runs.

namespace
{
using marivolute::create::CreateDockPanel;

struct DockRig
{
    DockRig()
    {
        benchsupport::useScratchFolders();
        processor = std::make_unique<MarivoluteAudioProcessor>();
        session = std::make_unique<CreateSession> (processor->getCreateHost());
    }

    ~DockRig()
    {
        session.reset();
        processor.reset();
    }

    /** Puts the dock's session in the state of a view: 0 library, 1 draft
        overview, 2 all controls, 3 inspector (Rate knob), 4 sound page. */
    static void showView (CreateDockPanel& dock, CreateSession& session, int view)
    {
        if (view == 0)
        {
            dock.showEnginesLibrary();
            return;
        }
        session.startDraft ((int) EngineDraftOrigin::factoryEngine, {});
        if (view == 2)
            dock.showVisualEditor();
        else if (view == 4)
            dock.showSoundEngine();
        else
            dock.showDraftOverview();
        if (view == 3)
            session.setSelectedTarget ({ marivolute::create::CreateElementKind::rotaryControl, "rate", "Rate Knob", "rate" });
    }

    std::unique_ptr<MarivoluteAudioProcessor> processor;
    std::unique_ptr<CreateSession> session;
};

const char* const viewNames[] { "library", "overview", "all-controls", "inspector", "sound" };

void label (benchmark::State& state, int view, int width)
{
    state.SetLabel (std::string (view >= 0 ? viewNames[view] : "construct") + " " + std::to_string (width));
    state.counters["rss_mb"] = (double) benchsupport::residentBytes() / (1024.0 * 1024.0);
}

void BM_DockConstruct (benchmark::State& state)
{
    DockRig rig;
    const int width = (int) state.range (0);
    for (auto _ : state)
    {
        CreateDockPanel dock (*rig.session);
        dock.setSize (width, 720);
        benchmark::DoNotOptimize (&dock);
    }
    label (state, -1, width);
}

/** A dock of that width following its session, in a view. */
struct ShownDock
{
    ShownDock (int view, int width) : dock (*rig.session)
    {
        rig.session->onChanged = [this] { dock.refreshFromSession(); };
        dock.setSize (width, 720);
        DockRig::showView (dock, *rig.session, view);
    }

    ~ShownDock() { rig.session->onChanged = nullptr; }

    DockRig rig;
    CreateDockPanel dock;
};

void BM_DockRefresh (benchmark::State& state)
{
    const int view = (int) state.range (0), width = (int) state.range (1);
    ShownDock shown (view, width);
    for (auto _ : state)
        shown.dock.refreshFromSession();
    label (state, view, width);
}

void BM_DockPaint (benchmark::State& state)
{
    const int view = (int) state.range (0), width = (int) state.range (1);
    ShownDock shown (view, width);
    juce::Image image (juce::Image::ARGB, width, 720, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        shown.dock.paintEntireComponent (g, true);
    }
    label (state, view, width);
}

/** Rounds (the argument) of showing the engines library (what opening
    Create does) and one paint of the dock, with the memory after round 1
    and every tenth. */
void BM_DockLibraryRounds (benchmark::State& state)
{
    benchsupport::pointAtGeneratedPack();
    ShownDock shown (0, 440);
    benchsupport::paintOnce (shown.dock);
    benchsupport::drainMessages();
    malloc_trim (0);
    for (auto _ : state)
    {
        const benchsupport::RoundGrowth growth;
        for (int i = 1; i <= (int) state.range (0); ++i)
        {
            shown.dock.showEnginesLibrary();
            benchsupport::paintOnce (shown.dock);
            benchsupport::drainMessages();
            growth.record (state, i);
        }
    }
}
} // namespace

BENCHMARK (BM_DockLibraryRounds)->Arg (100)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_DockConstruct)->Unit (benchmark::kMillisecond)->Arg (440)->Arg (1200);
BENCHMARK (BM_DockRefresh)->Unit (benchmark::kMillisecond)->ArgsProduct ({ { 0, 1, 2, 3, 4 }, { 440, 1200 } });
BENCHMARK (BM_DockPaint)->Unit (benchmark::kMillisecond)->ArgsProduct ({ { 0, 1, 2, 3, 4 }, { 440, 1200 } });
