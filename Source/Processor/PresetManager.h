#pragma once

class MarivoluteAudioProcessor;

// Interim preset manager: constructed by the processor; the real one
// (factory and user presets) replaces this.
class PresetManager
{
public:
    explicit PresetManager (MarivoluteAudioProcessor& p) : processor (p) {}
    void clearCurrentPreset() {}
private:
    MarivoluteAudioProcessor& processor;
};
