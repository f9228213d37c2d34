#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class MarivoluteAudioProcessor;

// Interim editor: a generic parameter view until the skinned faceplate lands.
class MarivolutePluginEditor : public juce::AudioProcessorEditor
{
public:
    explicit MarivolutePluginEditor (MarivoluteAudioProcessor& processor);
    ~MarivolutePluginEditor() override;
    void resized() override;

private:
    juce::GenericAudioProcessorEditor generic;
};
