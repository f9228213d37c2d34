#pragma once

// What the host's thread lets go of but should not free itself. A large
// block a worker allocated (a decoded picture) goes back into that worker's
// allocator arena, under the arena's lock, which another of our workers may
// hold while it waits for a CPU behind the host. Handed over here, without a
// lock, it is freed by the next of our workers to end its job, or when the
// owner of the workers joins them all (the module unloading). Until then it
// stays shared: whoever asks for the same pictures again finds them.

#include <memory>

namespace marivolute::releaselater
{
/** Keeps object alive until a worker frees it. Any thread; never waits, never frees. */
void hand (std::shared_ptr<const void> object) noexcept;

/** Lets go of everything handed over so far, on the calling thread (a worker's end). */
void releaseHanded() noexcept;

/** Objects handed over and not let go of yet (tests). */
int getNumHanded() noexcept;
} // namespace marivolute::releaselater
