/*
 * Times the painters of a core's detail view by drawing them into an off-screen software image.
 * Each case builds the same sample core, looks up its stage and module and computes its bounds
 * before the loop, so an iteration covers little more than creating the graphics context and
 * calling one painter. A shared frame object supplies the image and the clock that painting reads.
 * The registrations at the end choose the stage, flag or height that a case reads back through its
 * range arguments.
 */
#include "Create/Model/LfoNodeEditing.h"
#include "Create/Stages/CoreStageGraphs.h"
#include "Create/Stages/MacroLfoEditor.h"
#include "Create/Stages/MotionGuard.h"
#include "Create/Stages/StageDetailPainters.h"
#include "Create/Workspace/CoreDetailLayout.h"
#include "Create/Workspace/PaintingClock.h"

#include <benchmark/benchmark.h>

#include <cmath>

// An open user core's detail repaints on the panel's 30 Hz timer. These are
// one paint of each of its lower painters in the detail of a 640 x 620
// panel (the workspace's default Cores page size): the macro LFO editor in
// Draw mode, each stage's tuning picture with and without a drag marker,
// the tuning cards, the banner, the factory stage detail and Motion Guard.

namespace
{
using namespace marivolute::create;

constexpr int detailWidth = 640, detailHeight = 560;

/** Factory core 0's recipe as a user core: macro LFO, Lagrange voice, bloom,
    tone window, output. The macro LFO draws a six-node shape. */
UserCoreEntry benchCore()
{
    auto core = UserCoreLibrary::makeRecipeFromFactoryCore (0);
    LfoNodes nodes {};
    // The x positions rise from 0 to 1, and the first and last y are both 0.2, so the shape ends
    // at the level where it starts.
    const float xs[] = { 0.0f, 0.16f, 0.34f, 0.55f, 0.78f, 1.0f };
    const float ys[] = { 0.2f, 0.85f, 0.4f, 0.95f, 0.3f, 0.2f };
    for (int i = 0; i < 6; ++i)
        nodes[(size_t) i] = { xs[i], ys[i] };
    // Component 0 is the stage that the motion preview and Motion Guard cases paint, so the shape
    // has to be written there.
    writeLfoNodes (core.recipe.components[0], nodes, 6);
    return core;
}

// Sets only the valid flag, the sequence and the three levels; every other field keeps its
// default.
CreateLiveAnalysis liveLevels()
{
    CreateLiveAnalysis live;
    live.valid = true;
    live.sequence = 7;
    live.inputLevelDb = -9.0f;
    live.wetLevelDb = -6.0f;
    live.outputLevelDb = -10.0f;
    return live;
}

// The image is not cleared between iterations, so each paint lands on top of the last one.
struct Frame
{
    juce::Image image { juce::Image::ARGB, detailWidth, detailHeight, true, juce::SoftwareImageType() };
    double clockMs = 1000.0;
    // The callback holds this frame's address, so a frame must stay where it was built. clockMs is
    // declared first so that it exists before the clock and outlives it.
    ScopedPaintingClock clock { [this] { return clockMs; } };
};

void BM_DetailMotionPreview (benchmark::State& state)
{
    const auto core = benchCore();
    const auto& stage = core.recipe.components[0];
    const auto& module = *findSoundModule (stage.component);
    const auto editor = computeMacroLfoEditorBounds ({ 0, 0, detailWidth, detailHeight }, core, 0);
    const bool dragging = state.range (0) != 0;
    Frame frame;
    for (auto _ : state)
    {
        juce::Graphics g (frame.image);
        // Node 3 is the fourth one, at (0.55, 0.95); -1 stands for no node when idle.
        paintMotionPreview (g, editor, core, stage, module, juce::Colour (0xff7fb8ff), dragging ? 3 : -1, dragging);
        // Moves the painting clock one 30 Hz tick, about 33.3 ms, per paint, however fast the loop
        // really runs.
        frame.clockMs += 1000.0 / 30.0;
    }
    state.SetLabel (dragging ? "Draw, node dragged" : "Draw, idle");
}

void BM_DetailStagePicture (benchmark::State& state)
{
    const auto core = benchCore();
    const auto& stage = core.recipe.components[(size_t) state.range (0)];
    const auto& module = *findSoundModule (stage.component);
    const auto visual = computeCoreDetailLayout ({ 0, 0, detailWidth, detailHeight }).visual.toFloat();
    const bool marker = state.range (1) != 0;
    // front() needs a non-empty list, so a stage registered for this case must have at least one
    // tuning parameter. The key is passed with and without the marker, so the two runs differ only
    // in the flag.
    const auto key = collectStageTuningParams (module, stage).front().key;
    const auto live = liveLevels();
    Frame frame;
    for (auto _ : state)
    {
        juce::Graphics g (frame.image);
        paintCoreStageVisual (g, visual, core, stage, module, juce::Colour (0xffe0a060), marker, key, &live);
        frame.clockMs += 1000.0 / 30.0;
    }
    state.SetLabel (module.id.toStdString() + (marker ? " + marker" : ""));
}

void BM_DetailTuningCards (benchmark::State& state)
{
    const auto core = benchCore();
    const auto& stage = core.recipe.components[(size_t) state.range (0)];
    const auto& module = *findSoundModule (stage.component);
    Frame frame;
    for (auto _ : state)
    {
        juce::Graphics g (frame.image);
        paintUserStageTuning (g, { 0, 0, detailWidth, detailHeight }, core, stage, module, juce::Colour (0xffe0a060));
    }
    state.SetLabel (module.id.toStdString() + " cards");
}

void BM_DetailStageBanner (benchmark::State& state)
{
    const auto core = benchCore();
    const auto& module = *findSoundModule (core.recipe.components[1].component);
    const auto banner = computeCoreDetailLayout ({ 0, 0, detailWidth, detailHeight }).stageBanner;
    Frame frame;
    for (auto _ : state)
    {
        juce::Graphics g (frame.image);
        paintUserStageBanner (g, banner, &module, juce::Colour (0xffe0a060));
    }
}

void BM_DetailFactoryStage (benchmark::State& state)
{
    const auto core = benchCore();
    const auto& module = *findSoundModule (core.recipe.components[(size_t) state.range (0)].component);
    const auto L = computeCoreDetailLayout ({ 0, 0, detailWidth, detailHeight });
    // The smallest rectangle enclosing all four layout areas, including any gaps between them.
    const auto area = L.stageBanner.getUnion (L.visual).getUnion (L.captionRow).getUnion (L.controls);
    Frame frame;
    for (auto _ : state)
    {
        juce::Graphics g (frame.image);
        paintFactoryStageDetail (g, area, &module, juce::Colour (0xffe0a060));
    }
    state.SetLabel (module.id.toStdString());
}

void BM_DetailMotionGuard (benchmark::State& state)
{
    const auto core = benchCore();
    const juce::Rectangle<int> r (0, 0, 600, (int) state.range (0));
    Frame frame;
    for (auto _ : state)
    {
        juce::Graphics g (frame.image);
        paintMotionGuard (g, r, core, core.recipe.components[0], juce::Colour (0xff7fb8ff));
    }
    // The label is worked out here, not reported by the painter: the registered heights 30 and 80
    // give "compact" and "full".
    state.SetLabel (state.range (0) > 41 ? "full" : "compact");
}
} // namespace

BENCHMARK (BM_DetailMotionPreview)->Unit (benchmark::kMicrosecond)->Arg (0)->Arg (1);
// Four stages times two marker states give eight runs; stage 0 is left to the motion preview.
BENCHMARK (BM_DetailStagePicture)->Unit (benchmark::kMicrosecond)->ArgsProduct ({ { 1, 2, 3, 4 }, { 0, 1 } });
BENCHMARK (BM_DetailTuningCards)->Unit (benchmark::kMicrosecond)->DenseRange (1, 4);
BENCHMARK (BM_DetailStageBanner)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_DetailFactoryStage)->Unit (benchmark::kMicrosecond)->DenseRange (0, 4);
BENCHMARK (BM_DetailMotionGuard)->Unit (benchmark::kMicrosecond)->Arg (30)->Arg (80);
