#pragma once

// Background work (picture decodes, library reads, the editor's art) runs on
// threads of its own, which the message thread never waits for. On a busy
// machine, or a host that keeps the plug-in on few CPUs, those threads would
// otherwise take the CPU in equal turns with the host's message thread, so a
// window's first message could take many times its own CPU time.

namespace marivolute::platform
{
/** Lowers the calling thread's scheduling priority below the host's
    ordinary threads: it still takes whatever CPU is idle, but yields it to
    them while they want it. Call at the start of a background thread of
    ours, never on the host's threads. */
void lowerCurrentThreadPriority() noexcept;
} // namespace marivolute::platform
