#pragma once

/** The three places a core can run in during a switch: the audible core,
    the one fading out, and the one pre-rolling silently. Stages that keep
    memory per core keep one per slot; promotion moves pending to active and
    active to previous. */
enum CoreSlot
{
    activeSlot = 0,
    previousSlot = 1,
    pendingSlot = 2,
    numCoreSlots = 3
};
