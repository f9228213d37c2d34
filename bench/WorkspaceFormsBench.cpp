#include "Create/Look/CreatePanelLookAndFeel.h"
#include "Create/Model/CreateSession.h"
#include "Create/Workspace/AssetImportForms.h"
#include "Create/Workspace/CreateEnginePanel.h"
#include "Create/Stages/CoreDetailView.h"
#include "Processor/PluginProcessor.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

// The grid form of the asset import over a 3132 x 3132 knob sheet: one
// keystroke in a field (the summary is read again) and the paint that
// follows, with the knob defaults (100 cells) and with five-digit fields
// (the paint visits only cells that start inside the picture). And the
// workspace panel laid out and painted at each step of a window resize.

namespace
{
using namespace marivolute::create;

juce::Image knobSheet()
{
    juce::Image sheet (juce::Image::ARGB, 3132, 3132, true, juce::SoftwareImageType());
    juce::Graphics g (sheet);
    g.fillAll (juce::Colours::darkgrey);
    return sheet;
}

void gridKeystroke (benchmark::State& state, const juce::String& fieldValue)
{
    AssetSheetGridPreviewForm form (knobSheet(), makeDefaultImportRef ("rate_knob"));
    form.setBounds (0, 0, 506, 384);
    if (fieldValue.isNotEmpty())
        for (int f = 0; f < AssetSheetGridPreviewForm::fieldCount; ++f)
            form.getEditor (f).setText (fieldValue, false);
    juce::Image canvas (juce::Image::ARGB, 506, 384, true, juce::SoftwareImageType());
    auto& margin = form.getEditor (AssetSheetGridPreviewForm::marginField);
    bool wide = false;
    for (auto _ : state)
    {
        margin.setText (wide ? "13" : (fieldValue.isNotEmpty() ? fieldValue : juce::String ("12")), false);
        wide = ! wide;
        margin.onTextChange();
        juce::Graphics g (canvas);
        form.paint (g);
        benchmark::DoNotOptimize (canvas.getPixelAt (250, 120));
    }
    state.counters["cells"] = (double) form.getLastPaintedCellCount();
}

void BM_GridFormKeystroke (benchmark::State& state) { gridKeystroke (state, {}); }
void BM_GridFormKeystrokeFiveDigitFields (benchmark::State& state) { gridKeystroke (state, "99999"); }

void BM_WorkspacePanelResize (benchmark::State& state)
{
    benchsupport::useScratchFolders();
    juce::ScopedJuceInitialiser_GUI gui;
    MarivoluteAudioProcessor processor;
    CreateSession session (processor.getCreateHost());
    CreatePanelLookAndFeel lookAndFeel;
    {
        CreateEnginePanel panel (session, marivolute::create::makeCoreDetailView);
        panel.setLookAndFeel (&lookAndFeel);
        panel.refreshFromSession();
        juce::Image canvas (juce::Image::ARGB, 1200, 800, true, juce::SoftwareImageType());
        int step = 0;
        for (auto _ : state)
        {
            const int width = 700 + (step * 37) % 500, height = 500 + (step * 23) % 300;
            ++step;
            panel.setSize (width, height);
            juce::Graphics g (canvas);
            panel.paintEntireComponent (g, false);
        }
        panel.setLookAndFeel (nullptr);
    }
}
} // namespace

BENCHMARK (BM_GridFormKeystroke)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_GridFormKeystrokeFiveDigitFields)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_WorkspacePanelResize)->Unit (benchmark::kMillisecond);
