#pragma once

#include "HostParameterTable.h"
#include "../DSP/ChorusCoreRegistry.h"

#include <array>
#include <cstddef>
#include <cstdint>

/** The values the audio thread needs of the host parameters, already mapped
    through the tuning curves ("outputTrim" in decibels, unmapped). Copied by
    value through a SnapshotMailbox. */
struct ParameterSnapshot : HostValues
{
    /** The processor's count of host value changes when this was built. */
    uint32_t hostValueEdits = 0;

    /** The wet latency at a sample rate of the core that plays the active slot. */
    int computeLatencySamples (double sampleRate) const noexcept
    {
        const int e = engineIndex < 0 ? 0 : (engineIndex > 4 ? 4 : engineIndex);
        const int slot = 2 * e + (hq ? 1 : 0);
        return coreWetLatencySamples (modularCoresEnabled ? (int) coreAssignments[(size_t) slot] : slot, sampleRate);
    }
};

class ChorusDspEngine;

/** Hands a snapshot's values to the engine's setters in their fixed order
    (core assignments and the modular flag before HQ and the engine index). */
void applyParameterSnapshotToEngine (const ParameterSnapshot& s, ChorusDspEngine& engine);
