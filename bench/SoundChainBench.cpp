#include "BenchSupport.h"

#include "Create/Dock/CreateSoundChainPanel.h"
#include "Create/Look/CreatePanelLookAndFeel.h"
#include "Create/Model/CreateSession.h"
#include "Processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

// The sound chain rebuilds its view of the lane on every paint, and with the
// live view on its timer repaints the whole panel 30 times a second in the
// Chain and Module views. These are the model build alone and one full
// paint of the panel, children included, per view and size.

namespace
{
using marivolute::create::CreateSoundChainPanel;
using marivolute::create::SoundChainView;

struct SoundChainRig
{
    SoundChainRig()
    {
        benchsupport::useScratchFolders();
        processor = std::make_unique<MarivoluteAudioProcessor>();
        session = std::make_unique<CreateSession> (processor->getCreateHost());
        session->startDraft ((int) EngineDraftOrigin::factoryEngine, {});
    }

    ~SoundChainRig()
    {
        session.reset();
        processor.reset();
    }

    std::unique_ptr<MarivoluteAudioProcessor> processor;
    std::unique_ptr<CreateSession> session;
};

void BM_SoundChainModelBuild (benchmark::State& state)
{
    SoundChainRig rig;
    const auto& draft = *rig.session->getActiveDraft();
    for (auto _ : state)
    {
        auto lanes = buildSoundChainModel (draft, rig.session->getSelection());
        benchmark::DoNotOptimize (lanes.data());
    }
}

void BM_SoundChainPaint (benchmark::State& state)
{
    SoundChainRig rig;
    marivolute::create::CreatePanelLookAndFeel look;
    const auto view = (SoundChainView) state.range (0);
    const int width = (int) state.range (1), height = (int) state.range (2);
    {
        CreateSoundChainPanel panel (*rig.session);
        panel.setLookAndFeel (&look);
        panel.setBounds (0, 0, width, height);
        panel.setLiveAnalysisEnabled (true);
        panel.getViewButton (view).onClick();

        juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        for (auto _ : state)
        {
            juce::Graphics g (image);
            panel.paintEntireComponent (g, true);
        }
        panel.setLookAndFeel (nullptr);
    }
    const char* names[] = { "lane", "chain", "module", "visual", "tune" };
    state.SetLabel (juce::String (names[state.range (0)]).toStdString() + " " + std::to_string (width) + "x"
                    + std::to_string (height));
}
} // namespace

BENCHMARK (BM_SoundChainModelBuild)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_SoundChainPaint)
    ->Unit (benchmark::kMillisecond)
    ->ArgsProduct ({ { 0, 1, 2, 3, 4 }, { 380 } , { 640 } })
    ->Args ({ 0, 1000, 620 })
    ->Args ({ 1, 1000, 620 })
    ->Args ({ 2, 1000, 620 })
    ->Args ({ 3, 1000, 620 })
    ->Args ({ 4, 1000, 620 });
