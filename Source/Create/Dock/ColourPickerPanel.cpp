/*
 * Shows a JUCE colour selector at a fixed size and passes each of its change messages on to one
 * callback, with the colour read back from the selector at that moment.
 */
#include "ColourPickerPanel.h"

#include "Create/Look/CreateStyle.h"

namespace marivolute::create
{
ColourPickerPanel::ColourPickerPanel (juce::Colour initial, std::function<void (juce::Colour)> onColour)
    : selector (juce::ColourSelector::showColourspace | juce::ColourSelector::showSliders
                    | juce::ColourSelector::showColourAtTop,
                4, 7),
      callback (std::move (onColour))
{
    selector.setColour (juce::ColourSelector::backgroundColourId, CreateStyle::panelBase());
    selector.setColour (juce::ColourSelector::labelTextColourId, CreateStyle::textPrimary());
    // Set silently and before the panel listens, so opening the picker reports no colour.
    selector.setCurrentColour (initial, juce::dontSendNotification);
    addAndMakeVisible (selector);
    selector.addChangeListener (this);
    setSize (280, 260);
}

ColourPickerPanel::~ColourPickerPanel()
{
    selector.removeChangeListener (this);
}

void ColourPickerPanel::resized()
{
    selector.setBounds (getLocalBounds().reduced (8));
}

void ColourPickerPanel::deliverCurrentColour()
{
    // An empty std::function throws when called, so a picker built without a callback does nothing
    // here.
    if (callback)
        callback (selector.getCurrentColour());
}

void ColourPickerPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    deliverCurrentColour();
}
} // namespace marivolute::create
