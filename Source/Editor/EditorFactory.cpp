#include "../Processor/EditorFactory.h"
#include "PluginEditor.h"

juce::AudioProcessorEditor* createMarivoluteEditor (MarivoluteAudioProcessor& processor)
{
    return new MarivolutePluginEditor (processor);
}
