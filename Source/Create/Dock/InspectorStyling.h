#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The colours the element inspectors give their combo boxes and their
    sliders with a value box, shared so that the three pages match. */
namespace marivolute::create::inspectors
{
/** Dark card fill, strong outline, accent focus ring, primary text; the
    mouse wheel never changes the choice. */
void styleInspectorComboBox (juce::ComboBox& box);

/** Linear horizontal with an editable value box on the right of the given
    size; accent track, bright thumb, the value box in the card colours. */
void styleInspectorSlider (juce::Slider& slider, int textBoxWidth, int textBoxHeight);
} // namespace marivolute::create::inspectors
