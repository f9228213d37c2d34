#include "CrashMarker.h"

// Interim: the signal hook replaces these bodies.
void installCrashMarkerFilter (const juce::File&) {}
void removeCrashMarkerFilter() {}
