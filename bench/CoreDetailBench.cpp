#include "BenchSupport.h"

#include "Create/Look/CreatePanelLookAndFeel.h"
#include "Create/Model/CreateSession.h"
#include "Create/Workspace/CoreDetailLayout.h"
#include "Create/Workspace/CoreRecipes.h"
#include "Create/Workspace/CreateEnginePanel.h"
#include "Create/Stages/CoreDetailView.h"
#include "Create/Workspace/PaintingClock.h"
#include "Processor/PluginProcessor.h"
#include "UI/UiTestKit.h"

#include <benchmark/benchmark.h>
#include <cstdio>

// The open core detail of a user recipe, painted and dragged by the panel
// itself over a real session and processor.
//
// BM_CoreDetailFrame/<stage>: one 30 Hz frame of the detail with the stage
// selected: the timer's repaint of the stage picture (grown by 20 px), or of
// the whole detail for the macro LFO, painted by the panel with the live
// analysis of audio the processor has just played (counter live = 1 when the
// snapshot was valid).
// BM_CoreDetailDrag60: one gesture on a tuning card, 60 moves and the
// release; counters per move: time, and the read and write system calls and
// bytes of the process (from /proc/self/io) each move costs: every move
// auditions, and the session's change notice reloads the recipe library.

namespace
{
using namespace marivolute::create;

struct IoCounts
{
    double readCalls = 0, writeCalls = 0, readBytes = 0, writeBytes = 0;
};

IoCounts readIo()
{
    IoCounts io;
    if (FILE* f = std::fopen ("/proc/self/io", "r"))
    {
        char name[64];
        double value = 0;
        while (std::fscanf (f, "%63s %lf", name, &value) == 2)
        {
            const juce::String key (name);
            if (key == "syscr:") io.readCalls = value;
            else if (key == "syscw:") io.writeCalls = value;
            else if (key == "rchar:") io.readBytes = value;
            else if (key == "wchar:") io.writeBytes = value;
        }
        std::fclose (f);
    }
    return io;
}

struct DetailRig
{
    DetailRig()
    {
        benchsupport::useScratchFolders();
        processor = std::make_unique<MarivoluteAudioProcessor>();
        // Four recipes in the library: each reload reads them all.
        for (const uint8_t base : { (uint8_t) 0, (uint8_t) 3, (uint8_t) 6, (uint8_t) 9 })
        {
            auto entry = UserCoreLibrary::makeRecipeFromFactoryCore (base);
            entry.name = "Bench Recipe " + juce::String (base);
            UserCoreLibrary::saveUserCore (entry);
        }
        session = std::make_unique<CreateSession> (processor->getCreateHost());
        panel = std::make_unique<CreateEnginePanel> (*session, marivolute::create::makeCoreDetailView);
        panel->setLookAndFeel (&look);
        panel->getContext().nowMs = [this] { return clock; };
        panel->getContext().mousePosition = [] { return juce::Point<int> (-1, -1); };
        session->onChanged = [this] { panel->refreshFromSession(); };
        panel->setSize (900, 700);
        panel->refreshFromSession();
        panel->showCoresPage();
        panel->getCoresPage().selectCoreFamily (yourCoresFamily);
        const auto card = panel->getHitTargetBounds ("core-card:0");
        panel->mouseDown (uitest::mouseEvent (*panel, card.getCentre().toFloat()));
        session->setLiveAnalysisEnabled (true);
        processor->prepareToPlay (48000.0, 512);
    }

    ~DetailRig()
    {
        processor->releaseResources();
        panel->setLookAndFeel (nullptr);
        panel.reset();
        session.reset();
        processor.reset();
    }

    void selectStage (int stage)
    {
        const auto r = panel->getHitTargetBounds ("core-stage:" + juce::String (stage));
        panel->mouseDown (uitest::mouseEvent (*panel, r.getCentre().toFloat()));
        panel->mouseUp (uitest::mouseEvent (*panel, r.getCentre().toFloat()));
    }

