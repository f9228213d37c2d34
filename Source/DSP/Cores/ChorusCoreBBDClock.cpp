#include "ChorusCoreBBDClock.h"

#include <cstring>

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

namespace bbdstages
{
namespace
{
constexpr double radiansPerTurn = 6.283185307179586476925286766559;

/** The steady gain of y = a x + (1 - a) y' at w radians a sample. */
std::complex<double> onePole (double a, double w) noexcept
{
    return a / (1.0 - (1.0 - a) * std::polar (1.0, -w));
}
} // namespace

SteadyClock::SteadyClock()
{
    for (int j = 0; j < points; ++j)
        roots[(size_t) j] = std::polar (1.0, -radiansPerTurn * (double) j / (double) points);
}

void SteadyClock::analyse (const std::array<double, points>& values, Harmonics& out) const noexcept
{
    for (int k = 0; k <= harmonics; ++k)
    {
        std::complex<double> h;
        for (int j = 0; j < points; ++j)
            h += values[(size_t) j] * roots[(size_t) ((j * k) % points)];
        out[(size_t) k] = h / (double) points;
    }
}

double SteadyClock::sum (const Harmonics& h, double turns) noexcept
{
    const auto z = std::polar (1.0, radiansPerTurn * (turns - std::floor (turns)));
    std::complex<double> zk = 1.0, rest;
    for (int k = 1; k <= harmonics; ++k)
    {
        zk *= z;
        rest += h[(size_t) k] * zk;
    }
    return h[0].real() + 2.0 * rest.real();
}

bool SteadyClock::follow (const ClockLaw& newLaw, const Motion& newMotion, bool now) noexcept
{
    // Both are plain floats and ints: the same bits are the same sweep.
    const bool stood = taken && std::memcmp (&newLaw, &law, sizeof (law)) == 0 && std::memcmp (&newMotion, &motion, sizeof (motion)) == 0;
    if (! stood)
    {
        law = newLaw;
        motion = newMotion;
        taken = true;
        worked = valid = false;
    }
    if (! worked && (stood || now))
        workOut();
    return stood && valid;
}

void SteadyClock::workOut() noexcept
{
    worked = true;
    turnsPerStep = (double) motion.lfoRate / (double) law.fs;
    valid = turnsPerStep > 0.0 && std::isfinite (turnsPerStep) && std::isfinite (motion.lfoAmplitude) && std::isfinite (motion.centreMs);
    if (! valid)
        return;

    // The delay the LFO asks for over one turn, through the glide.
    std::array<double, points> values;
    for (int j = 0; j < points; ++j)
        values[(size_t) j] = law.targetDelay (motion.centreMs, -motion.lfoAmplitude * (float) std::sin (radiansPerTurn * (double) j / (double) points));
    analyse (values, delays);
    const double glide = motion.glideLength > 1 ? 1.0 / (double) motion.glideLength : 1.0;
    for (int k = 1; k <= harmonics; ++k)
        delays[(size_t) k] *= onePole (glide, radiansPerTurn * k * turnsPerStep);

    // The clock of each glided delay, through the smoothing.
    for (int j = 0; j < points; ++j)
    {
        std::complex<double> rest;
        for (int k = 1; k <= harmonics; ++k)
            rest += delays[(size_t) k] * std::conj (roots[(size_t) ((j * k) % points)]);
        values[(size_t) j] = law.clockFor ((float) (delays[0].real() + 2.0 * rest.real()));
    }
    analyse (values, clocks);
    for (int k = 1; k <= harmonics; ++k)
        clocks[(size_t) k] *= onePole (1.0 - (double) law.clockCoeff, radiansPerTurn * k * turnsPerStep);

    // Ticks a sample, and the sums of their harmonics over the samples: a
    // harmonic's sum moves by its own value each sample.
    sums[0] = 0.0;
    for (int k = 0; k <= harmonics; ++k)
    {
        ticks[(size_t) k] = clocks[(size_t) k] / (double) law.fs;
        if (k > 0)
            sums[(size_t) k] = ticks[(size_t) k] / (std::polar (1.0, radiansPerTurn * k * turnsPerStep) - 1.0);
        valid = valid && std::isfinite (sums[(size_t) k].real()) && std::isfinite (sums[(size_t) k].imag())
                && std::isfinite (ticks[(size_t) k].real()) && std::isfinite (delays[(size_t) k].real());
    }
}

double SteadyClock::ticksAt (double samples, double turns) const noexcept
{
    // The mean's share first in whole ticks dropped, so a long song keeps
    // the fraction's precision.
    const double mean = ticks[0].real() * samples;
    return (mean - std::floor (mean)) + sum (sums, turns);
}

float SteadyClock::targetAt (double turns) const noexcept
{
    return law.targetDelay (motion.centreMs, -motion.lfoAmplitude * (float) std::sin (radiansPerTurn * (turns - std::floor (turns))));
}
} // namespace bbdstages
