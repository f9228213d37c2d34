/*
 * Passes a snapshot's values, already tuned, to the engine one setter at a time; nothing is
 * mapped, clamped or compared here, so unchanged values are sent again.
 */
#include "ParameterSnapshot.h"
#include "../DSP/ChorusDspEngine.h"

void applyParameterSnapshotToEngine (const ParameterSnapshot& s, ChorusDspEngine& engine)
{
    engine.setRate (s.rate);
    engine.setDepth (s.depth);
    engine.setOffset (s.offset);
    engine.setWidth (s.width);
    engine.setColor (s.color);
    engine.setMix (s.mix);
    engine.setOutputTrimDb (s.outputTrimDb);
    engine.setCoreAssignments (s.coreAssignments.data());
    engine.setModularCoresEnabled (s.modularCoresEnabled != 0);
    engine.setHqEnabled (s.hq);
    engine.setEngineIndex (s.engineIndex);
}
