#include "Create/Model/EngineDraft.h"
#include "Create/Model/EngineDraftJson.h"
#include "Engines/EngineDocument.h"

#include <benchmark/benchmark.h>

// Create's dirty test renders the engine JSON of the active draft and of its
// baseline on every refresh; this is the cost of one such pair on a draft
// with both lanes, both tuning blocks and the whole faceplate filled in.
static void BM_DraftDirtyTest (benchmark::State& state)
{
    EngineDraft draft;
    draft.nqCore = 5;
    draft.hqCore = 14;
    draft.lanes[0] = makeDefaultLane (5, false);
    draft.lanes[1] = makeDefaultLane (0, true); // the macro LFO: the longest lane
    draft.tags = { "Lush", "Wide", "Vintage" };
    draft.syncAssetRefs();
    const auto baseline = draft.clone();

    for (auto _ : state)
    {
        const bool dirty = draftJsonText (draft) != draftJsonText (*baseline);
        benchmark::DoNotOptimize (dirty);
    }
}
BENCHMARK (BM_DraftDirtyTest)->Unit (benchmark::kMicrosecond);

// Saving a draft: its library record as the engine document's text, for
// lanes of 5 (what Create builds) to 800 stages (hand-made lanes in an
// engine document). The text of 200 stages a lane took 93 s when every
// line end was replaced over the whole text; it grows with the stages now.
static void BM_DraftSaveText (benchmark::State& state)
{
    EngineDraft draft;
    for (int lane = 0; lane < 2; ++lane)
    {
        draft.lanes[lane] = makeDefaultLane (5, lane == 1);
        const auto stage = draft.lanes[lane].components.front();
        draft.lanes[lane].components.clear();
        for (int i = 0; i < (int) state.range (0); ++i)
        {
            draft.lanes[lane].components.push_back (stage);
            draft.lanes[lane].components.back().id = stage.id + "." + juce::String (i);
        }
    }
    CustomEngineDefinition record;
    draft.writeToLibraryRecord (record);

    size_t bytes = 0;
    for (auto _ : state)
    {
        const auto text = marivolute::engineJsonToText (marivolute::engineDocumentToVar (record));
        bytes = text.getNumBytesAsUTF8();
        benchmark::DoNotOptimize (bytes);
    }
    state.counters["text_KiB"] = (double) bytes / 1024.0;
}
BENCHMARK (BM_DraftSaveText)->Arg (5)->Arg (50)->Arg (200)->Arg (800)->Unit (benchmark::kMillisecond);
