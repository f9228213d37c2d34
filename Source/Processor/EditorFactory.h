#pragma once

namespace juce
{
class AudioProcessorEditor;
}
class MarivoluteAudioProcessor;

/** Makes the processor's editor. The editor sits in a room above the
    processor, so the processor knows only this function; the editor's room
    defines it. */
juce::AudioProcessorEditor* createMarivoluteEditor (MarivoluteAudioProcessor& processor);

/** Readies on a worker what the first editor of the process would
    otherwise make on the host's message thread. Never waits; called as a
    processor is made. */
void prepareForFirstEditor();
