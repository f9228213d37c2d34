/*
 * Sets and clears mode bits atomically; a nested Busy finds its bit set and leaves clearing to the
 * outer one.
 */
#include "StateManager.h"

StateManager::Busy::Busy (StateManager& o, Mode mode) noexcept
    : owner (o),
      bit ((uint8_t) mode),
      heldBefore ((o.modes.fetch_or (bit) & bit) != 0)
{
}

StateManager::Busy::~Busy()
{
    if (! heldBefore)
        owner.modes.fetch_and ((uint8_t) ~bit);
}

void StateManager::chooseProgram (int index) noexcept
{
    program.store (index);
    moved.store (false);
}
