/*
 * Holds the fixed table that sorts the factory cores into families and looks up a core's family by
 * scanning it. A row's position is its family index, and the ids' order within a row is the order
 * other code lists them in.
 */
#include "CoreFamilies.h"

#include "WorkspaceViewState.h"

namespace marivolute::create
{
// Each count must match the filled slots at the start of its row, as loops stop there.
const std::array<CoreFamilyInfo, 5> coreFamilyTable { {
    { "CLEAN WIDTH", "interpolation and allpass width topologies for open chorus body", { 0, 1, 2, 3 }, 4 },
    { "VINTAGE MEMORY", "bucket-brigade and tape-memory topologies for aged delay motion", { 4, 5, noFactoryCore, noFactoryCore }, 2 },
    { "MOTION FIELD", "phase-warp, orbit, flange, and barber-pole motion topologies", { 6, 7, 14, 13 }, 4 },
    { "DENSITY", "ensemble, multi-rate, granular, and formant body builders", { 9, 12, 10, 11 }, 4 },
    { "SPECTRAL / CHAOS", "linear utility, stochastic drift, and phase-vocoder resynthesis", { 8, 15, 16, noFactoryCore }, 3 },
} };

int getFactoryCoreFamilyCount()
{
    return (int) coreFamilyTable.size();
}

int coreFamilyOfCore (int coreId)
{
    // Checked before the narrowing cast below, where 256 would turn into 0 and be found in the
    // first family.
    if (coreId < 0 || coreId > 255)
        return -1;
    for (std::size_t f = 0; f < coreFamilyTable.size(); ++f)
        for (int i = 0; i < coreFamilyTable[f].count; ++i)
            if (coreFamilyTable[f].coreIds[i] == (uint8_t) coreId)
                return (int) f;
    return -1;
}
} // namespace marivolute::create
