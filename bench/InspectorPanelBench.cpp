#include "BenchSupport.h"

#include "Assets/PreviewFrames.h"
#include "Create/Dock/CreateAppearancePanel.h"
#include "Create/Look/CreatePanelLookAndFeel.h"
#include "Create/Model/CreateSession.h"
#include "Processor/PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>

// One full paint of the Appearance page (360 x 620, children included) on a
// factory-engine draft, for a knob (its preview is one frame of a 3132 x 3132
// sheet on the miniature faceplate's backpanel) and for the backpanel itself.
// "Cold" is the first paint of a process: it asks workers for the previews
// and paints without them; shown_ms is the wall time until they have
// arrived and are painted. "Warm" paints with the previews. Run alone
// (--benchmark_filter=BM_AppearancePanel): each cold paint needs art that no
// earlier benchmark of the process decoded.

namespace
{
using marivolute::create::CreateAppearancePanel;

struct AppearanceRig
{
    explicit AppearanceRig (const juce::String& id)
    {
        benchsupport::useScratchFolders();
#ifdef MARIVOLUTE_BENCH_ASSET_PACK_DIR
        setenv ("MARIVOLUTE_ASSET_PACK_DIR", MARIVOLUTE_BENCH_ASSET_PACK_DIR, 0);
#endif
        processor = std::make_unique<MarivoluteAudioProcessor>();
        session = std::make_unique<CreateSession> (processor->getCreateHost());
        session->startDraft ((int) EngineDraftOrigin::factoryEngine, {});
        if (id == "background")
            session->setSelectedTarget ({ marivolute::create::CreateElementKind::background, "background", "Background", {} });
        else
            session->setSelectedTarget ({ marivolute::create::CreateElementKind::rotaryControl, id, id, id });
        panel = std::make_unique<CreateAppearancePanel> (*session);
        panel->setLookAndFeel (&look);
        panel->setBounds (0, 0, 360, 620);
        panel->setTarget (session->getSelection());
    }

    ~AppearanceRig()
    {
        panel.reset();
        session.reset();
        processor.reset();
    }

    void paint()
    {
        juce::Graphics g (image);
        panel->paintEntireComponent (g, true);
    }

    marivolute::create::CreatePanelLookAndFeel look;
    std::unique_ptr<MarivoluteAudioProcessor> processor;
    std::unique_ptr<CreateSession> session;
    std::unique_ptr<CreateAppearancePanel> panel;
    juce::Image image { juce::Image::ARGB, 360, 620, true, juce::SoftwareImageType() };
};

void coldPaint (benchmark::State& state, const char* id)
{
    AppearanceRig rig (id);
    double grownMiB = 0.0, firstMs = 0.0, shownMs = 0.0;
    for (auto _ : state)
    {
        const long before = benchsupport::residentBytes();
        const auto t0 = std::chrono::steady_clock::now();
        rig.paint();
        const auto t1 = std::chrono::steady_clock::now();
        marivolute::PreviewFrames::getInstance().waitUntilIdle (120000);
        rig.paint();
        const auto t2 = std::chrono::steady_clock::now();
        firstMs = std::chrono::duration<double, std::milli> (t1 - t0).count();
        shownMs = std::chrono::duration<double, std::milli> (t2 - t0).count();
        grownMiB = (double) (benchsupport::residentBytes() - before) / (1024.0 * 1024.0);
    }
    state.counters["first_paint_wall_ms"] = firstMs;
    state.counters["shown_ms"] = shownMs;
    state.counters["rss_growth_MiB"] = grownMiB;
}

void warmPaint (benchmark::State& state, const char* id)
{
    AppearanceRig rig (id);
    rig.paint();
    marivolute::PreviewFrames::getInstance().waitUntilIdle (120000);
    rig.paint();
    const long before = benchsupport::residentBytes();
    for (auto _ : state)
        rig.paint();
    state.counters["rss_growth_KiB"] = (double) (benchsupport::residentBytes() - before) / 1024.0;
}

void BM_AppearancePanelKnobCold (benchmark::State& state) { coldPaint (state, "rate"); }
void BM_AppearancePanelKnobWarm (benchmark::State& state) { warmPaint (state, "rate"); }
void BM_AppearancePanelBackpanelCold (benchmark::State& state) { coldPaint (state, "background"); }
void BM_AppearancePanelBackpanelWarm (benchmark::State& state) { warmPaint (state, "background"); }

BENCHMARK (BM_AppearancePanelKnobCold)->Iterations (1)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK (BM_AppearancePanelKnobWarm)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK (BM_AppearancePanelBackpanelCold)->Iterations (1)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK (BM_AppearancePanelBackpanelWarm)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime();
} // namespace
