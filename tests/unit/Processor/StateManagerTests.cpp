#include "Processor/StateManager.h"

#include <gtest/gtest.h>

// A nested mode (a restore that activates a custom engine, a settle inside a
// switch) leaves the outer one held; the processor is busy while any is.
TEST (StateManagerModes, AnInnerScopeLeavesTheOuterModeHeld)
{
    StateManager state;
    {
        const StateManager::Busy restoring (state, StateManager::Mode::restoring);
        { const StateManager::Busy again (state, StateManager::Mode::restoring); }
        { const StateManager::Busy switching (state, StateManager::Mode::switchingEngine); }
        EXPECT_TRUE (state.isRestoring() && state.isBusy());
    }
    EXPECT_FALSE (state.isBusy());
}
