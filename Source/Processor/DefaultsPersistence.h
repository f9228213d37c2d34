#pragma once

#include <juce_core/juce_core.h>

// Interim defaults persistence: the queries the processor makes before the
// defaults files and documents exist.
class DefaultsPersistence
{
public:
    static int getNumFactoryPresets() { return 1; }
    static juce::String getFactoryPresetName (int index) { return index == 0 ? "Default" : juce::String(); }
    static float getRateParameterDefault() { return 1.0f; }
    static juce::var loadFactoryEngineProfile (int) { return {}; }
    static juce::var loadFactoryPreset (int) { return {}; }
};
