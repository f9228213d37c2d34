#pragma once

// A catalogue module as the sound chain lists it, with the module's default
// values: what the stage-pictures scene draws and the stage picture
// benchmark paints. Header-only, so the benchmarks can take it too.

#include "Create/Model/LaneRecipe.h"
#include "Create/Model/SoundChainModel.h"
#include "Create/Model/SoundModule.h"

namespace marivolute::render
{
inline SoundChainModule catalogueChainModule (const SoundModule& m)
{
    SoundChainModule row;
    row.componentId = "nq." + m.id;
    row.moduleId = m.id;
    row.moduleName = m.name;
    row.stageName = stageDisplayName (m.stage);
    row.visualizerKey = stageVisualizerKey (m.visualizer);
    for (const auto& t : moduleDefaultTuning (m.id))
    {
        SoundChainParam p;
        p.key = t.key;
        p.name = t.label;
        p.unit = t.unit;
        p.macro = t.macro;
        p.minimum = t.min;
        p.maximum = t.max;
        p.value = t.value;
        row.params.push_back (p);
    }
    return row;
}
} // namespace marivolute::render
