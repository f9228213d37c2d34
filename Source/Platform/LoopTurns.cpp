// An event counter in semaphore mode: each ask adds one, and each turn of
// the loop takes exactly one away, so asks are answered one per turn in the
// order they were made.

#include "LoopTurns.h"

#if defined(__linux__)
 #include <juce_events/juce_events.h>
 #include <sys/eventfd.h>
 #include <unistd.h>
#endif

namespace marivolute::platform
{
#if defined(__linux__)
LoopTurns::LoopTurns()
{
    fd = ::eventfd (0, EFD_SEMAPHORE | EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd >= 0)
        juce::LinuxEventLoop::registerFdCallback (fd, [this] (int) { answer(); });
}

LoopTurns::~LoopTurns()
{
    if (fd < 0)
        return;
    juce::LinuxEventLoop::unregisterFdCallback (fd);
    ::close (fd);
}

std::uint64_t LoopTurns::ask()
{
    if (fd < 0)
        return answers;
    const std::uint64_t one = 1;
    if (::write (fd, &one, sizeof (one)) == (ssize_t) sizeof (one))
        ++pending;
    // An ask that could not be made is answered with the ones before it.
    return answers + pending;
}

void LoopTurns::answer()
{
    std::uint64_t value = 0;
    if (::read (fd, &value, sizeof (value)) != (ssize_t) sizeof (value))
        return;
    ++answers;
    if (pending > 0)
        --pending;
}
#else
LoopTurns::LoopTurns() = default;
LoopTurns::~LoopTurns() = default;
std::uint64_t LoopTurns::ask() { return answers; }
void LoopTurns::answer() {}
#endif
} // namespace marivolute::platform
