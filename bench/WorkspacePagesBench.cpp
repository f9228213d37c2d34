#include "BenchSupport.h"

#include "Assets/AssetRepository.h"
#include "Assets/PreviewFrames.h"
#include "Create/Look/CreatePanelLookAndFeel.h"
#include "Create/Model/CreateSession.h"
#include "Create/Workspace/CreateEnginePanel.h"
#include "Create/Stages/CoreDetailView.h"
#include "Engines/CustomEngineManager.h"
#include "Processor/PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <iostream>

// The library pages of the engine workspace, painted by the panel itself
// over a real session: the Engines page of a library with 64 user engines,
// the repaint of one hovered card while its effect runs, and paging through
// the first twelve pages of the Knobs group (factory sheets of 3132 x 3132)
// with the message thread's time per page, the time until the page's frames
// are shown and the resident memory after each page. Run each alone (--benchmark_filter=...): the
// first Knobs pages need a process that has decoded nothing yet.

namespace
{
using marivolute::create::CreateEnginePanel;

struct WorkspaceRig
{
    explicit WorkspaceRig (int userEngines)
    {
        benchsupport::useScratchFolders();
#ifdef MARIVOLUTE_BENCH_ASSET_PACK_DIR
        setenv ("MARIVOLUTE_ASSET_PACK_DIR", MARIVOLUTE_BENCH_ASSET_PACK_DIR, 0);
#endif
        processor = std::make_unique<MarivoluteAudioProcessor>();
        auto& library = *processor->getCustomEngineManager();
        for (int i = 0; i < userEngines; ++i)
            library.saveEngine (library.createEngine ("Bench Engine " + juce::String (i)));
        session = std::make_unique<CreateSession> (processor->getCreateHost());
        panel = std::make_unique<CreateEnginePanel> (*session, marivolute::create::makeCoreDetailView);
        panel->setLookAndFeel (&look);
        panel->getContext().nowMs = [this] { return clock; };
        panel->getContext().mousePosition = [this] { return pointer; };
        session->onChanged = [this] { panel->refreshFromSession(); };
        panel->setSize (640, 520);
        panel->refreshFromSession();
    }

    ~WorkspaceRig()
    {
        panel->setLookAndFeel (nullptr);
        panel.reset();
        session.reset();
        processor.reset();
    }

    void paint (juce::Image& image, juce::Rectangle<int> clip = {})
    {
        juce::Graphics g (image);
        if (! clip.isEmpty())
            g.reduceClipRegion (clip);
        panel->paint (g);
    }

    marivolute::create::CreatePanelLookAndFeel look;
    std::unique_ptr<MarivoluteAudioProcessor> processor;
    std::unique_ptr<CreateSession> session;
    std::unique_ptr<CreateEnginePanel> panel;
    double clock = 1000.0;
    juce::Point<int> pointer { -1, -1 };
};

/** One rig for the runs of both Engines benchmarks: the library is stored
    in the scratch folders, so a rig per run would add 64 more engines. Kept
    to the end of the process: its components must not outlive JUCE's
    shutdown in a static destructor. */
WorkspaceRig& enginesRig()
{
    static auto& rig = *new WorkspaceRig (64);
    rig.pointer = { -1, -1 };
    rig.panel->setHoverTarget (rig.pointer);
    return rig;
}

void BM_EnginesPage64UserEngines (benchmark::State& state)
{
    auto& rig = enginesRig();
    rig.panel->showEnginesPage();
    juce::Image image (juce::Image::ARGB, 640, 520, true, juce::SoftwareImageType());
    rig.paint (image); // the thumbnails into their caches
    for (auto _ : state)
        rig.paint (image);
    state.counters["engines"] = (double) rig.panel->getEnginesPage().getVisibleEngineIndices ().size();
    state.counters["pages"] = rig.panel->getEnginesPage().getEnginePageCount ();
}

void BM_EnginesPageHoverFrame (benchmark::State& state)
{
    auto& rig = enginesRig();
    rig.panel->showEnginesPage();
    juce::Image image (juce::Image::ARGB, 640, 520, true, juce::SoftwareImageType());
    rig.paint (image);
    const auto card = rig.panel->getHitTargetBounds ("engine-card:1");
    rig.pointer = card.getCentre();
    rig.panel->setHoverTarget (rig.pointer);
    // What the timer repaints each frame: the card grown by 14 px.
    const auto dirty = card.expanded (14);
    for (auto _ : state)
    {
        rig.clock += 1.0; // mid-effect on every frame
        if (rig.clock > 1150.0)
            rig.clock = 1000.0;
        rig.paint (image, dirty);
    }
}

void BM_KnobsGroupPaging (benchmark::State& state)
{
    for (auto _ : state)
    {
        WorkspaceRig rig (0);
        rig.panel->showAssetsPage();
        rig.panel->getAssetsPage().openAssetCategory (1); // Knobs, All filter
        const int pages = std::min (rig.panel->getAssetsPage().getAssetPageCount (), 12);
        juce::Image image (juce::Image::ARGB, 640, 520, true, juce::SoftwareImageType());
        double pageTotal = 0.0, pageMax = 0.0, shownTotal = 0.0, shownMax = 0.0;
        const auto before = benchsupport::residentBytes();
        for (int p = 0; p < pages; ++p)
        {
            // Message thread: the arrow click and the page's paint, which
            // asks for the frames and paints empty art wells meanwhile.
            rig.clock += 1000.0; // no slide in flight
            const auto t0 = std::chrono::steady_clock::now();
            if (p > 0)
                rig.panel->getFrame().handlePageArrowClick (rig.panel->getFrame().getActivePageArrowBounds (false).getCentre());
            rig.clock += 1000.0;
            rig.paint (image);
            const auto t1 = std::chrono::steady_clock::now();
            // The frames arrive from the workers; the panel paints again.
            marivolute::PreviewFrames::getInstance().waitUntilIdle (120000);
            rig.paint (image);
            const auto t2 = std::chrono::steady_clock::now();
            const double pageMs = std::chrono::duration<double, std::milli> (t1 - t0).count();
            const double shownMs = std::chrono::duration<double, std::milli> (t2 - t0).count();
            pageTotal += pageMs;
            shownTotal += shownMs;
            pageMax = std::max (pageMax, pageMs);
            shownMax = std::max (shownMax, shownMs);
            std::cerr << "knobs page " << p + 1 << "/" << pages << ": message thread " << pageMs << " ms, frames shown after "
                      << shownMs << " ms, resident " << benchsupport::residentBytes() / (1024.0 * 1024.0) << " MiB, previews "
                      << marivolute::PreviewFrames::getInstance().getMemoryUse().pixelBytes / 1024.0 << " KiB\n";
        }
        state.counters["pages"] = pages;
        state.counters["mean_page_ms"] = pageTotal / std::max (pages, 1);
        state.counters["max_page_ms"] = pageMax;
        state.counters["mean_shown_ms"] = shownTotal / std::max (pages, 1);
        state.counters["max_shown_ms"] = shownMax;
        state.counters["grown_MiB"] = (benchsupport::residentBytes() - before) / (1024.0 * 1024.0);
        state.counters["sheet_decodes"] = AssetRepository::getInstance().getDecodeCount();
    }
}
} // namespace

BENCHMARK (BM_EnginesPage64UserEngines)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EnginesPageHoverFrame)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_KnobsGroupPaging)->Unit (benchmark::kMillisecond)->Iterations (1);
