#pragma once

#include "CoreContext.h"
#include <array>
#include <cstdint>

/** The derived, clamped internals the audio thread runs with (the faceless
    cores' fields too), plus ready-made
    filter coefficients and the core-switch fade times. Built on the message
    thread and handed over through a SnapshotMailbox. */
struct InternalsSnapshot
{
    static constexpr int numValues = EngineInternals::numDocumentFields; // 103

    InternalsSnapshot() noexcept
    {
        for (int i = 0; i < numValues; ++i)
            values[(size_t) i] = EngineInternals::getDefault (i);
        for (int i = 0; i < numFacelessTuningFields; ++i)
            faceless[(size_t) i] = EngineInternals::getDefault (numValues + i);
    }

    float get (int index) const noexcept { return values[(size_t) index]; }

    /** Fade time of a switch class: 1, 2 and 4 pick their own time, any
        other class the third. */
    float getCoreSwitchFadeMs (int fadeClass) const noexcept
    {
        switch (fadeClass)
        {
            case 1: return fadeMs[0];
            case 2: return fadeMs[1];
            case 4: return fadeMs[3];
            default: return fadeMs[2];
        }
    }

    std::array<float, numValues> values {};
    /** The faceless cores' tuning (fields 103..133), each held to its range. */
    std::array<float, numFacelessTuningFields> faceless {};
    std::array<float, 6> highPass { 1.0f, -2.0f, 1.0f, 1.0f, -2.0f, 1.0f };
    std::array<float, 6> lowPass { 1.0f, 2.0f, 1.0f, 1.0f, -2.0f, 1.0f };
    std::array<float, 6> preEmphasis { 1.2f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };
    uint8_t highPassValid = 0;
    uint8_t lowPassValid = 0;
    uint8_t preEmphasisValid = 0;
    std::array<float, 4> fadeMs { 40.0f, 80.0f, 140.0f, 180.0f };
};
