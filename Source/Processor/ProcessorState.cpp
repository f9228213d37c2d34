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
