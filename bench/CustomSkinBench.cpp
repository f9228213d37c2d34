#include "Assets/AssetRepository.h"
#include "Assets/FactoryArt.h"
#include "Assets/UserAssetStore.h"
#include "Assets/ArtStore.h"
#include "Editor/CustomSkinArt.h"
#include "Editor/PluginEditor.h"
#include "Engines/CustomEngineManager.h"
#include "Processor/PluginProcessor.h"
#include "UI/SkinPacks.h"

#include "BenchMessageLoop.h"
#include "BenchSupport.h"
#include "UserArtFixture.h"

#include <benchmark/benchmark.h>
#include <memory>

// A custom engine whose faceplate art is all the user's own, at full size:
// the generated pack's sheets (3132 x 3132 knob sheets, the mix sheet, the
// slider thumb, both backgrounds, the HQ switch sheet) stored as user assets
// under names of their own. Measured: the first editor of a process with
// that engine active (constructor, the longest message the message thread
// ran while the art loaded, until the art is installed), a switch to it from
// a settled factory colour, and for comparison the same art read
// synchronously on the message thread, as the editor used to. Each wants
// cold caches: run them one per process (--benchmark_filter=BM_CustomSkin...$).

namespace
{
using benchsupport::nowMs;
using benchsupport::paintOnce;
using benchsupport::pointAtGeneratedPack;
using benchsupport::useScratchFolders;
using benchsupport::fullSizeUserVisual;

double skinLongestMessageMs = 0.0;
bool pumpSkinUntil (const std::function<bool()>& done) { return benchsupport::pumpUntil (done, &skinLongestMessageMs); }

juce::Uuid activate (MarivoluteAudioProcessor& processor, const marivolute::CustomEngineVisual& visual)
{
    const auto id = benchsupport::addCustomEngine (processor, visual);
    processor.activateCustomEngine (id);
    return id;
}

bool cold()
{
    return AssetRepository::getInstance().getMemoryUse().images == 0
           && marivolute::ArtStore::getInstance().getMakeCount() == 0;
}

std::unique_ptr<MarivolutePluginEditor> openEditor (MarivoluteAudioProcessor& processor)
{
    return std::unique_ptr<MarivolutePluginEditor> (dynamic_cast<MarivolutePluginEditor*> (processor.createEditor()));
}

// The first editor of a process with the custom engine active.
void BM_CustomSkinFirstOpen (benchmark::State& state)
{
    useScratchFolders();
    pointAtGeneratedPack();
    auto processor = std::make_unique<MarivoluteAudioProcessor>();
    const auto visual = fullSizeUserVisual (3);
    if (! visual.has_value() || ! cold())
    {
        state.SkipWithError (visual.has_value() ? "caches are warm: run on its own" : "the generated asset pack was not found");
        return;
    }
    activate (*processor, *visual);

    for (auto _ : state)
    {
        const double start = nowMs();
        auto editor = openEditor (*processor);
        const double constructed = nowMs();
        skinLongestMessageMs = 0.0;
        if (editor == nullptr || ! pumpSkinUntil ([&] { return ! editor->isSkinArtPending(); }))
        {
            state.SkipWithError ("the art never arrived");
            return;
        }
        const double installed = nowMs();
        editor->finishLoadingScreen();
        const double p0 = nowMs();
        paintOnce (*editor);
        state.counters["ctor_ms"] = constructed - start;
        state.counters["longest_message_ms"] = skinLongestMessageMs;
        state.counters["art_installed_ms"] = installed - start;
        state.counters["first_paint_ms"] = nowMs() - p0;
        state.counters["pieces_made"] = marivolute::ArtStore::getInstance().getMakeCount();
    }
}
BENCHMARK (BM_CustomSkinFirstOpen)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();

// A settled editor on a factory colour switched to the custom engine: the
// call itself, the longest message until its art is installed, and the time
// until then.
void BM_CustomSkinSwitch (benchmark::State& state)
{
    useScratchFolders();
    pointAtGeneratedPack();
    auto processor = std::make_unique<MarivoluteAudioProcessor>();
    const auto visual = fullSizeUserVisual (3);
    if (! visual.has_value())
    {
        state.SkipWithError ("the generated asset pack was not found");
        return;
    }
    auto editor = openEditor (*processor);
    editor->finishLoadingScreen();
    if (! pumpSkinUntil ([&] { return ! editor->isSkinArtPending(); }))
    {
        state.SkipWithError ("the factory art never arrived");
        return;
    }
    paintOnce (*editor);
    benchsupport::drainMessages();

    for (auto _ : state)
    {
        const double start = nowMs();
        editor->applyCustomEngineVisual (*visual);
        const double returned = nowMs();
        skinLongestMessageMs = 0.0;
        if (! pumpSkinUntil ([&] { return ! editor->isSkinArtPending(); }))
        {
            state.SkipWithError ("the art never arrived");
            return;
        }
        state.counters["call_ms"] = returned - start;
        state.counters["longest_message_ms"] = skinLongestMessageMs;
        state.counters["art_installed_ms"] = nowMs() - start;
    }
}
BENCHMARK (BM_CustomSkinSwitch)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();

// For comparison: the same art read the old way, whole and synchronously
// on the message thread (what the constructor and a switch used to cost).
void BM_CustomSkinMessageThreadRead (benchmark::State& state)
{
    useScratchFolders();
    pointAtGeneratedPack();
    auto processor = std::make_unique<MarivoluteAudioProcessor>();
    const auto visual = fullSizeUserVisual (3);
    if (! visual.has_value() || ! cold())
    {
        state.SkipWithError (visual.has_value() ? "caches are warm: run on its own" : "the generated asset pack was not found");
        return;
    }
    for (auto _ : state)
    {
        const auto art = marivolute::loadCustomSkinArtOnMessageThread (*visual);
        benchmark::DoNotOptimize (art.pack[marivolute::ui::rateOffSlot].getWidth());
    }
}
BENCHMARK (BM_CustomSkinMessageThreadRead)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace
