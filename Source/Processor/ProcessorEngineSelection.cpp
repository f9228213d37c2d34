#include "PluginProcessor.h"
#include "../DSP/ChorusDspEngine.h"

// Interim engine selection.
void MarivoluteAudioProcessor::parameterChanged (const juce::String&, float) { publishParameterSnapshot(); }
void MarivoluteAudioProcessor::storeActiveEngineProfile (int) {}
void MarivoluteAudioProcessor::applyActiveEngineProfile (int) {}
EngineParamProfile MarivoluteAudioProcessor::getFactoryEngineProfile (int) const { return {}; }
bool MarivoluteAudioProcessor::replaceKnownBadProfiles() { return false; }
void MarivoluteAudioProcessor::selectInternals (int e, bool hq)
{
    engineInternals[(size_t) (2 * clampEngineIndex (e) + (hq ? 1 : 0))]->copyToAtomic (dspEngine->getLiveInternals());
}
void MarivoluteAudioProcessor::syncEngineInternals() {}
void MarivoluteAudioProcessor::publishInternals() { dspEngine->getInternalsMailbox().publish (dspEngine->makeInternalsSnapshot()); }
void MarivoluteAudioProcessor::refreshEngineInternals() {}
EngineInternals* MarivoluteAudioProcessor::getEngineInternals (int e, int q) noexcept { return engineInternals[(size_t) (2 * clampEngineIndex (e) + (q != 0 ? 1 : 0))].get(); }
void MarivoluteAudioProcessor::activateCustomEngine (const juce::Uuid&) {}
void MarivoluteAudioProcessor::clearCustomEngine() {}
void MarivoluteAudioProcessor::setActiveEngine (int e) { setEngineColorParameter (e); }
void MarivoluteAudioProcessor::setEngineColorParameter (int) {}
bool MarivoluteAudioProcessor::setCoreAssignment (int, bool, int) { return false; }
void MarivoluteAudioProcessor::setCoreAssignments (const std::array<uint8_t, 10>& ids) { coreAssignments = ids; publishParameterSnapshot(); }
void MarivoluteAudioProcessor::setModularCoresEnabled (bool e) { modularCoresEnabled = e; publishParameterSnapshot(); }
