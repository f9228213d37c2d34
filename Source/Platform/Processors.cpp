/*
 * Counts the CPUs in the calling thread's affinity mask, or those online when the mask cannot be
 * read, and never returns less than 1.
 */
#include "Processors.h"

#include <algorithm>
#include <sched.h>
#include <unistd.h>

namespace marivolute::platform
{
int usableProcessorCount() noexcept
{
    cpu_set_t allowed;
    CPU_ZERO (&allowed);
    if (sched_getaffinity (0, sizeof (allowed), &allowed) == 0)
        return std::max (1, CPU_COUNT (&allowed));
    const long online = sysconf (_SC_NPROCESSORS_ONLN);
    return online > 0 ? (int) online : 1;
}
} // namespace marivolute::platform
