#include "ChorusCoreBBDClock.h"

namespace bbdstages
{
ClockLaw ClockLaw::fromTuning (const CoreContext& context, float sampleRate) noexcept
{
    using F = EngineInternals;
    ClockLaw law;
    law.fs = sampleRate;
    const float fs = sampleRate;

    law.clockCoeff = std::exp (-1.0f / (std::max (context.tuning (F::bbdClockSmoothingMs), 0.001f) * 0.001f * fs));
    law.stages = clampStages (context.tuning (F::bbdStages));

    // A bucket cannot be clocked faster than the sample rate: a minimum clock
    // above it is held there so the ticks of one sample stay bounded.
    law.clockMin = std::min (std::max (context.tuning (F::bbdClockMinHz), 20.0f), std::max (fs, 20.0f));
    law.clockMax = std::min (clampTo (0.05f, 1.0f, context.tuning (F::bbdClockMaxRatio)) * fs, fs);
    law.clockMax = std::max (law.clockMax, law.clockMin + 1.0f);

    law.delayMin = std::max ((float) law.stages / (2.0f * law.clockMax) * 1000.0f, context.tuning (F::bbdDelayMinMs));
    law.delayMax = std::max (context.tuning (F::bbdDelayMaxMs), law.delayMin);

    law.cutMin = std::max (context.tuning (F::bbdFilterCutoffMinHz), 20.0f);
    law.cutMax = std::max (std::min (clampTo (0.1f, 0.5f, context.tuning (F::bbdFilterMaxRatio)) * fs,
                                     std::max (context.tuning (F::bbdFilterCutoffMaxHz), law.cutMin)),
                           law.cutMin);
    law.cutScale = std::max (context.tuning (F::bbdFilterCutoffScale), 0.0f);

    law.centreScale = context.tuning (F::bbdCentreScale);
    law.centreBase = context.tuning (F::bbdCentreBaseMs);
    law.depthMs = context.tuning (F::bbdDepthMs);
    return law;
}
} // namespace bbdstages
