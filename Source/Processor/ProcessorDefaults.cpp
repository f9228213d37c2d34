#include "PluginProcessor.h"

// Interim: the defaults files and document readers replace these bodies.
void EngineInternals::applyRedNqDefaults() noexcept {}
void EngineInternals::applyRedHqDefaults() noexcept {}
void MarivoluteAudioProcessor::seedBundledDefaults() {}
void MarivoluteAudioProcessor::loadPersistedDefaults() {}
void MarivoluteAudioProcessor::applyEngineParamProfiles (const juce::var&) {}
