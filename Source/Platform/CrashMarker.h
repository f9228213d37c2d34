#pragma once

#include <juce_core/juce_core.h>

/** While installed, a fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT)
    removes the given marker file, then the signal goes on to the action that
    was installed before, so the next session sees no clean-shutdown marker.
    Install and remove are reference-counted across plug-in instances: the
    first install hooks the signals and fixes the marker path, the last remove
    puts the previous actions back. A path of 1024 bytes or more is not kept. */
void installCrashMarkerFilter (const juce::File& markerFile);
void removeCrashMarkerFilter();
