#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>

namespace marivolute::create
{
/** A small colour chooser for a call-out box: colour space, sliders and a
    swatch row, no alpha. Every change of the selector reaches the callback.
    The callback may outlive what it writes to, so whoever builds the
    picker guards its own lifetime in it. Message thread only. */
class ColourPickerPanel : public juce::Component,
                          private juce::ChangeListener
{
public:
    ColourPickerPanel (juce::Colour initial, std::function<void (juce::Colour)> onColour);
    ~ColourPickerPanel() override;

    void resized() override;

    juce::ColourSelector& getSelector() noexcept { return selector; }

    /** Hands the selector's current colour to the callback, as a change of
        the selector does. */
    void deliverCurrentColour();

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    juce::ColourSelector selector;
    std::function<void (juce::Colour)> callback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColourPickerPanel)
};
} // namespace marivolute::create
