#pragma once

#include "CoreSupport.h"

#include <atomic>
#include <cmath>
#include <cstdint>

/** Small helpers shared by the seven faceless cores (granular, formant,
    multi-rate, barber-pole, flange-hybrid, stochastic, phase-vocoder).

    Their tuning comes from engine documents and Create lanes. Those values
    are untrusted, so the cores read them only through the faceless clamp
    (finite range, NaN gives the default), and everything derived from them
    that becomes an index, a loop bound or a delay is bounded here as well. */
namespace faceless
{
/** One faceless field (103..133) of the context, held to its finite range. */
inline float read (const CoreContext& context, int field) noexcept
{
    return context.facelessValue (field);
}

/** One faceless field (103..133) for prepare, held to its finite range. */
inline float read (const TuningView& view, int field) noexcept
{
    return clampFacelessTuning (field, view.raw (field));
}

/** The centre delay handed to a core, made safe for index arithmetic. */
inline float sanitiseCentreMs (float ms) noexcept
{
    if (! std::isfinite (ms))
        return 0.0f;
    return ms < -10000.0f ? -10000.0f : (ms > 10000.0f ? 10000.0f : ms);
}

/** First colour value of the sub-block clamped to [0, 1], or fallback when
    the context gives no colour buffer for this run. */
inline float readColour (const CoreContext& context, int numSamples, float fallback) noexcept
{
    if (const float* c = context.colourBuffer (numSamples))
    {
        const float v = c[0];
        if (! (v > 0.0f))
            return 0.0f; // negative and NaN
        return v < 1.0f ? v : 1.0f;
    }
    return fallback;
}

using dspmath::wrapInto;

/** Delay clamped to [lo, hi]; NaN gives lo. */
inline float clampDelay (float d, float lo, float hi) noexcept
{
    return dspmath::limit (d, lo, hi);
}

/** The centre delay in samples, per sample of a sub-block. It follows the
    engine's per-sample centre when there is one: a centre held for a whole
    sub-block would move the read point in steps while the engine glides it
    (offset changes, core switches). */
struct CentreDelay
{
    CentreDelay (const CoreContext& context, int numSamples, double sampleRate, float centreDelayMs) noexcept
        : msToSamples ((float) sampleRate / 1000.0f),
          blockCentre (msToSamples * sanitiseCentreMs (centreDelayMs)),
          buffer (context.centreBuffer (numSamples))
    {
    }

    float at (int i) const noexcept
    {
        return buffer != nullptr ? msToSamples * sanitiseCentreMs (buffer[i]) : blockCentre;
    }

    const float msToSamples, blockCentre;
    const float* const buffer;
};

//==============================================================================
/** Seed for the random generators of the granular and stochastic cores in
    tests. 0 (the default) means random seeding; any other value makes every
    such core reseed its generator with it at prepare, so renders through a
    whole engine repeat exactly. */
inline std::atomic<uint64_t>& testSeedStorage() noexcept
{
    static std::atomic<uint64_t> seed { 0 };
    return seed;
}

inline void setProcessWideTestSeed (uint64_t seed) noexcept { testSeedStorage().store (seed); }
inline uint64_t getProcessWideTestSeed() noexcept { return testSeedStorage().load(); }
} // namespace faceless
