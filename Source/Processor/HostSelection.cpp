/*
 * Picks the engine and quality a block plays, and the tuning due before it. follow() weighs the
 * host's selection against the settled one and remembers its answer for the next block.
 * restartAt() overwrites that memory when the engine starts afresh.
 */
#include "HostSelection.h"

HostSelection::Step HostSelection::follow (int hostEngine, bool hostHq, int settledEngine, bool settledHq,
                                           SnapshotMailbox<InternalsSnapshot>& settledTuning) noexcept
{
    tables.tryRead();
    const auto& table = tables.getCurrent();

    Step step;
    step.engine = SlotTuningTable::clampEngine (settledEngine);
    step.hq = settledHq;
    // Without a valid table there is no tuning for another slot, so the settled selection plays
    // on.
    if (table.valid)
    {
        const int e = SlotTuningTable::clampEngine (hostEngine);
        const bool q = table.playsHq (e, hostHq);
        if (e != step.engine || q != step.hq)
        {
            step.engine = e;
            step.hq = q;
            step.ahead = true;
        }
    }

    // Measured against the last block, not the settled slot, so staying ahead for several blocks
    // hands out the table's tuning once.
    const bool moves = step.engine != playingEngine || step.hq != playingHq;
    step.moved = moves;
    if (step.ahead)
    {
        // The settled tuning belongs to another slot until the settle catches up.
        if (moves)
            step.tuning = &table.slot (step.engine, step.hq);
    }
    else if (const auto* settled = settledTuning.readLatest())
    {
        step.tuning = settled;
    }
    else if (wasAhead && moves)
    {
        // Back to the settled slot without a new publish: its tuning as last read.
        step.tuning = &settledTuning.getCurrent();
    }

    playingEngine = step.engine;
    playingHq = step.hq;
    wasAhead = step.ahead;
    return step;
}

void HostSelection::restartAt (int engine, bool hq) noexcept
{
    playingEngine = SlotTuningTable::clampEngine (engine);
    playingHq = hq;
    wasAhead = false;
}
