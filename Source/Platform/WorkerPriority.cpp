#include "WorkerPriority.h"

#include <juce_core/juce_core.h>

#if JUCE_LINUX
 #include <algorithm>
 #include <cerrno>
 #include <sys/resource.h>
 #include <sys/syscall.h>
 #include <unistd.h>
#endif

namespace marivolute::platform
{
void lowerCurrentThreadPriority() noexcept
{
#if JUCE_LINUX
    // On Linux a nice value is the thread's own, and a new thread starts
    // with its starter's. Ten steps below gives it about a tenth of its
    // starter's share while both want the CPU; a thread that could not be
    // lowered simply runs as before.
    const auto thread = (id_t) syscall (SYS_gettid);
    errno = 0;
    const int now = getpriority (PRIO_PROCESS, thread);
    if (errno == 0)
        (void) setpriority (PRIO_PROCESS, thread, std::min (19, now + 10));
#endif
    // Windows: THREAD_PRIORITY_BELOW_NORMAL on the calling thread.
}
} // namespace marivolute::platform
