#pragma once

namespace marivolute::platform
{
/** How many processors the calling thread may run on: its affinity, which
    the threads it starts inherit (a host or a container may allow fewer
    than the machine has). At least 1. */
int usableProcessorCount() noexcept;
} // namespace marivolute::platform
