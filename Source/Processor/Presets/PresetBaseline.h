#pragma once

#include "../HostParameterTable.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

// What the current preset set: the values it left the parameters at, so that
// the preset box can mark a preset whose sound has been changed since.

namespace marivolute::presets
{
/** The values a preset carries, one per host parameter (normalised; the
    output trim, which presets leave alone, is not compared), and the
    custom engine it plays (null for a factory engine). */
struct PresetValues
{
    std::array<std::optional<float>, numHostParams> values {};
    juce::Uuid customEngine;
};

class PresetBaseline
{
public:
    /** The preset just applied left these values. */
    void take (const PresetValues& now) { baseline = now; }
    void clear() { baseline.reset(); }
    bool isSet() const noexcept { return baseline.has_value(); }

    /** Whether the values now differ from what the preset set: a parameter
        moved by more than a hair, or another engine plays. False with no
        preset. */
    bool differs (const PresetValues& now) const noexcept;

    /** Whether another engine plays than the preset set (its engine colour
        or custom engine). False with no preset. */
    bool engineDiffers (const PresetValues& now) const noexcept;

private:
    std::optional<PresetValues> baseline;
};
} // namespace marivolute::presets
