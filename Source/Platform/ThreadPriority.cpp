/*
 * Reads and lowers the nice value of single threads, with a per-thread flag that keeps a worker
 * started by a worker at its parent's level.
 */
#include "ThreadPriority.h"

#include <algorithm>
#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace marivolute::platform
{
namespace
{
thread_local bool inBackground = false;

/** On Linux a thread id names one thread for getpriority and setpriority. */
id_t thisThreadId() noexcept
{
    return (id_t) syscall (SYS_gettid);
}
} // namespace

int currentThreadNice() noexcept
{
    // -1 is also a valid nice value, so only errno, cleared beforehand, tells a failed call from a
    // real -1.
    errno = 0;
    const int nice = getpriority (PRIO_PROCESS, thisThreadId());
    return (nice == -1 && errno != 0) ? 0 : nice;
}

int backgroundNiceForNewWorker() noexcept
{
    const int own = currentThreadNice();
    return inBackground ? own : std::min (19, own + backgroundNiceSteps);
}

bool enterBackground (int nice) noexcept
{
    inBackground = true;
    if (currentThreadNice() == nice)
        return true;
    return setpriority (PRIO_PROCESS, thisThreadId(), std::clamp (nice, -20, 19)) == 0;
}

bool isBackgroundThread() noexcept
{
    return inBackground;
}
} // namespace marivolute::platform
