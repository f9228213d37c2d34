#include "PluginProcessor.h"

// Interim load trace.
void MarivoluteAudioProcessor::appendLoadTrace (const juce::String&, double, const juce::String&) {}
juce::String MarivoluteAudioProcessor::formatStartupParams (const juce::String& source) const { return source; }
