#include "PluginEditor.h"
#include "../Processor/PluginProcessor.h"

MarivolutePluginEditor::MarivolutePluginEditor (MarivoluteAudioProcessor& p)
    : juce::AudioProcessorEditor (p), generic (p)
{
    addAndMakeVisible (generic);
    setSize (638, 331 + 56);
}

MarivolutePluginEditor::~MarivolutePluginEditor() = default;

void MarivolutePluginEditor::resized()
{
    generic.setBounds (getLocalBounds());
}
