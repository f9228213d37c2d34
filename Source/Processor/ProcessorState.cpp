#include "PluginProcessor.h"

// Interim host state: the parameter tree as binary XML.
void MarivoluteAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void MarivoluteAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto xml = getXmlFromBinary (data, sizeInBytes))
        if (xml->hasTagName (parameters.state.getType()))
        {
            restoringState.store (true);
            parameters.replaceState (juce::ValueTree::fromXml (*xml));
            restoringState.store (false);
            publishParameterSnapshot();
        }
}

void MarivoluteAudioProcessor::applyFactoryProgram (int) {}

// Interim decoders.
bool validateStateSnapshot (const StateSnapshot&) { return false; }
std::optional<StateSnapshot> decodeHostStateJson (const juce::String&) { return std::nullopt; }
std::optional<StateSnapshot> decodeHostState (const void*, int) { return std::nullopt; }
std::optional<StateSnapshot> makeFactoryPresetSnapshot (int) { return std::nullopt; }
bool parseCoreAssignments (const juce::var&, std::array<uint8_t, 10>& slots) { for (int i = 0; i < 10; ++i) slots[(size_t) i] = (uint8_t) i; return false; }
int parseCoreAssignmentSlot (const juce::String&) { return -1; }
bool MarivoluteAudioProcessor::applyStateSnapshot (const StateSnapshot&, int) { return false; }
juce::var MarivoluteAudioProcessor::coreAssignmentsToVar (const std::array<uint8_t, 10>&) { return {}; }
