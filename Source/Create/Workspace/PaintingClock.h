#pragma once

#include <functional>

/** The millisecond clock that animated painters read (the limiter meter of a
    stage picture, the macro LFO's playhead): the high-resolution counter,
    unless a test or a render has put its own in place. Message thread. */
namespace marivolute::create
{
double paintingClockMs();

/** Puts a clock in place for its lifetime and restores the previous one. */
class ScopedPaintingClock
{
public:
    explicit ScopedPaintingClock (std::function<double()> clock);
    ~ScopedPaintingClock();

    ScopedPaintingClock (const ScopedPaintingClock&) = delete;
    ScopedPaintingClock& operator= (const ScopedPaintingClock&) = delete;

private:
    std::function<double()> previous;
};
} // namespace marivolute::create
