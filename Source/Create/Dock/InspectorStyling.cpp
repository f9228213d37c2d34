/*
 * Writes one shared look onto a combo box or slider that the caller owns, through JUCE's colour
 * ids and properties. No reference is kept, and the component stores the colours CreateStyle
 * returns at the time of the call, so a later palette change shows only after styling the
 * component again.
 */
#include "InspectorStyling.h"

#include "Create/Look/CreateStyle.h"

namespace marivolute::create::inspectors
{
void styleInspectorComboBox (juce::ComboBox& box)
{
    box.setColour (juce::ComboBox::backgroundColourId, CreateStyle::cardFillDark());
    box.setColour (juce::ComboBox::outlineColourId, CreateStyle::borderStrong());
    box.setColour (juce::ComboBox::focusedOutlineColourId, CreateStyle::accent());
    box.setColour (juce::ComboBox::textColourId, CreateStyle::textPrimary());
    box.setScrollWheelEnabled (false);
}

void styleInspectorSlider (juce::Slider& slider, int textBoxWidth, int textBoxHeight)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    // The false is JUCE's read-only flag, so values can still be typed.
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, textBoxWidth, textBoxHeight);
    slider.setColour (juce::Slider::trackColourId, CreateStyle::accent());
    slider.setColour (juce::Slider::thumbColourId, CreateStyle::textBright());
    slider.setColour (juce::Slider::textBoxTextColourId, CreateStyle::textPrimary());
    slider.setColour (juce::Slider::textBoxBackgroundColourId, CreateStyle::cardFillDark());
    slider.setColour (juce::Slider::textBoxOutlineColourId, CreateStyle::borderStrong());
}
} // namespace marivolute::create::inspectors
