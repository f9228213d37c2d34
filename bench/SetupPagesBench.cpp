#include "BenchSupport.h"

#include "Assets/PreviewFrames.h"
#include "Create/Look/CreatePanelLookAndFeel.h"
#include "Create/Model/CreateSession.h"
#include "Create/Workspace/AssetReadiness.h"
#include "Create/Workspace/CreateEnginePanel.h"
#include "Create/Stages/CoreDetailView.h"
#include "Processor/PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <iostream>
#include <map>

// The guided setup of a two-core draft whose two panels are the user's own
// 2400 x 1800 PNGs (imported through the session into the user asset
// store): one paint of each step page by the panel itself at 1200 x 800,
// the first paint of a page (which asks for what it previews and paints
// empty art wells) reported with the resident memory it added, how long
// until its pictures arrived from the decode workers and the paint with
// them, and the readiness checks of the Visuals
// page's six asset groups, which look at each linked user file on disk
// every time.

namespace
{
using marivolute::create::CreateEnginePanel;

struct SetupRig
{
    SetupRig()
    {
        benchsupport::useScratchFolders();
#ifdef MARIVOLUTE_BENCH_ASSET_PACK_DIR
        setenv ("MARIVOLUTE_ASSET_PACK_DIR", MARIVOLUTE_BENCH_ASSET_PACK_DIR, 0);
#endif
        processor = std::make_unique<MarivoluteAudioProcessor>();
        session = std::make_unique<CreateSession> (processor->getCreateHost());
        panel = std::make_unique<CreateEnginePanel> (*session, marivolute::create::makeCoreDetailView);
        panel->setLookAndFeel (&look);
        panel->getContext().mousePosition = [] { return juce::Point<int> { -1, -1 }; };
        session->onChanged = [this] { panel->refreshFromSession(); };
        panel->setSize (1200, 800);
        panel->refreshFromSession();

        session->newEngineDraft();
        panel->getSetupPage().chooseCoreCount (true);
        session->setCanvasSize ("custom", "Custom", 2400, 1800, true);
        for (const bool core2 : { false, true })
        {
            juce::Image art (juce::Image::ARGB, 2400, 1800, true, juce::SoftwareImageType());
            {
                juce::Graphics g (art);
                g.setGradientFill (juce::ColourGradient (juce::Colours::darkslategrey, 0, 0,
                                                         core2 ? juce::Colours::orange : juce::Colours::teal, 2400, 1800, false));
                g.fillAll();
            }
            const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile (core2 ? "bench-panel-2.png" : "bench-panel-1.png");
            file.deleteFile();
            {
                juce::FileOutputStream out (file);
                juce::PNGImageFormat().writeImageToStream (art, out);
            }
            if (const auto error = session->importBackpanelPng (core2, file); error.isNotEmpty())
                std::cerr << "panel import failed: " << error << "\n";
        }
    }

    ~SetupRig()
    {
        panel->setLookAndFeel (nullptr);
        panel.reset();
        session.reset();
        processor.reset();
    }

    /** Moves to a step (and sub-step of the first) as the user's chips and
        review items do. */
    void show (int step, int subStep)
    {
        panel->getSetupPage().setSetupStep (step);
        if (step == 0)
        {
            const char* const keys[] { "", "lanes", "backpanels", "backpanels", "canvas" };
            if (subStep > 0)
                panel->getSetupPage().openReviewItem (keys[subStep]);
            if (subStep == 3)
                panel->getSetupPage().advanceSetup ();
        }
        panel->resized();
    }

    void paint (juce::Image& image)
    {
        juce::Graphics g (image);
        panel->paint (g);
    }

    marivolute::create::CreatePanelLookAndFeel look;
    std::unique_ptr<MarivoluteAudioProcessor> processor;
    std::unique_ptr<CreateSession> session;
    std::unique_ptr<CreateEnginePanel> panel;
};

SetupRig& rig()
{
    // Kept to the end of the process: its components must not outlive
    // JUCE's shutdown in a static destructor.
    static auto& r = *new SetupRig();
    return r;
}

/** Arg: 0..4 the sub-steps of "1 Setup" by value, 5 "2 Visuals", 6 "3 Details", 7 "4 Review". The
    first paint of each page in the process (which asks for what it previews) is timed once and kept:
    the library runs a benchmark function more than once. */
void BM_SetupStepPagePaint (benchmark::State& state)
{
    struct FirstPaint { double ms, residentMiB, shownMs, secondMs, withPicturesMiB; };
    static std::map<int, FirstPaint> firstPaints;

    auto& r = rig();
    const int position = (int) state.range (0);
    r.show (position < 5 ? 0 : position - 4, position < 5 ? position : 0);
    juce::Image image (juce::Image::ARGB, 1200, 800, true, juce::SoftwareImageType());

    if (firstPaints.count (position) == 0)
    {
        const long before = benchsupport::residentBytes();
        const auto start = std::chrono::steady_clock::now();
        r.paint (image);
        const double ms = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
        const double residentMiB = (double) (benchsupport::residentBytes() - before) / (1024.0 * 1024.0);
        // The pictures the page asked for arrive from the decode workers; the
        // page is painted again with them (as the panel's repaint would).
        marivolute::PreviewFrames::getInstance().waitUntilIdle (120000);
        const double shownMs = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
        const auto again = std::chrono::steady_clock::now();
        r.paint (image);
        const double secondMs = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - again).count();
        firstPaints[position] = { ms, residentMiB, shownMs, secondMs,
                                  (double) (benchsupport::residentBytes() - before) / (1024.0 * 1024.0) };
    }

    for (auto _ : state)
        r.paint (image);
    const auto& first = firstPaints[position];
    state.counters["firstPaintMs"] = first.ms;
    state.counters["firstPaintResidentMiB"] = first.residentMiB;
    state.counters["picturesShownMs"] = first.shownMs;
    state.counters["paintWithPicturesMs"] = first.secondMs;
    state.counters["withPicturesResidentMiB"] = first.withPicturesMiB;
    state.counters["previewKiB"] = (double) marivolute::PreviewFrames::getInstance().getMemoryUse().pixelBytes / 1024.0;
    state.counters["residentMiB"] = (double) benchsupport::residentBytes() / (1024.0 * 1024.0);
}

/** The six readiness computations one paint of the Visuals page makes. */
void BM_VisualsReadinessChecks (benchmark::State& state)
{
    auto& r = rig();
    const auto* draft = r.session->getActiveDraft();
    int userRefs = 0;
    for (const auto& ref : draft->assets)
        userRefs += ref.source == "user" ? 1 : 0;
    for (auto _ : state)
        for (int group = 0; group < 6; ++group)
            benchmark::DoNotOptimize (marivolute::create::computeAssetGroupReadiness (*draft, group));
    state.counters["userRefs"] = userRefs;
}
} // namespace

BENCHMARK (BM_SetupStepPagePaint)->DenseRange (0, 7)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK (BM_VisualsReadinessChecks)->Unit (benchmark::kMicrosecond);
