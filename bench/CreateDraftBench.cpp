#include "Create/Model/EngineDraft.h"
#include "Create/Model/EngineDraftJson.h"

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
