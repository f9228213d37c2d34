#include "PresetBaseline.h"

#include <cmath>

namespace marivolute::presets
{
bool PresetBaseline::engineDiffers (const PresetValues& now) const noexcept
{
    if (! baseline.has_value())
        return false;
    const auto engine = (size_t) indexOf (HostParam::engineColor);
    return now.customEngine != baseline->customEngine || now.values[engine] != baseline->values[engine];
}

bool PresetBaseline::differs (const PresetValues& now) const noexcept
{
    if (! baseline.has_value())
        return false;
    if (now.customEngine != baseline->customEngine)
        return true;
    for (size_t i = 0; i < now.values.size(); ++i)
    {
        const auto& a = baseline->values[i];
        const auto& b = now.values[i];
        if (a.has_value() != b.has_value())
            return true;
        // Below a millionth of the travel: the same value read back through
        // another grid, not a change anybody made.
        if (a.has_value() && std::abs (*a - *b) > 1.0e-6f)
            return true;
    }
    return false;
}
} // namespace marivolute::presets
