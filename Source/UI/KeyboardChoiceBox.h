#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace marivolute::ui
{
/** A combo box whose choice the arrow keys step only while the user has
    given it the keyboard focus from the keyboard (Tab) and it shows so
    (its owner draws a ring while isFocusShown). A click on it, on the
    window around it or a menu closing never leaves it in charge of the
    keys: there, arrows and Return are passed on untouched, so a key meant
    for the host never changes an engine or a preset. Message thread only. */
class KeyboardChoiceBox : public juce::ComboBox
{
public:
    KeyboardChoiceBox();

    /** Has the keyboard focus the keyboard gave it. */
    bool isFocusShown() const;

    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;
    void parentHierarchyChanged() override;
    void lookAndFeelChanged() override;

private:
    bool focusFromKeyboard = false;
    /** The look the label was last built with (null when none was, or when
        that look is gone). */
    juce::WeakReference<juce::LookAndFeel> labelLook;
};
} // namespace marivolute::ui
