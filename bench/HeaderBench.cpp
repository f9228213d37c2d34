#include "Processor/Analyzer/Analyzer.h"
#include "Processor/PluginProcessor.h"
#include "Processor/Presets/PresetManager.h"
#include "UI/TopHeaderBar.h"
#include "UI/TopHeaderBarGeometry.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <malloc.h>
#include <memory>
#include <vector>

// The header bar: building one (it decodes the 940 x 180 wordmark and parses
// the two chevron icons), one full paint at the faceplate's 638 pixels and
// one repaint of the trim meter's region as its timer asks for 30 times a
// second, with the real processor and its preset manager.

namespace
{
using benchsupport::residentBytes;
using benchsupport::useScratchFolders;
using marivolute::ui::TopHeaderBar;

constexpr int faceplateWidth = 638, headerHeight = 56;

/** Heap bytes in use (glibc's count), for per-paint allocation figures. */
long headerHeapInUse() { return (long) mallinfo2().uordblks; }

struct HeaderRig
{
    std::unique_ptr<MarivoluteAudioProcessor> processor;
    std::unique_ptr<TopHeaderBar> header;
    juce::Image canvas { juce::Image::ARGB, faceplateWidth, headerHeight, true, juce::SoftwareImageType() };

    HeaderRig()
    {
        useScratchFolders();
        processor = std::make_unique<MarivoluteAudioProcessor>();
        header = std::make_unique<TopHeaderBar> (*processor, *processor->getPresetManager());
        header->stopTimer();
        header->setSize (faceplateWidth, headerHeight);
        feedLevel (-3.0f);
    }

    /** A sine peaking at levelDb through the analyzer, so the meter is lit. */
    void feedLevel (float levelDb)
    {
        auto& analyzer = processor->getAnalyzer();
        analyzer.prepare (512);
        juce::AudioBuffer<float> buffer (2, 512);
        const float peak = juce::Decibels::decibelsToGain (levelDb);
        for (int block = 0, n = 0; block < 8; ++block)
        {
            for (int i = 0; i < 512; ++i, ++n)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, i, peak * std::sin (juce::MathConstants<float>::twoPi * (float) n / 100.0f));
            analyzer.captureInput (buffer, 512);
            analyzer.captureOutput (buffer, 512);
        }
        analyzer.runAnalysisPass();
    }

    void paint (juce::Rectangle<int> region)
    {
        juce::Graphics g (canvas);
        g.reduceClipRegion (region);
        header->paintEntireComponent (g, false);
    }
};

void BM_HeaderConstruction (benchmark::State& state)
{
    useScratchFolders();
    auto processor = std::make_unique<MarivoluteAudioProcessor>();
    auto& presets = *processor->getPresetManager();
    constexpr int batch = 8;
    double bytesPerHeader = 0.0;

    for (auto _ : state)
    {
        std::vector<std::unique_ptr<TopHeaderBar>> alive;
        const long before = residentBytes();
        for (int i = 0; i < batch; ++i)
            alive.push_back (std::make_unique<TopHeaderBar> (*processor, presets));
        bytesPerHeader = (double) (residentBytes() - before) / batch;
        state.PauseTiming();
        alive.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed (state.iterations() * batch);
    state.counters["resident_KiB_per_header"] = bytesPerHeader / 1024.0;
}
BENCHMARK (BM_HeaderConstruction)->Unit (benchmark::kMillisecond)->Iterations (5);

void BM_HeaderFullPaint638 (benchmark::State& state)
{
    HeaderRig rig;
    const auto all = rig.canvas.getBounds();
    rig.paint (all); // fonts and glyph caches warm

    const long heapBefore = headerHeapInUse();
    for (auto _ : state)
        rig.paint (all);
    state.counters["heap_growth_B_per_paint"] = (double) (headerHeapInUse() - heapBefore) / (double) state.iterations();
}
BENCHMARK (BM_HeaderFullPaint638)->Unit (benchmark::kMicrosecond);

void BM_HeaderMeterRepaint (benchmark::State& state)
{
    HeaderRig rig;
    // The region the timer repaints around the trim slider (6 and 8 pixels of margin).
    const auto trim = marivolute::ui::layoutHeaderFaceplate (faceplateWidth, headerHeight, false).trim;
    const auto region = trim.expanded (6, 8).getIntersection (rig.canvas.getBounds());
    rig.paint (region);

    const long heapBefore = headerHeapInUse();
    const long residentBefore = residentBytes();
    for (auto _ : state)
        rig.paint (region);
    state.counters["heap_growth_B_per_paint"] = (double) (headerHeapInUse() - heapBefore) / (double) state.iterations();
    state.counters["resident_growth_KiB"] = (double) (residentBytes() - residentBefore) / 1024.0;
    state.counters["region_px"] = (double) region.getWidth() * region.getHeight();
}
BENCHMARK (BM_HeaderMeterRepaint)->Unit (benchmark::kMicrosecond);
} // namespace
