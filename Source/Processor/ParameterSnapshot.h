#pragma once

#include "../DSP/ChorusCoreRegistry.h"

#include <array>
#include <cstddef>
#include <cstdint>

/** The values the audio thread needs of the host parameters, already mapped
    through the tuning curves. Copied by value through a SnapshotMailbox. */
struct ParameterSnapshot
{
    float rate = 1.0f;
    float depth = 0.5f;
    float offset = 90.0f;
    float width = 1.0f;
    float color = 0.5f;
    float mix = 0.5f;
    float outputTrimDb = 0.0f;
    bool hq = false;
    int32_t engineIndex = 0;
    uint8_t modularCoresEnabled = 0;
    std::array<uint8_t, 10> coreAssignments { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    /** The processor's count of host value changes when this was built. */
    uint32_t hostValueEdits = 0;

    /** The wet latency of the core that plays the active slot. */
    int computeLatencySamples() const noexcept
    {
        const int e = engineIndex < 0 ? 0 : (engineIndex > 4 ? 4 : engineIndex);
        const int slot = 2 * e + (hq ? 1 : 0);
        return coreWetLatencySamples (modularCoresEnabled != 0 ? (int) coreAssignments[(size_t) slot] : slot);
    }
};

class ChorusDspEngine;

/** Hands a snapshot's values to the engine's setters in their fixed order
    (core assignments and the modular flag before HQ and the engine index). */
void applyParameterSnapshotToEngine (const ParameterSnapshot& s, ChorusDspEngine& engine);
