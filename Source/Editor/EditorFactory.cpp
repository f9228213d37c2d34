/*
 * Creates the plugin editor for a processor and starts preparing the UI typefaces in the
 * background beforehand.
 */
#include "../Processor/EditorFactory.h"
#include "PluginEditor.h"
#include "../UI/UiFonts.h"

juce::AudioProcessorEditor* createMarivoluteEditor (MarivoluteAudioProcessor& processor)
{
    return new MarivolutePluginEditor (processor);
}

void prepareForFirstEditor()
{
    marivolute::ui::prepareUiTypefaceSetInBackground();
}