    void play (int blocks)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < 512; ++i)
            {
                const float s = 0.3f * std::sin ((float) (phase++) * 0.0287f) + 0.1f * (random.nextFloat() - 0.5f);
                buffer.setSample (0, i, s);
                buffer.setSample (1, i, s);
            }
            processor->processBlock (buffer, midi);
        }
    }

    marivolute::create::CreatePanelLookAndFeel look;
    std::unique_ptr<MarivoluteAudioProcessor> processor;
    std::unique_ptr<CreateSession> session;
    std::unique_ptr<CreateEnginePanel> panel;
    double clock = 1000.0;
    ScopedPaintingClock paintingClock { [this] { return clock; } };
    long phase = 0;
    juce::Random random { 11 };
};

DetailRig& rig()
{
    // Kept to the end of the process: components must not outlive JUCE's
    // shutdown in a static destructor.
    static auto& r = *new DetailRig();
    return r;
}

void BM_CoreDetailFrame (benchmark::State& state)
{
    auto& r = rig();
    const int stage = (int) state.range (0);
    r.selectStage (stage);
    juce::Image image (juce::Image::ARGB, 900, 700, true, juce::SoftwareImageType());
    const auto* core = r.panel->getUserCores().getSelected();
    const auto detail = r.panel->getCoreDetail().getScrolledCoreDetailBounds ();
    auto area = core != nullptr ? r.panel->getCoreDetail().getStageVisualBounds (detail, *core, stage) : juce::Rectangle<int>();
    area = area.isEmpty() ? detail.expanded (2) : area.expanded (20);

    CreateLiveAnalysis live;
    for (auto _ : state)
    {
        state.PauseTiming();
        r.play (3); // about a 30 Hz frame of audio
        r.clock += 33.3;
        state.ResumeTiming();
        juce::Graphics g (image);
        g.reduceClipRegion (area);
        r.panel->paint (g);
    }
    state.counters["live"] = r.session->getAnalyzerSnapshot (live) ? 1.0 : 0.0;
    state.counters["area_px"] = (double) area.getWidth() * area.getHeight();
}
BENCHMARK (BM_CoreDetailFrame)->DenseRange (0, 4)->Unit (benchmark::kMillisecond);

void BM_CoreDetailDrag60 (benchmark::State& state)
{
    auto& r = rig();
    // The first stage with a tuning card.
    int stage = -1;
    juce::Rectangle<int> card;
    for (int s = 0; s < 5 && stage < 0; ++s)
    {
        r.selectStage (s);
        if (const auto* core = r.panel->getUserCores().getSelected())
        {
            const auto cards = getTuningControlBounds (r.panel->getCoreDetail().getScrolledCoreDetailBounds (), *core, s);
            if (! cards.empty())
                stage = s, card = cards.front();
        }
    }
    if (stage < 0)
        return state.SkipWithError ("no tuning card");

    IoCounts total;
    double moves = 0;
    const auto at = [&card] (int x) { return juce::Point<int> (x, card.getCentreY()).toFloat(); };
    for (auto _ : state)
    {
        const auto before = readIo();
        r.panel->mouseDown (uitest::mouseEvent (*r.panel, at (card.getX() + 11)));
        for (int m = 0; m < 60; ++m)
            r.panel->mouseDrag (uitest::mouseEvent (*r.panel, at (card.getX() + 11 + (m * 7) % juce::jmax (card.getWidth() - 22, 1))));
        r.panel->mouseUp (uitest::mouseEvent (*r.panel, card.getCentre().toFloat()));
        const auto after = readIo();
        total.readCalls += after.readCalls - before.readCalls;
        total.writeCalls += after.writeCalls - before.writeCalls;
        total.readBytes += after.readBytes - before.readBytes;
        total.writeBytes += after.writeBytes - before.writeBytes;
        moves += 60;
    }
    state.counters["s_per_move"] = benchmark::Counter (moves, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["read_calls_per_move"] = total.readCalls / moves;
    state.counters["write_calls_per_move"] = total.writeCalls / moves;
    state.counters["KiB_read_per_move"] = total.readBytes / moves / 1024.0;
    state.counters["KiB_written_per_move"] = total.writeBytes / moves / 1024.0;
}
BENCHMARK (BM_CoreDetailDrag60)->Unit (benchmark::kMillisecond)->Iterations (5);
} // namespace
