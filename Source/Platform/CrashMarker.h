#pragma once

#include <juce_core/juce_core.h>

/** While installed, a fatal signal removes the given marker file before the
    previous handler runs, so the next session sees no clean-shutdown marker.
    Install and remove are reference-counted across plug-in instances. */
void installCrashMarkerFilter (const juce::File& markerFile);
void removeCrashMarkerFilter();
