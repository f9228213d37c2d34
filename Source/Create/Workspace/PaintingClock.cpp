/*
 * Reads painter time from one swappable process-wide clock, or from JUCE's high-resolution counter
 * while none is set.
 */
#include "PaintingClock.h"

#include <juce_core/juce_core.h>

namespace marivolute::create
{
namespace
{
std::function<double()>& installedClock()
{
    static std::function<double()> clock;
    return clock;
}
} // namespace

double paintingClockMs()
{
    if (const auto& clock = installedClock())
        return clock();
    return juce::Time::getMillisecondCounterHiRes();
}

ScopedPaintingClock::ScopedPaintingClock (std::function<double()> clock)
    : previous (std::move (installedClock()))
{
    installedClock() = std::move (clock);
}

ScopedPaintingClock::~ScopedPaintingClock()
{
    // Scopes must end in reverse order of creation, or an already ended scope's clock comes back.
    installedClock() = std::move (previous);
}
} // namespace marivolute::create
